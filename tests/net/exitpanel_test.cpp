/*
 * Drives the exit panel with a pointer and buttons, one input frame at a time, and checks what it
 * does to the snapshot of the building's occupants, to the outgoing order list and to the screen.
 * The fixture opens the panel for player 0 by hand, with a building at cell (5, 6) and its
 * snapshot in the global tables. A release lowers the snapshot at once and queues an order of kind
 * 15, while a click outside closes the panel and queues kind 19. Both depend on a free entry in
 * the outgoing list.
 */
#include "interface/exitpanel.h"

#include <gtest/gtest.h>

#include <cstring>

#include "creatures/building.h"
#include "interface/advisor.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "interface/panel.h"
#include "network/cmd.h"
#include "network/cmd_issue.h"
#include "network/net.h"
#include "network/turn.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/screen.h"
#include "support/test_display.h"
#include "support/test_support.h"
#include "tools/pogdata/disc_art.h"
#include "tools/pogdata/disc_screens.h"
#include "world/level.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

// The disc's large exit panel: at (160, 128), 320 x 96, class buttons 32 x 32
// at x 22 + 76 class, y 12.
constexpr int panel_x = 160, panel_y = 128;
// A point 5 pixels inside the button of class k: for class 1 it is 160 + 22 + 76 + 5 = 263.
int button_x(int k) { return panel_x + 22 + 76 * k + 5; }
constexpr int button_y = panel_y + 12 + 5;

class ExitPanel : public ::testing::Test {
protected:
    ScopedPool pool{4 << 20};
    ScopedDisplay display;
    // Copied when the fixture is constructed, which is before SetUp clears the row, so TearDown
    // can restore it.
    PlayerControl saved_row = control_table[0];
    Building b{};
    MusterSnapshot snap{};

    void SetUp() override {
        dd_enter_display_mode(0);
        // The toggle is made only when the mode is not yet 2, since the panel position and the
        // 640-pixel rows used below belong to that mode.
        if (dd_display_mode != 2) dd_toggle_resolution();
        const Bytes t = disc_layout_table(LayoutTable::tsize, 2);
        ASSERT_EQ(exitpanel_parse_layout(t.data(), t.size(), 1), nullptr);
        control_table[0] = {};
        control_table[0].exit_active = 1;
        control_current = &control_table[0];
        control_cur_player = 0;
        control_local_player = 0;
        net_local_player = 0;
        b.cell_x = 5;
        b.cell_y = 6;
        b.owner = 0;
        b.state = building_state_structure;
        b.bob_step = 1;
        b.bob_phase = 2;
        // Class 1 has ten occupants, two in the send-out queue and five in the throw-out queue.
        // Class 2 is empty and class 3 holds twelve.
        snap = {5, 6, {1, 10, 0, 12}, {0, 2, 0, 0}, {0, 5, 0, 0}};
        bscreen_building[0] = &b;
        exitpanel_snapshot[0] = &snap;
        cmd_list_clear(cmd_outgoing.data(), 1);
        // The next free entry has to be looked up again after the list is cleared, as the pointer
        // may still be null or point further on.
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        turn_period = 1;
        sim_step_due = 1;
        msg_enabled[0] = 0;
        msg_text[0] = 0;
        msg_timer[0] = 50;
    }
    void TearDown() override {
        bscreen_building[0] = nullptr;
        exitpanel_snapshot[0] = nullptr;
        cmd_list_clear(cmd_outgoing.data(), 1);
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        sim_step_due = 0;
        control_table[0] = saved_row;
    }
    // One frame of input. The row keeps its press state between calls, so a held button is a run
    // of calls with the same buttons, and a call with 0 lets go.
    void frame(int x, int y, std::uint16_t buttons) {
        control_table[0].pointer_x = static_cast<std::int16_t>(x);
        control_table[0].pointer_y = static_cast<std::int16_t>(y);
        control_table[0].buttons = buttons;
        exitpanel_input();
    }
    static int queued(std::uint8_t kind) {
        int n = 0;
        for (const Command& c : cmd_outgoing) n += c.kind == kind;
        return n;
    }
    static const Command* first(std::uint8_t kind) {
        for (const Command& c : cmd_outgoing)
            if (c.kind == kind) return &c;
        return nullptr;
    }
    // Queues orders of kind 4 until no free entry is left, which a null cmd_outgoing_next shows.
    // That kind is neither 15 nor 19, so the counts of those stay at zero.
    static void fill_list() {
        while (cmd_outgoing_next) {
            cmd_begin(4, 0);
            cmd_scratch.set_u16(8, static_cast<std::uint16_t>(cmd_outgoing_count));
            cmd_queue_scratch();
        }
    }
};

TEST_F(ExitPanel, HeldButtonReleasesAtOnceThenAfterTwelveStepsThenEveryTwo) {
    std::string released;
    for (int step = 0; step < 16; ++step) {
        const int before = snap.occupants[1];
        frame(button_x(1), button_y, 1);
        released += snap.occupants[1] < before ? 'x' : '.';
        // A frame without a simulation step between two that have one.
        sim_step_due = 0;
        // Holding is timed in steps, not frames. A release in this frame would not show in the
        // string, but it would leave fewer than six occupants at the end.
        frame(button_x(1), button_y, 1);
        sim_step_due = 1;
    }
    // Releases fall on steps 0, 11, 13 and 15, which takes class 1 from ten to six.
    EXPECT_EQ(released, "x..........x.x.x");
    EXPECT_EQ(snap.occupants[1], 6);
    // The send-out queue pays first, then the throw-out queue.
    EXPECT_EQ(snap.send_queue[1], 0);
    // The four releases use up the two in the send-out queue and then two of the five here.
    EXPECT_EQ(snap.throw_queue[1], 3);
    // All four in one order for the structure's point, merged.
    ASSERT_EQ(queued(15), 1);
    const Command* c = first(15);
    EXPECT_EQ(c->player, 0);
    // The point is one cell right of and below the building's cell (5, 6), in pixels: (96, 112).
    EXPECT_EQ(c->i16_at(8), 6 * 16);
    EXPECT_EQ(c->i16_at(10), 7 * 16);
    // The count of class k is the byte at 12 + k, so class 1 is at 13 and the other three must
    // stay zero.
    EXPECT_EQ(c->u8_at(13), 4);
    EXPECT_EQ(c->u8_at(12) + c->u8_at(14) + c->u8_at(15), 0);
    // Letting go ends the held press; a class with nobody gives nothing.
    frame(button_x(1), button_y, 0);
    EXPECT_EQ(control_table[0].exit_press_repeat, 0);
    EXPECT_EQ(control_table[0].exit_repeat, 0);
    frame(button_x(2), button_y, 1);
    EXPECT_EQ(snap.occupants[2], 0);
    EXPECT_EQ(first(15)->u8_at(14), 0);
}

TEST_F(ExitPanel, ClickOutsideClosesHereAndTellsTheOthers) {
    // Held from a button, the press does not close the panel when it slides out.
    frame(button_x(0), button_y, 1);
    // The left button is still down from the frame before, so this counts as the same press and
    // not as a click outside.
    frame(10, 10, 1);
    EXPECT_EQ(control_table[0].exit_active, 1);
    frame(10, 10, 0);
    // Right outside: a hint with messages on, nothing closes.
    msg_enabled[0] = 1;
    frame(10, 10, 2);
    EXPECT_EQ(msg_text[0], 423);
    EXPECT_EQ(control_table[0].exit_active, 1);
    frame(10, 10, 1);
    EXPECT_EQ(control_table[0].exit_active, 0);
    EXPECT_EQ(control_table[0].exit_guard, 1);
    EXPECT_EQ(bscreen_building[0], nullptr);
    EXPECT_EQ(exitpanel_snapshot[0], nullptr);
    EXPECT_EQ(b.bob_phase, 0);
    // SetUp left the timer at 50, so zero shows that closing cleared it.
    EXPECT_EQ(msg_timer[0], 0);
    EXPECT_EQ(panel_full_redraw, 2);
    ASSERT_EQ(queued(19), 1);
    const Command* c = first(19);
    EXPECT_EQ(c->sub_turn, 0);
    // The closing order carries no point: both coordinates are -1.
    EXPECT_EQ(c->i16_at(8), -1);
    EXPECT_EQ(c->i16_at(10), -1);
    EXPECT_EQ(c->u8_at(12), 2);
}

TEST_F(ExitPanel, FullListLowersNothingAndClosesWithoutAnOrder) {
    fill_list();
    frame(button_x(3), button_y, 1);
    // Nobody may leave the snapshot unless the order for it can be queued, or the panel would show
    // a release that no machine carries out.
    EXPECT_EQ(snap.occupants[3], 12);
    // Lets go first, so that the next press outside is a new one and closes the panel.
    frame(0, 0, 0);
    frame(10, 10, 1);
    EXPECT_EQ(control_table[0].exit_active, 0);
    EXPECT_EQ(queued(15) + queued(19), 0);
}

TEST_F(ExitPanel, LostStructureOrMissingSnapshotAndHelpTexts) {
    msg_enabled[0] = 1;
    frame(button_x(2), button_y, 2);
    EXPECT_EQ(msg_text[0], 421);
    // Opened without a snapshot entry (all were in use): nothing to release.
    exitpanel_snapshot[0] = nullptr;
    frame(button_x(1), button_y, 1);
    EXPECT_EQ(queued(15), 0);
    // Drawing must also cope with the missing snapshot.
    exitpanel_draw();
    exitpanel_snapshot[0] = &snap;
    frame(0, 0, 0);
    // Taken by another team: the panel closes with its text.
    b.owner = 1;
    frame(button_x(1), button_y, 1);
    EXPECT_EQ(control_table[0].exit_active, 0);
    EXPECT_EQ(msg_text[0], 16);
    // The owner is tested before the press on the button is served, so nobody is released from the
    // lost building.
    EXPECT_EQ(snap.occupants[1], 10);
}

TEST_F(ExitPanel, DrawShowsOccupiedClassesBobbingAndEveryCount) {
    // The page: background colour 3, each bobbing frame's area 10 + 4 frame + class.
    Image* saved_sheet = panel_sheet;
    Font saved_font = session_font_main;
    // A page made by hand gives each frame and class its own colour, so a single screen pixel
    // tells which picture was drawn.
    panel_sheet = gfx_image_create(320, 160, 8, nullptr);
    std::memset(panel_sheet->pixels, 3, 320 * 160);
    const ExitPanelLayout& l = exitpanel_layout;
    for (int f = 0; f < 5; ++f)
        for (int k = 0; k < 4; ++k)
            for (int y = 0; y < l.button_h; ++y)
                std::memset(panel_sheet->pixels + (l.frame_src_y[f][k] + y) * 320 + l.frame_src_x[f][k], 10 + 4 * f + k,
                            static_cast<std::size_t>(l.button_w));
    ArtFont art = disc_large_font(2);
    Image* glyph_image = gfx_image_create(static_cast<std::uint16_t>(art.image.width()),
                                          static_cast<std::uint16_t>(art.image.height()), 8, nullptr);
    std::memcpy(glyph_image->pixels, art.image.pixels().data(), art.image.pixels().size());
    session_font_main = Font{glyph_image, art.glyphs, 40};
    // Classes 0 and 2 are empty, and the two others show counts of one and of two digits.
    const std::uint8_t shown[4] = {0, 3, 0, 12};
    std::memcpy(snap.occupants, shown, sizeof shown);
    std::memset(gfx_screen->pixels, 0, 640 * 480);
    exitpanel_draw();
    // One row inside the buttons' top edge, where the page has a plain colour.
    const int by = panel_y + 12 + 1;
    EXPECT_EQ(gfx_screen->pixels[by * 640 + button_x(0)], 3);  // nobody: background
    // Class k shows frame fold(step * k + phase): step 1, phase 2.
    EXPECT_EQ(gfx_screen->pixels[by * 640 + button_x(1)], 10 + 4 * 3 + 1);
    // Class 3 asks for frame 3 + 2 = 5, which folds back to 4, so its pixel is 10 + 16 + 3 = 29.
    // Class 1 gets frame 3 and colour 23.
    EXPECT_EQ(gfx_screen->pixels[by * 640 + button_x(3)], 10 + 4 * 4 + 3);  // fold(5) = 4
    EXPECT_EQ(control_table[0].exit_bob, 1);
    for (int k = 0; k < 4; ++k) {
        // Counts the white pixels in a box of 48 by 40 at each count's place. More than 20 are
        // taken as a drawn number, without comparing the digits' shapes.
        int ink = 0;
        const int x0 = panel_x + l.count_dx[static_cast<std::size_t>(k)], y0 = panel_y + l.count_dy[static_cast<std::size_t>(k)];
        for (int y = y0; y < y0 + 40; ++y)
            for (int x = x0; x < x0 + 48; ++x) ink += gfx_screen->pixels[y * 640 + x] == art::white;
        EXPECT_GT(ink, 20) << "count of class " << k;
    }
    // The session font goes back before the glyph image that it points to is freed.
    session_font_main = saved_font;
    gfx_image_free(&glyph_image);
    gfx_image_free(&panel_sheet);
    // Restored after the free, which works on panel_sheet itself and so must still find the page
    // made here.
    panel_sheet = saved_sheet;
}

}  // namespace
