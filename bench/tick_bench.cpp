// The headless level driver on the disc's largest level, every team of the
// level in play, every frame a simulation step, each frame standing for one
// 60 Hz frame of play (x_real_time):
// - whole frames, drawing on (target: x_real_time >= 300);
// - the tick alone with every unit array full (the simulation's own cost
//   once the units act).
#include <benchmark/benchmark.h>

#include "bench_disc.h"
#include "bench_support.h"
#include "driver/drive.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

void BM_driver_frames_largest(benchmark::State& state) {
    bench::Disc disc;
    const int level = bench::disc_largest_level();
    bench::level_begin(level);
    bench::against_real_time(state, [] { benchmark::DoNotOptimize(drive_frame()); });
    state.counters["level"] = level;
    bench::level_end();
}
BENCHMARK(BM_driver_frames_largest)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_tick_full_unit_arrays_largest(benchmark::State& state) {
    bench::Disc disc;
    const int level = bench::disc_largest_level();
    bench::level_begin(level);
    int units = bench::fill_unit_arrays(false);
    int ticks = 0;
    bench::against_real_time(
        state,
        [] {
            game_tick();
            ++game_frame_counter;
            if (sim_step_due) ++game_tick_count;
            benchmark::DoNotOptimize(session_frame_checks());
        },
        [&] {
            // Units that died are replaced every 100 ticks, between ticks.
            if (++ticks % 100 == 0) units = bench::fill_unit_arrays(false);
        });
    state.counters["level"] = level;
    state.counters["units"] = units;
    bench::level_end();
}
BENCHMARK(BM_tick_full_unit_arrays_largest)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
