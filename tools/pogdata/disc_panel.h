// The interface art inside the levels: the colours every level palette keeps
// for the panel, the screens and the pointer, and the interface pictures
// redrawn in those colours.
#pragma once

#include <cstdint>

#include "tools/pogdata/disc.h"

// Level palette entries that hold the interface colours, the same in every
// level palette by day and by night. The play field neither uses them nor
// reaches them by its shading (10..95 and their shades 128 + 10..95); the
// first ten have darker copies at 128 + their index, so that the building
// markers drawn under a cloud's shadow darken as the field does.
constexpr int disc_ui_first = 96;
constexpr int disc_ui_last = 137;
constexpr int disc_ui_shaded = 10;
// The options list's text colours (the chosen item and the others).
constexpr int disc_ui_list_marked = 112;
constexpr int disc_ui_list_other = 124;

// The level palette entry that shows interface colour c (an art:: index).
// 0 stays 0, the transparent colour.
std::uint8_t disc_level_ui_colour(std::uint8_t c);
// A picture drawn in art:: colours, in the level palettes' interface entries.
Bytes disc_in_level(Bytes picture);
// Writes the interface colours into a 768-byte level palette.
void disc_panel_palette(Bytes& palette);
