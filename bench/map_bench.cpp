// The tile map's hot queries on a 256 x 256 map of its own, each as a share of
// a 60 Hz frame: 600 probes of pixel points (one for every unit of four full
// arrays) and one nearest-unit search over a team of 1000.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"

#include "creatures/unit.h"
#include "world/level.h"
#include "world/map.h"

namespace {

// Points the map and unit globals at vectors it owns: 256 x 256 cells and one team of 1000 units.
// Each benchmark builds one before its timed loop, so the set-up stays out of the figure. Only one
// may be alive at a time, since a second would take over the same globals.
struct FullMap {
    static constexpr int w = 256;
    static constexpr int h = 256;
    static constexpr int units = 1000;
    std::vector<std::uint16_t> cells;
    std::vector<std::int32_t> offsets;
    std::vector<UnitRecord> team;

    FullMap()
        : cells(static_cast<std::size_t>((h + level_spare_rows) * w) + 1),
          offsets(static_cast<std::size_t>(h + level_spare_rows)),
          team(static_cast<std::size_t>(units + 1)) {
        for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<std::uint16_t>(i % 360);
        for (int y = 0; y < h + level_spare_rows; ++y) offsets[static_cast<std::size_t>(y)] = y * w;
        map_cells = cells.data();
        map_row_offsets = offsets.data();
        map_width = w;
        map_height = h;
        map_width_px = w * 16;
        map_height_px = h * 16;
        map_cell_count = w * h;
        std::uint32_t seed = 7;
        for (int i = 0; i < units; ++i) {
            seed = seed * 1103515245u + 12345u;
            UnitRecord& u = team[static_cast<std::size_t>(i)];
            u = UnitRecord{};
            // The shifts drop the generator's weak low bits. Both positions run from 0 to 4079,
            // which fits the 16-bit fields.
            u.x = static_cast<std::int16_t>((seed >> 8) % (w * 16 - 16));
            u.y = static_cast<std::int16_t>((seed >> 20) % (h * 16 - 16));
            u.state = static_cast<std::uint8_t>(i % 4);
            u.class_byte = static_cast<std::uint8_t>(0x40 | (i % 4));
        }
        // The spare record after the 1000 carries the free marker, so even a full array ends in
        // one.
        team[units].x = level_free_marker;
        level_player_count = 1;
        unit_capacity = units;
        unit_arrays[0] = team.data();
    }
    // The body runs before the vectors are freed, so these globals never point at released memory.
    ~FullMap() {
        unit_arrays[0] = nullptr;
        map_cells = nullptr;
        map_row_offsets = nullptr;
    }
};

void BM_MapProbe600(benchmark::State& state) {
    FullMap map;
    std::uint32_t seed = 1;
    std::uint32_t sum = 0;
    bench::per_frame(state, [&] {
        for (int i = 0; i < 600; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Points over the map and a margin around it.
            map_probe_x = static_cast<std::int16_t>(static_cast<int>((seed >> 4) % (FullMap::w * 16 + 64)) - 32);
            map_probe_y = static_cast<std::int16_t>(static_cast<int>((seed >> 18) % (FullMap::h * 16 + 64)) - 32);
            // Adding up the tiles gives the probes a used result, so the compiler cannot drop
            // them.
            if (map_probe()) sum += map_probe_tile;
        }
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(BM_MapProbe600)->UseManualTime();

void BM_MapNearestUnit(benchmark::State& state) {
    FullMap map;
    std::uint32_t seed = 3;
    bench::per_frame(state, [&] {
        seed = seed * 1103515245u + 12345u;
        const auto x = static_cast<std::int16_t>((seed >> 8) % (FullMap::w * 16));
        const auto y = static_cast<std::int16_t>((seed >> 20) % (FullMap::h * 16));
        // The seed's low two bits go up by one each step, so the first argument cycles: from seed
        // 3 the calls get 0, 1, 2, 3, 0.
        benchmark::DoNotOptimize(map_nearest_unit_with_role(static_cast<std::uint8_t>(seed % 4), 0, x, y));
    });
}
BENCHMARK(BM_MapNearestUnit)->UseManualTime();

}  // namespace
