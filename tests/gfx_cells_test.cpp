// A row of tile cells copied onto the screen writes exactly the columns
// asked for, from the right cell and the right byte of it, whatever the
// destination's alignment, the cells' offset from it and the cut at either
// end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx_cells.h"

namespace {

struct Row {
    int first_x, left, right, count, rows;
    std::size_t pitch;
};

}  // namespace

TEST(GfxCells, RowCopiesWriteTheCellsBytesInsideTheCutAndNothingElse) {
    // Tiles of 16 x 16 bytes whose every byte tells its tile, row and column.
    constexpr int tile_count = 48;
    std::vector<std::uint8_t> sheet(tile_count * 256);
    for (std::size_t i = 0; i < sheet.size(); ++i) sheet[i] = static_cast<std::uint8_t>(i * 13 + i / 256 * 7 + 1);
    static constexpr Row rows[] = {
        {0, 0, 656, 41, 16, 672},     // a whole row of cells on the cells' grid
        {-8, 0, 640, 41, 16, 640},    // half a cell off: cut cells at both ends
        {-8, 0, 640, 41, 8, 640},     // the cut rows at the top or bottom of a view
        {0, 0, 640, 40, 16, 640},     // a play field's row on the grid
        {-13, 7, 327, 22, 16, 384},   // cut at both ends, whole cache lines between
        {-3, 5, 600, 39, 16, 608},    // cut inside the cells at both ends
        {4, 4, 4 + 16 * 5, 5, 3, 96}, // whole cells only, a short row
        {2, 9, 21, 2, 16, 32},        // less than one store's width, over two cells
        {0, 3, 12, 1, 16, 16},        // inside one cell
        {-16, 24, 40, 6, 5, 80},      // one store's width from the middle of a cell
        {-5, 0, 630, 40, 16, 643},    // a pitch that is no multiple of 16
        {1, 1, 1 + 16 * 3, 3, 1, 64}, // one row
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "cells from " << r.first_x << ", columns " << r.left << ".." << r.right
                                        << ", rows " << r.rows << ", pitch " << r.pitch);
        std::vector<const std::uint8_t*> tiles(static_cast<std::size_t>(r.count));
        for (int i = 0; i < r.count; ++i)
            tiles[static_cast<std::size_t>(i)] = sheet.data() + static_cast<std::size_t>((i * 11 + 5) % tile_count) * 256;
        const std::size_t size = r.pitch * static_cast<std::size_t>(r.rows);
        // Every alignment of the destination.
        for (std::size_t shift = 0; shift < 16; ++shift) {
            SCOPED_TRACE(testing::Message() << "destination at " << shift << " past a 16-byte boundary");
            std::vector<std::uint8_t> want(size);
            for (std::size_t i = 0; i < size; ++i) want[i] = static_cast<std::uint8_t>(i * 5 + 2);
            for (int y = 0; y < r.rows; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    const int cell = (x - r.first_x) / 16, column = (x - r.first_x) % 16;
                    want[static_cast<std::size_t>(y) * r.pitch + static_cast<std::size_t>(x)] =
                        tiles[static_cast<std::size_t>(cell)][y * 16 + column];
                }
            // The plain copies, then every width of stores this processor has.
            for (const int width : {-1, 0, 16, 64}) {
                if (width > gfx_cells_widest_stores()) continue;
                // A block 16-byte aligned through its vector of 16-byte words.
                struct alignas(16) Word {
                    std::uint8_t bytes[16];
                };
                std::vector<Word> block((size + shift + 15) / 16);
                std::uint8_t* dest = reinterpret_cast<std::uint8_t*>(block.data()) + shift;
                for (std::size_t i = 0; i < size; ++i) dest[i] = static_cast<std::uint8_t>(i * 5 + 2);
                if (width < 0) {
                    gfx_cells_copy_row_plain(dest, r.pitch, r.first_x, r.left, r.right, tiles.data(), r.count, r.rows);
                } else {
                    gfx_cells_store_width = width;
                    gfx_cells_copy_row(dest, r.pitch, r.first_x, r.left, r.right, tiles.data(), r.count, r.rows);
                    gfx_cells_store_width = gfx_cells_widest_stores();
                }
                ASSERT_EQ(std::vector<std::uint8_t>(dest, dest + size), want) << "stores of " << width;
            }
        }
    }
}
