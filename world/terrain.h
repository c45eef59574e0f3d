// Terrain auto-tiling: land next to water is drawn with shore tiles chosen by
// a neighbour mask of where the water lies. Turning a cell into water or back
// into land re-tiles it and its eight neighbours. Walkers use the same shore
// tiles to decide how far into a shore cell they may step and which ways they
// may leave it.
#pragma once

#include <array>
#include <cstdint>

// Mask bits: a bit means the cell lies in that direction from a water cell
// (a cell just north of water has the N bit).
constexpr std::uint8_t terrain_bit_nw = 0x01;
constexpr std::uint8_t terrain_bit_n = 0x02;
constexpr std::uint8_t terrain_bit_ne = 0x04;
constexpr std::uint8_t terrain_bit_w = 0x08;
constexpr std::uint8_t terrain_bit_e = 0x10;
constexpr std::uint8_t terrain_bit_sw = 0x20;
constexpr std::uint8_t terrain_bit_s = 0x40;
constexpr std::uint8_t terrain_bit_se = 0x80;

// Adds to each edge bit its two corners.
constexpr std::uint8_t terrain_normalise(std::uint8_t m) {
    if (m & terrain_bit_s) m |= terrain_bit_sw | terrain_bit_se;
    if (m & terrain_bit_w) m |= terrain_bit_nw | terrain_bit_sw;
    if (m & terrain_bit_n) m |= terrain_bit_nw | terrain_bit_ne;
    if (m & terrain_bit_e) m |= terrain_bit_ne | terrain_bit_se;
    return m;
}

// The normalised bits each neighbour (NW, N, NE, W, E, SW, S, SE) of a cell
// that turns to water gains.
constexpr std::array<std::uint8_t, 8> terrain_neighbour_bits{1, 7, 4, 41, 148, 32, 224, 128};

// 46 distinct non-zero normalised masks in ascending order, then two more
// copies each of the straight edges 7, 224, 148, 41. Shore code = 40 + index.
constexpr int terrain_shore_distinct = 46;
constexpr int terrain_shore_count = 54;
extern std::array<std::uint8_t, terrain_shore_count> terrain_shore_list;
// Mask -> index of its first entry in the list (0 for a mask not in it).
extern std::array<std::uint8_t, 256> terrain_shore_index;

// One row of the land steps: a mask, a mode (1: edge neighbour's clear mask,
// 3: centre bits of an edge group, 0: a corner group's row) and a cell offset.
struct TerrainLandStep {
    std::uint8_t mask;
    std::uint8_t mode;
    std::int32_t offset;
};
// 24 rows in groups by neighbour NW (4), N (2), NE (4), W (2), E (2), SW (4),
// S (2), SE (4); offsets for the map width they were built for.
extern std::array<TerrainLandStep, 24> terrain_land_steps;

// The walkable sub-cell rectangle (inclusive) and the exits by facing (up,
// right, down, left) of each shore code 40..93.
struct TerrainShoreRow {
    std::int8_t top;
    std::int8_t right;
    std::int8_t bottom;
    std::int8_t left;
    std::array<std::uint8_t, 4> exits;
};
extern const std::array<TerrainShoreRow, terrain_shore_count> terrain_shore_rows;
// The same rectangles by sub-cell row: bit x of [code - 40][y] is set when
// sub-cell (x, y) lies inside code's rectangle.
extern const std::array<std::array<std::uint16_t, 16>, terrain_shore_count> terrain_shore_inside;

// The cell terrain_set_water and terrain_set_land act on.
extern std::int16_t terrain_cell_x;
extern std::int16_t terrain_cell_y;

// The shore list, its index and the land steps for the current map width.
void terrain_build_tables();
void terrain_build_land_steps();
// The shore list index to draw for a mask's index: the four straight edges
// draw one of their three copies, every other index draws itself.
int terrain_pick_variant(int index);
// The mask of a ground or shore code (0 for plain ground).
std::uint8_t terrain_mask_of(std::uint16_t code);

// Turns a ground or shore cell into water and re-tiles its neighbours.
void terrain_set_water();
// Turns a water cell into land and re-tiles it and its neighbours.
void terrain_set_land();

// The shore step test: inputs the shore code under the unit and the unit's
// sub-cell position; works on unit_current; result in terrain_step_ok (1: the
// step may go on).
extern std::uint16_t terrain_step_code;
extern std::int16_t terrain_step_sub_x;
extern std::int16_t terrain_step_sub_y;
extern std::uint8_t terrain_step_ok;
void terrain_step_check();
// One walking step of unit_current on a shore tile in facing 0 (up), 1
// (right), 2 (down), 3 (left).
void terrain_step_dir0();
void terrain_step_dir1();
void terrain_step_dir2();
void terrain_step_dir3();
