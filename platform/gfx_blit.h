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
