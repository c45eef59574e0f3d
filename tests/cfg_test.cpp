/*
 * Tests how settings travel between the globals and WINPG.CFG, and how the view size and option
 * steps change them. A file of the wrong length is ignored as a whole, while a single field out of
 * range is dropped and the others still apply. All of this state is global, so reset_state() sets
 * known start values, and other_record() differs from them in each field, which makes an applied
 * value easy to tell from a kept one.
 */
#include "platform/cfg.h"

#include <gtest/gtest.h>

#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/panel.h"
#include "media/music.h"
#include "platform/dd.h"
#include "platform/sfx.h"
#include "support/test_display.h"
#include "support/test_support.h"

namespace {

// A known current state: everything at its start value, the panel docked at
// the bottom with distinct dock rectangles.
void reset_state() {
    sfx_unavailable = 0;
    sfx_enabled = 1;
    sfx_volume = 2000;
    music_on = 1;
    music_volume = 500;
    view_inset = {0, 0};
    view_double = 0;
    opt_clouds = 1;
    opt_shadows = 1;
    // The toggle switches between modes 1 and 2, so it may run only when the mode is not already
    // 2. It needs a display that has been entered, which the fixture's SetUp sees to.
    if (dd_display_mode != 2) dd_toggle_resolution();
    // The wanted and the applied resolution must match, or a later step would see a change still
    // waiting.
    opt_resolution = opt_resolution_applied = 1;
    speed_setting = 1;
    speed_frames_per_step = POG_EDITION_SOLO ? 1 : 0;
    control_local_player = 0;
    control_table[0] = {};
    control_table[0].panel_side = 2;
    advisor_state[0] = 0;
    // Side s docks at (10 * s, 20 * s) and is 5 by 6 in size, so side 3 gives x0 = 30 and y1 = 60
    // + 6 = 66. A wrong side cannot give the same rectangle.
    for (int s = 0; s < 4; ++s) panel_dock_rects[s] = {std::int16_t(s * 10), std::int16_t(s * 20), 5, 6};
    panel_redraw_tools = panel_redraw_slots = panel_full_redraw = 0;
}

// Switching the display mode needs the display entered on a main window.
struct Cfg : ::testing::Test {
    // Declared before the display, so the pool is built first and destroyed last.
    ScopedPool pool{1 << 21};
    ScopedDisplay display;
    PlayerControl saved_row = control_table[0];
    void SetUp() override {
        control_current = &control_table[0];
        dd_enter_display_mode(0);
    }
    // reset_state() overwrites row 0 of the control table, so the saved row must go back after it.
    // The display still exists at this point, which the mode switch needs.
    void TearDown() override {
        reset_state();
        control_table[0] = saved_row;
    }
};

ConfigRecord other_record() {
    ConfigRecord r{};
    r.sfx_volume = 1200;
    r.music_volume = 300;
    // Both insets are three steps in from the edge: 3 * 16 = 48 and 3 * 12 = 36.
    r.inset_x = 48;
    r.inset_y = 36;
    r.display_mode = 1;
    r.view_double = 1;
    r.sfx_on = 0;
    r.music_on = 0;
    r.clouds = 0;
    r.shadows = 0;
    r.advisor_shown = 1;
    r.panel_side = 3;
    r.speed_setting = 2;
    r.speed_frames_per_step = 3;
    return r;
}

std::vector<std::uint8_t> record_bytes(const ConfigRecord& r) {
    ByteWriter w;
    cfg_write(w, r);
    return w.take();
}

}  // namespace

TEST_F(Cfg, SaveWritesTheTwentyTwoBytesAndLoadBringsThemBack) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    reset_state();
    cfg_apply(other_record());
    cfg_save();
    const auto bytes = read_file(dir.path() / "WINPG.CFG");
    ASSERT_EQ(bytes.size(), cfg_record_size);
    // Numbers are stored low byte first: 0xB0, 0x04 is 1200 and 0x2C, 0x01 is 300. The comparison
    // covers the first 20 bytes of the record.
    const std::vector<std::uint8_t> expected = {0xB0, 0x04, 0, 0, 0x2C, 0x01, 0, 0, 48, 0, 36, 0,
                                                1,    1,    0, 0, 0,    0,    1, 3};
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20), expected);

    // Puts the start values back, so what is checked below can only have come from the file.
    reset_state();
    cfg_load();
    EXPECT_EQ(sfx_volume, 1200);
    EXPECT_EQ(music_volume, 300);
    EXPECT_EQ(view_inset.x, 48);
    EXPECT_EQ(view_inset.y, 36);
    EXPECT_EQ(dd_display_mode, 1);
    EXPECT_EQ(view_double, 1);
    EXPECT_EQ(sfx_enabled, 0);
    EXPECT_EQ(music_on, 0);
    EXPECT_EQ(opt_clouds, 0);
    EXPECT_EQ(opt_shadows, 0);
    EXPECT_EQ(advisor_state[0], 1);  // called: arriving
    EXPECT_EQ(msg_timer[0], 200);
    EXPECT_EQ(control_table[0].panel_side, 3);
    EXPECT_EQ(panel_rect.x0, 30);  // placed again at the left dock
    EXPECT_EQ(panel_rect.y1, 66);
    EXPECT_EQ(panel_redraw_tools, 4);
    reset_state();
}

TEST_F(Cfg, FilesOfAnyOtherLengthOrNoFileChangeNothing) {
    const auto good = record_bytes(other_record());
    // An empty file, and one byte to either side of the right length of 22. The contents are
    // otherwise a good record, so only the length can be the reason for refusal.
    for (std::size_t size : {std::size_t{0}, std::size_t{21}, std::size_t{23}}) {
        TempDir dir;
        ScopedCwd cwd(dir.path());
        auto bytes = good;
        bytes.resize(size, 0);
        write_file(dir.path() / "WINPG.CFG", bytes);
        reset_state();
        cfg_load();
        EXPECT_EQ(sfx_volume, 2000) << size;
        EXPECT_EQ(view_inset.x, 0) << size;
        EXPECT_EQ(dd_display_mode, 2) << size;
        EXPECT_EQ(control_table[0].panel_side, 2) << size;
        EXPECT_EQ(panel_redraw_tools, 0) << size;
    }
    TempDir empty;
    ScopedCwd cwd(empty.path());
    reset_state();
    cfg_load();
    EXPECT_EQ(opt_clouds, 1);
    EXPECT_EQ(panel_redraw_tools, 0);
}

TEST_F(Cfg, AFieldOutOfRangeKeepsTheCurrentValueAndTheRestApply) {
    // spoil puts one field of a good record out of range, and kept tells whether the matching
    // global still has its value from reset_state().
    struct Case {
        const char* what;
        void (*spoil)(ConfigRecord&);
        bool (*kept)();
    };
    // The inset cases break one rule each: 176 is a multiple of 16 but above the limit of 160,
    // while 40 is within the limit but not a multiple of 16, and 30 is not a multiple of 12.
    const Case cases[] = {
        {"sfx volume", [](ConfigRecord& r) { r.sfx_volume = 2001; }, [] { return sfx_volume == 2000; }},
        {"music volume", [](ConfigRecord& r) { r.music_volume = 0xFFFFFFFF; }, [] { return music_volume == 500; }},
        {"inset x negative", [](ConfigRecord& r) { r.inset_x = -16; }, [] { return view_inset.x == 0; }},
        {"inset x too large", [](ConfigRecord& r) { r.inset_x = 176; }, [] { return view_inset.x == 0; }},
        {"inset x off the grid", [](ConfigRecord& r) { r.inset_x = 40; }, [] { return view_inset.x == 0; }},
        {"inset y off the grid", [](ConfigRecord& r) { r.inset_y = 30; }, [] { return view_inset.y == 0; }},
        {"display mode 0", [](ConfigRecord& r) { r.display_mode = 0; }, [] { return dd_display_mode == 2; }},
        {"display mode 3", [](ConfigRecord& r) { r.display_mode = 3; }, [] { return dd_display_mode == 2; }},
        {"doubling 2", [](ConfigRecord& r) { r.view_double = 2; }, [] { return view_double == 0; }},
        {"sound 5", [](ConfigRecord& r) { r.sfx_on = 5; }, [] { return sfx_enabled == 1; }},
        {"music 9", [](ConfigRecord& r) { r.music_on = 9; }, [] { return music_on == 1; }},
        {"clouds 2", [](ConfigRecord& r) { r.clouds = 2; }, [] { return opt_clouds == 1; }},
        {"shadows 255", [](ConfigRecord& r) { r.shadows = 255; }, [] { return opt_shadows == 1; }},
        {"advisor 3", [](ConfigRecord& r) { r.advisor_shown = 3; }, [] { return advisor_state[0] == 0; }},
        {"panel side 4", [](ConfigRecord& r) { r.panel_side = 4; }, [] { return control_table[0].panel_side == 2; }},
    };
    for (const Case& c : cases) {
        reset_state();
        ConfigRecord r = other_record();
        c.spoil(r);
        cfg_apply(r);
        EXPECT_TRUE(c.kept()) << c.what;
        // Every other field still applied.
        EXPECT_EQ(opt_clouds == 0 || std::string(c.what) == "clouds 2", true) << c.what;
        // Clouds and panel side stand for the other fields, and each is excused only in the case
        // that spoils it.
        EXPECT_EQ(control_table[0].panel_side == 3 || std::string(c.what) == "panel side 4", true) << c.what;
    }
    reset_state();
}

// Size s gives insets of (10 - s) * 16 and (10 - s) * 12, so size 0 is (160, 120), size 9 is (16,
// 12) and size 10 fills the view.
TEST_F(Cfg, ViewSizeMapsToInsetsAndStepsWithinItsRange) {
    reset_state();
    view_size_set(0);
    EXPECT_EQ(view_inset.x, 160);
    EXPECT_EQ(view_inset.y, 120);
    EXPECT_EQ(view_size_get(), 0);
    EXPECT_EQ(panel_full_redraw, 2);
    view_size_set(10);
    EXPECT_EQ(view_inset.x, 0);
    EXPECT_EQ(view_inset.y, 0);
    EXPECT_EQ(view_size_get(), 10);

    // The setter has raised these, so they are cleared to show whether the next step asks for a
    // redraw itself.
    panel_redraw_tools = panel_redraw_slots = panel_full_redraw = 0;
    view_size_grow();  // already no inset: nothing, and no redraw asked for
    EXPECT_EQ(view_inset.x, 0);
    EXPECT_EQ(panel_redraw_tools, 0);
    EXPECT_EQ(panel_full_redraw, 0);
    view_size_shrink();
    EXPECT_EQ(view_inset.x, 16);
    EXPECT_EQ(view_inset.y, 12);
    EXPECT_EQ(view_size_get(), 9);
    EXPECT_EQ(panel_redraw_slots, 4);

    view_size_set(0);
    panel_redraw_tools = 0;
    view_size_shrink();  // at the smallest view: nothing
    EXPECT_EQ(view_inset.x, 160);
    EXPECT_EQ(panel_redraw_tools, 0);
    view_size_set(-3);  // the setter stays within 0..10
    EXPECT_EQ(view_inset.x, 160);
    view_size_set(12);
    EXPECT_EQ(view_inset.x, 0);
    reset_state();
}

// The setting 1 stands for display mode 2 and 0 for mode 1. Steps stop at both ends, and the mode
// is switched only when the value differs from the one applied.
TEST_F(Cfg, ResolutionStepsSwitchOnlyWhenTheValueChanges) {
    reset_state();
    opt_resolution_up();  // already 640 x 480
    EXPECT_EQ(dd_display_mode, 2);
    EXPECT_EQ(opt_resolution_get(), 1);
    opt_resolution_down();
    EXPECT_EQ(dd_display_mode, 1);
    EXPECT_EQ(opt_resolution_applied, 0);
    opt_resolution_down();  // at least 0, no second switch
    EXPECT_EQ(opt_resolution_get(), 0);
    EXPECT_EQ(dd_display_mode, 1);
    opt_resolution_up();
    EXPECT_EQ(dd_display_mode, 2);

    opt_shadows_toggle();
    EXPECT_EQ(opt_shadows_get(), 0);
    opt_shadows_toggle();
    EXPECT_EQ(opt_shadows_get(), 1);
    opt_clouds = 7;  // anything but 1 toggles to 1
    opt_clouds_toggle();
    EXPECT_EQ(opt_clouds_get(), 1);
    // This option keeps nothing: after a set to 3 and a step up it still reads 0.
    opt_inert_set(3);
    opt_inert_up();
    EXPECT_EQ(opt_inert_get(), 0);
    reset_state();
}
