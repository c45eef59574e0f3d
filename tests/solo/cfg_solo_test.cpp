/*
 * Checks how cfg_apply carries a stored game speed into the live globals: the setting is cut from
 * 7 to 4, while 5 frames per step pass unchanged.
 */
#include <gtest/gtest.h>

#include "platform/cfg.h"
#include "interface/control.h"
#include "interface/panel.h"

TEST(CfgSolo, GameSpeedIsReadBackAndTheSettingCappedAtFour) {
    control_local_player = 0;
    struct Case {
        std::uint8_t stored_setting, stored_frames;
        std::uint8_t setting, frames;
    };
    const Case cases[] = {{7, 3, 4, 3}, {2, 5, 2, 5}, {0, 0, 1, 1}};
    for (const Case& c : cases) {
        // Both start at 1, the value that a stored 0 must end with.
        speed_setting = 1;
        speed_frames_per_step = 1;
        ConfigRecord r{};
        r.display_mode = 2;
        r.panel_side = 2;
        r.speed_setting = c.stored_setting;
        r.speed_frames_per_step = c.stored_frames;
        cfg_apply(r);
        EXPECT_EQ(speed_setting, c.setting) << int(c.stored_setting);
        EXPECT_EQ(speed_frames_per_step, c.frames) << int(c.stored_frames);
    }
}
