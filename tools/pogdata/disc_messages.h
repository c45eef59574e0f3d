// The message texts "NEWMSG" and the levels' tile-hint tables "LEV%dHINT".
#pragma once

#include <string>
#include <vector>

#include "tools/pogdata/disc.h"

// Rows on the disc.
constexpr int disc_message_rows = 512;

// The text of an id as written ("" for a row with no text).
std::string disc_message_text(int id);
// The table of restored rows (80 bytes each), and its stored form.
Bytes disc_message_table();
Bytes disc_message_file();
// The tile-hint table of a graphics set, stored.
Bytes disc_tile_hints(int graphics_set);

void disc_write_messages(const Disc& disc);
