#include <gtest/gtest.h>

#include "creatures/unit_index.h"
#include "creatures/unit_state.h"
#include "support/unit_world.h"
#include "world/weather.h"

namespace {

using UnitIndex = Units;

TEST_F(UnitIndex, OutsideThePassItCannotTellAndInsideItCountsOtherTeamsOnly) {
    walker(0, 100, 100, 0);
    UnitRecord& enemy = walker(1, 300, 100, 0);
    EXPECT_TRUE(unit_index_maybe_other(0, 0, 0, 10, 10));  // no pass: always maybe
    unit_index_pass_begin();
    EXPECT_FALSE(unit_index_maybe_other(0, 90, 90, 120, 120));  // only team 0 there
    EXPECT_TRUE(unit_index_maybe_other(0, 290, 90, 310, 110));
    EXPECT_TRUE(unit_index_maybe_other(1, 90, 90, 120, 120));
    // A stepped unit's count follows it.
    enemy.state = 36;  // dies at once, without moving
    enemy.anim_step = 1;
    const UnitIndexMark before = unit_index_mark(enemy);
    enemy.x = 100;
    unit_index_moved(before, enemy);
    EXPECT_TRUE(unit_index_maybe_other(0, 90, 90, 120, 120));
    EXPECT_FALSE(unit_index_maybe_other(0, 290, 90, 310, 110));
    // A removed unit's count goes.
    unit_current = &enemy;
    unit_remove_current();
    EXPECT_FALSE(unit_index_maybe_other(0, 0, 0, 479, 319));
    // A slot handed out makes it count again from the arrays.
    unit_alloc_array = unit_arrays[1];
    unit_find_free_slot();
    ASSERT_NE(unit_new, nullptr);
    *unit_new = enemy;
    unit_new->x = 400;
    unit_new->y = 200;
    unit_new[1].x = level_free_marker;
    EXPECT_TRUE(unit_index_maybe_other(0, 390, 190, 410, 210));
    unit_index_pass_end();
}

TEST_F(UnitIndex, TheStrikeChargesASoldierWhoseShotUsedTheQueryRectangle) {
    // The shot sets the query rectangle to its line of fire, which leaves the
    // soldier out; the strike's own rectangle must still find it.
    stats_value_c.fill(100);
    UnitRecord& soldier = walker(0, 100, 100, 2);
    soldier.facing = 1;
    soldier.walk_countdown = 50;
    soldier.shift_period = 100;
    soldier.anim_step = 9;
    soldier.cooldown = 5;
    walker(1, 140, 100, 0);  // the prey (its team steps after the soldier's)
    weather_strike_left = 60;
    weather_strike_top = 60;
    weather_strike_right = 200;
    weather_strike_bottom = 200;
    weather_countdown = 0;
    weather_intensity = 12;
    game_tick_units();
    int shots = 0;
    for (const Thing& t : world.things()) shots += t.active && t.type == 0;
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(stats_class_strike[0][2], -1);
    weather_intensity = 0;
    weather_countdown = 1;
}

}  // namespace
