// Sixteen special objects on the move (eight ground movers driven in circles
// through a crowd, eight flying machines) and eight full particle bursts,
// updated and drawn with their shadows into a 640 x 480 screen: the share of
// a 60 Hz frame it takes, and its ratio to copying the screen once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "creatures/unit.h"
#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/gfx.h"
#include "platform/pool.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "things/object_update.h"
#include "things/particle.h"
#include "things/thing.h"
#include "world/level.h"
#include "world/map.h"
#include "world/tick.h"

namespace {

// Builds a small world in the game's globals, with two teams of 200 units as the crowd, and runs
// it frame by frame. The constructor points the globals at the struct's own vectors and ends with
// refill(). Each frame() steers the live objects, updates and draws, then calls refill() again so
// that the load stays level. The fixed seed gives every run the same starting scene. Only one
// Scene may exist at a time, because the globals are shared.
struct Scene {
    static constexpr int width = 64, height = 48, per_team = 200, n_things = 200;
    std::vector<std::uint16_t> cells = std::vector<std::uint16_t>((height + level_spare_rows) * width, 4);
    std::vector<std::int32_t> rows = std::vector<std::int32_t>(height + level_spare_rows);
    std::vector<SpecialObject> objects = std::vector<SpecialObject>(17);
    std::vector<Thing> things = std::vector<Thing>(n_things + 1);
    std::vector<UnitRecord> units[2];
    std::vector<std::uint8_t> sheet_px = std::vector<std::uint8_t>(16 * 8000), screen_px, other_px;
    Image sheet{}, screen{};
    std::uint32_t seed = 11;

    // Returns 0 to n - 1 and needs n above zero. It takes the high half of the seed because the
    // low bits of such a generator repeat after a few steps.
    int next(int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    }

    Scene() : screen_px(640 * 480), other_px(640 * 480 + 4096) {
        pool_init(1 << 20, 32);
        for (int y = 0; y < height + level_spare_rows; ++y) rows[static_cast<std::size_t>(y)] = y * width;
        map_cells = cells.data();
        map_row_offsets = rows.data();
        map_width = width;
        map_height = height;
        map_width_px = width * 16;
        map_height_px = height * 16;
        map_cell_count = width * height;
        // Every third pixel is 0 and the others are 10 to 16: bytes 0 to 3 become 0, 11, 12, 0.
        for (std::size_t i = 0; i < sheet_px.size(); ++i) sheet_px[i] = i % 3 ? static_cast<std::uint8_t>(10 + i % 7) : 0;
        sheet = {sheet_px.data(), 16, 8000, 8};
        screen = {screen_px.data(), 640, 480, 8};
        for (Thing& t : things) t = {}, t.x = level_free_marker;
        thing_pool = things.data();
        thing_capacity = n_things;
        level_player_count = 2;
        unit_capacity = per_team;
        for (int t = 0; t < 2; ++t) {
            units[t].assign(per_team + 1, UnitRecord{});
            for (int i = 0; i < per_team; ++i) {
                UnitRecord& u = units[t][static_cast<std::size_t>(i)];
                u.x = static_cast<std::int16_t>(next(600));
                u.y = static_cast<std::int16_t>(next(440));
                u.team = static_cast<std::uint8_t>(t);
                u.class_byte = 0x40;
                u.health = 10;
            }
            units[t][per_team].x = level_free_marker;
            unit_arrays[static_cast<std::size_t>(t)] = units[t].data();
        }
        // All 17 records start with the free marker, but object_max opens only 16, so the last one
        // stays as the end mark.
        for (SpecialObject& o : objects) o = {}, o.x = level_free_marker;
        object_pool = objects.data();
        object_max = 16;
        level_graphics_index.level_carrier_flag = 0;
        sfx_unavailable = 1;
        particle_emitters_alloc(8);
        control_current = &control_table[0];
        control_table[0] = {};
        control_local_player = 0;
        gfx_blit = {};
        gfx_blit.destination = &screen;
        gfx_blit.source = &sheet;
        gfx_blit.destination_stride = 640;
        gfx_blit.clip_right = 640;
        gfx_blit.clip_bottom = 448;
        gfx_lock_per_blit = 0;
        view_double = 0;
        sim_step_due = 0xFF;
        // Comes last because it creates objects and bursts, which need the pools, emitters and map
        // set above.
        refill();
    }
    // The emitters go before the pool, the reverse of the set-up. The pointers are cleared while
    // the vectors still exist.
    ~Scene() {
        particle_emitters_free();
        pool_destroy();
        object_pool = nullptr;
        thing_pool = nullptr;
        unit_arrays.fill(nullptr);
        map_cells = nullptr;
        map_row_offsets = nullptr;
    }
    // Every free slot gets its object again, every free emitter a burst.
    void refill() {
        for (int i = 0; i < 16; ++i) {
            SpecialObject& o = objects[static_cast<std::size_t>(i)];
            if (o.active) continue;
            // The slot number gives a place on a 4 x 4 grid: slot 6 is column 2, row 1, so x = 390
            // and y = 210. Even slots get ground movers, odd ones flying machines.
            const std::int16_t x = static_cast<std::int16_t>(150 + (i % 4) * 120), y = static_cast<std::int16_t>(120 + (i / 4) * 90);
            SpecialObject* made = i % 2 ? object_create_flying(x, y, 0) : object_create_ground(x, y, 1);
            // A failed creation is skipped; the slot is still free, so the next frame tries again.
            if (!made) continue;
            made->driver = made->owner;
            // Flying machines begin in the air, with no take-off to wait for.
            if (made->kind == object_kind_flying) made->state = object_state_flying, made->altitude = 54;
        }
        // Runs until a spawn is refused, so its end depends on the emitters running out.
        while (particle_burst_spawn(static_cast<std::int16_t>(40 + next(560)), static_cast<std::int16_t>(60 + next(380)),
                                    particle_anim_table)) {
        }
    }
    void frame() {
        for (int i = 0; i < 16; ++i) {
            SpecialObject& o = objects[static_cast<std::size_t>(i)];
            if (!o.active) continue;
            o.throttle = 40;
            // The target is set afresh from the current heading each frame, so it stays 20 degrees
            // ahead and the turn never ends. The remainder wraps it: 350 gives 10.
            o.target_heading = static_cast<std::int16_t>((o.heading + 20) % 360);  // circles
        }
        object_update_all();
        particle_update_all(particle_anim_table);
        particle_draw_all_clipped(particle_anim_table);
        particle_draw_all(particle_anim_table);
        // Refilling after the drawing means replacements first show in the next frame. Its cost is
        // part of the measured time.
        refill();
    }
};

// Returns the mean seconds of one copy over 200. The target starts 4096 bytes into other_px, which
// is that much larger than the screen.
double screen_copy_seconds(Scene& s) {
    const auto t0 = std::chrono::steady_clock::now();
    constexpr int n = 200;
    for (int i = 0; i < n; ++i) {
        std::memcpy(s.other_px.data() + 4096, s.screen_px.data(), s.screen_px.size());
        benchmark::DoNotOptimize(s.other_px.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}

void BM_objects_and_bursts(benchmark::State& state) {
    Scene s;
    const double reference = screen_copy_seconds(s);
    std::int64_t n = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        s.frame();
        benchmark::DoNotOptimize(s.screen_px.data());
        ++n;
    }
    // Timed by its own clock, as the counters need seconds per frame inside the function. The
    // fallback to 1 avoids dividing by zero when no iteration ran.
    const double per = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / static_cast<double>(n ? n : 1);
    // A frame of 1 ms gives 0.001 * 60 * 100 = 6 per cent.
    state.counters["pct_of_60hz_frame"] = per * 60.0 * 100.0;
    state.counters["vs_screen_copy"] = per / reference;
    int live = 0;
    // Walks to the end entry, counting active emitters. This must happen while the scene lives, as
    // its destructor frees them.
    for (const Emitter* e = particle_emitters; e->state != emitter_end; ++e) live += e->state == emitter_active;
    state.counters["bursts"] = live;
}
BENCHMARK(BM_objects_and_bursts);

}  // namespace
