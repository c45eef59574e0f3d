// Wind and clouds. The wind has eight channels sharing a main heading with
// small differences of heading and speed; clouds follow channels 5..7, enter at
// the map's edges, wrap around or retire there, and are drawn as shadows over
// the play view.
//
// The wind's headings come from the simulation generator at set-up; clouds
// draw from the cosmetic generator (the single-player edition: the simulation
// one) and never touch the simulation.
#pragma once

#include <cstdint>

constexpr int wind_channels = 8;
extern std::int16_t wind_base_heading;  // degrees, a multiple of 30
extern std::int16_t wind_heading[wind_channels];
extern std::int16_t wind_speed[wind_channels];
extern std::int16_t wind_accum[wind_channels];
extern std::uint8_t wind_step[wind_channels];  // 1 on ticks on which the channel's clouds move
constexpr std::int16_t wind_speeds[wind_channels] = {1, 1, 1, 2, 2, 1, 2, 3};

struct Cloud {
    std::int16_t x;          // map pixels; cloud_free_marker in a free record
    std::int16_t y;
    std::uint8_t shape;      // 0..11
    std::uint8_t active;     // 1 on the map
    std::uint8_t channel;    // 5..7
    std::uint8_t frac_x;     // sub-pixel remainders of the moves, 1/32 pixel
    std::uint8_t frac_y;
    std::uint8_t spare;
};

constexpr std::int16_t cloud_free_marker = 0x6789;
constexpr int cloud_row_count = 129;
constexpr int cloud_shape_count = 12;
constexpr int cloud_image_w = 320;
constexpr int cloud_image_h = 144;
constexpr std::uint8_t cloud_counts[4] = {0, 16, 32, 64};

// The 320 x 144 picture "CLOUDS" (pool block, level lifetime).
extern std::uint8_t* cloud_image;
extern Cloud* cloud_rows;
extern Cloud* cloud_current;
// The shapes, from the level's graphics index once checked against the picture.
extern std::int32_t cloud_shape_offsets[cloud_shape_count];
extern std::int16_t cloud_shape_widths[cloud_shape_count];
extern std::int16_t cloud_shape_heights[cloud_shape_count];
extern std::uint8_t cloud_density;
extern std::int16_t clouds_moved;
extern std::int16_t clouds_moved_last;
extern std::int16_t cloud_spawn_delay;

// Where the sky is drawn: the back buffer and the play view on it (screen
// pixels, right and bottom exclusive).
struct SkyView {
    std::uint8_t* pixels;
    std::int32_t pitch;
    std::int16_t screen_w, screen_h;
    std::int16_t left, top, right, bottom;
    std::uint8_t doubled;
};

// The screen's back buffer and the play view of the current display mode.
SkyView sky_view_from_screen();

// Level set-up: the wind, then the weather's reset.
void sky_init();
void wind_init();
void wind_tick();
// Level set-up: the picture and the free records; then the first clouds.
void sky_clouds_load();
// The same from a picture in memory (cloud_image_w x cloud_image_h bytes),
// with the shapes of the graphics index.
void sky_clouds_load_with(const std::uint8_t* pixels);
void sky_clouds_unload();
void sky_clouds_start();
void sky_clouds_tick();
// Per frame, after the draw list: shadows of the clouds over the local view.
void sky_clouds_draw();
void sky_clouds_draw(const SkyView& view);
// On cloud_current.
void sky_cloud_spawn();
void sky_cloud_move();
void sky_cloud_bounds();
// cloud_current := the first inactive or free record, or null when that is
// the last record.
void sky_cloud_free_row();
