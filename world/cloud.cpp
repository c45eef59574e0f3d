#include "world/cloud.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/cpu.h"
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
std::int16_t wind_accum[wind_channels];
std::uint8_t wind_step[wind_channels];

std::uint8_t* cloud_image = nullptr;
Cloud* cloud_rows = nullptr;
Cloud* cloud_current = nullptr;
std::int32_t cloud_shape_offsets[cloud_shape_count];
std::int16_t cloud_shape_widths[cloud_shape_count];
std::int16_t cloud_shape_heights[cloud_shape_count];
std::uint8_t cloud_density = 3;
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

unsigned channel_bit(unsigned channel) { return 1u << (channel < wind_channels ? channel : wind_channels); }

// The clouds' own draws: cosmetic, except in the single-player edition.
int cloud_random() {
    if constexpr (POG_EDITION_SOLO) return sim_rand();
    return rng_next(&game_fx_seed);
}

int random_below(int n) { return n > 0 ? cloud_random() % n : (cloud_random(), 0); }

// Whole-pixel step along the sine of the heading for amount 64 (1/32 pixel).
int heading_step(int angle) {
    while (angle < 0) angle += 360;
    while (angle > 360) angle -= 360;
    return (angle_sine_table[angle] * 64) >> 14;
}

void move_axis(std::int16_t& pos, std::uint8_t& frac, int s) {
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
        if (off < 0 || w < 0 || h < 0 || off % cloud_image_w + w > cloud_image_w || off / cloud_image_w + h > cloud_image_h)
            win_fatal_exitf("LEV%dGFXI: cloud shape %d lies outside CLOUDS\n", level_graphics_set, s);
        cloud_shape_offsets[s] = off;
        cloud_shape_widths[s] = static_cast<std::int16_t>(w);
        cloud_shape_heights[s] = static_cast<std::int16_t>(h);
    }
    cloud_image = pool_alloc(cloud_image_bytes, 1);
    std::memcpy(cloud_image, pixels, cloud_image_bytes);
    cloud_rows = pool_alloc_array<Cloud>(cloud_row_count);
    for (int i = 0; i < cloud_row_count; ++i) cloud_rows[i].x = cloud_free_marker;
    cloud_current = nullptr;
    clouds_unchecked = all_channels_unchecked;
}

void sky_clouds_load() {
    std::uint32_t size = 0;
    std::uint8_t* pixels = data_load_file("CLOUDS", &size, 0);
    if (size != cloud_image_bytes) win_fatal_exitf("CLOUDS: %u bytes, not a 320 x 144 picture\n", static_cast<unsigned>(size));
    sky_clouds_load_with(pixels);
    pool_free(&pixels);
}

void sky_clouds_unload() {
    pool_free(&cloud_image);
    pool_free(&cloud_rows);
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
    const auto r = static_cast<std::int8_t>(cloud_random() & 0xFF);
    const int w = cloud_shape_widths[c.shape], h = cloud_shape_heights[c.shape];
    if (r < 0) {
        c.x = static_cast<std::int16_t>(random_below(map_width_px - 1));
        c.y = static_cast<std::int16_t>(r % 2 == 0 ? -h : map_height_px - 1);
    } else {
        c.y = static_cast<std::int16_t>(random_below(map_height_px - 1));
        c.x = static_cast<std::int16_t>(r % 2 == 0 ? -w : map_width_px - 1);
    }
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
[[gnu::always_inline]] inline bool keep_cloud_on_map(Cloud& c, bool retire) {
    const int w = cloud_shape_widths[c.shape % cloud_shape_count];
    const int h = cloud_shape_heights[c.shape % cloud_shape_count];
    if (c.x + w < 0) {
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

bool clouds_retire() { return clouds_moved_last > cloud_counts[cloud_density & 3]; }

// Set bits of an 8-bit value.
constexpr std::array<std::uint8_t, 256> popcounts = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) t[v] = static_cast<std::uint8_t>(std::popcount(v));
    return t;
}();
int popcount8(unsigned v) { return popcounts[v & 0xFF]; }

#if defined(__x86_64__) || defined(__i386__)
#define POG_CLOUDS_AVX2 1
static_assert(sizeof(Cloud) == 10 && offsetof(Cloud, shape) == 4 && offsetof(Cloud, active) == 5 &&
                  offsetof(Cloud, channel) == 6,
              "the eight-cloud look reads each record's x and its shape, active and channel bytes");
// Records [c, c + 8): bits 0..7 say which are active, bits 8..15 which of
// those are of a channel in work (as channel_bit), bits 16..23 which hold the
// end marker.
__attribute__((target("avx2"))) unsigned cloud_lanes8(const Cloud* c, unsigned work) {
    const __m256i head = cpu_gather8(c, 0);
    const __m256i tail = cpu_gather8(c, 4);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i end = _mm256_cmpeq_epi32(_mm256_and_si256(head, _mm256_set1_epi32(0xFFFF)),
                                           _mm256_set1_epi32(static_cast<std::uint16_t>(cloud_free_marker)));
    const __m256i idle = _mm256_cmpeq_epi32(_mm256_and_si256(tail, _mm256_set1_epi32(0xFF00)), zero);
    const __m256i channel = _mm256_min_epu32(_mm256_and_si256(_mm256_srli_epi32(tail, 16), _mm256_set1_epi32(0xFF)),
                                             _mm256_set1_epi32(wind_channels));
    const __m256i bit = _mm256_sllv_epi32(_mm256_set1_epi32(1), channel);
    const __m256i rest = _mm256_cmpeq_epi32(_mm256_and_si256(bit, _mm256_set1_epi32(static_cast<int>(work))), zero);
    return (~cpu_lanes8(idle) & 0xFF) | (~cpu_lanes8(_mm256_or_si256(idle, rest)) & 0xFF) << 8 | cpu_lanes8(end) << 16;
}

// shape % cloud_shape_count for shapes 0..255 by a multiply: floor(s / 12)
// is (s x 43691) >> 19 there.
constexpr bool shape_split_exact = [] {
    for (unsigned v = 0; v < 256; ++v)
        if ((v * 43691u) >> 19 != v / 12) return false;
    return true;
}();
static_assert(cloud_shape_count == 12 && shape_split_exact, "the eight-cloud work takes a shape's index by a multiply");

// What the eight-cloud work needs of the pass, as lanes.
struct CloudPass8 {
    __m256i unchecked, moving;           // channel bits, in every lane
    __m256i widths_lo, widths_hi;        // shapes 0..7 and 8..11
    __m256i heights_lo, heights_hi;
    __m256i steps_x, steps_y;            // by channel 0..7 (0 for a channel that does not move)
    __m256i map_w, map_h;
    bool retire;
};

// A table of up to sixteen entries looked up by lane index (0..15).
__attribute__((target("avx2"))) inline __m256i lookup16(__m256i lo, __m256i hi, __m256i index) {
    const __m256i low = _mm256_permutevar8x32_epi32(lo, index);
    const __m256i high = _mm256_permutevar8x32_epi32(hi, index);
    return _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(index, _mm256_set1_epi32(7)));
}

// move_axis on lanes: the position and remainder after a step s.
__attribute__((target("avx2"))) inline void move_axis8(__m256i& pos, __m256i& frac, __m256i s) {
    const __m256i d = _mm256_add_epi32(s, frac);
    // d / 32 and d % 32 as C rounds them, toward 0.
    const __m256i q = _mm256_srai_epi32(_mm256_add_epi32(d, _mm256_and_si256(_mm256_srai_epi32(d, 31), _mm256_set1_epi32(31))), 5);
    const __m256i r = _mm256_sub_epi32(d, _mm256_slli_epi32(q, 5));
    const __m256i negative = _mm256_srai_epi32(s, 31);
    pos = _mm256_add_epi32(pos, q);
    frac = _mm256_and_si256(_mm256_sub_epi32(_mm256_xor_si256(r, negative), negative), _mm256_set1_epi32(0xFF));
}

// The work of the pass on the clouds of lanes work among records [c, c + 8)
// (each active, of a channel to check or to move), as the record-by-record
// step does it; the number of them that stay (are counted).
__attribute__((target("avx2"))) int clouds_work8(Cloud* c, unsigned work, const CloudPass8& p) {
    const __m256i head = cpu_gather8(c, 0);
    const __m256i tail = cpu_gather8(c, 4);   // shape, active, channel, frac_x
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i zero = _mm256_setzero_si256();
    __m256i x = _mm256_srai_epi32(_mm256_slli_epi32(head, 16), 16);
    __m256i y = _mm256_srai_epi32(head, 16);
    const __m256i shape = _mm256_and_si256(tail, byte);
    const __m256i channel = _mm256_and_si256(_mm256_srli_epi32(tail, 16), byte);
    const __m256i bit = _mm256_sllv_epi32(_mm256_set1_epi32(1), _mm256_min_epu32(channel, _mm256_set1_epi32(wind_channels)));
    const __m256i unchecked = _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_and_si256(bit, p.unchecked), zero), _mm256_set1_epi32(-1));
    const __m256i moving = _mm256_xor_si256(_mm256_cmpeq_epi32(_mm256_and_si256(bit, p.moving), zero), _mm256_set1_epi32(-1));
    // The bounds check of the unchecked ones (a group may hold none).
    __m256i retired = zero;
    if (cpu_lanes8(unchecked) & work) {
        const __m256i tens = _mm256_srli_epi32(_mm256_mullo_epi32(shape, _mm256_set1_epi32(43691)), 19);
        const __m256i index = _mm256_sub_epi32(shape, _mm256_mullo_epi32(tens, _mm256_set1_epi32(cloud_shape_count)));
        const __m256i w = lookup16(p.widths_lo, p.widths_hi, index), h = lookup16(p.heights_lo, p.heights_hi, index);
        const __m256i left = _mm256_cmpgt_epi32(zero, _mm256_add_epi32(x, w));
        const __m256i right = _mm256_cmpgt_epi32(x, _mm256_sub_epi32(p.map_w, _mm256_set1_epi32(1)));
        const __m256i above = _mm256_cmpgt_epi32(zero, _mm256_add_epi32(y, h));
        const __m256i below = _mm256_cmpgt_epi32(y, _mm256_sub_epi32(p.map_h, _mm256_set1_epi32(1)));
        if (p.retire) {
            retired = _mm256_and_si256(unchecked, _mm256_or_si256(_mm256_or_si256(left, right), _mm256_or_si256(above, below)));
        } else {
            const __m256i wrapped_x = _mm256_blendv_epi8(_mm256_blendv_epi8(x, _mm256_sub_epi32(zero, w), right),
                                                         _mm256_sub_epi32(p.map_w, _mm256_set1_epi32(1)), left);
            const __m256i wrapped_y = _mm256_blendv_epi8(_mm256_blendv_epi8(y, _mm256_sub_epi32(zero, h), below),
                                                         _mm256_sub_epi32(p.map_h, _mm256_set1_epi32(1)), above);
            x = _mm256_blendv_epi8(x, wrapped_x, unchecked);
            y = _mm256_blendv_epi8(y, wrapped_y, unchecked);
        }
    }
    // The ones that stay and move take their channel's steps (a group may
    // hold none).
    const __m256i moves = _mm256_andnot_si256(retired, moving);
    const bool any_moves = (cpu_lanes8(moves) & work) != 0;
    alignas(32) std::uint32_t xy[8], fx[8], fy[8];
    if (any_moves) {
        const __m256i tail6 = cpu_gather8(c, 6);  // channel, frac_x, frac_y, spare
        __m256i frac_x = _mm256_srli_epi32(tail, 24);
        __m256i frac_y = _mm256_and_si256(_mm256_srli_epi32(tail6, 16), byte);
        const __m256i ch = _mm256_and_si256(channel, _mm256_set1_epi32(7));
        __m256i nx = x, ny = y, nfx = frac_x, nfy = frac_y;
        move_axis8(nx, nfx, _mm256_permutevar8x32_epi32(p.steps_x, ch));
        move_axis8(ny, nfy, _mm256_permutevar8x32_epi32(p.steps_y, ch));
        x = _mm256_blendv_epi8(x, nx, moves);
        y = _mm256_blendv_epi8(y, ny, moves);
        _mm256_store_si256(reinterpret_cast<__m256i*>(fx), _mm256_blendv_epi8(frac_x, nfx, moves));
        _mm256_store_si256(reinterpret_cast<__m256i*>(fy), _mm256_blendv_epi8(frac_y, nfy, moves));
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(xy),
                       _mm256_or_si256(_mm256_and_si256(x, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(y, 16)));
    const unsigned gone = cpu_lanes8(retired) & work;
    for (unsigned lanes = work; lanes != 0; lanes &= lanes - 1) {
        const int k = std::countr_zero(lanes);
        Cloud& cloud = c[k];
        std::memcpy(&cloud.x, &xy[k], sizeof xy[k]);
        if (any_moves) {
            cloud.frac_x = static_cast<std::uint8_t>(fx[k]);
            cloud.frac_y = static_cast<std::uint8_t>(fy[k]);
        }
        if (gone >> k & 1) cloud.active = 0;
    }
    return std::popcount(work & ~gone);
}

// Eight entries of a shape table from shape from on (0 past the last shape).
__attribute__((target("avx2"))) inline __m256i shape_lanes(const std::int16_t* v, int from) {
    alignas(32) std::int32_t t[8] = {};
    for (int k = 0; k < 8 && from + k < cloud_shape_count; ++k) t[k] = v[from + k];
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(t));
}

// The pass's lanes: the channels' bits, the shapes' sizes, the moving
// channels' steps and the map's size.
__attribute__((target("avx2"))) CloudPass8 cloud_pass8(unsigned unchecked, unsigned moving, bool retire,
                                                      const int* steps_x, const int* steps_y) {
    CloudPass8 p{};
    p.unchecked = _mm256_set1_epi32(static_cast<int>(unchecked));
    p.moving = _mm256_set1_epi32(static_cast<int>(moving));
    p.widths_lo = shape_lanes(cloud_shape_widths, 0);
    p.widths_hi = shape_lanes(cloud_shape_widths, 8);
    p.heights_lo = shape_lanes(cloud_shape_heights, 0);
    p.heights_hi = shape_lanes(cloud_shape_heights, 8);
    p.steps_x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps_x));
    p.steps_y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps_y));
    p.map_w = _mm256_set1_epi32(map_width_px);
    p.map_h = _mm256_set1_epi32(map_height_px);
    p.retire = retire;
    return p;
}

// The pass eight records a step up to the end marker, from record i: the
// active clouds of channels with nothing to do are only counted, the others
// worked in lanes. The number counted; i is left at the end marker or at the
// first record not looked at.
__attribute__((target("avx2"))) int clouds_pass_avx2(int& i, unsigned unchecked, unsigned moving, bool retire,
                                                    const int* steps_x, const int* steps_y) {
    const CloudPass8 pass = cloud_pass8(unchecked, moving, retire, steps_x, steps_y);
    int moved = 0;
    for (; i + 8 <= cloud_row_count; i += 8) {
        const unsigned lanes = cloud_lanes8(cloud_rows + i, unchecked | moving);
        const unsigned ends = lanes >> 16 & 0xFF;
        const unsigned before = ends ? (1u << std::countr_zero(ends)) - 1 : 0xFF;
        const unsigned active = lanes & before, work = lanes >> 8 & before;
        moved += popcount8(active & ~work);
        if (work) moved += clouds_work8(cloud_rows + i, work, pass);
        if (ends) {
            i += std::countr_zero(ends);
            break;
        }
    }
    return moved;
}

#else
#define POG_CLOUDS_AVX2 0
#endif

}  // namespace

void sky_cloud_move() {
    Cloud& c = *cloud_current;
    if (c.channel >= wind_channels || wind_step[c.channel] != 1) return;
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
            if (i < cloud_row_count - 1) cloud_current = &c;
            return;
        }
    }
}

void sky_clouds_tick() {
    if (!cloud_rows || !sim_beat_due()) return;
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
    // An active cloud: checked if its channel is unchecked, and counted and
    // moved on unless it retired. Each cloud's work touches only that cloud.
    const auto step = [&](Cloud& c) {
        const unsigned bit = channel_bit(c.channel);
        if ((unchecked & bit) && !keep_cloud_on_map(c, retire)) return;
        ++moved;
        if (moving & bit) move_cloud(c, steps[c.channel]);
    };
    int i = 0;
#if POG_CLOUDS_AVX2
    if (cpu_avx2()) {
        int steps_x[wind_channels] = {}, steps_y[wind_channels] = {};
        for (int ch = 0; ch < wind_channels; ++ch)
            if (moving >> ch & 1) {
                steps_x[ch] = steps[ch].x;
                steps_y[ch] = steps[ch].y;
            }
        moved += clouds_pass_avx2(i, unchecked, moving, retire, steps_x, steps_y);
    }
#endif
    for (; i < cloud_row_count && cloud_rows[i].x != cloud_free_marker; ++i)
        if (cloud_rows[i].active) step(cloud_rows[i]);
    clouds_unchecked = moving;
    if (i > 0) cloud_current = &cloud_rows[i - 1];  // the last record looked at, as the pass leaves it
    clouds_moved = static_cast<std::int16_t>(moved);
    if (clouds_moved < cloud_counts[cloud_density & 3] && ++cloud_spawn_delay >= 20) {
        cloud_spawn_delay = 0;
        sky_cloud_free_row();
        if (cloud_current) sky_cloud_spawn();
    }
}

SkyView sky_view_from_screen() {
    SkyView v{};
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
    v.right = static_cast<std::int16_t>(std::clamp<int>(gfx_blit.clip_right * scale, v.left, v.screen_w));
    v.bottom = static_cast<std::int16_t>(std::clamp<int>(gfx_blit.clip_bottom * scale, v.top, v.screen_h));
    v.doubled = view_double;
    return v;
}

void sky_clouds_draw() { sky_clouds_draw(sky_view_from_screen()); }

void sky_clouds_draw(const SkyView& v) {
    if (!opt_clouds || !cloud_rows || !cloud_image || !v.pixels) return;
    if (control_local_player < 0 || control_local_player >= control_rows) return;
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
            const std::uint8_t* row = src + (sy - y0) / scale * cloud_image_w;
            std::uint8_t* out = v.pixels + static_cast<std::ptrdiff_t>(sy) * v.pitch;
            if (scale == 1) {
                for (int sx = left; sx < right; ++sx)
                    out[sx] = static_cast<std::uint8_t>(out[sx] | (row[sx - x0] != 0 ? 0x80 : 0));
            } else {
                for (int sx = left; sx < right; ++sx)
                    out[sx] = static_cast<std::uint8_t>(out[sx] | (row[(sx - x0) >> 1] != 0 ? 0x80 : 0));
            }
        }
    }
}
