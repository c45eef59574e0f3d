// The play field's pointer with the hand tool held down over a crowded map:
// a full thing pool, two full teams, every building slot in use and all 64
// feedback markers taken, so every pick-up scan runs to its end and no order
// finds a marker. One iteration is one frame of the local pointer; the figure
// is its share of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "creatures/building.h"
#include "creatures/unit.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "interface/panel.h"
#include "interface/pointer.h"
#include "network/cmd.h"
#include "network/marker.h"
#include "network/turn.h"
#include "things/object.h"
#include "things/thing.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/map.h"
#include "world/session.h"
#include "world/stats.h"
#include "world/tick.h"

namespace {

// Builds a complete small world in memory and times pointer_playfield() on it. The constructor
// fills vectors owned by Crowd and aims the game's global pointers, capacities and control state
// at them, so the timed call, which takes no arguments, finds its input through those globals.
// Between frames, between() takes back what the last press left behind, and the destructor
// detaches the globals again. The vectors must therefore keep their size, and the Crowd must stay
// alive, for as long as the benchmark runs.
struct Crowd {
    static constexpr int width = 128, height = 96, per_team = 400, n_things = 1000, n_buildings = 64;
    std::vector<std::uint16_t> cells = std::vector<std::uint16_t>((height + level_spare_rows) * width, 4);
    std::vector<std::int32_t> rows = std::vector<std::int32_t>(height + level_spare_rows);
    // One element more than n_things: the extra one holds the end marker. The unit, building,
    // object and feature arrays are sized in the same way, and the published capacities leave that
    // element out.
    std::vector<Thing> things = std::vector<Thing>(n_things + 1);
    std::vector<UnitRecord> units[2];
    std::vector<Building> buildings = std::vector<Building>(n_buildings + 1);
    std::vector<SpecialObject> objects = std::vector<SpecialObject>(17);
    std::vector<MapFeature> features = std::vector<MapFeature>(9);
    std::uint32_t seed = 5;

    // Gives a number from 0 to n - 1; n must be above zero because it is the divisor. The seed
    // starts at the same value in every Crowd, so each run gets the same layout and timings stay
    // comparable. The shift drops the low bits, which repeat quickly in a generator of this kind.
    int next(int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    }

    Crowd() {
        // Offsets count cells, not bytes: row 3 starts at 3 * 128 = 384. The spare rows below the
        // map get offsets too, matching the extra rows allocated in cells.
        for (int y = 0; y < height + level_spare_rows; ++y) rows[static_cast<std::size_t>(y)] = y * width;
        map_cells = cells.data();
        map_row_offsets = rows.data();
        map_width = width;
        map_height = height;
        map_width_px = width * 16;
        map_height_px = height * 16;
        map_cell_count = width * height;
        // The pointer's corner of the map (the first 16 x 16 cells) is kept
        // clear, so every scan looks at everything and takes nothing; the
        // ground there is a building tile the hand cannot lift.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) cells[static_cast<std::size_t>(y * width + x)] = 500;
        // Pixel positions start at 300, beyond the clear corner, which ends at 16 * 16 = 256. The
        // spans used below keep the far side on the map as well: x reaches at most 1799 of 2048
        // and y at most 1399 of 1536.
        const auto away = [this](int span) { return static_cast<std::int16_t>(300 + next(span)); };
        for (int i = 0; i < n_things; ++i) {
            Thing& t = things[static_cast<std::size_t>(i)];
            t = {};
            t.active = 1;
            t.type = static_cast<std::uint8_t>(22 + next(60));
            t.x = away(1500);
            t.y = away(1100);
            t.owner = 4;
            t.serial = static_cast<std::uint32_t>(i + 1);
        }
        // Ends the pool: a scan that goes by the marker instead of thing_capacity stops here.
        things[n_things] = {};
        things[n_things].x = level_free_marker;
        thing_pool = things.data();
        thing_capacity = n_things;
        level_player_count = 2;
        unit_capacity = per_team;
        for (int t = 0; t < 2; ++t) {
            units[t].assign(per_team + 1, UnitRecord{});
            for (int i = 0; i < per_team; ++i) {
                UnitRecord& u = units[t][static_cast<std::size_t>(i)];
                u.x = away(1500);
                u.y = away(1100);
                u.team = static_cast<std::uint8_t>(t);
                u.class_byte = static_cast<std::uint8_t>(0x40 | (i & 3));
                u.health = 10;
                // Serials start at 1 in each team, so the same serial occurs in both and only the
                // team tells such units apart.
                u.serial = static_cast<std::uint16_t>(i + 1);
            }
            units[t][per_team].x = level_free_marker;
            unit_arrays[static_cast<std::size_t>(t)] = units[t].data();
        }
        for (int i = 0; i < n_buildings; ++i) {
            Building& b = buildings[static_cast<std::size_t>(i)];
            b = {};
            // Sixteen buildings to a row, six cells apart and three wide, so they never overlap.
            // Building 17 lands in column 1, row 1, at cell (26, 26); the last column starts at
            // cell 110 and still fits in the width of 128.
            b.cell_x = static_cast<std::int16_t>(20 + (i % 16) * 6);
            b.cell_y = static_cast<std::int16_t>(20 + (i / 16) * 6);
            b.width = b.height = 3;
            b.owner = static_cast<std::uint8_t>(i & 1);
        }
        buildings[n_buildings].cell_x = level_free_marker;
        building_array = buildings.data();
        level_building_capacity = n_buildings;
        // Every entry gets the marker, not just the last, so this pool is empty, as is the feature
        // array below.
        for (SpecialObject& o : objects) o = {}, o.x = level_free_marker;
        object_pool = objects.data();
        object_max = 16;
        for (MapFeature& f : features) f = {}, f.cell_x = level_free_marker;
        feature_array = features.data();
        feature_capacity = 8;
        for (FeedbackMarker& m : feedback_markers) m = {}, m.state = 0;
        level_player_present.fill(0);
        level_player_present[0] = level_player_present[1] = 1;
        stats_energy.fill(100000);
        control_local_player = control_cur_player = 0;
        control_table[0] = {};
        control_current = &control_table[0];
        PlayerControl& c = control_table[0];
        c.tool = 5;
        c.selected_slot = 6;
        c.panel_side = 2;
        c.view_w = 640;
        c.view_h = 480;
        // Pixel 100 is in cell 6 (100 / 16), well inside the clear corner. Moving the pointer past
        // pixel 255 would put it among the things and units.
        c.pointer_x = c.map_x = 100;
        c.pointer_y = c.map_y = 100;
        c.buttons = 1;
        panel_dock_rects[2] = {0, 400, 640, 32};
        game_input_enabled = 1;
        turn_period = 4;
        hand_reset();
    }
    // Runs before the member vectors are freed, so none of the pointers reset here outlives its
    // storage.
    ~Crowd() {
        thing_pool = nullptr;
        thing_capacity = 0;
        unit_arrays.fill(nullptr);
        building_array = nullptr;
        level_building_capacity = 0;
        object_pool = nullptr;
        object_max = 0;
        feature_array = nullptr;
        feature_capacity = 0;
        map_cells = nullptr;
        map_row_offsets = nullptr;
        level_player_count = 0;
        feedback_markers.fill(FeedbackMarker{});
        hand_reset();
    }
    // Each frame starts as a fresh press: the hand tries again.
    void between() {
        // The list is emptied before the next free slot is looked up; the other way round, the
        // slot would be chosen from the old frame's orders.
        cmd_list_clear(cmd_outgoing.data(), 1);
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        hand_press_frames[0] = 0;
        control_table[0].click_latch = 0;
    }
};

void BM_pointer_hand_over_a_crowd(benchmark::State& state) {
    Crowd crowd;
    bench::per_frame(
        state, [] { pointer_playfield(); }, [&crowd] { crowd.between(); });
    // Read once after per_frame returns; it is not an average over the iterations.
    state.counters["orders"] = cmd_outgoing_count;
}
BENCHMARK(BM_pointer_hand_over_a_crowd)->UseManualTime();

}  // namespace
