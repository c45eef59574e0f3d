// The levels of the free data disc: maps, level files, settings, graphics
// indexes, tile sheets, sprite sheets, creature sheets and palettes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "creatures/building.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "tools/pogdata/disc.h"
#include "world/level.h"

// One level as pogdata builds it before writing.
struct DiscLevel {
    int number = 1;          // file number (level_number + 1)
    int graphics_set = 1;    // 1..5
    int players = 2;
    int width = 64;
    int height = 48;
    std::string title;
    std::vector<std::uint16_t> cells;                          // height x width tile codes
    std::array<std::vector<UnitRecord>, level_max_players> units;
    std::vector<Building> buildings;
    std::array<std::int16_t, level_max_players> view_x{};
    std::array<std::int16_t, level_max_players> view_y{};
    LevelSettings settings{};
};

// The levels on the disc, in file-number order.
std::vector<DiscLevel> disc_levels();
// Builds a playable level: water, shores, cliffs, a base with buildings and
// start units per player.
DiscLevel disc_make_level(int number, int graphics_set, int players, int width, int height);

// Stored forms.
Bytes disc_level_file(const DiscLevel& level);
Bytes disc_level_map(const DiscLevel& level);
Bytes disc_level_settings(const DiscLevel& level);
Bytes disc_graphics_index(int graphics_set);
Bytes disc_tile_sheet(int graphics_set);
Bytes disc_palette(int graphics_set, bool night);
Bytes disc_invention_table();
Bytes disc_invention_carry_table();
// The 51 invention kinds as the disc defines them.
std::array<Invention, invention_kind_count> disc_inventions();

// File names.
std::string disc_tileset_name(int graphics_set);
std::string disc_map_name(int number);

// Writes one level's three files.
void disc_write_level_files(const Disc& disc, const DiscLevel& level);
// Writes the carried-invention table and the objectives text.
void disc_write_level_tables(const Disc& disc);
// Writes the files of one graphics set.
void disc_write_graphics_set(const Disc& disc, int graphics_set);
