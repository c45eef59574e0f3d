// The draw list with 2,000 entries: rebuilding it from the records and sorting
// it, beside the blits and shadows it orders onto a 640 x 480 screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "creatures/unit.h"
#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/drawlist.h"
#include "platform/gfx.h"
#include "things/object.h"
#include "things/thing.h"
#include "world/level.h"

namespace {

// 4 teams of 400 creatures, 350 things and 50 special objects, spread over a
// 640 x 480 view, a quarter of them off the ground.
struct Scene {
    static constexpr int per_team = 400, n_things = 350, n_objects = 50;
    std::vector<UnitRecord> units[4];
    std::vector<Thing> things;
    std::vector<SpecialObject> objects;
    std::vector<DrawEntry> entries;
    std::vector<std::uint8_t> sheet16_px, sheet32_px, screen_px;
    Image sheet16{}, sheet32{}, screen{};

    Scene()
        : things(n_things + 1), objects(n_objects + 1), entries(4 * per_team + n_things + n_objects),
          sheet16_px(16 * 3520), sheet32_px(32 * 1280), screen_px(640 * 480) {
        for (std::size_t i = 0; i < sheet16_px.size(); ++i) sheet16_px[i] = i % 5 ? static_cast<std::uint8_t>(3 + i % 7) : 0;
        for (std::size_t i = 0; i < sheet32_px.size(); ++i) sheet32_px[i] = i % 3 ? 20 : 0;
        sheet16 = {sheet16_px.data(), 16, 3520, 8};
        sheet32 = {sheet32_px.data(), 32, 1280, 8};
        screen = {screen_px.data(), 640, 480, 8};
        std::uint32_t seed = 7;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
        };
        unit_capacity = per_team;
        for (int t = 0; t < 4; ++t) {
            units[t].resize(per_team + 1);
            for (int i = 0; i < per_team; ++i) {
                UnitRecord& u = units[t][i];
                u = {};
                u.x = static_cast<std::int16_t>(next(624));
                u.y = static_cast<std::int16_t>(next(440));
                u.serial = static_cast<std::uint16_t>(t * per_team + i);
                u.facing = static_cast<std::uint8_t>(next(4));
                u.frame = static_cast<std::uint8_t>(next(20));
                u.altitude = static_cast<std::int8_t>(next(4) == 0 ? 24 : 16);
                u.class_byte = static_cast<std::uint8_t>(0x40 + next(4));
            }
            units[t][per_team] = {};
            units[t][per_team].x = level_free_marker;
            unit_arrays[t] = units[t].data();
        }
        for (int i = 0; i < n_things; ++i) {
            Thing& th = things[i];
            th = {};
            th.active = 1;
            th.type = static_cast<std::uint8_t>(next(91));
            th.x = static_cast<std::int16_t>(next(624));
            th.y = static_cast<std::int16_t>(next(440));
            th.frame = static_cast<std::int16_t>(next(200));
            th.owner = static_cast<std::uint8_t>(next(5));
            th.altitude = static_cast<std::int8_t>(next(3) == 0 ? 30 : 0);
        }
        things[n_things] = {};
        things[n_things].x = level_free_marker;
        thing_pool = things.data();
        thing_capacity = n_things;
        for (int i = 0; i < n_objects; ++i) {
            SpecialObject& o = objects[i];
            o = {};
            o.active = 1;
            o.x = static_cast<std::int16_t>(next(600));
            o.y = static_cast<std::int16_t>(next(420));
            o.frame = static_cast<std::int16_t>(next(40));
            o.altitude = static_cast<std::int8_t>(next(2) ? 40 : 0);
        }
        objects[n_objects] = {};
        objects[n_objects].x = level_free_marker;
        object_pool = objects.data();
        object_max = n_objects;

        control_current = &control_table[0];
        control_table[0] = {};
        control_local_player = 0;
        gfx_blit = {};
        gfx_blit.destination = &screen;
        gfx_blit.destination_stride = 640;
        gfx_blit.clip_right = 640;
        gfx_blit.clip_bottom = 480;
        gfx_lock_per_blit = 0;
        view_double = 0;
        opt_shadows = 1;
        drawlist_base = entries.data();
        drawlist_capacity = static_cast<std::uint32_t>(entries.size());
    }
    void rebuild() {
        drawlist_reset();
        for (int t = 0; t < 4; ++t) drawlist_add_units(t, &sheet16);
        drawlist_add_objects(&sheet32);
        drawlist_add_things(&sheet16);
        drawlist_sort();
    }
};

void BM_drawlist_rebuild_and_sort_2000(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.rebuild();
        benchmark::DoNotOptimize(drawlist_base[0]);
    }
    state.counters["entries"] = drawlist_count;
}
BENCHMARK(BM_drawlist_rebuild_and_sort_2000);

void BM_drawlist_render_2000(benchmark::State& state) {
    Scene s;
    s.rebuild();
    for (auto _ : state) {
        drawlist_render();
        benchmark::DoNotOptimize(s.screen_px.data());
    }
    state.counters["entries"] = drawlist_count;
}
BENCHMARK(BM_drawlist_render_2000);

void BM_drawlist_shadows_2000(benchmark::State& state) {
    Scene s;
    s.rebuild();
    for (auto _ : state) {
        drawlist_render_shadows();
        benchmark::DoNotOptimize(s.screen_px.data());
    }
    state.counters["entries"] = drawlist_count;
}
BENCHMARK(BM_drawlist_shadows_2000);

}  // namespace
