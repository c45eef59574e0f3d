/*
 * Runs the wind and the clouds that drift on it, and draws the clouds over the play field.
 * wind_tick decides for each channel whether it steps on this beat; sky_clouds_tick reads those
 * flags, brings back or retires clouds past the map's edge, moves the others and starts new ones
 * when there are too few. The records form a list that ends at the first one whose x is the free
 * marker, with inactive records as reusable holes before it. Spawning, moving and checking a
 * single cloud work on cloud_current, which must be set first.
 */
#include "world/cloud.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/pool.h"
#include "platform/rng.h"
#include "platform/win.h"
#include "world/level.h"
#include "world/map.h"
#include "world/sim.h"
#include "world/tick.h"
#include "world/weather.h"

std::int16_t wind_base_heading = 0;
std::int16_t wind_heading[wind_channels];
std::int16_t wind_speed[wind_channels];
// Sixteenths of a step collected so far; a full 16 makes the channel step.
std::int16_t wind_accum[wind_channels];
std::uint8_t wind_step[wind_channels];

std::uint8_t* cloud_image = nullptr;
Cloud* cloud_rows = nullptr;
Cloud* cloud_current = nullptr;
std::int32_t cloud_shape_offsets[cloud_shape_count];
std::int16_t cloud_shape_widths[cloud_shape_count];
std::int16_t cloud_shape_heights[cloud_shape_count];
std::uint8_t cloud_density = 3;
// Counts the active clouds of a pass, including those that stood still; the value of the pass
// before decides whether clouds retire.
std::int16_t clouds_moved = 0;
std::int16_t clouds_moved_last = 0;
std::int16_t cloud_spawn_delay = 0;

namespace {

constexpr std::uint32_t cloud_image_bytes = cloud_image_w * cloud_image_h;

// Channels (bit per channel; bit 8 for the channels past the last, which
// never move) whose clouds may have left the map since the last bounds check.
// The tick checks every cloud and then moves some: a cloud of a channel that
// did not move in the last pass is still where that pass left it, on the map.
constexpr unsigned all_channels_unchecked = (1u << (wind_channels + 1)) - 1;
unsigned clouds_unchecked = all_channels_unchecked;

// Channels past the last share one extra bit, which the tick never puts in its moving set.
constexpr unsigned channel_bit(unsigned channel) { return 1u << (channel < wind_channels ? channel : wind_channels); }

// channel_bit of every channel byte, looked up by the tick.
constexpr std::array<std::uint16_t, 256> channel_bits = [] {
    std::array<std::uint16_t, 256> a{};
    for (unsigned c = 0; c < a.size(); ++c) a[c] = static_cast<std::uint16_t>(channel_bit(c));
    return a;
}();

// The clouds' own draws: cosmetic, except in the single-player edition.
int cloud_random() {
    if constexpr (POG_EDITION_SOLO) return sim_rand();
    return rng_next(&game_fx_seed);
}

// Draws a number even when n is 0 or less, so the generator advances by one either way and later
// draws do not depend on the range.
int random_below(int n) { return n > 0 ? cloud_random() % n : (cloud_random(), 0); }

// Whole-pixel step along the sine of the heading for amount 64 (1/32 pixel).
int heading_step(int angle) {
    while (angle < 0) angle += 360;
    while (angle > 360) angle -= 360;
    // The folding above lets 360 itself through, so the table needs an entry at that index.
    return (angle_sine_table[angle] * 64) >> 14;
}

void move_axis(std::int16_t& pos, std::uint8_t& frac, int s) {
    // Steps are in 1/32 pixel: whole pixels go to the position and the rest waits in the fraction.
    // A step of 40 from fraction 0 moves one pixel and keeps 8; the next one moves another and
    // keeps 16.
    const int d = s + frac;
    pos = static_cast<std::int16_t>(pos + d / 32);
    int f = d % 32;
    if (s < 0) f = -f;
    frac = static_cast<std::uint8_t>(f);
}

}  // namespace

void sky_init() {
    wind_init();
    weather_reset();
}

void wind_init() {
    // These draws come from the simulation's generator, so their number and order are part of its
    // sequence. The base is a multiple of 30 below 360, and each channel strays from it by up to 9
    // degrees.
    wind_base_heading = static_cast<std::int16_t>(sim_rand() % 12 * 30);
    for (int c = 0; c < wind_channels; ++c) {
        wind_heading[c] = static_cast<std::int16_t>(wind_base_heading + sim_rand() % 10);
        wind_speed[c] = wind_speeds[c];
        wind_accum[c] = 0;
        wind_step[c] = 1;
    }
}

void wind_tick() {
    if (!sim_beat_due()) return;
    for (int c = 0; c < wind_channels; ++c) {
        // The remainder is carried over, which spreads the steps evenly: speed 6 collects 6, 12,
        // 18, steps on the third beat and goes on from 2.
        wind_accum[c] = static_cast<std::int16_t>(wind_accum[c] + wind_speed[c]);
        if (wind_accum[c] >= 16) {
            wind_step[c] = 1;
            wind_accum[c] = static_cast<std::int16_t>(wind_accum[c] - 16);
        } else {
            wind_step[c] = 0;
        }
    }
}

void sky_clouds_load_with(const std::uint8_t* pixels) {
    sky_clouds_unload();
    for (int s = 0; s < cloud_shape_count; ++s) {
        const std::int32_t off = level_graphics_index.cloud_shape_offsets[s];
        const int w = level_graphics_index.cloud_shape_widths[s];
        const int h = level_graphics_index.cloud_shape_heights[s];
        // Each shape must fit the picture without running over the end of a row, because drawing
        // later reads the rows with no check of its own.
        if (off < 0 || w < 0 || h < 0 || off % cloud_image_w + w > cloud_image_w || off / cloud_image_w + h > cloud_image_h)
            win_fatal_exitf("LEV%dGFXI: cloud shape %d lies outside CLOUDS\n", level_graphics_set, s);
        cloud_shape_offsets[s] = off;
        cloud_shape_widths[s] = static_cast<std::int16_t>(w);
        cloud_shape_heights[s] = static_cast<std::int16_t>(h);
    }
    cloud_image = pool_alloc(cloud_image_bytes, 1);
    // Works on a copy, so the caller keeps its pixels and frees them itself; they must hold the
    // full picture size.
    std::memcpy(cloud_image, pixels, cloud_image_bytes);
    cloud_rows = pool_alloc_array<Cloud>(cloud_row_count);
    for (int i = 0; i < cloud_row_count; ++i) cloud_rows[i].x = cloud_free_marker;
    cloud_current = nullptr;
    clouds_unchecked = all_channels_unchecked;
}

void sky_clouds_load() {
    std::uint32_t size = 0;
    std::uint8_t* pixels = data_load_file("CLOUDS", &size, 0);
    // The size has to match exactly, since the copy reads that many bytes whatever was loaded.
    if (size != cloud_image_bytes) win_fatal_exitf("CLOUDS: %u bytes, not a 320 x 144 picture\n", static_cast<unsigned>(size));
    sky_clouds_load_with(pixels);
    pool_free(&pixels);
}

void sky_clouds_unload() {
    pool_free(&cloud_image);
    pool_free(&cloud_rows);
    // It points into the records just released.
    cloud_current = nullptr;
}

void sky_clouds_start() {
    if (!cloud_rows) return;
    cloud_density = 3;
    clouds_moved = 0;
    clouds_moved_last = 0;
    cloud_spawn_delay = 0;
    clouds_unchecked = all_channels_unchecked;
    for (int i = 0; i < cloud_counts[cloud_density]; ++i) {
        cloud_current = &cloud_rows[i];
        // A new cloud is placed on an edge of the map, so the lines after this redraw one
        // coordinate to spread the first clouds out: one at x 0 or less gets a new column, any
        // other a new row.
        sky_cloud_spawn();
        if (cloud_current->x <= 0)
            cloud_current->x = static_cast<std::int16_t>(random_below(map_width_px - 1));
        else
            cloud_current->y = static_cast<std::int16_t>(random_below(map_height_px - 1));
    }
}

void sky_cloud_spawn() {
    Cloud& c = *cloud_current;
    c.shape = static_cast<std::uint8_t>(cloud_random() % cloud_shape_count);
    // The sign of this byte picks the pair of edges and its parity the edge: -4 enters at the top,
    // -3 at the bottom, 4 at the left and 3 at the right. The positions chosen all pass the bounds
    // check, so a new cloud needs none.
    const auto r = static_cast<std::int8_t>(cloud_random() & 0xFF);
    const int w = cloud_shape_widths[c.shape], h = cloud_shape_heights[c.shape];
    if (r < 0) {
        c.x = static_cast<std::int16_t>(random_below(map_width_px - 1));
        c.y = static_cast<std::int16_t>(r % 2 == 0 ? -h : map_height_px - 1);
    } else {
        c.y = static_cast<std::int16_t>(random_below(map_height_px - 1));
        c.x = static_cast<std::int16_t>(r % 2 == 0 ? -w : map_width_px - 1);
    }
    // New clouds use channels 5 to 7 only.
    c.channel = static_cast<std::uint8_t>(cloud_random() % 3 + 5);
    c.active = 1;
    c.frac_x = c.frac_y = c.spare = 0;
}

namespace {

// A channel's whole-pixel steps along its heading and across it.
struct ChannelSteps {
    int x, y;
};

ChannelSteps channel_steps(int channel) {
    // The sine of the heading plus 90 degrees is its cosine, so the two steps together form one
    // vector along the heading.
    const int h = wind_heading[channel];
    int perp = h + 90;
    while (perp > 360) perp -= 360;
    return {heading_step(h), heading_step(perp)};
}

void move_cloud(Cloud& c, ChannelSteps s) {
    move_axis(c.x, c.frac_x, s.x);
    move_axis(c.y, c.frac_y, s.y);
}

// A cloud past an edge comes in at the opposite one, or retires; false when
// it retired.
bool keep_cloud_on_map(Cloud& c, bool retire) {
    const int w = cloud_shape_widths[c.shape % cloud_shape_count];
    const int h = cloud_shape_heights[c.shape % cloud_shape_count];
    // The places where a cloud comes back in, -w and the map width less 1, lie just within the
    // limits tested here, so it is not sent across again at once.
    if (c.x + w < 0) {
        // A retired cloud keeps its position and only loses its active flag; the record becomes a
        // hole in the list and does not end it.
        if (retire) { c.active = 0; return false; }
        c.x = static_cast<std::int16_t>(map_width_px - 1);
    }
    if (c.x >= map_width_px) {
        if (retire) { c.active = 0; return false; }
        c.x = static_cast<std::int16_t>(-w);
    }
    if (c.y + h < 0) {
        if (retire) { c.active = 0; return false; }
        c.y = static_cast<std::int16_t>(map_height_px - 1);
    }
    if (c.y >= map_height_px) {
        if (retire) { c.active = 0; return false; }
        c.y = static_cast<std::int16_t>(-h);
    }
    return true;
}

// True while the last pass counted more clouds than the density allows; the mask keeps the index
// within 0 to 3.
bool clouds_retire() { return clouds_moved_last > cloud_counts[cloud_density & 3]; }

}  // namespace

void sky_cloud_move() {
    Cloud& c = *cloud_current;
    if (c.channel >= wind_channels || wind_step[c.channel] != 1) return;
    // The next tick skips the bounds check for channels without this bit, so a move that did not
    // set it could leave a cloud off the map.
    clouds_unchecked |= channel_bit(c.channel);
    move_cloud(c, channel_steps(c.channel));
}

void sky_cloud_bounds() { keep_cloud_on_map(*cloud_current, clouds_retire()); }

void sky_cloud_free_row() {
    cloud_current = nullptr;
    if (!cloud_rows) return;
    for (int i = 0; i < cloud_row_count; ++i) {
        Cloud& c = cloud_rows[i];
        if (!c.active || c.x == cloud_free_marker) {
            // The last record is never handed out: if it is the first free one, the current cloud
            // stays null and nothing is spawned.
            if (i < cloud_row_count - 1) cloud_current = &c;
            return;
        }
    }
}

void sky_clouds_tick() {
    if (!cloud_rows || !sim_beat_due()) return;
    // Has to come before the retire decision, which reads the count of the previous pass.
    clouds_moved_last = clouds_moved;
    const bool retire = clouds_retire();
    // Each channel's steps once for the pass (null: its clouds stand still).
    ChannelSteps steps[wind_channels];
    unsigned moving = 0;
    for (int ch = 0; ch < wind_channels; ++ch) {
        if (wind_step[ch] != 1) continue;
        moving |= 1u << ch;
        steps[ch] = channel_steps(ch);
    }
    const unsigned unchecked = clouds_unchecked;
    int moved = 0;
    int i = 0;
    const unsigned work = unchecked | moving;
    Cloud* const rows = cloud_rows;
    if (work == 0) {
        // No channel to check or move (most passes): the clouds are only
        // counted, four records a step up to the first free one.
        for (; i + 4 <= cloud_row_count; i += 4) {
            const Cloud* const c = rows + i;
            if (c[0].x == cloud_free_marker || c[1].x == cloud_free_marker || c[2].x == cloud_free_marker ||
                c[3].x == cloud_free_marker)
                break;
            moved += (c[0].active != 0) + (c[1].active != 0) + (c[2].active != 0) + (c[3].active != 0);
        }
        for (; i < cloud_row_count && rows[i].x != cloud_free_marker; ++i) moved += rows[i].active != 0;
    }
    // After the counting path above, i already stands on the free marker or at the end, so this
    // loop does nothing.
    for (; i < cloud_row_count && rows[i].x != cloud_free_marker; ++i) {
        // An active cloud: checked if its channel is unchecked, and counted
        // and moved on unless it retired.
        Cloud& c = rows[i];
        if (!c.active) continue;
        const unsigned bit = channel_bits[c.channel];
        // Neither due for a check nor moving, so the cloud is only counted.
        if (!(work & bit)) {
            ++moved;
            continue;
        }
        // The check comes before the move and looks at where the earlier pass left the cloud. A
        // cloud that retires here is not counted, which makes room for a new one.
        if ((unchecked & bit) && !keep_cloud_on_map(c, retire)) continue;
        ++moved;
        // The steps were filled in only for moving channels, and a channel past the last is never
        // among them, so this test also guards the index.
        if (moving & bit) move_cloud(c, steps[c.channel]);
    }
    // Only clouds moved in this pass can have left the map, so only their channels are checked
    // next time.
    clouds_unchecked = moving;
    if (i > 0) cloud_current = &rows[i - 1];  // the last record looked at, as the pass leaves it
    clouds_moved = static_cast<std::int16_t>(moved);
    // The delay advances only in passes with too few clouds and holds its value otherwise; at 20
    // it starts again and at most one cloud is added, even if no free record is found.
    if (clouds_moved < cloud_counts[cloud_density & 3] && ++cloud_spawn_delay >= 20) {
        cloud_spawn_delay = 0;
        sky_cloud_free_row();
        if (cloud_current) sky_cloud_spawn();
    }
}

SkyView sky_view_from_screen() {
    SkyView v{};
    // Without a screen the view keeps its null pixels, and the drawing function returns at once.
    if (!gfx_screen || !gfx_screen->pixels) return v;
    // The play field's clip as the frame set it, in the view's own pixels
    // (halved while pixel-doubled).
    const int scale = view_double ? 2 : 1;
    v.pixels = gfx_screen->pixels;
    v.pitch = gfx_screen->width;
    v.screen_w = static_cast<std::int16_t>(std::min<int>(dd_screen_width, gfx_screen->width));
    v.screen_h = static_cast<std::int16_t>(std::min<int>(dd_screen_height, gfx_screen->height));
    v.left = static_cast<std::int16_t>(std::clamp<int>(gfx_blit.clip_left * scale, 0, v.screen_w));
    v.top = static_cast<std::int16_t>(std::clamp<int>(gfx_blit.clip_top * scale, 0, v.screen_h));
    // The lower limit is the left edge already clamped, so the clip can be empty but never
    // reversed.
    v.right = static_cast<std::int16_t>(std::clamp<int>(gfx_blit.clip_right * scale, v.left, v.screen_w));
    v.bottom = static_cast<std::int16_t>(std::clamp<int>(gfx_blit.clip_bottom * scale, v.top, v.screen_h));
    v.doubled = view_double;
    return v;
}

void sky_clouds_draw() { sky_clouds_draw(sky_view_from_screen()); }

void sky_clouds_draw(const SkyView& v) {
    if (!opt_clouds || !cloud_rows || !cloud_image || !v.pixels) return;
    if (control_local_player < 0 || control_local_player >= control_rows) return;
    // Rejects a clip outside the screen, because the loops below write to the pixels without
    // further bounds tests.
    if (v.left < 0 || v.top < 0 || v.right > v.screen_w || v.bottom > v.screen_h || v.pitch < v.screen_w) return;
    // The view origin is the screen's top-left; the play field is the clip.
    const PlayerControl& pc = control_table[control_local_player];
    const int scale = v.doubled ? 2 : 1;
    for (int i = 0; i < cloud_row_count && cloud_rows[i].x != cloud_free_marker; ++i) {
        const Cloud& c = cloud_rows[i];
        if (!c.active) continue;
        const int s = c.shape % cloud_shape_count;
        const int w = cloud_shape_widths[s], h = cloud_shape_heights[s];
        const int vx = c.x - pc.view_x, vy = c.y - pc.view_y;
        if ((vx + w) * scale <= v.left || vx * scale >= v.right || (vy + h) * scale <= v.top || vy * scale >= v.bottom)
            continue;
        const std::uint8_t* src = cloud_image + cloud_shape_offsets[s];
        // The cloud's rectangle on the screen, clipped once to the play view;
        // then every screen row of it is one run over its source row.
        const int x0 = vx * scale, y0 = vy * scale;
        const int left = std::max<int>(x0, v.left), right = std::min<int>(x0 + w * scale, v.right);
        const int top = std::max<int>(y0, v.top), bottom = std::min<int>(y0 + h * scale, v.bottom);
        if (left >= right || top >= bottom) continue;
        for (int sy = top; sy < bottom; ++sy) {
            // Dividing by the scale gives two screen rows the same source row while doubled; sy is
            // never above y0, so the result is not negative.
            const std::uint8_t* row = src + (sy - y0) / scale * cloud_image_w;
            std::uint8_t* out = v.pixels + static_cast<std::ptrdiff_t>(sy) * v.pitch;
            if (scale == 1) {
                // Where the cloud has a pixel, only the top bit of the screen pixel is set and the
                // lower seven stay. Overlapping clouds therefore give the same result as a single
                // one.
                for (int sx = left; sx < right; ++sx)
                    out[sx] = static_cast<std::uint8_t>(out[sx] | (row[sx - x0] != 0 ? 0x80 : 0));
            } else {
                // Two screen columns share a source column. A cloud at view x -5 starts at screen
                // column -10; with the clip at 0 the first offset is 10, which halves to source
                // column 5.
                for (int sx = left; sx < right; ++sx)
                    out[sx] = static_cast<std::uint8_t>(out[sx] | (row[(sx - x0) >> 1] != 0 ? 0x80 : 0));
            }
        }
    }
}
