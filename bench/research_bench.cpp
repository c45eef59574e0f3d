// The research and a blast as shares of a 60 Hz frame: the research tick of
// four teams with six researching slots each (every tick a step) beside a
// full building array, and a kind-8 blast over four full unit arrays of
// pogglets standing inside its rectangle.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/bench_support.h"
#include "creatures/building.h"
#include "creatures/research.h"
#include "creatures/research_tick.h"
#include "creatures/unit.h"
#include "interface/control.h"
#include "world/level.h"
#include "world/map.h"
#include "world/stats.h"

namespace {

// Times two passes over the same hand-made world: the research tick, and one blast across all unit
// arrays. Each benchmark builds its own ResearchBenchWorld, whose constructor points the game's
// globals at vectors and slot lists it owns and whose destructor clears those pointers. The timed
// lambdas work through the globals, while the reset lambdas write to the same storage through
// world, so their changes are seen by the next pass. The resets keep research from finishing and
// units from staying in the state a blast gave them.
constexpr int map_w = 128, map_h = 96;

struct ResearchBenchWorld {
    std::vector<std::uint16_t> cells = std::vector<std::uint16_t>((map_h + level_spare_rows) * map_w, 3);
    std::vector<std::int32_t> rows = std::vector<std::int32_t>(map_h + level_spare_rows);
    std::vector<Building> buildings = std::vector<Building>(65);
    std::array<std::vector<UnitRecord>, 4> units;
    // One slot more than invention_slot_count in each list; the loop below never fills it, so it
    // keeps its initial value.
    std::array<std::array<InventionSlot, invention_slot_count + 1>, 4> lists{};

    ResearchBenchWorld() {
        for (int y = 0; y < map_h + level_spare_rows; ++y) rows[static_cast<std::size_t>(y)] = y * map_w;
        map_cells = cells.data();
        map_row_offsets = rows.data();
        map_width = map_w;
        map_height = map_h;
        map_width_px = map_w * 16;
        map_height_px = map_h * 16;
        map_cell_count = map_w * map_h;
        level_player_count = 4;
        // Has to be set before the team loop, which sizes the arrays and places their end markers
        // by it.
        unit_capacity = 150;
        control_local_player = 0;
        for (std::size_t t = 0; t < 4; ++t) {
            units[t].assign(unit_capacity + 1u, UnitRecord{});
            for (int i = 0; i < unit_capacity; ++i) {
                UnitRecord& u = units[t][static_cast<std::size_t>(i)];
                // Rows of 30 units, 16 pixels apart, give x from 400 to 864 and y from 300 to 376.
                // The 4 pixel shift per team keeps units of different teams from standing on
                // exactly the same spot. The blast benchmark depends on these ranges.
                u.x = static_cast<std::int16_t>(400 + (i % 30) * 16);
                u.y = static_cast<std::int16_t>(300 + (i / 30) * 16 + static_cast<int>(t) * 4);
                u.team = static_cast<std::uint8_t>(t);
                u.class_byte = static_cast<std::uint8_t>(0x40 | (i & 3));
                u.state = static_cast<std::uint8_t>(i & 3);
                u.altitude = 16;
                u.health = 10;
                u.causer = 4;
                u.link = 0;
            }
            units[t][unit_capacity].x = level_free_marker;
            unit_arrays[t] = units[t].data();
        }
        for (std::size_t i = 0; i < buildings.size(); ++i) {
            Building& b = buildings[i];
            b = Building{};
            // The loop also visits the 65th element, which gets the end marker in place of a
            // column. The 64 real buildings stand in eight columns 14 cells apart and eight rows
            // 11 apart, the last at cell (100, 79).
            b.cell_x = i + 1 < buildings.size() ? static_cast<std::int16_t>(2 + (i % 8) * 14) : level_free_marker;
            b.cell_y = static_cast<std::int16_t>(2 + (i / 8) * 11);
            b.owner = static_cast<std::uint8_t>(i % 4);
            b.inside = {2, 2, 2, 4};
            // Owner and invention both follow i, and 4 and 6 are even, so teams 0 and 2 get only
            // inventions 0, 2 and 4, and teams 1 and 3 only 1, 3 and 5.
            b.invention = static_cast<std::uint8_t>(i % 6);
        }
        building_array = buildings.data();
        level_building_capacity = 64;
        for (std::size_t t = 0; t < 4; ++t) {
            for (int s = 0; s < invention_slot_count; ++s) {
                InventionSlot& slot = lists[t][static_cast<std::size_t>(s)];
                slot = InventionSlot{};
                slot.state = 1;
                slot.kind = static_cast<std::uint8_t>(s);
                // Far above the starting progress of 1, which is restored between frames, so a
                // slot is still researching on every pass.
                slot.target = 60000;
                slot.progress = 1;
                slot.charge_per_use = 4;
            }
            invention_slot_lists[t] = lists[t].data();
            // These totals must agree with the buildings above: each team owns 64 / 4 = 16 of
            // them, and with {2, 2, 2, 4} inside that makes 16 * 2 = 32 for the first three
            // classes and 16 * 4 = 64 for the last. Change both together.
            team_class_occupants[t] = {32, 32, 32, 64};
            team_damaged_class_occupants[t] = {0, 0, 0, 0};
        }
    }
    ~ResearchBenchWorld() {
        building_array = nullptr;
        unit_arrays.fill(nullptr);
        invention_slot_lists.fill(nullptr);
        map_cells = nullptr;
        map_row_offsets = nullptr;
    }
};

void BM_ResearchTickFourTeams(benchmark::State& state) {
    ResearchBenchWorld world;
    bench::per_frame(
        state, [] { invention_research_tick(); },
        [&] {
            for (std::size_t t = 0; t < 4; ++t) {
                // Refilled for every pass so that what one tick spends does not leave less for the
                // next.
                invention_research_pool[t] = 1000;
                stats_value_d[t] = 1000;
                for (int s = 0; s < invention_slot_count; ++s) world.lists[t][static_cast<std::size_t>(s)].progress = 1;
            }
        });
}
BENCHMARK(BM_ResearchTickFourTeams)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BlastFarOverFourArrays(benchmark::State& state) {
    ResearchBenchWorld world;
    invention_use_x = 640;
    invention_use_y = 380;
    bench::per_frame(
        state,
        [] {
            // With the use point at (640, 380) the rectangle runs from 320 to 960 across and from
            // 180 to 580 down, which takes in every unit position of all four teams.
            // unit_blast_rect() is not passed the rectangle, so it is set first.
            map_query_rect.x0 = static_cast<std::int16_t>(invention_use_x - 320);
            map_query_rect.x1 = static_cast<std::int16_t>(invention_use_x + 320);
            map_query_rect.y0 = static_cast<std::int16_t>(invention_use_y - 200);
            map_query_rect.y1 = static_cast<std::int16_t>(invention_use_y + 200);
            unit_blast_rect(0);
        },
        [&] {
            for (std::size_t t = 0; t < 4; ++t)
                for (int i = 0; i < unit_capacity; ++i) world.units[t][static_cast<std::size_t>(i)].state = 0;
        });
}
BENCHMARK(BM_BlastFarOverFourArrays)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
