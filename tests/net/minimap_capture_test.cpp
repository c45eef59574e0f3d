// The overview map over the play view of every graphics set's level, at both
// screen sizes and several zooms, written as PNG files under <build>/captures/net/minimap/ for
// viewing. The views of the players in the game take bit 7 off what they
// cover; the rest of the picture keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/host_png.h"
#include "interface/control.h"
#include "interface/minimap.h"
#include "network/net.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "support/test_pixels.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "world/frame.h"
#include "world/level.h"

namespace fs = std::filesystem;

// Each level is set up once and drawn at three zooms: first the play view, then the overview on
// top, so the picture shows both as a player would see them. Pixels of the overview are then
// mapped back to map cells and compared with the players' view rectangles.
TEST(MinimapCapture, OverviewOverTheLevelAtBothScreenSizesAndSeveralZooms) {
    ScopedPool pool(pool_session_size, pool_session_rows);
    const std::string root = disc_windows_root(fs::path(POG_TEST_DATA_DIR) / "disc");
    std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", root.c_str());
    std::snprintf(data_level_folder, sizeof data_level_folder, "%s\\LVL\\", root.c_str());
    const fs::path out = fs::path(POG_BINARY_DIR) / "captures" / "net" / "minimap";
    // The folder is emptied first, so pictures of an earlier run can't be taken for this run's.
    fs::remove_all(out);
    fs::create_directories(out);

    PlayerControl saved_rows[4];
    std::copy(std::begin(control_table), std::end(control_table), saved_rows);
    PlayerControl* saved_current = control_current;
    std::uint8_t* saved_palette = pal_current;
    Image* saved_screen = gfx_screen;
    const std::uint8_t saved_lock = gfx_lock_per_blit, saved_double = view_double, saved_mode = dd_display_mode;
    const std::int16_t saved_w = dd_screen_width, saved_h = dd_screen_height, saved_area = view_area_height;
    const BlitParams saved_blit = gfx_blit;
    const auto saved_active = net_player_active;
    pal_current = nullptr;
    gfx_lock_per_blit = 0;
    view_double = 0;
    // One buffer serves both modes. At 320 x 240 only its top left quarter is used, and rows stay
    // 640 bytes apart.
    Pixels screen(640, 480);
    int away_checked = 0;

    // The mode doubles as the scale: 2 gives 640 x 480 with a play view 448 high, 1 gives 320 x
    // 240 with 224.
    for (int mode : {2, 1}) {
        dd_display_mode = static_cast<std::uint8_t>(mode);
        dd_screen_width = static_cast<std::int16_t>(320 * mode);
        dd_screen_height = static_cast<std::int16_t>(240 * mode);
        view_area_height = static_cast<std::int16_t>(224 * mode);
        // Each graphics set's level at 640 x 480; at 320 x 240 the first and
        // the largest (128 x 96, four players).
        for (int number : {0, 1, 2, 3, 4}) {
            if (mode == 1 && number != 0 && number != 4) continue;
            SCOPED_TRACE(testing::Message() << "mode " << mode << " level " << number + 1);
            level_number = static_cast<std::uint16_t>(number);
            net_local_player = 0;
            net_player_count = 4;
            // Set again for each level, because the entry of player 1 is cleared further down.
            net_player_active = {1, 1, 1, 1};
            level_setup();
            level_load_palette();
            std::uint8_t palette[256][4];
            for (int i = 0; i < 256; ++i)
                for (int k = 0; k < 3; ++k) palette[i][k] = level_palette[static_cast<std::size_t>(i * 3 + k)];
            // The level palette has three bytes a colour and fills only the first three of each
            // entry, so the fourth is cleared here.
            for (auto& p : palette) p[3] = 0;

            for (int p = 0; p < 4; ++p) {
                PlayerControl& c = control_table[p];
                c = PlayerControl{};
                c.view_x = level_start_view_x[static_cast<std::size_t>(p)];
                c.view_y = level_start_view_y[static_cast<std::size_t>(p)];
                c.view_w = view_width;
                c.view_h = view_height;
                c.panel_side = 2;
                c.overview_active = 1;
            }
            // Player 1 is not in the game: its view shows nowhere.
            net_player_active[1] = 0;
            control_current = &control_table[0];
            control_local_player = 0;
            PlayerControl& c = control_table[0];
            c.overview_x = c.overview_y = 10;
            minimap_resize(map_width, map_height);
            minimap_clamp();

            for (int z : {1, 3, 5}) {
                SCOPED_TRACE(z);
                std::fill(screen.bytes.begin(), screen.bytes.end(), 0);
                gfx_screen = &screen.image;
                // The blit state starts from zero at each zoom, so no clip of the zoom before
                // carries over. The stride is the buffer's width, not the mode's.
                gfx_blit = {};
                gfx_blit.destination = gfx_screen;
                gfx_blit.destination_stride = gfx_screen->width;
                game_view_clip();
                gfx_draw_tile_cells(0, 0);
                minimap_set_zoom(z);
                // The clip is opened to the mode's whole screen for the overview, replacing the
                // one the play view was drawn with.
                gfx_blit.clip_left = gfx_blit.clip_top = 0;
                gfx_blit.clip_right = static_cast<std::int16_t>(320 * mode);
                gfx_blit.clip_bottom = static_cast<std::int16_t>(240 * mode);
                minimap_draw();

                const int w = c.overview_w, h = c.overview_h;
                // At z pixels a cell the map may be larger than the window, which then cuts it:
                // 128 cells at zoom 3 would need 384 pixels.
                ASSERT_EQ(minimap_shown_w, std::min(map_width * z, w));
                ASSERT_EQ(minimap_shown_h, std::min(map_height * z, h));
                // A map smaller than the window is centred in it: 128 pixels in a window 200 wide
                // leave 36 on the left.
                const int x0 = c.overview_x + (w - minimap_shown_w) / 2, y0 = c.overview_y + (h - minimap_shown_h) / 2;
                // Inside player 0's view bit 7 is off everywhere; in the shown
                // part away from every view most pixels keep it.
                int in_view = 0, in_view_bit = 0, away = 0, away_bit = 0;
                for (int y = 0; y < minimap_shown_h; ++y)
                    for (int x = 0; x < minimap_shown_w; ++x) {
                        // At zoom 3, pixels 0 to 2 belong to the first cell shown and 3 to 5 to
                        // the next.
                        const int cx = c.overview_cell_x + x / z, cy = c.overview_cell_y + y / z;
                        bool seen = false, own = false;
                        for (int p = 0; p < 4; ++p) {
                            const PlayerControl& v = control_table[p];
                            // Views are in pixels and cells are 16 wide, so a view 640 wide covers
                            // 40 cells; the right and bottom edges are exclusive.
                            const bool inside = cx >= v.view_x / 16 && cx < v.view_x / 16 + v.view_w / 16 &&
                                                cy >= v.view_y / 16 && cy < v.view_y / 16 + v.view_h / 16;
                            // An inactive player's rectangle doesn't count, so cells only player 1
                            // would see are tallied as away and are expected to keep the bit.
                            if (inside && net_player_active[static_cast<std::size_t>(p)]) seen = true;
                            if (inside && p == 0) own = true;
                        }
                        const std::uint8_t px = screen.at(x0 + x, y0 + y);
                        // Pixels seen only by another active player go into neither tally.
                        if (own) {
                            ++in_view;
                            in_view_bit += px >> 7;
                        } else if (!seen) {
                            ++away;
                            away_bit += px >> 7;
                        }
                    }
                // Without this, the next check would pass even if no pixel of the view were shown.
                EXPECT_GT(in_view, 0);
                EXPECT_EQ(in_view_bit, 0);
                if (away > 0) {
                    // More than nine tenths, in whole numbers: of 1000 pixels at least 901 must
                    // have the bit.
                    EXPECT_GT(away_bit * 10, away * 9);
                    ++away_checked;
                }

                char name[64];
                std::snprintf(name, sizeof name, "overview_%dx%d_level%d_zoom%d.png", 320 * mode, 240 * mode,
                              number + 1, z);
                EXPECT_TRUE(host_png_write_indexed((out / name).c_str(), screen.bytes.data(),
                                                   static_cast<std::uint16_t>(320 * mode),
                                                   static_cast<std::uint16_t>(240 * mode), 640, palette));
            }
            // Torn down only after the last zoom, since all three draw the same loaded level.
            level_teardown();
        }
    }
    // Of the 21 pictures (seven levels at three zooms), at least five must have had pixels away
    // from the views, so the check skipped above can't go unused.
    EXPECT_GT(away_checked, 4);
    std::copy(std::begin(saved_rows), std::end(saved_rows), control_table);
    control_current = saved_current;
    pal_current = saved_palette;
    // This pointed into the local buffer, which is gone once the test returns.
    gfx_screen = saved_screen;
    gfx_lock_per_blit = saved_lock;
    view_double = saved_double;
    dd_display_mode = saved_mode;
    dd_screen_width = saved_w;
    dd_screen_height = saved_h;
    view_area_height = saved_area;
    gfx_blit = saved_blit;
    net_player_active = saved_active;
}
