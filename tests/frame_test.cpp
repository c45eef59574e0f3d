/*
 * Checks the per-frame rules of the game: the order of the draw list, the clip rectangle of the
 * play field, the keyboard, the screen shake and the removal of a beaten team. The first two are
 * tested as plain functions from tables of inputs and results. The others work on global state, so
 * a test sets the globals, calls the game function and reads the globals back. The keyboard tests
 * go through one helper that resets this state and another that queues a key and runs the handler.
 * Tests put changed globals back at their end, because the next test in the process sees them.
 */
#include "world/frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <array>

#include "creatures/lure.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "interface/control.h"
#include "interface/panel.h"
#include "interface/profile.h"
#include "platform/gfx.h"
#include "platform/key.h"
#include "things/object.h"
#include "world/level.h"
#include "world/session.h"
#include "world/stats.h"
#include "world/tick.h"

namespace {

DrawEntry entry(std::int16_t x, std::int16_t y, std::uint8_t h, std::int8_t depth, std::uint16_t tie) {
    DrawEntry e{};
    e.x = x;
    e.y = y;
    e.width = 16;
    e.height = h;
    e.depth = depth;
    e.tie_break = tie;
    return e;
}

// A comparison function promises only the sign of its result, so the size is dropped before it is
// compared with -1, 0 or 1.
int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

TEST(Frame, DrawListOrderIsLowerEdgePlusDepthThenXThenTieBreak) {
    struct Case {
        const char* what;
        DrawEntry a, b;
        int order;
    };
    // The sort key is the absolute value of y + height + |depth|. The flier gives 10 + 16 + 30 =
    // 56 against 20 + 16 = 36 and so comes later. The entry above the map gives -40 + 16 = -24,
    // taken as 24, which is more than 20; a signed key would put it first. An x of -1 counts as
    // 65535.
    const Case cases[] = {
        {"higher lower edge first", entry(50, 10, 16, 0, 0), entry(0, 20, 16, 0, 0), -1},
        {"a flier counts its altitude", entry(0, 10, 16, 30, 0), entry(0, 20, 16, 0, 0), 1},
        {"depth by its absolute value", entry(0, 10, 16, -20, 0), entry(0, 20, 16, 0, 0), 1},
        {"a key above the map by its absolute value", entry(0, -40, 16, 0, 0), entry(0, 20, 0, 0, 0), 1},
        {"same edge: left first", entry(5, 20, 16, 0, 9), entry(9, 4, 32, 0, 1), -1},
        {"x compared unsigned", entry(-1, 20, 16, 0, 0), entry(3, 20, 16, 0, 0), 1},
        {"same edge and x: tie-break", entry(7, 20, 16, 0, 7), entry(7, 20, 16, 0, 3), 1},
        {"equal", entry(7, 20, 16, 2, 3), entry(7, 20, 16, -2, 3), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(game_drawlist_compare(c.a, c.b)), c.order) << c.what;
        // Swapping the arguments must flip the sign, and equal entries must stay 0, or qsort has
        // no consistent order to work with.
        EXPECT_EQ(sign(game_drawlist_compare(c.b, c.a)), -c.order) << c.what;
    }

    // The keys are 56, 62, 56, 56 and 16. Tie 4 leads with 16 and tie 2 ends with 62. Among the
    // three at 56, x 10 comes before x 30, and the two at x 10 are settled by their ties, 0 before
    // 3.
    DrawEntry list[] = {entry(30, 40, 16, 0, 1), entry(10, 10, 32, 20, 2), entry(10, 40, 16, 0, 3),
                        entry(10, 40, 16, 0, 0), entry(0, 0, 16, 0, 4)};
    std::qsort(list, 5, sizeof(DrawEntry), game_drawlist_compare_qsort);
    const std::uint16_t ties[] = {4, 0, 3, 1, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i].tie_break, ties[i]) << i;
}

TEST(Frame, PlayFieldClipFollowsModeDoublingPanelSideAndFinale) {
    struct Case {
        const char* what;
        ViewClipSettings s;
        ViewClip clip;
    };
    // The inset shrinks with the view: 32 by 24 at a width of 640, 16 by 12 at 320 and 8 by 6 at
    // 160.
    const ViewInset inset{32, 24};
    // The field is made of whole 16-pixel cells, so 480 lines give 28 rows and end at 448. In the
    // first case the right edge is 640 - 32 = 608, the bottom is 448 - 24 = 424, and the panel
    // moves the left edge from 32 to 64. The finale ignores the panel. A panel moves an edge only
    // inwards: one starting at 460 leaves the bottom at 448. When doubled, panel coordinates are
    // halved too, so a top of 400 becomes 200.
    const Case cases[] = {
        {"640, panel left", {2, 0, 0, 3, inset, 640, 480, {0, 0, 64, 448}}, {64, 24, 608, 424, 40, 28}},
        {"640, panel left, finale", {2, 0, 1, 3, inset, 640, 480, {0, 0, 64, 448}}, {32, 24, 608, 424, 40, 28}},
        {"640, panel right", {2, 0, 0, 1, inset, 640, 480, {576, 0, 64, 448}}, {32, 24, 576, 424, 40, 28}},
        {"640, panel top", {2, 0, 0, 0, inset, 640, 480, {0, 0, 640, 48}}, {32, 48, 608, 424, 40, 28}},
        {"640, panel bottom", {2, 0, 0, 2, inset, 640, 480, {0, 400, 640, 48}}, {32, 24, 608, 400, 40, 28}},
        {"640, no inset, panel inside the margin", {2, 0, 0, 2, {0, 0}, 640, 480, {0, 460, 640, 20}},
         {0, 0, 640, 448, 40, 28}},
        {"640 doubled, bottom dock halved", {2, 1, 0, 2, inset, 320, 240, {0, 400, 640, 48}},
         {16, 12, 304, 200, 20, 14}},
        {"640 doubled, left dock kept", {2, 1, 0, 3, inset, 320, 240, {0, 0, 64, 448}}, {32, 12, 304, 212, 20, 14}},
        {"320, panel left", {1, 0, 0, 3, inset, 320, 240, {0, 0, 32, 224}}, {32, 12, 304, 212, 20, 14}},
        {"320 doubled, panel top", {1, 1, 0, 0, inset, 160, 120, {0, 0, 160, 24}}, {8, 12, 152, 106, 10, 7}},
    };
    for (const Case& c : cases) {
        const ViewClip v = game_view_clip_rect(c.s);
        EXPECT_EQ(v.left, c.clip.left) << c.what;
        EXPECT_EQ(v.top, c.clip.top) << c.what;
        EXPECT_EQ(v.right, c.clip.right) << c.what;
        EXPECT_EQ(v.bottom, c.clip.bottom) << c.what;
        EXPECT_EQ(v.cols, c.clip.cols) << c.what;
        EXPECT_EQ(v.rows, c.clip.rows) << c.what;
    }
}

namespace {

// Resets the globals that the keyboard tests depend on, so that no case inherits a flag or a
// queued key from the one before. Tool 13 is none of the tools the digit keys select, which makes
// an ignored key visible as an unchanged 13.
void keyboard_state() {
    key_queue_clear();
    control_local_player = 0;
    control_table[0] = {};
    control_table[0].tool = 13;
    game_running = 1;
    game_alt_mode = 0;
    session_in_level = 1;
    game_quit_prompt_open = 0;
    game_paused_shown = 0;
    game_debug_mode = 0;
    game_debug_local = 0;
    invention_pending_31 = {};
    invention_pending_36_38 = {};
    for (auto& row : panel_tool_available) row.fill(0);
    panel_redraw_tools = panel_redraw_slots = 0;
    profile_current = {};
    gfx_lock_per_blit = 0;
}

// Queues one code and runs the handler once, so what is checked afterwards is the effect of that
// key.
void type(int key) {
    key_queue_push(key);
    game_keyboard();
}

}  // namespace

TEST(Frame, KeysOneToEightSelectTheirToolsWhenAvailable) {
    // The tool numbers do not follow the keys in order: '6' selects tool 6, '7' tool 11 and '8'
    // tool 5.
    const std::uint8_t tools[8] = {0, 1, 2, 3, 4, 6, 11, 5};
    for (int i = 0; i < 8; ++i) {
        keyboard_state();
        control_table[0].selected_slot = 2;
        type('1' + i);  // not available: nothing
        EXPECT_EQ(control_table[0].tool, 13) << i;
        EXPECT_EQ(panel_redraw_tools, 0) << i;
        // Availability is looked up by player and tool number, not by the position of the key.
        panel_tool_available[0][tools[i]] = 1;
        type('1' + i);
        EXPECT_EQ(control_table[0].tool, tools[i]) << i;
        EXPECT_EQ(control_table[0].selected_slot, 6) << i;
        EXPECT_EQ(panel_redraw_tools, 4) << i;
        EXPECT_EQ(panel_redraw_slots, 4) << i;
    }
    // Not while the game stands, an invention of kind 31 or 36..38 is on its
    // way, or in the finale.
    struct Case {
        const char* what;
        void (*set)();
    };
    // The lambdas capture nothing, which lets them convert to plain function pointers; they can
    // change only globals.
    const Case blocked[] = {{"paused", [] { game_running = 0; }},
                            {"kind 31 on its way", [] { invention_pending_31[0] = 1; }},
                            {"kind 36..38 on its way", [] { invention_pending_36_38[0] = 1; }},
                            {"finale", [] { game_alt_mode = 1; }}};
    for (const Case& c : blocked) {
        keyboard_state();
        // The tool is made available first, so that only the condition under test can hold the key
        // back.
        panel_tool_available[0][0] = 1;
        c.set();
        type('1');
        EXPECT_EQ(control_table[0].tool, 13) << c.what;
    }
    keyboard_state();
}

TEST(Frame, WhileTheQuitPromptIsUpOtherKeysOnlyClearThePause) {
    keyboard_state();
    panel_tool_available[0][0] = 1;
    game_quit_prompt_open = 1;
    game_paused_shown = 1;
    // The key would select tool 0 if it got through, so a tool still at 13 shows that the prompt
    // swallowed it.
    type('1');
    EXPECT_EQ(control_table[0].tool, 13);
    EXPECT_EQ(game_paused_shown, 0);
    EXPECT_EQ(game_quit_prompt_open, 1);
    keyboard_state();
}

TEST(Frame, TheDebugToggleNeedsTheExactProfileName) {
    struct Case {
        const char* name;
        bool unlocks;
    };
    const char* expected = game_debug_profile();
    ASSERT_STREQ(expected, std::getenv("POGGLETS_DEBUG_PROFILE") ? std::getenv("POGGLETS_DEBUG_PROFILE")
                                                                 : "q738265047Tm");
    // The refused names differ by the case of the first letter, by a missing last letter or by
    // being empty, so neither a case-blind match nor a prefix match would pass.
    for (const Case c : {Case{"q738265047Tm", true}, Case{"Q738265047Tm", false}, Case{"q738265047T", false},
                         Case{"", false}}) {
        keyboard_state();
        std::snprintf(profile_current.name.data(), profile_current.name.size(), "%s", c.name);
        type('@');
        // The solo edition switches game_debug_mode; the other edition switches only
        // game_debug_local and must leave game_debug_mode at 0.
        const bool on = POG_EDITION_SOLO ? game_debug_mode == 1 : game_debug_local == 1;
        EXPECT_EQ(on, c.unlocks) << c.name;
        EXPECT_EQ(game_debug_mode, POG_EDITION_SOLO && c.unlocks ? 1 : 0) << c.name;
    }
    // Unlocked, 'k' empties team 0's count only where it cannot split the
    // machines of a network game apart.
    keyboard_state();
    std::snprintf(profile_current.name.data(), profile_current.name.size(), "%s", expected);
    type('@');
    game_team_unit_count[0] = 5;
    type('k');
    EXPECT_EQ(game_team_unit_count[0], POG_EDITION_SOLO ? 0 : 5);
    type('L');
    EXPECT_EQ(gfx_lock_per_blit, 1);
    type('L');
    EXPECT_EQ(gfx_lock_per_blit, 0);
    // keyboard_state does not touch the unit count, so it is cleared here; in the network edition
    // it is still 5.
    game_team_unit_count[0] = 0;
    keyboard_state();
}

TEST(Frame, TheShakeMovesEveryViewOnOddFramesOnlyAndNeverAboveTheMap) {
    for (PlayerControl& c : control_table) c = {};
    // View 0 lies close to the top, where taking the shake off can reach the limit; view 3 lies
    // far enough down to show the plain shift.
    control_table[0].view_y = 2;
    control_table[3].view_y = 100;
    game_shake_active = 1;
    game_shake_strength = 6;  // half-way through: the full strength
    game_shake_length = 4;
    game_shake_left = 2;
    game_running = 1;

    game_frame_counter = 4;  // even: nothing
    game_shake_begin();
    EXPECT_EQ(control_table[0].view_y, 2);
    // The end call must also do nothing on an even frame, as no shift was added that it could take
    // off.
    game_shake_end();
    EXPECT_EQ(game_shake_left, 2);

    game_frame_counter = 5;
    game_shake_begin();
    EXPECT_EQ(control_table[0].view_y, 8);
    EXPECT_EQ(control_table[3].view_y, 106);
    EXPECT_EQ(game_shake_left, 1);
    control_table[0].view_y = 3;  // the view moved up meanwhile
    // Taking off the shift of 6 would give 3 - 6 = -3, so the view stops at 0.
    game_shake_end();
    EXPECT_EQ(control_table[0].view_y, 0);
    EXPECT_EQ(control_table[3].view_y, 100);

    game_running = 0;  // a standing game does not use the shake up
    game_frame_counter = 7;
    game_shake_begin();
    game_shake_end();
    EXPECT_EQ(game_shake_left, 1);
    game_running = 1;
    game_frame_counter = 9;
    game_shake_begin();
    // The begin call that uses up the last step already clears the active flag, yet its shift is
    // still applied. The end call therefore cannot use this flag to decide whether there is a
    // shift to take off.
    EXPECT_EQ(game_shake_active, 0);
    game_shake_end();  // the last shaken frame is still put back
    EXPECT_EQ(control_table[3].view_y, 100);
    game_frame_counter = 11;
    game_shake_begin();
    EXPECT_EQ(control_table[3].view_y, 100);
    game_shake_end();
    game_frame_counter = 0;
}

TEST(Frame, AnEliminatedTeamLeavesItsObjectsToNobodyAndItsInterfaceClosed) {
    std::array<SpecialObject, 4> objects{};
    // Marks all entries free; the first three are then cleared and filled in, and the fourth stays
    // free. With object_max at 3 and four entries, even index 3 lies inside the array.
    for (auto& o : objects) o.x = level_free_marker;
    objects[0] = {};
    // Team 2 owns two objects that end differently: kind 1 stays active without an owner, while
    // kind 4 is switched off. The third belongs to team 1 and shows that the owner is checked.
    objects[0].active = 1, objects[0].owner = 2, objects[0].kind = 1;
    objects[1] = {};
    objects[1].active = 1, objects[1].owner = 2, objects[1].kind = 4;
    objects[2] = {};
    objects[2].active = 1, objects[2].owner = 1, objects[2].kind = 2;
    SpecialObject* saved_pool = object_pool;
    const std::uint16_t saved_max = object_max;
    object_pool = objects.data();
    object_max = 3;
    // Team 2's entry points to the first object, so the ownership is recorded twice and both
    // records have to be dropped.
    object_owned = {nullptr, nullptr, &objects[0], nullptr};
    map_lure_flags[2] = {40, 50, 1};
    level_team_lure_things = {-1, -1, -1, -1};
    level_team_marker_things = {-1, -1, -1, -1};
    level_player_present[2] = 1;
    control_table[2] = {};
    control_table[2].tool = 3;
    control_table[2].bscreen_active = 1;
    control_table[2].selected_slot = 1;
    invention_pending_31[2] = 1;
    stats_energy[2] = 500;

    game_team_eliminate(2);
    EXPECT_EQ(level_player_present[2], 0);
    EXPECT_EQ(object_owned[2], nullptr);
    EXPECT_EQ(objects[0].owner, object_nobody);
    EXPECT_EQ(objects[1].active, 0);           // the converter area stops
    EXPECT_EQ(objects[2].owner, 1);            // another team's stays
    EXPECT_EQ(map_lure_flags[2].set, 0);
    EXPECT_EQ(control_table[2].tool, 13);
    EXPECT_EQ(control_table[2].selected_slot, 6);
    EXPECT_EQ(control_table[2].bscreen_active, 0);
    EXPECT_EQ(invention_pending_31[2], 0);
    EXPECT_EQ(stats_energy[2], 0);

    // The pool points into a local array and has to be put back before the test returns. The
    // checks above are all EXPECT, which carry on after a failure, so these lines are still
    // reached.
    object_pool = saved_pool;
    object_max = saved_max;
    object_owned = {};
    map_lure_flags[2] = {};
    level_team_lure_things = {};
    level_team_marker_things = {};
}
