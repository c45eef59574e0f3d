/*
 * Answers questions about the tile map and the units standing on it, and carries out what a player
 * does with the pointer: turning cells into water or land and moving the lure flag. Many functions
 * take their input from shared globals and leave their answer in others, so a caller sets the
 * input, calls, and reads the result before anything else uses the same globals. A land or water
 * click goes through terrain_tool_issue and terrain_tool_check, then either changes the map at
 * once in the solo edition or is queued as a command. Several unit searches ask the unit index
 * first and walk the team arrays when it can't answer.
 */
#include "world/map.h"

#include <algorithm>
#include <cstdlib>

#include "creatures/lure.h"
#include "creatures/unit_index.h"
#include "creatures/unit_slots.h"
#include "creatures/unit_state.h"
#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/msg.h"
#include "interface/pointer.h"
#include "platform/sfx.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/feature.h"
#include "world/stats.h"

#include "world/sim.h"
#include "world/terrain.h"

#if !POG_EDITION_SOLO
#include "network/cmd.h"
#include "network/marker.h"
#include "network/net.h"
#endif

// ---------------------------------------------------------------- storage
std::int32_t map_storage_count() {
    if (!map_cells) return 0;
    // The count includes the map_slack_rows rows stored below the last map row, so it is larger
    // than width times height. The product is taken in 32 bits because both sizes are 16-bit
    // values.
    return (static_cast<std::int32_t>(map_height) + map_slack_rows) * static_cast<std::int32_t>(map_width);
}

// ---------------------------------------------------------------- tile classes
std::uint16_t tile_class_code = 0;
std::uint8_t tile_class_result = 0;

// The ranges are tested in rising order, so each test gives only the exclusive upper end of its
// class. Ground appears twice: 0 to 39 and 94 to 119 are ground, while 40 to 93 between them are
// shore. Code 360 is the first one past water and falls into the "other" class, which
// terrain_tool_check relies on for cells off the map.
std::uint8_t tile_class_of(std::uint16_t code) {
    if (code < 40) return tile_class_ground;
    if (code < 94) return tile_class_shore;
    if (code < 120) return tile_class_ground;
    if (code < 180) return tile_class_special;
    if (code < 340) return tile_class_feature;
    if (code < 360) return tile_class_water;
    if (code < 940) return tile_class_other;
    if (code < 1120) return tile_class_structure;
    return tile_class_other;
}

// Form of tile_class_of that works through globals: the caller puts the code in tile_class_code,
// and the class is both returned and kept in tile_class_result.
std::uint8_t tile_class() {
    tile_class_result = tile_class_of(tile_class_code);
    return tile_class_result;
}

// ---------------------------------------------------------------- the probe
MapProbe map_probe_block{};

// ---------------------------------------------------------------- neighbours
std::int32_t map_neighbour_centre = 0;
// Row of the centre cell. map_neighbours_valid needs it to find the column from the flat index, so
// it has to be set together with map_neighbour_centre.
std::int16_t map_neighbour_row = 0;
std::array<std::int32_t, 8> map_neighbour_index{};
std::array<std::uint8_t, 8> map_neighbour_valid{};

// Fills the flat indices in reading order: the three cells above, left, right, then the three
// below. Nothing is checked here, so an index may lie off the map or wrap into the next row;
// map_neighbours_valid uses the same order and tells which entries may be read.
void map_neighbours_index() {
    const std::int32_t i = map_neighbour_centre;
    const std::int32_t w = map_width;
    map_neighbour_index = {i - w - 1, i - w, i - w + 1, i - 1, i + 1, i + w - 1, i + w, i + w + 1};
}

// Flags start at 0 and stay so when the centre's row or column is off the map. On a map 10 wide,
// centre 20 in row 2 gives column 0, so entries 0, 3 and 5 (the left side) are invalid, although
// index 19 exists as the last cell of the row above.
void map_neighbours_valid() {
    map_neighbour_valid.fill(0);
    const std::int32_t w = map_width;
    const std::int32_t y = map_neighbour_row;
    if (w <= 0 || y < 0 || y >= map_height) return;
    const std::int32_t row_start = y * w;
    const std::int32_t x = map_neighbour_centre - row_start;
    if (x < 0 || x >= w) return;
    const bool up = y - 1 >= 0;
    const bool down = y + 1 < map_height;
    const bool left = x - 1 >= 0;
    const bool right = x + 1 < w;
    map_neighbour_valid = {static_cast<std::uint8_t>(up && left), up, static_cast<std::uint8_t>(up && right),
                           left, right, static_cast<std::uint8_t>(down && left), down,
                           static_cast<std::uint8_t>(down && right)};
}

// ---------------------------------------------------------------- directions
std::int16_t map_dir_from_x = 0;
std::int16_t map_dir_from_y = 0;
std::int16_t map_dir_to_x = 0;
std::int16_t map_dir_to_y = 0;
std::uint8_t map_dir_major = 0;
std::int16_t map_dir_major_delta = 0;
std::uint8_t map_dir_minor = 0;
std::int16_t map_dir_minor_delta = 0;

// Splits the way between two points into a main and a side direction, with 0 up, 1 right, 2 down
// and 3 left. From (10, 10) to (13, 6), dx is 3 and dy is -4, so the major direction is 0 with
// delta -4 and the minor is 1 with delta 3. Equal distances make the vertical axis the major one,
// and a delta of zero counts as down or right, so the deltas must be looked at to see whether
// there is any way to go.
void map_direction_between() {
    const int dx = map_dir_to_x - map_dir_from_x;
    const int dy = map_dir_to_y - map_dir_from_y;
    if (std::abs(dx) > std::abs(dy)) {
        map_dir_major = dx < 0 ? 3 : 1;
        map_dir_major_delta = static_cast<std::int16_t>(dx);
        map_dir_minor = dy < 0 ? 0 : 2;
        map_dir_minor_delta = static_cast<std::int16_t>(dy);
    } else {
        map_dir_major = dy < 0 ? 0 : 2;
        map_dir_major_delta = static_cast<std::int16_t>(dy);
        map_dir_minor = dx < 0 ? 3 : 1;
        map_dir_minor_delta = static_cast<std::int16_t>(dx);
    }
}

// ---------------------------------------------------------------- angles
const std::array<std::int16_t, 361> angle_sine_table{
    0, 286, 572, 857, 1143, 1428, 1713, 1997, 2280, 2563, 2845, 3126,
    3406, 3686, 3964, 4240, 4516, 4790, 5063, 5334, 5604, 5872, 6138, 6402,
    6664, 6924, 7182, 7438, 7692, 7943, 8192, 8438, 8682, 8923, 9162, 9397,
    9630, 9860, 10087, 10311, 10531, 10749, 10963, 11174, 11381, 11585, 11786, 11982,
    12176, 12365, 12551, 12733, 12911, 13085, 13255, 13421, 13583, 13741, 13894, 14044,
    14189, 14330, 14466, 14598, 14726, 14849, 14968, 15082, 15191, 15296, 15396, 15491,
    15582, 15668, 15749, 15826, 15897, 15964, 16026, 16083, 16135, 16182, 16225, 16262,
    16294, 16322, 16344, 16362, 16374, 16382, 16384, 16382, 16374, 16362, 16344, 16322,
    16294, 16262, 16225, 16182, 16135, 16083, 16026, 15964, 15897, 15826, 15749, 15668,
    15582, 15491, 15396, 15296, 15191, 15082, 14968, 14849, 14726, 14598, 14466, 14330,
    14189, 14044, 13894, 13741, 13583, 13421, 13255, 13085, 12911, 12733, 12551, 12365,
    12176, 11982, 11786, 11585, 11381, 11174, 10963, 10749, 10531, 10311, 10087, 9860,
    9630, 9397, 9162, 8923, 8682, 8438, 8192, 7943, 7692, 7438, 7182, 6924,
    6664, 6402, 6138, 5872, 5604, 5334, 5063, 4790, 4516, 4240, 3964, 3686,
    3406, 3126, 2845, 2563, 2280, 1997, 1713, 1428, 1143, 857, 572, 286,
    0, -286, -572, -857, -1143, -1428, -1713, -1997, -2280, -2563, -2845, -3126,
    -3406, -3686, -3964, -4240, -4516, -4790, -5063, -5334, -5604, -5872, -6138, -6402,
    -6664, -6924, -7182, -7438, -7692, -7943, -8192, -8438, -8682, -8923, -9162, -9397,
    -9630, -9860, -10087, -10311, -10531, -10749, -10963, -11174, -11381, -11585, -11786, -11982,
    -12176, -12365, -12551, -12733, -12911, -13085, -13255, -13421, -13583, -13741, -13894, -14044,
    -14189, -14330, -14466, -14598, -14726, -14849, -14968, -15082, -15191, -15296, -15396, -15491,
    -15582, -15668, -15749, -15826, -15897, -15964, -16026, -16083, -16135, -16182, -16225, -16262,
    -16294, -16322, -16344, -16362, -16374, -16382, -16384, -16382, -16374, -16362, -16344, -16322,
    -16294, -16262, -16225, -16182, -16135, -16083, -16026, -15964, -15897, -15826, -15749, -15668,
    -15582, -15491, -15396, -15296, -15191, -15082, -14968, -14849, -14726, -14598, -14466, -14330,
    -14189, -14044, -13894, -13741, -13583, -13421, -13255, -13085, -12911, -12733, -12551, -12365,
    -12176, -11982, -11786, -11585, -11381, -11174, -10963, -10749, -10531, -10311, -10087, -9860,
    -9630, -9397, -9162, -8923, -8682, -8438, -8192, -7943, -7692, -7438, -7182, -6924,
    -6664, -6402, -6138, -5872, -5604, -5334, -5063, -4790, -4516, -4240, -3964, -3686,
    -3406, -3126, -2845, -2563, -2280, -1997, -1713, -1428, -1143, -857, -572, -286,
    0,
};

// Exclusive upper bounds in degrees of the sectors used by angle_sector. The 17th entry closes the
// circle: 350 to 359 belong to sector 0 again, as do 0 to 11.
const std::array<std::int16_t, 17> angle_sector_bounds{12,  35,  57,  80,  102, 125, 147, 170, 192,
                                                       215, 237, 260, 282, 305, 327, 350, 360};

// Input and output of the angle functions: angle_value in degrees, angle_amount the distance,
// angle_base the starting coordinate, angle_result the coordinate reached.
std::int16_t angle_value = 0;
std::int16_t angle_amount = 0;
std::int16_t angle_base = 0;
std::int16_t angle_result = 0;
std::int16_t angle_result_perp = 0;
std::int32_t angle_fraction_perp = 0;
std::int16_t angle_dx = 0;
std::int16_t angle_dy = 0;
std::int16_t angle_sector_input = 0;
// Sector bounds in use. A table put here must hold 17 rising entries, since angle_sector reads up
// to that many; null selects the default bounds.
const std::int16_t* angle_sector_table = angle_sector_bounds.data();

// Moves angle_base by angle_amount times the sine of angle_value and stores the new coordinate in
// angle_result. The return value is the fraction to hand in as carry next time, so slow movement
// adds up: at 30 degrees the sine is 8192, so amount 1 gives no step and returns 8192, and the
// next call reaches 16384 and moves one pixel.
std::int32_t angle_advance(std::int32_t carry) {
    int a = angle_value;
    while (a < 0) a += 360;
    while (a > 360) a -= 360;
    // The angle is written back in the range 0 to 360. 360 itself is left as it is, which is why
    // the sine table has 361 entries.
    angle_value = static_cast<std::int16_t>(a);
    const std::int32_t s = angle_sine_table[static_cast<std::size_t>(a)];
    // The product is widened to 64 bits before the carry is added, so a large amount can't
    // overflow.
    const std::int64_t t = static_cast<std::int64_t>(s) * angle_amount + carry;
    // floor division by 16384
    const std::int64_t whole = t >= 0 ? t / 16384 : -((-t + 16383) / 16384);
    angle_result = static_cast<std::int16_t>(static_cast<std::uint16_t>(angle_base + whole));
    // A fraction is handed back just when the sine isn't negative and no whole pixel was made; in
    // the other cases the next call starts from 0.
    if (s >= 0 && whole == 0) return static_cast<std::int32_t>(t - whole * 16384);
    return 0;
}

// Does the same for the axis at a right angle by adding 90 degrees. angle_value stays turned
// afterwards and angle_result is overwritten by the inner call, so the first axis has to be
// computed and read before this, and angle_value set anew for the next pair.
void angle_advance_perp(std::int32_t carry) {
    int a = angle_value + 90;
    while (a > 360) a -= 360;
    angle_value = static_cast<std::int16_t>(a);
    angle_fraction_perp = angle_advance(carry);
    angle_result_perp = angle_result;
}

// Turns a delta into one of 16 directions counted from the right through up: 0 right, 4 up, 8
// left, 12 down, and -1 when there is no delta. The steepness in percent picks a step k from 0 to
// 4 within the quarter, which is then mirrored. For dx 10 and dy -5 the ratio is 50, k is 1 and
// the direction 1; with dx -10 and dy 5 it is 9.
int angle_direction_from_delta() {
    const int dx = angle_dx;
    const int dy = angle_dy;
    if (dx == 0 && dy == 0) return -1;
    if (dy == 0) return dx > 0 ? 0 : 8;
    // The vertical case has to be settled here because the ratio below divides by dx.
    if (dx == 0) return dy > 0 ? 12 : 4;
    const int r = std::abs(dy) * 100 / std::abs(dx);
    const int k = r < 20 ? 0 : r < 71 ? 1 : r < 149 ? 2 : r < 480 ? 3 : 4;
    if (dx > 0 && dy < 0) return k;
    // Without the test for k == 0 this quarter would give 16, one past the last direction.
    if (dx > 0) return k == 0 ? 0 : 16 - k;
    if (dy < 0) return 8 - k;
    return 8 + k;
}

// Maps angle_sector_input to a sector from 0 to 15 by the first bound above it. With the default
// bounds 100 degrees stops at 102, index 4; 355 degrees stops at the last entry, index 16, which
// is folded back to sector 0.
int angle_sector() {
    int a = angle_sector_input;
    while (a < 0) a += 360;
    while (a >= 360) a -= 360;
    const std::int16_t* bounds = angle_sector_table ? angle_sector_table : angle_sector_bounds.data();
    for (int k = 0; k < 17; ++k) {
        if (a < bounds[k]) return k == 16 ? 0 : k;
    }
    return 0;
}

// ---------------------------------------------------------------- clamps and counts
int map_clamp_view(std::int16_t* x, std::int16_t* y) {
    // The largest origin the view may take: the last cell column, and three cells above the south
    // edge.
    const int hx = map_width_px - 16;
    const int hy = map_height_px - 48;
    int nx = *x;
    int ny = *y;
    // On a map smaller than the view the origin stays at 0.
    if (nx > hx) nx = hx;
    // The lower clamp must follow the upper one. On a map 40 pixels high hy is -8, so the first
    // clamp may leave a negative origin that this step brings back to 0.
    if (nx < 0) nx = 0;
    if (ny > hy) ny = hy;
    if (ny < 0) ny = 0;
    // Returns 1 when the origin was already within the limits and 0 when it had to be moved.
    if (nx == *x && ny == *y) return 1;
    *x = static_cast<std::int16_t>(nx);
    *y = static_cast<std::int16_t>(ny);
    return 0;
}

void map_clamp_position(std::int16_t* x, std::int16_t* y, std::int16_t w, std::int16_t h) {
    if (*x < 0) *x = 0;
    if (*y < 0) *y = 0;
    if (*x + w >= map_width_px) *x = static_cast<std::int16_t>(map_width_px - 16);
    if (*y + h >= map_height_px) *y = static_cast<std::int16_t>(map_height_px - 16);
}

// Counts those of the four side neighbours that aren't water, so shore and structures count as
// land too. Cells in column 0 or row 0 and cells off the map give 0; the tests for at least 1 also
// keep the west and north lookups from going negative.
int map_count_land_neighbours(std::int16_t cx, std::int16_t cy) {
    if (cx < 1 || cx > map_width - 1 || cy < 1 || cy > map_height - 1 || !map_cells) return 0;
    static constexpr int dx[4] = {-1, 1, 0, 0};
    static constexpr int dy[4] = {0, 0, 1, -1};
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        const int nx = cx + dx[k];
        const int ny = cy + dy[k];
        // The east column and the south row past the map are off the map.
        if (nx >= map_width || ny >= map_height) continue;
        if (!tile_is_water(map_cells[map_row_offsets[ny] + nx])) ++count;
    }
    return count;
}

// ---------------------------------------------------------------- block writes
namespace {

// Visits the cells of the (w + 1) x (h + 1) block at index i that lie in the
// storage and not past the east edge, in row order, with their running number.
template <class F>
void map_for_block(std::int32_t i, std::int16_t w, std::int16_t h, F&& visit) {
    // A negative index is refused because the column is taken from it by remainder.
    if (!map_cells || map_width == 0 || i < 0) return;
    const std::int32_t stored_rows = map_height + map_slack_rows;
    const std::int32_t column = i % map_width;
    int n = 0;
    for (int r = 0; r <= h; ++r) {
        // The number n advances for skipped cells as well, so it stays in step with a caller's
        // list. For w and h of 1 on the last map column, the cells numbered 0 and 2 are visited
        // and 1 and 3 are left out rather than wrapping to the west edge.
        for (int k = 0; k <= w; ++k, ++n) {
            if (r >= stored_rows || column + k >= map_width) continue;
            // map_row_offsets[r] serves as the distance down to the block's row r, added to the
            // block's own index. The row test above comes first because r indexes that table.
            const std::int64_t index = static_cast<std::int64_t>(map_row_offsets[r]) + k + i;
            if (!map_index_stored(index)) continue;
            visit(static_cast<std::int32_t>(index), n);
        }
    }
}

}  // namespace

// The list must hold (w + 1) x (h + 1) codes in row order, including those for cells that fall
// outside the map, because w and h are the last offsets and not sizes.
void tile_stamp_block(std::int32_t i, std::int16_t w, std::int16_t h, const std::uint16_t* list) {
    if (!list) return;
    map_for_block(i, w, h, [&](std::int32_t index, int n) { map_cells[index] = list[n]; });
}

void tile_clear_block(std::int32_t i, std::int16_t w, std::int16_t h) {
    map_for_block(i, w, h, [&](std::int32_t index, int) {
        const std::uint16_t code = map_cells[index];
        if (!tile_is_shore(code) && !tile_is_water(code)) {
            // Picks one of the ground codes 0 to 19. The remainder is taken before abs, so a
            // negative draw stays in that range too. One number is drawn for each cell rewritten
            // and none for water or shore, so the count of draws depends on the map's content.
            map_cells[index] = static_cast<std::uint16_t>(std::abs(sim_rand() % 20));
        }
    });
}

// Here the width and height are true sizes, unlike in the block functions above. The picture's
// codes lie in a sheet of 20 tiles a row, so the cell in row 1, column 2 gets first + 22. Cells
// past the east edge or outside the storage are skipped.
void tile_stamp_building(std::int32_t i, std::uint8_t type, std::uint8_t alt) {
    if (type >= building_type_count || !map_cells || map_width == 0 || i < 0) return;
    const int w = building_type_width[type];
    const int h = building_type_height[type];
    const int first = alt ? building_type_first_damaged_tile[type] : building_type_first_tile[type];
    const std::int32_t stored_rows = map_height + map_slack_rows;
    const std::int32_t column = i % map_width;
    for (int r = 0; r < h && r < stored_rows; ++r) {
        for (int k = 0; k < w; ++k) {
            if (column + k >= map_width) continue;
            const std::int64_t index = static_cast<std::int64_t>(map_row_offsets[r]) + k + i;
            if (map_index_stored(index)) map_cells[index] = static_cast<std::uint16_t>(first + 20 * r + k);
        }
    }
}

// ---------------------------------------------------------------- units and buildings
MapQueryRect map_query_rect{};
// Answer of the rectangle tests below; each test overwrites it, so it must be read before the next
// one.
std::uint8_t map_query_hit = 0;
std::int16_t map_query_x = 0;
std::int16_t map_query_y = 0;
// Team to look for in map_unit_at_point; 4 stands for all teams.
std::uint8_t map_query_team = 4;

namespace {

// The records of a team's array up to its end marker, never past its capacity.
template <class F>
bool map_walk_team(int t, F&& visit) {
    if (t < 0 || t >= unit_team_count || t >= level_player_count) return false;
    UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
    if (!units) return false;
    for (int i = 0; i <= unit_capacity && units[i].x != level_free_marker; ++i) {
        if (visit(units[i])) return true;
    }
    return false;
}

bool map_in(int v, int lo, int hi) { return v >= lo && v <= hi; }

int map_distance(const UnitRecord& a, int x, int y) { return std::abs(a.x - x) + std::abs(a.y - y); }

}  // namespace

// Tests the bottom line of a 16-pixel body, where the feet are, against map_query_rect. The third
// horizontal case covers a rectangle narrower than the body: with columns 7 to 9 and x at 0,
// neither end (0 or 15) is inside, yet the body covers it.
void map_span_in_rect(std::int16_t x, std::int16_t y) {
    const MapQueryRect& q = map_query_rect;
    const bool row = map_in(y + 15, q.y0, q.y1);
    const bool span = map_in(x, q.x0, q.x1) || map_in(x + 15, q.x0, q.x1) || (x <= q.x0 && x + 15 >= q.x1);
    map_query_hit = row && span;
}

void map_unit_in_rect(const UnitRecord& u) { map_span_in_rect(u.x, u.y); }

// In contrast to map_span_in_rect this looks at the corners of the whole 16 x 16 box, so the upper
// part of a body can count too.
void map_box_in_rect(std::int16_t x, std::int16_t y) {
    const MapQueryRect& q = map_query_rect;
    map_query_hit = (map_in(x, q.x0, q.x1) || map_in(x + 15, q.x0, q.x1)) &&
                    (map_in(y, q.y0, q.y1) || map_in(y + 15, q.y0, q.y1));
}

// Leaves the unit found in unit_current, or null when none is there. When the index reports that
// it answered, its answer is final even if no unit was found; otherwise the scan takes the first
// match in team and row order.
void map_unit_at_point() {
    unit_current = nullptr;
    const int qx = map_query_x, qy = map_query_y;
    UnitRecord* indexed = nullptr;
    if (unit_index_unit_at_point(qx, qy, map_query_team, &indexed)) {
        unit_current = indexed;
        return;
    }
    for (int t = 0; t < level_player_count && t < unit_team_count; ++t) {
        if (map_query_team != 4 && map_query_team != t) continue;
        const bool found = map_walk_team(t, [qx, qy](UnitRecord& u) {
            // u.x <= qx <= u.x + 16 and the same in y: one unsigned compare
            // an axis, one branch a unit.
            if ((static_cast<unsigned>(qx - u.x) <= 16u) & (static_cast<unsigned>(qy - u.y) <= 16u)) {
                unit_current = &u;
                return true;
            }
            return false;
        });
        if (found) return;
    }
}

int map_building_at(std::int16_t px, std::int16_t py) { return map_building_at_inline(px, py); }

// Runs the callback for the units whose foot line touches map_query_rect and returns how many
// there were. The callback takes no arguments, so the unit is passed in unit_current, which is put
// back at the end. causer is set before the call so the callback can read it, and the index is
// told afterwards so that it sees what the callback changed. The rectangle is read again for each
// unit, so a callback must leave it as it is.
int map_for_units_in_rect(void (*callback)(), std::uint8_t value) {
    UnitRecord* kept = unit_current;
    int count = 0;
    for (int t = 0; t < level_player_count && t < unit_team_count; ++t) {
        map_walk_team(t, [&](UnitRecord& u) {
            map_unit_in_rect(u);
            if (!map_query_hit) return false;
            u.causer = value;
            unit_current = &u;
            if (callback) callback();
            unit_index_touched(u);
            ++count;
            return false;
        });
    }
    unit_current = kept;
    return count;
}

// With a team below 4 this counts the units of the other teams; with 4 or above it counts those of
// team start alone. State 4 matches units in whatever state. A negative answer from the index
// means it has none, and that team is then counted by walking its array.
int map_count_enemy_units(std::uint8_t team, std::uint8_t start, std::uint8_t state) {
    int count = 0;
    auto count_team = [&](int t) {
        map_walk_team(t, [&](UnitRecord& u) {
            map_unit_in_rect(u);
            if (map_query_hit && (state == 4 || u.state == state)) ++count;
            return false;
        });
    };
    const MapQueryRect& q = map_query_rect;
    if (team < 4) {
        for (int t = 0; t < unit_team_count; ++t) {
            if (t == team) continue;
            const int n = unit_index_count_in_rect(t, q.x0, q.y0, q.x1, q.y1, state);
            if (n >= 0) count += n;
            else count_team(t);
        }
    } else {
        const int n = unit_index_count_in_rect(start, q.x0, q.y0, q.x1, q.y1, state);
        if (n >= 0) return n;
        count_team(start);
    }
    return count;
}

namespace {

// The scan of map_pick_random_enemy from team s of players.
UnitRecord* pick_enemy_by_scan(const UnitRecord& unit, std::uint8_t team, int s, int players) {
    UnitRecord* best = nullptr;
    int best_distance = 0;
    auto scan = [&](int t) {
        if (t == unit.team) return;
        map_walk_team(t, [&](UnitRecord& u) {
            // Any unit in state 0 to 3 or 10 may become the first candidate, but a later one
            // replaces it only if it is in state 0 to 3 and strictly nearer. At equal distance the
            // earlier one stays, so the starting team s decides ties between teams.
            const bool class_state = u.state <= 3;
            if (!best) {
                if (class_state || u.state == 10) {
                    best = &u;
                    best_distance = map_distance(u, unit.x, unit.y);
                }
            } else if (class_state) {
                const int d = map_distance(u, unit.x, unit.y);
                if (d < best_distance) {
                    best = &u;
                    best_distance = d;
                }
            }
            return false;
        });
    };
    if (team < 4) {
        scan(team);
    } else {
        for (int k = 0; k < players; ++k) scan((s + k) % players);
    }
    return best;
}

}  // namespace

UnitRecord* map_pick_random_enemy(const UnitRecord& unit, std::uint8_t team) {
    const int players = std::min<int>(level_player_count, unit_team_count);
    if (players <= 0) return nullptr;
    // Drawn even when a single team is asked for and s isn't used, so both kinds of call advance
    // the random sequence by one.
    const int s = std::abs(sim_rand() % players);
    if (team >= 4) {
        UnitRecord* found = nullptr;
        if (unit_index_pick_enemy(unit, s, &found)) return found;
    }
    return pick_enemy_by_scan(unit, team, s, players);
}

// Like map_pick_random_enemy over all teams, but lets the index take the limit within into account
// and report through beyond. The fallback scan doesn't use the limit and may return a unit farther
// away.
UnitRecord* map_pick_near_enemy(const UnitRecord& unit, int within, bool* beyond) {
    *beyond = false;
    const int players = std::min<int>(level_player_count, unit_team_count);
    if (players <= 0) return nullptr;
    const int s = std::abs(sim_rand() % players);
    UnitRecord* found = nullptr;
    if (unit_index_pick_enemy_within(unit, s, within, &found, beyond)) return found;
    return pick_enemy_by_scan(unit, 4, s, players);
}

namespace {

// Whether the line is looked at before the search: kept while it spares the
// search for about half the callers or more (it costs about half a search);
// else left out for the next line_rest callers, then tried again. (Either way
// the answer is the same.)
constexpr int line_rest = 1024;
// line_score rises by one, up to 8, when the line test spares a search and falls by one when it
// doesn't. From 0, five failures in a row reach -5 and start the rest; from 8 it takes thirteen.
int line_score = 0, line_resting = 0;

}  // namespace

// Tests the line cheaply first and searches when a unit may stand in it. A unit returned isn't
// certain to be in the line; the search goes by distance, and the caller gets no word of beyond.
UnitRecord* map_pick_near_enemy_in_line(const UnitRecord& unit, int near, int far, int side) {
    const int players = std::min<int>(level_player_count, unit_team_count);
    if (players <= 0) return nullptr;
    if (line_resting > 0) {
        --line_resting;
    } else if (unit_index_enemy_in_line(unit, near, far, side) == 0) {
        if (line_score < 8) ++line_score;
        // Whichever unit the search would answer with stands outside the
        // line.
        (void)sim_rand();
        return nullptr;
    } else if (--line_score < -4) {
        line_score = 0;
        line_resting = line_rest;
    }
    bool beyond = false;
    // Distances add both axes, so a unit far along the line and side across it is far + side away.
    return map_pick_near_enemy(unit, far + side, &beyond);
}

// Finds the team's nearest unit in the given state, also accepting a unit in state 10 whose class
// equals it. The position (-1, -1) asks for the first match in the array instead. Null means no
// match, or a team without an array.
UnitRecord* map_nearest_unit_with_role(std::uint8_t state, std::uint8_t team, std::int16_t x, std::int16_t y) {
    UnitRecord* best = nullptr;
    int best_distance = 0;
    const bool first_only = x == -1 && y == -1;
    map_walk_team(team, [&](UnitRecord& u) {
        if (u.state != state && !(u.state == 10 && unit_class_of(u) == state)) return false;
        if (first_only) {
            best = &u;
            return true;
        }
        const int d = map_distance(u, x, y);
        if (!best || d < best_distance) {
            best = &u;
            best_distance = d;
        }
        return false;
    });
    return best;
}

// Compares with the view of control_table[0], edges included, and returns 1 when no corner of the
// 16 x 16 box is in it. For a view starting at x 100, a box at 85 still touches with its right
// edge and one at 84 doesn't.
std::uint8_t map_box_outside_view(std::int16_t x, std::int16_t y) {
    const PlayerControl& c = control_table[0];
    const int x0 = c.view_x, x1 = c.view_x + c.view_w;
    const int y0 = c.view_y, y1 = c.view_y + c.view_h;
    const bool touches = (map_in(x, x0, x1) || map_in(x + 15, x0, x1)) && (map_in(y, y0, y1) || map_in(y + 15, y0, y1));
    return touches ? 0 : 1;
}

// ---------------------------------------------------------------- the land/water tool
TerrainToolRequest terrain_tool_request{0, 0, 0, 0, 0, 0, 0, 0, -1, -1, {}, {}};

namespace {

bool terrain_tool_changeable(std::uint8_t cls) {
    return cls == tile_class_ground || cls == tile_class_water || cls == tile_class_shore;
}

// These codes are put back to plain tile 0 before the ground is changed; see the end of
// terrain_tool_check.
bool terrain_tool_variant(std::uint16_t code) { return code >= tile_blocking_first && code <= tile_variant_last; }

std::uint8_t terrain_tool_refuse(std::int16_t reason) {
    terrain_tool_request.refused = 1;
    terrain_tool_request.reason = reason;
    return 1;
}

}  // namespace

// Decides whether the cell under the request may be changed and records the first reason against
// it. In test mode it changes nothing on the map. In the water and land modes a pass also
// remembers the cell's lines and resets variant tiles, so it should be followed by the change
// itself.
void terrain_tool_check(std::uint8_t player, std::int32_t water_cost, std::int32_t land_cost) {
    TerrainToolRequest& q = terrain_tool_request;
    q.refused = 0;
    map_probe_x = q.x;
    map_probe_y = q.y;
    if (!map_probe()) {
        terrain_tool_refuse(terrain_refuse_cell);
        return;
    }
    q.cell_x = map_probe_cell_x;
    q.cell_y = map_probe_cell_y;
    q.cell_index = map_probe_cell_index;
    const std::uint16_t code = map_probe_tile;
    const std::uint8_t cls = tile_class_of(code);
    // While the button is held, cells in the same column or row as the last changed cell aren't
    // refused for being water or land already. With last cell (5, 7), cell (5, 9) qualifies. The
    // value -1 matches no cell, so the exception is off until a change was allowed.
    const bool in_last_line = q.cell_x == q.last_x || q.cell_y == q.last_y;
    if (!in_last_line) {
        if (q.mode == terrain_tool_water && cls == tile_class_water) {
            terrain_tool_refuse(terrain_refuse_is_water);
            return;
        }
        if (q.mode == terrain_tool_land && (cls == tile_class_ground || cls == tile_class_shore)) {
            terrain_tool_refuse(terrain_refuse_is_land);
            return;
        }
    }
    // Player 4 (nobody: weather strikes) neither has nor spends energy.
    if (player < stats_energy.size()) {
        if (q.mode == terrain_tool_water && water_cost > stats_energy[player]) {
            terrain_tool_refuse(terrain_refuse_water_cost);
            return;
        }
        if (q.mode == terrain_tool_land && land_cost > stats_energy[player]) {
            terrain_tool_refuse(terrain_refuse_land_cost);
            return;
        }
    }
    if (!terrain_tool_changeable(cls)) {
        terrain_tool_refuse(terrain_refuse_cell);
        return;
    }
    map_neighbour_centre = q.cell_index;
    map_neighbour_row = q.cell_y;
    map_neighbours_index();
    map_neighbours_valid();
    for (int k = 0; k < 8; ++k) {
        q.neighbour_indices[k] = map_neighbour_index[k];
        // A neighbour off the map gets code 360, whose class can't be changed, so the loop below
        // refuses cells on the map's border.
        q.neighbour_codes[k] = map_neighbour_valid[k] ? map_cells[map_neighbour_index[k]] : 360;
    }
    for (int k = 0; k < 8; ++k) {
        const std::uint16_t n = q.neighbour_codes[k];
        // All eight neighbours must be ground, water or shore and outside the blocking range, as
        // the change also affects the look of the cells around it.
        if ((n >= tile_blocking_first && n <= tile_blocking_last) || !terrain_tool_changeable(tile_class_of(n))) {
            terrain_tool_refuse(terrain_refuse_cell);
            return;
        }
    }
    if (q.mode != terrain_tool_water && q.mode != terrain_tool_land) return;
    q.last_x = q.cell_x;
    q.last_y = q.cell_y;
    // The centre may hold any variant code, but a neighbour in the blocking range was refused
    // above, so the neighbours reset below are variants outside that range.
    if (terrain_tool_variant(code)) map_cells[q.cell_index] = 0;
    for (int k = 0; k < 8; ++k) {
        if (map_neighbour_valid[k] && terrain_tool_variant(q.neighbour_codes[k])) map_cells[q.neighbour_indices[k]] = 0;
    }
}

namespace {

void terrain_tool_pay(std::uint8_t player, std::int32_t cost) {
    if (player < stats_energy.size()) stats_energy[player] -= cost;
}

}  // namespace

// Returns 1 only when the cell was changed. A cell that is water already costs nothing, which
// matters because terrain_tool_check lets such cells pass in the last line.
std::uint8_t terrain_tool_to_water(std::int32_t cost, std::uint8_t player) {
    map_probe_x = terrain_tool_request.x;
    map_probe_y = terrain_tool_request.y;
    if (!map_probe() || tile_is_water(map_probe_tile)) return 0;
    // The cell is copied because the probe is shared and may be used again by the calls that
    // follow.
    const std::int16_t cx = map_probe_cell_x;
    const std::int16_t cy = map_probe_cell_y;
    terrain_tool_pay(player, cost);
    terrain_cell_x = cx;
    terrain_cell_y = cy;
    terrain_set_water();
    // The tile is water by now, so units are dealt with against the new ground. The rectangle
    // covers the cell's full height but just columns 7 to 9, so a unit is affected when its body
    // spans the middle of the cell. For cell column 3 that is x 55 to 57.
    map_query_rect = {static_cast<std::int16_t>(cy * 16), static_cast<std::int16_t>(cx * 16 + 7),
                      static_cast<std::int16_t>(cx * 16 + 9), static_cast<std::int16_t>(cy * 16 + 15)};
    map_for_units_in_rect(unit_escape_or_die, player);
    return 1;
}

// Counterpart of terrain_tool_to_water: cells with codes up to tile_shore_last are left alone at
// no cost and give 0. After the change it clears away what was drowning or splashing there, since
// that makes no sense on land.
std::uint8_t terrain_tool_to_land(std::int32_t cost, std::uint8_t player) {
    map_probe_x = terrain_tool_request.x;
    map_probe_y = terrain_tool_request.y;
    if (!map_probe() || map_probe_tile <= tile_shore_last) return 0;
    const std::int16_t cx = map_probe_cell_x;
    const std::int16_t cy = map_probe_cell_y;
    terrain_tool_pay(player, cost);
    terrain_cell_x = cx;
    terrain_cell_y = cy;
    terrain_set_land();
    const int x0 = cx * 16, x1 = cx * 16 + 15;
    const int y0 = cy * 16, y1 = cy * 16 + 15;
    // Drowning units whose foot point lies in the cell are taken off the map.
    UnitRecord* kept = unit_current;
    for (int t = 0; t < level_player_count && t < unit_team_count; ++t) {
        UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        if (!units) continue;
        for (int i = 0; i <= unit_capacity && units[i].x != level_free_marker;) {
            UnitRecord& u = units[i];
            const int fx = u.x + 8, fy = u.y + 15;
            if ((u.state == 5 || u.state == 22) && map_in(fx, x0, x1) && map_in(fy, y0, y1)) {
                // The loops are looked up by the unit's state and position, so they are stopped
                // before its record is removed.
                sfx_stop_loops_at(u.state, u.x, u.y);
                unit_current = &u;
                unit_remove_current();
                // The caller's current unit was the one removed, so its pointer must not be
                // restored.
                if (kept == &u) kept = nullptr;
                continue;  // the next unit has moved into this row
            }
            ++i;
        }
    }
    unit_current = kept;
    // Splashes and drowning things at the cell end.
    Thing* kept_thing = thing_current;
    if (thing_pool) {
        for (int i = 0; i < thing_capacity && thing_pool[i].x != level_free_marker; ++i) {
            Thing& th = thing_pool[i];
            if (!th.active) continue;
            if (th.type != 16 && th.type != 17 && th.type != 22 && th.type != 23) continue;
            // The thing's box, from 7 pixels before to 9 after its point, must overlap the cell.
            // For cell column 3 (48 to 63) that holds for x from 39 to 70.
            if (th.x + 9 >= x0 && th.x - 7 <= x1 && th.y + 9 >= y0 && th.y - 7 <= y1) {
                thing_current = &th;
                thing_kill_current();
            }
        }
    }
    thing_current = kept_thing;
    return 1;
}

// ---------------------------------------------------------------- hops
std::uint8_t map_unit_find_adjacent() {
    UnitRecord* u = unit_current;
    if (!u) return 0;
    static constexpr int ox[4] = {0, 32, 0, -32};
    static constexpr int oy[4] = {-32, 0, 32, 0};
    const int fx = u->x + 8, fy = u->y + 15;
    for (int k = 0; k < 4; ++k) {
        const int d = (u->facing + k) % 4;
        const int px = fx + ox[d], py = fy + oy[d];
        // Checked in int, before the casts to 16 bits and before the probe.
        if (px < 0 || py < 0 || px >= map_width_px || py >= map_height_px) continue;
        map_probe_x = static_cast<std::int16_t>(px);
        map_probe_y = static_cast<std::int16_t>(py);
        if (!map_probe()) continue;
        const std::uint16_t code = map_probe_tile;
        if (!(code <= 39 || (code >= tile_blocking_first && code <= tile_variant_last))) continue;
        // The probe used the foot point, 8 right and 15 down from the unit's origin, so both are
        // taken off again for the target.
        u->target_x = static_cast<std::int16_t>(px - 8);
        u->target_y = static_cast<std::int16_t>(py - 15);
        u->gait = 4;
        unit_enter_hopping_to();
        return u->state == 40;
    }
    return 0;
}

// ---------------------------------------------------------------- the lure flag
void map_lure_flag_sound(std::uint8_t player, std::int16_t x, std::int16_t y) {
    if (player >= 4) return;
    const MapLureFlag& f = map_lure_flags[player];
    // Coordinates are compared by cell of 16 pixels, so setting the flag again within its present
    // cell makes no sound.
    if (f.set && (f.x >> 4) == (x >> 4) && (f.y >> 4) == (y >> 4)) return;
    sfx_play(150, sfx_mode_player, x, y, player, nullptr);
}

// ---------------------------------------------------------------- the tools' clicks
void terrain_tool_issue() {
    PlayerControl* c = control_current;
    if (!c) return;
    const std::uint8_t player = static_cast<std::uint8_t>(control_cur_player & 3);
    TerrainToolRequest& q = terrain_tool_request;
    q.x = c->map_x;
    q.y = c->map_y;
    q.mode = terrain_tool_test;
    terrain_tool_check(player, 0, 0);
    if (!q.refused) c->cell_marker = 1;
    if (pointer_hits.no_button || q.refused) {
        // Letting go of the button, or reaching a cell that can't be changed, ends the drag, so
        // the exception for the last line doesn't carry over to the next one.
        q.last_x = -1;
        q.last_y = -1;
        c->click_latch = 0;
        return;
    }
    c->click_latch = 1;
    q.mode = pointer_hits.left_only ? terrain_tool_water : terrain_tool_land;
#if POG_EDITION_SOLO
    // The change is made at once: the check decides alone, with its energy
    // tests and its exception for the last changed line.
    terrain_tool_check(player, level_settings.to_water_cost(), level_settings.to_land_cost());
#else
    // Uses the cell_index that the test-mode check has just filled in. The map isn't changed in
    // this edition; the click becomes a command.
    const std::uint8_t cls = tile_class_of(map_cells[q.cell_index]);
    if (q.mode == terrain_tool_water && cls == tile_class_water) terrain_tool_refuse(terrain_refuse_is_water);
    if (q.mode == terrain_tool_land && (cls == tile_class_ground || cls == tile_class_shore))
        terrain_tool_refuse(terrain_refuse_is_land);
#endif
    if (q.refused) {
        if (msg_enabled[player]) msg_post(q.reason, 3, player);
        return;
    }
#if POG_EDITION_SOLO
    // The sound depends on the return value, so dragging over cells that are already as wanted
    // stays silent.
    if (q.mode == terrain_tool_water) {
        if (terrain_tool_to_water(level_settings.to_water_cost(), player))
            sfx_play(21, sfx_mode_player, q.x, q.y, player, nullptr);
    } else if (terrain_tool_to_land(level_settings.to_land_cost(), player)) {
        sfx_play(22, sfx_mode_player, q.x, q.y, player, nullptr);
    }
#else
    if (!cmd_outgoing_next) return;
    // The command carries the pixel origin of the cell and not the exact click: cell column 3 is
    // sent as 48.
    const auto x = static_cast<std::int16_t>(q.cell_x * 16);
    const auto y = static_cast<std::int16_t>(q.cell_y * 16);
    cmd_begin(3, player);
    cmd_scratch.set_i16(8, x);
    cmd_scratch.set_i16(10, y);
    cmd_scratch.set_u8(12, q.mode);
    // The marker shows the player that the order was taken, so it is placed only once the command
    // is in the queue.
    if (cmd_queue_scratch()) {
        if (q.mode == terrain_tool_water)
            marker_place(x, y, marker_state_to_water, 17, player);
        else
            marker_place(x, y, marker_state_to_land, 18, player);
    }
#endif
}

// Returns 1 when this tool has dealt with the pointer and 0 when there is no current control or
// the click hit the player's own building. Without a left click just the cursor changes, to 6
// where the flag may go and 0 elsewhere.
std::uint8_t map_lure_flag_issue() {
    PlayerControl* c = control_current;
    if (!c) return 0;
    const std::uint8_t player = static_cast<std::uint8_t>(control_cur_player & 3);
    const std::int16_t x = c->map_x;
    const std::int16_t y = c->map_y;
    if (level_settings.challenge() == 1 || building_site_ok(x, y, 0)) {
        c->cursor = 6;
        if (!pointer_hits.left_only) return 1;
#if POG_EDITION_SOLO
        lure_flag_move(player, x, y);
#else
        if (cmd_outgoing_next) {
            cmd_begin(2, player);
            cmd_scratch.set_i16(8, x);
            cmd_scratch.set_i16(10, y);
            cmd_duplicate_found = cmd_find_duplicate(cmd_scratch, cmd_outgoing);
            if (Command* queued = cmd_duplicate_found) {
                // A flag order still waiting is redirected to the new spot with the new time
                // stamps instead of queuing a second one. Its marker is moved along, so that the
                // screen shows the position that will be sent.
                queued->sub_turn = cmd_scratch.sub_turn;
                queued->stamp = cmd_scratch.stamp;
                queued->set_i16(8, x);
                queued->set_i16(10, y);
                for (FeedbackMarker& m : feedback_markers) {
                    if (m.state == marker_state_lure_flag && m.sub_kind == player) {
                        m.x = x;
                        m.y = y;
                        break;
                    }
                }
            } else if (cmd_queue_scratch()) {
                marker_place(x, y, marker_state_lure_flag, 11, player);
            }
        }
#endif
        c->click_latch = 1;
        return 1;
    }
    c->cursor = 0;
    if (!pointer_hits.left_only) return 1;
    std::int16_t text = 36;
    // map_building_at also sets building_current, which the two lines below read; it may be used
    // only when the result isn't negative.
    if (map_building_at(x, y) >= 0) {
        if (building_current->owner == player) return 0;
        text = building_current->state == building_state_building ? 4 : 71;
    }
    if (msg_enabled[player]) msg_post(text, 3, player);
    sfx_play_error_for(player);
    return 1;
}

// ---------------------------------------------------------------- features and buildings
std::uint8_t map_unit_touch_feature(std::uint8_t skip_position_test) {
    const UnitRecord* u = unit_current;
    if (!u) return 0;
    map_probe_x = static_cast<std::int16_t>(u->x + 8);
    map_probe_y = static_cast<std::int16_t>(u->y + 15);
    if (!map_probe()) return 0;
    const std::uint16_t tile = map_probe_tile;
    // These four codes form a 2 x 2 block in the sheet of 20 tiles a row (232 + 20 is 252) and
    // have no effect when touched, though they could lie in the feature range.
    if (tile == 232 || tile == 233 || tile == 252 || tile == 253) return 0;
    if (tile < tile_feature_first || tile > tile_feature_last) return 0;
    feature_probe.cell_x = map_probe_cell_x;
    feature_probe.cell_y = map_probe_cell_y;
    feature_probe.sub_x = map_probe_sub_x;
    feature_probe.sub_y = map_probe_sub_y;
    feature_probe.tile = tile;
    feature_enter(skip_position_test);
    return feature_probe.effect_happened;
}

#if !POG_EDITION_SOLO
// The visible effect and unit_dying apply to units of all teams, but the command is issued solely
// for units of the local player, so that an entry is reported once and not by every machine.
std::uint8_t map_unit_enter_building() {
    const UnitRecord* u = unit_current;
    if (!u) return 0;
    if (map_building_at(static_cast<std::int16_t>(u->x + 8), static_cast<std::int16_t>(u->y + 15)) < 0) return 0;
    const Building& b = *building_current;
    thing_spawn(31, u->x, u->y, 0, 0, 0, 4, 0, 16, 0, 0);
    if (u->team == net_local_player) {
        // Four 16-bit counters, one per class, start at byte 12 of the command: class 0 is at 12,
        // class 3 at 18. The team follows at 20. Several units entering the same building can thus
        // share one command.
        const std::size_t slot = 12 + 2 * static_cast<std::size_t>(unit_class_of(*u) & 3);
        cmd_begin(29, u->team);
        cmd_scratch.sub_turn = static_cast<std::uint16_t>(cmd_scratch.sub_turn + 1);
        cmd_scratch.set_i16(8, b.cell_x);
        cmd_scratch.set_i16(10, b.cell_y);
        cmd_scratch.set_u8(20, u->team);
        // A queued entry into the same building takes the unit even when the
        // list is full, so that it is not lost from the map and the building.
        cmd_duplicate_found = cmd_find_duplicate(cmd_scratch, cmd_outgoing);
        if (Command* queued = cmd_duplicate_found) {
            queued->set_u16(slot, static_cast<std::uint16_t>(queued->u16_at(slot) + 1));
        } else {
            cmd_scratch.set_u16(slot, 1);
            cmd_queue_scratch();
        }
    }
    unit_dying = 1;
    return 1;
}
#endif
