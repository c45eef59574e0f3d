// The environment's share of a tick and of a frame, each as a share of a 60 Hz
// frame, on a 128 x 128 map of its own: per tick the tile animations over a
// full array, the visible tiles of a 640 x 480 view, wind and 64 clouds,
// weather, day and night at dusk and a block-animation chain; per frame the
// cloud shadows and 2994 snow flakes (the most the curve gives) with the rain
// streaks of intensity 18 over a 640 x 480 screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_support.h"

#include "interface/control.h"
#include "platform/bytes.h"
#include "platform/gfx.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "world/blockanim.h"
#include "world/cloud.h"
#include "world/daynight.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/tick.h"
#include "world/tileanim.h"
#include "world/weather.h"

namespace {

constexpr int map_w = 128, map_h = 128;

struct EnvWorld {
    std::vector<std::uint16_t> cells = std::vector<std::uint16_t>((map_h + 21) * map_w, 5);
    std::vector<std::int32_t> rows = std::vector<std::int32_t>(map_h + 21);
    std::vector<std::uint8_t> sheet = std::vector<std::uint8_t>(tile_gfxanim_sheet_pictures * tile_picture_bytes, 0);
    std::vector<std::uint8_t> cloud_px = std::vector<std::uint8_t>(cloud_image_w * cloud_image_h, 1);
    std::vector<std::uint8_t> palette = std::vector<std::uint8_t>(768, 180);
    std::vector<std::uint8_t> night = std::vector<std::uint8_t>(768, 20);
    Image sheet_image{};

    EnvWorld() {
        pool_init(pool_session_size, pool_session_rows);
        for (int y = 0; y < map_h + 21; ++y) rows[static_cast<std::size_t>(y)] = y * map_w;
        // Half the map water, stripes of flickering and rising tiles.
        for (int y = 0; y < map_h; ++y)
            for (int x = 0; x < map_w; ++x) {
                std::uint16_t& c = cells[static_cast<std::size_t>(y * map_w + x)];
                if ((x / 8 + y / 8) % 2) c = 340;
                if (x % 16 == 3) c = 1274;
                if (y % 16 == 5) c = 117;
            }
        map_cells = cells.data();
        map_row_offsets = rows.data();
        map_width = map_w;
        map_height = map_h;
        map_width_px = map_w * 16;
        map_height_px = map_h * 16;
        map_cell_count = map_w * map_h;
        level_graphics_set = 2;
        control_local_player = 0;
        control_table[0].view_x = 200;
        control_table[0].view_y = 200;
        gfx_view_cols = 40;
        gfx_view_rows = 28;

        tile_anim_alloc(200);
        for (int i = 0; i < 200; ++i) {
            TileAnimation& a = tile_anim_array[i];
            a = {static_cast<std::int16_t>(2 + (i % 60) * 2), static_cast<std::int16_t>(2 + (i / 60) * 3),
                 static_cast<std::uint8_t>(i % 11 == 7 ? 8 : i % 11), tile_anim_running, 0, tile_anim_held, 1, 1};
        }
        tile_randomise_water();

        for (int s = 0; s < cloud_shape_count; ++s) {
            level_graphics_index.cloud_shape_offsets[s] = (s / 4) * 48 * cloud_image_w + (s % 4) * 80;
            level_graphics_index.cloud_shape_widths[s] = 80;
            level_graphics_index.cloud_shape_heights[s] = 48;
        }
        sky_init();
        sky_clouds_load_with(cloud_px.data());
        sky_clouds_start();

        tile_gfxanim_alloc();
        tile_gfxanim_loaded = 40 * tile_picture_bytes;
        sheet_image = {sheet.data(), 16, 16 * 1280, 8};
        level_tile_sheet = &sheet_image;
        ByteWriter w;
        for (int k = 0; k < 4; ++k)
            block_anim_step_write(w, BlockAnimStep{static_cast<std::uint16_t>(k), 340, 10, 1,
                                                   static_cast<std::uint8_t>(k == 0), 0, 0, 0,
                                                   static_cast<std::int8_t>(k < 3 ? 1 : -3)});
        w.u16(block_anim_end_marker);
        w.zeros(13);
        tile_gfxanim_set_steps(w.data().data(), static_cast<std::uint32_t>(w.size()));

        pal_current = palette.data();
        daynight_init_with(night.data());

        weather_intensity = 30;  // the curve's most: 999, so 2994 flakes
        weather_countdown = 0;
        weather_duration = 1000;
        weather_elapsed = 500;
        sim_step_due = 0xFF;
    }
};

EnvWorld& world() {
    static EnvWorld w;
    return w;
}

void env_tick() {
    tile_anim_update();
    tile_animate_visible();
    wind_tick();
    sky_clouds_tick();
    weather_tick();
    daynight_tick();
    tile_gfxanim_tick();
}

void BM_EnvTick(benchmark::State& state) {
    world();
    std::uint32_t t = 15000;
    bench::per_frame(
        state,
        [&] {
            game_tick_count = t;
            t = t + 1 < 17500 ? t + 1 : 15000;  // dusk: a blend on every 25th tick
            weather_elapsed = 500;
            weather_countdown = 0;
            env_tick();
        },
        [] {
            for (int i = 0; i < 200; ++i) {
                TileAnimation& a = tile_anim_array[i];
                if (a.state == tile_anim_running) continue;
                a.state = tile_anim_running;  // keep the whole array running
                a.frame = 0;
            }
        });
}
BENCHMARK(BM_EnvTick)->UseManualTime();

void BM_EnvFrame640(benchmark::State& state) {
    world();
    std::vector<std::uint8_t> screen(640 * 480, 7);
    const SkyView view{screen.data(), 640, 640, 480, 0, 0, 640, 400, 0};
    level_graphics_set = 2;
    std::uint32_t flakes = 0;
    bench::per_frame(state, [&] {
        sky_clouds_draw(view);
        weather_intensity = 30;
        weather_draw_snow(view);
        flakes = weather_flake_count;
        weather_intensity = 18;
        weather_draw_streaks(view, weather_rain_count(640), weather_rain_length(640), 112);
        benchmark::DoNotOptimize(screen.data());
    });
    state.counters["flakes"] = 3.0 * (flakes - 1);
}
BENCHMARK(BM_EnvFrame640)->UseManualTime();

}  // namespace
