// The thing pass on the disc's largest level with its pool full of things of
// many types, against a copy of the pool's bytes as the reference measured in
// the same run; the pass's share of a 60 Hz frame is reported.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/drive.h"
#include "host/host.h"
#include "things/thing.h"
#include "things/thing_critter.h"
#include "things/thing_spawn.h"
#include "things/thing_update.h"
#include "world/level.h"
#include "world/map.h"
#include "world/tick.h"

namespace {

constexpr int largest_level = 4;

// Fills every free slot with a mix of long-lived and short-lived things on
// open ground: critters, walkers, markers, ambient objects, pieces, mines,
// remains, puffs and blast pieces.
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

struct FullPool {
    std::vector<Thing> snapshot;
    FullPool() {
        host_set_backend(HostBackend::headless);
        const std::string disc = std::string(POG_TEST_DATA_DIR) + "/disc";
        drive_open(disc.c_str());
        drive_level_begin(largest_level, 1);
        fill_pool();
        snapshot.assign(thing_pool, thing_pool + thing_capacity + 1);
        sim_step_due = 1;
    }
    ~FullPool() {
        drive_level_end();
        drive_close();
    }
    void restore() { std::memcpy(thing_pool, snapshot.data(), snapshot.size() * sizeof(Thing)); }
};

void BM_ThingPassFullPool(benchmark::State& state) {
    FullPool pool;
    int live = 0;
    for (auto _ : state) {
        pool.restore();
        thing_update_all();
        live = thing_live_count_last;
    }
    state.counters["things"] = live;
    // Seconds per pass over a 60 Hz frame's seconds, in percent.
    state.counters["frame_share_pct"] = benchmark::Counter(static_cast<double>(state.iterations()) / 6000.0,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThingPassFullPool)->Unit(benchmark::kMicrosecond);

// The reference: the pool's bytes copied back, as each measured pass does.
void BM_ThingPoolCopy(benchmark::State& state) {
    FullPool pool;
    for (auto _ : state) {
        pool.restore();
        benchmark::DoNotOptimize(thing_pool);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ThingPoolCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
