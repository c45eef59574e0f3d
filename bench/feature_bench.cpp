// The tick of the disc's level of spawners, every team's unit array full and
// the feature array full of features laid over the map (mines, traps, death
// traps, flingers, area traps), every frame a simulation step: the spawners
// scanning, the units walking into features and the features acting. Units
// that died and features that were used up are put back between ticks every
// 100 ticks. Figure: x_real_time (target >= 1000).
#include <benchmark/benchmark.h>

#include <array>

#include "bench_disc.h"
#include "bench_support.h"
#include "creatures/invention_effects.h"
#include "creatures/research.h"
#include "tools/pogdata/disc_features.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/map.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

int feature_count() {
    int n = 0;
    while (feature_array && n < feature_capacity && feature_array[n].cell_x != level_free_marker) ++n;
    return n;
}

bool plain_block(int x, int y) {
    for (int dy = -1; dy <= 2; ++dy)
        for (int dx = -1; dx <= 3; ++dx) {
            const int cx = x + dx, cy = y + dy;
            if (cx < 1 || cy < 1 || cx >= map_width - 1 || cy >= map_height - 1) return false;
            if (map_cells[map_row_offsets[cy] + cx] >= 20) return false;
        }
    return true;
}

// Lays features of the kinds below on a grid over the map until the array
// is full: a first grid, then the same grid shifted into its gaps (a laid
// feature is no plain ground, so no two overlap).
void fill_features() {
    static constexpr std::array<int, 13> kinds = {0, 1, 2, 3, 4, 12, 13, 14, 22, 25, 26, 33, 34};
    static constexpr int shifts[][2] = {{0, 0}, {2, 2}, {0, 2}, {2, 0}, {1, 1}, {3, 3}, {1, 3}, {3, 1}};
    std::size_t k = 0;
    for (const auto& shift : shifts) {
        for (int y = 2 + shift[1]; y < map_height - 3 && feature_count() < feature_capacity; y += 4) {
            for (int x = 2 + shift[0]; x < map_width - 4 && feature_count() < feature_capacity; x += 5) {
                if (!plain_block(x, y)) continue;
                invention_use_x = static_cast<std::int16_t>(x * 16);
                invention_use_y = static_cast<std::int16_t>(y * 16);
                map_probe_x = invention_use_x;
                map_probe_y = invention_use_y;
                if (!map_probe()) continue;
                invention_effects[static_cast<std::size_t>(kinds[k++ % kinds.size()])](4);
            }
        }
    }
}

void BM_tick_spawners_full_features(benchmark::State& state) {
    bench::Disc disc;
    bench::level_begin(disc_spawners_level - 1);
    int units = bench::fill_unit_arrays(false);
    fill_features();
    const int features = feature_count();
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
            if (++ticks % 100 == 0) {
                units = bench::fill_unit_arrays(false);
                fill_features();
            }
        });
    state.counters["units"] = units;
    state.counters["features"] = features;
    state.counters["feature_capacity"] = feature_capacity;
    bench::level_end();
}
BENCHMARK(BM_tick_spawners_full_features)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
