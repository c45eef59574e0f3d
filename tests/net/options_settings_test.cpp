// Options changed in a level of the free disc with the pointer (the panel
// side through the bar, shadows, clouds, the music knob and the resolution
// through the options panel) reach the settings file when the level ends,
// and a later start of the program applies them at its level's start.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "creatures/invention_bar.h"
#include "host/host_window.h"
#include "interface/control.h"
#include "interface/options.h"
#include "interface/panel.h"
#include "media/music.h"
#include "network/net.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "platform/win.h"
#include "driver/drive.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/session.h"

namespace fs = std::filesystem;

namespace {

struct SettingsOverLevels : ::testing::Test {
    TempDir dir;
    ScopedCwd cwd{dir.path()};

    void SetUp() override {
        drive_open((fs::path(POG_TEST_DATA_DIR) / "disc").string().c_str());
        sim_fixed_seed = sim_default_seed;
        net_local_player = 0;
        program_start_values();
    }
    void TearDown() override {
        win_mouse_left = 0;
        if (session_in_level) level_end();
        program_start_values();
        net_player_active = {1, 0, 0, 0};
        drive_close();
    }

    // What a program starts with.
    static void program_start_values() {
        opt_shadows = opt_clouds = 1;
        music_volume_set(500);
        if (dd_display_mode != 2) dd_toggle_resolution();
        opt_resolution = opt_resolution_applied = 1;
        control_table[0].panel_side = 2;
    }
    // The session's level entry and end.
    static void enter_level() {
        level_number = 0;
        net_player_count = 2;
        net_player_active = {1, 1, 0, 0};
        level_start();
        cfg_load();
        view_set_geometry();
        frames(30);
    }
    static void end_level() {
        cfg_save();
        level_end();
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
    static void click(int x, int y) {
        point(x, y);
        win_mouse_left = 1;
        frames(1);
        win_mouse_left = 0;
        frames(2);
    }
    // The middle of invention bar button k.
    static void bar_button(int k) {
        const InventionBarSizes& s = invention_bar_sizes;
        click(6 * s.slot_length + k * s.button_length + s.button_length / 2, view_area_height + s.button_height / 2);
    }
    // A point of an options row: its label, or x pixels along its slider.
    static void options_label(int row) {
        const OptionsLayout& l = options_layout;
        const OptionsRowPlace& r = l.rows[static_cast<std::size_t>(row)];
        click(l.geometry[options_geo::x] + r.label_x + 2, l.geometry[options_geo::y] + r.label_y + 2);
    }
    static void on_slider(int row, int x) {
        const OptionsLayout& l = options_layout;
        const OptionsRowPlace& r = l.rows[static_cast<std::size_t>(row)];
        point(l.geometry[options_geo::x] + r.slider_x + x,
              l.geometry[options_geo::y] + r.slider_y + l.geometry[options_geo::knob_y] + 1);
    }
    // Drags a slider's knob from the value it shows to x pixels along the track.
    static void drag_knob(int row, int to_x) {
        const OptionsLayout& l = options_layout;
        const OptionEntry& e = options_table[static_cast<std::size_t>(row)];
        const int track = l.geometry[options_geo::track_start];
        const int span = l.geometry[options_geo::track_end] - track;
        on_slider(row, track + options_knob_offset(e.get(), e.maximum, span) + 1);
        win_mouse_left = 1;
        frames(2);
        for (int i = 1; i <= 4; ++i) {
            const int from = track + options_knob_offset(e.get(), e.maximum, span);
            on_slider(row, from + (track + to_x - from) * i / 4);
            frames(1);
        }
        win_mouse_left = 0;
        frames(2);
    }
};

constexpr int music_volume_row = 3, shadows_row = 11, clouds_row = 12, resolution_row = 13;

TEST_F(SettingsOverLevels, ChangesInALevelAreWrittenAtItsEndAndAppliedAtTheNextStart) {
    ASSERT_FALSE(fs::exists(dir.path() / "WINPG.CFG"));
    enter_level();
    PlayerControl& c = control_table[0];
    ASSERT_EQ(dd_display_mode, 2);
    bar_button(6);  // the panel goes round: bottom to left
    const std::uint8_t side = c.panel_side;
    EXPECT_NE(side, 2);
    bar_button(7);
    ASSERT_EQ(c.options_active, 1);
    options_label(shadows_row);
    options_label(clouds_row);
    EXPECT_EQ(opt_shadows, 0);
    EXPECT_EQ(opt_clouds, 0);
    // The music knob three quarters along its track.
    const OptionsLayout& l = options_layout;
    const int span = l.geometry[options_geo::track_end] - l.geometry[options_geo::track_start];
    drag_knob(music_volume_row, span * 3 / 4);
    const int volume = music_volume_get();
    EXPECT_GT(volume, 700);
    EXPECT_LT(volume, 800);
    // The resolution knob to its start: 320 x 240 once it is let go.
    drag_knob(resolution_row, 0);
    EXPECT_EQ(dd_display_mode, 1);
    click(300, 150);  // outside, on the play field of the small screen: the panel closes
    EXPECT_EQ(c.options_active, 0);
    end_level();

    const auto bytes = read_file(dir.path() / "WINPG.CFG");
    ASSERT_EQ(bytes.size(), cfg_record_size);
    EXPECT_EQ(bytes[4] | bytes[5] << 8, volume);
    EXPECT_EQ(bytes[12], 1);     // display mode
    EXPECT_EQ(bytes[16], 0);     // clouds
    EXPECT_EQ(bytes[17], 0);     // shadows
    EXPECT_EQ(bytes[19], side);  // panel side

    // A new run of the program: its start values, then the next level.
    program_start_values();
    enter_level();
    EXPECT_EQ(dd_display_mode, 1);
    EXPECT_EQ(dd_screen_width, 320);
    EXPECT_EQ(opt_shadows, 0);
    EXPECT_EQ(opt_clouds, 0);
    EXPECT_EQ(music_volume_get(), volume);
    EXPECT_EQ(c.panel_side, side);
    // The panel is drawn at its side's dock of the small screen.
    const PanelDock& d = panel_dock_rects[side & 3];
    EXPECT_LE(d.x + d.w, 320);
    EXPECT_LE(d.y + d.h, 240);
    EXPECT_EQ(panel_rect.x0, d.x);
    EXPECT_EQ(panel_rect.y0, d.y);
    end_level();
    EXPECT_EQ(read_file(dir.path() / "WINPG.CFG"), bytes);
}

}  // namespace
