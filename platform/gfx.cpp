#include "platform/gfx.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstddef>

#include "interface/control.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/gfx_blit.h"
#include "platform/gfx_cells.h"
#include "platform/pool.h"
#include "world/level.h"

BlitParams gfx_blit = {};
TileBlitParams gfx_tile_blit = {};
std::uint8_t gfx_lock_per_blit = 1;
Image* gfx_screen = nullptr;
std::uint8_t* gfx_screen_own_pixels = nullptr;
std::int16_t gfx_view_cols = 40;
std::int16_t gfx_view_rows = 28;

Image* gfx_image_create(std::uint16_t width, std::uint16_t height, std::uint8_t bits, const char* name) {
    Image* image = pool_alloc_array<Image>(1);
    const std::uint32_t bytes = static_cast<std::uint32_t>(width) * height * bits / 8;
    image->pixels = pool_alloc(bytes, 1);
    image->width = width;
    image->height = height;
    image->bits = bits;
    if (name) {
        std::uint32_t size = 0;
        data_load_file_into(name, &size, image->pixels, bytes);
    }
    return image;
}

void gfx_image_free(Image** image) {
    if (!image || !*image) return;
    pool_free(&(*image)->pixels);
    pool_free(image);
}

namespace {

// The clip of gfx_blit against its clip window, seen from the view origin
// (view_x, view_y); inline, as the tile cells call it for every cell.
inline int clip_blit(int view_x, int view_y) {
    BlitParams& b = gfx_blit;
    int result = 1;
    int dx = b.world_x - view_x;
    int dy = b.world_y - view_y;
    int w = b.width, h = b.height;
    int sx = b.source_x, sy = b.source_y;
    if (dx > b.clip_right || dx + w < b.clip_left || dy > b.clip_bottom || dy + h < b.clip_top) return 0;
    if (dx < b.clip_left) {
        const int n = b.clip_left - dx;
        w -= n;
        sx += n;
        dx = b.clip_left;
        result = 2;
    }
    if (dx + w >= b.clip_right) {
        if (dx >= b.clip_right) return 0;
        w = b.clip_right - dx;
        result = 2;
    }
    if (dy < b.clip_top) {
        const int n = b.clip_top - dy;
        h -= n;
        sy += n;
        dy = b.clip_top;
        result = 2;
    }
    if (dy + h >= b.clip_bottom) {
        if (dy >= b.clip_bottom) return 0;
        h = b.clip_bottom - dy;
        result = 2;
    }
    if (w <= 0 || h <= 0) return 0;
    b.destination_x = static_cast<std::int16_t>(dx);
    b.destination_y = static_cast<std::int16_t>(dy);
    b.width = static_cast<std::uint16_t>(w);
    b.height = static_cast<std::uint16_t>(h);
    b.source_x = static_cast<std::int16_t>(sx);
    b.source_y = static_cast<std::int16_t>(sy);
    return result;
}

}  // namespace

int gfx_clip_blit() { return clip_blit(control_current->view_x, control_current->view_y); }

void gfx_blit_piece(Image* sheet, int sx, int sy, int w, int h, int x, int y, int clip_right, int clip_bottom,
                    bool opaque) {
    if (!sheet || !sheet->pixels || !gfx_screen || !control_current || w <= 0 || h <= 0) return;
    if (sx < 0 || sy < 0 || sx + w > sheet->width || sy + h > sheet->height) return;
    BlitParams& b = gfx_blit;
    b.source = sheet;
    b.destination = gfx_screen;
    b.source_stride = sheet->width;
    b.destination_stride = gfx_screen->width;
    b.source_x = static_cast<std::int16_t>(sx);
    b.source_y = static_cast<std::int16_t>(sy);
    b.width = static_cast<std::uint16_t>(w);
    b.height = static_cast<std::uint16_t>(h);
    b.world_x = static_cast<std::int16_t>(control_current->view_x + x);
    b.world_y = static_cast<std::int16_t>(control_current->view_y + y);
    b.clip_left = 0;
    b.clip_top = 0;
    b.clip_right = static_cast<std::int16_t>(clip_right);
    b.clip_bottom = static_cast<std::int16_t>(clip_bottom);
    if (!gfx_clip_blit()) return;
    if (opaque) gfx_blit_opaque();
    else gfx_blit_masked();
}

int gfx_clip_tile_blit() {
    TileBlitParams& t = gfx_tile_blit;
    if (t.width == 0 || t.height == 0) return 0;
    const int dx = t.world_x - control_current->view_x;
    const int dy = t.world_y - control_current->view_y;
    t.destination_x = static_cast<std::int16_t>(dx);
    t.destination_y = static_cast<std::int16_t>(dy);
    const int left = gfx_blit.clip_left, top = gfx_blit.clip_top;
    if (dx >= left && dx + t.width < t.clip_right && dy >= top && dy + t.height < t.clip_bottom) return 1;
    if (dx >= t.clip_right || dx + t.width <= left || dy >= t.clip_bottom || dy + t.height <= top) return 0;
    return 2;
}

namespace {

// The tile code of a cell; cells outside the map read as tile 0.
std::uint16_t cell_code(int cx, int cy) {
    if (!map_cells || !map_row_offsets || cx < 0 || cy < 0 || cx >= map_width || cy >= map_height) return 0;
    return map_cells[map_row_offsets[cy] + cx];
}

// n / 16 rounded down and up, for any sign.
int floor_div16(int n) { return n >= 0 ? n / 16 : -((-n + 15) / 16); }
int ceil_div16(int n) { return -floor_div16(-n); }

}  // namespace

std::uint8_t gfx_tile_cells_banded = 1;

namespace {

// The tiles (from + 256 code) of the cells x .. x + n - 1 of a map row
// (codes; nullptr for a row off the map). Cells off the map read as tile 0.
// False when a cell's code lies past the sheet's tiles (at least one).
bool gather_tiles(const std::uint8_t** out, const std::uint16_t* codes, int x, int n, const std::uint8_t* from,
                  int tiles) {
    int lo = n, hi = n;  // the cells lo .. hi - 1 lie on the map
    if (codes) {
        lo = std::clamp(-x, 0, n);
        hi = std::clamp(map_width - x, lo, n);
    }
    for (int k = 0; k < lo; ++k) out[k] = from;
    // past: the sign bit of tiles - 1 - code for any code past the last tile
    int past = 0;
    const std::uint16_t* on_map = codes ? codes + (x + lo) : nullptr;
    for (int k = lo; k < hi; ++k) {
        const int code = on_map[k - lo];
        past |= tiles - 1 - code;
        out[k] = from + static_cast<std::size_t>(code) * 256;
    }
    for (int k = hi; k < n; ++k) out[k] = from;
    return past >= 0;
}

// Four cells side by side, from the sheet's 16-byte tile rows: each screen
// row's 64 bytes in turn.
void copy_four_cells(std::uint8_t* to, std::size_t pitch, const std::uint8_t* const* tile, std::size_t rows) {
    for (std::size_t r = 0; r < rows; ++r) {
        std::uint8_t* d = to + r * pitch;
        std::memcpy(d, tile[0] + r * 16, 16);
        std::memcpy(d + 16, tile[1] + r * 16, 16);
        std::memcpy(d + 32, tile[2] + r * 16, 16);
        std::memcpy(d + 48, tile[3] + r * 16, 16);
    }
}

}  // namespace

void gfx_draw_tile_cells(std::int16_t x_offset, std::int16_t y_offset) {
    Image* sheet = level_tile_sheet;
    if (!sheet || !gfx_screen) return;
    gfx_blit.source = sheet;
    gfx_blit.destination = gfx_screen;
    gfx_blit.source_stride = sheet->width;
    gfx_blit.destination_stride = gfx_screen->width;
    const int tiles = sheet->height / 16;
    // Every cell's blit locks; one lock around them all makes those only count.
    const bool lock = gfx_blit_locks();
    if (lock) dd_lock_surface();
    const int view_x = control_current->view_x, view_y = control_current->view_y;
    // A cell wholly inside the clip window is copied here: the opaque blit's
    // rule, with the bounds its blitter would test checked once for all, the
    // clip window inside the screen and the sheet 16 wide.
    BlitParams& b = gfx_blit;
    const bool direct = !view_double && sheet->width == 16 && sheet->pixels && gfx_screen->pixels && b.clip_left >= 0 &&
                        b.clip_top >= 0 && b.clip_right <= gfx_screen->width && b.clip_bottom <= gfx_screen->height &&
                        (gfx_screen->pixels + std::size_t{gfx_screen->width} * gfx_screen->height <= sheet->pixels ||
                         sheet->pixels + std::size_t{sheet->width} * sheet->height <= gfx_screen->pixels);
    const std::size_t pitch = gfx_screen->width;
    const int first_x = view_x >> 4;
    const int first_y = view_y >> 4;
    // The whole cells of a view row lie in one run of columns: that run is
    // drawn as one band, a blit of its own, without the per-cell clip. The
    // blit parameters a band's last cell would have left are set only when
    // a clipped cell or the end comes after it, so that they read as if
    // every cell had been blitted by itself.
    const bool banded = direct && gfx_tile_cells_banded;
    // Unbanded, every cell is one blit of its own through the blitter.
    const bool inline_cells = direct && gfx_tile_cells_banded;
    struct {
        bool pending = false;
        int dx = 0, dy = 0, height = 16, skip = 0, world_x = 0, world_y = 0, code = 0;
    } last_whole;
    // A row drawn whole leaves the parameters of its last cell the clip
    // window shows, then those of its last cell (which may lie outside it).
    struct {
        bool pending = false;
        int cy = 0, shown_col = 0, shown_code = 0, last_col = 0, last_code = 0;
    } last_row;
    // One cell's blit parameters, clipped: what the blitter would be given
    // for it. 0 when nothing of it shows, 1 when all of it does, 2 when cut.
    auto cell_blit = [&](int cx, int cy, int code) {
        gfx_blit.world_x = static_cast<std::int16_t>(cx * 16 + x_offset);
        gfx_blit.world_y = static_cast<std::int16_t>(cy * 16 + y_offset);
        gfx_blit.width = 16;
        gfx_blit.height = 16;
        gfx_blit.source_x = 0;
        gfx_blit.source_y = static_cast<std::int16_t>(code * 16);
        // The screen's pitch follows the back buffer after every lock.
        gfx_blit.destination_stride = gfx_screen->width;
        return clip_blit(view_x, view_y);
    };
    auto settle = [&] {
        if (last_row.pending) {
            last_row.pending = false;
            cell_blit(first_x + last_row.shown_col, last_row.cy, last_row.shown_code);
            if (last_row.last_col != last_row.shown_col)
                cell_blit(first_x + last_row.last_col, last_row.cy, last_row.last_code);
            return;
        }
        if (!last_whole.pending) return;
        last_whole.pending = false;
        b.world_x = static_cast<std::int16_t>(last_whole.world_x);
        b.world_y = static_cast<std::int16_t>(last_whole.world_y);
        b.destination_stride = gfx_screen->width;
        b.destination_x = static_cast<std::int16_t>(last_whole.dx);
        b.destination_y = static_cast<std::int16_t>(last_whole.dy);
        b.width = 16;
        b.height = static_cast<std::uint16_t>(last_whole.height);
        b.source_x = 0;
        b.source_y = static_cast<std::int16_t>(last_whole.code * 16 + last_whole.skip);
    };
    // A view row whose cells the clip window shows all lie on the sheet (and
    // its last cell too) is drawn at once: each screen line of the row from
    // the clip's left to its right, the cut cells at either end included.
    constexpr int piece_cells = 128;
    const std::uint8_t* row_tiles[piece_cells];
    auto draw_row = [&](int cy, int band_y, int skip, int height) {
        const int dx0 = first_x * 16 + x_offset - view_x;
        const int left = std::max(int{b.clip_left}, dx0);
        const int right = std::min(int{b.clip_right}, dx0 + 16 * (gfx_view_cols + 1));
        if (left >= right || tiles <= 0) return false;
        const bool row_on_map = map_cells && map_row_offsets && cy >= 0 && cy < map_height;
        const std::uint16_t* codes = row_on_map ? map_cells + map_row_offsets[cy] : nullptr;
        const auto width = static_cast<unsigned>(map_width);
        auto code_at = [&](int col) {
            const int x = first_x + col;
            return codes && static_cast<unsigned>(x) < width ? int{codes[x]} : 0;
        };
        const int col_first = (left - dx0) >> 4;
        const int col_last = (right - 1 - dx0) >> 4;
        const int count = col_last - col_first + 1;
        if (code_at(gfx_view_cols) >= tiles) return false;
        const std::uint8_t* from = sheet->pixels + static_cast<std::size_t>(skip) * 16;
        // The tiles of the shown cells (of the first piece of a longer row).
        if (!gather_tiles(row_tiles, codes, first_x + col_first, std::min(count, piece_cells), from, tiles)) return false;
        for (int col = col_first + piece_cells; col <= col_last; ++col)
            if (code_at(col) >= tiles) return false;
        if (lock) dd_lock_surface();
        std::uint8_t* out = gfx_screen->pixels + static_cast<std::size_t>(band_y) * pitch;
        for (int c0 = col_first; c0 <= col_last; c0 += piece_cells) {
            const int n = std::min(piece_cells, col_last - c0 + 1);
            if (c0 != col_first) gather_tiles(row_tiles, codes, first_x + c0, n, from, tiles);
            const int x = dx0 + 16 * c0;
            gfx_cells_copy_row(out, pitch, x, std::max(left, x), std::min(right, x + 16 * n), row_tiles, n, height);
        }
        if (lock) dd_unlock_surface();
        last_whole.pending = false;
        last_row = {true, cy, col_last, code_at(col_last), gfx_view_cols, code_at(gfx_view_cols)};
        return true;
    };
    for (int row = 0; row <= gfx_view_rows; ++row) {
        const int cy = first_y + row;
        // The band: the cells of the row that the clip window does not cut
        // at the left or right, all cut alike at the top or bottom (as the
        // blit's clip cuts them: rows skip..skip + height - 1 of each).
        int band_first = 1, band_last = 0;
        const int dy = cy * 16 + y_offset - view_y;
        int band_y = dy, height = 16, skip = 0;
        if (banded) {
            const bool reached = dy <= b.clip_bottom && dy + 16 >= b.clip_top;
            if (reached) {
                if (band_y < b.clip_top) {
                    skip = b.clip_top - band_y;
                    height -= skip;
                    band_y = b.clip_top;
                }
                if (band_y + height >= b.clip_bottom) height = band_y >= b.clip_bottom ? 0 : b.clip_bottom - band_y;
            }
            if (!reached || height <= 0) {
                // No cell of the row is shown: only the last one on the sheet
                // leaves its parameters.
                for (int col = gfx_view_cols; col >= 0; --col) {
                    const int code = cell_code(first_x + col, cy);
                    if (code >= tiles) continue;
                    settle();
                    cell_blit(first_x + col, cy, code);
                    break;
                }
                continue;
            }
            if (draw_row(cy, band_y, skip, height)) continue;
            // Column c's cell starts at dx0 + 16 c: the first at or right
            // of the clip's left, the last ending left of its right.
            const int dx0 = first_x * 16 + x_offset - view_x;
            band_first = ceil_div16(b.clip_left - dx0);
            if (band_first < 0) band_first = 0;
            band_last = floor_div16(b.clip_right - 17 - dx0);
            if (band_last > gfx_view_cols) band_last = gfx_view_cols;
        }
        for (int col = 0; col <= gfx_view_cols; ++col) {
            const int cx = first_x + col;
            if (col == band_first && band_first <= band_last) {
                if (lock) dd_lock_surface();
                std::uint8_t* out = gfx_screen->pixels + static_cast<std::size_t>(band_y) * pitch;
                const std::uint8_t* from = sheet->pixels + static_cast<std::size_t>(skip) * 16;
                // The band's cells on the map; the others read as tile 0.
                const bool row_on_map = map_cells && map_row_offsets && cy >= 0 && cy < map_height;
                const std::uint16_t* codes = row_on_map ? map_cells + map_row_offsets[cy] : nullptr;
                int last = -1, last_code = 0;
                auto code_at = [&](int x) { return codes && x >= 0 && x < map_width ? codes[x] : 0; };
                const auto rows = static_cast<std::size_t>(height);
                // Up to four cells side by side are copied together, each
                // screen row's run of their bytes in turn.
                for (int c = band_first; c <= band_last;) {
                    const int x = first_x + c;
                    const int code = code_at(x);
                    if (code >= tiles) {  // past the sheet: nothing to draw
                        ++c;
                        continue;
                    }
                    const std::uint8_t* tile[4] = {from + static_cast<std::size_t>(code) * 256, nullptr, nullptr,
                                                   nullptr};
                    int n = 1;
                    last_code = code;
                    while (n < 4 && c + n <= band_last) {
                        const int next = code_at(x + n);
                        if (next >= tiles) break;
                        tile[n++] = from + static_cast<std::size_t>(next) * 256;
                        last_code = next;
                    }
                    last = x + n - 1;
                    std::uint8_t* to = out + (x * 16 + x_offset - view_x);
                    if (n == 4) {
                        copy_four_cells(to, pitch, tile, rows);
                    } else if (n == 2 || n == 3) {
                        for (std::size_t r = 0; r < rows; ++r) {
                            std::uint8_t* d = to + r * pitch;
                            std::memcpy(d, tile[0] + r * 16, 16);
                            std::memcpy(d + 16, tile[1] + r * 16, 16);
                        }
                        if (n == 3) {
                            if (height == 16) gfx_copy_cell16(to + 32, pitch, tile[2], 16);
                            else gfx_copy_cut_cell(to + 32, pitch, tile[2], 16, 16, rows);
                        }
                    } else if (height == 16) {
                        gfx_copy_cell16(to, pitch, tile[0], 16);
                    } else {
                        gfx_copy_cut_cell(to, pitch, tile[0], 16, 16, rows);
                    }
                    c += n;
                }
                if (last >= 0) last_row.pending = false;
                if (last >= 0)
                    last_whole = {true,      last * 16 + x_offset - view_x, band_y, height, skip, last * 16 + x_offset,
                                  cy * 16 + y_offset, last_code};
                if (lock) dd_unlock_surface();
                col = band_last;
                continue;
            }
            const int code = cell_code(cx, cy);
            if (code >= tiles) continue;  // past the sheet: nothing to draw
            settle();
            const int visible = cell_blit(cx, cy, code);
            if (!visible) continue;
            if (inline_cells) {
                // Whole or cut, the cell lies inside the screen and the sheet.
                if (lock) dd_lock_surface();
                std::uint8_t* out = gfx_screen->pixels + static_cast<std::size_t>(b.destination_y) * pitch +
                                    static_cast<std::size_t>(b.destination_x);
                const std::uint8_t* tile = sheet->pixels + static_cast<std::size_t>(code) * 256 +
                                           static_cast<std::size_t>(b.source_y - code * 16) * 16 +
                                           static_cast<std::size_t>(b.source_x);
                if (visible == 1) gfx_copy_cell16(out, pitch, tile, 16);
                else gfx_copy_cut_cell(out, pitch, tile, 16, b.width, b.height);
                if (lock) dd_unlock_surface();
                continue;
            }
            if (view_double) gfx_blit_opaque_2x();
            else gfx_blit_opaque();
        }
    }
    settle();
    if (lock) dd_unlock_surface();
}

namespace {

// Sets bit 0x80 under the mask, each destination row shifted 2 bytes right of
// the one above. The plain form draws one destination row per source row and
// skips source_skip bytes after each; the doubled form doubles the position,
// sets two adjacent bytes per source pixel and draws two destination rows per
// row of height, from two consecutive source rows (no skip). Writes stay
// inside the screen rows above the clip bottom and inside the destination
// Image.
void shadow(bool doubled) {
    Image* dest = gfx_blit.destination;
    if (!dest || !dest->pixels) return;
    const bool lock = gfx_blit_locks();
    if (lock) dd_lock_surface();
    const TileBlitParams& t = gfx_tile_blit;
    if (t.dest && t.source && t.width > 0 && t.height > 0 && t.pitch > 0 && t.clip_bottom > 0) {
        // The clip bottom is in play-view pixels: the doubled view's rows run
        // to twice it on the screen.
        const std::size_t rows_in_clip = static_cast<std::size_t>(t.clip_bottom) * (doubled ? 2 : 1);
        std::size_t extent = static_cast<std::size_t>(t.pitch) * rows_in_clip;
        const std::uint8_t* begin = dest->pixels;
        const std::uint8_t* end = begin + static_cast<std::size_t>(dest->width) * dest->height;
        if (t.dest >= begin && t.dest < end)
            extent = std::min(extent, static_cast<std::size_t>(end - t.dest));
        const long pitch = static_cast<long>(t.pitch);
        const long x0 = doubled ? 2L * t.destination_x : t.destination_x;
        const long y0 = doubled ? 2L * t.destination_y : t.destination_y;
        const int per = doubled ? 2 : 1;
        const int rows = t.height * per;
        const std::uint8_t* src = t.source;
        for (int r = 0; r < rows; ++r, src += t.width + (doubled ? 0 : t.source_skip)) {
            const long y = y0 + r;
            if (y < 0) continue;
            const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
            if (row >= extent) break;
            // The row's bytes inside the pitch and the extent, then one run.
            const long xr = x0 + 2L * r;
            const long lo = std::max(0L, xr);
            const long hi = std::min({pitch, xr + static_cast<long>(per) * t.width, static_cast<long>(extent - row)});
            std::uint8_t* out = t.dest + row;
            if (doubled) {
                for (long x = lo; x < hi; ++x) out[x] = static_cast<std::uint8_t>(out[x] | (src[(x - xr) >> 1] ? 0x80 : 0));
            } else {
                for (long x = lo; x < hi; ++x) out[x] = static_cast<std::uint8_t>(out[x] | (src[x - xr] ? 0x80 : 0));
            }
        }
    }
    if (lock) dd_unlock_surface();
}

}  // namespace

void gfx_shadow_masked() { shadow(false); }
void gfx_shadow_masked_2x() { shadow(true); }

void gfx_clear_both_buffers() {
    if (!gfx_screen) return;
    const std::uint8_t colour = gfx_blit.colour;
    gfx_blit.colour = 0;
    for (int i = 0; i < 2; ++i) {
        dd_fill_rect(0, 0, 640, 480);
        dd_present();
    }
    gfx_blit.colour = colour;
}
