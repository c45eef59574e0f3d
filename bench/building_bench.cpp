// The buildings' share of a 60 Hz frame: the building pass of a tick and the
// health ticks of a turn over a full building array (every type of building
// occupied, breeding and standing at full health, and structures with their
// queues), as the fraction of a frame's 1/60 s they take.
#include <benchmark/benchmark.h>

#include <vector>

#include "creatures/building.h"
#include "creatures/building_tick.h"
#include "creatures/unit.h"
#include "network/cmd.h"
#include "network/net.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/stats.h"
#include "world/tick.h"

namespace {

constexpr int map_w = 128, map_h = 96;
constexpr int capacity = 64;

// Owns the storage behind the game's global map, unit and building pointers, so it must outlive
// every call of the passes being timed. The constructor points the globals at its vectors.
struct BuildingBenchWorld {
    // The spare rows below the map have cells and offsets too, so a lookup a little past the
    // bottom edge stays inside the storage.
    std::vector<std::uint16_t> cells = std::vector<std::uint16_t>((map_h + level_spare_rows) * map_w, 3);
    std::vector<std::int32_t> rows = std::vector<std::int32_t>(map_h + level_spare_rows);
    // One record more than the capacity, kept as the closing free marker.
    std::vector<Building> buildings = std::vector<Building>(capacity + 1);
    std::vector<std::vector<UnitRecord>> units = std::vector<std::vector<UnitRecord>>(4);

    BuildingBenchWorld() {
        // A cell's index is its row's offset plus x: row 2 starts at 256.
        for (int y = 0; y < map_h + level_spare_rows; ++y) rows[static_cast<std::size_t>(y)] = y * map_w;
        map_cells = cells.data();
        map_row_offsets = rows.data();
        map_width = map_w;
        map_height = map_h;
        map_width_px = map_w * 16;
        map_height_px = map_h * 16;
        map_cell_count = map_w * map_h;
        unit_capacity = 150;
        level_player_count = 4;
        level_player_present = {1, 1, 1, 1};
        for (int t = 0; t < 4; ++t) {
            units[static_cast<std::size_t>(t)].assign(unit_capacity + 1u, UnitRecord{});
            // The unit arrays hold no units: all 151 records of a team are marked free, the last
            // closing the array.
            for (UnitRecord& u : units[static_cast<std::size_t>(t)]) u.x = level_free_marker;
            unit_arrays[static_cast<std::size_t>(t)] = units[static_cast<std::size_t>(t)].data();
        }
        // All 65 records are marked free first; the loop below then overwrites 64, which leaves
        // the last one as the end that walks over the array stop at.
        for (Building& b : buildings) b.cell_x = level_free_marker;
        for (int i = 0; i < capacity; ++i) {
            Building& b = buildings[static_cast<std::size_t>(i)];
            b = Building{};
            // The last of each eight is a structure, 8 in all. Type 7 is still covered among the
            // buildings, by i = 17, though i = 7 is a structure.
            const bool structure = i % 8 == 7;
            const int type = i % 10;
            // An 8 by 8 grid, 14 cells apart across and 11 down. The last, i = 63, stands at 100,
            // 79, inside the 128 x 96 map.
            b.cell_x = static_cast<std::int16_t>(2 + (i % 8) * 14);
            b.cell_y = static_cast<std::int16_t>(2 + (i / 8) * 11);
            b.owner = static_cast<std::uint8_t>(i % 4);
            b.invention = 0xFF;
            b.causer = 4;
            b.output_period = 4;
            if (structure) {
                b.state = building_state_structure;
                b.type = static_cast<std::uint8_t>(i % 3);
                b.width = 3;
                b.height = 2;
                b.inside = {3, 3, 3, 3};
                b.total = 12;
            } else {
                b.state = building_state_building;
                b.type = static_cast<std::uint8_t>(type);
                b.width = building_type_width[static_cast<std::size_t>(type)];
                b.height = building_type_height[static_cast<std::size_t>(type)];
                b.capacity = building_type_capacity[static_cast<std::size_t>(type)];
                b.target_type = building_type_none;
                b.health = building_type_max_health[static_cast<std::size_t>(type)];
                // Breeders, and builders enough to stand against the decay.
                b.inside = {5, static_cast<std::uint8_t>(building_type_decay[static_cast<std::size_t>(type)] + 1), 1, 1};
            }
        }
        building_array = buildings.data();
        level_building_capacity = capacity;
        sim_step_due = 0xFF;
        net_local_player = 0;
        cmd_bscreen_open.fill(0);
        cmd_list_clear(cmd_outgoing.data(), 1);
        // Looked up after the clearing, so that it points into an empty list.
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        // A fixed seed, so that each new world starts from the same random sequence.
        sim_srand(1);
    }
    // The vectors are freed after this body, so the globals are cleared here and do not keep
    // pointing at freed memory.
    ~BuildingBenchWorld() {
        building_array = nullptr;
        unit_arrays.fill(nullptr);
        map_cells = nullptr;
        map_row_offsets = nullptr;
    }
};

// The world is built outside the timed loop and carries over from one iteration to the next. Each
// iteration runs a tick's building pass and a turn's timers together; emptying the orders is timed
// with them.
void BM_BuildingPassAndHealth(benchmark::State& state) {
    BuildingBenchWorld world;
    for (auto _ : state) {
        ++game_tick_count;
        stats_tick_buildings();
        building_turn_timers();
        // The turn's send empties the orders the births queued.
        cmd_list_clear(cmd_outgoing.data(), 1);
        // The births move on through the list, so the next free record is found again after each
        // clearing. Without both steps the orders would pile up over thousands of iterations.
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        benchmark::ClobberMemory();
    }
    // Counted after the run up to the first free record: 64 means the array was still full at the
    // end.
    int standing = 0;
    while (building_array[standing].cell_x != level_free_marker) ++standing;
    state.counters["buildings"] = standing;
    // 6000 x the time per tick in seconds: the percentage of one 60 Hz frame
    // (the target is below 0.1).
    state.counters["frame_percent"] = benchmark::Counter(static_cast<double>(state.iterations()) / 6000.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildingPassAndHealth)->Unit(benchmark::kMicrosecond);

}  // namespace
