// The tick of the disc's largest level with every team's unit array full of
// walking pogglets, against the same tick with no pogglets at all: ticks per
// second as a multiple of real time (60 ticks a second) and the share of a
// 60 Hz frame one tick takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "creatures/unit.h"
#include "creatures/unit_index.h"
#include "driver/drive.h"
#include "driver/drive_units.h"
#include "host/host.h"
#include "things/thing.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

constexpr int largest_level = 4;
constexpr int meeting_level = 6;  // where two tribes' soldiers meet

// Where the benchmark sets its walkers down: the whole map, or a square of
// side pixels about the middle of the map; and whether half of them are
// soldiers (else the four classes in turn).
struct Placement {
    int side = 0;  // 0: the whole map
    bool half_soldiers = false;
};

// Every team's array filled to its maximum with walkers on plain ground,
// from a generator of the benchmark's own.
std::vector<std::vector<UnitRecord>> fill_arrays(const Placement& at) {
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    };
    std::vector<std::vector<UnitRecord>> full;
    for (int t = 0; t < level_player_count && t < unit_team_count; ++t) {
        UnitRecord* a = unit_arrays[static_cast<std::size_t>(t)];
        for (std::uint32_t i = 0; i < unit_capacity; ++i) {
            UnitRecord u{};
            const int w = at.side ? std::min(at.side, map_width_px - 64) : map_width_px - 64;
            const int h = at.side ? std::min(at.side, map_height_px - 64) : map_height_px - 64;
            const int x0 = at.side ? (map_width_px - w) / 2 : 32, y0 = at.side ? (map_height_px - h) / 2 : 32;
            for (int tries = 0; tries < 1000; ++tries) {
                u.x = static_cast<std::int16_t>(x0 + next() % w);
                u.y = static_cast<std::int16_t>(y0 + next() % h);
                map_probe_x = static_cast<std::int16_t>(u.x + 8);
                map_probe_y = static_cast<std::int16_t>(u.y + 15);
                if (map_probe() && map_probe_tile <= 39) break;
            }
            // Half soldiers: every other slot, the breeders, builders and
            // scientists in turn between.
            static constexpr int others[3] = {0, 1, 3};
            const int k = !at.half_soldiers ? static_cast<int>(i % 4) : i % 2 ? 2 : others[i / 2 % 3];
            u.class_byte = static_cast<std::uint8_t>(unit_class_high | k);
            u.state = static_cast<std::uint8_t>(k);
            u.team = static_cast<std::uint8_t>(t);
            u.facing = static_cast<std::uint8_t>(next() % 4);
            u.walk_countdown = static_cast<std::int16_t>(next() % 80);
            u.gait = 4;
            u.altitude = 16;
            u.health = 10;
            u.causer = 4;
            u.serial = unit_serial_next++;
            u.link = thing_capacity;
            u.shift_period = static_cast<std::uint8_t>(2 + next() % 8);
            a[i] = u;
        }
        a[unit_capacity].x = level_free_marker;
        full.emplace_back(a, a + unit_capacity + 1);
    }
    return full;
}

void restore(const std::vector<std::vector<UnitRecord>>& full) {
    for (std::size_t t = 0; t < full.size(); ++t) std::copy(full[t].begin(), full[t].end(), unit_arrays[t]);
}

void run_ticks(benchmark::State& state, bool units, int level = largest_level, Placement at = {}) {
    host_set_backend(HostBackend::headless);
    const std::string disc = std::string(POG_TEST_DATA_DIR) + "/disc";
    drive_open(disc.c_str());
    drive_units_level_begin(level, 1);
    std::vector<std::vector<UnitRecord>> full;
    if (units) {
        full = fill_arrays(at);
    } else {
        for (int t = 0; t < unit_team_count; ++t)
            if (unit_arrays[static_cast<std::size_t>(t)]) unit_arrays[static_cast<std::size_t>(t)][0].x = level_free_marker;
    }
    std::int64_t n = 0;
    std::chrono::steady_clock::duration ticking{};
    for (auto _ : state) {
        // Walkers leave the arrays (into buildings, into water): refill them
        // now and then so that the arrays stay about full.
        if (units && (++n & 63) == 0) {
            state.PauseTiming();
            restore(full);
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        game_tick();
        ticking += std::chrono::steady_clock::now() - t0;
        ++game_frame_counter;
        if (sim_step_due) ++game_tick_count;
    }
    // One tick against the sixtieth of a second a tick lasts in real time:
    // the multiple of real time, and the percentage of a 60 Hz frame.
    const double per_tick = std::chrono::duration<double>(ticking).count() / static_cast<double>(state.iterations());
    state.counters["x_real_time"] = per_tick > 0 ? (1.0 / 60.0) / per_tick : 0.0;
    state.counters["pct_of_60Hz_frame"] = per_tick * 60.0 * 100.0;
    std::int64_t total = 0;
    for (int t = 0; t < unit_team_count; ++t) total += game_team_unit_count[static_cast<std::size_t>(t)];
    state.counters["units"] = static_cast<double>(total);
    drive_level_end();
    drive_close();
}

void BM_UnitTickFullArrays(benchmark::State& state) { run_ticks(state, true); }
void BM_UnitTickNoUnits(benchmark::State& state) { run_ticks(state, false); }
// The same with the soldiers' searches scanning every unit, without the
// unit index.
void BM_UnitTickFullArraysScanning(benchmark::State& state) {
    unit_index_enabled = false;
    run_ticks(state, true);
    unit_index_enabled = true;
}

// The meeting level with every array full in a square of 256 pixels about
// the middle, half the pogglets soldiers: every soldier has enemies within
// its reach.
void BM_UnitTickMeetingSoldiersInReach(benchmark::State& state) {
    run_ticks(state, true, meeting_level, Placement{256, true});
}
void BM_UnitTickMeetingNoUnits(benchmark::State& state) { run_ticks(state, false, meeting_level); }

BENCHMARK(BM_UnitTickNoUnits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnitTickMeetingNoUnits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnitTickMeetingSoldiersInReach)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnitTickFullArrays)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnitTickFullArraysScanning)->Unit(benchmark::kMicrosecond);

}  // namespace
