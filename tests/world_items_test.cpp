/*
 * Checks the rectangle operations on map things and the hash of the world state, both of which
 * work on globals. The thing tests share a fixture that points those globals at its own pool; the
 * map functions then take their area from map_query_rect, not from an argument. The hash test
 * installs local map and unit arrays, takes a base hash and compares it after changing one input
 * at a time.
 */
#include <gtest/gtest.h>

#include <array>

#include "creatures/unit.h"
#include "things/thing.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/stats.h"

namespace {

struct Items : ::testing::Test {
    std::array<Thing, 9> pool{};
    void SetUp() override {
        // A slot is free when its x holds the marker, so a zeroed record alone would not read as
        // free.
        for (Thing& t : pool) t.x = level_free_marker;
        thing_pool = pool.data();
        thing_capacity = 8;
        level_settings = LevelSettings{};
        map_query_rect = MapQueryRect{100, 100, 200, 200};  // y0, x0, x1, y1
    }
    // The pool dies with the fixture, so the global must not keep pointing into it.
    void TearDown() override { thing_pool = nullptr; }
    Thing& put(std::size_t i, int type, int x, int y, int var = 0, int param = 0) {
        // Starting from a fresh record also replaces the free marker and whatever an earlier case
        // left in the slot.
        pool[i] = Thing{};
        pool[i].active = 1;
        pool[i].type = static_cast<std::uint8_t>(type);
        pool[i].x = static_cast<std::int16_t>(x);
        pool[i].y = static_cast<std::int16_t>(y);
        pool[i].var = static_cast<std::uint8_t>(var);
        pool[i].param = static_cast<std::uint8_t>(param);
        return pool[i];
    }
};

}  // namespace

TEST_F(Items, AreaTestUsesTheFootPointAndTheTypeFlag) {
    // The foot lies 8 right of and 15 below the position: (92, 85) gives (100, 100), while x 193
    // gives 201 and y 84 gives 99, both outside.
    const struct {
        int type, x, y;
        std::uint8_t hit;
    } cases[] = {
        {22, 92, 85, 1},    // foot (100, 100): the inclusive corner
        {22, 192, 185, 1},  // foot (200, 200)
        {22, 193, 185, 0},  // one past the right edge
        {22, 92, 84, 0},    // one above the top
        {23, 150, 150, 0},  // a type the rectangle tests do not hit
        {88, 150, 150, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.x);
        EXPECT_EQ(map_item_in_rect(put(0, c.type, c.x, c.y)), c.hit);
    }
}

TEST_F(Items, RemovingAndCrushingCountTheLiveThingsInside) {
    put(0, 22, 150, 150);
    put(1, 22, 150, 150).active = 0;  // dead: left alone
    put(2, 24, 500, 500);             // outside
    put(3, 66, 150, 150);
    EXPECT_EQ(map_remove_items_in_rect(), 2);
    EXPECT_EQ(pool[0].active, 0);
    EXPECT_EQ(pool[2].active, 1);
    EXPECT_EQ(pool[3].active, 0);

    // With the setting at 1, critters whose param is 1 give frame 356, and those with param 0 or 2
    // give 357.
    level_settings.put_u8(lsd::critter_variant, 1);
    // A critter's frame follows its variant (param), never its direction (var).
    const struct {
        int type, var, param, frame;
    } crush[] = {{24, 0, 0, 393}, {53, 0, 0, 393}, {67, 0, 0, 368}, {45, 0, 0, 359}, {86, 0, 0, 356},
                 {74, 0, 1, 356}, {80, 2, 1, 356}, {74, 1, 0, 357}, {73, 1, 2, 357}, {88, 0, 0, 108}};
    for (const auto& c : crush) {
        SCOPED_TRACE(c.type);
        // Empty the whole pool for each case, or the search below could find the effect of an
        // earlier one.
        for (Thing& t : pool) {
            t = Thing{};
            t.x = level_free_marker;
        }
        put(0, c.type, 150, 150, c.var, c.param);
        EXPECT_EQ(map_object_crush_items(), 1);
        const Thing* effect = nullptr;
        for (const Thing& t : pool)
            if (t.active && t.type == 70) effect = &t;
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->frame, c.frame);
        EXPECT_EQ(effect->owner, 4);
        EXPECT_EQ(effect->x, 150);
    }
}

TEST(WorldHash, FoldsCosmeticTileFamiliesAndSeesEverythingElse) {
    EXPECT_EQ(world_hash_tile(345), world_hash_tile(359));
    EXPECT_EQ(world_hash_tile(118), world_hash_tile(117));
    EXPECT_EQ(world_hash_tile(1274), world_hash_tile(1199));
    EXPECT_NE(world_hash_tile(339), world_hash_tile(340));
    EXPECT_NE(world_hash_tile(116), world_hash_tile(117));

    std::array<std::uint16_t, 4> cells{340, 1, 2, 117};
    std::array<UnitRecord, 3> units{};
    for (UnitRecord& u : units) u.x = level_free_marker;
    units[0] = UnitRecord{};
    units[0].x = 10;
    map_cells = cells.data();
    map_cell_count = 4;
    unit_arrays = {units.data(), nullptr, nullptr, nullptr};
    unit_capacity = 2;
    level_player_count = 1;
    sim_srand(5);
    const std::uint64_t base = world_hash();
    cells[0] = 351;  // the view's water animation
    cells[3] = 119;
    EXPECT_EQ(world_hash(), base);
    cells[1] = 3;  // a real change of the map
    EXPECT_NE(world_hash(), base);
    // Each change is undone before the next, so a differing hash has a single cause.
    cells[1] = 1;
    units[0].y = 1;
    EXPECT_NE(world_hash(), base);
    units[0].y = 0;
    const auto value_b = stats_value_b[0];
    stats_value_b[0] = value_b + 1;
    EXPECT_NE(world_hash(), base);
    stats_value_b[0] = value_b;
    sim_rand();
    EXPECT_NE(world_hash(), base);
    // Reseeding undoes the draw, and the equal hash shows that everything else was put back.
    sim_srand(5);
    EXPECT_EQ(world_hash(), base);
    // The arrays are locals, so the globals must let go of them before the test returns.
    map_cells = nullptr;
    map_cell_count = 0;
    unit_arrays.fill(nullptr);
}
