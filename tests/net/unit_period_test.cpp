/*
 * Checks unit_period_test against turn_period and game_tick_count, the two globals set before each
 * call and put back to 1 and 0 at the end.
 */
#include <gtest/gtest.h>

#include "creatures/unit_class.h"
#include "network/turn.h"
#include "world/tick.h"

namespace {

TEST(SoldierPeriod, TheMarginsHoldBackOnlyTheEndOfEachTurnPeriod) {
    struct Case {
        std::int16_t period;
        std::uint32_t tick;
        int margin;
        bool passes;
    };
    // With period 100 and margin 40, ticks 0 to 59 pass and 60 to 99 fail. A period shorter than
    // the margin holds nothing back.
    const Case cases[] = {
        {100, 59, 40, true},  {100, 60, 40, false}, {100, 99, 40, false}, {100, 100, 40, true},
        {100, 79, 20, true},  {100, 80, 20, false}, {100, 81, 18, true},  {100, 82, 18, false},
        {17, 0, 18, true},    {17, 16, 18, true},   {10, 9, 40, true},    {10, 5, 20, true},
        {1, 0, 18, true},
    };
    for (const Case& c : cases) {
        turn_period = c.period;
        game_tick_count = c.tick;
        EXPECT_EQ(unit_period_test(c.margin), c.passes) << c.period << " " << c.tick << " " << c.margin;
    }
    turn_period = 1;
    game_tick_count = 0;
}

}  // namespace
