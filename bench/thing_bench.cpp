// The thing pass on the disc's largest level with its pool full of things of
// many types (critters of both variants, walkers, ambient objects, pieces,
// remains, puffs, blast pieces, spreaders, lure objects): its share of a 60 Hz
// frame. The pool is put back between passes, untimed, so that every pass
// meets the same full pool.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_disc.h"
#include "bench_support.h"
#include "things/thing.h"
#include "things/thing_critter.h"
#include "things/thing_spawn.h"
#include "things/thing_update.h"
#include "world/level.h"
#include "world/map.h"
#include "world/tick.h"

namespace {

// Fills every free slot with the mix, on open ground over the whole map.
void fill_pool() {
    int n = 0;
    for (int y = 2; y < map_height - 2 && n < thing_capacity; ++y)
        for (int x = 2; x < map_width - 2 && n < thing_capacity; ++x) {
            if (map_cells[map_row_offsets[y] + x] > 39) continue;
            const int px = x * 16, py = y * 16;
            switch (n++ % 10) {
            case 0: thing_critter_spawn(0, x, y, 1); break;
            case 1: thing_critter_spawn(1, x, y, 3); break;
            case 2: thing_spawn(25, px, py, 276, 3, 0, 4, 1, -16, 0, 0); break;
            case 3: thing_spawn(86, px, py, 395, 0, 0, 4, 1, 16, 0, 0); break;
            case 4: thing_spawn(83, px, py, 425, 0, 0, 4, 0, -1, 0, 0); break;
            case 5: thing_spawn(33, px, py, 60, 0, 250, 4, 0, 16, 0, 0); break;
            case 6: thing_spawn(31, px, py, 250, 0, 0, 4, 1, 16, 0, 0); break;
            case 7: thing_spawn(37, px, py, 76, 0, 0, 4, 1, 16, 0, 0); break;
            case 8: thing_spawn(65, px, py, 269, 0, 0, 4, 1, 16, 0, 0); break;
            default: thing_spawn(60, px, py, 380, 0, 0, 4, 0, 0, 0, py); break;
            }
        }
}

void BM_thing_pass_full_pool_largest(benchmark::State& state) {
    bench::Disc disc;
    bench::level_begin(bench::disc_largest_level());
    fill_pool();
    const std::vector<Thing> full(thing_pool, thing_pool + thing_capacity + 1);
    sim_step_due = 1;
    bench::per_frame(
        state, [] { thing_update_all(); },
        [&] { std::memcpy(thing_pool, full.data(), full.size() * sizeof(Thing)); });
    state.counters["things"] = thing_live_count_last;
    bench::level_end();
}
BENCHMARK(BM_thing_pass_full_pool_largest)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
