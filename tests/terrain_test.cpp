/*
 * Checks the auto-tiling that sets cells to water or land and keeps the shores around them, and
 * the walking rules on those shores. A tiling test installs a TestMap before building the tables,
 * because the land steps depend on its width, then sets terrain_cell_x and terrain_cell_y ahead of
 * the terrain_set_water and terrain_set_land calls. The disc test applies the same mask rule to
 * finished level maps. The step tests point unit_current at a local record, fill the terrain_step
 * globals and read the outcome from terrain_step_ok or from the record itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "support/test_map.h"
#include "tools/pogdata/disc_level.h"
#include "world/map.h"
#include "world/sim.h"
#include "world/terrain.h"

namespace {

// The simulation generator's rule, kept apart so that tests can predict draws.
struct RefRand {
    // The unsigned product wraps at 32 bits, and a draw is bits 16 to 30 of the new state. State 1
    // becomes 1103527590, which gives the draw 16838 and, as ground, code 18.
    std::uint32_t state;
    int next() {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
    std::uint16_t ground() { return static_cast<std::uint16_t>(next() % 20); }
};

// Slot k of both arrays is one neighbour: NW, N, NE, W, E, SW, S, SE. The order has to match
// terrain_neighbour_bits, which the mask tests index with the same k.
constexpr std::array<int, 8> dxs{-1, 0, 1, -1, 1, -1, 0, 1};
constexpr std::array<int, 8> dys{-1, -1, -1, 0, 0, 1, 1, 1};

std::uint8_t mask_at(TestMap& map, int x, int y) { return terrain_mask_of(map.at(x, y)); }

TEST(TerrainTables, ShoreListIndexAndCopies) {
    TestMap map(8, 8);
    terrain_build_tables();
    // The first 46 masks are distinct and ascending. The last eight repeat the straight edges 7,
    // 224, 148 and 41, two copies each. A shore's tile code is 40 plus its position here, so the
    // list ends at code 93.
    const std::array<std::uint8_t, 54> want{1,   4,   5,   7,   32,  33,  36,  37,  39,  41,  45,  47,  128, 129,
                                            132, 133, 135, 148, 149, 151, 160, 161, 164, 165, 167, 169, 173, 175,
                                            180, 181, 183, 189, 191, 224, 225, 228, 229, 231, 233, 237, 239, 244,
                                            245, 247, 253, 255, 7,   7,   224, 224, 148, 148, 41,  41};
    EXPECT_EQ(terrain_shore_list, want);
    // Mask 7 stands at positions 3, 46 and 47, but the index has room for one of them and gives
    // the first.
    for (int i = 0; i < terrain_shore_distinct; ++i) EXPECT_EQ(terrain_shore_index[want[i]], i);
    for (int m = 0; m < 256; ++m) {
        // A listed mask is one that normalising leaves alone. The others have index 0, which is
        // also the index of mask 1, so a 0 by itself does not tell whether a mask is listed.
        const bool listed = m != 0 && terrain_normalise(static_cast<std::uint8_t>(m)) == m;
        if (!listed) {
            EXPECT_EQ(terrain_shore_index[m], 0) << m;
        }
    }
    // Land steps are built for the map width.
    EXPECT_EQ(terrain_land_steps[0].offset, -8);
    // An offset is dy * 8 + dx on this map: up and left is -9, down and left 7, down and right 9.
    EXPECT_EQ(terrain_land_steps[2].offset, -9);
    EXPECT_EQ(terrain_land_steps[16].offset, 7);
    EXPECT_EQ(terrain_land_steps[22].offset, 9);
    EXPECT_EQ(terrain_land_steps[19].mask, 0x02);
    EXPECT_EQ(terrain_land_steps[19].mode, 3);
}

TEST(TerrainTables, StraightEdgeCopiesWalkLikeTheirFirstsAndRowsFollowTheMasks) {
    // Pairs of a copy's code and the code of the first tile with the same mask: 86 and 43 are
    // positions 46 and 3 of the shore list, both mask 7.
    const std::array<std::pair<int, int>, 8> copies{{{86, 43}, {87, 43}, {88, 73}, {89, 73},
                                                     {90, 57}, {91, 57}, {92, 49}, {93, 49}}};
    for (auto [copy, first] : copies) {
        const TerrainShoreRow& a = terrain_shore_rows[static_cast<std::size_t>(copy - 40)];
        const TerrainShoreRow& b = terrain_shore_rows[static_cast<std::size_t>(first - 40)];
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.right, b.right);
        EXPECT_EQ(a.bottom, b.bottom);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.exits, b.exits) << copy;
    }
    // Code 85 is position 45, mask 255: water on every side. Its rectangle is the middle 4 to 11
    // both ways, and no facing leads out.
    const TerrainShoreRow& closed = terrain_shore_rows[85 - 40];
    EXPECT_EQ(closed.top, 4);
    EXPECT_EQ(closed.right, 11);
    EXPECT_EQ(closed.bottom, 11);
    EXPECT_EQ(closed.left, 4);
    EXPECT_EQ(closed.exits, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(terrain_shore_rows[51 - 40].bottom, 11);
    EXPECT_EQ(terrain_shore_rows[40 - 40].exits, (std::array<std::uint8_t, 4>{1, 1, 1, 1}));
    // Exits are indexed by facing: up, right, down, left. Code 72 has mask 191, which lacks only
    // bit 64, the one for water straight to the north, so up is its single exit.
    EXPECT_EQ(terrain_shore_rows[72 - 40].exits, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
}

TEST(TerrainTiling, OneCellToWaterAndBackGivesExactlyTheListedCodes) {
    TestMap map(7, 7, 3);
    terrain_build_tables();
    const std::uint32_t seed = 4242;
    sim_srand(seed);
    // Starting from the same seed, ref yields the same draws as the simulation as long as both
    // draw equally often and in the same order.
    RefRand ref{seed};
    terrain_cell_x = 3;
    terrain_cell_y = 3;
    terrain_set_water();

    // The first draw picks one of ten water codes. For seed 4242 it is 26623, so the cell becomes
    // 343.
    EXPECT_EQ(map.at(3, 3), 340 + ref.next() % 10);
    // Shore codes 40 + index of 1, 7, 4, 41, 148, 32, 224, 128; the straight
    // edges (N, W, E, S) draw one of their three copies in that order.
    auto straight = [&](int first, int copy_a, int copy_b) {
        // Each call takes one draw, so the calls below must stay in the order N, W, E, S. For the
        // north cell, draws of 0, 1 and 2 modulo 3 give codes 43, 86 and 87.
        const int r = ref.next() % 3;
        return 40 + (r == 0 ? first : r == 1 ? copy_a : copy_b);
    };
    EXPECT_EQ(map.at(2, 2), 40);
    EXPECT_EQ(map.at(3, 2), straight(3, 46, 47));
    EXPECT_EQ(map.at(4, 2), 41);
    EXPECT_EQ(map.at(2, 3), straight(9, 52, 53));
    EXPECT_EQ(map.at(4, 3), straight(17, 50, 51));
    EXPECT_EQ(map.at(2, 4), 44);
    EXPECT_EQ(map.at(3, 4), straight(33, 48, 49));
    EXPECT_EQ(map.at(4, 4), 52);
    // Equal states show that the tiling drew exactly five times: once for the water and once for
    // each straight edge. The corners have no copies and take no draw.
    EXPECT_EQ(sim_rand_state, ref.state);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (x < 2 || x > 4 || y < 2 || y > 4) {
                EXPECT_EQ(map.at(x, y), 3) << x << "," << y;
            }

    terrain_set_land();
    // Every cell of the block returns to random ground, drawn in the order the
    // neighbour groups release them: NW, N, NE, W, SW, S, E, SE, then the centre.
    const std::array<std::pair<int, int>, 9> order{{{2, 2}, {3, 2}, {4, 2}, {2, 3}, {2, 4}, {3, 4}, {4, 3},
                                                     {4, 4}, {3, 3}}};
    // ref.ground() draws as the loop runs, so the order of this list is the order of the draws,
    // nine in all.
    for (auto [x, y] : order) EXPECT_EQ(map.at(x, y), ref.ground()) << x << "," << y;
    EXPECT_EQ(sim_rand_state, ref.state);
}

TEST(TerrainTiling, NeighbouringWaterCellsCombineTheirMasks) {
    TestMap map(8, 7);
    terrain_build_tables();
    sim_srand(9);
    for (int x : {3, 4}) {
        terrain_cell_x = static_cast<std::int16_t>(x);
        terrain_cell_y = 3;
        terrain_set_water();
    }
    EXPECT_TRUE(tile_is_water(map.at(3, 3)));
    EXPECT_TRUE(tile_is_water(map.at(4, 3)));
    struct Want {
        int x, y;
        std::uint8_t mask;
    };
    // A cell beside both water cells joins the bits of each. Cell (3, 2) lies north of (3, 3),
    // which gives 7, and northwest of (4, 3), which gives 1; 7 | 1 stays 7.
    const Want wants[] = {{2, 2, 1},  {3, 2, 7},  {4, 2, 7},   {5, 2, 4},   {2, 3, 41},
                          {5, 3, 148}, {2, 4, 32}, {3, 4, 224}, {4, 4, 224}, {5, 4, 128}};
    for (const Want& w : wants) EXPECT_EQ(mask_at(map, w.x, w.y), w.mask) << w.x << "," << w.y;

    // Taking one cell back leaves a closed shore around the other; taking the
    // last back leaves plain ground everywhere.
    terrain_cell_x = 4;
    // terrain_cell_y still holds 3 from the loop above.
    terrain_set_land();
    EXPECT_TRUE(tile_is_water(map.at(3, 3)));
    // The ring includes (4, 3), the cell just taken back: it has to become shore rather than
    // ground because (3, 3) is still water.
    for (int k = 0; k < 8; ++k) {
        const std::uint16_t code = map.at(3 + dxs[k], 3 + dys[k]);
        EXPECT_TRUE(tile_is_shore(code)) << k;
    }
    terrain_cell_x = 3;
    terrain_set_land();
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_LT(map.at(x, y), 20) << x << "," << y;
}

TEST(TerrainTiling, AnyPondMadeOfWaterCellsHasTheMaskOfItsWaterNeighbours) {
    TestMap map(14, 12);
    terrain_build_tables();
    sim_srand(31);
    std::uint32_t pick = 5;
    for (int n = 0; n < 40; ++n) {
        // The cells are picked by a separate generator, so the choice of cells does not depend on
        // how often the tiling draws.
        pick = pick * 1103515245u + 12345u;
        // Columns run from 1 to 12 and rows from 1 to 10, which keeps the water off the border. A
        // cell picked twice is set to water again, which must change nothing.
        terrain_cell_x = static_cast<std::int16_t>(1 + (pick >> 16) % 12);
        pick = pick * 1103515245u + 12345u;
        terrain_cell_y = static_cast<std::int16_t>(1 + (pick >> 16) % 10);
        terrain_set_water();
    }
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 14; ++x) {
            if (tile_is_water(map.at(x, y))) continue;
            std::uint8_t want = 0;
            for (int k = 0; k < 8; ++k) {
                // The water cell lies opposite the neighbour slot k of this cell.
                const int wx = x - dxs[k], wy = y - dys[k];
                if (wx < 0 || wy < 0 || wx >= 14 || wy >= 12) continue;
                // The bits can simply be joined, since a straight side's bits already hold those
                // of its two corners. Water to the south gives 7 and to the east 41, together 47,
                // which is itself a listed mask.
                if (tile_is_water(map.at(wx, wy))) want |= terrain_neighbour_bits[k];
            }
            EXPECT_EQ(mask_at(map, x, y), want) << x << "," << y;
            EXPECT_EQ(tile_class_of(map.at(x, y)), want ? tile_class_shore : tile_class_ground);
        }
    }
}

TEST(TerrainTiling, EdgesOfTheMapAndCellsThatMayNotChange) {
    TestMap map(5, 4);
    terrain_build_tables();
    sim_srand(3);
    // A cell on the east edge: the cell that would follow it in memory is the
    // next row's first cell, which is off the map and keeps its code.
    terrain_cell_x = 4;
    terrain_cell_y = 1;
    terrain_set_water();
    EXPECT_TRUE(tile_is_water(map.at(4, 1)));
    EXPECT_EQ(map.at(0, 2), 0);
    // Cell (4, 1) has index 9. One step up and right in memory is index 5, which is this cell and
    // not a neighbour.
    EXPECT_EQ(map.at(0, 1), 0);
    EXPECT_EQ(mask_at(map, 3, 1), 41);
    // Nothing changes for water set on water, on other tiles, land on ground,
    // or a cell off the map; and no draw is made.
    map.at(1, 3) = 400;
    const std::uint32_t before = sim_rand_state;
    const std::uint16_t water = map.at(4, 1);
    terrain_set_water();
    terrain_cell_x = 1;
    terrain_cell_y = 3;
    terrain_set_water();
    terrain_set_land();
    terrain_cell_x = 0;
    terrain_cell_y = 0;
    terrain_set_land();
    // Two of these cells have an index that lies on the map: (5, 0) is index 5, and (-1, 2) is
    // index 9, the water cell at (4, 1). A check of the index alone would let them change those
    // cells.
    for (auto [x, y] : {std::pair{5, 0}, std::pair{-1, 2}, std::pair{0, 4}, std::pair{0, -1}}) {
        terrain_cell_x = static_cast<std::int16_t>(x);
        terrain_cell_y = static_cast<std::int16_t>(y);
        terrain_set_water();
        terrain_set_land();
    }
    EXPECT_EQ(sim_rand_state, before);
    EXPECT_EQ(map.at(4, 1), water);
    EXPECT_EQ(map.at(1, 3), 400);
    EXPECT_EQ(map.at(0, 0), 0);
    // Back to land at the edge: the cells across the edge are never read as
    // neighbours, so the first cells of the rows after it keep their codes.
    map.at(0, 1) = 345;
    // With water codes here, a read across the edge would count them as neighbours and leave a
    // shore where ground belongs.
    map.at(0, 2) = 345;
    terrain_cell_x = 4;
    terrain_cell_y = 1;
    terrain_set_land();
    EXPECT_FALSE(tile_is_water(map.at(4, 1)));
    EXPECT_EQ(map.at(0, 1), 345);
    EXPECT_EQ(map.at(0, 2), 345);
    EXPECT_EQ(map.at(2, 1), 0);
}

}  // namespace

namespace {

TEST(TerrainDisc, EveryShoreOnTheDiscsMapsIsTheOneTheAutoTilingMakes) {
    // The tables need an installed map for its width. The levels are read from their own cells, so
    // one cell is enough.
    TestMap scratch(1, 1);
    terrain_build_tables();
    const std::vector<DiscLevel> levels = disc_levels();
    ASSERT_FALSE(levels.empty());
    for (const DiscLevel& L : levels) {
        auto code = [&](int x, int y) { return L.cells[static_cast<std::size_t>(y * L.width + x)]; };
        int shores = 0;
        for (int y = 0; y < L.height; ++y) {
            for (int x = 0; x < L.width; ++x) {
                const std::uint16_t c = code(x, y);
                if (c > tile_shore_last) continue;  // water and everything the tiling leaves alone
                std::uint8_t want = 0;
                for (int k = 0; k < 8; ++k) {
                    const int wx = x - dxs[k], wy = y - dys[k];
                    if (wx < 0 || wy < 0 || wx >= L.width || wy >= L.height) continue;
                    if (tile_is_water(code(wx, wy))) want |= terrain_neighbour_bits[k];
                }
                // Ground is compared as well: its mask is 0, so a ground cell that touches water
                // fails here.
                ASSERT_EQ(terrain_mask_of(c), want) << "level " << L.number << " cell " << x << "," << y;
                shores += want != 0;
            }
        }
        // Without a single shore the comparisons above would pass and prove nothing about coasts.
        EXPECT_GT(shores, 0) << "level " << L.number << " has a coast";
    }
}

}  // namespace

namespace {

// One call of terrain_step_check: the tile code, the foot's place inside the cell (0 to 15 each
// way), the unit's state and facing, and the answer wanted. State 10 is a stranded unit; facings 0
// to 3 are up, right, down and left.
struct StepCase {
    const char* what;
    std::uint16_t code;
    std::int16_t sub_x, sub_y;
    std::uint8_t state, facing;
    std::uint8_t ok;
};

TEST(TerrainStep, CheckLetsAUnitOnInsideTheRectangleOrThroughAnExit) {
    TestMap map(8, 8);
    // An exit ahead lets even a stranded unit on, while being inside the rectangle helps only one
    // that is not stranded. The rectangle's ends count as inside: (4, 11) is a corner of code
    // 85's.
    const StepCase cases[] = {
        {"inside, any facing", 85, 4, 11, 0, 0, 1},
        {"inside but stranded", 85, 8, 8, 10, 0, 0},
        {"outside, exit ahead", 43, 8, 12, 0, 1, 1},    // 0,15,7,0 exits up, right, left
        {"outside, exit ahead, stranded", 43, 8, 12, 10, 3, 1},
        {"outside, no exit ahead", 43, 8, 12, 0, 2, 0},
        {"no direction", 40, 3, 3, 10, 4, 0},           // facing 4: a new facing is chosen
        {"not a shore", 5, 0, 0, 0, 0, 1},
    };
    for (const StepCase& c : cases) {
        UnitRecord u{};
        u.x = 48;
        u.y = 33;
        u.state = c.state;
        u.facing = c.facing;
        unit_current = &u;
        terrain_step_code = c.code;
        terrain_step_sub_x = c.sub_x;
        terrain_step_sub_y = c.sub_y;
        sim_srand(1);
        terrain_step_check();
        EXPECT_EQ(terrain_step_ok, c.ok) << c.what;
        // The row below is found by code - 40, which is negative for ground.
        if (!tile_is_shore(c.code)) continue;
        const auto& exits = terrain_shore_rows[c.code - 40].exits;
        // A refused unit must have been turned towards an open exit, if the tile has one. The
        // facing is checked against 4 first, because it indexes the four exits.
        if (!c.ok && exits != std::array<std::uint8_t, 4>{}) {
            ASSERT_LT(u.facing, 4) << c.what;
            EXPECT_TRUE(exits[u.facing]) << c.what;
        }
    }
    // The records lived inside the loop, so the global must not keep pointing at one.
    unit_current = nullptr;
}

// Bit x of the word for row y is set when that sub-cell lies in the rectangle, ends included. For
// code 85, rows 4 to 11 have 0x0FF0 in their low sixteen bits and the other rows have 0.
TEST(TerrainStep, TheRectanglesBySubCellRowAreTheRectangles) {
    for (int c = 0; c < terrain_shore_count; ++c) {
        const TerrainShoreRow& r = terrain_shore_rows[static_cast<std::size_t>(c)];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ((terrain_shore_inside[static_cast<std::size_t>(c)][static_cast<std::size_t>(y)] >> x) & 1,
                          x >= r.left && x <= r.right && y >= r.top && y <= r.bottom ? 1 : 0)
                    << "code " << c + 40 << " at " << x << "," << y;
    }
}

TEST(TerrainStep, NoWayOutStrandsTheUnitOnceAndAnExitNudgesItBackIntoTheShore) {
    TestMap map(8, 8);
    UnitRecord u{};
    u.x = 3 * 16 + 1 - 8;  // foot point (49, 47): cell (3, 2), sub (1, 15)
    u.y = 2 * 16 + 15 - 15;
    u.facing = 1;
    map.at(3, 2) = 85;
    unit_current = &u;
    terrain_step_code = 85;
    terrain_step_sub_x = 1;
    terrain_step_sub_y = 15;
    terrain_step_check();
    EXPECT_EQ(terrain_step_ok, 0);
    EXPECT_EQ(u.state, 10);
    EXPECT_EQ(u.facing, 0);
    EXPECT_EQ(u.anim_step, 1);
    // 7 serves as a marker: stranding the unit a second time would set the step back to 1.
    u.anim_step = 7;
    terrain_step_check();  // already stranded: stays as it is
    EXPECT_EQ(u.state, 10);
    EXPECT_EQ(u.anim_step, 7);

    // Code 72 (left 4, right 11, top 0, bottom 7; exit up only): facing right,
    // foot at sub (1, 15), left of and below the rectangle: the only exit is
    // taken and the unit is nudged 2 right (left of it comes first).
    map.at(3, 2) = 72;
    terrain_step_code = 72;
    u.state = 0;
    u.facing = 1;
    const std::int16_t y = u.y;
    terrain_step_check();
    // Turning to the exit does not let the unit on in the same check; the answer is still no.
    EXPECT_EQ(terrain_step_ok, 0);
    EXPECT_EQ(u.facing, 0);
    EXPECT_EQ(u.x, 3 * 16 + 1 - 8 + 2);
    // Only one axis is nudged in a check, although the foot is outside on both.
    EXPECT_EQ(u.y, y);
    // Inside the columns but below the rectangle: nudged 2 up.
    u.facing = 1;
    // Column 5 lies within 4 to 11, and the row is still 15 from before, so only the vertical
    // nudge is left to make.
    terrain_step_sub_x = 5;
    u.x = 3 * 16 + 5 - 8;
    terrain_step_check();
    EXPECT_EQ(u.facing, 0);
    EXPECT_EQ(u.x, 3 * 16 + 5 - 8);
    EXPECT_EQ(u.y, y - 2);
    unit_current = nullptr;
}

TEST(TerrainStep, StraightEdgeCopiesWalkExactlyLikeTheirFirsts) {
    TestMap map(8, 8);
    const std::array<std::pair<std::uint16_t, std::uint16_t>, 4> pairs{{{86, 43}, {88, 73}, {90, 57}, {92, 49}}};
    for (auto [copy, first] : pairs) {
        // The copies come in twos with neighbouring codes, such as 86 and 87 for 43.
        for (std::uint16_t c : {copy, static_cast<std::uint16_t>(copy + 1)}) {
            // Facing 4, no direction, is included. Steps of 3 reach both ends of the cell, 0 and
            // 15.
            for (int facing = 0; facing < 5; ++facing)
                for (int sy = 0; sy < 16; sy += 3)
                    for (int sx = 0; sx < 16; sx += 3) {
                        UnitRecord a{}, b{};
                        a.x = b.x = 40;
                        a.y = b.y = 40;
                        a.facing = b.facing = static_cast<std::uint8_t>(facing);
                        terrain_step_sub_x = static_cast<std::int16_t>(sx);
                        terrain_step_sub_y = static_cast<std::int16_t>(sy);
                        unit_current = &a;
                        terrain_step_code = c;
                        sim_srand(9);
                        terrain_step_check();
                        const std::uint8_t ok_a = terrain_step_ok;
                        unit_current = &b;
                        terrain_step_code = first;
                        // The same seed goes before both checks, so a facing chosen at random
                        // comes out alike for the copy and its first.
                        sim_srand(9);
                        terrain_step_check();
                        ASSERT_EQ(ok_a, terrain_step_ok) << c << " " << facing << " " << sx << "," << sy;
                        ASSERT_EQ(a.facing, b.facing);
                        ASSERT_EQ(a.state, b.state);
                    }
        }
    }
    unit_current = nullptr;
}

TEST(TerrainStep, AStepMovesByTheFrameLengthTurnsAtBlocksAndTurnsRoundAtTheMargin) {
    TestMap map(10, 10);
    map.at(5, 2) = 345;  // water to the north of cell (5, 3)
    UnitRecord u{};
    unit_current = &u;
    terrain_step_code = 40;  // rectangle 0..15 x 0..15: always inside
    terrain_step_sub_x = 5;
    terrain_step_sub_y = 5;
    struct Case {
        const char* what;
        std::int16_t x, y;
        std::uint8_t facing, frame, gait;
        void (*step)();
        std::int16_t want_x, want_y;
        std::uint8_t want_facing;
    };
    // The map is 160 pixels each way and the margins lie at 16 and 144. A block keeps the position
    // and turns the unit a quarter clockwise, while reaching a margin completes the move and turns
    // it round. From y 33 the foot is at row 48, the top of cell (5, 3); two pixels up would be
    // water, so the unit stays and faces right.
    const Case cases[] = {
        {"up, frame 0: 1 pixel", 80, 64, 0, 0, 4, terrain_step_dir0, 80, 63, 0},
        {"up, frame 1: 2 pixels", 80, 64, 0, 1, 4, terrain_step_dir0, 80, 62, 0},
        {"up running: 4 pixels", 80, 64, 0, 1, 0, terrain_step_dir0, 80, 60, 0},
        {"right: 2 pixels", 80, 64, 1, 3, 4, terrain_step_dir1, 82, 64, 1},
        {"up into water: turns right", 80, 33, 0, 1, 4, terrain_step_dir0, 80, 33, 1},
        {"left off the map: turns right", -8, 64, 3, 0, 4, terrain_step_dir3, -8, 64, 0},
        {"left to the margin: faces right", 18, 64, 3, 0, 4, terrain_step_dir3, 16, 64, 1},
        {"down to the margin: faces up", 80, 142, 2, 1, 4, terrain_step_dir2, 80, 144, 0},
        {"up to the margin: faces down", 80, 17, 0, 0, 4, terrain_step_dir0, 80, 16, 2},
        {"right to the margin: faces left", 142, 64, 1, 0, 4, terrain_step_dir1, 144, 64, 3},
    };
    for (const Case& c : cases) {
        // The record is overwritten in place, so unit_current stays valid and nothing carries over
        // from the case before.
        u = UnitRecord{};
        u.x = c.x;
        u.y = c.y;
        u.facing = c.facing;
        u.frame = c.frame;
        u.gait = c.gait;
        c.step();
        EXPECT_EQ(u.x, c.want_x) << c.what;
        EXPECT_EQ(u.y, c.want_y) << c.what;
        EXPECT_EQ(u.facing, c.want_facing) << c.what;
    }
    unit_current = nullptr;
}

}  // namespace
