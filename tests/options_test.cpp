/*
 * Tests the options panel: its slider arithmetic, its row table, the reading of its layout, and
 * how it answers the pointer and draws. The fixture prepares the globals that the panel code
 * shares: player 0's control row, the display mode, the grabbed row and a small layout. The tests
 * then send frames through options_input or call options_open and options_draw, and read the
 * result from those globals or from the screen. A layout has to be parsed before input or drawing,
 * and TearDown resets the shared state for the next test.
 */
#include "interface/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/pointer.h"
#include "media/music.h"
#include "platform/bytes.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "support/test_display.h"
#include "support/test_support.h"
#include "tools/pogdata/disc_screens.h"
#include "world/level.h"

namespace fs = std::filesystem;

namespace {

// A small layout on the 160 x 64 page: every row's slider at (20, 10 * row),
// its label at (0, 10 * row); pictures 8 x 8 at the page's corner; the track
// from 10 to 110 (span 100), step zones from 0 to 130.
constexpr int track_start = 10, span = 100, knob_w = 8;
// The values are written as 16-bit integers in the parser's order: 32 for the frame, 4 for each of
// 16 rows, 4 for each of 23 pictures and 19 of geometry, which is 207 values or 414 bytes. Each
// parameter can spoil one value: a track_end equal to track_start leaves a span of 0, and a
// picture_x of 155 puts the right edge of picture 5 at 163.
std::vector<std::uint8_t> layout(std::int16_t track_end = track_start + span, std::int16_t picture_x = 0) {
    ByteWriter w;
    const std::int16_t frame[32] = {4, 4, 0, 4, 8, 12, 0, 0, 0, 0, 2, 4, 4, 2, 4, 4,
                                    16, 0, 20, 0, 24, 0, 28, 0, 0, 8, 10, 4, 10, 8, 10, 4};
    for (std::int16_t v : frame) w.i16(v);
    for (int r = 0; r < 16; ++r)
        for (int v : {0, 10 * r, 20, 10 * r}) w.i16(static_cast<std::int16_t>(v));
    for (int p = 0; p < 23; ++p)
        for (int v : {8, 8, p == 5 ? picture_x : 0, 0}) w.i16(static_cast<std::int16_t>(v));
    // The panel's origin is (30, 20), where the drawing test looks for its first pixel. Pointer
    // positions passed to frame() are relative to that origin.
    const std::int16_t geometry[19] = {30, 20, 200, 180, 0, 196, 0, 196, 0, 0, 176, 176,
                                       0, track_start, track_end, 0, 130, 0, 8};
    for (std::int16_t v : geometry) w.i16(v);
    return w.take();
}

// In options_table these are a slider with a maximum of 1000, the two-position resolution slider
// and a row of kind 1 whose label flips a switch.
constexpr int music_row = 3, resolution_row = 13, switch_a_row = 8;

// Members are built in this order and destroyed in reverse, so the pool outlives the display, and
// saved_row copies the control row before SetUp clears it.
struct Options : ::testing::Test {
    ScopedPool pool{2 << 20};
    ScopedDisplay display;
    PlayerControl saved_row = control_table[0];

    void SetUp() override {
        control_table[0] = {};
        control_current = &control_table[0];
        control_cur_player = 0;
        control_local_player = 0;
        dd_enter_display_mode(0);
        // The small layout belongs to display mode 1, so the tests start there; TearDown goes back
        // to mode 2.
        if (dd_display_mode != 1) dd_toggle_resolution();
        options_grabbed_row = -1;
        const std::vector<std::uint8_t> l = layout();
        // A fatal failure here makes the framework skip the test body, so no test runs on a layout
        // left over from another one.
        ASSERT_EQ(options_parse_layout(l.data(), l.size(), 160, 64), nullptr);
        msg_enabled[0] = 0;
        music_volume = 500;
    }
    void TearDown() override {
        if (dd_display_mode != 2) dd_toggle_resolution();
        // Both values are set together, because a difference between them is what a release of the
        // resolution slider acts on.
        opt_resolution = opt_resolution_applied = 1;
        options_grabbed_row = -1;
        control_table[0] = saved_row;
    }
    // One frame with the pointer at (x, y) relative to the panel and the buttons.
    void frame(int x, int y, std::uint16_t buttons) {
        pointer_hits = PointerContext{};
        pointer_hits.rel_x = static_cast<std::int16_t>(x);
        pointer_hits.rel_y = static_cast<std::int16_t>(y);
        control_table[0].buttons = buttons;
        options_input();
        // With no button down the latch is cleared by hand, which makes the next press a new
        // click. While a button stays down the latch is left as options_input set it, so repeated
        // calls count as one held press.
        if (buttons == 0) control_table[0].click_latch = 0;
    }
    // One pixel below the slider's top edge, so that the pointer is inside it: row 3 gives 31.
    static int slider_y(int row) { return 10 * row + 1; }
    // The knob's left edge relative to the panel: the slider's x of 20, the start of the track and
    // the offset. A value of 500 out of 1000 gives 20 + 10 + 50 = 80.
    static int knob_at(int value, int maximum) { return 20 + track_start + options_knob_offset(value, maximum, span); }
};

TEST(OptionsArithmetic, KnobAndDragFollowTheTrack) {
    struct Case { int value, maximum, offset; };
    // The offset is the value's share of the span, so 1000 of 2000 gives 50. For 3 of 10 the
    // expected offset is 29, not 30, so a change in the rounding shows up here.
    for (Case c : {Case{2000, 2000, 100}, {1000, 2000, 50}, {0, 2000, 0}, {1, 1, 100}, {3, 10, 29}})
        EXPECT_EQ(options_knob_offset(c.value, c.maximum, span), c.offset) << c.value << "/" << c.maximum;
    struct Drag { int position, maximum, value; };
    // The position's share of the span is applied to the maximum: 25 of 100 on 2000 gives 500.
    // Positions off the track are held to its ends, and 60 on a maximum of 1 is cut down to 0
    // rather than rounded up.
    for (Drag d : {Drag{25, 2000, 500}, {100, 2000, 2000}, {-7, 2000, 0}, {130, 2000, 2000}, {60, 1, 0}, {100, 1, 1}})
        EXPECT_EQ(options_drag_value(d.position, d.maximum, span), d.value) << d.position;
}

TEST(OptionsTable, RowsInOrderAndClosed) {
    // Kinds 2 and 3 are the rows with a maximum above 0; rows of kind 1 hold 0. The entry after
    // the last row has a null get, which marks the end of the table.
    const int kinds[options_row_count] = {1, 1, 2, 2, 1, 1, 1, 2, 1, 1, 2, 1, 1, 3, 1};
    const int maxima[options_row_count] = {0, 0, 2000, 1000, 0, 0, 0, 10, 0, 0, 3, 0, 0, 1, 0};
    for (int r = 0; r < options_row_count; ++r) {
        EXPECT_NE(options_table[static_cast<std::size_t>(r)].get, nullptr) << r;
        EXPECT_EQ(options_table[static_cast<std::size_t>(r)].kind, kinds[r]) << r;
        EXPECT_EQ(options_table[static_cast<std::size_t>(r)].maximum, maxima[r]) << r;
    }
    EXPECT_EQ(options_table[options_row_count].get, nullptr);
    EXPECT_EQ(options_table[2].label_on, 255);
    EXPECT_STREQ(options_table[resolution_row].item_name(1), "640X480");
}

TEST(OptionsLayoutFile, RefusesBadValues) {
    const std::vector<std::uint8_t> good = layout();
    ASSERT_EQ(options_parse_layout(good.data(), good.size(), 160, 64), nullptr);
    EXPECT_EQ(options_layout.geometry[options_geo::track_end], track_start + span);
    EXPECT_EQ(options_layout.rows[3].slider_y, 30);
    // The first table has a span of 0, the divisor of the slider arithmetic. The second has a
    // picture ending at 163 on a page 160 wide.
    const std::vector<std::uint8_t> flat = layout(track_start), off_page = layout(track_start + span, 155);
    for (const std::vector<std::uint8_t>* bad : {&flat, &off_page})
        EXPECT_NE(options_parse_layout(bad->data(), bad->size(), 160, 64), nullptr);
    EXPECT_NE(options_parse_layout(good.data(), good.size() - 2, 160, 64), nullptr);
    // The large page takes what the small one refuses.
    EXPECT_EQ(options_parse_layout(off_page.data(), off_page.size(), 320, 128), nullptr);
    // The call before left the large page's layout in force, so the small one is parsed again.
    ASSERT_EQ(options_parse_layout(good.data(), good.size(), 160, 64), nullptr);
}

TEST_F(Options, DragSetsTheValueAndStepZonesStepOncePerPress) {
    const int y = slider_y(music_row);
    // The knob stands at 80, so x 81 falls on it and the press grabs the row instead of stepping.
    frame(knob_at(500, 1000) + 1, y, 1);
    EXPECT_EQ(options_grabbed_row, music_row);
    frame(20 + track_start + 25, y, 1);
    EXPECT_EQ(music_volume, 250);
    frame(20 + track_start + 25, y, 0);
    EXPECT_EQ(options_grabbed_row, -1);
    // Right of the knob: one step per press, however long it is held.
    for (int i = 0; i < 5; ++i) frame(knob_at(250, 1000) + knob_w + 20, y, 1);
    EXPECT_EQ(music_volume, 250 + music_volume_step);
    // This release clears the latch; without it the next press would pass for the one still held.
    frame(0, 0, 0);
    frame(20 + 1, y, 1);
    EXPECT_EQ(music_volume, 250);
}

TEST_F(Options, ResolutionSwitchesOnlyOnReleaseAwayFromTheApplied) {
    options_open();
    ASSERT_EQ(opt_resolution, 0);
    const int y = slider_y(resolution_row);
    frame(knob_at(0, 1) + 1, y, 1);
    ASSERT_EQ(options_grabbed_row, resolution_row);
    frame(20 + track_start + span, y, 1);
    EXPECT_EQ(opt_resolution, 1);
    EXPECT_EQ(dd_display_mode, 1);  // not while dragged
    // Dragging back to the start before letting go makes the setting equal to the applied one
    // again, so the release switches nothing.
    frame(20 + track_start, y, 1);
    frame(20 + track_start, y, 0);
    EXPECT_EQ(dd_display_mode, 1);
    EXPECT_EQ(opt_resolution_applied, 0);

    frame(knob_at(0, 1) + 1, y, 1);
    frame(20 + track_start + span, y, 1);
    frame(20 + track_start + span, y, 0);
    EXPECT_EQ(dd_display_mode, 2);
    EXPECT_EQ(opt_resolution_applied, 1);
    // The applied value has caught up with the setting, so another frame without buttons must not
    // toggle the display back.
    frame(20 + track_start + span, y, 0);
    EXPECT_EQ(dd_display_mode, 2);  // once
}

TEST_F(Options, LabelsFlipOncePerPressAndOutsideCloses) {
    options_switch_a = 0;
    control_table[0].options_active = 1;
    // x 2 lies on the label, which starts at 0, and left of the slider at 20.
    for (int i = 0; i < 3; ++i) frame(2, slider_y(switch_a_row), 1);
    EXPECT_EQ(options_switch_a, 1);
    frame(0, 0, 0);
    // A right click outside closes only while the advisor's texts are on.
    frame(-1, -1, 2);
    EXPECT_EQ(control_table[0].options_active, 1);
    msg_enabled[0] = 1;
    frame(-1, -1, 2);
    EXPECT_EQ(control_table[0].options_active, 0);
    EXPECT_EQ(control_table[0].click_latch, 1);
    options_switch_a = 0;
}

TEST_F(Options, SecondOpenDoesNotReload) {
    ScopedCwd cwd{fs::path(POG_TEST_DATA_DIR) / "play"};
    data_locate();
    Image* saved = panel_sheet;
    panel_sheet = gfx_image_create(640, 480, 8, nullptr);
    // Kind 0 makes options_open load its page, and kind 3 marks that page as present, which is why
    // the kind is put back to 0 at the end.
    panel_sheet_kind = 0;
    options_open();
    EXPECT_EQ(panel_sheet_kind, 3);
    EXPECT_EQ(panel_sheet->width, 160);
    const std::vector<std::uint8_t> page = read_file(fs::path(POG_TEST_DATA_DIR) / "disc" / "PGLS" / "OPT320.PGL");
    ASSERT_EQ(page.size(), 160u * 64u);
    EXPECT_TRUE(std::equal(page.begin(), page.end(), panel_sheet->pixels));
    // Overwriting the page shows whether the second open reads it again, as a reload would bring
    // the file's bytes back.
    std::fill_n(panel_sheet->pixels, 160 * 64, std::uint8_t{7});
    // The setting is still taken anew from display mode 1 on each open, so this unapplied choice
    // falls back to 0.
    opt_resolution = 1;
    options_open();
    EXPECT_EQ(panel_sheet->pixels[0], 7);
    EXPECT_EQ(panel_sheet->pixels[160 * 64 - 1], 7);
    EXPECT_EQ(opt_resolution, 0);
    EXPECT_EQ(opt_resolution_applied, 0);
    gfx_image_free(&panel_sheet);
    panel_sheet = saved;
    panel_sheet_kind = 0;
}

TEST_F(Options, DrawStaysOnTheScreen) {
    Image* saved = panel_sheet;
    panel_sheet = gfx_image_create(160, 64, 8, nullptr);
    std::fill_n(panel_sheet->pixels, 160 * 64, std::uint8_t{9});
    ASSERT_NE(gfx_screen, nullptr);
    std::fill_n(gfx_screen->pixels, gfx_screen->width * gfx_screen->height, std::uint8_t{0});
    const std::uint8_t saved_lock = gfx_lock_per_blit;
    gfx_lock_per_blit = 0;
    options_grabbed_row = resolution_row;
    options_draw();
    gfx_lock_per_blit = saved_lock;
    // The label background of row 0 lands at the panel origin.
    EXPECT_EQ(gfx_screen->pixels[20 * gfx_screen->width + 30], 9);
    EXPECT_EQ(gfx_screen->pixels[0], 0);
    options_grabbed_row = -1;
    gfx_image_free(&panel_sheet);
    panel_sheet = saved;
}

// With the disc's layout the panel is closed: every pixel of its rectangle
// is drawn (the interior between the rows too) and nothing beside it.
TEST_F(Options, DiscPanelCoversItsRectangleAndNothingBeside) {
    // The disc's large layout needs mode 2, and TearDown then finds the mode it would otherwise
    // restore.
    if (dd_display_mode != 2) dd_toggle_resolution();
    const std::vector<std::uint8_t> l = disc_layout_table(LayoutTable::osize, 2);
    ASSERT_EQ(options_parse_layout(l.data(), l.size(), 320, 128), nullptr);
    Image* saved = panel_sheet;
    panel_sheet = gfx_image_create(320, 128, 8, nullptr);
    std::fill_n(panel_sheet->pixels, 320 * 128, std::uint8_t{9});
    std::fill_n(gfx_screen->pixels, gfx_screen->width * gfx_screen->height, std::uint8_t{0});
    const std::uint8_t saved_lock = gfx_lock_per_blit;
    gfx_lock_per_blit = 0;
    options_draw();
    gfx_lock_per_blit = saved_lock;
    const auto& g = options_layout.geometry;
    const int x0 = g[options_geo::x], y0 = g[options_geo::y];
    const int x1 = x0 + g[options_geo::width], y1 = y0 + g[options_geo::height];
    int outside = 0, open = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The right and bottom edges are exclusive. With a sheet of solid 9 on a cleared
            // screen, a 0 inside is a gap and any other colour outside is a spill.
            const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
            const std::uint8_t c = gfx_screen->pixels[y * gfx_screen->width + x];
            if (in && c == 0) ++open;
            if (!in && c != 0) ++outside;
        }
    EXPECT_EQ(open, 0);
    EXPECT_EQ(outside, 0);
    gfx_image_free(&panel_sheet);
    panel_sheet = saved;
}

}  // namespace
