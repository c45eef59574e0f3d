// Starting and ending the disc's largest level as the session does it, with
// every team of the level in play: the whole level start (the loading screen,
// the set-up, the palettes and fade, the world's start, the block animations,
// the play geometry, the synchronisation) and the whole level end (fade-out,
// teardown). Each as a share of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include "bench_disc.h"
#include "bench_support.h"
#include "world/level.h"

namespace {

void BM_level_start_largest(benchmark::State& state) {
    bench::Disc disc;
    const int level = bench::disc_largest_level();
    bool started = false;
    bench::per_frame(
        state, [&] { bench::level_begin(level); },
        [&] {
            if (started) bench::level_end();
            started = true;
        });
    if (started) bench::level_end();
    state.counters["level"] = level;
    state.counters["cells"] = map_cell_count;
}
BENCHMARK(BM_level_start_largest)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_level_end_largest(benchmark::State& state) {
    bench::Disc disc;
    const int level = bench::disc_largest_level();
    bench::per_frame(
        state, [] { bench::level_end(); }, [&] { bench::level_begin(level); });
    state.counters["level"] = level;
}
BENCHMARK(BM_level_end_largest)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
