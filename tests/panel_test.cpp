/*
 * Tests the in-game panel, the invention bar and the layout readers behind them. The fixture
 * paints a sheet in which each piece has its own colour and parses small tables pointing into it,
 * so one screen pixel tells which piece was drawn there. Tests set player 0's control row and the
 * availability tables, call panel_place, panel_draw, panel_draw_frame or panel_click, and check
 * pixels or globals. panel_place has to follow a change of side, as it moves the panel and
 * restarts the redraw counters. The layout tests at the end use the disc's tables with one value
 * changed.
 */
#include "interface/panel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "creatures/building.h"
#include "creatures/invention_bar.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/exitpanel.h"
#include "interface/hand.h"
#include "interface/panel_counters.h"
#include "platform/bytes.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/screen.h"
#include "support/test_display.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "tools/pogdata/disc_art.h"
#include "tools/pogdata/disc_screens.h"
#include "world/frame.h"
#include "world/level.h"
#include "world/score.h"
#include "world/session.h"
#include "world/stats.h"
#include "world/tick.h"

namespace {

// A panel sheet (320 x 304) of one-colour regions, and layouts at 640 x 480
// that point into them:
//   frame of the top/bottom orientation colour 1, of the sides colour 2;
//   tool k normal colour 10 + k, selected 20 + k;
//   bar b's left cap 30 + b, segment 40, right cap 41, fill 50 + b;
//   bar button k normal 60 + k, pressed 70 + k, disabled 80;
//   meters empty 81, ready 82, researching 83.
constexpr int tool_w = 16, bar_piece = 8, fill_h = 4;
// Index 0 is the lying panel of sides 0 and 2, index 1 the standing panel of sides 1 and 3; the
// other helpers take the same index as o.
constexpr int bar_dx[2] = {200, 4}, bar_segments[2] = {5, 3};
int bar_dy(int o, int b) { return (o == 0 ? 8 : 200) + 12 * b; }
// The x of the right cap, after the left cap and the segments: 200 + 8 + 5 x 8 = 248 on the lying
// panel and 4 + 8 + 3 x 8 = 36 on the standing one.
int bar_end(int o) { return bar_dx[o] + bar_piece + bar_piece * bar_segments[o]; }
PanelPoint tool_at(int o, int k) {
    return o == 0 ? PanelPoint{static_cast<std::int16_t>(8 + 20 * k), 8} : PanelPoint{8, static_cast<std::int16_t>(8 + 20 * k)};
}

struct Region {
    int x, y, w, h, colour;
};
// The regions do not overlap, so the order of painting does not matter. They have to agree with
// the source positions in panel_table, bar_table and general_table, or the expected colours no
// longer name the right pieces.
std::vector<Region> sheet_regions() {
    std::vector<Region> r = {{0, 0, 320, 64, 1}, {0, 64, 64, 224, 2}};
    for (int k = 0; k < 8; ++k) {
        r.push_back({64 + 16 * k, 64, 16, 16, 10 + k});
        r.push_back({64 + 16 * k, 80, 16, 16, 20 + k});
        r.push_back({16 * k, 288, 16, 16, 60 + k});
        r.push_back({128 + 16 * k, 288, 16, 16, 70 + k});
    }
    for (int b = 0; b < 4; ++b) {
        r.push_back({64 + 8 * b, 96, 8, 8, 30 + b});
        r.push_back({112 + 8 * b, 96, 8, 4, 50 + b});
    }
    r.push_back({96, 96, 8, 8, 40});
    r.push_back({104, 96, 8, 8, 41});
    r.push_back({256, 288, 16, 16, 80});
    r.push_back({272, 240, 8, 32, 81});
    r.push_back({280, 240, 8, 32, 82});
    r.push_back({288, 240, 8, 32, 83});
    return r;
}

void put(ByteWriter& w, std::initializer_list<int> values) {
    for (int v : values) w.i16(static_cast<std::int16_t>(v));
}

// The order of the values is the format. 16 for the docks, 120 for the frame pieces, 64 for the
// tool images, 32 for the tool positions and 72 for the bars put the common bar sizes at index
// 304. The refusal tests below address the disc's table by the same indices.
std::vector<std::uint8_t> panel_table(int segment_w = bar_piece) {
    ByteWriter w;
    // One x, y, width and height for each side: top, right, bottom, left.
    put(w, {0, 0, 640, 64, 576, 0, 64, 448, 0, 384, 640, 64, 0, 0, 64, 448});
    for (int o = 0; o < 2; ++o)
        for (int p = 0; p < 10; ++p) {
            // Two pieces fill each dock, 2 x 320 across or 2 x 224 down. The other eight places of
            // each orientation have size zero.
            if (o == 0 && p < 2) put(w, {320 * p, 0, 320, 64, 0, 0});
            else if (o == 1 && p < 2) put(w, {0, 224 * p, 64, 224, 0, 64});
            else put(w, {0, 0, 0, 0, 0, 0});
        }
    // The selected images come before the normal ones: y 80 is the sheet row with colours 20 and
    // up, y 64 the row with colours 10 and up.
    for (int y : {80, 64})
        for (int k = 0; k < 8; ++k) put(w, {tool_w, tool_w, 64 + 16 * k, y});
    for (int o = 0; o < 2; ++o)
        for (int k = 0; k < 8; ++k) put(w, {tool_at(o, k).dx, tool_at(o, k).dy});
    for (int o = 0; o < 2; ++o)
        for (int b = 0; b < 4; ++b)
            put(w, {bar_dx[o], bar_dy(o, b), 64 + 8 * b, 96, bar_end(o), bar_dx[o], bar_dy(o, b) + 2, 112 + 8 * b, 96});
    // Left cap width and height, then the segment's size and source, the right cap's size and
    // source, and the height of the fill. The segment width is the third value, index 306.
    put(w, {bar_piece, bar_piece, segment_w, bar_piece, 96, 96, bar_piece, bar_piece, 104, 96, fill_h});
    for (int k = 0; k < 8; ++k) put(w, {200 + 4 * k, 100});
    put(w, {4, 4});
    return w.take();
}

// The invention bar: slots 40 long (icon 24 x 32, meter 8 x 32), buttons 16 x 16.
constexpr int slot_len = 40, icon_w = 24, icon_h = 32, meter_h = 32;
std::vector<std::uint8_t> bar_table() {
    ByteWriter w;
    for (int k = 0; k < 8; ++k) put(w, {16 * k, 288, 128 + 16 * k, 288});
    // The three last pairs are the sources of the empty, the ready and the researching meter, in
    // that order.
    put(w, {slot_len, 16, 16, icon_w, icon_h, 8, meter_h, 272, 240, 280, 240, 288, 240});
    return w.take();
}

std::vector<std::uint8_t> general_table() {
    ByteWriter w;
    // The pointer frame's size, the position of the time left and the source of the disabled
    // button.
    put(w, {32, 32, 600, 4, 256, 288});
    return w.take();
}

// The i16 value at index i of a table changed.
Bytes with(Bytes b, std::size_t i, int v) {
    // The low byte goes first. A negative value is stored in two's complement, so -4 becomes FC
    // FF.
    b[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
    b[2 * i + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    return b;
}

class Panel : public ::testing::Test {
protected:
    ScopedPool pool{4 << 20};
    ScopedDisplay display;
    PlayerControl saved_row = control_table[0];
    Image* saved_pieces = panel_cursor_sheet;
    Image* saved_icons = level_icon_image;
    // invention_slot_lists may point into this array, so TearDown has to clear the lists before
    // the fixture goes away.
    std::array<InventionSlot, 7> slots{};

    void SetUp() override {
        dd_enter_display_mode(0);
        if (dd_display_mode != 2) dd_toggle_resolution();
        control_table[0] = {};
        control_table[0].panel_mode = 2;
        // The click test starts from tool 13 too, and reads it back as the sign that no tool was
        // taken.
        control_table[0].tool = 13;
        control_current = &control_table[0];
        control_cur_player = 0;
        control_local_player = 0;
        panel_cursor_sheet = gfx_image_create(320, 304, 8, nullptr);
        for (const Region& r : sheet_regions())
            for (int y = r.y; y < r.y + r.h; ++y)
                std::memset(panel_cursor_sheet->pixels + y * 320 + r.x, r.colour, static_cast<std::size_t>(r.w));
        // Icon row k in colour 100 + k; the selection frame (row 52) only a rim.
        level_icon_image = gfx_image_create(48, 2304, 8, nullptr);
        // The sheet holds 72 icons of 32 rows each. Row 52 is coloured only along its left and top
        // edges and is 0 inside, so the icon under the selection frame can still be seen.
        for (int y = 0; y < 2304; ++y)
            for (int x = 0; x < 48; ++x) {
                const int row = y / icon_h, in_row = y % icon_h;
                const bool rim = x == 0 || in_row == 0;
                level_icon_image->pixels[y * 48 + x] =
                    static_cast<std::uint8_t>(row == 52 ? (rim ? 152 : 0) : 100 + row);
            }
        const auto p = panel_table(), b = bar_table(), g = general_table();
        // The last argument chooses the large screen, matching display mode 2 above.
        ASSERT_EQ(panel_parse_layout(p.data(), p.size(), 1), nullptr);
        ASSERT_EQ(invention_parse_isize(b.data(), b.size()), nullptr);
        ASSERT_EQ(panel_parse_general_layout(g.data(), g.size(), 1), nullptr);
        game_frame_counter = 1;  // a frame other than the first: only the counters decide
        away_pointer();
        game_alt_mode = 0;
        for (auto& row : panel_tool_available) row.fill(0);
        panel_counters_shown.fill(0);
        panel_compare_shown = 0;
        invention_slot_lists.fill(nullptr);
        for (auto& row : invention_bar_enabled) row.fill(1);
        hand_held[0] = HandHeld{};
        msg_enabled[0] = 0;
        msg_text[0] = 0;
        clear_screen();
    }
    void TearDown() override {
        // The test images are freed before the saved pointers return; in the other order the saved
        // images would be freed instead.
        gfx_image_free(&panel_cursor_sheet);
        gfx_image_free(&level_icon_image);
        panel_cursor_sheet = saved_pieces;
        level_icon_image = saved_icons;
        invention_slot_lists.fill(nullptr);
        for (auto& row : panel_tool_available) row.fill(0);
        control_table[0] = saved_row;
        game_frame_counter = 0;
        panel_redraw_tools = panel_redraw_slots = 0;
    }
    static void away_pointer() {
        // A rectangle at 0xFFFF touches nothing on the screen, so no redraw is started by the
        // pointer.
        for (PointerRect& r : gfx_pointer_rects) r = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    }
    static void clear_screen() { std::memset(gfx_screen->pixels, 0, 640 * 480); }
    static int at(int x, int y) { return gfx_screen->pixels[y * 640 + x]; }
};

TEST_F(Panel, DrawsFrameAvailableToolsAndBarsOnEverySide) {
    // Indices 0 to 6 are tools, and index 7 + b opens bar b.
    auto& available = panel_tool_available[0];
    available[0] = available[1] = 1;  // keys 1, 2; tool 6 (key 6) stays closed
    available[7] = available[9] = 1;  // bars 0 and 2
    control_table[0].tool = 1;
    panel_counters_shown = {20, 0, 64, 0};
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(side);
        control_table[0].panel_side = static_cast<std::uint8_t>(side);
        // Besides moving the panel this sets the redraw counters, without which panel_draw would
        // leave the cleared screen empty.
        panel_place();
        clear_screen();
        panel_draw();
        // Odd sides are the standing ones, so the low bit of the side picks the orientation.
        const int o = side & 1, frame = o == 0 ? 1 : 2;
        const PanelDock d = panel_dock_rects[side];
        EXPECT_EQ(at(d.x + 1, d.y + 1), frame);
        EXPECT_EQ(at(d.x + tool_at(o, 0).dx + 3, d.y + tool_at(o, 0).dy + 3), 10);   // normal
        EXPECT_EQ(at(d.x + tool_at(o, 1).dx + 3, d.y + tool_at(o, 1).dy + 3), 21);   // selected
        EXPECT_EQ(at(d.x + tool_at(o, 5).dx + 3, d.y + tool_at(o, 5).dy + 3), frame); // not available
        const int x = d.x + bar_dx[o], y0 = d.y + bar_dy(o, 0), y2 = d.y + bar_dy(o, 2);
        // The fill starts two rows below the top of the bar, so y0 shows the caps and segments
        // while y0 + 3 shows the fill lying over them.
        EXPECT_EQ(at(x + 1, y0), 30);
        EXPECT_EQ(at(x + bar_piece + 1, y0), 40);
        EXPECT_EQ(at(d.x + bar_end(o) + 1, y0), 41);
        EXPECT_EQ(at(x + 19, y0 + 3), 50);  // a fill of 20 in pieces of 8, 8 and 4
        EXPECT_EQ(at(x + 20, y0 + 3), 40);
        EXPECT_EQ(at(d.x + bar_dx[o] + 1, d.y + bar_dy(o, 1)), frame);  // bar 1 not available
        // Bar 2 filled to its full length: caps and segments, 64 on the top
        // (5 segments), 48 on the sides (3 segments).
        const int full = (bar_segments[o] + 3) * bar_piece;
        EXPECT_EQ(at(x + std::min(63, full - 1), y2 + 3), 52);
    }
}

TEST_F(Panel, ComparisonViewIsShownForOneDrawOnly) {
    panel_tool_available[0][7] = 1;
    // The ordinary count fills 8 pixels and the comparison 40, so x + 39 is filled only in the
    // comparison. The flag is cleared by the draw that uses it.
    panel_counters_shown[0] = 8;
    panel_counters_compare[0] = 40;
    panel_compare_shown = 1;
    panel_place();
    panel_draw();
    const int x = bar_dx[0], y = bar_dy(0, 0) + 3;
    EXPECT_EQ(at(x + 39, y), 50);
    EXPECT_EQ(panel_compare_shown, 0);
    clear_screen();
    // No new panel_place is needed, since the first draw used up only one of the four redraws.
    panel_draw();
    EXPECT_EQ(at(x + 7, y), 50);
    EXPECT_EQ(at(x + 39, y), 40);
}

TEST_F(Panel, RedrawCountersRunFourFramesAndRestartUnderThePointer) {
    control_table[0].panel_side = 2;
    panel_place();  // both counters at 4
    for (int frame = 0; frame < 5; ++frame) {
        // Clearing before each frame means that a pixel can only come from this frame's draw.
        // panel_draw paints the panel, and panel_draw_frame the invention bar below it.
        clear_screen();
        panel_draw();
        panel_draw_frame();
        EXPECT_EQ(at(1, 385) != 0, frame < 4) << frame;   // the panel
        EXPECT_EQ(at(241, 449) != 0, frame < 4) << frame; // the bar's first button
    }
    // The pointer drawn over the panel in the buffer being drawn.
    gfx_pointer_rects[1 - (game_frame_total & 1)] = {10, 390, 20, 400};
    clear_screen();
    panel_draw();
    panel_draw_frame();
    EXPECT_NE(at(1, 385), 0);
    EXPECT_EQ(at(241, 449), 0);
    EXPECT_EQ(panel_redraw_tools, 3);
    // The first frame draws everything; the finale nothing.
    away_pointer();
    // With the frame counter at 0 the bar is drawn although its own counter has run out.
    game_frame_counter = 0;
    panel_draw_frame();
    EXPECT_NE(at(241, 449), 0);
    game_frame_counter = 1;
    game_alt_mode = 1;
    // In this mode the panel is skipped and its counter is not used up, so the four redraws are
    // still due afterwards.
    panel_redraw_tools = 4;
    clear_screen();
    panel_draw();
    EXPECT_EQ(at(1, 385), 0);
    EXPECT_EQ(panel_redraw_tools, 4);
    game_alt_mode = 0;
}

TEST_F(Panel, PointerDrawnOverThePanelMakesItDrawAgainOnTheNextFrame) {
    Image* saved_cursor = level_cursor_image;
    level_cursor_image = gfx_image_create(32, 416, 8, nullptr);
    std::memset(level_cursor_image->pixels, 9, 32 * 416);
    control_table[0].panel_side = 2;
    panel_place();
    // With the counter at 0 the panel can be drawn again only because of the pointer.
    panel_redraw_tools = 0;
    control_table[0].pointer_x = 100;
    control_table[0].pointer_y = 400;
    // The pointer's rectangle is stored under the low bit of the frame total, so frame 5 writes
    // index 1. Frame 6 looks at 1 - (6 & 1), which is index 1 again.
    game_frame_total = 5;
    game_draw_cursor();  // the general layout's 32 x 32 frame, centred
    // The pointer is centred on (100, 400), so half of 32 is taken off each coordinate to get the
    // top left corner (84, 384).
    const PointerRect r = gfx_pointer_rects[1];
    EXPECT_EQ(r.left, 84);
    EXPECT_EQ(r.top, 384);
    EXPECT_EQ(r.right, 116);
    EXPECT_EQ(r.bottom, 416);
    EXPECT_EQ(at(90, 390), 9);
    game_frame_total = 6;
    panel_draw();
    EXPECT_EQ(at(90, 390), 1);  // the frame piece again, the trail gone
    EXPECT_EQ(panel_redraw_tools, 3);
    gfx_image_free(&level_cursor_image);
    level_cursor_image = saved_cursor;
    game_frame_total = 0;
}

TEST_F(Panel, InventionBarShowsButtonsSlotsAndMeters) {
    slots.fill(InventionSlot{});
    // The last two numbers are the total and the part done: 50 of 100 fills the lower 16 of the
    // meter's 32 rows, so the change of colour falls between y + 15 and y + 16.
    slots[0] = {1, 3, 0, 0, 0, 1, 100, 50, {}};    // researching, half done
    slots[1] = {1, 7, 1, 16, 0, 1, 100, 100, {}};  // ready, selected
    invention_slot_lists[0] = slots.data();
    control_table[0].selected_slot = 1;
    control_table[0].overview_active = 1;
    invention_bar_enabled[0][2] = 0;
    // Set directly, because this test does not call panel_place.
    panel_redraw_slots = 4;
    panel_draw_frame();
    const int y = 448;
    EXPECT_EQ(at(1, y + 1), 103);                 // kind 3's icon
    EXPECT_EQ(at(icon_w + 1, y + 15), 81);        // empty half of the meter
    EXPECT_EQ(at(icon_w + 1, y + 16), 83);        // filled half, still researching
    EXPECT_EQ(at(slot_len, y + 5), 152);          // the selection frame's rim
    EXPECT_EQ(at(slot_len + 5, y + 5), 107);      // kind 7's icon under it
    EXPECT_EQ(at(slot_len + icon_w + 1, y + 1), 82);
    // A free slot shows icon row 51 and an empty meter.
    EXPECT_EQ(at(2 * slot_len + 1, y + 1), 151);  // a free slot
    EXPECT_EQ(at(2 * slot_len + icon_w + 1, y + 31), 81);
    // The bar shows six slots, so its buttons start at 6 x 40 = 240.
    const int buttons = 6 * slot_len;
    EXPECT_EQ(at(buttons + 1, y + 1), 60);           // normal
    EXPECT_EQ(at(buttons + 2 * 16 + 1, y + 1), 80);  // disabled
    EXPECT_EQ(at(buttons + 4 * 16 + 1, y + 1), 74);  // overview open: pressed
}

TEST_F(Panel, ClicksSelectToolsPostHelpAndHoldTheComparison) {
    // Tools 0 and 1 and bars 0 and 2 are open; tool 5 stays closed for the second case.
    auto& available = panel_tool_available[0];
    available[0] = available[1] = 1;
    available[7] = available[9] = 1;
    game_team_unit_count = {10, 20, 5, 0};
    // No invention waiting for its point (the panel takes no click then).
    invention_pending_31.fill(0);
    invention_pending_36_38.fill(0);
    control_table[0].panel_side = 0;
    panel_place();
    struct Case {
        int x, y;
        std::uint16_t buttons;
        std::uint8_t msg_on, latch;
        int tool, text, latched;
        bool compare;
    };
    const PanelPoint t0 = tool_at(0, 0), t1 = tool_at(0, 1), t5 = tool_at(0, 5);
    // The help text is 300 plus the index in the availability row: tool 1 gives 301, and bar 2 at
    // index 9 gives 309.
    const Case cases[] = {
        {t0.dx + 2, t0.dy + 2, 1, 0, 0, 0, 0, 1, false},     // a tool is taken
        {t5.dx + 2, t5.dy + 2, 1, 0, 0, 13, 0, 0, false},    // a closed tool is not there
        {t1.dx + 2, t1.dy + 2, 2, 1, 0, 13, 301, 0, false},  // help for the tool
        {t1.dx + 2, t1.dy + 2, 2, 0, 0, 13, 0, 0, false},    // no help with messages off
        {t0.dx + 2, t0.dy + 2, 1, 0, 1, 13, 0, 1, false},    // the click was taken already
        {t0.dx + 2, t0.dy + 2, 3, 1, 0, 13, 0, 0, false},    // both buttons
        {bar_dx[0] + 3, bar_dy(0, 0) + 2, 1, 0, 0, 13, 0, 0, true},
        {bar_end(0) + bar_piece - 1, bar_dy(0, 2) + 1, 2, 1, 0, 13, 309, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " buttons " << c.buttons);
        PlayerControl& row = control_table[0];
        // The row is set afresh for each case, so no case depends on the one before.
        row.tool = 13;
        row.selected_slot = 2;
        row.click_latch = c.latch;
        row.pointer_x = static_cast<std::int16_t>(c.x);
        row.pointer_y = static_cast<std::int16_t>(c.y);
        row.buttons = c.buttons;
        msg_enabled[0] = c.msg_on;
        msg_text[0] = 0;
        panel_compare_shown = 0;
        panel_click();
        EXPECT_EQ(row.tool, c.tool);
        EXPECT_EQ(msg_text[0], c.text);
        // A latch that was set stays set. Taking a tool sets it, while help and the comparison
        // leave it clear, so the comparison can go on for as long as the button is held.
        EXPECT_EQ(row.click_latch, c.latch ? 1 : c.latched);
        // Taking a tool also moves the selected slot from 2 to 6.
        EXPECT_EQ(row.selected_slot, c.tool == 13 ? 2 : 6);
        EXPECT_EQ(panel_compare_shown, c.compare ? 1 : 0);
    }
    // The comparison: every team's count against the largest, on 64 pixels.
    EXPECT_EQ(panel_counters_compare, (std::array<std::uint32_t, 4>{32, 64, 16, 0}));
    // Nothing while the hand holds something.
    hand_held[0].kind = 1;
    control_table[0].pointer_x = t0.dx + 2;
    control_table[0].pointer_y = t0.dy + 2;
    control_table[0].buttons = 1;
    control_table[0].click_latch = 0;
    panel_click();
    EXPECT_EQ(control_table[0].tool, 13);
    hand_held[0] = HandHeld{};
    game_team_unit_count.fill(0);
}

TEST_F(Panel, TimeLeftIsPrintedWhileTheChallengeRuns) {
    ArtFont art = disc_large_font(2);
    Image* glyph_image = gfx_image_create(static_cast<std::uint16_t>(art.image.width()),
                                          static_cast<std::uint16_t>(art.image.height()), 8, nullptr);
    std::memcpy(glyph_image->pixels, art.image.pixels().data(), art.image.pixels().size());
    const Font saved_font = session_font_main;
    // The global font refers to the test's glyph image, so the saved font is put back before that
    // image is freed.
    session_font_main = Font{glyph_image, art.glyphs, 40};
    // The general layout puts the time at (600, 4).
    auto ink = [] {
        int n = 0;
        for (int y = 4; y < 44; ++y)
            for (int x = 560; x < 640; ++x) n += at(x, y) == art::white;
        return n;
    };
    struct Case {
        std::uint8_t timed, briefing, up;
        bool shown;
    };
    // The time appears only in a timed level, with no briefing pending and the time not yet up;
    // each of the other cases breaks one of these conditions.
    for (const Case& c : {Case{1, 0, 0, true}, Case{0, 0, 0, false}, Case{1, 1, 0, false}, Case{1, 0, 1, false}}) {
        level_timed_mode = c.timed;
        score_briefing_pending = c.briefing;
        score_time_up = c.up;
        level_time_left = 7;
        panel_redraw_tools = 4;
        clear_screen();
        panel_draw();
        EXPECT_EQ(ink() > 0, c.shown) << int(c.timed) << int(c.briefing) << int(c.up);
    }
    // On every side, also on frames the panel itself is not drawn (the play
    // field under the time is drawn every frame).
    level_timed_mode = 1;
    score_briefing_pending = score_time_up = 0;
    for (int side = 0; side < 4; ++side) {
        control_table[0].panel_side = static_cast<std::uint8_t>(side);
        panel_place();
        // This has to come after panel_place, which sets the counter to 4 and would let the panel
        // draw.
        panel_redraw_tools = 0;
        clear_screen();
        panel_draw();
        EXPECT_GT(ink(), 0) << side;
        // One pixel inside the dock's corner is row 1 for the top, right and left sides, above the
        // text that starts at row 4, so the printed time cannot be mistaken for the panel.
        EXPECT_EQ(at(panel_dock_rects[side].x + 1, panel_dock_rects[side].y + 1), 0) << "the panel drew, side " << side;
    }
    level_timed_mode = 0;
    score_briefing_pending = score_time_up = 0;
    level_time_left = 0;
    session_font_main = saved_font;
    gfx_image_free(&glyph_image);
}

// The readers of the three layouts refuse what would draw off a sheet or
// divide by zero, and leave the layout in force as it was.
TEST(PanelLayouts, RefuseBadTables) {
    enum Which { gen, psize, tsize };
    struct Case {
        Which which;
        int mode;
        std::size_t index;
        int value;
        const char* reason;
    };
    // index counts 16-bit values from the start of the table. In psize, piece 0 begins at 16 and
    // its source x is the fifth value, index 20; the bars begin at 232 and the end x is the fifth
    // value of bar 0, index 236.
    const Case cases[] = {
        {psize, 1, 306, 0, "segment width not above 0"},
        {psize, 2, 306, -4, "segment width not above 0"},
        {psize, 1, 20, 300, "frame piece lies off"},           // piece 0's source x
        {psize, 1, 138, 400, "tool button lies off"},          // selected image 0's source x
        {psize, 2, 4, 600, "dock rectangle lies off"},         // side 1 x + w past 640
        {psize, 1, 305, -1, "left cap lies off"},              // cap height
        {psize, 1, 310, 200, "right cap lies off"},            // right cap width
        {psize, 1, 330, 400, "overview frame piece lies off"}, // last piece's y
        {psize, 1, 236, 400, "bar runs off the screen"},       // bar 0's end x
        {gen, 1, 0, 0, "pointer frame size not above 0"},
        {gen, 1, 1, 999, "larger than its sheet"},
        {gen, 2, 2, 640, "time lies off the screen"},
        {gen, 1, 5, 152, "disabled button lies off"},
        {tsize, 1, 22, 0, "button size not above 0"},
        {tsize, 2, 20, 400, "background lies off"},
        {tsize, 1, 24, 150, "button frame lies off"},
        {tsize, 1, 0, 300, "panel lies off the screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.which << " mode " << c.mode << " value " << c.index);
        const LayoutTable t = c.which == gen ? LayoutTable::gen : c.which == psize ? LayoutTable::psize : LayoutTable::tsize;
        const Bytes good = disc_layout_table(t, c.mode);
        const Bytes bad = with(good, c.index, c.value);
        const int big = c.mode == 2 ? 1 : 0;
        auto parse = [&](const Bytes& b) -> const char* {
            switch (c.which) {
                case gen: return panel_parse_general_layout(b.data(), b.size(), big);
                case psize: return panel_parse_layout(b.data(), b.size(), big);
                case tsize: return exitpanel_parse_layout(b.data(), b.size(), big);
            }
            return nullptr;
        };
        // Parsing the good table first puts a known layout in force, which the copies below then
        // hold for comparison.
        ASSERT_EQ(parse(good), nullptr);
        const PanelLayout panel_before = panel_layout;
        const ExitPanelLayout exit_before = exitpanel_layout;
        const char* why = parse(bad);
        ASSERT_NE(why, nullptr);
        // Only a part of the message is compared, so each case checks which rule refused the table
        // and not merely that one did.
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
        EXPECT_EQ(std::memcmp(&panel_before, &panel_layout, sizeof panel_layout), 0);
        EXPECT_EQ(std::memcmp(&exit_before, &exitpanel_layout, sizeof exitpanel_layout), 0);
        // A table with its last value missing is refused as well.
        EXPECT_NE(parse(Bytes(good.begin(), good.end() - 2)), nullptr);
    }
    // A large table is fit for its own size only.
    const Bytes large = disc_layout_table(LayoutTable::tsize, 2);
    EXPECT_NE(exitpanel_parse_layout(large.data(), large.size(), 0), nullptr);
}

// The framework runs suites whose name ends in DeathTest before the others. The statement runs in
// a child process, which must end with exit code 0 and print the file name and the reason.
TEST(PanelLayoutsDeathTest, ABadTableIsFatalNamingItsFile) {
    struct Case {
        LayoutTable table;
        const char* name;
        std::size_t index;
        const char* reason;
    };
    for (const Case& c : {Case{LayoutTable::psize, "PSIZE640", 306, "a bar segment width not above 0"},
                          Case{LayoutTable::gen, "GEN320", 0, "a pointer frame size not above 0"},
                          Case{LayoutTable::tsize, "TSIZE640", 23, "a button size not above 0"}}) {
        TempDir dir;
        write_file(dir.path() / "disc" / "PGLS" / "INVDET.PGL", std::vector<std::uint8_t>(16, 0));
        // A name with 640 in it takes the table for mode 2, the other one the table for mode 1, so
        // that apart from the one zeroed value the file fits its name.
        const Bytes bad = with(disc_layout_table(c.table, std::strstr(c.name, "640") ? 2 : 1), c.index, 0);
        write_file(dir.path() / "disc" / "PGLS" / (std::string(c.name) + ".PGL"), bad);
        write_text(dir.path() / "play" / "pogglets.pgl", disc_windows_root(dir.path() / "disc"));
        // Declared after the TempDir, so the old working directory is back before dir is
        // destroyed.
        ScopedCwd cwd(dir.path() / "play");
        EXPECT_EXIT(
            {
                data_locate();
                data_read_layout(c.name, layout_readers[static_cast<int>(c.table)]);
            },
            testing::ExitedWithCode(0), std::string(c.name) + ".PGL: " + c.reason);
    }
}

TEST(PanelLayoutsDeathTest, AnExitPanelPageOfTheWrongSizeIsFatal) {
    TempDir dir;
    write_file(dir.path() / "disc" / "PGLS" / "INVDET.PGL", std::vector<std::uint8_t>(16, 0));
    write_file(dir.path() / "disc" / "PGLS" / "LEV2T320.PGL", std::vector<std::uint8_t>(100, 1));
    write_text(dir.path() / "play" / "pogglets.pgl", disc_windows_root(dir.path() / "disc"));
    ScopedCwd cwd(dir.path() / "play");
    // The lambda runs only in the child process, so pointing panel_sheet at a local image and
    // changing the display mode do not reach the other tests.
    const auto load = [] {
        ScopedPool pool{1 << 20};
        data_locate();
        std::vector<std::uint8_t> block(640 * 480);
        Image page{block.data(), 640, 480, 8};
        panel_sheet = &page;
        panel_sheet_kind = 0;
        // Graphics set 2 and display mode 1 together select the page LEV2T320, which was written
        // above with 100 bytes.
        level_graphics_set = 2;
        dd_display_mode = 1;
        exitpanel_load();
    };
    EXPECT_EXIT(load(), testing::ExitedWithCode(0), "LEV2T320: 100 bytes, not the 12800 of its page");
}

TEST(ExitPanelRules, FoldBobAndHeldButton) {
    struct Fold {
        int a, f;
    };
    // The fold is a wave of period 10 that climbs from 0 to 4 and comes back: 5 gives 4 and 7
    // gives 2. Negative input joins the same wave, so -3 acts like 7, and 40 and -40 are whole
    // periods.
    for (Fold c : {Fold{0, 0}, {4, 4}, {5, 4}, {7, 2}, {-1, 0}, {-3, 2}, {40, 0}, {-40, 0}})
        EXPECT_EQ(exitpanel_fold(c.a), c.f) << c.a;
    // The phase climbs 0..4 one step every third draw, turns (its end phase held
    // two draws longer), falls and turns again.
    Building b{};
    b.bob_step = 0;  // raised during play: starts upwards
    // The counter is kept by the caller and passed by reference. Starting from 0, the first change
    // of phase falls on the third draw.
    std::uint8_t counter = 0;
    std::string phases;
    for (int draw = 0; draw < 33; ++draw) {
        exitpanel_bob_advance(counter, b);
        phases += static_cast<char>('0' + b.bob_phase);
    }
    EXPECT_EQ(phases, "001112223334444433322211100000111");
    // Held on every step: acts at once, after 11 more steps, then every 2.
    std::int16_t repeat = 0;
    std::uint8_t press = 0;
    std::string acts;
    for (int frame = 0; frame < 18; ++frame) acts += exitpanel_repeat_due(repeat, press, true) ? 'x' : '.';
    // The button acts on frames 0, 11, 13, 15 and 17.
    EXPECT_EQ(acts, "x..........x.x.x.x");
    // Frames without a simulation step do not count once the press is held.
    repeat = 0;
    press = 0;
    // The first press acts at once even on a frame without a simulation step; after that the wait
    // stays at 1 until steps arrive.
    EXPECT_EQ(exitpanel_repeat_due(repeat, press, false), 1);
    for (int frame = 0; frame < 30; ++frame) EXPECT_EQ(exitpanel_repeat_due(repeat, press, false), 0);
    EXPECT_EQ(repeat, 1);
}

}  // namespace
