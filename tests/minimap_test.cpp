/*
 * Exercises the overview window against a small faked installation: atlas files written to a
 * temporary folder, a blank 640 x 480 screen and one local player row. The fixture points the
 * program's globals at these, loads the minimap last, and puts the globals back afterwards. Input
 * tests mostly go through frame(), which sets the pointer in row 0 and runs one input pass; the
 * others call the drawing, hiding or pointer code directly. Results are read from the same shared
 * state: the zoom, the control row, the pointer flags and the screen's pixels.
 */
#include "interface/minimap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "creatures/research.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "interface/panel.h"
#include "interface/pointer.h"
#include "network/net.h"
#include "platform/bytes.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/screen.h"
#include "support/test_map.h"
#include "support/test_pixels.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "world/level.h"

namespace fs = std::filesystem;

namespace {

// The byte the test's atlas file of a zoom holds for a code (every pixel of
// the block alike).
std::uint8_t atlas_value(int code, int zoom, int edition = 0) {
    // The value wraps at 256, and an edition shifts it by 16 so that a rewritten file can be told
    // from the earlier one. Code 100 at zoom 1 gives 301 % 256 = 45, then 61 for edition 1 and 77
    // for edition 2.
    return static_cast<std::uint8_t>((code * 3 + zoom + edition * 16) % 256);
}
// What a file byte becomes once loaded: 9 stays 9, 10 becomes 138, and a byte with bit 7 already
// set is unchanged.
std::uint8_t marked(std::uint8_t v) { return v > 9 ? static_cast<std::uint8_t>(v | 0x80) : v; }

// Blocks follow each other in code order, zoom * zoom bytes apiece, so code 100 at zoom 3 starts
// at byte 900.
std::vector<std::uint8_t> atlas_file(int zoom, int edition = 0) {
    std::vector<std::uint8_t> out(minimap_atlas_bytes(zoom));
    for (int c = 0; c < minimap_codes; ++c)
        for (int i = 0; i < zoom * zoom; ++i)
            out[static_cast<std::size_t>(c * zoom * zoom + i)] = atlas_value(c, zoom, edition);
    return out;
}

// Neither 0..9 nor a byte with bit 7 set, so a frame pixel can't be confused with one from the
// loaded atlas, nor with the blank screen's 0.
constexpr std::uint8_t piece_colour = 0x55;
constexpr std::uint16_t map_code = 100;  // its blocks hold 300 + zoom

// The overview's files of graphics set 1 in a temporary data folder, a
// 640 x 480 screen, the panel pieces sheet with the frame's pieces at (0, 0)
// and the local row 0 with its window at (100, 100).
struct Minimap : ::testing::Test {
    TempDir dir;
    ScopedPool pool{2 << 20};
    Pixels screen{640, 480};
    Pixels pieces{320, 304};
    // Filled in SetUp before the rows are cleared; the scalar members below take their copies when
    // the fixture is constructed, which is also before SetUp changes anything.
    PlayerControl saved_rows[4];
    Image* saved_screen = gfx_screen;
    Image* saved_sheet = panel_cursor_sheet;
    std::uint8_t saved_mode = dd_display_mode, saved_lock = gfx_lock_per_blit, saved_set = level_graphics_set;
    std::int16_t saved_width = dd_screen_width, saved_area = view_area_height;
    std::array<std::uint8_t, layout_table_max> saved_psize = layout_table_bytes[1];
    PanelDock saved_docks[4];
    BlitParams saved_blit = gfx_blit;

    fs::path file(const std::string& name) { return dir.path() / "PGLS" / (name + ".PGL"); }

    void SetUp() override {
        for (int p = 0; p < 4; ++p) saved_rows[p] = control_table[p];
        std::copy(std::begin(panel_dock_rects), std::end(panel_dock_rects), saved_docks);
        for (int z = 1; z <= 5; ++z) write_file(file("LEV1PXC" + std::to_string(z)), atlas_file(z));
        write_file(file("LEV1SHD"), std::vector<std::uint8_t>(minimap_marker_bytes, 0));
        // Has to name the same folder that file() writes to, or the loads would not find the
        // test's files.
        std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", disc_windows_root(dir.path()).c_str());
        level_graphics_set = 1;
        dd_display_mode = 2;
        dd_screen_width = 640;
        view_area_height = 448;
        gfx_lock_per_blit = 0;
        gfx_screen = &screen.image;
        gfx_blit = {};
        gfx_blit.destination = gfx_screen;
        gfx_blit.clip_right = 640;
        gfx_blit.clip_bottom = 480;
        // The eight frame pieces, 16 x 16 each, side by side from (0, 0).
        auto& psize = layout_table_bytes[static_cast<std::size_t>(LayoutTable::psize)];
        // Each piece has an x and a y word, 4 bytes apart from piece to piece: piece 7 has its x
        // at 658, holding 112, and its y at 660.
        for (int k = 0; k < 8; ++k) {
            bytes_put_u16(psize, 630 + 4 * k, static_cast<std::uint16_t>(16 * k));
            bytes_put_u16(psize, 632 + 4 * k, 0);
        }
        // One width and height follow the eight positions and serve all the pieces.
        bytes_put_u16(psize, 662, 16);
        bytes_put_u16(psize, 664, 16);
        // Paints the 8 * 16 = 128 columns the pieces cover; the sheet's rows are 320 bytes apart.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 128; ++x) pieces.bytes[static_cast<std::size_t>(y * 320 + x)] = piece_colour;
        panel_cursor_sheet = &pieces.image;
        // Docked panel of side 2, which row 0 selects below: it covers y 384 to 447, ending at the
        // view area's height of 448.
        panel_dock_rects[2] = {0, 384, 640, 64};
        for (PlayerControl& c : control_table) c = {};
        control_current = &control_table[0];
        control_cur_player = 0;
        control_local_player = 0;
        PlayerControl& c = control_table[0];
        c.overview_x = c.overview_y = 100;
        c.overview_w = 320;
        c.overview_h = 240;
        c.overview_active = 1;
        c.panel_side = 2;
        c.view_w = 320;
        c.view_h = 224;
        // The window takes input only while this button is enabled, in addition to
        // overview_active.
        invention_bar_enabled[0][4] = 1;
        pointer_hits = PointerContext{};
        // Comes last because it reads the files, the set number and the piece positions prepared
        // above.
        minimap_load();
    }
    void TearDown() override {
        // Some tests have already freed the minimap when this runs, so the call must tolerate
        // being repeated.
        minimap_free();
        invention_bar_enabled[0][4] = 0;
        for (int p = 0; p < 4; ++p) control_table[p] = saved_rows[p];
        std::copy(std::begin(saved_docks), std::end(saved_docks), panel_dock_rects);
        layout_table_bytes[1] = saved_psize;
        gfx_screen = saved_screen;
        panel_cursor_sheet = saved_sheet;
        dd_display_mode = saved_mode;
        gfx_lock_per_blit = saved_lock;
        level_graphics_set = saved_set;
        dd_screen_width = saved_width;
        view_area_height = saved_area;
        gfx_blit = saved_blit;
    }

    // One frame of the window's input with the pointer at (x, y) on the screen.
    void frame(int x, int y, std::uint16_t buttons) {
        PlayerControl& c = control_table[0];
        c.pointer_x = static_cast<std::int16_t>(x);
        c.pointer_y = static_cast<std::int16_t>(y);
        c.buttons = buttons;
        // Cleared before each pass so that a flag seen afterwards was set by this frame.
        pointer_hits = PointerContext{};
        minimap_input();
        // Releasing the button rearms the click. While it stays down the latch is kept, which is
        // how a held press is told from a new one.
        if (buttons == 0) c.click_latch = 0;
    }
    // Reads the first pixel of a code's block, which stands for the whole block. The offset uses
    // the zoom in force now: code 100 is at byte 2500 at zoom 5 but at byte 100 at zoom 1.
    std::uint8_t atlas_byte(int code) const {
        return minimap_atlas->pixels[static_cast<std::size_t>(code * minimap_zoom * minimap_zoom)];
    }
};

}  // namespace

// Rewriting a file behind the loader's back shows whether it was read again: the byte in memory
// changes only if it was.
TEST_F(Minimap, LoadStartsAtZoomOneAndTheAtlasIsReloadedOnlyWhenTheZoomChanges) {
    ASSERT_EQ(minimap_zoom, 1);
    // Bytes above 9 get bit 7 as they are loaded; 0..9 stay.
    for (int code : {0, 1, 3, 4, 100, 340, 2399}) EXPECT_EQ(atlas_byte(code), marked(atlas_value(code, 1))) << code;

    minimap_set_zoom(5);
    EXPECT_EQ(atlas_byte(100), marked(atlas_value(100, 5)));
    // Back from 5 to 1 reads the zoom-1 file as it is now...
    write_file(file("LEV1PXC1"), atlas_file(1, 1));
    minimap_set_zoom(1);
    EXPECT_EQ(atlas_byte(100), marked(atlas_value(100, 1, 1)));
    // ...and asking for the zoom in use reads nothing.
    write_file(file("LEV1PXC1"), atlas_file(1, 2));
    minimap_set_zoom(1);
    // The file now holds 77 for code 100, which would load as 205; the byte in memory is still
    // 189, from edition 1.
    EXPECT_EQ(atlas_byte(100), marked(atlas_value(100, 1, 1)));
}

TEST_F(Minimap, FilesOfTheWrongSizeAreFatalNamingThem) {
    // One byte short is enough to be refused. EXPECT_EXIT runs the call in a child process, so the
    // exit leaves this test's own state alone. The exit code is 0 even for a fatal error, so the
    // message is what identifies the failure.
    write_file(file("LEV1PXC3"), std::vector<std::uint8_t>(minimap_atlas_bytes(3) - 1, 0));
    EXPECT_EXIT(minimap_set_zoom(3), ::testing::ExitedWithCode(0), "LEV1PXC3 holds 21599 bytes, 21600 expected");
    // One byte too many is caught by a different check, with its own message.
    write_file(file("LEV1PXC4"), std::vector<std::uint8_t>(minimap_atlas_bytes(4) + 1, 0));
    EXPECT_EXIT(minimap_set_zoom(4), ::testing::ExitedWithCode(0), "LEV1PXC4.*larger than its buffer");
    // SetUp has already loaded the minimap, so it is freed before loading is tried again.
    minimap_free();
    write_file(file("LEV1SHD"), std::vector<std::uint8_t>(100, 0));
    EXPECT_EXIT(minimap_load(), ::testing::ExitedWithCode(0), "LEV1SHD holds 100 bytes, 2048 expected");
}

TEST_F(Minimap, FramePiecesOffThePanelSheetAreFatalAtLoad) {
    minimap_free();
    // The sheet is 320 wide and a piece 16, so 304 is the last x that fits; 310 would reach 326.
    bytes_put_u16(layout_table_bytes[1], 630 + 4 * 7, 310);  // bottom-right piece past x 304
    EXPECT_EXIT(minimap_load(), ::testing::ExitedWithCode(0), "PSIZE640: overview frame piece 7");
}

#if !POG_EDITION_SOLO
TEST_F(Minimap, SmallMapIsShownCentredWithBandsAndFramed) {
    TestMap map(40, 30, map_code);
    const auto saved_active = net_player_active;
    net_player_active = {0, 0, 0, 0};  // no view rectangles over the picture
    minimap_set_zoom(5);
    minimap_draw();
    // 40 cells at 5 pixels each, and 30 cells at 5 for the height below.
    EXPECT_EQ(minimap_shown_w, 200);
    EXPECT_EQ(minimap_shown_h, 150);
    const std::uint8_t fill = marked(atlas_value(minimap_code_fill, 5));
    // (300 + 5) % 256 = 49, which loads as 177.
    const std::uint8_t land = marked(atlas_value(map_code, 5));
    // If both colours were equal, the edge checks below could not see where the land ends.
    ASSERT_NE(fill, land);
    const int x = 100, y = 100;
    // Offsets from the window's top-left corner. The cases come in pairs either side of an edge:
    // land starts at 60 and is 200 wide, so 259 is its last column and 260 is band again.
    struct Case {
        int dx, dy;
        std::uint8_t want;
    };
    // The part starts 60 and 45 pixels in, the bands fill the rest of the
    // 320 x 240 window, the frame lies 16 pixels round it.
    const Case cases[] = {
        {0, 0, fill},         {59, 120, fill},      {60, 120, land},     {259, 120, land},   {260, 120, fill},
        {319, 239, fill},     {120, 44, fill},      {120, 45, land},     {120, 194, land},   {120, 195, fill},
        {-1, -1, piece_colour}, {-16, -16, piece_colour}, {320, 240, piece_colour}, {335, 255, piece_colour},
        {150, -8, piece_colour}, {-8, 150, piece_colour}, {-17, 100, 0},  {100, 256, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(screen.at(x + k.dx, y + k.dy), k.want) << k.dx << ", " << k.dy;
    net_player_active = saved_active;
}

TEST_F(Minimap, ZoomBoxStepsOnceAPressAndWrapsFromFiveToOne) {
    TestMap map(40, 30);
    minimap_set_zoom(5);
    // The box covers x 84 to 99 and y 340 to 355; this is the point (92, 348).
    const int bx = 100 - 8, by = 100 + 240 + 8;  // inside the 16 x 16 box left of the bottom-left corner
    frame(bx, by, 1);
    EXPECT_EQ(minimap_zoom, 1);
    EXPECT_EQ(control_table[0].cursor, 16);
    EXPECT_EQ(pointer_hits.over_overview, 1);
    frame(bx, by, 1);  // held
    EXPECT_EQ(minimap_zoom, 1);
    // The release clears the latch, so the next press counts as new and steps from 1 to 2.
    frame(bx, by, 0);
    frame(bx, by, 1);
    EXPECT_EQ(minimap_zoom, 2);
    // Without the bar's button 4 the window takes no input.
    invention_bar_enabled[0][4] = 0;
    // Released first, so that it is the disabled button and not a leftover latch that stops the
    // next press.
    frame(bx, by, 0);
    frame(bx, by, 1);
    EXPECT_EQ(minimap_zoom, 2);
    EXPECT_EQ(pointer_hits.over_overview, 0);
}

TEST_F(Minimap, ResizingStopsAtTheBounds) {
    TestMap map(40, 30);
    PlayerControl& c = control_table[0];
    // The press lands 2 and 3 pixels beyond the corner at (420, 340). That grip offset is kept
    // while dragging, so the size is the pointer less the window's origin less 2 or 3.
    frame(100 + 320 + 2, 100 + 240 + 3, 1);  // the resize box
    ASSERT_EQ(c.overview_resizing, 1);
    EXPECT_EQ(c.cursor, 14);
    struct Case {
        int px, py, w, h;
    };
    // (110, 110) would give 8 x 7 and is raised to 20 x 20; (1000, 1000) would give 898 x 897 and
    // is cut to 320 x 240; the last asks for 150 x 90 and gets it.
    const Case cases[] = {{110, 110, 20, 20}, {1000, 1000, 320, 240}, {102 + 150, 103 + 90, 150, 90}};
    for (const Case& k : cases) {
        frame(k.px, k.py, 1);
        EXPECT_EQ(c.overview_w, k.w) << k.px;
        EXPECT_EQ(c.overview_h, k.h) << k.py;
    }
    frame(0, 0, 0);
    EXPECT_EQ(c.overview_resizing, 0);
}

TEST_F(Minimap, WindowDraggedOverTheDockedPanelIsPushedBackBesideIt) {
    TestMap map(40, 30);
    PlayerControl& c = control_table[0];
    c.overview_w = 100;
    c.overview_h = 60;
    // Grips the window 4 pixels left of its edge and 10 below its top; the drag keeps that
    // distance.
    frame(100 - 4, 100 + 10, 1);  // on the frame's left side
    ASSERT_EQ(c.overview_moving, 1);
    EXPECT_EQ(c.cursor, 15);
    // Cleared so that the value checked at the end comes from the drag.
    panel_redraw_slots = 0;
    frame(300, 420, 1);  // the window's top would be at 410, inside the panel from 384
    // 300 + 4: only the vertical position has to give way to the panel, which moves y from 410 to
    // 313.
    EXPECT_EQ(c.overview_x, 304);
    // Bottom bound 384; margin 2 + 16 / 2.
    EXPECT_EQ(c.overview_y, 384 - (10 + 60) - 1);
    EXPECT_EQ(panel_redraw_slots, 4);
}

TEST_F(Minimap, HoldingInsideMovesTheViewAndKeepsThePointerOnTheChosenCell) {
    TestMap map(40, 30);
    PlayerControl& c = control_table[0];
    minimap_set_zoom(2);
    c.overview_w = 40;  // 20 x 15 cells shown
    c.overview_h = 30;
    const int x = c.overview_x, y = c.overview_y;
    struct Step {
        int px;                 // pointer x in the window
        int view_x, cell_x;     // afterwards
        int pointer_x;          // put back on the chosen cell
    };
    // The cell under the pointer: 19, 28, then 37, where the view stops at the
    // map's right edge (40 - 20 cells).
    const Step steps[] = {{39, 144, 9, 20}, {39, 288, 18, 20}, {39, 320, 20, 34}};
    // Each step centres the view on the chosen cell. Step one: 39 / 2 = cell 19, first shown cell
    // 19 - 10 = 9, view 9 * 16 = 144, pointer (19 - 9) * 2 = 20. Step three picks 18 + 19 = 37,
    // but the first cell stops at 20, so the pointer goes to (37 - 20) * 2 = 34.
    for (const Step& s : steps) {
        frame(x + s.px, y + 10, 1);
        EXPECT_EQ(c.overview_jump, 1);
        EXPECT_EQ(c.view_x, s.view_x) << s.px;
        EXPECT_EQ(c.overview_cell_x, s.cell_x);
        EXPECT_EQ(c.pointer_x, x + s.pointer_x);
        // The map position must be worked out from the pointer after it was put back, not from
        // where the frame found it.
        EXPECT_EQ(c.map_x, c.pointer_x + c.view_x);
    }
    frame(x + 10, y + 10, 0);
    EXPECT_EQ(c.overview_jump, 0);
}

#endif

TEST_F(Minimap, FullScreensHideTheWindowAndGiveItBackPerPlayer) {
    control_table[2].overview_active = 1;
    control_table[1].overview_active = 0;
    // Both players hide before either restores. With a single shared saved value, player 1's 0
    // would overwrite player 2's 1 and the check on row 2 would fail.
    for (int p : {2, 1}) {
        control_current = &control_table[p];
        control_cur_player = static_cast<std::int8_t>(p);
        panel_full_redraw = 0;
        minimap_hide_save();
        EXPECT_EQ(control_table[p].overview_active, 0);
        EXPECT_EQ(panel_full_redraw, 2);
    }
    control_table[1].overview_active = 1;  // switched on while hidden: the closing screen decides
    for (int p : {2, 1}) {
        control_current = &control_table[p];
        control_cur_player = static_cast<std::int8_t>(p);
        minimap_hide_restore();
    }
    EXPECT_EQ(control_table[2].overview_active, 1);
    EXPECT_EQ(control_table[1].overview_active, 0);
}

#if !POG_EDITION_SOLO
TEST_F(Minimap, PointerContextGivesTheWindowItsInputOnlyWhileNothingElseHoldsThePointer) {
    TestMap map(40, 30);
    PlayerControl& c = control_table[0];
    c.overview_w = 40;
    c.overview_h = 30;
    c.pointer_x = 100 - 8;  // the zoom box
    c.pointer_y = 100 + 30 + 8;
    c.buttons = 1;
    // The window is refused when it is off, when class_active is set, when an order is active with
    // an end x of -1, or when the hand holds something. An active order with an end x of 200
    // doesn't block it.
    struct Case {
        std::uint8_t active, class_active, order_active;
        std::int16_t order_end_x;
        std::uint8_t held;
        bool takes;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, true},  {0, 0, 0, 0, 0, false},  {1, 1, 0, 0, 0, false},
        {1, 0, 1, -1, 0, false}, {1, 0, 1, 200, 0, true}, {1, 0, 0, 0, 1, false},
    };
    for (const Case& k : cases) {
        c.overview_active = k.active;
        c.class_active = k.class_active;
        c.order_active = k.order_active;
        c.order_end_x = k.order_end_x;
        hand_held[0].kind = k.held;
        // The button stays down through all the cases, so the latch is cleared by hand to make
        // each one a fresh press.
        c.click_latch = 0;
        minimap_set_zoom(1);
        // Goes through the pointer's own update instead of minimap_input, so the conditions that
        // come before the window's input are tested too. It must also clear the flag left by the
        // case before.
        pointer_update_flags();
        EXPECT_EQ(pointer_hits.over_overview, k.takes ? 1 : 0);
        EXPECT_EQ(minimap_zoom, k.takes ? 2 : 1);
    }
    // The fixture doesn't save the hand, so it is emptied here for later tests.
    hand_held[0].kind = 0;
}
#else
TEST_F(Minimap, SinglePlayerWindowTakesNoPointerWhileItIsNotDrawn) {
    TestMap map(40, 30);
    minimap_set_zoom(5);
    // At zoom 5 an accepted press would wrap the zoom to 1, so an unchanged 5 shows it was
    // ignored.
    frame(100 - 8, 100 + 240 + 8, 1);  // the zoom box
    frame(150, 150, 1);                // inside
    EXPECT_EQ(minimap_zoom, 5);
    EXPECT_EQ(pointer_hits.over_overview, 0);
    EXPECT_EQ(control_table[0].overview_jump, 0);
}
#endif
