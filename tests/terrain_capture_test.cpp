// A coastline tiled by the auto-tiling and drawn from the disc's tile sheet:
// along every edge a shore cell shares with a water cell it shows water or
// beach, never plain ground, so the shores close around the water. With POGGLETS_CAPTURE set the picture is
// written there as "coastline.png".
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "host/host_png.h"
#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/gfx.h"
#include "support/test_map.h"
#include "tools/pogdata/disc_level.h"
#include "world/level.h"
#include "world/map.h"
#include "world/sim.h"
#include "world/terrain.h"

namespace {

TEST(TerrainCapture, ACoastlineDrawnFromTheDiscsTileSheetHasClosedShores) {
    constexpr int w = 20, h = 15;  // 320 x 240 pixels
    TestMap map(w, h);
    terrain_build_tables();
    sim_srand(11);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) map.at(x, y) = static_cast<std::uint16_t>(sim_rand() % 20);
    // A sea along the east side with a bay, a lake, a one-cell pond and a channel.
    std::vector<std::pair<int, int>> water;
    for (int y = 0; y < h; ++y)
        for (int x = 15 - (y % 5 == 2 ? 2 : 0) - (y > 9 ? 1 : 0); x < w; ++x) water.push_back({x, y});
    for (int y = 3; y <= 6; ++y)
        for (int x = 3; x <= 3 + (y == 3 || y == 6 ? 2 : 4); ++x) water.push_back({x, y});
    water.push_back({4, 11});
    for (int x = 8; x <= 12; ++x) water.push_back({x, 9});
    for (auto [x, y] : water) {
        terrain_cell_x = static_cast<std::int16_t>(x);
        terrain_cell_y = static_cast<std::int16_t>(y);
        terrain_set_water();
    }

    Bytes sheet_bytes = disc_tile_sheet(1);
    ASSERT_EQ(sheet_bytes.size(), std::size_t(16) * 16 * level_tile_count);
    Image sheet{sheet_bytes.data(), 16, static_cast<std::uint16_t>(16 * level_tile_count), 8};
    std::vector<std::uint8_t> screen_pixels(640 * 480, 0);
    Image screen{screen_pixels.data(), 640, 480, 8};
    Image* const saved_screen = gfx_screen;
    Image* const saved_sheet = level_tile_sheet;
    PlayerControl* const saved_control = control_current;
    const PlayerControl saved_row = control_table[0];
    const std::int16_t saved_cols = gfx_view_cols, saved_rows = gfx_view_rows;
    const std::uint8_t saved_double = view_double, saved_lock = gfx_lock_per_blit;
    gfx_screen = &screen;
    level_tile_sheet = &sheet;
    control_current = &control_table[0];
    control_table[0].view_x = 0;
    control_table[0].view_y = 0;
    gfx_view_cols = w;
    gfx_view_rows = h;
    view_double = 0;
    gfx_lock_per_blit = 0;
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = w * 16;
    gfx_blit.clip_bottom = h * 16;
    gfx_draw_tile_cells(0, 0);

    // The colours of plain ground that no water tile uses.
    std::set<std::uint8_t> water_colours, ground_colours;
    for (int code = tile_water_first; code <= tile_water_last; ++code)
        for (int i = 0; i < 256; ++i) water_colours.insert(sheet_bytes[static_cast<std::size_t>(code * 256 + i)]);
    for (int code = 0; code < 20; ++code)
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t c = sheet_bytes[static_cast<std::size_t>(code * 256 + i)];
            if (!water_colours.count(c)) ground_colours.insert(c);
        }
    ASSERT_FALSE(ground_colours.empty());
    auto px = [&](int x, int y) { return screen_pixels[static_cast<std::size_t>(y * 640 + x)]; };
    int edges = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!tile_is_water(map.at(x, y))) continue;
            // Each edge neighbour on the map is water or a shore showing water along the shared edge.
            const int ex[4] = {0, 1, 0, -1}, ey[4] = {-1, 0, 1, 0};
            for (int d = 0; d < 4; ++d) {
                const int nx = x + ex[d], ny = y + ey[d];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || tile_is_water(map.at(nx, ny))) continue;
                ASSERT_TRUE(tile_is_shore(map.at(nx, ny))) << nx << "," << ny;
                ++edges;
                for (int i = 0; i < 16; ++i) {
                    // The neighbour's pixel row or column that touches this water cell.
                    const int sx = ex[d] == 0 ? nx * 16 + i : (ex[d] > 0 ? nx * 16 : nx * 16 + 15);
                    const int sy = ey[d] == 0 ? ny * 16 + i : (ey[d] > 0 ? ny * 16 : ny * 16 + 15);
                    EXPECT_FALSE(ground_colours.count(px(sx, sy)))
                        << "shore " << nx << "," << ny << " pixel " << sx << "," << sy;
                }
            }
        }
    }
    EXPECT_GT(edges, 40);

    if (const char* folder = std::getenv("POGGLETS_CAPTURE")) {
        const Bytes pal = disc_palette(1, false);
        std::uint8_t palette[256][4] = {};
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c) palette[i][c] = pal[static_cast<std::size_t>(i * 3 + c)];
        const std::string path = (std::filesystem::path(folder) / "coastline.png").string();
        EXPECT_TRUE(host_png_write_indexed(path.c_str(), screen_pixels.data(), w * 16, h * 16, 640, palette));
    }

    gfx_screen = saved_screen;
    level_tile_sheet = saved_sheet;
    control_current = saved_control;
    control_table[0] = saved_row;
    gfx_view_cols = saved_cols;
    gfx_view_rows = saved_rows;
    view_double = saved_double;
    gfx_lock_per_blit = saved_lock;
}

}  // namespace
