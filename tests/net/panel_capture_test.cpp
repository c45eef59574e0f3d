// The control panel, the invention bar and the exit panel in the levels of
// the free disc, played headless: each graphics set at both screen sizes with
// the panel docked on every side, and the first level's own structure opened
// with a click and emptied by a held class button. The presented frames are
// written as PNG files under <build>/captures/net/panel; every pixel of the
// panel, the bar and the exit panel is one of the level palette's interface
// entries (or the black of a gap the layout leaves).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "driver/drive.h"
#include "creatures/building.h"
#include "creatures/invention_bar.h"
#include "host/host_display.h"
#include "host/host_png.h"
#include "host/host_window.h"
#include "interface/control.h"
#include "interface/exitpanel.h"
#include "interface/panel_counters.h"
#include "interface/panel.h"
#include "network/net.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "platform/win.h"
#include "tools/pogdata/disc.h"
#include "tools/pogdata/disc_panel.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/stats.h"

namespace fs = std::filesystem;

namespace {

struct PanelOnDisc : ::testing::Test {
    fs::path out;

    void SetUp() override {
        drive_open((fs::path(POG_TEST_DATA_DIR) / "disc").string().c_str());
        out = fs::path(POG_BINARY_DIR) / "captures" / "net" / "panel" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(out);
        fs::create_directories(out);
        sim_fixed_seed = sim_default_seed;
        net_local_player = 0;
    }
    void TearDown() override {
        win_mouse_left = 0;
        if (session_in_level) level_end();
        if (dd_display_mode != 2) dd_toggle_resolution();
        net_player_active = {1, 0, 0, 0};
        drive_close();
    }

    static void start(int level) {
        level_number = static_cast<std::uint16_t>(level);
        net_player_count = 4;
        net_player_active = {1, 1, 1, 1};
        level_start();
        net_player_count = 1;
        view_set_geometry();
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            pal_fade_step(4);
            game_frame_step();
        }
    }
    static void point(int x, int y) {
        control_table[0].pointer_x = static_cast<std::int16_t>(x);
        control_table[0].pointer_y = static_cast<std::int16_t>(y);
    }
    // Writes the last presented frame and checks that the rectangle holds only
    // interface colours.
    void capture(const std::string& name, int x0, int y0, int x1, int y1, bool write = true) {
        int w = 0, h = 0, pitch = 0;
        const std::uint8_t* px = host_display_frame(w, h, pitch);
        ASSERT_NE(px, nullptr);
        if (write) {
            EXPECT_TRUE(host_png_write_indexed((out / (name + ".png")).c_str(), px, w, h, pitch,
                                               host_display_frame_palette()));
        }
        ASSERT_LE(x1, w);
        ASSERT_LE(y1, h);
        int wrong = 0, first_x = -1, first_y = -1, first_c = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const int c = px[y * pitch + x];
                // The gaps the layout leaves (between a meter and the next
                // slot) keep the black the strip was cleared to.
                if (c == 0 || (c >= disc_ui_first && c <= disc_ui_last)) continue;
                if (wrong++ == 0) first_x = x, first_y = y, first_c = c;
            }
        EXPECT_EQ(wrong, 0) << name << ": first at " << first_x << ", " << first_y << " colour " << first_c;
    }
};

TEST_F(PanelOnDisc, EverySetAndSizeWithThePanelOnEachSide) {
    for (int level = 0; level < level_graphics_set_count; ++level) {
        SCOPED_TRACE(level + 1);
        start(level);
        // Every tool and bar open, as for a player with energy to spare; the
        // level's palette faded in.
        panel_tool_available[0].fill(1);
        panel_counters_shown = {40, 80, 120, 152};
        control_table[0].overview_active = 0;  // its window would lie over the panel
        frames(30);
        for (int mode : {2, 1}) {
            if (dd_display_mode != mode) dd_toggle_resolution();
            const int sw = dd_screen_width, sh = dd_screen_height;
            point(sw / 2, view_area_height / 2);
            for (int side = 0; side < 4; ++side) {
                control_table[0].panel_side = static_cast<std::uint8_t>(side);
                panel_place();
                panel_full_redraw = 2;
                frames(3);
                char name[48];
                std::snprintf(name, sizeof name, "set%d-%d-side%d", level_graphics_set, sw, side);
                const PanelDock d = panel_dock_rects[side];
                capture(name, d.x, d.y, d.x + d.w, d.y + d.h);
                const InventionBarSizes& s = invention_bar_sizes;
                capture(std::string(name) + " bar", 0, view_area_height,
                        6 * s.slot_length + invention_bar_buttons * s.button_length, sh, false);
            }
        }
        control_table[0].panel_side = 2;
        panel_place();
        level_end();
    }
}

TEST_F(PanelOnDisc, OwnStructureOpensWithAClickAndEmptiesUnderAHeldButton) {
    for (int mode : {2, 1}) {
        SCOPED_TRACE(mode);
        if (dd_display_mode != mode) dd_toggle_resolution();
        start(0);
        frames(30);
        Building* own = nullptr;
        for (Building* b = building_array; b && b->cell_x != level_free_marker; ++b)
            if (b->state == building_state_structure && b->owner == 0) own = b;
        ASSERT_NE(own, nullptr);
        PlayerControl& c = control_table[0];
        // The small screen's start view shows less: the view moves to the structure.
        if (mode == 1) {
            c.view_x = static_cast<std::int16_t>(std::max(0, own->cell_x * 16 - 100));
            c.view_y = static_cast<std::int16_t>(std::max(0, own->cell_y * 16 - 100));
        }
        // A click on the structure's middle, where no creature stands.
        point(own->cell_x * 16 + 24 - c.view_x, own->cell_y * 16 + 16 - c.view_y);
        win_mouse_left = 1;
        frames(1);
        win_mouse_left = 0;
        frames(2);
        ASSERT_EQ(c.exit_active, 1);
        EXPECT_EQ(panel_sheet_kind, mode == 2 ? 6 : 5);
        const ExitPanelLayout& l = exitpanel_layout;
        char name[32];
        std::snprintf(name, sizeof name, "exit-%d-open", dd_screen_width);
        capture(name, l.x, l.y, l.x + l.w, l.y + l.h);
        // Held on the first class's button until both breeders are out.
        const int before = own->inside[0] + own->inside[1] + own->inside[2] + own->inside[3];
        ASSERT_EQ(own->inside[0], 2);
        point(l.x + l.button_dx[0] + l.button_w / 2, l.y + l.button_dy[0] + l.button_h / 2);
        win_mouse_left = 1;
        frames(40);
        win_mouse_left = 0;
        frames(4);
        EXPECT_EQ(own->inside[0], 0);
        EXPECT_EQ(own->inside[0] + own->inside[1] + own->inside[2] + own->inside[3], before - 2);
        std::snprintf(name, sizeof name, "exit-%d-emptied", dd_screen_width);
        capture(name, l.x, l.y, l.x + l.w, l.y + l.h);
        // A click outside closes it.
        point(2, 2);
        win_mouse_left = 1;
        frames(1);
        win_mouse_left = 0;
        frames(1);
        EXPECT_EQ(c.exit_active, 0);
        level_end();
    }
}

}  // namespace
