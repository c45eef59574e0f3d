#include "platform/dd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "host/host_display.h"
#include "host/host_window.h"
#include "interface/control.h"
#include "interface/front.h"
#include "interface/minimap.h"
#include "interface/panel.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "platform/win.h"
#include "support/test_display.h"
#include "support/test_support.h"
#include "world/level.h"

namespace {

// A main window, the display object and a screen Image, as the shell and the
// session set-up leave them.
struct DisplayTest : ::testing::Test {
    ScopedPool pool{1 << 21};
    std::optional<ScopedDisplay> display;
    PlayerControl saved_row = control_table[0];
    // The overview's clamp reads the panel's docks and the overview's frame,
    // which the panel's graphics set: none here.
    std::array<PanelDock, 4> saved_docks{};
    std::int16_t saved_frame_w = minimap_frame_w, saved_frame_h = minimap_frame_h;
    void SetUp() override {
        display.emplace();
        control_table[0] = {};
        control_current = &control_table[0];
        front_loaded = 0;
        view_double = 0;
        std::copy(std::begin(panel_dock_rects), std::end(panel_dock_rects), saved_docks.begin());
        std::fill(std::begin(panel_dock_rects), std::end(panel_dock_rects), PanelDock{});
        minimap_frame_w = minimap_frame_h = 0;
    }
    void TearDown() override {
        display.reset();
        EXPECT_EQ(host_display_surface_count(), 0);
        EXPECT_EQ(host_display_palette_count(), 0);
        control_table[0] = saved_row;
        std::copy(saved_docks.begin(), saved_docks.end(), std::begin(panel_dock_rects));
        minimap_frame_w = saved_frame_w;
        minimap_frame_h = saved_frame_h;
    }
    std::array<std::uint8_t, 768>& palette() { return display->palette; }
};

}  // namespace

TEST_F(DisplayTest, EnteringAndLeavingHappenOnceEach) {
    EXPECT_EQ(host_display_surface_count(), 0);
    dd_enter_display_mode(0);
    EXPECT_EQ(dd_display_left, 0);
    ASSERT_NE(dd_primary, nullptr);
    ASSERT_NE(dd_back, nullptr);
    ASSERT_NE(dd_palette, nullptr);
    EXPECT_EQ(host_display_surface_count(), 2);
    EXPECT_EQ(host_display_palette_count(), 1);
    // The lock of step 7 points the screen Image at the back buffer.
    EXPECT_EQ(gfx_screen->pixels, dd_surface_desc.pixels);
    EXPECT_EQ(gfx_screen->width, 640);

    dd_enter_display_mode(0);  // already entered: nothing is made twice
    EXPECT_EQ(host_display_surface_count(), 2);
    EXPECT_EQ(host_display_palette_count(), 1);

    dd_leave_display_mode(0);
    EXPECT_EQ(dd_display_left, 1);
    EXPECT_EQ(dd_primary, nullptr);
    EXPECT_EQ(dd_back, nullptr);
    EXPECT_EQ(host_display_surface_count(), 0);
    // Drawing while left goes to the screen's own block, never a released buffer.
    EXPECT_EQ(gfx_screen->pixels, gfx_screen_own_pixels);
    dd_leave_display_mode(0);
    EXPECT_EQ(host_display_surface_count(), 0);

    // Around a message box: minimised and restored.
    dd_enter_display_mode(1);
    EXPECT_FALSE(host_cursor_visible());
    dd_leave_display_mode(1);
    EXPECT_TRUE(host_cursor_visible());
    EXPECT_TRUE(host_window_minimized(win_main_window));
    dd_enter_display_mode(1);
    EXPECT_FALSE(host_window_minimized(win_main_window));
}

TEST_F(DisplayTest, PresentShowsTheBackBufferInBothModes) {
    for (std::uint8_t mode : {2, 1}) {
        dd_display_mode = mode;
        dd_enter_display_mode(0);
        const int w = mode == 2 ? 640 : 320, h = mode == 2 ? 480 : 240;
        EXPECT_EQ(dd_screen_width, w);
        EXPECT_EQ(host_surface_width(dd_back), w);
        palette()[3 * 40] = 250;
        pal_upload();
        gfx_blit.colour = 40;
        dd_fill_rect(10, 20, 30, 25);
        const std::uint32_t presents = host_display_presents();
        dd_present();
        EXPECT_EQ(host_display_presents(), presents + 1);
        int fw = 0, fh = 0, pitch = 0;
        const std::uint8_t* frame = host_display_frame(fw, fh, pitch);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(fw, w);
        EXPECT_EQ(fh, h);
        EXPECT_EQ(frame[20 * pitch + 10], 40) << int(mode);
        EXPECT_EQ(frame[24 * pitch + 29], 40) << int(mode);
        EXPECT_EQ(frame[25 * pitch + 29], 0) << int(mode);
        EXPECT_EQ(frame[20 * pitch + 30], 0) << int(mode);
        EXPECT_EQ(host_display_frame_palette()[40][0], 250);
        // The screen Image follows the back buffer, whose memory a flip swaps.
        EXPECT_EQ(gfx_screen->pixels, dd_surface_desc.pixels);
        EXPECT_EQ(gfx_screen->width, w);
        EXPECT_EQ(gfx_screen->height, h);
        dd_leave_display_mode(0);
    }
}

TEST_F(DisplayTest, TheStoredFrameStaysAsPresentedUntilTheNextPresentation) {
    for (std::uint8_t mode : {2, 1}) {
        dd_display_mode = mode;
        dd_enter_display_mode(0);
        gfx_blit.colour = 40;
        dd_fill_rect(10, 20, 30, 25);
        dd_present();
        int fw = 0, fh = 0, pitch = 0;
        auto pixel = [&](int x, int y) {
            const std::uint8_t* f = host_display_frame(fw, fh, pitch);
            return f ? int{f[y * pitch + x]} : -1;
        };
        ASSERT_EQ(pixel(10, 20), 40);
        // Drawing on, filling the primary itself, and giving the display back
        // leave the frame last shown as it was.
        gfx_blit.colour = 41;
        dd_fill_rect(0, 0, 40, 40);
        host_surface_fill(dd_primary, nullptr, 42);
        EXPECT_EQ(pixel(10, 20), 40) << int(mode);
        EXPECT_EQ(pixel(0, 0), 0) << int(mode);
        dd_leave_display_mode(0);
        EXPECT_EQ(pixel(10, 20), 40) << int(mode);
        EXPECT_EQ(pixel(0, 0), 0) << int(mode);
    }
}

TEST_F(DisplayTest, ALockInsideALockOnlyCountsAndAFlipUnderItMovesTheScreen) {
    dd_display_mode = 1;
    dd_enter_display_mode(0);
    std::uint8_t* const first = dd_lock_surface();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dd_lock_surface(), first);  // inside: the same buffer
    dd_unlock_surface();
    // Presented under the lock: the flip swaps the buffers and the screen
    // Image follows the new back buffer.
    dd_present();
    EXPECT_NE(gfx_screen->pixels, first);
    EXPECT_EQ(gfx_screen->pixels, dd_surface_desc.pixels);
    dd_unlock_surface();
    // Every lock was given back: one more unlock finds the surface unlocked.
    EXPECT_EQ(host_surface_unlock(dd_back), host_dderr_notlocked);
    // Leaving the display ends any lock still held.
    dd_enter_display_mode(0);
    dd_lock_surface();
    dd_leave_display_mode(0);
    dd_enter_display_mode(0);
    dd_lock_surface();
    dd_unlock_surface();
    EXPECT_EQ(host_surface_unlock(dd_back), host_dderr_notlocked);
    dd_leave_display_mode(0);
}

TEST_F(DisplayTest, LostFlipRestoresAndSkipsTheFrame) {
    dd_display_mode = 1;
    dd_enter_display_mode(0);
    const std::uint32_t presents = host_display_presents();
    host_display_lose_primary();
    dd_present();
    EXPECT_EQ(host_display_presents(), presents);
    EXPECT_FALSE(host_surface_is_lost(dd_primary));
    dd_present();
    EXPECT_EQ(host_display_presents(), presents + 1);
    dd_leave_display_mode(0);
}

TEST_F(DisplayTest, BlitsToTheScreenLockAroundThemselves) {
    dd_enter_display_mode(0);
    // A stale screen pointer is put right by the lock of the blit itself.
    gfx_screen->pixels = gfx_screen_own_pixels;
    Image* sprite = gfx_image_create(2, 2, 8, nullptr);
    std::memset(sprite->pixels, 9, 4);
    gfx_blit.destination = gfx_screen;
    gfx_blit.source = sprite;
    gfx_blit.source_stride = 2;
    gfx_blit.destination_stride = 640;
    gfx_blit.destination_x = 100;
    gfx_blit.destination_y = 50;
    gfx_blit.width = 2;
    gfx_blit.height = 2;
    gfx_lock_per_blit = 1;
    gfx_blit_masked();
    EXPECT_EQ(dd_surface_desc.pixels[50 * 640 + 100], 9);
    EXPECT_EQ(gfx_screen_own_pixels[50 * 640 + 100], 0);
    // Without the lock the blit writes through the address of the last lock.
    gfx_lock_per_blit = 0;
    gfx_screen->pixels = gfx_screen_own_pixels;
    gfx_blit_masked();
    EXPECT_EQ(gfx_screen_own_pixels[50 * 640 + 100], 9);
    gfx_lock_per_blit = 1;
    gfx_image_free(&sprite);
    dd_leave_display_mode(0);
}

TEST_F(DisplayTest, GeometryFollowsModeAndDoubling) {
    struct Case {
        std::uint8_t mode, doubled;
        int sw, sh, vw, vh;
    };
    const Case cases[] = {{1, 0, 320, 240, 320, 240}, {2, 0, 640, 480, 640, 480},
                          {1, 1, 320, 240, 160, 120}, {2, 1, 640, 480, 320, 240}};
    map_width_px = 2000;
    map_height_px = 2000;
    for (const Case& c : cases) {
        dd_display_mode = c.mode;
        view_double = c.doubled;
        view_set_geometry();
        EXPECT_EQ(dd_screen_width, c.sw);
        EXPECT_EQ(dd_screen_height, c.sh);
        EXPECT_EQ(view_width, c.vw);
        EXPECT_EQ(view_height, c.vh);
        EXPECT_EQ(control_table[0].view_w, c.vw);
        EXPECT_EQ(control_table[0].view_h, c.vh);
        int x = 0, y = 0;
        host_cursor_get(x, y);
        EXPECT_EQ(x, c.sw / 2);
        EXPECT_EQ(y, c.sh / 2);
    }
    // The view is kept inside the map and the pointer's map position follows.
    dd_display_mode = 2;
    view_double = 1;
    control_table[0].view_x = 1900;
    control_table[0].view_y = 100;
    control_table[0].pointer_x = 10;
    view_set_geometry();
    EXPECT_EQ(control_table[0].view_x, 2000 - 320);
    EXPECT_EQ(control_table[0].map_x, 2000 - 320 + 10);
    EXPECT_EQ(control_table[0].view_y, 100);
    // A map smaller than the view never gets a negative origin.
    map_width_px = 160;
    map_height_px = 96;
    view_set_geometry();
    EXPECT_EQ(control_table[0].view_x, 0);
    EXPECT_EQ(control_table[0].view_y, 0);
    map_width_px = map_height_px = 0;
    view_double = 0;
}

TEST_F(DisplayTest, ToggleRescalesPointerAndOverview) {
    map_width_px = 4000;
    map_height_px = 4000;
    dd_display_mode = 2;
    dd_enter_display_mode(0);
    PlayerControl& c = control_table[0];
    c.pointer_x = 201;
    c.pointer_y = 151;
    c.overview_x = 41;
    c.overview_y = 33;
    c.overview_w = 101;
    c.overview_h = 61;
    win_mouse_left = win_mouse_right = win_mouse_right_latch = 1;

    dd_toggle_resolution();
    EXPECT_EQ(dd_display_mode, 1);
    EXPECT_EQ(dd_screen_width, 320);
    EXPECT_EQ(host_surface_width(dd_back), 320);
    EXPECT_EQ(c.pointer_x, 100);
    EXPECT_EQ(c.pointer_y, 75);
    EXPECT_EQ(c.overview_x, 20);
    EXPECT_EQ(c.overview_y, 16);
    EXPECT_EQ(c.overview_w, 50);
    EXPECT_EQ(c.overview_h, 30);
    EXPECT_EQ(view_area_height, 224);
    EXPECT_EQ(c.view_w, 320);
    EXPECT_EQ(win_mouse_left + win_mouse_right + win_mouse_right_latch, 0);

    dd_toggle_resolution();
    EXPECT_EQ(dd_display_mode, 2);
    EXPECT_EQ(c.pointer_x, 200);  // the odd coordinates lost their lowest bit
    EXPECT_EQ(c.pointer_y, 150);
    EXPECT_EQ(c.overview_x, 40);
    EXPECT_EQ(c.overview_y, 32);
    EXPECT_EQ(c.overview_w, 100);
    EXPECT_EQ(c.overview_h, 60);
    EXPECT_EQ(view_area_height, 448);
    EXPECT_EQ(host_display_surface_count(), 2);

    // With the front end loaded the row is left alone.
    front_loaded = 1;
    dd_toggle_resolution();
    EXPECT_EQ(dd_display_mode, 1);
    EXPECT_EQ(c.pointer_x, 200);
    EXPECT_EQ(c.overview_w, 100);
    front_loaded = 0;
    dd_display_mode = 2;
    dd_leave_display_mode(0);
    map_width_px = map_height_px = 0;
}

TEST(DisplayErrors, TextNamesTheCodeOrSaysUndefined) {
    EXPECT_EQ(std::string(dd_error_text("IDirectDraw_SetDisplayMode", host_dderr_invalidmode)),
              "IDirectDraw_SetDisplayMode\n\nDDERR_INVALIDMODE\n");
    EXPECT_EQ(std::string(dd_error_text("Flip", host_dderr_surfacelost)), "Flip\n\nDDERR_SURFACELOST\n");
    EXPECT_EQ(std::string(dd_error_text("X", host_dd_ok)), "X\n\nDD_OK\n");
    EXPECT_EQ(std::string(dd_error_text("IDirectDraw_CreateSurface", 12345)), "Undefined Error.\n");
    // The table runs from DD_OK through the last code to an empty row.
    EXPECT_STREQ(dd_error_names[0].name, "DD_OK");
    EXPECT_STREQ(dd_error_names[1].name, "DDERR_ALREADYINITIALIZED");
    int n = 0;
    while (dd_error_names[n].name) ++n;
    EXPECT_STREQ(dd_error_names[n - 1].name, "DDERR_IMPLICITLYCREATED");
}

TEST(DisplayErrors, FailedSetUpIsFatalWithTheCallAndCode) {
    // No main window: the cooperative level cannot be set.
    TempDir dir;
    ScopedCwd cwd(dir.path());
    EXPECT_EXIT(
        {
            win_main_window = nullptr;
            dd_display_left = 1;
            dd_enter_display_mode(0);
        },
        ::testing::ExitedWithCode(0), "FATAL ERROR: IDirectDraw_SetCooperativeLevel\n\nDDERR_INVALIDPARAMS");
}
