// The simulation's vector forms against its plain ones. Machines with and
// without the vector instructions play one game in lockstep, so a level
// ticked with the vector forms turned off must give the same world, tick
// after tick: the largest level with every unit array full, and the level of
// spawners with its units and a field of features laid over it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "creatures/invention_effects.h"
#include "creatures/research.h"
#include "driver/drive.h"
#include "driver/drive_units.h"
#include "host/host.h"
#include "platform/cpu.h"
#include "tools/pogdata/disc_features.h"
#include "world/feature.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/map.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

constexpr int largest_level = 4;

// Mines, traps, flingers and area traps laid on a grid of plain ground.
void lay_features() {
    static constexpr std::array<int, 8> kinds = {0, 1, 2, 12, 13, 22, 25, 33};
    std::size_t k = 0;
    for (int y = 3; y < map_height - 4; y += 6)
        for (int x = 3; x < map_width - 5; x += 7) {
            if (map_cells[map_row_offsets[y] + x] >= 20) continue;
            invention_use_x = static_cast<std::int16_t>(x * 16);
            invention_use_y = static_cast<std::int16_t>(y * 16);
            invention_effects[static_cast<std::size_t>(kinds[k++ % kinds.size()])](4);
        }
}

// The world's hash every 20 ticks of a level ticked headless, its arrays
// filled (and its features laid) at the start.
std::vector<std::uint64_t> hashes(int level, bool features, bool vector_forms) {
    cpu_vector_forms = vector_forms;
    drive_units_level_begin(level, 7);
    drive_units_fill_arrays(11);
    if (features) lay_features();
    std::vector<std::uint64_t> out;
    for (int t = 1; t <= 400; ++t) {
        game_tick();
        ++game_frame_counter;
        if (sim_step_due) ++game_tick_count;
        if (t % 20 == 0) out.push_back(world_hash());
    }
    drive_level_end();
    cpu_vector_forms = true;
    return out;
}

}  // namespace

TEST(VectorForms, TheTickGivesTheSameWorldWithAndWithoutThem) {
    host_set_backend(HostBackend::headless);
    const std::string disc = std::string(POG_TEST_DATA_DIR) + "/disc";
    drive_open(disc.c_str());
    for (const auto& [level, features] : {std::pair{largest_level, false}, std::pair{disc_spawners_level - 1, true}}) {
        SCOPED_TRACE(level);
        const std::vector<std::uint64_t> vector = hashes(level, features, true);
        const std::vector<std::uint64_t> plain = hashes(level, features, false);
        EXPECT_EQ(vector, plain);
        // The run is a real one: the world moves between the hashes.
        ASSERT_EQ(vector.size(), 20u);
        EXPECT_NE(vector.front(), vector.back());
    }
    drive_close();
}
