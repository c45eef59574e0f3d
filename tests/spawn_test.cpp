/*
 * Checks the spawners at two levels: some tests call the place finders directly with a hand-made
 * spawner record, others load level settings, call spawn_init and then run spawn_tick. Results are
 * read from the thing pool and from the record's countdown and position. The random seed, the step
 * flag and the thing counters are globals that the fixture sets before each test, while IssueWorld
 * supplies the map and the pool.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/issue_world.h"
#include "things/thing_critter.h"
#include "things/thing_update.h"
#include "world/rand.h"
#include "world/spawn.h"
#include "world/tick.h"

namespace {

// Spawner settings of a level: bonus, walker and critter intervals and maxima.
LevelSettings spawn_settings(std::int16_t bonus_interval, std::uint8_t bonus_max) {
    // Only the bonus interval and maximum are filled in; a test that wants the other spawners adds
    // their values itself.
    LevelSettings s{};
    s.put_u16(lsd::spawn_interval, static_cast<std::uint16_t>(bonus_interval));
    s.bytes[lsd::spawn_max] = bonus_max;
    return s;
}

// A record counts only if it is active and its x is not the free marker, so leftovers in unused
// slots are not mistaken for spawned things.
int things_of(int type) {
    int n = 0;
    for (int i = 0; i < thing_capacity; ++i)
        if (thing_pool[i].active && thing_pool[i].x != level_free_marker && thing_pool[i].type == type) ++n;
    return n;
}

class Spawning : public ::testing::Test {
protected:
    // IssueWorld does not reset these globals, so counts from an earlier test would otherwise
    // weigh on the maxima here.
    void SetUp() override {
        sim_srand(11);
        sim_step_due = 1;
        game_alt_mode = 0;
        thing_count_bonus.fill(0);
        thing_count_walkers = thing_count_spreaders = 0;
        thing_count_critters_main = thing_count_critters_other = 0;
    }
    // The step flag outlives the fixture, so it is cleared for the tests that follow.
    void TearDown() override { sim_step_due = 0; }
};

TEST_F(Spawning, ABonusIntervalOfZeroNeverSpawns) {
    IssueWorld world(24, 24);
    world.map.fill(345);
    level_settings = spawn_settings(0, 10);
    ASSERT_TRUE(spawn_init());
    for (int t = 0; t < 400; ++t) spawn_tick();
    EXPECT_EQ(things_of(22), 0);

    level_settings = spawn_settings(3, 10);
    ASSERT_TRUE(spawn_init());
    for (int t = 0; t < 8; ++t) spawn_tick();
    EXPECT_GT(things_of(22), 0) << "the same sea with an interval";
}

TEST_F(Spawning, TheNextCountdownScalesWithTheBonusesAlive) {
    IssueWorld world(24, 24);
    world.map.fill(345);
    SpawnBonus s{};
    s.run = -1;
    s.interval = 100;
    s.maximum = 4;
    s.x1 = 24;
    s.y1 = 24;
    std::int16_t x = -1, y = -1;
    // With 2 alive of at most 4, the expected countdown is 100 x (2 + 1) / 4 = 75. The refused
    // call below leaves it at that.
    ASSERT_EQ(spawn_find_water_place(s, 2, &x, &y), 1);
    EXPECT_EQ(s.countdown, 75);
    EXPECT_EQ(x % 16, 0);
    EXPECT_EQ(y % 16, 0);
    EXPECT_EQ(spawn_find_water_place(s, 4, &x, &y), 0) << "at the maximum";
    EXPECT_EQ(s.countdown, 75);

    // A one-column, one-row rectangle set by the hand: the scan keeps to it.
    SpawnBonus line{};
    line.run = 5;
    line.interval = 10;
    line.maximum = 3;
    // Equal bounds still leave one cell to find, (7, 9), which comes back as pixel (112, 144). The
    // success also takes run from 5 to 4.
    line.x0 = line.x1 = 7;
    line.y0 = line.y1 = 9;
    ASSERT_EQ(spawn_find_water_place(line, 0, &x, &y), 1);
    EXPECT_EQ(line.run, 4);
    EXPECT_EQ(x, 7 * 16);
    EXPECT_EQ(y, 9 * 16);
}

TEST_F(Spawning, ACritterRunOverTheRightEdgeNeverFits) {
    IssueWorld world(16, 16);
    world.map.fill(10);
    SpawnCritters c{};
    c.variant = 0;
    c.interval = 10;
    c.maximum = 5;
    // Positions count cells row by row: 16 * 3 + 9 = 57 is row 3, column 9, and eight cells from
    // there would need column 16.
    c.position = 16 * 3 + 9;  // eight cells from column 9 cross the edge
    EXPECT_EQ(spawn_critter(0, c, 0), 0);
    EXPECT_EQ(c.position, 16u * 3 + 10) << "the scan moves on by one cell";
    EXPECT_EQ(things_of(73), 0);
    c.position = 16 * 3 + 8;  // columns 8..15 lie on the map
    EXPECT_EQ(spawn_critter(0, c, 0), 1);
    EXPECT_EQ(things_of(73), 1);
    EXPECT_EQ(c.countdown, 2) << "10 x 1 / 5";
    c.countdown = 3;
    EXPECT_EQ(spawn_critter(0, c, 1), 0);
    EXPECT_EQ(c.countdown, 2) << "with one alive the countdown runs";
}

TEST_F(Spawning, StartPlacedCrittersRefuseAMapWithoutARun) {
    IssueWorld world(16, 16);
    world.map.fill(345);  // all water: variant 0 needs land
    SpawnCritters c{};
    c.variant = 0;
    c.maximum = 3;
    EXPECT_FALSE(spawn_place_start_critters(c));
    world.map.fill(10);
    EXPECT_TRUE(spawn_place_start_critters(c));
    // One call places the whole maximum of three, without any ticks.
    EXPECT_EQ(things_of(73), 3);
}

// A 16 x 16 map stored with no rows beyond it: every spawner runs for many
// ticks and no read leaves the map (the sanitizer would stop the run).
TEST_F(Spawning, OnASmallMapNothingIsReadOutsideIt) {
    IssueWorld world(16, 16);
    // TestMap keeps spare rows below the map, which would hide a read past the end. These vectors
    // have exactly 256 cells and 16 row offsets.
    std::vector<std::uint16_t> exact(16 * 16, 0);
    std::vector<std::int32_t> rows(16);
    for (int y = 0; y < 16; ++y) rows[static_cast<std::size_t>(y)] = y * 16;
    // Water at each fifth cell shifts by one column per row, since 16 % 5 = 1.
    for (int i = 0; i < 16 * 16; ++i) exact[static_cast<std::size_t>(i)] = i % 5 == 0 ? 345 : 5;
    std::uint16_t* kept_cells = map_cells;
    std::int32_t* kept_rows = map_row_offsets;
    map_cells = exact.data();
    map_row_offsets = rows.data();
    LevelSettings s = spawn_settings(1, 4);
    s.put_u16(lsd::spawn_interval + 2, 1);
    s.put_u16(lsd::spawn_interval + 4, 1);
    s.put_u16(lsd::spawn_interval + 6, 1);
    s.put_u16(lsd::spawn_interval_spreaders, 1);
    s.bytes[lsd::spawn_max + 1] = 4;
    s.bytes[lsd::spawn_max + 2] = 4;
    s.bytes[lsd::spawn_max + 3] = 4;
    s.bytes[lsd::spreaders_max] = 4;
    level_settings = s;
    ASSERT_TRUE(spawn_init());
    for (int t = 0; t < 3000; ++t) {
        // Emptying the pool and these counters before each tick keeps the maxima of 4 and the
        // eight pool slots from stopping the spawners.
        thing_count_walkers = thing_count_spreaders = thing_count_critters_main = thing_count_critters_other = 0;
        for (int i = 0; i < thing_capacity; ++i) thing_pool[i].active = 0;
        spawn_tick();
        // A run of nine cells may start at column 7 at the latest, as 7 + 9 = 16.
        ASSERT_LE(spawn_walker.position + 9, 256u);
        ASSERT_LE(spawn_walker.position % 16 + 9, 16u) << "a walker's run stays in its row";
    }
    map_cells = kept_cells;
    map_row_offsets = kept_rows;
}

TEST_F(Spawning, NoStepNoSpawnAndTheProtectionRunsOut) {
    IssueWorld world(16, 16);
    world.map.fill(345);
    level_settings = spawn_settings(1, 10);
    ASSERT_TRUE(spawn_init());
    spawn_player_active[2] = 1;
    // The countdown of 2 holds through 20 ticks without a step, then needs two ticks with one: the
    // first leaves the player active, the second clears the flag.
    spawn_player_countdown[2] = 2;
    sim_step_due = 0;
    for (int t = 0; t < 20; ++t) spawn_tick();
    EXPECT_EQ(things_of(22), 0);
    EXPECT_EQ(spawn_player_active[2], 1);
    sim_step_due = 1;
    spawn_tick();
    EXPECT_EQ(spawn_player_active[2], 1);
    spawn_tick();
    EXPECT_EQ(spawn_player_active[2], 0);
}

}  // namespace
