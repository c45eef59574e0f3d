#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "creatures/unit.h"
#include "host/host_clock.h"
#include "host/host_script.h"
#include "host/host_window.h"
#include "interface/control.h"
#include "network/net.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "platform/win.h"
#include "support/test_support.h"
#include "things/thing.h"
#include "tools/pogdata/disc.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/stats.h"
#include "world/tick.h"

namespace {

// The first level of the written disc, started by the session's level start.
struct DiscLevelRun : ::testing::Test {
    ScopedPool pool{pool_session_size, pool_session_rows};
    void SetUp() override {
        const std::string root = disc_windows_root(std::string(POG_TEST_DATA_DIR) + "/disc");
        std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", root.c_str());
        std::snprintf(data_level_folder, sizeof data_level_folder, "%s\\LVL\\", root.c_str());
        net_player_count = 1;
        net_player_active = {1, 1, 0, 0};
        level_number = 0;
        sim_fixed_seed = sim_default_seed;
        speed_frames_per_step = POG_EDITION_SOLO ? 1 : 0;  // a step every frame
    }
    void TearDown() override {
        if (session_in_level) level_end();
        net_player_active = {1, 0, 0, 0};
        pal_current = nullptr;  // it lived in the fixture's pool
    }
};

}  // namespace

TEST_F(DiscLevelRun, FrameStepsAdvanceTheCountersAndTheWorldAlike) {
    level_start();
    EXPECT_EQ(session_in_level, 1);
    EXPECT_EQ(game_running, 1);
    // Every team gets its lure thing; the teams with units their marker.
    for (int t = 0; t < level_player_count; ++t) {
        ASSERT_GE(level_team_lure_things[static_cast<std::size_t>(t)], 0);
        EXPECT_EQ(thing_pool[level_team_lure_things[static_cast<std::size_t>(t)]].type, 60);
    }
    ASSERT_GE(level_team_marker_things[0], 0);
    EXPECT_EQ(thing_pool[level_team_marker_things[0]].type, 57);

    int breeders = 0;
    for (const UnitRecord* u = unit_arrays[0]; u && u->x != level_free_marker; ++u) breeders += unit_class_of(*u) == 0;
    for (int f = 0; f < 50; ++f) game_frame_step();
    EXPECT_EQ(game_frame_counter, 50u);
    EXPECT_EQ(game_frame_total, 50u);
#if POG_EDITION_SOLO
    EXPECT_EQ(game_tick_count, 50u);  // the speed counter: a step every frame
#else
    EXPECT_EQ(game_tick_count, 100u);  // the turn's send and the step each count one
#endif
    ASSERT_GT(breeders, 0);
    EXPECT_GT(stats_energy[0], 0);  // the breeders' income was paid
}

TEST_F(DiscLevelRun, LeavingWithoutUnitsCountsAsLost) {
    const struct {
        std::int32_t local_units;
        std::uint8_t request, request_after, survived;
    } cases[] = {{3, 1, 1, 1}, {0, 1, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local_units * 10 + c.request);
        level_start();
        game_frame_step();
        game_team_unit_count[0] = c.local_units;
        session_frontend_request = c.request;
        level_end();
        EXPECT_EQ(session_in_level, 0);
        EXPECT_EQ(session_frontend_request, c.request_after);
        EXPECT_EQ(session_local_survived, c.survived);
    }
}

TEST_F(DiscLevelRun, TheEndWaitsForHeldButtonsOnlyWhileSomethingCanLetThemGo) {
    // A release the script brings is waited for; with no scripted input left
    // a headless run goes on at once (the alarm ends a wait that never would).
    // The main window takes the scripted release.
    ASSERT_NE(host_window_create("Pogglets for Windows 95", win_main_proc, 0, 0, 480, 50), nullptr);
    win_app_active = 1;
    for (const bool scripted : {true, false}) {
        SCOPED_TRACE(scripted);
        level_start();
        game_frame_step();
        const long release = static_cast<long>(host_clock_micros() / 16667) + 40;
        host_script_load_text(scripted ? "input " + std::to_string(release) + " left up\n" : std::string());
        win_mouse_left = 1;
        control_current->buttons = 1;
        alarm(20);
        level_end();
        alarm(0);
        EXPECT_EQ(session_in_level, 0);
        if (scripted) {
            EXPECT_EQ(win_mouse_left, 0);
            EXPECT_GE(host_clock_micros(), static_cast<std::uint64_t>(release) * 1000000 / 60);
        }
        win_mouse_left = 0;
        host_script_load_text("");
    }
    host_window_reset();  // gone without the main window's shutdown
}
