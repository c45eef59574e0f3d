// The buildings and structures of the free data disc: their tiles and
// overlays in each set's tile sheet, their doors, overlays and marker offsets
// in the graphics index, the owner markers of the 16-pixel sprite sheet, and
// the buildings and structures the levels place (with the builders' yard).
#pragma once

#include "tools/pogdata/disc.h"
#include "tools/pogdata/disc_level.h"

// Paints the building, damaged building, overlay and structure tiles of the
// set into its tile sheet (16 x 16 pixels a code).
void disc_paint_building_tiles(Bytes& sheet, int graphics_set);
// Fills the doors, overlays and marker offsets of every building type.
void disc_fill_building_index(LevelGraphicsIndex& index);
// Paints the four owner marker frames into a 16-pixel sprite sheet.
void disc_paint_building_markers(Bytes& sprites16);
// Adds the level's further buildings and structures (by its number), and the
// overlays of every building it holds, to its map.
void disc_add_level_buildings(DiscLevel& level);
// The builders' yard: a level whose first building grows on its own through
// types 0, 1, 5, 7 and 9, beside an empty building and two structures.
DiscLevel disc_yard_level(int number);

// The overlay codes of the disc: per type two cells, normal and damaged.
constexpr int disc_overlay_rows = 2;
int disc_overlay_code(int type, int row, bool damaged);
// Tile code of cell (dx, dy) of structure kind k (3 x 2 cells).
constexpr int disc_structure_code(int kind, int dx, int dy) { return 940 + 60 * kind + dx + 20 * dy; }
