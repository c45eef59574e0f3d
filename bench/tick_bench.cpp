// Frames per second of the headless level driver on the largest level of the
// disc, every frame one simulation step: the whole frame step (the tick, the
// drawing and the presentation), and the tick alone.
#include <benchmark/benchmark.h>

#include <string>

#include "driver/drive.h"
#include "host/host.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

constexpr int largest_level = 4;

void BM_LevelFrames(benchmark::State& state) {
    host_set_backend(HostBackend::headless);
    const std::string disc = std::string(POG_TEST_DATA_DIR) + "/disc";
    drive_open(disc.c_str());
    drive_level_begin(largest_level, 1);
    for (auto _ : state) benchmark::DoNotOptimize(drive_frame());
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    drive_level_end();
    drive_close();
}
BENCHMARK(BM_LevelFrames)->Unit(benchmark::kMicrosecond);

void BM_LevelTicks(benchmark::State& state) {
    host_set_backend(HostBackend::headless);
    const std::string disc = std::string(POG_TEST_DATA_DIR) + "/disc";
    drive_open(disc.c_str());
    drive_level_begin(largest_level, 1);
    for (auto _ : state) {
        game_tick();
        ++game_frame_counter;
        if (sim_step_due) ++game_tick_count;
        benchmark::DoNotOptimize(session_frame_checks());
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    drive_level_end();
    drive_close();
}
BENCHMARK(BM_LevelTicks)->Unit(benchmark::kMicrosecond);

}  // namespace
