/*
 * Checks that cfg_apply leaves both game speed values alone, though the record holds others, and
 * that cfg_collect still writes out the current speed_setting.
 */
#include <gtest/gtest.h>

#include "platform/cfg.h"
#include "interface/control.h"

TEST(CfgNet, GameSpeedBytesAreWrittenButNotReadBack) {
    control_local_player = 0;
    speed_setting = 1;
    speed_frames_per_step = 0;
    ConfigRecord r{};
    r.display_mode = 2;
    r.panel_side = 2;
    r.speed_setting = 3;
    r.speed_frames_per_step = 4;
    cfg_apply(r);
    EXPECT_EQ(speed_setting, 1);
    EXPECT_EQ(speed_frames_per_step, 0);
    ConfigRecord out{};
    cfg_collect(out);
    EXPECT_EQ(out.speed_setting, 1);
}
