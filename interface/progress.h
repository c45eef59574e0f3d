// Level progress: per level, its state and what it grants at its start. The
// progress files ("GLI0".."GLI5" for the players' slots, "glinet" for network
// play, each with ".PGL") hold 200 rows of 45 bytes, row n for level n, and
// live in the save folder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/bytes.h"

struct LevelProgress {
    std::uint8_t state;                                                 // 10 locked .. 40 open
    std::array<std::array<std::uint8_t, 4>, 4> extra_units;             // [player][class]
    std::array<std::array<std::uint8_t, 6>, 4> inventions;              // [player][6], 0xFF none
    std::array<std::uint8_t, 4> extra_class0;                           // [player]
};

constexpr int progress_levels = 200;
constexpr std::size_t progress_row_size = 45;
constexpr std::size_t progress_file_size = progress_row_size * progress_levels;  // 9000

// The level states.
constexpr std::uint8_t progress_locked = 10;
constexpr std::uint8_t progress_extra_open = 20;
constexpr std::uint8_t progress_extra_won = 21;
constexpr std::uint8_t progress_completed = 30;
constexpr std::uint8_t progress_completed_solo = 31;
constexpr std::uint8_t progress_open = 40;

// The rows of the progress file in use, row n for level number n. Until a
// progress file is read every level grants nothing.
extern std::array<LevelProgress, progress_levels> progress_table;
// The name of the progress file in use, without the extension.
extern char progress_file_name[16];

// One row in its stored form.
void progress_read_row(ByteReader& r, LevelProgress& row);
void progress_write_row(ByteWriter& w, const LevelProgress& row);
// Checks and reads a whole progress file: exactly 9000 bytes, every state one
// of the six, every carried invention a known kind or 0xFF. On failure the
// table is left as it was and *error (when given) says why.
bool progress_parse(std::span<const std::uint8_t> bytes, std::array<LevelProgress, progress_levels>& table,
                    std::string* error);
std::vector<std::uint8_t> progress_serialize(const std::array<LevelProgress, progress_levels>& table);

// Writes progress_table as name.PGL in the save folder (through a temporary
// file renamed over the old one).
void progress_save(const char* name);
// Reads name.PGL into progress_table. A missing file or one that fails the
// checks gets a message and is replaced by a default progress file; returns
// false then.
bool progress_load(const char* name);

// Every level locked, the extra levels 120..149 open, the first level of the
// level order open; written as name.PGL.
void progress_create_default(const char* name);
// Unless name.PGL exists: every level locked but the network levels 150..179,
// which are open; written as name.PGL.
void progress_create_net(const char* name);
// Every level completed, the extra levels 120..149 open; written as name.PGL.
void progress_create_all_open(const char* name);
// The level map's progress: in the network edition the shared "glinet", made
// once, then read; in the single-player edition the selected player's own
// file.
void progress_load_net();
