// The single-player edition plays the disc's meeting level the same way twice
// from the same seed: the world hash at every 1,000th frame is alike, and
// another seed gives another world.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "network/net.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

constexpr std::uint16_t meeting_level = 6;  // LEVEL007
constexpr int frames = 5000;

struct MeetingRunSolo : ::testing::Test {
    ScopedPool pool{pool_session_size, pool_session_rows};
    void SetUp() override {
        const std::string root = disc_windows_root(std::string(POG_TEST_DATA_DIR) + "/disc");
        std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", root.c_str());
        std::snprintf(data_level_folder, sizeof data_level_folder, "%s\\LVL\\", root.c_str());
        net_player_count = 1;
        net_player_active = {1, 0, 0, 0};
        speed_frames_per_step = 1;  // a step every frame
    }
    void TearDown() override {
        if (session_in_level) level_end();
        net_player_active = {1, 0, 0, 0};
        sim_fixed_seed = sim_default_seed;
        pal_current = nullptr;  // it lived in the fixture's pool
        data_main_folder[0] = 0;
        data_level_folder[0] = 0;
    }
    // The world hash every 1,000 frames of a run from seed.
    std::vector<std::uint64_t> run(std::uint32_t seed) {
        level_number = meeting_level;
        sim_fixed_seed = seed;
        level_start();
        std::vector<std::uint64_t> hashes;
        for (int f = 1; f <= frames && session_in_level; ++f) {
            game_frame_step();
            if (f % 1000 == 0) hashes.push_back(world_hash());
        }
        EXPECT_EQ(game_frame_total, static_cast<std::uint32_t>(frames));
        level_end();
        return hashes;
    }
};

}  // namespace

TEST_F(MeetingRunSolo, TheSameSeedTwiceGivesTheSameWorldAtEveryThousandthFrame) {
    const auto first = run(1);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(frames / 1000));
    EXPECT_EQ(run(1), first);
    EXPECT_NE(run(2).back(), first.back());
}
