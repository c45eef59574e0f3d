// The tile cells drawn as bands of whole cells give the same pixels as the
// cells drawn one blit each: every graphics set's level of the disc, views
// on and off the cell grid and past the map's edges, clip windows cutting
// cells on every side, screens at every kind of alignment, cells past the
// end of the sheet, the lock on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <tuple>
#include <vector>

#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/gfx.h"
#include "platform/pool.h"
#include "support/test_pixels.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "network/net.h"
#include "world/level.h"

namespace {

struct View {
    int x, y;  // view origin; map_w / map_h below mean the map's far edge
    bool from_far_x, from_far_y;
    std::int16_t left, top, right, bottom;
};

// The screen as drawn one way, over a pattern that shows any byte written
// or left.
std::vector<std::uint8_t> draw(Image* screen, std::uint8_t banded) {
    for (std::size_t i = 0; i < std::size_t{screen->width} * screen->height; ++i)
        screen->pixels[i] = static_cast<std::uint8_t>(i * 7 + 3);
    gfx_tile_cells_banded = banded;
    gfx_draw_tile_cells(0, 0);
    gfx_tile_cells_banded = 1;
    return {screen->pixels, screen->pixels + std::size_t{screen->width} * screen->height};
}

}  // namespace

TEST(TileCells, BandsOfWholeCellsDrawWhatCellByCellBlitsDraw) {
    ScopedPool pool(pool_session_size, pool_session_rows);
    const std::string root = disc_windows_root(std::filesystem::path(POG_TEST_DATA_DIR) / "disc");
    std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", root.c_str());
    std::snprintf(data_level_folder, sizeof data_level_folder, "%s\\LVL\\", root.c_str());

    PlayerControl* saved_control = control_current;
    Image* saved_screen = gfx_screen;
    const BlitParams saved_blit = gfx_blit;
    const std::int16_t saved_cols = gfx_view_cols, saved_rows = gfx_view_rows;
    const std::uint8_t saved_lock = gfx_lock_per_blit, saved_double = view_double;
    PlayerControl row{};
    control_current = &row;
    view_double = 0;

    // The screen's pixels at three alignments: on a 16-byte boundary, 8
    // and 5 bytes past one.
    std::vector<std::uint8_t> screen_bytes(640 * 480 + 16);
    static constexpr View views[] = {
        {0, 0, false, false, 0, 0, 640, 448},         // on the grid, the play field
        {8, 8, false, false, 0, 0, 640, 448},         // half a cell off
        {37, 5, false, false, 3, 5, 601, 433},        // odd offsets, cells cut on every side
        {-24, -40, false, false, 0, 0, 640, 480},     // before the map's first cells
        {-600, 9, true, false, 0, 0, 640, 448},       // past the map's right edge
        {3, -450, false, true, 16, 16, 624, 464},     // past its bottom
        {11, 13, false, false, 100, 90, 117, 107},    // a clip window of about one cell
    };
    auto compare_views = [&] {
        for (const std::size_t shift : {0, 8, 5}) {
            const auto base = reinterpret_cast<std::uintptr_t>(screen_bytes.data());
            const std::size_t offset = ((16 - base % 16) % 16 + shift) % 16;
            std::fill(screen_bytes.begin(), screen_bytes.end(), std::uint8_t{0xee});
            Image image{screen_bytes.data() + offset, 640, 480, 8};
            Image* screen = &image;
            for (const View& v : views) {
                SCOPED_TRACE(testing::Message() << "view " << v.x << ", " << v.y << ", screen " << shift
                                                << " past a 16-byte boundary");
                row.view_x = static_cast<std::int16_t>(v.from_far_x ? map_width_px + v.x : v.x);
                row.view_y = static_cast<std::int16_t>(v.from_far_y ? map_height_px + v.y : v.y);
                gfx_screen = screen;
                gfx_blit.destination = screen;
                gfx_view_cols = 40;
                gfx_view_rows = 29;
                gfx_blit.clip_left = v.left;
                gfx_blit.clip_top = v.top;
                gfx_blit.clip_right = v.right;
                gfx_blit.clip_bottom = v.bottom;
                for (std::uint8_t lock = 0; lock < 2; ++lock) {
                    gfx_lock_per_blit = lock;
                    const auto by_cell = draw(screen, 0);
                    const BlitParams after_cells = gfx_blit;
                    const auto by_band = draw(screen, 1);
                    ASSERT_EQ(by_band, by_cell) << "lock " << int{lock};
                    // The blit parameters are left as the cells one by one leave them.
                    const BlitParams& a = gfx_blit;
                    const BlitParams& c = after_cells;
                    EXPECT_EQ(std::tie(a.world_x, a.world_y, a.destination_x, a.destination_y, a.width, a.height,
                                       a.source_x, a.source_y, a.destination_stride),
                              std::tie(c.world_x, c.world_y, c.destination_x, c.destination_y, c.width, c.height,
                                       c.source_x, c.source_y, c.destination_stride));
                }
            }
            // Nothing written before or after the screen.
            const std::size_t end = offset + 640 * 480;
            for (std::size_t i = 0; i < offset; ++i) ASSERT_EQ(screen_bytes[i], 0xee) << "byte " << i;
            for (std::size_t i = end; i < screen_bytes.size(); ++i) ASSERT_EQ(screen_bytes[i], 0xee) << "byte " << i;
        }
    };
    for (int number = 0; number < level_graphics_set_count; ++number) {
        SCOPED_TRACE(number + 1);
        level_number = static_cast<std::uint16_t>(number);
        net_local_player = 0;
        net_player_count = 4;
        net_player_active = {1, 1, 1, 1};
        level_setup();
        ASSERT_NE(level_tile_sheet, nullptr);
        compare_views();
        // Cells past the sheet (left as they were) inside a row, at its cut
        // first and last cells, at the last cell of the view and under the
        // clip window's bottom edge.
        {
            SCOPED_TRACE("cells past the sheet");
            ASSERT_GT(map_width, 41);
            ASSERT_GT(map_height, 30);
            const auto past = static_cast<std::uint16_t>(level_tile_sheet->height / 16 + 3);
            static constexpr int cells[][2] = {{5, 3}, {0, 6}, {40, 7}, {41, 8}, {40, 29}, {17, 28}, {12, 27}};
            std::vector<std::uint16_t> kept;
            for (const auto& c : cells) {
                std::uint16_t& code = map_cells[map_row_offsets[c[1]] + c[0]];
                kept.push_back(code);
                code = past;
            }
            compare_views();
            for (std::size_t i = 0; i < kept.size(); ++i)
                map_cells[map_row_offsets[cells[i][1]] + cells[i][0]] = kept[i];
        }
        // The whole map drawn at once onto a canvas of its size (bands of
        // more cells than a 640-wide view holds).
        Pixels canvas_pixels(static_cast<std::uint16_t>(map_width_px), static_cast<std::uint16_t>(map_height_px));
        Image* canvas = &canvas_pixels.image;
        gfx_screen = canvas;
        gfx_blit.destination = canvas;
        row.view_x = 0;
        row.view_y = 0;
        gfx_view_cols = static_cast<std::int16_t>(map_width);
        gfx_view_rows = static_cast<std::int16_t>(map_height);
        gfx_blit.clip_left = 0;
        gfx_blit.clip_top = 0;
        gfx_blit.clip_right = static_cast<std::int16_t>(map_width_px);
        gfx_blit.clip_bottom = static_cast<std::int16_t>(map_height_px);
        gfx_lock_per_blit = 0;
        EXPECT_EQ(draw(canvas, 1), draw(canvas, 0));
        level_teardown();
    }
    control_current = saved_control;
    gfx_screen = saved_screen;
    gfx_blit = saved_blit;
    gfx_view_cols = saved_cols;
    gfx_view_rows = saved_rows;
    gfx_lock_per_blit = saved_lock;
    view_double = saved_double;
    data_main_folder[0] = 0;
    data_level_folder[0] = 0;
}
