// The screens drawn over a frame of a level, each as a share of a 60 Hz frame,
// on the largest level of the disc at 640 x 480 with every unit array, the
// thing pool and the special-object pool full:
// - the overview map at zoom 1 in its largest window (320 x 240), rendered and
//   drawn as every frame that shows it does;
// - the building screen of an own building with occupants of every class;
// - the control panel and the invention bar with everything open, and the
//   exit panel of an own structure;
// - the screens together, as one frame with all of them open draws them
//   (target: pct_60hz < 2).
// Each screen's draw has a case of its own below and a line in
// draw_screens_together().
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "bench_disc.h"
#include "bench_support.h"
#include "creatures/building.h"
#include "creatures/research.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "interface/exitpanel.h"
#include "interface/minimap.h"
#include "interface/panel.h"
#include "interface/panel_counters.h"
#include "network/cmd_issue.h"
#include "platform/gfx.h"
#include "things/object.h"
#include "things/thing.h"
#include "world/level.h"
#include "world/stats.h"

namespace {

// Every record of the thing pool and the special-object pool in use, spread
// over the map.
void fill_things_and_objects() {
    std::uint32_t seed = 7;
    const auto spread = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n > 0 ? n : 1));
    };
    for (std::uint32_t i = 0; thing_pool && i < thing_capacity; ++i) {
        Thing& t = thing_pool[i];
        t.active = 1;
        t.type = static_cast<std::uint8_t>(i % 8 == 0 ? 57 : 3);
        t.owner = static_cast<std::uint8_t>(i % 5);
        t.frame = static_cast<std::int16_t>(i % 500);
        t.x = static_cast<std::int16_t>(spread(map_width_px - 16));
        t.y = static_cast<std::int16_t>(spread(map_height_px - 16));
    }
    for (std::uint32_t i = 0; object_pool && i < object_max; ++i) {
        SpecialObject& o = object_pool[i];
        o.active = 1;
        o.owner = static_cast<std::uint8_t>(i % 5);
        o.frame = static_cast<std::int16_t>(i % 40);
        o.x = static_cast<std::int16_t>(spread(map_width_px - 32));
        o.y = static_cast<std::int16_t>(spread(map_height_px - 32));
    }
}

// The level with the most map cells among the disc's levels numbered on from
// the first (the front end's extra levels further up are left out).
int largest_level() {
    static int largest = -1;
    if (largest >= 0) return largest;
    std::uint32_t most = 0;
    for (int level = 0;; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "LEVEL%03d.PGL", level + 1);
        if (!std::filesystem::exists(std::filesystem::path(POG_TEST_DATA_DIR) / "disc" / "LVL" / name)) break;
        bench::level_begin(level);
        if (largest < 0 || map_cell_count > most) {
            most = map_cell_count;
            largest = level;
        }
        bench::level_end();
    }
    return largest;
}

// The largest level with full arrays, the local overview window at its largest
// and zoom 1.
void screens_level_begin(benchmark::State& state) {
    const int level = largest_level();
    bench::level_begin(level);
    const int units = bench::fill_unit_arrays(false);
    fill_things_and_objects();
    PlayerControl& c = *control_current;
    c.overview_active = 1;
    c.overview_x = c.overview_y = 40;
    minimap_resize(320, 240);
    minimap_clamp();
    minimap_set_zoom(1);
    // The building screen of the local team's first building, full.
    const int p = control_local_player & 3;
    Building* b = building_array;
    while (b && b->cell_x != level_free_marker && !(b->owner == p && b->state == building_state_building)) ++b;
    if (b && b->cell_x != level_free_marker) {
        b->inside = {3, 3, 2, 2};
        b->assigned = {1, 1, 0, 1};
        bscreen_building[static_cast<std::size_t>(p)] = b;
        bscreen_snapshot[static_cast<std::size_t>(p)] = cmd_occupancy_track(b);
        c.bscreen_active = 1;
        if (!bscreen_snapshot[static_cast<std::size_t>(p)] || bscreen_open() != 1) c.bscreen_active = 0;
    }
    if (!c.bscreen_active) state.SkipWithError("no building screen to open on the level");
    state.counters["level"] = level;
    state.counters["units"] = units;
    state.counters["things"] = thing_capacity;
    state.counters["objects"] = object_max;
}

// Step 13 of the frame: the overview window, clipped to the screen.
void draw_overview() {
    gfx_blit.destination = gfx_screen;
    gfx_blit.clip_left = gfx_blit.clip_top = 0;
    gfx_blit.clip_right = 640;
    gfx_blit.clip_bottom = 480;
    minimap_draw();
}

void BM_screens_overview_zoom1(benchmark::State& state) {
    bench::Disc disc;
    screens_level_begin(state);
    bench::per_frame(state, draw_overview);
    bench::level_end();
}
BENCHMARK(BM_screens_overview_zoom1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Step 12 of the frame for the local player with the building screen open.
void draw_building_screen() {
    gfx_blit.destination = gfx_screen;
    gfx_blit.clip_left = gfx_blit.clip_top = 0;
    gfx_blit.clip_right = 640;
    gfx_blit.clip_bottom = 480;
    bscreen_draw();
}

void BM_screens_building_screen(benchmark::State& state) {
    bench::Disc disc;
    screens_level_begin(state);
    bench::per_frame(state, draw_building_screen);
    bench::level_end();
}
BENCHMARK(BM_screens_building_screen)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The control panel and the invention bar at their dearest: every tool and
// bar open, all six slots researching.
void panel_open_everything() {
    const auto p = static_cast<std::size_t>(control_local_player & 3);
    panel_tool_available[p].fill(1);
    if (InventionSlot* list = invention_slot_lists[p])
        for (std::uint8_t k = 0; k < invention_slot_count; ++k)
            list[k] = InventionSlot{1, k, 0, 0, 0, 1, 100, 50, {}};
}

// Step 11 of the frame with both parts drawn (as while the pointer moves over
// them) and the bars at their full length.
void draw_panel_and_bar() {
    for (std::size_t bar = 0; bar < 4; ++bar) panel_counters_shown[bar] = 640;
    panel_redraw_tools = panel_redraw_slots = 4;
    panel_draw();
    panel_draw_frame();
}

void BM_screens_panel_and_bar(benchmark::State& state) {
    bench::Disc disc;
    screens_level_begin(state);
    panel_open_everything();
    bench::per_frame(state, draw_panel_and_bar);
    bench::level_end();
}
BENCHMARK(BM_screens_panel_and_bar)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The exit panel of an own structure with every class inside (it takes the
// building screen's place: a player has one of them open at a time).
void BM_screens_exit_panel(benchmark::State& state) {
    bench::Disc disc;
    screens_level_begin(state);
    PlayerControl& c = *control_current;
    const auto p = static_cast<std::size_t>(control_local_player & 3);
    Building* s = building_array;
    while (s && s->cell_x != level_free_marker && !(s->owner == p && s->state == building_state_structure)) ++s;
    if (!s || s->cell_x == level_free_marker) {
        state.SkipWithError("no own structure on the level");
        bench::level_end();
        return;
    }
    c.bscreen_active = 0;
    s->inside = {2, 2, 2, 2};
    bscreen_building[p] = s;
    exitpanel_snapshot[p] = cmd_muster_track(s);
    exitpanel_load();
    c.exit_active = 1;
    bench::per_frame(state, [] {
        gfx_blit.destination = gfx_screen;
        exitpanel_draw();
    });
    c.exit_active = 0;
    bscreen_building[p] = nullptr;
    exitpanel_snapshot[p] = nullptr;
    bench::level_end();
}
BENCHMARK(BM_screens_exit_panel)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The draws of one frame with every screen open.
void draw_screens_together() {
    draw_panel_and_bar();
    draw_building_screen();
    draw_overview();
}

void BM_screens_together(benchmark::State& state) {
    bench::Disc disc;
    screens_level_begin(state);
    panel_open_everything();
    bench::per_frame(state, draw_screens_together);
    bench::level_end();
}
BENCHMARK(BM_screens_together)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
