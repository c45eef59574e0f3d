// Loading and setting up the disc's largest level, and tearing it down.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "platform/data.h"
#include "platform/pool.h"
#include "tools/pogdata/disc.h"
#include "network/net.h"
#include "world/level.h"

namespace {

// The largest level of the disc: file number 5, four players.
constexpr int largest_level_number = 4;

void use_disc() {
    const std::string root = disc_windows_root(std::filesystem::path(POG_TEST_DATA_DIR) / "disc");
    std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", root.c_str());
    std::snprintf(data_level_folder, sizeof data_level_folder, "%s\\LVL\\", root.c_str());
    level_number = largest_level_number;
    net_local_player = 0;
    net_player_count = 4;
    net_player_active = {1, 1, 1, 1};
}

void BM_LevelSetup(benchmark::State& state) {
    pool_init(pool_session_size, pool_session_rows);
    use_disc();
    for (auto _ : state) {
        level_setup();
        state.PauseTiming();
        level_teardown();
        state.ResumeTiming();
    }
    state.counters["cells"] = map_cell_count;
    pool_destroy();
}
BENCHMARK(BM_LevelSetup)->Unit(benchmark::kMillisecond);

void BM_LevelTeardown(benchmark::State& state) {
    pool_init(pool_session_size, pool_session_rows);
    use_disc();
    for (auto _ : state) {
        state.PauseTiming();
        level_setup();
        state.ResumeTiming();
        level_teardown();
    }
    pool_destroy();
}
BENCHMARK(BM_LevelTeardown)->Unit(benchmark::kMicrosecond);

}  // namespace
