// The tile map: 16 x 16 pixel cells holding uint16 tile codes, the classes of
// those codes, neighbours, directions and angles, and the queries and block
// writes over the map. Like the rest of the world code the routines read their
// inputs from and leave their results in the shared blocks below: a caller
// fills the inputs, calls, and reads the outputs.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "creatures/building.h"
#include "creatures/unit.h"
#include "world/level.h"

// ---------------------------------------------------------------- storage
// The map of the running level is kept with the level state (world/level.h):
// map_cells holds (map_height + level_spare_rows) rows of map_width codes;
// cell (x, y) is map_cells[map_row_offsets[y] + x]; the rows below the map
// hold tile 0; map_row_offsets has one entry per stored row.
constexpr int map_slack_rows = level_spare_rows;
constexpr int map_cell_px = 16;

// Number of codes the storage holds (the map and its slack rows).
std::int32_t map_storage_count();
// True when index addresses a code inside the storage.
inline bool map_index_stored(std::int64_t index) { return index >= 0 && index < map_storage_count(); }

// ---------------------------------------------------------------- tile classes
enum TileClass : std::uint8_t {
    tile_class_other = 0,      // building tiles and everything unlisted
    tile_class_ground = 1,     // plain ground and its variants
    tile_class_shore = 2,      // 40 + shore list index
    tile_class_structure = 3,  // tiles of structures
    tile_class_water = 5,
    tile_class_special = 6,  // walkable special ground
    tile_class_feature = 7,  // map-feature tiles
};

constexpr std::uint16_t tile_shore_first = 40;
constexpr std::uint16_t tile_shore_last = 93;
constexpr std::uint16_t tile_water_first = 340;
constexpr std::uint16_t tile_water_last = 359;
constexpr std::uint16_t tile_blocking_first = 94;  // these block the land/water tool as neighbours
constexpr std::uint16_t tile_blocking_last = 102;
constexpr std::uint16_t tile_variant_last = 119;
constexpr std::uint16_t tile_feature_first = 180;
constexpr std::uint16_t tile_feature_last = 339;

inline bool tile_is_shore(std::uint16_t code) { return code >= tile_shore_first && code <= tile_shore_last; }
inline bool tile_is_water(std::uint16_t code) { return code >= tile_water_first && code <= tile_water_last; }

extern std::uint16_t tile_class_code;
extern std::uint8_t tile_class_result;

// The class of tile_class_code into tile_class_result (also returned).
std::uint8_t tile_class();
// The same for a code given directly.
std::uint8_t tile_class_of(std::uint16_t code);

// ---------------------------------------------------------------- the probe
// The probe's input point and its outputs, side by side in one block: a
// caller that has the point as one word (x in the low half) writes the whole
// block in three stores (map_probe_found_at). Every field keeps its own name.
struct MapProbe {
    std::int16_t x;  // in: pixels
    std::int16_t y;
    std::int16_t cell_x;  // out
    std::int16_t cell_y;
    std::int16_t sub_x;
    std::int16_t sub_y;
    std::int32_t cell_index;
    std::uint16_t tile;
};
extern MapProbe map_probe_block;
inline constexpr std::int16_t& map_probe_x = map_probe_block.x;
inline constexpr std::int16_t& map_probe_y = map_probe_block.y;
inline constexpr std::int16_t& map_probe_cell_x = map_probe_block.cell_x;
inline constexpr std::int16_t& map_probe_cell_y = map_probe_block.cell_y;
inline constexpr std::int16_t& map_probe_sub_x = map_probe_block.sub_x;
inline constexpr std::int16_t& map_probe_sub_y = map_probe_block.sub_y;
inline constexpr std::int32_t& map_probe_cell_index = map_probe_block.cell_index;
inline constexpr std::uint16_t& map_probe_tile = map_probe_block.tile;

// The probe's outputs for pixel (x, y) of the map, whose cell has the given
// index and tile: the cell, the pixel within it, the index and the tile.
inline void map_probe_found(int x, int y, std::int32_t index, std::uint16_t tile) {
    map_probe_cell_x = static_cast<std::int16_t>(x >> 4);
    map_probe_cell_y = static_cast<std::int16_t>(y >> 4);
    map_probe_sub_x = static_cast<std::int16_t>(x & 15);
    map_probe_sub_y = static_cast<std::int16_t>(y & 15);
    map_probe_cell_index = index;
    map_probe_tile = tile;
}

// The probe made at the map pixel xy (x in the low half, y in the high, both
// 0..32767), whose cell has the given index and tile: its input point and
// every output, as map_probe leaves them.
inline void map_probe_found_at(std::uint32_t xy, std::int32_t index, std::uint16_t tile) {
    static_assert(offsetof(MapProbe, cell_x) == 4 && offsetof(MapProbe, sub_x) == 8 &&
                      offsetof(MapProbe, cell_index) == 12 && std::endian::native == std::endian::little,
                  "the probe block is written as two little-endian double words");
    const std::uint32_t cells = (xy >> 4) & 0x0FFF0FFFu;
    const std::uint64_t point = xy | std::uint64_t{cells} << 32;
    const std::uint64_t within = (xy & 0x000F000Fu) | std::uint64_t{static_cast<std::uint32_t>(index)} << 32;
    auto* const block = reinterpret_cast<unsigned char*>(&map_probe_block);
    std::memcpy(block, &point, sizeof point);
    std::memcpy(block + 8, &within, sizeof within);
    map_probe_block.tile = tile;
}

// 0 when (map_probe_x, map_probe_y) lies outside the map; else fills the
// outputs and returns 1. Kept inline: every walking unit probes once or more
// a tick, and a caller that goes on to test the tile finds it in a register.
inline std::uint8_t map_probe() {
    const int x = map_probe_x;
    const int y = map_probe_y;
    if (x < 0 || x >= map_width_px || y < 0 || y >= map_height_px || !map_cells) return 0;
    const std::int32_t index = map_row_offsets[y >> 4] + (x >> 4);
    map_probe_found(x, y, index, map_cells[index]);
    return 1;
}

// ---------------------------------------------------------------- neighbours
// In the order NW, N, NE, W, E, SW, S, SE.
enum MapNeighbour : int { nb_nw, nb_n, nb_ne, nb_w, nb_e, nb_sw, nb_s, nb_se };

extern std::int32_t map_neighbour_centre;  // in: cell index
extern std::int16_t map_neighbour_row;     // in: row of the centre
extern std::array<std::int32_t, 8> map_neighbour_index;
extern std::array<std::uint8_t, 8> map_neighbour_valid;

// The eight indices around map_neighbour_centre.
void map_neighbours_index();
// Which of them lie inside the map: a neighbour past the east or west edge is
// off the map, never the next or previous row.
void map_neighbours_valid();

// ---------------------------------------------------------------- directions
// 0 up, 1 right, 2 down, 3 left.
extern std::int16_t map_dir_from_x;
extern std::int16_t map_dir_from_y;
extern std::int16_t map_dir_to_x;
extern std::int16_t map_dir_to_y;
extern std::uint8_t map_dir_major;
extern std::int16_t map_dir_major_delta;
extern std::uint8_t map_dir_minor;
extern std::int16_t map_dir_minor_delta;

// The major and minor axis from the from point to the to point; a tie takes
// the vertical axis as major.
void map_direction_between();

// ---------------------------------------------------------------- angles
// Whole degrees; entry d is round(sin(d degrees) x 16384).
extern const std::array<std::int16_t, 361> angle_sine_table;
extern const std::array<std::int16_t, 17> angle_sector_bounds;

extern std::int16_t angle_value;  // in: degrees
extern std::int16_t angle_amount;
extern std::int16_t angle_base;
extern std::int16_t angle_result;  // out
extern std::int16_t angle_result_perp;
extern std::int32_t angle_fraction_perp;
extern std::int16_t angle_dx;  // in, for angle_direction_from_delta
extern std::int16_t angle_dy;
extern std::int16_t angle_sector_input;  // in, for angle_sector
extern const std::int16_t* angle_sector_table;

// angle_result := angle_base + sin(angle_value) x angle_amount, in 1/16384
// steps with carry; returns the new carry.
std::int32_t angle_advance(std::int32_t carry);
// angle_value += 90, then angle_advance: angle_result_perp moves along the
// cosine of the angle given, with its carry in angle_fraction_perp.
void angle_advance_perp(std::int32_t carry);
// Direction 0..15 (counter-clockwise from 0 = right; y grows downward) of
// (angle_dx, angle_dy), or -1 for (0, 0).
int angle_direction_from_delta();
// Sector 0..15 of angle_sector_input by the 17 bounds angle_sector_table points to.
int angle_sector();

// ---------------------------------------------------------------- clamps and counts
// Keeps a view origin within 0..map_width_px - 16, 0..map_height_px - 48;
// returns 1 when nothing changed, else writes the clamped values and returns 0.
int map_clamp_view(std::int16_t* x, std::int16_t* y);
// Keeps a w x h box on the map.
void map_clamp_position(std::int16_t* x, std::int16_t* y, std::int16_t w, std::int16_t h);
// 0..4: how many of the cells W, E, S and N of (cx, cy) are not water; cells
// off the map count as not land.
int map_count_land_neighbours(std::int16_t cx, std::int16_t cy);

// ---------------------------------------------------------------- block writes
// Writes codes from list, row by row, into the (w + 1) x (h + 1) block whose
// top-left cell has index i. Cells that would lie past the map's east edge or
// outside the storage are skipped (their list entries still counted).
void tile_stamp_block(std::int32_t i, std::int16_t w, std::int16_t h, const std::uint16_t* list);
// Every code of the same (w + 1) x (h + 1) block that is neither shore nor
// water becomes random ground 0..19.
void tile_clear_block(std::int32_t i, std::int16_t w, std::int16_t h);
// Writes the footprint of a building type (its first tile, or its alternative
// first tile when alt is non-zero, + column + 20 row) with its top-left cell at
// index i. Cells past the east edge or outside the storage are skipped.
void tile_stamp_building(std::int32_t i, std::uint8_t type, std::uint8_t alt);

// ---------------------------------------------------------------- units and buildings
// The query rectangle, inclusive, in this field order.
struct MapQueryRect {
    std::int16_t y0;
    std::int16_t x0;
    std::int16_t x1;
    std::int16_t y1;
};
extern MapQueryRect map_query_rect;
extern std::uint8_t map_query_hit;
extern std::int16_t map_query_x;  // in, for map_unit_at_point
extern std::int16_t map_query_y;
extern std::uint8_t map_query_team;  // 4: every team

// A unit's foot row and 16-pixel span against map_query_rect.
void map_unit_in_rect(const UnitRecord& u);
void map_span_in_rect(std::int16_t x, std::int16_t y);
// A 16 x 16 box at (x, y) against map_query_rect: a corner row and column inside.
void map_box_in_rect(std::int16_t x, std::int16_t y);
// The first unit, of the teams map_query_team selects, whose box (inclusive of
// its far edges) holds (map_query_x, map_query_y) becomes unit_current; none
// leaves it null.
void map_unit_at_point();
// Index of the first building whose cells hold pixel (px, py), which becomes
// building_current; -1 and null when none does.
int map_building_at(std::int16_t px, std::int16_t py);
// The same, inline: for a caller that asks every tick for every unit in a
// state (the knocked-down units).
inline int map_building_at_inline(std::int16_t px, std::int16_t py) {
    building_current = nullptr;
    Building* const first = building_array;
    if (!first || level_building_capacity < 0) return -1;
    // The pixel's cell (rounded down, also left of and above the map), as
    // 16-bit words: a building holds it when the cell's offset from the
    // building's corner, taken as an unsigned 16-bit word, is below its width
    // and its height (a cell left of or above the corner wraps to far more).
    const auto cx = static_cast<std::uint16_t>(px >> 4), cy = static_cast<std::uint16_t>(py >> 4);
    Building* const end = first + level_building_capacity + 1;
    for (Building* b = first; b != end && b->cell_x != level_free_marker; ++b) {
        if (static_cast<std::uint16_t>(cx - b->cell_x) < b->width && static_cast<std::uint16_t>(cy - b->cell_y) < b->height) {
            building_current = b;
            return static_cast<int>(b - first);
        }
    }
    return -1;
}
// Runs callback on every unit in map_query_rect as unit_current, with its
// causer set to value; unit_current is kept. Returns the count.
int map_for_units_in_rect(void (*callback)(), std::uint8_t value);
// Units of teams other than team, in map_query_rect, in the state given (4:
// any). Team 4 counts only the units of team start.
int map_count_enemy_units(std::uint8_t team, std::uint8_t start, std::uint8_t state);
// An enemy of unit near it, from a random first team; with team below 4 only
// that team is scanned. Null when none.
UnitRecord* map_pick_random_enemy(const UnitRecord& unit, std::uint8_t team);
// map_pick_random_enemy(unit, 4) for a caller that acts on the enemy only
// when it stands at most within (|dx| + |dy|) from unit: one farther away may
// come back as null with *beyond set (null with *beyond clear: none at all).
// The same draw.
UnitRecord* map_pick_near_enemy(const UnitRecord& unit, int within, bool* beyond);
// map_pick_near_enemy(unit, far + side, ...) for a caller that acts on the
// enemy only when it stands in a line from unit: the larger of |dx| and |dy|
// in near..far, the smaller at most side (side below near). Null, after the
// same draw, when no unit that could be the answer stands in the line.
UnitRecord* map_pick_near_enemy_in_line(const UnitRecord& unit, int near, int far, int side);
// The team's unit nearest (x, y) in the state given, or stranded with the
// class given; with x = y = -1 the first such unit. Null when none.
UnitRecord* map_nearest_unit_with_role(std::uint8_t state, std::uint8_t team, std::int16_t x, std::int16_t y);
// 1 unless the 16 x 16 box at (x, y) touches the first player's view.
std::uint8_t map_box_outside_view(std::int16_t x, std::int16_t y);

// ---------------------------------------------------------------- the land/water tool
enum TerrainToolMode : std::uint8_t { terrain_tool_test = 0, terrain_tool_water = 1, terrain_tool_land = 2 };

// Refusal reasons: message numbers shown to the player.
constexpr std::int16_t terrain_refuse_cell = 8;     // off the map, or the cell or a neighbour may not change
constexpr std::int16_t terrain_refuse_land_cost = 9;
constexpr std::int16_t terrain_refuse_water_cost = 10;
constexpr std::int16_t terrain_refuse_is_land = 18;
constexpr std::int16_t terrain_refuse_is_water = 19;

struct TerrainToolRequest {
    std::int16_t x;  // request point, map pixels
    std::int16_t y;
    std::int16_t cell_x;
    std::int16_t cell_y;
    std::int32_t cell_index;
    std::uint8_t mode;
    std::uint8_t refused;
    std::int16_t reason;
    std::int16_t last_x;  // last changed cell; -1 none
    std::int16_t last_y;
    std::array<std::uint16_t, 8> neighbour_codes;
    std::array<std::int32_t, 8> neighbour_indices;
};
extern TerrainToolRequest terrain_tool_request;

// Tests the request point and mode for the player with the costs given; sets
// refused and reason. A passing change (mode 1 or 2) becomes the last changed
// cell, and the cell and its neighbours lose their ground variants 94..119.
void terrain_tool_check(std::uint8_t player, std::int32_t water_cost, std::int32_t land_cost);
// Turns the request point's cell into water for the player, who pays the
// cost; units standing in the cell escape or drown. 0 when the point is off
// the map or already water.
std::uint8_t terrain_tool_to_water(std::int32_t cost, std::uint8_t player);
// Turns the request point's water cell into land for the player, who pays the
// cost; drowning units and splashes in the cell go. 0 when the point is off
// the map or already ground or shore.
std::uint8_t terrain_tool_to_land(std::int32_t cost, std::uint8_t player);

// The local player's click with the tool selected, at the pointer's map
// position: the cell frame is asked for while the cell could change; a held
// button (left: to water, else to land) orders the change, and a refusal
// posts its reason to the player's advisor when its messages are on.
void terrain_tool_issue();

// ---------------------------------------------------------------- hops
// Looks for plain ground two cells from unit_current's foot point, starting
// with its facing and turning right; the first found becomes its target and
// it starts hopping there. 1 when it is then hopping (state 40).
std::uint8_t map_unit_find_adjacent();

// ---------------------------------------------------------------- features and buildings
// unit_current's foot point on a feature tile (180..339, except 232, 233, 252
// and 253) touches that feature; the answer is whether it took effect. A
// non-zero skip_position_test touches it wherever in the cell the foot is.
std::uint8_t map_unit_touch_feature(std::uint8_t skip_position_test);
#if !POG_EDITION_SOLO
// unit_current's foot point in a building: a puff at the unit, the unit leaves
// the map, and its owner's machine orders its entry (1). 0 when no building.
std::uint8_t map_unit_enter_building();
#endif

// ---------------------------------------------------------------- the lure flag
// The local player's click with the lure-flag tool at the pointer's map
// position: on a site a building could take, the left button moves the
// player's flag there (1); elsewhere the left button is refused with a reason
// and the error sound (1), except on the player's own building (0).
std::uint8_t map_lure_flag_issue();
// Sound 150 for the player alone, unless the player's lure flag is set in the
// same cell as (x, y).
void map_lure_flag_sound(std::uint8_t player, std::int16_t x, std::int16_t y);
