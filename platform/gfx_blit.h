// The blitters: the innermost drawing loops. Each reads its parameters from
// gfx_blit, draws one rectangle and does no clipping (callers clip first).
// Palette index 0 is transparent in every masked source.
//
// A blit whose rectangles do not lie inside its destination or source Image
// (for example an unclipped position, or a frame past the end of a sheet)
// draws nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

void gfx_blit_masked();
void gfx_blit_opaque();
void gfx_fill_masked();
void gfx_fill_rect();
void gfx_or_rect();
void gfx_and_rect();
void gfx_or_masked();
void gfx_blit_team();
void gfx_blit_masked_2x();
void gfx_blit_opaque_2x();
void gfx_or_masked_2x();
void gfx_blit_team_2x();
void gfx_blit_team_small();

// The opaque blit of one whole 16 x 16 cell between regions that do not
// overlap: sixteen rows of sixteen bytes.
inline void gfx_copy_cell16(std::uint8_t* __restrict d, std::size_t dstride, const std::uint8_t* __restrict s,
                            std::size_t sstride) {
    for (int y = 0; y < 16; ++y) std::memcpy(d + static_cast<std::size_t>(y) * dstride, s + y * sstride, 16);
}

// A row of at most 16 bytes moved: two overlapping words, both loaded before
// either is stored, so overlapping rows move as memmove moves them.
inline void gfx_move_short(std::uint8_t* d, const std::uint8_t* s, std::size_t w) {
    if (w >= 8) {
        std::uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + w - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + w - 8, &b, 8);
    } else if (w >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + w - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + w - 4, &b, 4);
    } else if (w > 0) {
        std::uint8_t t[3];
        for (std::size_t x = 0; x < w; ++x) t[x] = s[x];
        for (std::size_t x = 0; x < w; ++x) d[x] = t[x];
    }
}

// The opaque blit of a cut cell, rows of w (1..16) bytes.
inline void gfx_copy_cut_cell(std::uint8_t* d, std::size_t dstride, const std::uint8_t* s, std::size_t sstride,
                              std::size_t w, std::size_t h) {
    for (std::size_t y = 0; y < h; ++y, d += dstride, s += sstride) gfx_move_short(d, s, w);
}
