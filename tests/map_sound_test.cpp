// The map's sounds on the sound engine started on the written disc.
#include <gtest/gtest.h>

#include <filesystem>

#include "creatures/lure.h"
#include "host/host_sound.h"
#include "interface/control.h"
#include "platform/data.h"
#include "platform/sfx.h"
#include "support/test_support.h"
#include "world/level.h"
#include "world/map.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

// Starts the sound engine for each test. The members are constructed before SetUp runs, so the
// working directory is already the written disc when data_locate looks for its files.
class MapSound : public testing::Test {
protected:
    ScopedCwd cwd{std::filesystem::path(POG_TEST_DATA_DIR) / "play"};
    ScopedPool pool;
    void SetUp() override {
        data_locate();
        sfx_unavailable = 0;
        sfx_enabled = 0;
        session_in_level = 0;
        game_tick_count = 0;
        control_local_player = 1;
        map_width_px = 640;
        map_height_px = 480;
        // Asserted right after the start: without a running engine each expected count of 0 would
        // pass for the wrong reason.
        sound_start_afresh();
        ASSERT_EQ(sfx_unavailable, 0);
    }
    void TearDown() override {
        sfx_shutdown();
        for (MapLureFlag& f : map_lure_flags) f = {};
        control_local_player = 0;
        map_width_px = map_height_px = 0;
    }
    // Counts the channels now playing the sound. The active flag is tested too, because an idle
    // channel may still carry an old id.
    static int playing(int id) {
        int n = 0;
        for (const SoundChannel& ch : sfx_channels) n += ch.active && ch.sound_id == id;
        return n;
    }
};

TEST_F(MapSound, LureFlagSoundPlaysForThePlayerUnlessItsFlagIsInThatCell) {
    // The comparison is by cell, not pixel: (111, 207) still falls in cell (6, 12), while x 112
    // starts column 7.
    map_lure_flags[1] = {100, 200, 1};  // cell (6, 12)
    struct Case {
        const char* what;
        std::uint8_t player;
        std::int16_t x, y;
        int plays;
    };
    const Case cases[] = {
        {"the flag's own cell", 1, 111, 207, 0},
        {"the next cell", 1, 112, 207, 1},
        {"another player's flag elsewhere, but not the local player", 0, 111, 207, 0},
        {"nobody", 4, 10, 10, 0},
    };
    for (const Case& c : cases) {
        // Silences the previous case, so the count covers this call alone.
        sfx_stop_all();
        map_lure_flag_sound(c.player, c.x, c.y);
        EXPECT_EQ(playing(150), c.plays) << c.what;
    }
    map_lure_flags[1].set = 0;
    sfx_stop_all();
    map_lure_flag_sound(1, 111, 207);
    EXPECT_EQ(playing(150), 1) << "a flag that is not set";
}

}  // namespace
