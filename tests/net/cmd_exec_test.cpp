/*
 * Feeds hand-built command records to the entries of cmd_executors and checks the globals they
 * change, then tests the sending side and the feedback markers. CmdExec supplies a small world and
 * the executor table. Chat adds an empty outgoing list and a turn period of 4, and Snapshots
 * builds on Chat. Markers stands alone and steps marker_update_all by hand. Nearly everything
 * under test is global state, so a fixture has to put back what its tests change, and derived
 * fixtures must run the base set-up first and the base tear-down last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "creatures/building.h"
#include "creatures/lure.h"
#include "creatures/unit.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "network/chat.h"
#include "network/cmd.h"
#include "network/cmd_exec.h"
#include "network/cmd_issue.h"
#include "network/marker.h"
#include "network/net.h"
#include "network/turn.h"
#include "support/issue_world.h"
#include "world/frame.h"
#include "world/feature.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

struct CmdExec : ::testing::Test {
    IssueWorld world{40, 30};  // 640 x 480 pixels
    // Three records back a feature_capacity of 2, so one entry lies beyond the range that the code
    // under test is told about.
    std::array<MapFeature, 3> features{};

    // Has to stand being called more than once in a test, because the row test calls it again for
    // each row. It leaves world alone, so units and buildings added earlier remain.
    void SetUp() override {
        net_local_player = 0;
        turn_period = 1;
        cmd_executors_install();
        // Players are 0 to 3, so 4 says that nobody holds the pause. A resume by the holder puts
        // the same value back.
        cmd_pause_holder = 4;
        game_running = 1;
        game_input_enabled = 1;
        game_paused_shown = 0;
        game_quit_prompt_open = 0;
        for (MapFeature& f : features) f.cell_x = level_free_marker;
        feature_array = features.data();
        feature_capacity = 2;
        for (auto& f : map_lure_flags) f = MapLureFlag{};
        for (int p = 0; p < 4; ++p) control_table[p] = PlayerControl{};
    }
    void TearDown() override {
        // The pointer leads into this fixture's own array, which is destroyed with the fixture, so
        // it must not outlive the test.
        feature_array = nullptr;
        feature_capacity = 0;
        // With the table emptied, a test that skips SetUp stops at the null check in run instead
        // of quietly using executors installed by an earlier one.
        cmd_executors.fill(nullptr);
        lure_free_all();
        turn_period = 1;  // the chat and snapshot fixtures set their own
    }
    // Payload bytes that are not set stay 0, and several tests rely on it: a kind 32 record with
    // byte 8 left alone is a resume. Payload offsets count from the start of the record, so the
    // first usable one is 8.
    static Command make(std::uint8_t kind, std::uint8_t player) {
        Command c{};
        c.kind = kind;
        c.player = player;
        return c;
    }
    // The kind is checked before it is used as an index, and the entry before it is called. A
    // failed ASSERT leaves only this function, so the calling test goes on with its own checks.
    static void run(Command c) {
        ASSERT_LT(c.kind, cmd_kind_count);
        ASSERT_NE(cmd_executors[c.kind], nullptr) << "kind " << int{c.kind};
        cmd_executors[c.kind](c);
    }
    // Overwrites the whole slot before setting fields, so nothing from a previous use of it can
    // influence the match an executor makes.
    static void place_marker(std::int16_t x, std::int16_t y, std::uint8_t state, std::uint32_t key = 0) {
        FeedbackMarker* m = marker_alloc();
        ASSERT_NE(m, nullptr);
        *m = FeedbackMarker{};
        m->x = x;
        m->y = y;
        m->state = state;
        m->key = key;
    }
    // Adds each comparison as 0 or 1. Tests expect 0 after an order to show that its marker was
    // removed.
    static int markers_in(std::uint8_t state) {
        int n = 0;
        for (const FeedbackMarker& m : feedback_markers) n += m.state == state;
        return n;
    }
};

// One row per kind: an order, what it changes, and the same order refused.
struct Row {
    const char* name;
    std::function<void(CmdExec&)> arrange;
    // A function and not a stored record, so the command is built inside the loop, after arrange
    // has run.
    std::function<Command()> order;
    std::function<void(CmdExec&)> expect;
};

TEST_F(CmdExec, EveryKindHasAnExecutor) {
    for (int k = 0; k < cmd_kind_count; ++k)
        EXPECT_NE(cmd_executors[static_cast<std::size_t>(k)], nullptr) << "kind " << k;
}

// Runs SetUp and TearDown around every row, in addition to the calls the test framework makes. The
// world is not rebuilt between rows, which is why each row that adds units gives them ids of their
// own: 11 to 13, 21, 22 and 31.
TEST_F(CmdExec, TheKindsChangeWhatTheySay) {
    const Row rows[] = {
        {"lure flag moves, its marker goes",
         [](CmdExec&) { place_marker(100, 120, marker_state_lure_flag); },
         [] { Command c = make(2, 0); c.set_i16(8, 100); c.set_i16(10, 120); return c; },
         [](CmdExec&) {
             EXPECT_EQ(map_lure_flags[0].set, 1);
             EXPECT_EQ(map_lure_flags[0].x, 100);
             EXPECT_EQ(markers_in(marker_state_lure_flag), 0);
         }},
        {"give class 2 to the units in the rectangle",
         [](CmdExec& t) {
             // The order covers 90 to 130 on both axes for player 0. Unit 11 lies inside, 12 at
             // 300,300 lies outside, and 13 lies inside but belongs to team 1, so only 11 may
             // change.
             t.world.add_unit(0, 100, 100, 0, 11);
             t.world.add_unit(0, 300, 300, 0, 12);
             t.world.add_unit(1, 100, 100, 0, 13);
         },
         [] { Command c = make(6, 0); c.set_i16(8, 90); c.set_i16(10, 90); c.set_i16(12, 130); c.set_i16(14, 130); return c; },
         [](CmdExec&) {
             // An untouched unit reads 0x40 here. Class 2 turns that into 0x42, so the order
             // writes the low bits and must keep the 0x40.
             EXPECT_EQ(cmd_find_unit(11, 0)->class_byte, 0x42);
             EXPECT_EQ(cmd_find_unit(11, 0)->state, 2);
             EXPECT_EQ(cmd_find_unit(12, 0)->class_byte, 0x40);
             EXPECT_EQ(cmd_find_unit(13, 1)->class_byte, 0x40);
         }},
        {"order target clamps low x to 8",
         [](CmdExec& t) {
             UnitRecord& u = t.world.add_unit(0, 100, 100, 0, 21);
             u.state = 28;
             u.target_x = -1;
             // The marker stands at the x the order carries, 3, and not at the clamped 8 that ends
             // up in the unit. It has to disappear all the same.
             place_marker(3, 200, 8);
         },
         [] { Command c = make(9, 0); c.set_i16(8, 3); c.set_i16(10, 200); return c; },
         [](CmdExec&) {
             EXPECT_EQ(cmd_find_unit(21, 0)->target_x, 8);
             EXPECT_EQ(cmd_find_unit(21, 0)->target_y, 200);
             EXPECT_EQ(markers_in(8), 0);
         }},
        {"order target clamps x near the right edge to width - 8",
         [](CmdExec& t) {
             UnitRecord& u = t.world.add_unit(0, 100, 100, 0, 22);
             u.state = 28;
             u.target_x = -1;
         },
         [] { Command c = make(9, 0); c.set_i16(8, 640 - 2); c.set_i16(10, -5); return c; },
         [](CmdExec&) {
             // 638 lies within 8 pixels of the right edge at 640 and becomes 632, while a y of -5
             // is raised to 8.
             EXPECT_EQ(cmd_find_unit(22, 0)->target_x, 640 - 8);
             EXPECT_EQ(cmd_find_unit(22, 0)->target_y, 8);
         }},
        {"occupancy snapshot sets the counts, a new target type sets health 6",
         [](CmdExec& t) {
             Building& b = t.world.add_building(5, 5, 0, 0);
             b.capacity = 10;
             // Starts from a type other than the 4 in the record, since it is the change of type
             // that sets health.
             b.target_type = 10;
         },
         [] {
             Command c = make(10, 0);
             c.set_i16(8, 5); c.set_i16(10, 5);
             // Inside counts start at byte 12, leaving at 16, assigned at 20, and the target type
             // is byte 24. The total is worked out from the counts, 3 + 2 = 5, which fits the
             // capacity of 10; one leaving is allowed because three of that class are inside.
             c.set_u8(12, 3); c.set_u8(13, 2); c.set_u8(16, 1); c.set_u8(20, 2); c.set_u8(24, 4);
             return c;
         },
         [](CmdExec&) {
             const Building* b = cmd_find_building_at(5, 5, 0);
             EXPECT_EQ(b->inside[0], 3);
             EXPECT_EQ(b->total, 5);
             EXPECT_EQ(b->leaving[0], 1);
             EXPECT_EQ(b->assigned_total, 2);
             EXPECT_EQ(b->target_type, 4);
             EXPECT_EQ(b->health, 6);
         }},
        {"building screen open and close",
         [](CmdExec& t) { t.world.add_building(5, 5, 0, 0); },
         [] { Command c = make(11, 1); c.set_i16(8, 6); c.set_i16(10, 7); c.set_u8(12, 1); return c; },
         [](CmdExec&) {
             EXPECT_EQ(cmd_bscreen_open[1], 1);
             EXPECT_EQ(cmd_bscreen_cell_x[1], 6);
             EXPECT_EQ(cmd_bscreen_cell_y[1], 7);
             // Player 1 opens the screen while the building added belongs to team 0, so the
             // expected pointer is looked up with 4 in the team's place and not with the player's
             // number.
             EXPECT_EQ(bscreen_building[1], cmd_find_building_at(6, 7, 4));
         }},
        {"muster counts",
         [](CmdExec& t) { t.world.add_building(5, 5, 1, 1).capacity = 20; },
         [] { Command c = make(14, 1); c.set_i16(8, 5); c.set_i16(10, 5); c.set_u8(14, 4); c.set_u8(18, 3); c.set_u8(22, 1); return c; },
         [](CmdExec&) {
             // Groups of four bytes start at 12, 16 and 20, with one byte per class. Class 2 is
             // the third of each, so offsets 14, 18 and 22 land in inside, leave_queue and
             // throw_queue.
             const Building* b = cmd_find_building_at(5, 5, 1);
             EXPECT_EQ(b->inside[2], 4);
             EXPECT_EQ(b->leave_queue[2], 3);
             EXPECT_EQ(b->throw_queue[2], 1);
             EXPECT_EQ(b->total, 4);
         }},
        {"turn period within 16..4096",
         [](CmdExec&) {},
         [] { Command c = make(17, 1); c.set_i16(8, 32); return c; },
         [](CmdExec&) { EXPECT_EQ(turn_period, 32); }},
        {"blast an own unit",
         [](CmdExec& t) { t.world.add_unit(1, 100, 100, 0, 31); },
         [] { Command c = make(18, 1); c.set_u16(8, 31); return c; },
         [](CmdExec&) { EXPECT_EQ(cmd_find_unit(31, 1)->state, 4); }},
        {"results row",
         [](CmdExec&) {},
         [] { Command c = make(22, 1); for (int i = 0; i < 4; ++i) c.set_u16(8 + 2 * i, static_cast<std::uint16_t>(10 + i)); return c; },
         [](CmdExec&) { EXPECT_EQ(cmd_results_table[1], (std::array<std::uint16_t, 4>{10, 11, 12, 13})); }},
        {"teleport link, target cell becomes tile 219, marker goes",
         [](CmdExec& t) {
             t.features[0] = MapFeature{3, 4, 1, 1, 14, 1, -1, 0, -1, -1};
             // Cells are 16 pixels wide, so this is the corner of target cell 20,10 in pixels:
             // 320,160.
             place_marker(20 * 16, 10 * 16, 0);
         },
         [] { Command c = make(23, 0); c.set_i16(8, 3); c.set_i16(10, 4); c.set_i16(12, 20); c.set_i16(14, 10); return c; },
         [](CmdExec& t) {
             EXPECT_EQ(t.features[0].linked_cell_x, 20);
             EXPECT_EQ(t.features[0].linked_cell_y, 10);
             // Cells are stored row by row, so the index is the offset of row 10 plus column 20.
             EXPECT_EQ(map_cells[map_row_offsets[10] + 20], 219);
             EXPECT_EQ(markers_in(0), 0);
         }},
        {"launcher link",
         [](CmdExec& t) { t.features[0] = MapFeature{3, 4, 1, 1, 18, 1, -1, 1, -1, -1}; },
         [] { Command c = make(24, 1); c.set_i16(8, 3); c.set_i16(10, 4); c.set_i16(12, 300); c.set_i16(14, 200); return c; },
         [](CmdExec& t) {
             // The values arrive unchanged although the map is only 40 cells wide. For this kind
             // the linked_cell fields therefore do not hold a cell, unlike the teleport link
             // above.
             EXPECT_EQ(t.features[0].linked_cell_x, 300);
             EXPECT_EQ(t.features[0].linked_cell_y, 200);
         }},
        {"pause, then resume by the holder",
         [](CmdExec&) {},
         [] { Command c = make(32, 1); c.set_u8(8, 1); return c; },
         [](CmdExec&) {
             EXPECT_EQ(cmd_pause_holder, 1);
             EXPECT_EQ(game_running, 0);
             EXPECT_EQ(game_paused_shown, 1);
         }},
        {"a remote view row",
         [](CmdExec&) {},
         [] { Command c = make(34, 1); c.set_i16(8, 64); c.set_i16(10, 32); c.set_i16(16, 200); c.set_i16(18, 100); c.set_u8(20, 5); return c; },
         [](CmdExec&) {
             // The local player is 0, so row 1 belongs to a remote machine and takes the record's
             // values. Row 0 would keep its own.
             EXPECT_EQ(control_table[1].view_x, 64);
             EXPECT_EQ(control_table[1].map_y, 100);
             EXPECT_EQ(control_table[1].cursor, 5);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        r.arrange(*this);
        run(r.order());
        r.expect(*this);
        // Catches a record that had the right effect but was counted as refused as well.
        EXPECT_EQ(cmd_refused_count, 0u);
        TearDown();
    }
}

// Every bad record has to raise the refusal count by exactly one and leave the building, the
// remote cursor and the results table as they were. The state is set up once, so damage done by
// one case would also show in those after it.
TEST_F(CmdExec, RefusedRecordsChangeNothing) {
    Building& b = world.add_building(5, 5, 0, 0);
    // Room for four is what makes the snapshot with five occupants fail. Two of class 1 and none
    // of class 0 are inside, so a partly applied record would show in either count.
    b.capacity = 4;
    b.inside[1] = 2;
    b.total = 2;
    control_table[1].cursor = 3;
    struct Bad {
        const char* name;
        Command c;
    };
    // Applies the changes to a zeroed record, so a case spells out just the bytes that matter. The
    // two occupancy cases about counts carry type 10, the last one allowed, so that the type is
    // not what gets them refused.
    auto with = [](std::uint8_t kind, std::uint8_t player, std::function<void(Command&)> f) {
        Command c = make(kind, player);
        f(c);
        return c;
    };
    const Bad bad[] = {
        {"an invention kind past 50", with(0, 0, [](Command& c) { c.set_i16(8, 10); c.set_i16(10, 10); c.set_u8(14, 51); })},
        {"an invention used off the map", with(0, 0, [](Command& c) { c.set_i16(8, -4); c.set_i16(10, 10); c.set_u8(14, 9); })},
        {"a team the level does not have", with(22, 3, [](Command& c) { c.set_u16(8, 7); })},
        {"a building type past 10", with(10, 0, [](Command& c) { c.set_i16(8, 5); c.set_i16(10, 5); c.set_u8(24, 11); })},
        {"more occupants than room", with(10, 0, [](Command& c) { c.set_i16(8, 5); c.set_i16(10, 5); c.set_u8(12, 5); c.set_u8(24, 10); })},
        {"more leaving than inside", with(10, 0, [](Command& c) { c.set_i16(8, 5); c.set_i16(10, 5); c.set_u8(16, 1); c.set_u8(24, 10); })},
        {"a queue longer than the occupants", with(14, 0, [](Command& c) { c.set_i16(8, 5); c.set_i16(10, 5); c.set_u8(16, 1); })},
        {"class 4 thrown out", with(16, 0, [](Command& c) { c.set_i16(8, 90); c.set_i16(10, 90); c.set_u8(12, 4); })},
        {"creatures of another team", with(29, 0, [](Command& c) { c.set_i16(8, 5); c.set_i16(10, 5); c.set_i16(12, 3); c.set_u8(20, 1); })},
        {"a causer past 4", with(30, 0, [](Command& c) { c.set_i16(8, 5); c.set_i16(10, 5); c.set_u16(12, 2); c.set_u8(14, 9); })},
        {"a cursor past 17", with(34, 1, [](Command& c) { c.set_u8(20, 18); })},
        {"a teleport target off the map", with(23, 0, [](Command& c) { c.set_i16(12, 4000); c.set_i16(14, 2); })},
    };
    for (const Bad& x : bad) {
        SCOPED_TRACE(x.name);
        // The count keeps growing from case to case, so each one is measured against its value
        // just before the run.
        const std::uint32_t before = cmd_refused_count;
        run(x.c);
        EXPECT_EQ(cmd_refused_count, before + 1);
        EXPECT_EQ(b.inside[1], 2);
        EXPECT_EQ(b.inside[0], 0);
        EXPECT_EQ(b.total, 2);
        EXPECT_EQ(b.target_type, 0);
        EXPECT_EQ(b.leave_queue[0], 0);
        EXPECT_EQ(control_table[1].cursor, 3);
        // Row 3 is where the record for the missing team would have stored its 7.
        EXPECT_EQ(cmd_results_table[3][0], 0);
    }
    // A turn period outside 16..4096 is ignored.
    Command p = make(17, 0);
    // 8 is under the lower limit of 16, so the period of 1 from SetUp stays.
    p.set_i16(8, 8);
    run(p);
    EXPECT_EQ(turn_period, 1);
}

// Two players' orders can meet in one turn, and the hit may empty a building before the send-out
// runs. The send-out must then neither create a unit nor take anything off the total.
TEST_F(CmdExec, ASendOutAfterAHitInTheSameTurnMakesNoUnit) {
    Building& b = world.add_building(5, 5, 0, building_state_structure);
    b.capacity = 10;
    b.inside[0] = 2;
    b.total = 2;
    Command hit = make(30, 1);
    hit.set_i16(8, 5);
    hit.set_i16(10, 5);
    hit.set_u16(12, 2);
    hit.set_u8(14, 1);
    run(hit);
    EXPECT_EQ(b.total, 0);
    b.total = 1;  // the send-out's own test passes, the class holds none
    Command out = make(15, 0);
    // 5 * 16 + 8 = 88 is the middle of cell 5, so this order gives pixels where the hit gave the
    // cell itself.
    out.set_i16(8, 5 * 16 + 8);
    out.set_i16(10, 5 * 16 + 8);
    out.set_u8(12, 3);
    run(out);
    EXPECT_EQ(b.total, 1);
    int units = 0;
    // A slot is in use when its x is not level_free_marker. Only the array of team 0, the owner of
    // the building, is counted.
    for (std::uint32_t i = 0; i < unit_capacity; ++i) units += unit_arrays[0][i].x != level_free_marker;
    EXPECT_EQ(units, 0);
}

// The second request finds player 1 already holding the pause and changes nothing. Player 0's
// resume is ignored for the same reason, and player 1's sets the game running and the holder back
// to 4.
TEST_F(CmdExec, ThePauseGoesToTheFirstRequestAndOnlyItsHolderResumes) {
    Command a = make(32, 1), b = make(32, 0);
    a.set_u8(8, 1);
    b.set_u8(8, 1);
    run(a);
    run(b);
    EXPECT_EQ(cmd_pause_holder, 1);
    Command resume0 = make(32, 0);
    run(resume0);
    EXPECT_EQ(game_running, 0);
    Command resume1 = make(32, 1);
    run(resume1);
    EXPECT_EQ(game_running, 1);
    EXPECT_EQ(cmd_pause_holder, 4);
}

TEST_F(CmdExec, AHolderWhoVanishesReleasesThePause) {
    Command prompt = make(33, 1);
    prompt.set_u8(8, 1);
    run(prompt);
    EXPECT_EQ(game_paused_shown, 1);
    EXPECT_EQ(game_quit_prompt_open, 0);  // shown as a pause on the other machines
    // Player 0 does not hold the pause, so its departure must leave the game stopped.
    cmd_player_gone(0);
    EXPECT_EQ(game_running, 0);
    // Only the holder can resume, so without this release the game would stay paused for good once
    // player 1 is gone.
    cmd_player_gone(1);
    EXPECT_EQ(game_running, 1);
    EXPECT_EQ(cmd_pause_holder, 4);
}

// Player 0 is local, and its row already holds the current view. The record's 5 must not replace
// the 77.
TEST_F(CmdExec, TheLocalViewRowIsNotOverwritten) {
    control_table[0].view_x = 77;
    Command v = make(34, 0);
    v.set_i16(8, 5);
    run(v);
    EXPECT_EQ(control_table[0].view_x, 77);
}

// ---- chat

std::string chunk_text(const Command& c) {
    std::string s;
    // A full chunk fills bytes 10 to 24, the end of the record, and has no closing zero. The limit
    // of 15 is what stops the loop then.
    for (int i = 0; i < 15 && c.u8_at(10 + static_cast<std::size_t>(i)); ++i) s += static_cast<char>(c.u8_at(10 + static_cast<std::size_t>(i)));
    return s;
}

struct Chat : CmdExec {
    void SetUp() override {
        // Must come before the lines below, since the base sets turn_period to 1 and would undo
        // the 4.
        CmdExec::SetUp();
        game_tick_count = 0;
        turn_period = 4;
        cmd_list_clear(cmd_outgoing.data(), 1);
        // Has to follow the clearing, so that the pointer names the first slot of the emptied list
        // and not a place left by an earlier test.
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    }
    void TearDown() override {
        cmd_list_clear(cmd_outgoing.data(), 1);
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        CmdExec::TearDown();
    }
};

// Twenty characters make chunks of 15 and 5, stamped with consecutive sub-turns from tick 1 on so
// that they keep their order. Byte 8 marks the last chunk and byte 9 names the receiver, where 4
// means everyone.
TEST_F(Chat, LinesSplitIntoChunksOfFifteen) {
    game_tick_count = 1;
    chat_send("abcdefghijklmnopqrst", 4);
    EXPECT_EQ(cmd_outgoing[0].kind, 31);
    EXPECT_EQ(cmd_outgoing[0].sub_turn, 1);
    EXPECT_EQ(cmd_outgoing[0].u8_at(8), 0);
    EXPECT_EQ(chunk_text(cmd_outgoing[0]), "abcdefghijklmno");
    EXPECT_EQ(cmd_outgoing[1].sub_turn, 2);
    EXPECT_EQ(cmd_outgoing[1].u8_at(8), 1);
    EXPECT_EQ(cmd_outgoing[1].u8_at(9), 4);
    EXPECT_EQ(chunk_text(cmd_outgoing[1]), "pqrst");
    EXPECT_EQ(cmd_outgoing[2].kind, cmd_kind_empty);

    cmd_list_clear(cmd_outgoing.data(), 1);
    // Exactly 15 characters fill one chunk, which is sent as unfinished. An empty second chunk has
    // to follow, carrying the mark that ends the line.
    chat_send("abcdefghijklmno", 2);
    EXPECT_EQ(chunk_text(cmd_outgoing[0]), "abcdefghijklmno");
    EXPECT_EQ(cmd_outgoing[0].u8_at(8), 0);
    EXPECT_EQ(cmd_outgoing[1].kind, 31);
    EXPECT_EQ(chunk_text(cmd_outgoing[1]), "");
    EXPECT_EQ(cmd_outgoing[1].u8_at(8), 1);
}

TEST_F(Chat, AFullListClosesTheLineWithTheLastChunkQueued) {
    // Leaves one of the 16 places free although the text needs two chunks. The one that fits must
    // carry the end mark, or receivers would wait for the rest and join the next line to this one.
    for (int i = 0; i < cmd_list_orders - 1; ++i) cmd_outgoing[static_cast<std::size_t>(i)].kind = 2;
    chat_send("abcdefghijklmnopqrst", 4);
    EXPECT_EQ(cmd_outgoing[15].kind, 31);
    EXPECT_EQ(cmd_outgoing[15].u8_at(8), 1);
    EXPECT_EQ(cmd_outgoing[16].kind, cmd_kind_empty);
}

TEST_F(Chat, ReceivedChunksBuildTheSendersLine) {
    net_local_player = 1;
    chat_send("hello there, everyone here", 4);
    Command a = cmd_outgoing[0], b = cmd_outgoing[1];
    // chat_send marked the records as coming from the local player 1. They are given to player 0,
    // because a machine does not show its own lines.
    a.player = b.player = 0;
    a.stamp = 40;
    b.stamp = 41;
    run(a);
    // A stamp of 0 means the line is not shown yet. Only the chunk with the end mark sets it, so
    // the result is 41 and not 40.
    EXPECT_EQ(chat_lines[0].stamp, 0u);
    run(b);
    EXPECT_STREQ(chat_lines[0].text.data(), "hello there, everyone here");
    EXPECT_EQ(chat_lines[0].stamp, 41u);

    // The same line is not shown on its sender's own machine.
    net_local_player = 0;
    chat_lines = {};
    run(a);
    run(b);
    EXPECT_EQ(chat_lines[0].stamp, 0u);
    // A line to player 2 shows only there.
    Command to2 = b;
    to2.set_u8(9, 2);
    net_local_player = 1;
    run(to2);
    EXPECT_EQ(chat_lines[0].stamp, 0u);
    net_local_player = 2;
    run(to2);
    EXPECT_EQ(chat_lines[0].stamp, 41u);
}

TEST_F(Chat, ALineStopsAtSeventyEightCharacters) {
    net_local_player = 1;
    Command c = make(31, 0);
    c.set_u8(9, 4);
    for (int i = 0; i < 15; ++i) c.set_u8(10 + static_cast<std::size_t>(i), 'x');
    // Byte 8 is still 0, so these seven chunks keep the line open. They hold 105 characters, past
    // the limit already, and the closing chunk makes it 120; the text must still stop at 78 with
    // its terminator in place.
    for (int i = 0; i < 7; ++i) run(c);
    c.set_u8(8, 1);
    c.stamp = 9;
    run(c);
    EXPECT_EQ(std::strlen(chat_lines[0].text.data()), 78u);
}

}  // namespace

namespace {

// ---- snapshots and the per-turn issuers

struct Snapshots : Chat {};

// An entry lives as long as a screen shows its building. The first send after closing still goes
// out, so the other machines get the final counts, and then frees the entry; the send after that
// has nothing to queue.
TEST_F(Snapshots, AnOpenScreenSendsEveryTurnAndOnceMoreAfterItCloses) {
    Building& b = world.add_building(5, 6, 0, 0);
    b.inside = {2, 1, 0, 0};
    b.target_type = 3;
    BuildingSnapshot* e = cmd_occupancy_track(&b);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(cmd_occupancy_track(&b), e);  // the same building keeps its entry
    bscreen_building[0] = &b;
    // Changed after tracking began, so the 4 in the record cannot be the count taken when the
    // entry was made.
    b.inside[0] = 4;
    cmd_occupancy_refresh(&b);
    cmd_occupancy_send();
    ASSERT_EQ(cmd_outgoing[0].kind, 10);
    EXPECT_EQ(cmd_outgoing[0].i16_at(8), 5);
    EXPECT_EQ(cmd_outgoing[0].i16_at(10), 6);
    EXPECT_EQ(cmd_outgoing[0].u8_at(12), 4);
    EXPECT_EQ(cmd_outgoing[0].u8_at(24), 3);
    EXPECT_EQ(e->cell_x, 5);  // still open: kept
    bscreen_building[0] = nullptr;
    cmd_list_clear(cmd_outgoing.data(), 1);
    cmd_occupancy_send();
    EXPECT_EQ(cmd_outgoing[0].kind, 10);  // the last send
    // A cell_x of -1 marks a free entry.
    EXPECT_EQ(e->cell_x, -1);
    cmd_list_clear(cmd_outgoing.data(), 1);
    cmd_occupancy_send();
    EXPECT_EQ(cmd_outgoing[0].kind, cmd_kind_empty);
}

TEST_F(Snapshots, EveryEntryInUseIsSentInTableOrderAndThenFreed) {
    const int used[] = {1, 5, 6, 15};  // the last of a group of four alone, two side by side, the last entry
    // Entries are filled directly, with no building or open screen behind them, so one send must
    // both queue and free them. Adding 40 and 60 to y lets a record show which table it came from.
    for (const int i : used) {
        cmd_occupancy_snapshots[static_cast<std::size_t>(i)].cell_x = static_cast<std::int16_t>(i);
        cmd_occupancy_snapshots[static_cast<std::size_t>(i)].cell_y = static_cast<std::int16_t>(40 + i);
        cmd_muster_snapshots[static_cast<std::size_t>(i)].cell_x = static_cast<std::int16_t>(i);
        cmd_muster_snapshots[static_cast<std::size_t>(i)].cell_y = static_cast<std::int16_t>(60 + i);
    }
    cmd_occupancy_send();
    cmd_muster_send();
    // Occupancy was sent first, so its four records take places 0 to 3 and the muster records 4 to
    // 7, each group in table order.
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(cmd_outgoing[k].kind, 10);
        EXPECT_EQ(cmd_outgoing[k].i16_at(8), used[k]);
        EXPECT_EQ(cmd_outgoing[k].i16_at(10), 40 + used[k]);
        EXPECT_EQ(cmd_outgoing[4 + k].kind, 14);
        EXPECT_EQ(cmd_outgoing[4 + k].i16_at(10), 60 + used[k]);
    }
    EXPECT_EQ(cmd_outgoing[8].kind, cmd_kind_empty);
    for (int i = 0; i < cmd_snapshot_count; ++i) {
        EXPECT_EQ(cmd_occupancy_snapshots[static_cast<std::size_t>(i)].cell_x, -1) << i;
        EXPECT_EQ(cmd_muster_snapshots[static_cast<std::size_t>(i)].cell_x, -1) << i;
    }
}

TEST_F(Snapshots, AnEnemyBuildingIsNotRefreshedAndAFullTableTracksNothing) {
    Building& mine = world.add_building(1, 1, 0, 0);
    Building& theirs = world.add_building(10, 1, 1, 0);
    ASSERT_NE(cmd_muster_track(&theirs), nullptr);
    theirs.inside[0] = 5;
    cmd_muster_refresh(&theirs);
    EXPECT_EQ(cmd_muster_find(&theirs), nullptr);
    // Starts at 1 because the entry made for the enemy building still takes a slot, even though
    // cmd_muster_find does not return it. The buildings added here fill the rest, leaving no room
    // for mine.
    for (int i = 1; i < cmd_snapshot_count; ++i) {
        Building other = mine;
        // The copies differ from mine and from one another only in cell_x, 21, 22 and so on, and
        // that has to be enough for separate entries.
        other.cell_x = static_cast<std::int16_t>(20 + i);
        ASSERT_NE(cmd_muster_track(&other), nullptr);
    }
    EXPECT_EQ(cmd_muster_track(&mine), nullptr);
}

TEST_F(Snapshots, TheViewAndResultsRowsGoOutOncePerTurn) {
    control_table[0].view_x = 48;
    control_table[0].map_x = 300;
    control_table[0].cursor = 7;
    player_stats[0].losses_by_causer = {1, 2, 3, 4, 0};
    cmd_issue_view();
    cmd_issue_view();  // a second sample in the turn is dropped
    cmd_issue_results_row();
    EXPECT_EQ(cmd_outgoing[0].kind, 34);
    EXPECT_EQ(cmd_outgoing[0].i16_at(8), 48);
    EXPECT_EQ(cmd_outgoing[0].i16_at(16), 300);
    EXPECT_EQ(cmd_outgoing[0].u8_at(20), 7);
    EXPECT_EQ(cmd_outgoing[1].kind, 22);
    // The counts are 16-bit values from byte 8 on, so offset 14 is the fourth, causer 3, with 4
    // losses.
    EXPECT_EQ(cmd_outgoing[1].u16_at(14), 4);
    // No fixture resets player_stats, so the test has to do it.
    player_stats[0] = PlayerStats{};
}

// Orders for the same target are folded into the record already waiting, so the ten calls here use
// four of the list's places.
TEST_F(Snapshots, MergingOrdersGrowTheQueuedRecord) {
    EXPECT_EQ(cmd_merge_building_output(100, 80, 1), 1);
    EXPECT_EQ(cmd_merge_building_output(100, 80, 2), 1);
    EXPECT_EQ(cmd_outgoing[0].u8_at(12), 3);
    cmd_merge_send_out(50, 50, 2);
    cmd_merge_send_out(50, 50, 2);
    cmd_merge_send_out(50, 50, 0);
    // The counts start at byte 12, one per class: two calls for class 2 give 2 at byte 14, and the
    // one for class 0 gives 1 at byte 12.
    EXPECT_EQ(cmd_outgoing[1].u8_at(14), 2);
    EXPECT_EQ(cmd_outgoing[1].u8_at(12), 1);
    cmd_merge_enter_building(3, 4, 0, 1, 2);
    cmd_merge_enter_building(3, 4, 0, 1, 5);
    // Counts are 16 bits wide here, so class 1 sits at 12 + 2 = 14 and holds 2 + 5 = 7.
    EXPECT_EQ(cmd_outgoing[2].i16_at(14), 7);
    EXPECT_EQ(cmd_outgoing[2].u8_at(20), 0);
    cmd_merge_building_hit(3, 4, 300, 1, 0, false);
    cmd_merge_building_hit(3, 4, 300, 1, 0, false);
    EXPECT_EQ(cmd_outgoing[3].u16_at(12), 600);  // a 16-bit sum
    cmd_merge_building_hit(3, 4, 9, 1, 0, true);
    // With true as the last argument the new value replaces the queued 600 instead of being added
    // to it.
    EXPECT_EQ(cmd_outgoing[3].u16_at(12), 9);
    EXPECT_EQ(cmd_outgoing[4].kind, cmd_kind_empty);
    EXPECT_EQ(cmd_duplicate_found, &cmd_outgoing[3]);
}

}  // namespace

namespace {

// ---- markers

struct Markers : ::testing::Test {
    void SetUp() override {
        marker_reset();
        // Markers advance only while this or sim_wait_beat is set, so the tests turn it on to make
        // every update count as a step.
        sim_step_due = 0xFF;
        sim_wait_beat = 0;
        net_local_player = 0;
        control_local_player = 0;
        for (int p = 0; p < 4; ++p) control_table[p] = PlayerControl{};
        control_current = &control_table[0];
    }
    void TearDown() override {
        marker_reset();
        sim_step_due = 0;
    }
    // Takes the marker by reference because marker_update_all advances the record in the table; a
    // copy would never change. A marker freed on the way is reported as -1.
    static std::vector<int> frames(const FeedbackMarker& m, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            marker_update_all();
            out.push_back(m.state == marker_free_state ? -1 : m.frame);
        }
        return out;
    }
};

TEST_F(Markers, APickUpMarkerBobsAndARemoteOneUsesTheHeldCells) {
    FeedbackMarker* m = marker_alloc();
    *m = FeedbackMarker{};
    m->state = 4;
    m->held = 1;
    // Each frame lasts two updates and the order is 0, 1, 2, 1, so the pattern repeats after
    // eight.
    EXPECT_EQ(frames(*m, 8), (std::vector<int>{0, 0, 1, 1, 2, 2, 1, 1}));
    marker_reset();
    FeedbackMarker& r = marker_remote_pointers[1];
    r.state = 4;
    r.held = 1;
    control_table[1].map_x = 123;
    // The same rhythm as for the marker above, with 97 added to each frame.
    EXPECT_EQ(frames(r, 8), (std::vector<int>{97, 97, 98, 98, 99, 99, 98, 98}));
    EXPECT_EQ(r.x, 123);  // it follows its player's pointer
    // Updating player 1's pointer must leave control_current on the local row, since later code
    // reads through it.
    EXPECT_EQ(control_current, &control_table[0]);
}

TEST_F(Markers, ARefusedTilePickUpShowsItsTwoCellsThenStays) {
    FeedbackMarker* m = marker_alloc();
    *m = FeedbackMarker{};
    m->state = 18;
    m->key = 5;
    // A return of 0 says that the marker stays, here switched to the refused state 21. State 8 in
    // the next test has no such look, so its marker is freed and the return is 1.
    EXPECT_EQ(marker_refuse(marker_find_hold_by_key(5)), 0);
    EXPECT_EQ(m->state, 21);
    EXPECT_EQ(m->phase, 1);
    EXPECT_EQ(frames(*m, 4), (std::vector<int>{53, 54, 54, 54}));
}

TEST_F(Markers, OneShotsEndAndStatesWithoutARefusalAreRemoved) {
    FeedbackMarker* m = marker_alloc();
    *m = FeedbackMarker{};
    m->state = 22;
    EXPECT_EQ(frames(*m, 4), (std::vector<int>{77, 78, 79, -1}));
    m = marker_alloc();
    *m = FeedbackMarker{};
    m->state = 8;
    EXPECT_EQ(marker_refuse(m), 1);
    EXPECT_EQ(m->state, marker_free_state);
    // Without a step or a wait beat nothing moves.
    m = marker_alloc();
    *m = FeedbackMarker{};
    m->state = 1;
    sim_step_due = 0;
    EXPECT_EQ(frames(*m, 3), (std::vector<int>{11, 11, 11}));
    sim_wait_beat = 0xFF;
    // The wait beat alone is enough to move a marker. The frame is set before the phase advances,
    // so the first update still shows 11.
    EXPECT_EQ(frames(*m, 3), (std::vector<int>{11, 12, 13}));
}

TEST_F(Markers, NoMoreThanSixtyFourAreInUse) {
    for (int i = 0; i < marker_count; ++i) {
        FeedbackMarker* m = marker_alloc();
        ASSERT_NE(m, nullptr);
        // A slot counts as taken through its state, so one other than marker_free_state is written
        // before the next is asked for.
        m->state = 8;
    }
    EXPECT_EQ(marker_alloc(), nullptr);
}

}  // namespace

namespace {

TEST(MarkerPointerForTool, TheThingsTypeGivesTheLook) {
    struct Case {
        std::uint8_t type, var, state, frame;
    };
    const Case cases[] = {{22, 2, 19, 28}, {53, 0, 19, 24}, {45, 0, 17, 42}, {57, 0, 9, 89}, {60, 0, 11, 40},
                          {66, 0, 12, 34}, {74, 1, 10, 22}, {83, 3, 13, 39}, {86, 0, 14, 43}, {88, 0, 15, 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.type});
        FeedbackMarker m{};
        Thing t{};
        t.type = c.type;
        t.var = c.var;
        marker_pointer_for_tool(m, t);
        EXPECT_EQ(m.state, c.state);
        EXPECT_EQ(m.frame, c.frame);
    }
    FeedbackMarker m{};
    m.state = 4;
    Thing other{};
    other.type = 30;
    // Type 30 has no look of its own, so the marker must keep the state it had.
    marker_pointer_for_tool(m, other);
    EXPECT_EQ(m.state, 4);
}

}  // namespace
