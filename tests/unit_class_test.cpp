/*
 * Runs the class ticks of single units directly, without the game loop, and checks what they leave
 * in the shared state. Each test places units with walker, points unit_current at the one to act,
 * calls its tick or search, then reads stats, flags, buildings or things. Tests that change
 * level_settings assign a fresh LevelSettings at their end.
 */
#include <gtest/gtest.h>

#include "creatures/building.h"
#include "creatures/unit_class.h"
#include "creatures/unit_state.h"
#include "support/unit_world.h"

namespace {

using Classes = Units;

TEST_F(Classes, AScientistEarnsAPointOfValueDEveryFiftyTicks) {
    level_settings.put_u32(lsd::value_d_cap, 1000);
    UnitRecord& u = walker(0, 100, 100, 3);
    u.walk_countdown = 30000;
    // Three ticks short of fifty: two reach 49 and earn nothing, the third reaches 50, pays a
    // point and puts the step back to 0, so the next point takes 50 more ticks.
    u.anim_step = 47;
    unit_current = &u;
    for (int i = 0; i < 2; ++i) unit_scientist_tick();
    EXPECT_EQ(stats_value_d[0], 0);
    unit_scientist_tick();
    EXPECT_EQ(stats_value_d[0], 1);
    EXPECT_EQ(u.anim_step, 0);
    for (int i = 0; i < 50; ++i) unit_scientist_tick();
    EXPECT_EQ(stats_value_d[0], 2);
    level_settings = LevelSettings{};
}

TEST_F(Classes, ABuilderAtTheFlagBuildsForExactlyThePrice) {
    UnitRecord& builder = walker(0, 200, 200, 1);
    builder.walk_countdown = 30000;
    lure_flag_move(0, 205, 205);
    // Exactly the price: the building leaves 0, while the next test shows that 1999 is too little
    // to try.
    stats_value_b.fill(2000);
    unit_current = &builder;
    unit_builder_tick();
    EXPECT_EQ(building_construct_done, 1);
    EXPECT_EQ(unit_dying, 1);
    EXPECT_EQ(stats_value_b[0], 0);
    EXPECT_EQ(map_lure_flags[0].set, 0);
    EXPECT_EQ(lure_remove(0, 205, 205, 0, 0), 0);  // its lure went with the flag
    // A fatal check, as the owner below means nothing in a slot still marked free.
    ASSERT_NE(building_array[0].cell_x, level_free_marker);
    EXPECT_EQ(building_array[0].owner, 0);
}

TEST_F(Classes, OnAFailedSiteAComputerTeamDropsItsFlagAndAPlayersBuilderKeepsTrying) {
    // A flag on the map's edge: no building fits there.
    UnitRecord& human = walker(0, 8, 8, 1);
    UnitRecord& computer = walker(1, 8, 8, 1);
    human.walk_countdown = computer.walk_countdown = 30000;
    lure_flag_move(0, 8, 8);
    lure_flag_move(1, 8, 8);
    stats_value_b.fill(2000);
    // The setting holds one byte per team, so this makes only team 1 a computer player.
    level_settings.put_u8(lsd::computer_player + 1, 1);
    for (UnitRecord* u : {&human, &computer}) {
        unit_current = u;
        unit_builder_tick();
        EXPECT_EQ(unit_dying, 0);
    }
    EXPECT_EQ(map_lure_flags[0].set, 1);
    EXPECT_EQ(map_lure_flags[1].set, 0);
    EXPECT_EQ(lure_remove(0, 8, 8, 1, 1), 0);
    // A failed attempt costs neither team anything.
    EXPECT_EQ(stats_value_b, (std::array<std::int32_t, 4>{2000, 2000, 2000, 2000}));
    // Below the price nothing is tried.
    stats_value_b[1] = 1999;
    // The failed attempt took this flag away. Put back on the same bad site, it would be dropped
    // again if the builder tried, so its staying proves there was no attempt.
    lure_flag_move(1, 8, 8);
    unit_current = &computer;
    unit_builder_tick();
    EXPECT_EQ(map_lure_flags[1].set, 1);
    level_settings = LevelSettings{};
}

TEST_F(Classes, ASoldierNeverShootsThroughItsOwnTeam) {
    stats_value_c.fill(100);
    UnitRecord& soldier = walker(0, 100, 100, 2);
    walker(1, 140, 100, 0);  // the prey, 40 pixels right
    soldier.facing = 1;
    soldier.walk_countdown = 50;
    soldier.shift_period = 100;
    auto shots = [&] {
        int n = 0;
        for (const Thing& t : world.things()) n += t.active && t.type == 0;
        return n;
    };
    // Puts step and cooldown back before each call, so the calls differ only in the friend's place
    // and the price.
    auto shoot = [&] {
        soldier.anim_step = 9;  // the tick makes it 10
        soldier.cooldown = 5;
        unit_current = &soldier;
        unit_soldier_tick();
    };
    UnitRecord& friend_ = walker(0, 125, 80, 0);  // its foot row in the line of fire
    shoot();
    EXPECT_EQ(shots(), 0);
    friend_.y = 150;
    shoot();
    ASSERT_EQ(shots(), 1);
    for (const Thing& t : world.things())
        if (t.active && t.type == 0) {
            EXPECT_EQ(t.owner, 0);
            EXPECT_EQ(t.var, 1);
            EXPECT_EQ(t.altitude, 16);
        }
    EXPECT_EQ(soldier.facing, 1);
    // Without value C for the price there is no shot.
    level_settings.put_u16(lsd::shot_cost, 101);
    shoot();
    EXPECT_EQ(shots(), 1);
    level_settings = LevelSettings{};
}

TEST_F(Classes, TheMeleeSearchStopsTheNeighbourAndPunchesTowardsIt) {
    UnitRecord& soldier = walker(0, 100, 100, 2);
    UnitRecord& other = walker(1, 92, 102, 0);
    // Both start above zero, so the zeros below show that the search itself cleared them.
    other.walk_countdown = 40;
    other.counter = 3;
    unit_current = &soldier;
    unit_soldier_find_melee();
    EXPECT_EQ(soldier.state, 15);
    EXPECT_EQ(other.walk_countdown, 0);
    EXPECT_EQ(other.counter, 0);
    EXPECT_EQ(unit_find_punch_target(soldier), &other);
    other.x = 96;  // too close
    EXPECT_EQ(unit_find_punch_target(soldier), nullptr);
}

}  // namespace
