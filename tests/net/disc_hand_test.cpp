/*
 * Runs the first level from the disc data for 600 frames and checks that the tools on the panel's
 * keys have all become available to team 0. The fixture points the data folders at the disc, sets
 * a fixed seed and makes each frame a step, all before level_start, so that the run repeats
 * exactly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/host_clock.h"
#include "interface/panel.h"
#include "network/net.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/stats.h"
#include "world/tick.h"

namespace {

struct FirstLevel : ::testing::Test {
    ScopedPool pool{pool_session_size, pool_session_rows};
    void SetUp() override {
        const std::string root = disc_windows_root(std::string(POG_TEST_DATA_DIR) + "/disc");
        std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", root.c_str());
        std::snprintf(data_level_folder, sizeof data_level_folder, "%s\\LVL\\", root.c_str());
        net_player_count = 1;
        net_player_active = {1, 1, 0, 0};
        level_number = 0;
        sim_fixed_seed = sim_default_seed;
        speed_frames_per_step = 0;  // a step every frame
    }
    void TearDown() override {
        // A test that fails before the level has started has nothing to end here.
        if (session_in_level) level_end();
        net_player_active = {1, 0, 0, 0};
        pal_current = nullptr;
        // The frames moved the virtual clock; later tests time from its start.
        host_clock_reset();
    }
};

TEST_F(FirstLevel, EveryToolKeyWorksWithinTenSeconds) {
    level_start();
    ASSERT_EQ(session_in_level, 1);
    // At 60 frames a second these are the ten seconds of the test's name.
    for (int f = 0; f < 600; ++f) game_frame_step();
    for (std::uint8_t tool : panel_tool_keys) EXPECT_EQ(panel_tool_available[0][tool], 1) << int{tool};
}

}  // namespace
