/*
 * Checks the map's basic functions: tile classes, point probing, neighbours, angles, clamping, hit
 * tests, unit and building queries, tile stamping, and the terrain tool that turns land to water
 * and back. Most of them take their input from globals and leave their answer there, so a test
 * sets the globals, calls, and compares; many preset an output to a wrong value to prove that it
 * was written or left alone. TestMap supplies the tiles, and UnitWorld supplies team and building
 * arrays that end at a level_free_marker record. The later tests join these parts: a terrain
 * change pays energy, retiles the surroundings, and then moves, drowns or removes the units
 * standing in the cell.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "creatures/unit_slots.h"
#include "creatures/unit_state.h"
#include "interface/control.h"
#include "support/test_map.h"
#include "things/thing.h"
#include "world/map.h"
#include "world/sim.h"
#include "world/stats.h"
#include "world/terrain.h"

namespace {

struct ClassCase {
    std::uint16_t code;
    std::uint8_t cls;
};

// The codes come in pairs on either side of each boundary. Class 1 occurs twice, at 0 to 39 and
// again at 94 to 119, with class 2 between them, so the class is not a single threshold on the
// code.
TEST(TileClass, FollowsItsRangesAtEveryBoundary) {
    const ClassCase cases[] = {
        {0, 1},    {39, 1},   {40, 2},   {93, 2},    {94, 1},    {102, 1},   {119, 1},  {120, 6},
        {179, 6},  {180, 7},  {339, 7},  {340, 5},   {359, 5},   {360, 0},   {939, 0},  {940, 3},
        {1119, 3}, {1120, 0}, {1279, 0}, {1280, 0},  {65535, 0},
    };
    for (const ClassCase& c : cases) {
        tile_class_code = c.code;
        // 99 is no class, so the global must really be written and agree with the returned value.
        tile_class_result = 99;
        EXPECT_EQ(tile_class(), c.cls) << "code " << c.code;
        EXPECT_EQ(tile_class_result, c.cls) << "code " << c.code;
    }
}

struct ProbeCase {
    std::int16_t x, y;
    std::uint8_t inside;
    std::int16_t cell_x, cell_y, sub_x, sub_y;
};

TEST(MapProbe, FindsCellSubCellAndTileAndRefusesPointsOffTheMap) {
    TestMap map(5, 4);  // 80 x 64 pixels
    // Each cell gets its own code, 100 plus its index, so a right tile also proves a right index.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) map.at(x, y) = static_cast<std::uint16_t>(100 + map.index(x, y));
    // For example (37, 18) is 2 * 16 + 5 and 1 * 16 + 2: cell (2, 1), sub-cell (5, 2). The far
    // edges 80 and 64 are already outside, and the 16-bit extremes must not wrap back onto the
    // map.
    const ProbeCase cases[] = {
        {0, 0, 1, 0, 0, 0, 0},     {79, 63, 1, 4, 3, 15, 15}, {37, 18, 1, 2, 1, 5, 2},
        {80, 0, 0, 0, 0, 0, 0},    {0, 64, 0, 0, 0, 0, 0},    {-1, 0, 0, 0, 0, 0, 0},
        {0, -1, 0, 0, 0, 0, 0},    {-32768, 5, 0, 0, 0, 0, 0}, {79, 32767, 0, 0, 0, 0, 0},
    };
    for (const ProbeCase& c : cases) {
        map_probe_x = c.x;
        map_probe_y = c.y;
        // The map holds codes 100 to 119, so a 7 that survives shows that a refused probe leaves
        // the earlier tile in place. Callers have to look at the result before reading the
        // outputs.
        map_probe_tile = 7;
        ASSERT_EQ(map_probe(), c.inside) << c.x << "," << c.y;
        if (!c.inside) {
            EXPECT_EQ(map_probe_tile, 7) << "outputs untouched";
            continue;
        }
        EXPECT_EQ(map_probe_cell_x, c.cell_x);
        EXPECT_EQ(map_probe_cell_y, c.cell_y);
        EXPECT_EQ(map_probe_sub_x, c.sub_x);
        EXPECT_EQ(map_probe_sub_y, c.sub_y);
        EXPECT_EQ(map_probe_cell_index, map.index(c.cell_x, c.cell_y));
        EXPECT_EQ(map_probe_tile, 100 + map.index(c.cell_x, c.cell_y));
    }
}

// The caller gives the centre as an index and its row separately. The index alone cannot tell an
// east edge from the start of the next row.
struct NeighbourCase {
    int x, y;
    std::array<std::uint8_t, 8> valid;  // NW, N, NE, W, E, SW, S, SE
};

TEST(MapNeighbours, IndicesAroundTheCentreAndOnlyCellsOfTheMapValid) {
    TestMap map(5, 4);
    const NeighbourCase cases[] = {
        {2, 1, {1, 1, 1, 1, 1, 1, 1, 1}},  // interior
        {0, 0, {0, 0, 0, 0, 1, 0, 1, 1}},  // north-west corner
        {4, 1, {1, 1, 0, 1, 0, 1, 1, 0}},  // east edge: east is off the map, not the next row
        {0, 2, {0, 1, 1, 0, 1, 0, 1, 1}},  // west edge: west is off the map, not the row above
        {4, 3, {1, 1, 0, 1, 0, 0, 0, 0}},  // south-east corner: the slack rows are off the map
    };
    for (const NeighbourCase& c : cases) {
        // Indices are computed without regard to the edges: for (0, 0) the first four are
        // negative. Only map_neighbour_valid says which of them may be used to read the map.
        map_neighbour_centre = map.index(c.x, c.y);
        map_neighbour_row = static_cast<std::int16_t>(c.y);
        map_neighbours_index();
        map_neighbours_valid();
        const std::int32_t i = map_neighbour_centre;
        const std::array<std::int32_t, 8> want{i - 6, i - 5, i - 4, i - 1, i + 1, i + 4, i + 5, i + 6};
        EXPECT_EQ(map_neighbour_index, want);
        EXPECT_EQ(map_neighbour_valid, c.valid) << c.x << "," << c.y;
    }
    // A centre that does not lie in the row given, or a row off the map, has no valid neighbour.
    map_neighbour_centre = map.index(1, 2);
    // On a map 5 wide, (1, 2) is index 11, while row 1 holds 5 to 9. The mismatch has to clear all
    // eight flags, including those left from the previous call.
    map_neighbour_row = 1;
    map_neighbours_valid();
    EXPECT_EQ(map_neighbour_valid, (std::array<std::uint8_t, 8>{}));
    // Row 4 is the first past the four rows of the map.
    map_neighbour_row = 4;
    map_neighbours_valid();
    EXPECT_EQ(map_neighbour_valid, (std::array<std::uint8_t, 8>{}));
}

// Directions run clockwise from 0 for up: 1 right, 2 down, 3 left. The major axis is the one with
// the longer delta, and each delta keeps its sign.
struct DirectionCase {
    int dx, dy;
    std::uint8_t major;
    std::int16_t major_delta;
    std::uint8_t minor;
    std::int16_t minor_delta;
};

TEST(MapDirection, MajorAxisIsTheLongerAndTiesGoVertical) {
    // A delta of zero counts as right or down, so (0, 0) gives major 2 and minor 1. Equal lengths
    // choose the vertical axis, as (3, 3) and its mirrors show.
    const DirectionCase cases[] = {
        {5, -2, 1, 5, 0, -2},  {-5, 2, 3, -5, 2, 2},  {2, -5, 0, -5, 1, 2}, {-2, 5, 2, 5, 3, -2},
        {3, 3, 2, 3, 1, 3},    {-3, -3, 0, -3, 3, -3}, {3, -3, 0, -3, 1, 3}, {-3, 3, 2, 3, 3, -3},
        {0, 0, 2, 0, 1, 0},    {7, 0, 1, 7, 2, 0},
    };
    for (const DirectionCase& c : cases) {
        // The start is away from the origin, so that only the differences can produce the answers.
        map_dir_from_x = 100;
        map_dir_from_y = 200;
        map_dir_to_x = static_cast<std::int16_t>(100 + c.dx);
        map_dir_to_y = static_cast<std::int16_t>(200 + c.dy);
        map_direction_between();
        EXPECT_EQ(map_dir_major, c.major) << c.dx << "," << c.dy;
        EXPECT_EQ(map_dir_major_delta, c.major_delta) << c.dx << "," << c.dy;
        EXPECT_EQ(map_dir_minor, c.minor) << c.dx << "," << c.dy;
        EXPECT_EQ(map_dir_minor_delta, c.minor_delta) << c.dx << "," << c.dy;
    }
}

TEST(AngleSine, HoldsRoundedSinesScaledBy16384) {
    const std::pair<int, int> cases[] = {{0, 0},     {1, 286},    {30, 8192},  {45, 11585}, {90, 16384},
                                         {180, 0},   {210, -8192}, {270, -16384}, {359, -286}, {360, 0}};
    for (auto [d, s] : cases) EXPECT_EQ(angle_sine_table[static_cast<std::size_t>(d)], s) << d;
    // The table has an entry for 360 as well as 0, so mirrored lookups such as 360 - d stay inside
    // it. The second check shows that the rounding is the same for both signs.
    for (int d = 0; d <= 180; ++d) {
        EXPECT_EQ(angle_sine_table[static_cast<std::size_t>(d)], angle_sine_table[static_cast<std::size_t>(180 - d)]);
        EXPECT_EQ(angle_sine_table[static_cast<std::size_t>(d)],
                  -angle_sine_table[static_cast<std::size_t>(360 - d)]);
    }
}

// The step is amount times sine plus carry, divided by 16384 and added to base. The remainder is
// the new carry.
struct AdvanceCase {
    std::int16_t value, amount, base;
    std::int32_t carry;
    std::int16_t result;
    std::int32_t new_carry;
    std::int16_t value_after;
};

TEST(AngleAdvance, MovesAlongTheSineWithAFractionCarriedOnlyForSmallNonNegativeSteps) {
    // At 30 degrees the sine is 8192: one unit gives 8192 / 16384, so the result stays 0 and 8192
    // is carried; a second call adds 8192 and makes a whole step. At 181 the product is -286,
    // which floors to -1 and turns base 5 into 4 with no carry.
    const AdvanceCase cases[] = {
        {90, 3, 10, 0, 13, 0, 90},              // whole steps drop the carry
        {30, 1, 0, 0, 0, 8192, 30},             // half a step is carried
        {30, 1, 0, 8192, 1, 0, 30},             // and completes the next step
        {270, 1, 5, 0, 4, 0, 270},              // negative sines floor and never carry
        {181, 1, 5, 0, 4, 0, 181},
        {-90, 2, 0, 0, -2, 0, 270},             // brought into 0..360
        {400, 0, 9, 5000, 9, 5000, 40},         // amount 0 keeps the carry
        {720, 1, 0, 0, 0, 0, 360},
        {90, 1, 32767, 0, -32768, 0, 90},       // 16-bit arithmetic
    };
    for (const AdvanceCase& c : cases) {
        angle_value = c.value;
        angle_amount = c.amount;
        angle_base = c.base;
        // The call also rewrites angle_value: -90 becomes 270 and 400 becomes 40, while 720
        // becomes 360, because 360 itself counts as in range.
        EXPECT_EQ(angle_advance(c.carry), c.new_carry) << c.value << " " << c.amount;
        EXPECT_EQ(angle_result, c.result) << c.value << " " << c.amount;
        EXPECT_EQ(angle_value, c.value_after) << c.value;
    }
}

// The perpendicular version turns the angle by 90 before it steps. From 0 it uses the sine of 90,
// so the full 10 is added to 100.
TEST(AngleAdvance, PerpendicularFollowsTheCosineAndKeepsTheTurnedAngle) {
    angle_value = 0;
    angle_amount = 10;
    angle_base = 100;
    angle_advance_perp(0);
    EXPECT_EQ(angle_result_perp, 110);
    EXPECT_EQ(angle_fraction_perp, 0);
    // The turned angle stays behind in angle_value. A caller that needs the original heading
    // afterwards has to keep its own copy.
    EXPECT_EQ(angle_value, 90);

    // 300 + 90 = 390 is brought back to 30, whose sine is one half: the position stays at 7 and
    // 8192 is left as the fraction.
    angle_value = 300;  // 390 -> 30
    angle_amount = 1;
    angle_base = 7;
    angle_advance_perp(0);
    EXPECT_EQ(angle_value, 30);
    EXPECT_EQ(angle_result_perp, 7);
    EXPECT_EQ(angle_fraction_perp, 8192);
}

// Direction 0 is right and the numbers grow counter-clockwise on a screen whose y runs down: up is
// 4, left 8, down 12. A zero delta has no direction and gives -1, which must not be used as an
// index.
TEST(AngleDirection, SixteenDirectionsFromADelta) {
    struct Case {
        std::int16_t dx, dy;
        int dir;
    };
    // The rows bracket each switch for a width of 100: at heights 20, 71, 149 and 480. These are
    // not the exact midlines between directions (33.75 degrees would switch at 67), so an
    // arctangent would not give the same answers.
    const Case cases[] = {
        {0, 0, -1},     {5, 0, 0},       {-5, 0, 8},      {0, 5, 12},      {0, -5, 4},
        {100, -19, 0},  {100, -20, 1},   {100, -70, 1},   {100, -71, 2},   {100, -148, 2},
        {100, -149, 3}, {100, -479, 3},  {100, -480, 4},  {100, 19, 0},    {100, 20, 15},
        {100, 480, 12}, {-100, -20, 7},  {-100, -19, 8},  {-100, 20, 9},   {-100, 100, 10},
        {-1, 32767, 12}, {32767, -1, 0},
    };
    for (const Case& c : cases) {
        angle_dx = c.dx;
        angle_dy = c.dy;
        EXPECT_EQ(angle_direction_from_delta(), c.dir) << c.dx << "," << c.dy;
    }
}

TEST(AngleSector, FirstBoundAboveTheAngleWithTheLastSectorFoldedToZero) {
    // Angles outside one turn are folded in first: -348 becomes 12 and gives sector 1, and -32768
    // becomes 352. From 350 on the answer is 0 again, since the first sector straddles the zero
    // angle.
    const std::pair<int, int> cases[] = {{0, 0},  {11, 0},   {12, 1},   {34, 1},  {35, 2},   {180, 8},
                                         {349, 15}, {350, 0}, {359, 0},  {360, 0}, {372, 1},  {-1, 0},
                                         {-348, 1}, {-700, 1}, {-32768, 0}};
    // angle_sector reads its bounds through this pointer, so it must be set before the call.
    angle_sector_table = angle_sector_bounds.data();
    for (auto [in, want] : cases) {
        angle_sector_input = static_cast<std::int16_t>(in);
        EXPECT_EQ(angle_sector(), want) << in;
    }
}

// The origin may go no further than one cell from the east edge (640 - 16 = 624) and 48 pixels
// from the south edge (480 - 48 = 432). The result is 1 when nothing had to change, not when a
// clamp took place.
TEST(MapClamp, ViewStaysOnTheMapAndReportsWhetherItMoved) {
    TestMap map(40, 30);  // 640 x 480
    struct Case {
        std::int16_t x, y;
        int same;
        std::int16_t wx, wy;
    };
    const Case cases[] = {{100, 100, 1, 100, 100}, {0, 0, 1, 0, 0},     {624, 432, 1, 624, 432},
                          {-5, 10, 0, 0, 10},      {700, 500, 0, 624, 432}, {625, -1, 0, 624, 0}};
    for (const Case& c : cases) {
        std::int16_t x = c.x, y = c.y;
        EXPECT_EQ(map_clamp_view(&x, &y), c.same) << c.x << "," << c.y;
        EXPECT_EQ(x, c.wx);
        EXPECT_EQ(y, c.wy);
    }
}

TEST(MapClamp, AMapSmallerThanTheViewPinsTheOriginAtZero) {
    // The vertical limit would be 32 - 48 = -16. The lower bound of 0 has to win over it, or the
    // view would start above the map.
    TestMap map(1, 2);  // 16 x 32: narrower than a cell of slack and shorter than 48
    std::int16_t x = 5, y = 5;
    EXPECT_EQ(map_clamp_view(&x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // Clamping a clamped position changes nothing, so the second call reports 1.
    EXPECT_EQ(map_clamp_view(&x, &y), 1);
}

TEST(MapClamp, PositionKeepsABoxOnTheMap) {
    TestMap map(10, 8);  // 160 x 128
    struct Case {
        std::int16_t x, y, w, h, wx, wy;
    };
    // The last two rows differ by one pixel: y 119 with height 8 ends before 128 and stays, while
    // y 120 reaches 128 and goes to 112. That is 128 - 16, not 128 - 8, so here the height decides
    // whether the box moves but not how far.
    const Case cases[] = {{-3, -4, 16, 16, 0, 0}, {50, 60, 16, 16, 50, 60}, {144, 112, 16, 16, 144, 112},
                          {150, 100, 16, 16, 144, 100}, {10, 119, 16, 8, 10, 119}, {10, 120, 16, 8, 10, 112}};
    for (const Case& c : cases) {
        std::int16_t x = c.x, y = c.y;
        map_clamp_position(&x, &y, c.w, c.h);
        EXPECT_EQ(x, c.wx) << c.x << "," << c.y;
        EXPECT_EQ(y, c.wy) << c.x << "," << c.y;
    }
}

TEST(MapCountLand, CountsNonWaterEdgeNeighboursAndNothingOffTheMap) {
    TestMap map(4, 3);  // all ground
    map.at(2, 0) = 345;
    struct Case {
        std::int16_t cx, cy;
        int count;
    };
    // The edges are not treated alike. A cell in the first row or column counts nothing, although
    // it has ground beside it, whereas one in the last row or column still counts its other
    // neighbours.
    const Case cases[] = {
        {1, 1, 4},  // all four neighbours are ground
        {2, 1, 3},  // north is water
        {3, 1, 3},  // east column: its east neighbour is off the map, not the next row's first cell
        {1, 2, 3},  // south row: the slack row below is off the map
        {0, 1, 0},  {1, 0, 0}, {4, 1, 0}, {1, 3, 0}, {-1, -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(map_count_land_neighbours(c.cx, c.cy), c.count) << c.cx << "," << c.cy;
}

// The two sizes are offsets of the last column and row, so 1 and 1 stamp four cells. The list is
// read row by row.
TEST(TileBlocks, StampWritesTheInclusiveBlockAndStopsAtTheEastEdge) {
    TestMap map(4, 3, 5);
    const std::uint16_t list[] = {1, 2, 3, 4, 6, 7};
    tile_stamp_block(map.index(1, 1), 1, 1, list);  // 2 x 2
    EXPECT_EQ(map.at(1, 1), 1);
    EXPECT_EQ(map.at(2, 1), 2);
    EXPECT_EQ(map.at(1, 2), 3);
    EXPECT_EQ(map.at(2, 2), 4);
    EXPECT_EQ(map.at(0, 1), 5);
    EXPECT_EQ(map.at(3, 1), 5);

    map.fill(5);
    // Only the first column fits, so the cells get list entries 0 and 3. The entries for the
    // columns cut off are still skipped, which keeps the second row in step with the list.
    tile_stamp_block(map.index(3, 0), 2, 1, list);  // 3 x 2 block at the east column
    EXPECT_EQ(map.at(3, 0), 1);
    EXPECT_EQ(map.at(3, 1), 4);
    EXPECT_EQ(map.at(0, 1), 5) << "no wrap into the next row";
    EXPECT_EQ(map.at(1, 1), 5);
    EXPECT_EQ(map.at(0, 2), 5);

    // A block reaching past the slack rows writes only what is stored.
    std::vector<std::uint16_t> tall(41, 9);
    // Asks for 41 rows from row 2 of a three-row map. The list has 41 entries to match, and the
    // stamp must end where the map's storage does.
    tile_stamp_block(map.index(0, 2), 0, 40, tall.data());
    EXPECT_EQ(map.at(0, 2), 9);
    EXPECT_EQ(map.at(1, 2), 5);
}

// Shore (45) and water (350) keep their codes, while the building tiles around them turn into
// ground codes 0 to 19.
TEST(TileBlocks, ClearTurnsAllButShoreAndWaterIntoRandomGround) {
    TestMap map(4, 3, 400);
    map.at(1, 0) = 45;
    map.at(2, 0) = 350;
    map.at(0, 1) = 940;
    sim_srand(77);
    std::uint32_t ref = 77;
    // Repeats the simulation's generator from the same seed. The order of the checks below is
    // therefore part of the test: cells draw row by row, and a kept cell draws nothing. A draw for
    // (1, 0) would shift the numbers of the cells after it.
    auto draw = [&] {
        ref = ref * 1103515245u + 12345u;
        return static_cast<std::uint16_t>(((ref >> 16) & 0x7FFF) % 20);
    };
    tile_clear_block(0, 2, 1);  // columns 0..2, rows 0..1
    EXPECT_EQ(map.at(0, 0), draw());
    EXPECT_EQ(map.at(1, 0), 45);
    EXPECT_EQ(map.at(2, 0), 350);
    EXPECT_EQ(map.at(0, 1), draw());
    EXPECT_EQ(map.at(1, 1), draw());
    EXPECT_EQ(map.at(2, 1), draw());
    EXPECT_EQ(map.at(3, 0), 400);
    EXPECT_EQ(map.at(0, 2), 400);
}

}  // namespace

namespace {

// Team arrays and a building array for the running level, removed at the end.
class UnitWorld {
public:
    // Each team gets one record more than the capacity, all of them markers, so an array filled to
    // capacity still ends. Teams from players on get a null array, which is how the tests below
    // ask about an absent team.
    explicit UnitWorld(int players, int capacity = 8) {
        level_player_count = static_cast<std::uint16_t>(players);
        unit_capacity = static_cast<std::uint16_t>(capacity);
        for (int t = 0; t < 4; ++t) {
            teams_[t].assign(static_cast<std::size_t>(capacity + 1), UnitRecord{});
            for (UnitRecord& u : teams_[t]) u.x = level_free_marker;
            unit_arrays[static_cast<std::size_t>(t)] = t < players ? teams_[t].data() : nullptr;
        }
        // Five records for a capacity of four, again with the last left for the marker.
        buildings_.assign(5, Building{});
        for (Building& b : buildings_) b.cell_x = level_free_marker;
        building_array = buildings_.data();
        level_building_capacity = 4;
    }
    // The globals point into the vectors of this object, which are freed right after this body
    // runs.
    ~UnitWorld() {
        unit_arrays.fill(nullptr);
        building_array = nullptr;
        unit_current = nullptr;
        building_current = nullptr;
        level_player_count = 0;
        unit_capacity = 0;
        level_building_capacity = 0;
    }
    // Fills the first marker record and returns a reference into the array. The vectors are not
    // resized, so the reference stays valid, but removing a unit shifts the later ones down and
    // the reference may then show another unit. The search for a marker has no bound of its own,
    // so the array must have one left.
    UnitRecord& add(int team, std::int16_t x, std::int16_t y, std::uint8_t state = 0, std::uint8_t cls = 0) {
        auto& v = teams_[team];
        std::size_t i = 0;
        while (v[i].x != level_free_marker) ++i;
        v[i] = UnitRecord{};
        v[i].x = x;
        v[i].y = y;
        v[i].state = state;
        v[i].team = static_cast<std::uint8_t>(team);
        v[i].class_byte = static_cast<std::uint8_t>(0x40 | cls);
        // 4 lies past the teams 0 to 3 and stands for nobody, so a later 0 to 3 shows that some
        // player was recorded.
        v[i].causer = 4;
        return v[i];
    }
    // Works as add does: first marker record, no bound check, and the following marker keeps
    // ending the array.
    Building& add_building(std::int16_t cx, std::int16_t cy, std::uint8_t w, std::uint8_t h) {
        std::size_t i = 0;
        while (buildings_[i].cell_x != level_free_marker) ++i;
        buildings_[i] = Building{};
        buildings_[i].cell_x = cx;
        buildings_[i].cell_y = cy;
        buildings_[i].width = w;
        buildings_[i].height = h;
        return buildings_[i];
    }

private:
    std::array<std::vector<UnitRecord>, 4> teams_;
    std::vector<Building> buildings_;
};

TEST(MapHitTests, UnitFootRowAndSpanAgainstTheRectangle) {
    // The order is top, left, right, bottom, not the usual left, top, right, bottom. This one
    // covers x 100 to 120 and y 200 to 210, both ends included.
    map_query_rect = {200, 100, 120, 210};  // y0, x0, x1, y1
    struct Case {
        std::int16_t x, y;
        std::uint8_t hit;
    };
    // A unit spans x to x + 15: 85 reaches column 100 and 84 stops at 99. Vertically the single
    // row y + 15 counts, so 185 and 195 land on 200 and 210.
    const Case cases[] = {
        {85, 190, 1},  {84, 190, 0},  {120, 190, 1}, {121, 190, 0},  // span edges
        {100, 185, 1}, {100, 184, 0}, {100, 195, 1}, {100, 196, 0},  // the foot row y + 15 decides
    };
    for (const Case& c : cases) {
        UnitRecord u{};
        u.x = c.x;
        u.y = c.y;
        map_unit_in_rect(u);
        EXPECT_EQ(map_query_hit, c.hit) << c.x << "," << c.y;
    }
    // The unit covers 95 to 110 and the rectangle 100 to 105. The unit test looks for overlap and
    // hits; the box test looks at columns 95 and 110, which both miss.
    map_query_rect = {200, 100, 105, 210};  // narrower than a unit
    UnitRecord wide{};
    wide.x = 95;
    wide.y = 190;
    map_unit_in_rect(wide);
    EXPECT_EQ(map_query_hit, 1) << "a unit spanning the whole rectangle";
    map_box_in_rect(95, 190);
    EXPECT_EQ(map_query_hit, 0) << "a box needs a corner column inside";

    map_query_rect = {200, 100, 120, 210};
    // One corner inside is enough: the box at (110, 195) has its left column and its bottom row,
    // 210, in the rectangle, though its right column 125 is out.
    const Case boxes[] = {{85, 185, 1}, {84, 185, 0}, {85, 184, 0}, {120, 210, 1}, {121, 210, 0}, {120, 211, 0},
                          {110, 195, 1}};
    for (const Case& c : boxes) {
        map_box_in_rect(c.x, c.y);
        EXPECT_EQ(map_query_hit, c.hit) << "box " << c.x << "," << c.y;
    }
}

// A unit is hit from its position to 16 pixels further, inclusive, so (116, 116) still belongs to
// the one at (100, 100). It also lies in the unit at (110, 100), but the lower team is searched
// first.
TEST(MapHitTests, UnitAtPointTakesTheFirstInTeamOrderWithInclusiveFarEdges) {
    UnitWorld world(3);
    world.add(0, 100, 100);
    UnitRecord& b = world.add(1, 110, 100);
    UnitRecord& c = world.add(2, 200, 300);
    struct Case {
        std::int16_t x, y;
        std::uint8_t team;
        const UnitRecord* want;
    };
    // Team 4 searches all teams, and a lower number restricts the search to that team. Team 3 has
    // no array here and must give null instead of being read.
    const Case cases[] = {
        {116, 116, 4, &unit_arrays[0][0]}, {117, 116, 4, &b}, {116, 117, 4, nullptr}, {99, 100, 4, nullptr},
        {112, 110, 1, &b},  {112, 110, 2, nullptr}, {216, 316, 2, &c}, {200, 300, 3, nullptr},
    };
    for (const Case& k : cases) {
        map_query_x = k.x;
        map_query_y = k.y;
        map_query_team = k.team;
        // Set to a real unit before each search, so that a miss has to clear it.
        unit_current = &c;
        map_unit_at_point();
        EXPECT_EQ(unit_current, k.want) << k.x << "," << k.y << " team " << int(k.team);
    }
    map_query_team = 4;
}

// Unlike a unit, a building ends before its far edge: 3 cells from column 2 cover pixels 32 to 79,
// and 80 is outside.
TEST(MapHitTests, BuildingAtCoversItsCellsWithExclusiveFarEdges) {
    UnitWorld world(1);
    world.add_building(2, 3, 3, 2);  // pixels 32..79 x 48..79
    Building& second = world.add_building(10, 3, 2, 2);
    struct Case {
        std::int16_t px, py;
        int index;
    };
    const Case cases[] = {{32, 48, 0}, {79, 79, 0}, {80, 48, -1}, {32, 80, -1}, {31, 60, -1},
                          {32, 47, -1}, {160, 48, 1}, {191, 79, 1}, {-1, -1, -1}};
    for (const Case& c : cases) {
        // A building is current before the call, so a miss must reset the pointer as well as
        // return -1.
        building_current = &second;
        EXPECT_EQ(map_building_at(c.px, c.py), c.index) << c.px << "," << c.py;
        EXPECT_EQ(building_current, c.index < 0 ? nullptr : &building_array[c.index]);
    }
}

// Buildings anywhere (partly left of or above the map, overlapping, empty,
// the array full to its capacity), points on and off the map: the answer is
// the first building whose pixels hold the point.
TEST(MapHitTests, BuildingAtIsTheFirstBuildingWhosePixelsHoldThePoint) {
    std::mt19937 gen(7);
    std::vector<Building> v(41);
    building_array = v.data();
    level_building_capacity = 40;
    for (int round = 0; round < 60; ++round) {
        // The count runs from 0 to 41. At 41 the spare record past the capacity holds a building
        // too and no marker is written, and the expected answer still counts that building.
        const int n = static_cast<int>(gen() % 42);
        for (int i = 0; i < n; ++i) {
            v[i] = Building{};
            // Cells run from -4 to 19 and sizes from 0 to 4. A size of 0 covers no pixel, so such
            // a building must be passed over even at its own corner.
            v[i].cell_x = static_cast<std::int16_t>(static_cast<int>(gen() % 24) - 4);
            v[i].cell_y = static_cast<std::int16_t>(static_cast<int>(gen() % 24) - 4);
            v[i].width = static_cast<std::uint8_t>(gen() % 5);
            v[i].height = static_cast<std::uint8_t>(gen() % 5);
        }
        // Buildings of earlier rounds remain behind the marker, so a search that ran past it would
        // find them.
        if (n < 41) v[n].cell_x = level_free_marker;
        for (int k = 0; k < 300; ++k) {
            const auto px = static_cast<std::int16_t>(static_cast<int>(gen() % 420) - 90);
            const auto py = static_cast<std::int16_t>(static_cast<int>(gen() % 420) - 90);
            int want = -1;
            for (int i = 0; i < n && want < 0; ++i)
                if (v[i].cell_x * 16 <= px && px < (v[i].cell_x + v[i].width) * 16 && v[i].cell_y * 16 <= py &&
                    py < (v[i].cell_y + v[i].height) * 16)
                    want = i;
            ASSERT_EQ(map_building_at(px, py), want) << "round " << round << " at " << px << "," << py;
            ASSERT_EQ(building_current, want < 0 ? nullptr : &v[static_cast<std::size_t>(want)]);
        }
    }
    building_array = nullptr;
    building_current = nullptr;
    level_building_capacity = 0;
}

// Corners and sizes at the ends of their ranges (cells far left of, above
// and past the map, points at the ends of the 16-bit range): the same answer
// as the pixel test.
TEST(MapHitTests, BuildingAtHoldsAtTheEndsOfTheCoordinateRanges) {
    // 2048 cells are 32768 pixels, one more than 16 bits can hold, and -2048 cells are exactly the
    // lowest value. The corners on either side reveal a product that was cut to 16 bits.
    const std::int16_t corners[] = {-32768, -2049, -2048, -1, 0, 2040, 2047, 2048, 32767};
    const std::uint8_t sizes[] = {0, 1, 8, 255};
    const std::int16_t points[] = {-32768, -32767, -16, -1, 0, 15, 16, 32752, 32767};
    std::vector<Building> v(2);
    building_array = v.data();
    level_building_capacity = 1;
    v[1].cell_x = level_free_marker;
    for (const std::int16_t cx : corners)
        for (const std::int16_t cy : corners)
            for (const std::uint8_t w : sizes) {
                v[0] = Building{};
                v[0].cell_x = cx;
                v[0].cell_y = cy;
                v[0].width = w;
                // Width 0 is paired with height 255, so the building is empty through its width
                // alone.
                v[0].height = static_cast<std::uint8_t>(w == 0 ? 255 : w);
                for (const std::int16_t px : points)
                    for (const std::int16_t py : points) {
                        // The operands are promoted to int before the multiplication, so the
                        // largest corner, 32767 * 16, does not overflow here.
                        const bool inside = cx * 16 <= px && px < (cx + v[0].width) * 16 && cy * 16 <= py &&
                                            py < (cy + v[0].height) * 16;
                        ASSERT_EQ(map_building_at(px, py), inside ? 0 : -1)
                            << cx << "," << cy << " size " << int(w) << " at " << px << "," << py;
                    }
            }
    building_array = nullptr;
    building_current = nullptr;
    level_building_capacity = 0;
}

int visited = 0;
std::array<UnitRecord*, 8> visited_units{};
// The query takes a plain function without context, so the visits are logged in globals. A test
// has to reset visited first, and there is room for eight.
void visit_current() { visited_units[static_cast<std::size_t>(visited++)] = unit_current; }

TEST(MapQueries, ForUnitsInRectRunsTheCallbackOnEachAndKeepsTheCurrentUnit) {
    UnitWorld world(2);
    UnitRecord& a = world.add(0, 100, 100);
    world.add(0, 300, 100);
    UnitRecord& c = world.add(1, 108, 100);
    // The unit at x 300 is outside, while the two others have foot row 115 and columns within 100
    // to 123. They are visited in team order.
    map_query_rect = {100, 100, 120, 120};
    visited = 0;
    // The walk uses unit_current to hand each unit to the callback, so the value from before the
    // call has to be put back afterwards.
    unit_current = &c;
    EXPECT_EQ(map_for_units_in_rect(visit_current, 3), 2);
    EXPECT_EQ(unit_current, &c);
    EXPECT_EQ(visited_units[0], &a);
    EXPECT_EQ(visited_units[1], &c);
    // The second argument is stamped as causer on the units that were hit. The unit outside the
    // rectangle keeps its 4.
    EXPECT_EQ(a.causer, 3);
    EXPECT_EQ(c.causer, 3);
    EXPECT_EQ(unit_arrays[0][1].causer, 4);
}

TEST(MapQueries, CountEnemyUnitsSkipsTheTeamOrCountsOnlyTheStartTeam) {
    UnitWorld world(3);
    map_query_rect = {100, 100, 120, 120};
    world.add(0, 100, 100, 0);
    world.add(1, 100, 100, 5);
    world.add(1, 104, 100, 0);
    world.add(2, 100, 100, 0);
    world.add(2, 400, 100, 0);  // outside
    struct Case {
        std::uint8_t team, start, state;
        int count;
    };
    // A team from 0 to 3 counts everybody else's units and state 4 takes any state: team 0 sees
    // two of team 1 and one of team 2, so 3. With team 4 the start team alone is counted, and
    // start team 3 has no array and gives 0.
    const Case cases[] = {{0, 0, 4, 3}, {0, 0, 0, 2}, {1, 0, 4, 2}, {1, 0, 5, 0}, {4, 1, 4, 2}, {4, 1, 5, 1},
                          {4, 3, 4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(map_count_enemy_units(c.team, c.start, c.state), c.count)
            << int(c.team) << " " << int(c.start) << " " << int(c.state);
}

// The first unit found becomes the candidate whatever its state; after that a unit replaces it
// only if it is nearer and in a class state. With team 4 the search starts at a randomly drawn
// team.
TEST(MapQueries, RandomEnemyKeepsTheNearestInAClassStateAndSkipsItsOwnTeam) {
    UnitWorld world(3);
    UnitRecord& me = world.add(0, 100, 100);
    world.add(0, 101, 100);                            // own team: never
    UnitRecord& stranded = world.add(1, 150, 100, 10);  // first found, stranded
    UnitRecord& far = world.add(1, 400, 100, 2);
    // At distance 20 this is the nearest enemy, so it would win if its state were ignored.
    world.add(1, 120, 100, 20);  // nearer but in no class state
    UnitRecord& near = world.add(2, 130, 100, 1);
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        sim_srand(seed);
        // The state is compared before and after because the draw is part of the simulation's
        // random sequence: leaving it out would change the numbers that later code gets.
        const std::uint32_t before = sim_rand_state;
        UnitRecord* got = map_pick_random_enemy(me, 4);
        EXPECT_NE(sim_rand_state, before) << "one draw for the start team";
        // The start team decides the first candidate; the nearest class-state unit always wins.
        EXPECT_EQ(got, &near) << seed;
    }
    // Restricted to team 1, the first candidate is 50 away. The unit at 400 is 300 away and cannot
    // replace it, but moved to 140 it is 40 away and does.
    EXPECT_EQ(map_pick_random_enemy(me, 1), &stranded) << "far is not nearer than the stranded first";
    far.x = 140;
    EXPECT_EQ(map_pick_random_enemy(me, 1), &far);
    EXPECT_EQ(map_pick_random_enemy(me, 0), nullptr);
    EXPECT_EQ(map_pick_random_enemy(me, 3), nullptr);
    // With no players there is no team to draw, so the search has to return null first.
    level_player_count = 0;
    EXPECT_EQ(map_pick_random_enemy(me, 4), nullptr);
}

// A unit matches when its state equals the role, or when it is stranded (state 10) and its class
// equals the role. The two units exactly at (100, 100) fail both tests, so distance 0 does not
// help them.
TEST(MapQueries, NearestUnitWithRoleMatchesStateOrStrandedClassAndFirstWinsTies) {
    UnitWorld world(2);
    world.add(1, 0, 0, 1);
    UnitRecord& tie_a = world.add(1, 90, 100, 1);
    world.add(1, 110, 100, 1);  // as near as tie_a, later
    UnitRecord& stranded = world.add(1, 100, 95, 10, 1);
    world.add(1, 100, 100, 2);  // other state
    world.add(1, 100, 100, 10, 3);
    EXPECT_EQ(map_nearest_unit_with_role(1, 1, 100, 100), &stranded);
    // At y 95 the stranded unit was 5 away. At y 80 it is 20 away, which leaves the two at
    // distance 10, and the earlier of them is kept.
    stranded.y = 80;
    EXPECT_EQ(map_nearest_unit_with_role(1, 1, 100, 100), &tie_a);
    EXPECT_EQ(map_nearest_unit_with_role(1, 1, -1, -1), &unit_arrays[1][0]);
    EXPECT_EQ(map_nearest_unit_with_role(0, 1, 100, 100), nullptr);
    EXPECT_EQ(map_nearest_unit_with_role(1, 2, 100, 100), nullptr) << "no array";
    EXPECT_EQ(map_nearest_unit_with_role(1, 9, 100, 100), nullptr);
}

TEST(MapQueries, BoxOutsideViewOfTheFirstPlayer) {
    PlayerControl& c = control_table[0];
    // The control table is shared by the whole program, so the entry is put back at the end.
    const PlayerControl saved = c;
    c.view_x = 100;
    c.view_y = 200;
    c.view_w = 320;
    c.view_h = 240;
    struct Case {
        std::int16_t x, y;
        std::uint8_t outside;
    };
    // The view's far edges count as inside: 420 is 100 + 320 and 440 is 200 + 240. On the near
    // sides the box reaches 15 pixels, so 85 touches column 100 and 84 does not.
    const Case cases[] = {{85, 185, 0}, {84, 200, 1}, {420, 440, 0}, {421, 300, 1}, {200, 441, 1}, {200, 184, 1}};
    for (const Case& k : cases) EXPECT_EQ(map_box_outside_view(k.x, k.y), k.outside) << k.x << "," << k.y;
    c = saved;
}

TEST(TileBlocks, StampBuildingWritesItsFootprintOrItsAlternativeTiles) {
    TestMap map(8, 6, 7);
    // Codes one row apart differ by 20 whatever the building's width: the cell at column 1, row 2
    // of the block gets 374 + 1 + 40 = 415.
    tile_stamp_building(map.index(1, 1), 0, 0);  // 3 x 3 from 374
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(map.at(1 + k, 1 + r), 374 + k + 20 * r);
    EXPECT_EQ(map.at(4, 1), 7);
    EXPECT_EQ(map.at(1, 4), 7);
    tile_stamp_building(map.index(0, 0), 9, 1);  // 7 x 7 from 807, past the bottom into the slack rows
    EXPECT_EQ(map.at(0, 0), 807);
    EXPECT_EQ(map.at(6, 5), 807 + 6 + 100);
    map.fill(7);
    // Two of the five columns fit on the map; the rest of each row is dropped instead of running
    // into the next one.
    tile_stamp_building(map.index(6, 2), 1, 0);  // 5 wide at column 6 of 8
    EXPECT_EQ(map.at(6, 2), 774);
    EXPECT_EQ(map.at(7, 2), 775);
    EXPECT_EQ(map.at(0, 3), 7) << "no wrap into the next row";
    tile_stamp_building(map.index(0, 0), 10, 0);  // no such type
    EXPECT_EQ(map.at(0, 0), 7);
}

}  // namespace

namespace {

// One request to the terrain tool and its outcome. Mode 1 asks for water, 2 for land and 0 only
// tests. The last changed cell is given because a stroke along its row or column may cross cells
// that already have the wanted kind.
struct ToolCase {
    const char* what;
    int cell_x, cell_y;  // -1, -1: a point off the map
    std::uint8_t mode;
    std::int16_t last_x, last_y;
    std::int32_t water_cost, land_cost;
    std::uint8_t player;
    std::int16_t reason;  // 0: passes
};

TEST(TerrainTool, CheckRefusesWithEachReasonAndPassesInTheLastChangedLine) {
    // Reason 8 is a place that may not be changed, 18 and 19 a cell that is already land or water,
    // 9 and 10 too little energy for land or water. Each player has 100, so a cost of 100 passes
    // and 101 does not. In mode 1 only the water cost counts, which is why a land cost of 101 does
    // no harm.
    const ToolCase cases[] = {
        {"off the map", -1, -1, 1, -1, -1, 0, 0, 0, 8},
        {"border cell", 0, 2, 1, -1, -1, 0, 0, 0, 8},
        {"border row", 2, 5, 1, -1, -1, 0, 0, 0, 8},
        {"ground to water", 2, 2, 1, -1, -1, 0, 0, 0, 0},
        {"water to water", 3, 2, 1, -1, -1, 0, 0, 0, 19},
        {"water to land", 3, 2, 2, -1, -1, 0, 0, 0, 0},
        {"ground to land", 2, 2, 2, -1, -1, 0, 0, 0, 18},
        {"shore to land", 4, 3, 2, -1, -1, 0, 0, 0, 18},
        {"shore to water", 4, 3, 1, -1, -1, 0, 0, 0, 0},
        {"water in the last changed column", 3, 2, 1, 3, 1, 0, 0, 0, 0},
        {"water in the last changed row", 3, 2, 1, 1, 2, 0, 0, 0, 0},
        {"land in the last changed row", 2, 2, 2, 5, 2, 0, 0, 0, 0},
        {"water off the last changed line", 3, 2, 1, 2, 1, 0, 0, 0, 19},
        {"too dear to water", 2, 2, 1, -1, -1, 101, 0, 0, 10},
        {"just affordable", 2, 2, 1, -1, -1, 100, 101, 0, 0},
        {"too dear to land", 3, 2, 2, -1, -1, 0, 101, 0, 9},
        {"nobody pays nothing", 3, 2, 2, -1, -1, 0, 5000, 4, 0},
        {"is-water before cost", 3, 2, 1, -1, -1, 500, 0, 0, 19},
        {"special ground", 6, 4, 1, -1, -1, 0, 0, 0, 8},
        {"next to a blocking variant", 5, 2, 1, -1, -1, 0, 0, 0, 8},
        {"next to a building tile", 2, 4, 1, -1, -1, 0, 0, 0, 8},
        {"test mode passes", 2, 2, 0, -1, -1, 0, 0, 0, 0},
    };
    for (const ToolCase& c : cases) {
        // Built anew for each case, because a passing check may rewrite ground tiles around the
        // cell.
        TestMap map(8, 6);
        map.at(3, 2) = 345;
        map.at(4, 3) = 50;
        map.at(6, 2) = 95;  // blocks the tool as a neighbour
        map.at(6, 4) = 150;
        map.at(1, 4) = 400;
        stats_energy = {100, 100, 100, 100};
        TerrainToolRequest& q = terrain_tool_request;
        q.x = static_cast<std::int16_t>(c.cell_x < 0 ? -1 : c.cell_x * 16 + 5);
        q.y = static_cast<std::int16_t>(c.cell_y < 0 ? 40 : c.cell_y * 16 + 9);
        q.mode = c.mode;
        q.last_x = c.last_x;
        q.last_y = c.last_y;
        // Preset to refused, so that a pass has to clear it.
        q.refused = 1;
        q.reason = 0;
        terrain_tool_check(c.player, c.water_cost, c.land_cost);
        EXPECT_EQ(q.refused, c.reason != 0) << c.what;
        // The reason is compared only after a refusal; on a pass its value carries no meaning.
        EXPECT_EQ(q.refused ? q.reason : 0, c.reason) << c.what;
        // The last changed cell moves on only when the check passes and the mode really changes
        // something. A refusal or a test must not lengthen the stroke.
        const bool changes = c.reason == 0 && c.mode != 0;
        EXPECT_EQ(q.last_x, changes ? c.cell_x : c.last_x) << c.what;
        EXPECT_EQ(q.last_y, changes ? c.cell_y : c.last_y) << c.what;
        if (c.reason == 0) {
            EXPECT_EQ(q.cell_x, c.cell_x);
            EXPECT_EQ(q.cell_index, map.index(c.cell_x, c.cell_y));
        }
    }
    stats_energy = {};
}

TEST(TerrainTool, APassingChangeClearsGroundVariantsAroundTheCell) {
    TestMap map(8, 6);
    map.at(3, 3) = 119;  // the cell
    map.at(2, 2) = 103;  // a neighbour variant that does not block
    map.at(4, 4) = 117;
    map.at(5, 3) = 110;  // not a neighbour
    stats_energy = {};
    TerrainToolRequest& q = terrain_tool_request;
    q.x = 3 * 16;
    q.y = 3 * 16;
    q.last_x = q.last_y = -1;
    // The test mode comes first on the same map: it fills in the neighbour codes and indices, but
    // the tiles must stay for the second call.
    q.mode = 0;
    terrain_tool_check(0, 0, 0);
    EXPECT_EQ(q.refused, 0);
    EXPECT_EQ(map.at(3, 3), 119) << "a test changes nothing";
    // Entry 0 is the north-west neighbour and entry 7 the south-east one, the same order as
    // map_neighbour_index.
    EXPECT_EQ(q.neighbour_codes[0], 103);
    EXPECT_EQ(q.neighbour_indices[7], map.index(4, 4));
    q.mode = 1;
    terrain_tool_check(0, 0, 0);
    EXPECT_EQ(q.refused, 0);
    // The cell and its eight neighbours lose their variants and become code 0. The tile at (5, 3)
    // is two columns away and keeps its code.
    EXPECT_EQ(map.at(3, 3), 0);
    EXPECT_EQ(map.at(2, 2), 0);
    EXPECT_EQ(map.at(4, 4), 0);
    EXPECT_EQ(map.at(5, 3), 110);
}

}  // namespace

namespace {

TEST(TerrainTool, ToLandPaysRetilesAndTakesDrowningUnitsAndSplashesOffTheCell) {
    TestMap map(8, 6);
    // The retiling looks up its tiles in these tables, so they are built before any terrain
    // change.
    terrain_build_tables();
    UnitWorld world(2);
    // Eight usable things and a marker record behind them.
    std::vector<Thing> things(9, Thing{});
    for (Thing& t : things) t.x = level_free_marker;
    thing_pool = things.data();
    thing_capacity = 8;
    auto thing = [&](int i, std::uint8_t type, std::int16_t x, std::int16_t y) {
        things[static_cast<std::size_t>(i)] = Thing{};
        things[static_cast<std::size_t>(i)].active = 1;
        things[static_cast<std::size_t>(i)].type = type;
        things[static_cast<std::size_t>(i)].x = x;
        things[static_cast<std::size_t>(i)].y = y;
    };
    // The cell (3, 2) spans pixels 48..63 x 32..47.
    thing(0, 16, 50, 36);  // in
    thing(1, 17, 39, 41);  // x + 9 reaches the cell
    thing(2, 23, 38, 41);  // one short
    thing(3, 5, 50, 36);   // another type
    thing(4, 22, 70, 23);  // x - 7 and y + 9 reach the cell
    thing(5, 22, 71, 36);  // one past
    thing(6, 16, 50, 36);
    things[6].active = 0;  // free already
    thing(7, 16, 50, 36);  // linked to the first drowning unit
    // The foot is position plus (8, 15), so (45, 20) stands at (53, 35) in the cell. States 5 and
    // 22 are the drowning ones that get removed; state 0 on the same spot stays.
    UnitRecord& first = world.add(0, 45, 20, 5);  // foot (53, 35)
    first.link = 7;
    world.add(0, 45, 20, 0);    // in the cell but not drowning
    // Removal moves the next unit into the freed place, so the walk has to look at that index
    // again; stepping on would leave this one in the array.
    world.add(0, 45, 20, 22);   // drowning, next in the array: revisited after the shift
    world.add(0, 200, 20, 5);   // drowning elsewhere
    world.add(1, 40, 17, 22);   // foot (48, 32)
    world.add(1, 39, 17, 22);   // foot (47, 32): the next cell
    // The water is made by the terrain code itself, so the surrounding shore tiles fit it before
    // the tool turns the cell back.
    terrain_cell_x = 3;
    terrain_cell_y = 2;
    sim_srand(5);
    terrain_set_water();
    // Player 1 has 50 and the change costs 20, which leaves 30. The refused calls further down
    // must not alter that.
    stats_energy = {0, 50, 0, 0};

    terrain_tool_request.x = 3 * 16 + 4;
    terrain_tool_request.y = 2 * 16 + 4;
    EXPECT_EQ(terrain_tool_to_land(20, 1), 1);
    EXPECT_EQ(stats_energy[1], 30);
    EXPECT_LT(map.at(3, 2), 40);
    for (int k = 0; k < 8; ++k) EXPECT_LT(map.at(3 + (k % 3) - 1, 2 + (k / 3) - 1), 40);

    // Things 0, 1, 4 and 7 lie in the cell and are freed, and 6 was idle from the start. Thing 3
    // lies there too but stays because of its type; 2 and 5 miss by one pixel.
    const std::array<std::uint8_t, 8> active{0, 0, 1, 1, 0, 1, 0, 0};
    for (std::size_t i = 0; i < active.size(); ++i) EXPECT_EQ(things[i].active, active[i]) << "thing " << i;
    EXPECT_EQ(unit_arrays[0][0].state, 0);
    // Two of the four units are gone, so the one at x 200 has slid from index 3 to 1 and the
    // marker from 4 to 2.
    EXPECT_EQ(unit_arrays[0][1].x, 200);
    EXPECT_EQ(unit_arrays[0][2].x, level_free_marker);
    EXPECT_EQ(unit_arrays[1][0].x, 39);
    EXPECT_EQ(unit_arrays[1][1].x, level_free_marker);

    // Ground, shore and points off the map are refused without payment.
    EXPECT_EQ(terrain_tool_to_land(20, 1), 0);
    map.at(5, 4) = 60;
    terrain_tool_request.x = 5 * 16;
    terrain_tool_request.y = 4 * 16;
    EXPECT_EQ(terrain_tool_to_land(20, 1), 0);
    terrain_tool_request.x = -1;
    EXPECT_EQ(terrain_tool_to_land(20, 1), 0);
    EXPECT_EQ(stats_energy[1], 30);
    // Nobody (player 4) pays nothing.
    map.at(4, 4) = 350;
    // The y is still 4 * 16 from the shore case, so this names the water cell (4, 4).
    terrain_tool_request.x = 4 * 16;
    // Player 4 has no entry among the four energies, so the payment must be skipped, not indexed.
    EXPECT_EQ(terrain_tool_to_land(20, 4), 1);
    EXPECT_EQ(stats_energy, (std::array<std::int32_t, 4>{0, 30, 0, 0}));
    thing_pool = nullptr;
    thing_capacity = 0;
    stats_energy = {};
}

TEST(UnitRemoval, ShiftsTheFollowingRecordsAndTheMarkerDownAndFreesTheLinkedThing) {
    UnitWorld world(1, 4);
    std::vector<Thing> things(3, Thing{});
    things[1].active = 1;
    thing_pool = things.data();
    thing_capacity = 2;
    // Link 2 equals the thing capacity and so names no thing. The removal must check the range
    // before it frees anything.
    for (int i = 0; i < 4; ++i) world.add(0, static_cast<std::int16_t>(i * 10), 0).link = 2;  // 2: no thing
    // The top bit is set on top of index 1, so it has to be masked off to reach thing 1.
    unit_arrays[0][1].link = 1 | 0x8000;
    unit_current = &unit_arrays[0][1];
    unit_remove_current();
    EXPECT_EQ(things[1].active, 0);
    // Removing index 1 moves 20 and 30 down along with the marker. The old marker place stays a
    // marker, since the record past the capacity was one as well.
    const std::array<std::int16_t, 5> xs{0, 20, 30, level_free_marker, level_free_marker};
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(unit_arrays[0][i].x, xs[i]) << i;
    // With nothing behind it but the marker, the last unit is simply overwritten by it.
    unit_current = &unit_arrays[0][2];  // the last unit
    unit_remove_current();
    EXPECT_EQ(unit_arrays[0][2].x, level_free_marker);
    EXPECT_EQ(unit_arrays[0][1].x, 20);
    thing_pool = nullptr;
    thing_capacity = 0;
}

}  // namespace

namespace {

TEST(MapHops, FindAdjacentHopsToTheFirstGroundTwoCellsAwayTurningRight) {
    TestMap map(10, 10, 345);  // all water
    UnitRecord u{};
    unit_current = &u;
    // Resets the whole unit, so that the target and state of an earlier hop cannot pass for a new
    // one.
    auto place = [&](int cx, int cy, std::uint8_t facing, std::uint8_t state) {
        u = UnitRecord{};
        u.x = static_cast<std::int16_t>(cx * 16);  // foot point (cx * 16 + 8, cy * 16 + 15)
        u.y = static_cast<std::int16_t>(cy * 16);
        u.facing = facing;
        u.state = state;
        u.gait = 2;
    };
    map.at(4, 6) = 110;  // a ground variant two cells below (4, 4)
    map.at(6, 4) = 45;   // shore two cells to the right: not ground
    // Facing right, the search tries (6, 4) first and rejects the shore there, then turns to (4,
    // 6), whose code 110 still counts as ground.
    place(4, 4, 1, 0);
    EXPECT_EQ(map_unit_find_adjacent(), 1);
    // The target is the unit's position, not its foot: the foot offset of 8 and 15 is taken off
    // the landing point, which leaves (64, 96).
    EXPECT_EQ(u.target_x, 4 * 16 + 8 - 8);
    EXPECT_EQ(u.target_y, 6 * 16 + 15 - 15);
    EXPECT_EQ(u.state, 40);
    EXPECT_EQ(u.gait, 4);
    EXPECT_EQ(u.frame, 8);
    EXPECT_EQ(u.anim_step, 4);
    EXPECT_EQ(u.shift_steps, 1);
    EXPECT_EQ(u.facing, 0);

    map.at(2, 4) = 3;  // left; facing left takes it before down
    // Ground now lies both left and down. Starting at facing 3, left is tried first, so the target
    // is column 2.
    place(4, 4, 3, 0);
    EXPECT_EQ(map_unit_find_adjacent(), 1);
    EXPECT_EQ(u.target_x, 2 * 16);
    // A state that may not hop: the target is set, the unit stays, the result is 0.
    place(4, 4, 3, 14);
    EXPECT_EQ(map_unit_find_adjacent(), 0);
    EXPECT_EQ(u.state, 14);
    // Nothing within reach on the map: at the corner every point is off the map or water.
    place(0, 0, 0, 0);
    EXPECT_EQ(map_unit_find_adjacent(), 0);
    EXPECT_EQ(u.state, 0);
    // The unit is a local variable, so the global must not keep its address.
    unit_current = nullptr;
}

TEST(TerrainTool, ToWaterPaysRetilesAndMakesTheUnitsInTheCellEscapeOrDrown) {
    TestMap map(10, 10);
    terrain_build_tables();
    UnitWorld world(2);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            if (x >= 6 || y >= 6) map.at(x, y) = 345;  // ground only in the top-left 6 x 6
    // Cell (3, 3): pixels 48..63 x 48..63; middle columns 55..57.
    UnitRecord& hopper = world.add(0, 3 * 16, 3 * 16, 0);       // foot (56, 63), facing 0: (56, 31) is ground
    UnitRecord& edge = world.add(0, 3 * 16 + 10, 3 * 16, 0);    // span 58..73 misses the middle columns
    // Its span reaches columns 55 to 57, so the unit is picked, yet its state allows neither hop
    // nor death. It checks that being picked and being struck are separate steps.
    UnitRecord& held = world.add(1, 3 * 16 - 6, 3 * 16 - 3, 6);  // span 42..57, foot row 60: in, but held
    UnitRecord& stuck = world.add(1, 5 * 16, 5 * 16, 4);         // not in this cell
    stats_energy = {0, 80, 0, 0};
    sim_srand(3);
    terrain_tool_request.x = 3 * 16 + 2;
    terrain_tool_request.y = 3 * 16 + 2;
    EXPECT_EQ(terrain_tool_to_water(30, 1), 1);
    EXPECT_EQ(stats_energy[1], 50);
    EXPECT_TRUE(tile_is_water(map.at(3, 3)));
    // The retiling is not confined to the dug cell: the one above it gets a new code as well.
    EXPECT_EQ(terrain_mask_of(map.at(3, 2)), 7);
    EXPECT_EQ(hopper.state, 40);
    EXPECT_EQ(hopper.causer, 1);
    EXPECT_EQ(hopper.target_y, 16);
    EXPECT_EQ(edge.state, 0);
    // A causer still at 4 shows that the unit was not picked at all, rather than picked and
    // spared.
    EXPECT_EQ(edge.causer, 4);
    EXPECT_EQ(held.state, 6) << "a held unit may not be struck down";
    // The player is recorded on a picked unit before its state decides what happens, so the held
    // unit carries the 1 although it did not change.
    EXPECT_EQ(held.causer, 1);
    EXPECT_EQ(stuck.state, 4);
    EXPECT_EQ(terrain_tool_to_water(30, 1), 0) << "already water";
    // The map is 160 pixels wide, so 160 is the first column outside it. The energy check
    // afterwards covers this refusal and the one before.
    terrain_tool_request.x = 160;
    EXPECT_EQ(terrain_tool_to_water(30, 1), 0) << "off the map";
    EXPECT_EQ(stats_energy[1], 50);
    stats_energy = {};
}

TEST(UnitStrike, EscapeOrDieHopsDrownsOrKillsAsTheMatrixAllows) {
    TestMap map(8, 8, 345);
    struct Case {
        const char* what;
        std::uint8_t state;
        bool ground_near;
        std::uint8_t want;
    };
    // The choices are tried in order: hop (40), drown (5), outright death (43), or no change.
    // State 24 refuses the hop and drowns despite the free cell, and state 4 refuses drowning and
    // falls through to 43.
    const Case cases[] = {
        {"hops to the free cell", 0, true, 40},
        {"drowns with no way out", 0, false, 5},
        {"drowning refused: killed outright", 4, false, 43},
        {"hop refused, drowns", 24, true, 5},
        {"may not be killed: untouched", 6, true, 6},
        {"stranded drowns", 10, false, 5},
    };
    for (const Case& c : cases) {
        // Restores the water, since an earlier case may have left ground at (3, 1).
        map.fill(345);
        // The unit stands in cell (3, 3), so this is ground exactly two cells above it, which is
        // how far a hop reaches.
        if (c.ground_near) map.at(3, 1) = 0;
        UnitRecord u{};
        u.x = 3 * 16;
        u.y = 3 * 16;
        u.state = c.state;
        unit_current = &u;
        unit_escape_or_die();
        EXPECT_EQ(u.state, c.want) << c.what;
        // Drowning starts at frame 48 and a hop at 8. Killing outright and leaving the unit alone
        // both leave the frame at 0.
        EXPECT_EQ(u.frame, c.want == 5 ? 48 : c.want == 40 ? 8 : 0) << c.what;
    }
    unit_current = nullptr;
}

}  // namespace
