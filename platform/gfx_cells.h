// A row of tile cells copied onto the screen as whole screen lines: the
// play field's cells of one view row, in 16-byte stores aligned to the
// destination's addresses wherever the cells' own grid is not.
#pragma once

#include <cstddef>
#include <cstdint>

// Cell i of the row covers the destination columns first_x + 16 i ..
// first_x + 16 i + 15; its pixels are the rows of 16 bytes from tiles[i]
// on, one after another. The columns left .. right - 1 of rows 0 .. rows - 1
// are written; row r starts at dest + r * pitch. The caller keeps
// first_x <= left < right <= first_x + 16 count; the tiles' bytes and the
// destination's do not overlap. The stores are aligned only where the
// pitch is a multiple of 16; with any other pitch the plain copies run.
void gfx_cells_copy_row(std::uint8_t* dest, std::size_t pitch, int first_x, int left, int right,
                        const std::uint8_t* const* tiles, int count, int rows);

// The same pixels through one plain copy per cell and row (the form used
// where the aligned stores are not available).
void gfx_cells_copy_row_plain(std::uint8_t* dest, std::size_t pitch, int first_x, int left, int right,
                              const std::uint8_t* const* tiles, int count, int rows);

// The widest stores gfx_cells_copy_row makes: 64 (a cache line a store), 16
// or 0 (the plain copies). It starts at the widest this processor has
// (gfx_cells_widest_stores()); a lower width draws the same pixels.
extern int gfx_cells_store_width;
int gfx_cells_widest_stores();
