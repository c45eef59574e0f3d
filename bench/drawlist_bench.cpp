// The draw list at the most the disc's levels allow: the largest level with
// every unit array full (4 x 150 creatures), every thing (400) and every
// special object (16) of its pools, 1,016 entries, all inside the 640 x 480
// play view, a quarter of the things and half the objects off the ground. On
// the headless display with the lock around every blit that the game keeps
// on. Each part of the list's work as a share of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include "bench_disc.h"
#include "bench_support.h"
#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/drawlist.h"
#include "platform/gfx.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/frame.h"
#include "world/level.h"

namespace {

// The largest level, its pools full, the frame's clip set; the list built
// and sorted once.
struct FullList {
    bench::Disc disc;
    FullList() {
        bench::level_begin(bench::disc_largest_level());
        bench::fill_unit_arrays(true);
        const PlayerControl& view = *control_current;
        std::uint32_t seed = 5;
        auto spread = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
        };
        for (int i = 0; i < 1000; ++i) {
            // Bonus things (type 22), the frames of the 16-pixel sheet.
            if (!thing_spawn(22, view.view_x + spread(608), view.view_y + spread(416), 100 + spread(200), 0, 0, 4, 0,
                             spread(4) == 0 ? 30 : 0, 0, 0))
                break;
        }
        for (std::uint16_t i = 0; i < object_max; ++i) {
            SpecialObject& o = object_pool[i];
            o = SpecialObject{};
            o.active = 1;
            o.kind = 1;
            o.owner = 4;
            o.x = static_cast<std::int16_t>(view.view_x + spread(600));
            o.y = static_cast<std::int16_t>(view.view_y + spread(400));
            o.frame = static_cast<std::int16_t>(spread(40));
            o.altitude = static_cast<std::int8_t>(i % 2 ? 40 : 0);
        }
        object_pool[object_max].x = level_free_marker;
        opt_shadows = 1;
        gfx_lock_per_blit = 1;
        gfx_blit.destination = gfx_screen;
        gfx_blit.destination_stride = gfx_screen->width;
        game_view_clip();
        rebuild();
    }
    ~FullList() { bench::level_end(); }
    static void rebuild() {
        drawlist_reset();
        game_draw_teams();
        drawlist_add_objects(level_sprites32);
        drawlist_add_things(level_sprites16);
        drawlist_sort();
    }
};

void BM_drawlist_rebuild_and_sort(benchmark::State& state) {
    FullList scene;
    bench::per_frame(state, [] { FullList::rebuild(); });
    state.counters["entries"] = drawlist_count;
}
BENCHMARK(BM_drawlist_rebuild_and_sort)->UseManualTime();

void BM_drawlist_shadows(benchmark::State& state) {
    FullList scene;
    bench::per_frame(state, [] { drawlist_render_shadows(); });
    state.counters["entries"] = drawlist_count;
}
BENCHMARK(BM_drawlist_shadows)->UseManualTime();

void BM_drawlist_render(benchmark::State& state) {
    FullList scene;
    bench::per_frame(state, [] {
        gfx_blit.source = level_sprites16;
        drawlist_render();
    });
    state.counters["entries"] = drawlist_count;
}
BENCHMARK(BM_drawlist_render)->UseManualTime();

}  // namespace
