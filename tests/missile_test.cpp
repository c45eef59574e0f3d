// Thrown objects: random targets, the flight's line and arc, the slots, and
// the landing of a falling rock.
#include "things/missile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "support/issue_world.h"
#include "support/test_support.h"
#include "things/particle.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/rand.h"

namespace {

// The flights' slots, the rock team and the random state are globals, so each test starts with
// reset slots and a fixed seed, which makes the random draws the same on every run.
struct Missiles : ::testing::Test {
    IssueWorld world{40, 30};
    void SetUp() override {
        level_reset_missiles();
        sim_srand(1);
        missile_rock_team = 4;
    }
    void TearDown() override {
        level_reset_missiles();
        missile_rock_team = 4;
    }
    // Only active entries count; a freed thing may still carry its old type in the pool.
    static int count_things(int type) {
        int n = 0;
        for (std::uint32_t i = 0; i < thing_capacity; ++i) n += thing_pool[i].active && thing_pool[i].type == type;
        return n;
    }
};

// A global counter, because the landing callback is a plain function pointer and can carry no
// state of its own.
int landings = 0;
void count_landing() { ++landings; }

TEST_F(Missiles, ARandomTargetIsNeverWithin19PixelsOfTheStartAndLiesOnTheMap) {
    // At range 20 the minimum and maximum meet: the offset on each axis can only be -20 or 20.
    for (int range : {20, 21, 32, 64, 200}) {
        for (int i = 0; i < 500; ++i) {
            // Odd starting values, to show that the call overwrites the target and resets the
            // progress.
            std::int16_t sx, sy, tx = -5, ty = -5, progress = 7;
            std::uint8_t arc = 0;
            missile_pick_target(range, 48, 300, 200, &sx, &sy, &tx, &ty, &arc, &progress, 1);
            EXPECT_EQ(sx, 300);
            EXPECT_EQ(sy, 200);
            EXPECT_EQ(progress, 0);
            EXPECT_EQ(arc, 48);
            // The minimum holds on each axis separately, not just for the distance as a whole.
            ASSERT_GE(std::abs(tx - 300), 20) << range;
            ASSERT_GE(std::abs(ty - 200), 20) << range;
            ASSERT_LT(std::abs(tx - 300), range + 1);
            ASSERT_LT(std::abs(ty - 200), range + 1);
        }
    }
    // Near a corner every target is drawn again until it is on the map.
    for (int i = 0; i < 300; ++i) {
        std::int16_t sx, sy, tx, ty, progress;
        std::uint8_t arc;
        // From (20, 20) an offset of at least 20 to the left or up ends at 0 or less, short of the
        // lower bound of 16, so such draws have to be rejected.
        missile_pick_target(64, 10, 20, 20, &sx, &sy, &tx, &ty, &arc, &progress, 1);
        ASSERT_GE(tx, 16);
        ASSERT_GE(ty, 16);
    }
}

TEST_F(Missiles, ATargetThatCannotBeFoundGivesUpAndLandsAtTheStart) {
    struct Case {
        const char* what;
        int range, x, y;
    };
    const Case cases[] = {
        {"a range below 20", 10, 300, 200},
        {"no range", 0, 300, 200},
        {"far off the map", 64, -2000, -2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept so that the number of draws can be counted afterwards.
        const std::uint32_t before = sim_rand_state;
        std::int16_t sx, sy, tx = 1, ty = 1, progress;
        std::uint8_t arc;
        missile_pick_target(c.range, 16, c.x, c.y, &sx, &sy, &tx, &ty, &arc, &progress, 1);
        EXPECT_EQ(tx, c.x);
        EXPECT_EQ(ty, c.y);
        // Bounded: at most the allowed draws were taken.
        std::uint32_t s = before;
        // Replays the generator from the saved state until it meets the current one. If it never
        // does, the count stops one above the limit and the check below fails.
        int draws = 0;
        while (s != sim_rand_state && draws <= missile_target_draws) s = s * 1103515245u + 12345u, ++draws;
        EXPECT_LE(draws, missile_target_draws);
    }
}

TEST_F(Missiles, EqualStartAndTargetArriveAtTheFirstStep) {
    landings = 0;
    std::int16_t progress = 0, x = 0, y = 0;
    std::int8_t alt = 0;
    // A path of no length must not wait for progress: the first call reports arrival and runs the
    // callback once. The second call shows that the callback may be null.
    EXPECT_EQ(missile_set_path(3, 100, 100, 100, 100, &progress, 48, &x, &y, &alt, count_landing), 1);
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(missile_set_path(3, 100, 100, 100, 100, &progress, 48, &x, &y, &alt, nullptr), 1);
}

TEST_F(Missiles, TheArcRisesFromTheGroundToAtMost48AndComesDown) {
    struct Case {
        int arc, top;
    };
    // An arc of 100 is capped at 48; smaller ones are reached exactly, and 0 flies flat.
    for (const Case c : {Case{100, 48}, Case{48, 48}, Case{20, 20}, Case{0, 0}}) {
        SCOPED_TRACE(c.arc);
        std::int16_t progress = 0, x = 0, y = 0;
        std::int8_t alt = 0;
        // Both -1 values mean nothing seen yet, so an arc of 0 still has to record a height of 0.
        int top = -1, steps = 0, first = -1;
        while (!missile_set_path(1, 100, 200, 300, 250, &progress, c.arc, &x, &y, &alt, nullptr)) {
            if (first < 0) first = alt;
            top = std::max(top, alt - 16);
            // The line falls 50 pixels over 200, a quarter pixel per column, and alt is the height
            // plus 16. At x 200 the line is at 225, so a height of 48 there would give y 177.
            EXPECT_EQ(y, 200 + (x - 100) / 4 - (alt - 16)) << x;  // the line, raised by the height
            ++steps;
        }
        EXPECT_EQ(first, 16);  // no height at the start
        EXPECT_EQ(top, c.top);
        // Counts the calls before arrival: 200 pixels at 1 a step.
        EXPECT_EQ(steps, 200);
        EXPECT_LE(alt - 16, 2);  // down again at the end
    }
}

TEST_F(Missiles, AThrownThingFliesInItsSlotAndGivesItBackOnArrival) {
    ASSERT_EQ(thing_spawn(18, 100, 100, 0, 0, 0, 4, 1, 0, 0, 0), 1);
    Thing* t = thing_spawned;
    // Forces the search past slot 0, so the thing's var must hold 1, the index of the slot it got.
    missile_slots[0].free = 0;  // taken by another flight
    missile_launch(t, 0, 16, 140, 100, 0);
    EXPECT_EQ(t->var, 1);
    EXPECT_EQ(missile_slots[1].free, 0);
    EXPECT_EQ(missile_slots[1].target_x, 140);
    int steps = 0;
    while (!missile_step(t, 3)) ++steps;
    // The first call is still at progress 0, so those that don't arrive stand at 0, 3, up to 39:
    // 14 of them. The next, at 42, is past the 40.
    EXPECT_EQ(steps, 14);  // 40 px at 3 a step
    EXPECT_EQ(missile_slots[1].free, 1);
    // Arrival gives back only the slot; the thing itself stays active.
    EXPECT_EQ(t->active, 1);
}

TEST_F(Missiles, WithEverySlotTakenTheThrownThingIsFreedAtOnce) {
    for (Missile& m : missile_slots) m.free = 0;
    ASSERT_EQ(thing_spawn(62, 100, 100, 1, 0, 0, 0, 0, 16, 0, 0), 1);
    Thing* t = thing_spawned;
    missile_launch(t, 0, 16, 200, 200, 0);
    // A thing without a slot has no path to follow, so the launch frees it instead of leaving it
    // in place.
    EXPECT_EQ(t->active, 0);
}

TEST_F(Missiles, FlightsInTheirSlotsArePartOfTheWorldHash) {
    const std::uint64_t before = world_hash();
    ASSERT_EQ(thing_spawn(19, 100, 100, 0, 0, 0, 4, 1, 0, 0, 0), 1);
    // An inactive thing adds nothing to the hash, so the value returns to the one before the spawn
    // and any later change must come from the slot.
    thing_spawned->active = 0;  // only the slot differs
    const std::uint64_t with_thing = world_hash();
    EXPECT_EQ(with_thing, before);
    missile_slots[5].free = 0;
    EXPECT_NE(world_hash(), before);
}

TEST_F(Missiles, ALandingRockLeavesACraterStrikesTheCellAndCreditsTheShowersTeam) {
    level_player_count = 4;
    missile_rock_team = 2;
    UnitRecord& in = world.add_unit(1, 10 * 16 + 2, 8 * 16 - 4, 0);      // foot in the cell's square
    UnitRecord& beside = world.add_unit(1, 11 * 16 + 2, 8 * 16 - 4, 0);  // the next cell
    // The struck cell is found from (x + 8) / 16 and (y + 15) / 16: 168 / 16 = 10 and 141 / 16 =
    // 8.
    ASSERT_EQ(thing_spawn(52, 10 * 16, 8 * 16 - 2, 108, 0, 0, 4, 1, 16, 0, 0), 1);
    missile_land(thing_spawned);
    EXPECT_EQ(world.map.at(10, 8), 1219);
    EXPECT_EQ(in.state, 38);
    EXPECT_EQ(in.causer, 2);
    EXPECT_EQ(beside.state, 0);
    EXPECT_EQ(count_things(52), 0);
    ASSERT_EQ(count_things(55), 1);
    // The pool is searched because the entry the new thing was given isn't known. Its position is
    // the cell's corner, (160, 128), not the rock's own y of 126.
    for (std::uint32_t i = 0; i < thing_capacity; ++i)
        if (thing_pool[i].active && thing_pool[i].type == 55) {
            EXPECT_EQ(thing_pool[i].x, 160);
            EXPECT_EQ(thing_pool[i].y, 128);
            EXPECT_EQ(thing_pool[i].frame, 291);
            EXPECT_EQ(thing_pool[i].frame_index, 100);
        }
}

TEST_F(Missiles, WhatALandingLeavesDependsOnTheGround) {
    struct Case {
        const char* what;
        std::uint16_t tile;
        int x, y;
        std::uint16_t tile_after;
        int splash, dust, bursts;
    };
    const Case cases[] = {
        {"plain ground, nobody there", 5, 100, 100, 1219, 0, 0, 0},
        {"ground variant", 110, 100, 100, 1219, 0, 0, 0},
        {"water", 345, 100, 100, 345, 1, 0, 0},
        {"blocking ground", 96, 100, 100, 96, 0, 0, 1},
        {"shore", 50, 100, 100, 50, 0, 0, 1},
        {"off the map", 0, 40 * 16, 100, 0, 0, 1, 0},
    };
    ScopedPool pool;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emitters are allocated and freed for each case, so a burst from one can't be counted in
        // the next.
        ASSERT_EQ(particle_emitters_alloc(8), 1);
        // A burst raises this count to 10, so it is set back before each case.
        particle_anim_table[0].count = 8;
        world.map.fill(0);
        // The cell the landing will strike: (100, 100) gives (6, 7). For x 640 the column is 40,
        // outside the 40-wide map, so the map is neither set nor checked.
        const int cx = (c.x + 8) / 16, cy = (c.y + 15) / 16;
        if (cx < 40) world.map.at(cx, cy) = c.tile;
        // Clears what earlier cases left, so that the counts below belong to this landing alone.
        for (std::uint32_t i = 0; i < thing_capacity; ++i) thing_pool[i].active = 0;
        ASSERT_EQ(thing_spawn(52, c.x, c.y, 108, 0, 0, 4, 1, 16, 0, 0), 1);
        missile_land(thing_spawned);
        if (cx < 40) {
            EXPECT_EQ(world.map.at(cx, cy), c.tile_after);
        }
        EXPECT_EQ(count_things(23), c.splash);
        EXPECT_EQ(count_things(31), c.dust);
        EXPECT_EQ(particle_emitters[0].state == emitter_active, c.bursts == 1);
        if (c.bursts) {
            EXPECT_EQ(particle_anim_table[0].count, 10);
        }
        // No unit stands in these cells, and none of these landings leaves the type 55 thing seen
        // in the test above.
        EXPECT_EQ(count_things(55), 0);
        particle_emitters_free();
    }
    particle_anim_table[0].count = 8;
}

}  // namespace
