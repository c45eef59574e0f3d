// Images, the blit parameter records, clipping, the play field's tile cells
// and the sheared shadows.
#pragma once

#include <cstdint>

struct Image {
    std::uint8_t* pixels;   // width x height x bits / 8 bytes, row after row
    std::uint16_t width;    // also the row pitch
    std::uint16_t height;
    std::uint8_t bits;      // 8
};

struct BlitParams {
    Image* destination;
    Image* source;
    std::uint32_t source_stride;
    std::uint32_t destination_stride;
    std::int16_t destination_y;
    std::int16_t destination_x;
    std::int16_t source_y;
    std::int16_t source_x;
    std::int16_t world_x;
    std::int16_t world_y;
    std::int16_t clip_left;
    std::uint16_t height;
    std::int16_t clip_top;
    std::uint16_t width;
    std::int16_t clip_bottom;  // exclusive
    std::int16_t clip_right;   // exclusive
    std::uint8_t colour;
};

struct TileBlitParams {
    std::uint32_t pitch;
    std::int16_t clip_right;   // exclusive
    std::int16_t clip_bottom;  // exclusive
    std::uint8_t* dest;
    std::int16_t world_x;
    std::int16_t world_y;
    std::int16_t width;
    std::int16_t height;
    const std::uint8_t* source;
    std::uint32_t source_skip;
    std::int16_t destination_x;
    std::int16_t destination_y;
};

extern BlitParams gfx_blit;
extern TileBlitParams gfx_tile_blit;
// While 1, blitters drawing to the screen lock the back buffer around each blit.
extern std::uint8_t gfx_lock_per_blit;
// The screen Image (640 x 480 x 8); its pixels follow the back buffer after each
// lock. gfx_screen_own_pixels is the block it was made with.
extern Image* gfx_screen;
extern std::uint8_t* gfx_screen_own_pixels;
// Visible tiles of the play view (the extra partial row and column are drawn
// on top of these).
extern std::int16_t gfx_view_cols;
extern std::int16_t gfx_view_rows;

Image* gfx_image_create(std::uint16_t width, std::uint16_t height, std::uint8_t bits, const char* name);
void gfx_image_free(Image** image);
// 0 invisible, 1 wholly visible, 2 clipped.
int gfx_clip_blit();
// Draws the piece (sx, sy, w, h) of sheet on the screen at (x, y) of the
// current view, clipped to the screen's top-left and to (clip_right,
// clip_bottom), exclusive; opaque, or masked (index 0 shows through). A piece
// that leaves its sheet is not drawn.
void gfx_blit_piece(Image* sheet, int sx, int sy, int w, int h, int x, int y, int clip_right, int clip_bottom,
                    bool opaque);
int gfx_clip_tile_blit();
void gfx_draw_tile_cells(std::int16_t x_offset, std::int16_t y_offset);
// 1 (the default): the whole cells of each view row are drawn as one band
// and the cut cells copied in place; 0: every cell one blit through the
// opaque blitter (the same pixels).
extern std::uint8_t gfx_tile_cells_banded;
void gfx_shadow_masked();
void gfx_shadow_masked_2x();
void gfx_clear_both_buffers();

// True when the destination of a blit is the screen and the blit must lock.
inline bool gfx_blit_locks() { return gfx_lock_per_blit == 1 && gfx_blit.destination && gfx_blit.destination == gfx_screen; }
