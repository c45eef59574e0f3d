// Whole frames of a running level as the game makes them: the frame step (the
// tick, the drawing, the pointer, the presentation to the headless display) at
// 640 x 480 without pixel doubling, every team of the level in play, every
// frame a simulation step. Each as a share of a 60 Hz frame:
// - every level of the disc, so that the dearest shows among them;
// - the dearest of the levels with room for 600 units, every unit array full
//   and all 600 units inside the play view (target: pct_60hz <= 2);
// - the largest level at 320 x 240.
#include <benchmark/benchmark.h>

#include "bench_disc.h"
#include "bench_support.h"
#include "driver/drive.h"
#include "platform/dd.h"

namespace {

// Past the level's fade-in before timing.
void settle() {
    for (int f = 0; f < 60; ++f) drive_frame();
}

void BM_frame_640x480(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    bench::Disc disc;
    if (level >= bench::disc_level_count()) {
        state.SkipWithError("no such level on the disc");
        return;
    }
    bench::level_begin(level);
    settle();
    bench::per_frame(state, [] { benchmark::DoNotOptimize(drive_frame()); });
    bench::level_end();
}
BENCHMARK(BM_frame_640x480)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_frame_640x480_dearest_600_units_in_view(benchmark::State& state) {
    bench::Disc disc;
    const int level = bench::disc_dearest_level(600);
    if (level < 0) {
        state.SkipWithError("no level of the disc holds 600 units");
        return;
    }
    bench::level_begin(level);
    settle();
    int units = bench::fill_unit_arrays(true);
    int frames = 0;
    bench::per_frame(
        state, [] { benchmark::DoNotOptimize(drive_frame()); },
        [&] {
            // Units walk off and die: every 100 frames the arrays are filled
            // and the units put back into the view, between frames.
            if (++frames % 100 == 0) units = bench::fill_unit_arrays(true);
        });
    state.counters["level"] = level;
    state.counters["units"] = units;
    bench::level_end();
}
BENCHMARK(BM_frame_640x480_dearest_600_units_in_view)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_frame_320x240_largest(benchmark::State& state) {
    bench::Disc disc;
    const int level = bench::disc_largest_level();
    bench::level_begin(level);
    dd_toggle_resolution();
    view_set_geometry();
    settle();
    bench::per_frame(state, [] { benchmark::DoNotOptimize(drive_frame()); });
    state.counters["level"] = level;
    dd_toggle_resolution();
    bench::level_end();
}
BENCHMARK(BM_frame_320x240_largest)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
