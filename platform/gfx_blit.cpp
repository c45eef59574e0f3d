#include "platform/gfx_blit.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/dd.h"
#include "platform/gfx.h"

namespace {

// True when rows rows of row_len bytes, starting at byte start and step bytes
// apart, lie inside the image's pixels.
bool region_inside(const Image* im, std::size_t start, std::size_t rows, std::size_t row_len, std::size_t step) {
    if (!im || !im->pixels || rows == 0 || row_len == 0) return false;
    const std::size_t size = static_cast<std::size_t>(im->width) * im->height;
    return start + (rows - 1) * step + row_len <= size;
}

// True when columns x..x + w - 1 lie inside the image's width, so that a row
// never runs on into the next one.
bool columns_inside(const Image* im, std::size_t x, std::size_t w) { return x + w <= im->width; }

// Locks around one blit when it draws to the screen.
struct BlitLock {
    bool held;
    BlitLock() : held(gfx_blit_locks()) {
        if (held) dd_lock_surface();
    }
    ~BlitLock() {
        if (held) dd_unlock_surface();
    }
    BlitLock(const BlitLock&) = delete;
    BlitLock& operator=(const BlitLock&) = delete;
};

std::size_t dest_start(std::size_t scale) {
    const Image* d = gfx_blit.destination;
    return scale * static_cast<std::uint16_t>(gfx_blit.destination_y) * d->width +
           scale * static_cast<std::uint16_t>(gfx_blit.destination_x);
}

std::size_t source_start() {
    return static_cast<std::size_t>(static_cast<std::uint16_t>(gfx_blit.source_y)) * gfx_blit.source->width +
           static_cast<std::uint16_t>(gfx_blit.source_x);
}

template <std::size_t W, class Op>
void fixed_rows(Op op, std::uint8_t* __restrict dp, const std::uint8_t* __restrict sp, std::size_t h,
                std::size_t dstride, std::size_t sstride) {
    for (std::size_t y = 0; y < h; ++y) {
        op(dp, sp, W);
        dp += dstride;
        sp += sstride;
    }
}

template <std::size_t W, class Op>
void fixed_rows_doubled(Op op, std::uint8_t* __restrict dp, const std::uint8_t* __restrict sp, std::size_t h,
                        std::size_t dstride, std::size_t sstride) {
    for (std::size_t y = 0; y < h; ++y) {
        for (int twice = 0; twice < 2; ++twice) {
            for (std::size_t x = 0; x < W; ++x) op(dp + 2 * x, sp[x]);
            dp += dstride;
        }
        sp += sstride;
    }
}

// Rows of any width, for a blit that sets every pixel by itself, d :=
// pixel(s, d): runs of 16 through local copies, which the compiler turns into
// whole-vector steps (a run rewrites its unchanged pixels with their own
// values), then the rest of the row pixel by pixel.
template <class Pixel>
void pixel_rows(Pixel pixel, std::uint8_t* dp, const std::uint8_t* sp, std::size_t w, std::size_t h,
                std::size_t dstride, std::size_t sstride) {
    for (std::size_t y = 0; y < h; ++y) {
        std::size_t x = 0;
        for (; x + 16 <= w; x += 16) {
            std::uint8_t from[16], to[16];
            std::memcpy(from, sp + x, 16);
            std::memcpy(to, dp + x, 16);
            for (int i = 0; i < 16; ++i) to[i] = pixel(from[i], to[i]);
            std::memcpy(dp + x, to, 16);
        }
        for (; x < w; ++x) dp[x] = pixel(sp[x], dp[x]);
        dp += dstride;
        sp += sstride;
    }
}

// Runs op(dest row, source row, width) over every row of a one-to-one blit.
// Given pixel, a blit that sets each pixel by itself (d := pixel(s, d)):
// wide rows between images that share no memory run in pieces.
template <class Op, class Pixel = std::nullptr_t>
void rows_with_source(Op op, Pixel pixel = nullptr) {
    BlitLock lock;
    const Image* d = gfx_blit.destination;
    const Image* s = gfx_blit.source;
    if (!d || !s) return;
    const std::size_t w = gfx_blit.width, h = gfx_blit.height;
    const std::size_t ds = dest_start(1), ss = source_start();
    if (!region_inside(d, ds, h, w, gfx_blit.destination_stride) ||
        !region_inside(s, ss, h, w, gfx_blit.source_stride) ||
        !columns_inside(d, static_cast<std::uint16_t>(gfx_blit.destination_x), w) ||
        !columns_inside(s, static_cast<std::uint16_t>(gfx_blit.source_x), w))
        return;
    std::uint8_t* dp = d->pixels + ds;
    const std::uint8_t* sp = s->pixels + ss;
    // The strides in locals: the rows' stores could otherwise be taken to
    // change them.
    const std::size_t dstride = gfx_blit.destination_stride, sstride = gfx_blit.source_stride;
    // Sprite rows of 16 or 32 between images that do not share memory: rows
    // of a known width whose loads and stores cannot meet, which the compiler
    // turns into whole-vector steps.
    const std::size_t d_size = std::size_t{d->width} * d->height, s_size = std::size_t{s->width} * s->height;
    const bool apart = d->pixels + d_size <= s->pixels || s->pixels + s_size <= d->pixels;
    if (apart && w == 16) return fixed_rows<16>(op, dp, sp, h, dstride, sstride);
    if (apart && w == 32) return fixed_rows<32>(op, dp, sp, h, dstride, sstride);
    if constexpr (!std::is_same_v<Pixel, std::nullptr_t>)
        if (apart && w > 16) return pixel_rows(pixel, dp, sp, w, h, dstride, sstride);
    for (std::size_t y = 0; y < h; ++y) {
        op(dp, sp, w);
        dp += dstride;
        sp += sstride;
    }
}

// Runs op(dest row, width) over every row of a destination-only blit starting
// at destination x.
template <class Op>
void rows_of_destination(std::uint16_t x, Op op) {
    BlitLock lock;
    const Image* d = gfx_blit.destination;
    if (!d) return;
    const std::size_t w = gfx_blit.width, h = gfx_blit.height;
    const std::size_t ds = static_cast<std::size_t>(static_cast<std::uint16_t>(gfx_blit.destination_y)) * d->width + x;
    if (!region_inside(d, ds, h, w, gfx_blit.destination_stride) || !columns_inside(d, x, w)) return;
    std::uint8_t* dp = d->pixels + ds;
    const std::size_t dstride = gfx_blit.destination_stride;
    for (std::size_t y = 0; y < h; ++y) {
        op(dp, w);
        dp += dstride;
    }
}

// Pixel-doubled: op(dest pixel pair, source pixel) for every source pixel, each
// source row drawn into two consecutive destination rows.
template <class Op>
void rows_doubled(Op op) {
    BlitLock lock;
    const Image* d = gfx_blit.destination;
    const Image* s = gfx_blit.source;
    if (!d || !s) return;
    const std::size_t w = gfx_blit.width, h = gfx_blit.height;
    const std::size_t ds = dest_start(2), ss = source_start();
    if (!region_inside(d, ds, 2 * h, 2 * w, gfx_blit.destination_stride) ||
        !region_inside(s, ss, h, w, gfx_blit.source_stride) ||
        !columns_inside(d, 2 * std::size_t(static_cast<std::uint16_t>(gfx_blit.destination_x)), 2 * w) ||
        !columns_inside(s, static_cast<std::uint16_t>(gfx_blit.source_x), w))
        return;
    std::uint8_t* dp = d->pixels + ds;
    const std::uint8_t* sp = s->pixels + ss;
    const std::size_t dstride = gfx_blit.destination_stride, sstride = gfx_blit.source_stride;
    const std::size_t d_size = std::size_t{d->width} * d->height, s_size = std::size_t{s->width} * s->height;
    const bool apart = d->pixels + d_size <= s->pixels || s->pixels + s_size <= d->pixels;
    if (apart && w == 16) return fixed_rows_doubled<16>(op, dp, sp, h, dstride, sstride);
    for (std::size_t y = 0; y < h; ++y) {
        for (int twice = 0; twice < 2; ++twice) {
            for (std::size_t x = 0; x < w; ++x) op(dp + 2 * x, sp[x]);
            dp += dstride;
        }
        sp += sstride;
    }
}

inline std::uint8_t team_pixel(std::uint8_t s, std::uint8_t k2, std::uint8_t d) {
    if (s == 0) return d;
    return static_cast<std::int8_t>(s) <= 11 ? static_cast<std::uint8_t>(s + k2) : s;
}

// A blit that sets each pixel by itself: d := pixel(s, d).
template <class Pixel>
void pixel_blit(Pixel pixel) {
    rows_with_source(
        [pixel](std::uint8_t* d, const std::uint8_t* s, std::size_t w) {
            for (std::size_t x = 0; x < w; ++x) d[x] = pixel(s[x], d[x]);
        },
        pixel);
}

}  // namespace

void gfx_blit_masked() {
    pixel_blit([](std::uint8_t s, std::uint8_t d) { return s ? s : d; });
}

void gfx_blit_opaque() {
    if (gfx_blit.width == 16 && gfx_blit.height == 16) {
        // A whole tile cell, the frame's commonest blit: sixteen rows of
        // sixteen bytes.
        BlitLock lock;
        const Image* d = gfx_blit.destination;
        const Image* s = gfx_blit.source;
        if (!d || !s) return;
        const std::size_t dstride = gfx_blit.destination_stride, sstride = gfx_blit.source_stride;
        const std::size_t ds = dest_start(1), ss = source_start();
        if (!region_inside(d, ds, 16, 16, dstride) || !region_inside(s, ss, 16, 16, sstride) ||
            !columns_inside(d, static_cast<std::uint16_t>(gfx_blit.destination_x), 16) ||
            !columns_inside(s, static_cast<std::uint16_t>(gfx_blit.source_x), 16))
            return;
        std::uint8_t* dp = d->pixels + ds;
        const std::uint8_t* sp = s->pixels + ss;
        const std::uint8_t* d_end = dp + 15 * dstride + 16;
        const std::uint8_t* s_end = sp + 15 * sstride + 16;
        if (d_end <= sp || s_end <= dp) {
            gfx_copy_cell16(dp, dstride, sp, sstride);
            return;
        }
        for (int y = 0; y < 16; ++y) std::memmove(dp + y * dstride, sp + y * sstride, 16);
        return;
    }
    {
        BlitLock lock;
        const Image* d = gfx_blit.destination;
        const Image* s = gfx_blit.source;
        const std::size_t w = gfx_blit.width, h = gfx_blit.height;
        if (d && s && gfx_blit.destination_x == 0 && gfx_blit.source_x == 0 && w == d->width && w == s->width &&
            gfx_blit.destination_stride == w && gfx_blit.source_stride == w) {
            // Whole rows of two images of the blit's width: one block.
            const std::size_t ds = dest_start(1), ss = source_start();
            if (region_inside(d, ds, h, w, w) && region_inside(s, ss, h, w, w))
                std::memmove(d->pixels + ds, s->pixels + ss, w * h);
            return;
        }
    }
    if (gfx_blit.width <= 16) {
        // The cut cells at the view's edges: short rows, each moved in two
        // overlapping words read before either is written.
        rows_with_source([](std::uint8_t* dp, const std::uint8_t* sp, std::size_t w) { gfx_move_short(dp, sp, w); });
        return;
    }
    rows_with_source([](std::uint8_t* dp, const std::uint8_t* sp, std::size_t w) { std::memmove(dp, sp, w); });
}

void gfx_fill_masked() {
    const std::uint8_t k = gfx_blit.colour;
    pixel_blit([k](std::uint8_t s, std::uint8_t d) { return s ? k : d; });
}

void gfx_fill_rect() {
    const std::uint8_t k = gfx_blit.colour;
    rows_of_destination(static_cast<std::uint16_t>(gfx_blit.destination_x),
                        [k](std::uint8_t* d, std::size_t w) { std::memset(d, k, w); });
}

void gfx_or_rect() {
    const std::uint8_t k = gfx_blit.colour;
    const auto x = static_cast<std::uint16_t>(static_cast<std::uint16_t>(gfx_blit.destination_x) & ~1u);
    rows_of_destination(x, [k](std::uint8_t* d, std::size_t w) {
        for (std::size_t i = 0; i < w; ++i) d[i] |= k;
    });
}

void gfx_and_rect() {
    const std::uint8_t k = gfx_blit.colour;
    rows_of_destination(static_cast<std::uint16_t>(gfx_blit.destination_x), [k](std::uint8_t* d, std::size_t w) {
        for (std::size_t i = 0; i < w; ++i) d[i] &= k;
    });
}

void gfx_or_masked() {
    const std::uint8_t k = gfx_blit.colour;
    pixel_blit([k](std::uint8_t s, std::uint8_t d) { return s ? static_cast<std::uint8_t>(d | k) : d; });
}

void gfx_blit_team() {
    const auto k2 = static_cast<std::uint8_t>(2 * gfx_blit.colour);
    pixel_blit([k2](std::uint8_t s, std::uint8_t d) { return team_pixel(s, k2, d); });
}

void gfx_blit_masked_2x() {
    rows_doubled([](std::uint8_t* d, std::uint8_t s) {
        if (s) d[0] = d[1] = s;
    });
}

void gfx_blit_opaque_2x() {
    rows_doubled([](std::uint8_t* d, std::uint8_t s) { d[0] = d[1] = s; });
}

void gfx_or_masked_2x() {
    const std::uint8_t k = gfx_blit.colour;
    rows_doubled([k](std::uint8_t* d, std::uint8_t s) {
        if (s) {
            d[0] |= k;
            d[1] |= k;
        }
    });
}

void gfx_blit_team_2x() {
    const auto k2 = static_cast<std::uint8_t>(2 * gfx_blit.colour);
    rows_doubled([k2](std::uint8_t* d, std::uint8_t s) {
        if (s) d[0] = d[1] = team_pixel(s, k2, d[0]);
    });
}

void gfx_blit_team_small() {
    // Own addressing: both stride fields hold byte offsets of the first pixel;
    // the source is packed, the destination moves on by its width per row.
    const Image* d = gfx_blit.destination;
    const Image* s = gfx_blit.source;
    if (!d || !s) return;
    const std::size_t w = gfx_blit.width, h = gfx_blit.height;
    if (!region_inside(d, gfx_blit.destination_stride, h, w, d->width) ||
        !region_inside(s, gfx_blit.source_stride, h, w, w))
        return;
    const std::uint8_t k = gfx_blit.colour;
    std::uint8_t* dp = d->pixels + gfx_blit.destination_stride;
    const std::uint8_t* sp = s->pixels + gfx_blit.source_stride;
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t v = sp[x];
            if (v == 0) continue;
            dp[x] = (v & ~7u) == 0 ? static_cast<std::uint8_t>(v + k) : v;
        }
        dp += d->width;
        sp += w;
    }
}
