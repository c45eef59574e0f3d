// The environment's files on the disc: the cloud picture "CLOUDS" and, per
// graphics set, the block-animation pictures "LV%dBAD" and their step table
// "LV%dBATB". The pictures are made from the set's own tile sheet, so that the
// moving water keeps the set's colours.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/bytes.h"
#include "tools/pogdata/disc.h"
#include "tools/pogdata/disc_level.h"
#include "world/blockanim.h"
#include "world/cloud.h"
#include "world/level.h"

namespace {

std::string set_name(const char* fmt, int g) {
    char name[16];
    std::snprintf(name, sizeof name, fmt, g);
    return name;
}

// A small generator of its own, so that the files are the same on every run.
struct EnvNoise {
    std::uint32_t state;
    int below(int n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    }
};

constexpr int picture = static_cast<int>(tile_picture_bytes);
constexpr int water_calm = 340;
constexpr int water_wave = 350;
constexpr int water_row = 10;  // codes in a water row
constexpr int calm_frames = 4;
constexpr int wave_frames = 2;

// Picture p of a buffer laid out 20 pictures a row.
std::uint8_t* picture_at(Bytes& b, int p) { return b.data() + static_cast<std::size_t>(p) * picture; }

// The tile of code shifted right by dx and down by dy pixels, wrapping.
void shifted_tile(const Bytes& sheet, int code, int dx, int dy, std::uint8_t* out) {
    const std::uint8_t* src = sheet.data() + static_cast<std::size_t>(code) * picture;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) out[y * 16 + x] = src[((y - dy + 16) % 16) * 16 + (x - dx + 16) % 16];
}

}  // namespace

Bytes disc_clouds_picture() {
    // Each shape of the graphics index gets a soft-edged blob inside its
    // rectangle; the shapes are the same in every set's index.
    const Bytes gfxi = disc_graphics_index(1);
    ByteReader r(gfxi.data(), gfxi.size());
    LevelGraphicsIndex index{};
    level_gfx_read(r, index);
    Bytes px(static_cast<std::size_t>(cloud_image_w) * cloud_image_h, 0);
    EnvNoise noise{0xC10D5u};
    for (int s = 0; s < level_cloud_shape_count; ++s) {
        const int x0 = index.cloud_shape_offsets[s] % cloud_image_w;
        const int y0 = index.cloud_shape_offsets[s] / cloud_image_w;
        const int w = index.cloud_shape_widths[s], h = index.cloud_shape_heights[s];
        // A few overlapping ellipses make one cloud.
        for (int k = 0; k < 5; ++k) {
            const int rx = w / 4 + noise.below(w / 6 + 1), ry = h / 4 + noise.below(h / 6 + 1);
            const int cx = x0 + rx + noise.below(std::max(1, w - 2 * rx));
            const int cy = y0 + ry + noise.below(std::max(1, h - 2 * ry));
            for (int y = cy - ry; y <= cy + ry; ++y)
                for (int x = cx - rx; x <= cx + rx; ++x) {
                    if (x < x0 || x >= x0 + w || y < y0 || y >= y0 + h) continue;
                    const int dx = x - cx, dy = y - cy;
                    if (dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry)
                        px[static_cast<std::size_t>(y) * cloud_image_w + x] = 1;
                }
        }
    }
    return px;
}

Bytes disc_block_anim_pictures(int g) {
    // Rows 0..3: the calm water row moved on by 4 pixels a frame; rows 4..5:
    // the wave row and the wave row moved down by 8.
    const Bytes sheet = disc_tile_sheet(g);
    Bytes out(static_cast<std::size_t>(20 * (calm_frames + wave_frames)) * picture, 0);
    for (int f = 0; f < calm_frames; ++f)
        for (int i = 0; i < water_row; ++i) shifted_tile(sheet, water_calm + i, 4 * f, f, picture_at(out, 20 * f + i));
    for (int f = 0; f < wave_frames; ++f)
        for (int i = 0; i < water_row; ++i)
            shifted_tile(sheet, water_wave + i, 0, 8 * f, picture_at(out, 20 * (calm_frames + f) + i));
    return out;
}

Bytes disc_block_anim_steps(int g) {
    ByteWriter w;
    // The calm water loops through its four frames, a frame every 8 ticks.
    for (int f = 0; f < calm_frames; ++f) {
        const BlockAnimStep s{static_cast<std::uint16_t>(20 * f), water_calm, water_row, 1,
                              static_cast<std::uint8_t>(f == 0 ? 1 : 0), 0, 7, static_cast<std::uint16_t>(f == 0 ? 7 : 0),
                              static_cast<std::int8_t>(f + 1 < calm_frames ? 1 : -(calm_frames - 1))};
        block_anim_step_write(w, s);
    }
    // The waves swap at random moments, one set a little faster than another.
    for (int f = 0; f < wave_frames; ++f) {
        const BlockAnimStep s{static_cast<std::uint16_t>(20 * (calm_frames + f)), water_wave, water_row, 1,
                              static_cast<std::uint8_t>(f == 0 ? 1 : 0), 1, static_cast<std::uint16_t>(20 + 4 * g),
                              static_cast<std::uint16_t>(f == 0 ? 10 : 0), static_cast<std::int8_t>(f == 0 ? 1 : -1)};
        block_anim_step_write(w, s);
    }
    w.u16(block_anim_end_marker);
    w.zeros(block_anim_step_size - 2);
    return w.take();
}

void disc_write_env(const Disc& disc) {
    disc.write("CLOUDS", disc_clouds_picture());
    for (int g = 1; g <= level_graphics_set_count; ++g) {
        disc.write(set_name("LV%dBAD", g), disc_block_anim_pictures(g));
        disc.write(set_name("LV%dBATB", g), disc_block_anim_steps(g));
    }
}
