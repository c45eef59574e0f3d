// The building screen's share of a 60 Hz frame, drawn over a running level of
// the disc at 640 x 480: the screen with a token for every one of a full
// building's 50 occupants walking in the class boxes and the pool, and the
// same with the invention screen over it (15 rows shown). Target: with the
// panel, the bar and the overview map, under 2 % of a frame.
#include <benchmark/benchmark.h>

#include "bench_disc.h"
#include "bench_support.h"
#include "creatures/building.h"
#include "creatures/research.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "interface/type_screen.h"
#include "network/cmd_issue.h"
#include "world/level.h"

namespace {

// Opens the local player's screen on the level's first building, made a full
// type-9 building of team 0: 50 occupants, ten of them in the pool.
bool open_full_building() {
    Building& b = building_array[0];
    if (b.cell_x == level_free_marker) return false;
    b.state = building_state_building;
    b.type = 9;
    b.owner = 0;
    b.smoke = 0;
    b.capacity = 50;
    b.inside = {10, 10, 10, 10};
    b.assigned = {4, 3, 2, 1};
    b.invention = 12;
    PlayerControl& c = control_table[control_local_player & 3];
    control_current = &c;
    control_cur_player = control_local_player;
    bscreen_building[control_local_player & 3] = &b;
    bscreen_snapshot[control_local_player & 3] = cmd_occupancy_track(&b);
    c.bscreen_active = 1;
    return bscreen_open() == 1;
}

void close_screen() {
    PlayerControl& c = control_table[control_local_player & 3];
    c.bscreen_active = c.invscreen_active = 0;
    bscreen_building[control_local_player & 3] = nullptr;
    bscreen_snapshot[control_local_player & 3] = nullptr;
}

void BM_bscreen_draw_full_building(benchmark::State& state) {
    bench::Disc disc;
    bench::level_begin(0);
    if (!open_full_building()) {
        state.SkipWithError("the level has no building to show");
        bench::level_end();
        return;
    }
    bench::per_frame(state, [] { bscreen_draw(); });
    close_screen();
    bench::level_end();
}
BENCHMARK(BM_bscreen_draw_full_building)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_bscreen_draw_with_invention_screen(benchmark::State& state) {
    bench::Disc disc;
    bench::level_begin(0);
    if (!open_full_building()) {
        state.SkipWithError("the level has no building to show");
        bench::level_end();
        return;
    }
    const std::uint8_t team = static_cast<std::uint8_t>(control_local_player & 3);
    for (int k = 0; k < 20; ++k) invention_listed[team][static_cast<std::size_t>(k)] = 1;
    invention_listed_count[team] = 20;
    invention_list_offset[team] = 0;
    control_current->invscreen_active = 1;
    bench::per_frame(state, [] {
        bscreen_draw();
        invention_screen_draw();
    });
    close_screen();
    bench::level_end();
}
BENCHMARK(BM_bscreen_draw_with_invention_screen)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
