/*
 * Checks the functions that turn a click or a unit's arrival into an order: the land and water
 * tool, the lure flag and the entry into a building. A test builds an IssueWorld, sets the pointer
 * or unit_current, calls the function and then reads the queue, the markers, the messages and the
 * pointer's control record. The orders are queued and not run, so the map keeps its tiles.
 * Repeated input must join or leave alone an order already waiting, and a refusal must leave
 * neither order nor marker behind.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "network/cmd.h"
#include "network/marker.h"
#include "network/net.h"
#include "network/turn.h"
#include "support/issue_world.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

// The order queue and the markers empty, turn 7 of a 4-tick period.
class Issuers : public ::testing::Test {
protected:
    // The world is not part of the fixture: tests build their own, of the size they need, often
    // one per case. Calling this again inside a loop empties the queue and the markers between
    // cases.
    void SetUp() override {
        cmd_list_clear(cmd_outgoing.data(), 1);
        // Looked up again after the clear, because the pointer is kept apart from the list and may
        // be null from a test that filled it.
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        feedback_markers.fill(FeedbackMarker{});
        turn_period = 4;
        // The sub-turn is the tick within the period: 7 % 4 = 3 here, and 9 % 4 = 1 where a test
        // moves the tick on.
        game_tick_count = 7;
        game_frame_counter = 500;
        net_local_player = 0;
    }
    void TearDown() override {
        cmd_list_clear(cmd_outgoing.data(), 1);
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        feedback_markers.fill(FeedbackMarker{});
        turn_period = 1;
        game_tick_count = 0;
        game_frame_counter = 0;
    }
    static int queued() { return cmd_outgoing_count; }
    // Counts over the whole array, so a second marker for the same click shows up where a search
    // would stop at the first.
    static int markers_in(std::uint8_t state) {
        int n = 0;
        for (const FeedbackMarker& m : feedback_markers) n += m.state == state;
        return n;
    }
};

TEST_F(Issuers, LandWaterClickQueuesTheCellAndModeWithItsMarkerOnce) {
    struct Case {
        std::uint16_t buttons;
        std::uint16_t tile;
        std::uint8_t mode, marker_state, marker_frame;
    };
    // The left button on tile 0 asks for mode 1. The right button, or both together, asks for mode
    // 2 on 340 and 345.
    const Case cases[] = {{1, 0, 1, 2, 17}, {2, 340, 2, 3, 18}, {3, 345, 2, 3, 18}};
    for (const Case& c : cases) {
        IssueWorld world(8, 8);
        SetUp();
        world.map.at(3, 2) = c.tile;
        // The point is (53, 43), inside cell (3, 2). The order and the marker carry the cell's
        // corner, (48, 32), so the place within the cell is lost.
        world.point(3 * 16 + 5, 2 * 16 + 11, c.buttons);
        terrain_tool_issue();
        ASSERT_EQ(queued(), 1) << c.buttons;
        const Command& cmd = cmd_outgoing[0];
        EXPECT_EQ(cmd.kind, 3);
        EXPECT_EQ(cmd.player, 0);
        EXPECT_EQ(cmd.sub_turn, 3);
        EXPECT_EQ(cmd.stamp, 500u);
        EXPECT_EQ(cmd.i16_at(8), 48);
        EXPECT_EQ(cmd.i16_at(10), 32);
        EXPECT_EQ(cmd.u8_at(12), c.mode);
        EXPECT_EQ(control_current->cell_marker, 1);
        EXPECT_EQ(control_current->click_latch, 1);
        EXPECT_EQ(map_cells[world.map.index(3, 2)], c.tile) << "the change waits for the order to run";
        const FeedbackMarker* m = marker_find_state(c.marker_state);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->frame, c.marker_frame);
        EXPECT_EQ(m->x, 48);
        EXPECT_EQ(m->y, 32);

        // Held on the same cell: the order stands once, with one marker.
        world.point(3 * 16 + 15, 2 * 16, c.buttons);
        game_frame_counter = 501;
        terrain_tool_issue();
        EXPECT_EQ(queued(), 1);
        EXPECT_EQ(markers_in(c.marker_state), 1);
        EXPECT_EQ(cmd_outgoing[0].stamp, 500u);
    }
}

TEST_F(Issuers, LandWaterRefusalsPostTheirReasonOnlyWhenMessagesAreOn) {
    struct Case {
        std::uint16_t tile;
        std::uint16_t buttons;
        std::uint8_t messages;
        std::int16_t posted;  // 0: nothing posted
    };
    // The left button is refused on water with text 19, the right button on tiles 0 and 41 with
    // text 18. The last row repeats a refusal with messages off and must stay silent.
    const Case cases[] = {{345, 1, 1, 19}, {0, 2, 1, 18}, {41, 2, 1, 18}, {0, 2, 0, 0}};
    for (const Case& c : cases) {
        IssueWorld world(8, 8);
        world.map.at(3, 2) = c.tile;
        msg_enabled[0] = c.messages;
        world.point(50, 40, c.buttons);
        terrain_tool_issue();
        EXPECT_EQ(queued(), 0);
        // The first slot being free shows that no marker was placed.
        EXPECT_EQ(marker_alloc(), &feedback_markers[0]);
        EXPECT_EQ(msg_text[0], c.posted);
        EXPECT_EQ(msg_timer[0], c.posted ? 200 : 0);
        EXPECT_EQ(advisor_gesture[0], c.posted ? 3 : 0);
        EXPECT_EQ(control_current->click_latch, 1) << "the click was taken";
    }
}

TEST_F(Issuers, LandWaterWithoutAButtonOrOnAFixedCellOnlyForgetsTheLastChange) {
    struct Case {
        int cell_x;
        std::uint16_t buttons;
        std::uint8_t frame;
    };
    const Case cases[] = {{3, 0, 1}, {0, 1, 0}, {7, 2, 0}};  // no button; the map's west and east border
    for (const Case& c : cases) {
        IssueWorld world(8, 8);
        msg_enabled[0] = 1;
        // The last cell and the latch start at values the call must change, so the -1 and 0 below
        // cannot be left from before.
        terrain_tool_request.last_x = 5;
        terrain_tool_request.last_y = 5;
        control_current->click_latch = 1;
        // y 40 is row 2, away from the top and bottom, so only the column decides: in a map 8
        // wide, 0 and 7 are the border.
        world.point(static_cast<std::int16_t>(c.cell_x * 16 + 4), 40, c.buttons);
        terrain_tool_issue();
        EXPECT_EQ(queued(), 0);
        EXPECT_EQ(terrain_tool_request.last_x, -1);
        EXPECT_EQ(terrain_tool_request.last_y, -1);
        EXPECT_EQ(control_current->click_latch, 0);
        // Without a button the cell is still marked as usable; on the border it is not, even with
        // a button down.
        EXPECT_EQ(control_current->cell_marker, c.frame);
        EXPECT_EQ(msg_text[0], 0) << "the test click posts nothing";
    }
}

TEST_F(Issuers, LandWaterWithAFullListQueuesNothing) {
    IssueWorld world(8, 8);
    // The slots are filled directly, past the queue functions, so the free pointer has to be
    // looked up by hand. An order list ends at 16 entries, and the entry after them must stay
    // empty.
    for (int i = 0; i < 16; ++i) cmd_outgoing[static_cast<std::size_t>(i)].kind = 9;
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    world.point(50, 40, 1);
    terrain_tool_issue();
    EXPECT_EQ(cmd_outgoing[16].kind, cmd_kind_empty);
    // Without an order there must be no marker either, or the player would see a change that never
    // comes.
    EXPECT_EQ(marker_alloc(), &feedback_markers[0]);
}

TEST_F(Issuers, LureFlagQueuesItsPointAndASecondClickMovesTheQueuedOrder) {
    IssueWorld world(20, 16);
    world.point(160, 120, 1);
    EXPECT_EQ(map_lure_flag_issue(), 1);
    EXPECT_EQ(control_current->cursor, 6);
    EXPECT_EQ(control_current->click_latch, 1);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(cmd_outgoing[0].kind, 2);
    EXPECT_EQ(cmd_outgoing[0].i16_at(8), 160);
    EXPECT_EQ(cmd_outgoing[0].i16_at(10), 120);
    const FeedbackMarker* m = marker_find_state(1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->frame, 11);
    EXPECT_EQ(m->sub_kind, 0);

    // A later tick and frame show that the second click renews the whole order: the point, the
    // sub-turn (9 % 4 = 1) and the stamp. The marker found above is moved too, so m stays good.
    game_tick_count = 9;
    game_frame_counter = 777;
    world.point(170, 130, 1);
    EXPECT_EQ(map_lure_flag_issue(), 1);
    ASSERT_EQ(queued(), 1) << "updated in place";
    EXPECT_EQ(cmd_duplicate_found, &cmd_outgoing[0]);
    EXPECT_EQ(cmd_outgoing[0].i16_at(8), 170);
    EXPECT_EQ(cmd_outgoing[0].i16_at(10), 130);
    EXPECT_EQ(cmd_outgoing[0].sub_turn, 1);
    EXPECT_EQ(cmd_outgoing[0].stamp, 777u);
    EXPECT_EQ(markers_in(1), 1);
    EXPECT_EQ(m->x, 170);
    EXPECT_EQ(m->y, 130);

    // Without the left button alone nothing is ordered.
    cmd_list_clear(cmd_outgoing.data(), 1);
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    // The latch is still set from the clicks before. Cleared here, it shows that the press with
    // both buttons is not taken.
    control_current->click_latch = 0;
    world.point(170, 130, 3);
    // The result is 1 although nothing is queued, so it does not tell whether an order was made.
    EXPECT_EQ(map_lure_flag_issue(), 1);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(control_current->click_latch, 0);
}

TEST_F(Issuers, LureFlagOffASiteNamesWhatIsThereAndLeavesTheOwnBuildingAlone) {
    struct Case {
        int owner;  // -1: no building
        std::uint8_t state;
        std::uint8_t result;
        std::int16_t text;
    };
    // Open ground with water gives text 36, player 1's building 4, and the owner 4 building in
    // state 1 gives 71. Only the player's own building returns 0, without a text.
    const Case cases[] = {{-1, 0, 1, 36}, {1, 0, 1, 4}, {4, 1, 1, 71}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        IssueWorld world(20, 16);
        msg_enabled[0] = 1;
        // The click is in cell (10, 7) and the water one row below, so the site is larger than the
        // clicked cell. The water is there in the building cases too, and the building's text
        // comes before 36.
        world.map.at(10, 8) = 345;  // water in the site
        if (c.owner >= 0) world.add_building(9, 6, static_cast<std::uint8_t>(c.owner), c.state);
        world.point(160, 120, 1);
        EXPECT_EQ(map_lure_flag_issue(), c.result) << c.owner;
        EXPECT_EQ(control_current->cursor, 0);
        EXPECT_EQ(msg_text[0], c.text);
        EXPECT_EQ(queued(), 0);
    }
    // A challenge level takes any point.
    IssueWorld world(20, 16);
    // Water everywhere would be refused as above; with the challenge setting the same click is
    // queued.
    world.map.fill(345);
    level_settings.put_u8(lsd::challenge, 1);
    world.point(160, 120, 1);
    EXPECT_EQ(map_lure_flag_issue(), 1);
    EXPECT_EQ(control_current->cursor, 6);
    EXPECT_EQ(queued(), 1);
}

TEST_F(Issuers, EnteringABuildingQueuesTheCountsPerClassAndTheUnitLeaves) {
    IssueWorld world(20, 16);
    world.add_building(4, 5, 0, 0);
    UnitRecord& soldier = world.add_unit(0, 4 * 16 + 8, 5 * 16 + 10, 2);
    // x is 84, already in column 5, so the building at column 4 takes in units beyond its first
    // cell.
    UnitRecord& second = world.add_unit(0, 4 * 16 + 20, 5 * 16 + 10, 2);
    UnitRecord& breeder = world.add_unit(0, 4 * 16 + 2, 5 * 16 + 2, 0);
    UnitRecord& remote = world.add_unit(1, 4 * 16 + 2, 5 * 16 + 2, 1);
    UnitRecord& outside = world.add_unit(0, 200, 200, 1);

    // The function works on unit_current and reports through unit_dying, so both are set anew for
    // each unit below.
    unit_current = &soldier;
    EXPECT_EQ(map_unit_enter_building(), 1);
    EXPECT_EQ(unit_dying, 1);
    ASSERT_EQ(queued(), 1);
    const Command& cmd = cmd_outgoing[0];
    EXPECT_EQ(cmd.kind, 29);
    EXPECT_EQ(cmd.player, 0);
    // 3 + 1 = 4 equals the period and is kept as 4, not wrapped to 0.
    EXPECT_EQ(cmd.sub_turn, 4) << "one past the tick's sub-turn";
    EXPECT_EQ(cmd.i16_at(8), 4);
    EXPECT_EQ(cmd.i16_at(10), 5);
    // The counts are two bytes per class from 12 on, so class 2 is at 16 and class 0 at 12.
    EXPECT_EQ(cmd.u16_at(12 + 2 * 2), 1);
    EXPECT_EQ(cmd.u8_at(20), 0);
    EXPECT_EQ(world.things()[0].type, 31) << "a puff at the unit";
    EXPECT_EQ(world.things()[0].x, soldier.x);

    for (UnitRecord* u : {&second, &breeder}) {
        unit_dying = 0;
        unit_current = u;
        EXPECT_EQ(map_unit_enter_building(), 1);
        EXPECT_EQ(unit_dying, 1);
    }
    // Both units join the waiting order for this building: class 2 rises to 2 and class 0 to 1,
    // with no new slot used.
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(cmd.u16_at(12 + 2 * 2), 2);
    EXPECT_EQ(cmd.u16_at(12), 1);

    unit_dying = 0;
    unit_current = &remote;
    EXPECT_EQ(map_unit_enter_building(), 1);
    EXPECT_EQ(unit_dying, 1) << "the unit leaves the map on every machine";
    EXPECT_EQ(queued(), 1) << "only the owner's machine orders the entry";

    unit_dying = 0;
    unit_current = &outside;
    EXPECT_EQ(map_unit_enter_building(), 0);
    EXPECT_EQ(unit_dying, 0);
}

TEST_F(Issuers, AnEntryJoinsTheQueuedOrderEvenWhenTheListIsFull) {
    IssueWorld world(20, 16);
    world.add_building(4, 5, 1, 0);
    UnitRecord& a = world.add_unit(0, 4 * 16 + 8, 5 * 16 + 10, 3);
    UnitRecord& b = world.add_unit(0, 4 * 16 + 8, 5 * 16 + 10, 3);
    unit_current = &a;
    map_unit_enter_building();
    // Slot 0 keeps the first unit's order and the other 15 are filled, so the second unit can only
    // be counted by finding that order before a free slot is asked for.
    for (int i = 1; i < 16; ++i) cmd_outgoing[static_cast<std::size_t>(i)].kind = 9;
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    ASSERT_EQ(cmd_outgoing_next, nullptr);
    unit_current = &b;
    map_unit_enter_building();
    // Class 3 is counted at 12 + 2 * 3 = 18, and both units are in it.
    EXPECT_EQ(cmd_outgoing[0].u16_at(12 + 2 * 3), 2);
}

}  // namespace
