/*
 * Changes single map cells between water and land, refits the shore around them, and decides how a
 * unit may step on a shore cell. A shore code stands for an 8-bit mask of the neighbours that are
 * water; edits turn codes into masks, set or clear bits, and turn the masks back into codes.
 * terrain_build_tables must run before any edit, since both directions go through its tables.
 * Callers pass the cell, or the step's code and position, in globals. Variants and turns draw from
 * the simulation generator, so the number and order of draws affect later results.
 */
#include "world/terrain.h"
#include "world/terrain_inline.h"

#include <cstdlib>

#include "creatures/unit.h"
#include "creatures/unit_state.h"
#include "creatures/unit_walk.h"
#include "world/map.h"
#include "world/sim.h"

std::array<std::uint8_t, terrain_shore_count> terrain_shore_list{};
std::array<std::uint8_t, 256> terrain_shore_index{};
std::array<TerrainLandStep, 24> terrain_land_steps{};
std::int16_t terrain_cell_x = 0;
std::int16_t terrain_cell_y = 0;

namespace {

// The four straight edges: their first index and the indices of their copies.
struct StraightEdge {
    int index;
    int copy_a;
    int copy_b;
};
// Index 3, for instance, is code 43 with copies 86 and 87. All three stand for the same mask and
// share one walkable row below, so the choice between them changes only the code.
constexpr std::array<StraightEdge, 4> terrain_straight_edges{{{3, 46, 47}, {33, 48, 49}, {17, 50, 51}, {9, 52, 53}}};

// Walkable rectangles and exits, grouped by the codes that share them.
struct ShoreRowGroup {
    std::array<std::uint8_t, 15> codes;  // ended by 0 (no code of the group is 0)
    TerrainShoreRow row;
};
// Each code from 40 to 93 appears in exactly one group; a code left out would keep an all-zero row
// without exits. Code 85 is the one group with no exit at all, the case in which shore_check
// strands a unit.
constexpr std::array<ShoreRowGroup, 17> terrain_shore_row_groups{{
    {{40, 41, 42, 44, 45, 46, 47, 52, 53, 54, 55, 60, 61, 62, 63}, {0, 15, 15, 0, {1, 1, 1, 1}}},
    {{43, 48, 56, 64, 86, 87}, {0, 15, 7, 0, {1, 1, 0, 1}}},
    {{49, 50, 65, 66, 92, 93}, {0, 11, 15, 0, {1, 0, 1, 1}}},
    {{51}, {0, 11, 11, 0, {1, 0, 0, 1}}},
    {{67}, {0, 11, 7, 0, {1, 0, 0, 1}}},
    {{57, 58, 68, 69, 90, 91}, {0, 15, 15, 4, {1, 1, 1, 0}}},
    {{59, 70}, {0, 15, 7, 4, {1, 1, 0, 0}}},
    {{71}, {0, 11, 15, 4, {1, 0, 1, 0}}},
    {{72}, {0, 11, 7, 4, {1, 0, 0, 0}}},
    {{73, 74, 75, 76, 88, 89}, {4, 15, 15, 0, {0, 1, 1, 1}}},
    {{77}, {4, 15, 7, 0, {0, 1, 0, 1}}},
    {{78, 79}, {4, 11, 15, 0, {0, 0, 1, 1}}},
    {{80}, {4, 11, 7, 0, {0, 0, 0, 1}}},
    {{81, 82}, {4, 15, 15, 4, {0, 1, 1, 0}}},
    {{83}, {4, 15, 7, 4, {0, 1, 0, 0}}},
    {{84}, {4, 11, 15, 4, {0, 0, 1, 0}}},
    {{85}, {4, 11, 11, 4, {0, 0, 0, 0}}},
}};

constexpr std::array<TerrainShoreRow, terrain_shore_count> terrain_make_shore_rows() {
    std::array<TerrainShoreRow, terrain_shore_count> rows{};
    for (const ShoreRowGroup& g : terrain_shore_row_groups) {
        for (std::uint8_t code : g.codes) {
            // A full group of 15 codes has no closing 0 and ends with the array instead.
            if (code == 0) break;
            rows[code - 40] = g.row;
        }
    }
    return rows;
}

// Each group starts at this row of the land steps; the edge groups (N, W, E,
// S) have two rows, the corner groups four.
constexpr std::array<int, 8> terrain_land_group_start{0, 4, 6, 10, 12, 14, 18, 20};
constexpr bool terrain_is_edge_group(int g) { return g == 1 || g == 3 || g == 4 || g == 6; }

// The code a ground or shore cell takes for its new mask: plain random ground
// when no water is left next to it.
std::uint16_t terrain_code_for_mask(std::uint8_t mask) {
    // The remainder is taken before the absolute value, so a negative draw also lands in 0..19.
    if (mask == 0) return static_cast<std::uint16_t>(std::abs(sim_rand() % 20));
    // Masks that terrain_build_tables did not list read index 0 and so give code 40.
    return static_cast<std::uint16_t>(40 + terrain_pick_variant(terrain_shore_index[mask]));
}

bool terrain_cell_on_map(std::int32_t* index) {
    if (!map_cells || terrain_cell_x < 0 || terrain_cell_x >= map_width || terrain_cell_y < 0 ||
        terrain_cell_y >= map_height)
        return false;
    *index = map_row_offsets[terrain_cell_y] + terrain_cell_x;
    return true;
}

void terrain_neighbours_of(std::int32_t index) {
    // The two map calls work on these globals, so centre and row must be set first. The row comes
    // from terrain_cell_y, which therefore has to belong to index.
    map_neighbour_centre = index;
    map_neighbour_row = terrain_cell_y;
    map_neighbours_index();
    map_neighbours_valid();
}

}  // namespace

const std::array<TerrainShoreRow, terrain_shore_count> terrain_shore_rows = terrain_make_shore_rows();
// One 16-bit word per pixel row, with bit x set where column x is walkable, borders included. With
// left 4 and right 15 a row inside the rectangle is 0xfff0; rows above top or below bottom are 0.
const std::array<std::array<std::uint16_t, 16>, terrain_shore_count> terrain_shore_inside = [] {
    std::array<std::array<std::uint16_t, 16>, terrain_shore_count> inside{};
    const auto rows = terrain_make_shore_rows();
    for (std::size_t c = 0; c < rows.size(); ++c)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (x >= rows[c].left && x <= rows[c].right && y >= rows[c].top && y <= rows[c].bottom)
                    inside[c][static_cast<std::size_t>(y)] = static_cast<std::uint16_t>(inside[c][static_cast<std::size_t>(y)] | 1u << x);
    return inside;
}();

void terrain_build_tables() {
    terrain_shore_index.fill(0);
    std::array<bool, 256> seen{};
    // Several masks can normalise to the same one, and marking the results first gives each
    // distinct mask a single index. Mask 0 is left out because it means ground.
    for (int m = 1; m < 256; ++m) seen[terrain_normalise(static_cast<std::uint8_t>(m))] = true;
    int n = 0;
    // Indices follow ascending mask value. Shore codes are 40 plus this index, so another order
    // would change the meaning of every stored shore code.
    for (int m = 1; m < 256 && n < terrain_shore_distinct; ++m) {
        if (!seen[m]) continue;
        terrain_shore_list[n] = static_cast<std::uint8_t>(m);
        terrain_shore_index[m] = static_cast<std::uint8_t>(n);
        ++n;
    }
    // The copies are entered only in the list, for reading a code back. The index table keeps
    // naming the first edge, which lets terrain_pick_variant choose again at each change.
    for (const StraightEdge& e : terrain_straight_edges) {
        terrain_shore_list[e.copy_a] = terrain_shore_list[e.index];
        terrain_shore_list[e.copy_b] = terrain_shore_list[e.index];
    }
    terrain_build_land_steps();
}

// The offsets contain the map width, so the table must be rebuilt when the width changes. In a
// corner group the first three rows clear bits in neighbouring cells and the fourth clears bits in
// the new land cell. In an edge group the second row holds the bit to set there when that
// neighbour is water.
void terrain_build_land_steps() {
    const std::int32_t w = map_width;
    terrain_land_steps = {{
        {0xf9, 0, -w}, {0xd7, 0, -1}, {0xf4, 0, -w - 1}, {0x2f, 0, 0},    // NW
        {0xfd, 1, -w}, {0x40, 3, 0},                                      // N
        {0xfc, 0, -w}, {0x6f, 0, +1}, {0xe9, 0, -w + 1}, {0x97, 0, 0},    // NE
        {0xf7, 1, -1}, {0x10, 3, 0},                                      // W
        {0xef, 1, +1}, {0x08, 3, 0},                                      // E
        {0x3f, 0, +w}, {0xf6, 0, -1}, {0x97, 0, w - 1}, {0xe9, 0, 0},     // SW
        {0xbf, 1, +w}, {0x02, 3, 0},                                      // S
        {0x9f, 0, +w}, {0xeb, 0, +1}, {0x2f, 0, w + 1}, {0xf4, 0, 0},     // SE
    }};
}

// Only a straight edge draws a random number; any other index comes back unchanged without
// advancing the generator.
int terrain_pick_variant(int index) {
    for (const StraightEdge& e : terrain_straight_edges) {
        if (e.index != index) continue;
        switch (std::abs(sim_rand() % 3)) {
            case 1: return e.copy_a;
            case 2: return e.copy_b;
            default: return e.index;
        }
    }
    return index;
}

// Codes outside the shore range give 0, so plain ground starts with no water neighbours.
std::uint8_t terrain_mask_of(std::uint16_t code) {
    if (tile_is_shore(code)) return terrain_shore_list[code - tile_shore_first];
    return 0;
}

void terrain_set_water() {
    std::int32_t index = 0;
    if (!terrain_cell_on_map(&index)) return;
    // Only ground and shore codes are turned into water; higher codes stay as they are.
    if (map_cells[index] > tile_shore_last) return;
    map_cells[index] = static_cast<std::uint16_t>(tile_water_first + std::abs(sim_rand() % 10));
    terrain_neighbours_of(index);
    for (int k = 0; k < 8; ++k) {
        if (!map_neighbour_valid[k]) continue;
        const std::int32_t n = map_neighbour_index[k];
        const std::uint16_t code = map_cells[n];
        if (code > tile_shore_last) continue;
        // The old bits are kept and the one for this cell is added, so a shore that already
        // touched water elsewhere still shows it.
        const std::uint8_t mask = terrain_mask_of(code) | terrain_neighbour_bits[k];
        map_cells[n] = static_cast<std::uint16_t>(40 + terrain_pick_variant(terrain_shore_index[mask]));
    }
}

void terrain_set_land() {
    std::int32_t index = 0;
    if (!terrain_cell_on_map(&index)) return;
    if (!tile_is_water(map_cells[index])) return;
    // The four corner bits start set, and a corner counts as water until its group clears it. With
    // open water on all four sides the edge bits 0x40, 0x10, 0x08 and 0x02 join in and the mask
    // becomes 0xff.
    std::uint8_t centre = 0xa5;
    terrain_neighbours_of(index);
    const std::array<std::uint8_t, 8> valid = map_neighbour_valid;
    for (int g = 0; g < 8; ++g) {
        if (!valid[g]) continue;
        const int s = terrain_land_group_start[g];
        if (terrain_is_edge_group(g)) {
            // Computed in 64 bits and checked against the stored cells before use, since an offset
            // can lead off the map.
            const std::int64_t cell = static_cast<std::int64_t>(index) + terrain_land_steps[s].offset;
            if (!map_index_stored(cell)) continue;
            const std::uint16_t code = map_cells[cell];
            if (tile_is_water(code)) {
                centre |= terrain_land_steps[s + 1].mask;
            } else if (tile_is_shore(code)) {
                // Land now lies on this side, so the neighbour loses its bit for this cell and
                // becomes plain ground if none is left.
                map_cells[cell] = terrain_code_for_mask(terrain_mask_of(code) & terrain_land_steps[s].mask);
            }
            continue;
        }
        std::array<std::int64_t, 3> cells{};
        bool all_shore = true;
        // All three cells are tested before any is written, so a corner is changed as a whole or
        // not at all.
        for (int r = 0; r < 3; ++r) {
            cells[r] = static_cast<std::int64_t>(index) + terrain_land_steps[s + r].offset;
            if (!map_index_stored(cells[r]) || !tile_is_shore(map_cells[cells[r]])) all_shore = false;
        }
        if (!all_shore) continue;
        for (int r = 0; r < 3; ++r) {
            const std::uint16_t code = map_cells[cells[r]];
            map_cells[cells[r]] = terrain_code_for_mask(terrain_mask_of(code) & terrain_land_steps[s + r].mask);
        }
        // If all four corners match, the mask goes from 0xa5 to 0x25, 0x05, 0x01 and 0, and the
        // cell becomes plain ground.
        centre &= terrain_land_steps[s + 3].mask;
    }
    map_cells[index] = terrain_code_for_mask(centre);
}

// ---------------------------------------------------------------- shore steps
std::uint16_t terrain_step_code = 0;
// Together with terrain_step_code these are the input of a step check. The sub position is in
// pixels within the cell, and terrain_step_ok holds the answer.
std::int16_t terrain_step_sub_x = 0;
std::int16_t terrain_step_sub_y = 0;
std::uint8_t terrain_step_ok = 0;

namespace {

bool terrain_exit(const TerrainShoreRow& row, int facing) { return facing >= 0 && facing < 4 && row.exits[facing]; }

// Whether the current unit may step within the shore cell terrain_step_code
// (terrain_step_ok); one that may not is turned to an exit. Inline in the
// shore steps, which make it on every step along a shore.
[[gnu::always_inline]] inline void shore_check() {
    // Cleared first, so a missing unit or a turn below leaves the step refused.
    terrain_step_ok = 0;
    UnitRecord* u = unit_current;
    if (!u) return;
    if (!tile_is_shore(terrain_step_code)) {
        terrain_step_ok = 1;  // not a shore: nothing holds the step back
        return;
    }
    if (terrain_shore_lets_on(terrain_step_code, terrain_step_sub_x, terrain_step_sub_y, u->state, u->facing)) {
        terrain_step_ok = 1;
        return;
    }
    const TerrainShoreRow& row = terrain_shore_rows[terrain_step_code - tile_shore_first];
    // A random start with wrap-around tries each facing once: start 2 tries 2, 3, 0, 1. The draw
    // happens only when the unit is held back.
    const int start = std::abs(sim_rand() % 4);
    int facing = -1;
    for (int k = 0; k < 4 && facing < 0; ++k)
        if (terrain_exit(row, (start + k) % 4)) facing = (start + k) % 4;
    if (facing < 0) {
        // State 10 is skipped, so a unit already in it does not enter the stranded state again on
        // each check.
        if (u->state != 10) unit_enter_stranded();
        return;
    }
    // The probe takes the unit's foot point, whose cell need not be the one in terrain_step_code.
    map_probe_x = static_cast<std::int16_t>(u->x + 8);
    map_probe_y = static_cast<std::int16_t>(u->y + 15);
    if (map_probe() && tile_is_shore(map_probe_tile)) {
        const TerrainShoreRow& at = terrain_shore_rows[map_probe_tile - tile_shore_first];
        // At most one axis moves per check, by 2 pixels towards the walkable rectangle, so a unit
        // further outside needs several checks to get back in.
        if (map_probe_sub_x < at.left) u->x = static_cast<std::int16_t>(u->x + 2);
        else if (map_probe_sub_y < at.top) u->y = static_cast<std::int16_t>(u->y + 2);
        else if (map_probe_sub_x > at.right) u->x = static_cast<std::int16_t>(u->x - 2);
        else if (map_probe_sub_y > at.bottom) u->y = static_cast<std::int16_t>(u->y - 2);
    }
    // The unit only turns here. terrain_step_ok is still 0, so the step waits for a later call.
    u->facing = static_cast<std::uint8_t>(facing);
}

[[gnu::always_inline]] inline void terrain_step(int facing) {
    shore_check();
    UnitRecord* u = unit_current;
    // The unit is tested again because the check accepts a null current unit. The step then uses
    // the direction of the called function, not the unit's own facing.
    if (!terrain_step_ok || !u) return;
    terrain_step_ahead(u, facing);
}

}  // namespace

void terrain_step_check() { shore_check(); }

void terrain_step_dir0() { terrain_step(0); }
void terrain_step_dir1() { terrain_step(1); }
void terrain_step_dir2() { terrain_step(2); }
void terrain_step_dir3() { terrain_step(3); }
