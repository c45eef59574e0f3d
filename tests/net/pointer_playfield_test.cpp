/*
 * Feeds single pointer frames to the play field handler and checks what comes of them: the cursor,
 * a message, an opened screen, a selection or an order in the outgoing list. The fixture builds a
 * small world, frame() sets pointer and buttons and runs the handler once, and queued() and
 * order() read the list back. Orders are only queued here, so their effects on the world are
 * absent until a test calls an executor itself. The click latch lives on between frames: a held
 * button counts once, and a test must release it or clear the latch before the next press counts.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "creatures/invention_use.h"
#include "creatures/research.h"
#include "interface/bscreen.h"
#include "interface/hand.h"
#include "interface/msg.h"
#include "interface/msg_text.h"
#include "interface/panel.h"
#include "interface/pointer.h"
#include "network/cmd.h"
#include "network/cmd_exec.h"
#include "network/cmd_issue.h"
#include "network/marker.h"
#include "network/turn.h"
#include "platform/dd.h"
#include "support/issue_world.h"
#include "support/playfield_world.h"
#include "support/test_support.h"
#include "things/object.h"
#include "world/feature.h"
#include "world/frame.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

// A 32 x 32 cell map under a 640 x 480 screen, the view at the map's origin
// one to one, the panel docked at the bottom (y 400..431, the invention bar
// below it) and team 0 playing.
class Playfield : public ::testing::Test {
protected:
    // Members are constructed in this order and destroyed in reverse, so the pool exists before
    // the worlds and outlives them.
    ScopedPool pool;
    IssueWorld w{32, 32};
    PlayfieldWorld field;
    // These are references into field, so they have to be declared after it.
    std::vector<MapFeature>& features = field.features;
    std::vector<SpecialObject>& objects = field.objects;
    std::array<std::array<InventionSlot, invention_slot_count + 1>, 4>& slots = field.slots;

    // Several tests call this again in mid-test to start over with a new world. The token
    // allocation is therefore skipped when the tokens already exist.
    void SetUp() override {
        if (!bscreen_tokens) bscreen_tokens_alloc();
        field.set_up(13);
        feedback_markers.fill(FeedbackMarker{});
        invention_pending_31.fill(0);
        invention_pending_36_38.fill(0);
    }
    // Globals such as object_owned can point at objects that belong to this fixture. They are
    // cleared here, before the members are destroyed, so that the next test does not meet dangling
    // pointers.
    void TearDown() override {
        bscreen_tokens_free();
        control_current->bscreen_active = 0;
        bscreen_building.fill(nullptr);
        feedback_markers.fill(FeedbackMarker{});
        hand_reset();
        object_owned.fill(nullptr);
        invention_pending_31.fill(0);
        invention_pending_36_38.fill(0);
    }
    // The pointer at screen = map pixel (x, y) with the buttons, one frame.
    static void frame(int x, int y, std::uint16_t buttons) {
        // Screen and map coordinates are the same because the view sits undoubled at the map's
        // origin.
        PlayerControl& c = *control_current;
        c.pointer_x = static_cast<std::int16_t>(x);
        c.pointer_y = static_cast<std::int16_t>(y);
        c.map_x = static_cast<std::int16_t>(x);
        c.map_y = static_cast<std::int16_t>(y);
        c.buttons = buttons;
        // Looked up anew for every frame, so the handler sees the list as the test has just left
        // it, including a full one.
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        pointer_playfield();
    }
    // Counts up to the first empty record, so it assumes that orders are queued from the front
    // without gaps. The bound is tested before the index is used.
    static int queued() {
        int n = 0;
        while (n < cmd_list_orders && cmd_outgoing[static_cast<std::size_t>(n)].kind != cmd_kind_empty) ++n;
        return n;
    }
    // Does not check the index; the tests assert queued() first, as an unused record would hold no
    // order.
    static const Command& order(int i) { return cmd_outgoing[static_cast<std::size_t>(i)]; }
    // Takes the first entry whose cell_x is the free marker and has no bound on the search, so an
    // entry must be left. The feature starts unlinked, with -1 as its linked cell, and a test can
    // change it through the returned reference.
    MapFeature& add_feature(std::int16_t cx, std::int16_t cy, std::uint8_t type, std::uint8_t owner) {
        std::size_t i = 0;
        while (features[i].cell_x != level_free_marker) ++i;
        features[i] = MapFeature{};
        features[i].cell_x = cx;
        features[i].cell_y = cy;
        features[i].type = type;
        features[i].param = owner;
        features[i].animation = -1;
        features[i].linked_cell_x = -1;
        features[i].linked_cell_y = -1;
        return features[i];
    }
    // Works like add_feature, but here x carries the free marker. The serial matters to tests that
    // take an object, since the order names the object by it. With nobody as owner and driver, any
    // player may take it.
    SpecialObject& add_object(std::int16_t x, std::int16_t y, std::uint8_t kind, std::uint32_t serial) {
        std::size_t i = 0;
        while (objects[i].x != level_free_marker) ++i;
        objects[i] = SpecialObject{};
        objects[i].x = x;
        objects[i].y = y;
        objects[i].kind = kind;
        objects[i].serial = serial;
        objects[i].active = 1;
        objects[i].owner = object_nobody;
        objects[i].driver = object_nobody;
        objects[i].channel = 32;
        return objects[i];
    }
    // Slot 0 of team 0 ready with the kind (placement class 0), selected.
    void select_invention(std::uint8_t kind, std::uint16_t charge) {
        // The definition and the slot are given the same cost and target so that they agree. At 4
        // per use a charge of 16 lasts for four uses, and a charge of 4 is spent by one.
        Invention& d = invention_defs[kind];
        d = Invention{};
        d.charge_per_use = 4;
        d.research_target = 16;
        d.initial_stock = 0xFF;
        InventionSlot& s = slots[0][0];
        s.state = 1;
        s.kind = kind;
        s.ready = 1;
        s.charge = charge;
        s.charge_per_use = 4;
        s.target = 16;
        invention_listed[0][kind] = 1;
        control_current->selected_slot = 0;
    }
};

TEST_F(Playfield, PointerContextEdgeCases) {
    PlayerControl& c = *control_current;
    // The hand holding something: the panel does not count.
    c.pointer_x = 100;
    // The docked panel begins at y 400, so this is 10 rows into it.
    c.pointer_y = 410;
    pointer_update_flags();
    EXPECT_EQ(pointer_hits.over_panel, 1);
    EXPECT_EQ(pointer_hits.rel_x, 100);
    EXPECT_EQ(pointer_hits.rel_y, 10);
    hand_held[0].kind = hand_kind_creature;
    pointer_update_flags();
    EXPECT_EQ(pointer_hits.over_panel, 0);
    // The invention bar under the bottom dock, even with screens open, but
    // not with something in the hand or the overview window being moved.
    c.pointer_y = 440;
    c.exit_active = c.bscreen_active = 1;
    pointer_update_flags();
    EXPECT_EQ(pointer_hits.in_bar, 0);
    hand_held[0].kind = 0;
    c.overview_moving = 1;
    pointer_update_flags();
    EXPECT_EQ(pointer_hits.in_bar, 0);
    c.overview_moving = 0;
    pointer_update_flags();
    EXPECT_EQ(pointer_hits.in_bar, 1);
    EXPECT_EQ(pointer_hits.rel_y, 8);
    EXPECT_EQ(pointer_hits.on_exit, 0);
    // Outside an open screen's rectangle the relative point is (-1, -1) and
    // the classification goes on; steering stops it before the panel.
    c.pointer_y = 200;
    pointer_update_flags();
    EXPECT_EQ(pointer_hits.on_exit, 1);
    EXPECT_EQ(pointer_hits.on_bscreen, 1);
    EXPECT_EQ(pointer_hits.rel_x, -1);
    EXPECT_EQ(pointer_hits.rel_y, -1);
    c.exit_active = c.bscreen_active = 0;
    c.steer_active = 1;
    c.pointer_y = 410;
    pointer_update_flags();
    EXPECT_EQ(pointer_hits.steering, 1);
    EXPECT_EQ(pointer_hits.over_panel, 0);
    // The overview window: not while an order rectangle is still dragged,
    // again once the drag ended and the rectangle waits for its target.
    c.steer_active = 0;
    c.overview_active = 1;
    c.order_active = 1;
    c.order_end_x = -1;
    EXPECT_FALSE(pointer_overview_may_take());
    c.order_end_x = 120;
    EXPECT_TRUE(pointer_overview_may_take());
    // A class rectangle keeps the overview window from taking the pointer even though the order
    // rectangle has finished its drag.
    c.class_active = 1;
    EXPECT_FALSE(pointer_overview_may_take());
}

TEST_F(Playfield, TheClickThatOpensAScreenIsNotSeenByIt) {
    PlayerControl& c = *control_current;
    // The last argument picks the sort of building: a click on 0 opens the building screen, while
    // 1 is a structure with the exit panel. Pixel 70 falls in cell 70 / 16 = 4.
    w.add_building(4, 4, 0, 0);
    c.tool = 4;
    frame(70, 70, 1);
    ASSERT_EQ(c.bscreen_active, 1);
    ASSERT_EQ(c.bscreen_guard, 1);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(order(0).kind, 11);
    EXPECT_EQ(order(0).sub_turn, 0);
    EXPECT_EQ(order(0).i16_at(8), 4);
    EXPECT_EQ(order(0).i16_at(10), 4);
    EXPECT_EQ(order(0).i16_at(12), 1);
    EXPECT_EQ(c.inv_assign_kind, 0xFF);
    EXPECT_NE(bscreen_snapshot[0], nullptr);
    // The button is still down: the guard holds and the play field is not
    // reached (the cursor keeps what it had).
    c.cursor = 99;
    // The cursor value 99 is a sentinel that play field handling would overwrite. The first call
    // with the button up only drops the guard and still leaves 99; the call after that reaches the
    // play field and sets 0.
    c.buttons = 1;
    game_player_screens();
    EXPECT_EQ(c.bscreen_guard, 1);
    EXPECT_EQ(c.cursor, 99);
    c.buttons = 0;
    game_player_screens();
    EXPECT_EQ(c.bscreen_guard, 0);
    EXPECT_EQ(c.cursor, 99);
    game_player_screens();
    EXPECT_EQ(c.cursor, 0);
    EXPECT_EQ(queued(), 1);
}

TEST_F(Playfield, RightClickOrdersNothingWithAnyToolButLandAndWater) {
    w.add_building(4, 4, 0, 0);
    w.add_unit(0, 200, 200, 1, 5);
    // Each tool gets two right clicks, one on the building's cell and one on the unit. They set
    // the latch like any click but must neither queue an order nor open a screen.
    for (std::uint8_t tool : {0, 1, 2, 3, 4, 5, 11, 13}) {
        SCOPED_TRACE(tool);
        SetUp();
        control_current->tool = tool;
        control_current->click_latch = 0;
        frame(70, 70, 2);
        frame(205, 205, 2);
        EXPECT_EQ(queued(), 0);
        EXPECT_EQ(control_current->click_latch, 1);
        EXPECT_EQ(control_current->bscreen_active, 0);
    }
    // The land/water tool's right button turns the cell into land.
    SetUp();
    control_current->tool = 6;
    control_current->click_latch = 0;
    // The click at 200, 200 falls in this cell, as 200 / 16 = 12.
    w.map.at(12, 12) = 340;
    frame(200, 200, 2);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(order(0).kind, 3);
}

TEST_F(Playfield, RightClickInformationNamesTheCreaturesTeamAndTheTilesHint) {
    // Texts 24..27 name another team, its number at column 5.
    std::vector<std::uint8_t> texts(40 * msg_row_size, 0);
    for (int id = 24; id < 28; ++id) {
        // The first two bytes come before the text, and the second holds the digit's column.
        // Column 5 is the question mark in "Team ? pogglet", which is byte 7 of the row.
        std::uint8_t* row = texts.data() + id * msg_row_size;
        row[0] = 1;
        row[1] = 5;
        std::memcpy(row + 2, "Team ? pogglet", 14);
    }
    // The table is pointed at a local vector, so the old pointer and row count must be restored
    // before the test returns.
    const auto saved_table = session_text_table;
    const auto saved_rows = session_text_rows;
    session_text_table = texts.data();
    session_text_rows = 40;
    // The first number of each pair acts as an upper limit for the tile. Tile 340 is past 100 but
    // within 400 and gets text 31, while the ordinary ground gets text 30.
    msg_tile_hints = {{100, 30}, {400, 31}};
    w.map.at(20, 5) = 340;

    msg_enabled[0] = 1;
    w.add_unit(1, 100, 100, 2, 9);
    w.add_unit(0, 200, 100, 3, 10);
    frame(105, 105, 2);
    // The text is 24 plus the creature's type for another team and 20 plus the type for the
    // player's own. The digit counts teams from one, so team 1 appears as "Team 2".
    EXPECT_EQ(msg_text[0], 24 + 2);
    EXPECT_EQ(advisor_gesture[0], 3);
    EXPECT_STREQ(msg_text_of(26), "Team 2 pogglet");
    frame(205, 105, 2);
    EXPECT_EQ(msg_text[0], 20 + 3);
    EXPECT_EQ(advisor_gesture[0], 2);
    add_object(300, 300, object_kind_flying, 1);
    frame(310, 310, 2);
    EXPECT_EQ(msg_text[0], 85 + 2);
    // Nothing under the pointer but the ground: the hint of its tile.
    frame(20 * 16 + 3, 5 * 16 + 3, 2);
    EXPECT_EQ(msg_text[0], 31);
    EXPECT_EQ(advisor_gesture[0], 9);
    frame(40, 300, 2);
    EXPECT_EQ(msg_text[0], 30);
    // Off the map: no hint.
    msg_text[0] = 0;
    // The map is 32 * 16 = 512 pixels wide, so x 600 is on the screen but past the map's edge.
    frame(600, 100, 2);
    EXPECT_EQ(msg_text[0], 0);
    // With advisor messages off nothing is told, and no digit is written.
    msg_enabled[0] = 0;
    // A type 1 creature of another team would use text 25, whose question mark must survive.
    w.add_unit(3, 400, 100, 1, 11);
    frame(405, 105, 2);
    EXPECT_EQ(msg_text[0], 0);
    EXPECT_STREQ(msg_text_of(25), "Team ? pogglet");

    msg_tile_hints.clear();
    session_text_table = saved_table;
    session_text_rows = saved_rows;
}

TEST_F(Playfield, TheTeamDigitIsWrittenOnlyInsideTheText) {
    struct Case {
        std::uint8_t column;
        const char* text;
        int at;  // -1: nothing written
    };
    // The digit may only replace a character of the text. In "Team x" column 5 is the last
    // character and column 6 the terminator, so 6 writes nothing. In a full row of 80 bytes column
    // 76 is byte 78, the last character, and column 77 is byte 79, which has to stay zero. Column
    // 200 is outside the row altogether.
    const Case cases[] = {
        {0, "A team", 2}, {5, "Team x!", 7}, {6, "Team x", -1}, {76, nullptr, 78}, {77, nullptr, -1}, {200, "A", -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.column);
        std::array<std::uint8_t, 80> row{};
        row[1] = k.column;
        if (k.text) std::memcpy(row.data() + 2, k.text, std::strlen(k.text));
        else std::memset(row.data() + 2, 'x', 77);
        const auto before = row;
        pointer_write_team_digit(row.data(), row.size(), 2);
        // Compares the whole row, so a stray write anywhere else fails too. Team 2 is written as
        // '3'.
        for (std::size_t i = 0; i < row.size(); ++i)
            EXPECT_EQ(row[i], static_cast<int>(i) == k.at ? '3' : before[i]) << i;
    }
}

TEST_F(Playfield, AHeldButtonGivesOneOrder) {
    select_invention(5, 16);
    // Six frames with the button down are one click, because the latch set by the first frame
    // holds until a frame without the button.
    for (int f = 0; f < 6; ++f) frame(150, 150, 1);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(order(0).kind, 0);
    EXPECT_EQ(order(0).i16_at(8), 150);
    EXPECT_EQ(order(0).i16_at(10), 150);
    EXPECT_EQ(order(0).u8_at(14), 5);
    // The use is paid when the order runs.
    EXPECT_EQ(slots[0][0].charge, 16);
    EXPECT_EQ(control_current->selected_slot, 0);
    // Released, the next press is a new order.
    frame(150, 150, 0);
    frame(160, 150, 1);
    EXPECT_EQ(queued(), 2);
}

TEST_F(Playfield, LauncherAndTeleporterInventionsAreDeselectedAfterOneUse) {
    for (std::uint8_t kind : {31, 36, 37, 38, 5}) {
        SCOPED_TRACE(kind);
        SetUp();
        // Cleared by hand so that the press in each pass counts as a new click.
        control_current->click_latch = 0;
        select_invention(kind, 16);
        frame(150, 150, 1);
        ASSERT_EQ(queued(), 1);
        // A selected slot of 6 means that none is selected. The charge of 16 is not used up by one
        // use, so the kind alone decides here; kind 5 stays selected for further uses.
        EXPECT_EQ(control_current->selected_slot, kind == 5 ? 0 : 6);
    }
    // A use that empties the slot lets it go.
    SetUp();
    control_current->click_latch = 0;
    // The charge equals the cost of one use, so nothing is left for a second. The selection goes
    // when the order is queued, although the charge itself is paid later.
    select_invention(5, 4);
    frame(150, 150, 1);
    EXPECT_EQ(control_current->selected_slot, 6);
}

TEST_F(Playfield, LauncherTargetReachesExactly200Pixels) {
    msg_enabled[0] = 0;
    add_feature(2, 2, 18, 0);
    for (int distance : {200, 201}) {
        SCOPED_TRACE(distance);
        SetUp();
        add_feature(2, 2, 18, 0);
        control_current->click_latch = 0;
        invention_pending_36_38[0] = 1;
        // The launcher stands in cell 2, whose left edge is pixel 2 * 16 = 32, and the distance is
        // added to that: x 232 is accepted and x 233 refused.
        frame(32 + distance, 40, 1);
        if (distance == 200) {
            EXPECT_EQ(control_current->cursor, 6);
            EXPECT_EQ(control_current->tooltip_text, 46);
            ASSERT_EQ(queued(), 1);
            EXPECT_EQ(order(0).kind, 24);
            EXPECT_EQ(order(0).i16_at(8), 2);
            EXPECT_EQ(order(0).i16_at(10), 2);
            EXPECT_EQ(order(0).i16_at(12), 232);
            EXPECT_EQ(order(0).i16_at(14), 40);
            // The pending launch is used up by the order. A refused target leaves it pending, so
            // the player can pick another point.
            EXPECT_EQ(invention_pending_36_38[0], 0);
            const FeedbackMarker& m = feedback_markers[0];
            EXPECT_EQ(m.state, 0);
            EXPECT_EQ(m.frame, 80);
            EXPECT_EQ(m.x, 232);
        } else {
            EXPECT_EQ(control_current->cursor, 0);
            EXPECT_EQ(control_current->tooltip_text, 47);
            EXPECT_EQ(queued(), 0);
            EXPECT_EQ(invention_pending_36_38[0], 1);
        }
    }
    // A farther launcher type reaches farther; a linked one is not taken.
    SetUp();
    control_current->click_latch = 0;
    add_feature(2, 2, 19, 0);
    invention_pending_36_38[0] = 1;
    // The same wait for a target, with feature type 19 in place of 18, accepts a point 600 pixels
    // away.
    frame(32 + 600, 40, 1);
    EXPECT_EQ(queued(), 1);
    SetUp();
    control_current->click_latch = 0;
    // The pointer is well within reach here, so the link alone keeps the launcher from being used.
    add_feature(2, 2, 18, 0).linked_cell_x = 7;
    invention_pending_36_38[0] = 1;
    frame(40, 40, 1);
    EXPECT_EQ(queued(), 0);
}

TEST_F(Playfield, TeleporterTargetIsTheCellUnderThePointer) {
    add_feature(3, 3, 14, 0);
    invention_pending_31[0] = 1;
    frame(500, 300, 1);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(order(0).kind, 23);
    // The order carries cells: 500 / 16 = 31 and 300 / 16 = 18. The marker is placed at that
    // cell's corner in pixels, 31 * 16 = 496 and 18 * 16 = 288, and not at the pointer itself.
    EXPECT_EQ(order(0).i16_at(12), 500 / 16);
    EXPECT_EQ(order(0).i16_at(14), 300 / 16);
    EXPECT_EQ(feedback_markers[0].x, 496);
    EXPECT_EQ(feedback_markers[0].y, 288);
    EXPECT_EQ(invention_pending_31[0], 0);
}

TEST_F(Playfield, ABuildingScreenWithoutASnapshotEntryDoesNotOpen) {
    Building& b0 = w.add_building(4, 4, 0, 0);
    Building& b1 = w.add_building(10, 4, 0, 1);
    // Every entry in use.
    for (BuildingSnapshot& s : cmd_occupancy_snapshots) s.cell_x = 30;
    for (MusterSnapshot& s : cmd_muster_snapshots) s.cell_x = 30;
    frame(70, 70, 1);
    // The button is released between the two presses, or the second would count as the first one
    // still held.
    frame(70, 70, 0);
    frame(170, 70, 1);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(control_current->bscreen_active, 0);
    EXPECT_EQ(control_current->exit_active, 0);
    // With room the exit panel opens on the structure.
    cmd_snapshots_reset();
    frame(170, 70, 0);
    // Pixel 170 falls in cell 170 / 16 = 10, the second building, and the snapshot found must be
    // of that one.
    frame(170, 70, 1);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(order(0).kind, 19);
    EXPECT_EQ(order(0).sub_turn, 0);
    EXPECT_EQ(control_current->exit_active, 1);
    EXPECT_EQ(exitpanel_snapshot[0]->cell_x, b1.cell_x);
    (void)b0;
}

TEST_F(Playfield, AnotherPlayersBuildingIsRefusedWithItsText) {
    msg_enabled[0] = 1;
    w.add_building(4, 4, 1, 0);
    w.add_building(10, 4, 1, 1);
    frame(70, 70, 1);
    // The refusal depends on the sort of building: text 4 for the first and 71 for the structure.
    // Neither click queues an order.
    EXPECT_EQ(msg_text[0], 4);
    frame(70, 70, 0);
    frame(170, 70, 1);
    EXPECT_EQ(msg_text[0], 71);
    EXPECT_EQ(queued(), 0);
}

TEST_F(Playfield, TakingAGroundMoverIsAnOrderForEveryMachine) {
    cmd_executors_install();
    Building& garage = w.add_building(6, 6, 0, 1);
    // The garage's vehicle is given up only when the order runs, together with the change of
    // owner.
    garage.vehicle = 1;
    SpecialObject& mover = add_object(100, 100, object_kind_ground, 42);
    frame(110, 110, 1);
    // Nothing changes until the order runs.
    EXPECT_EQ(mover.owner, object_nobody);
    EXPECT_EQ(object_owned[0], nullptr);
    ASSERT_EQ(queued(), 1);
    // A copy, so that running it does not touch the queued record.
    Command c = order(0);
    EXPECT_EQ(c.kind, 25);
    // The order names the mover by its serial and not by its place in the array.
    EXPECT_EQ(c.u32_at(8), 42u);
    // No turn is run in this test, so the executor is called directly to apply the order.
    cmd_executors[25](c);
    EXPECT_EQ(object_owned[0], &mover);
    EXPECT_EQ(mover.owner, 0);
    EXPECT_EQ(mover.state, 1);
    EXPECT_EQ(garage.vehicle, 0);
    EXPECT_EQ(control_table[0].steer_kind, 1);
    EXPECT_EQ(control_table[0].steer_active, 1);
    // A mover that is destroyed, or one another player steers, is refused.
    SetUp();
    // Without this the press would look like the earlier one still held, and the refusal would
    // prove nothing.
    control_current->click_latch = 0;
    add_object(200, 100, object_kind_ground, 43).state = object_state_destroyed;
    frame(210, 110, 1);
    SpecialObject& other = add_object(300, 100, object_kind_flying, 44);
    // The driver alone is set, to a player other than the local one, so it is the steering that
    // causes the refusal.
    other.driver = 1;
    control_current->click_latch = 0;
    frame(310, 110, 1);
    EXPECT_EQ(queued(), 0);
}

TEST_F(Playfield, ClassAndOrderRectanglesStartWithAFreshClick) {
    PlayerControl& c = *control_current;
    c.tool = 4;
    frame(100, 100, 1);
    EXPECT_EQ(c.order_active, 1);
    EXPECT_EQ(c.order_start_x, 100);
    c.tool = 2;
    // Ends the order rectangle by hand so that it cannot interfere with the class tool's click.
    c.order_active = 0;
    w.add_unit(0, 300, 300, 0, 3);
    c.click_latch = 0;
    // This press lands on the player's own unit, which takes the click, so no class rectangle
    // starts. The two frames after it release the button and press again on empty ground.
    frame(305, 305, 1);
    EXPECT_EQ(c.class_active, 0);
    frame(100, 100, 0);
    frame(100, 100, 1);
    EXPECT_EQ(c.class_active, 1);
}

TEST_F(Playfield, AFullOutgoingListShowsItsCursorAndTakesNothing) {
    for (Command& r : cmd_outgoing) r.kind = 12;
    // Record 16 is left empty on purpose: orders may not use it, so the list still counts as full.
    cmd_outgoing[16].kind = cmd_kind_empty;
    control_current->tool = 4;
    frame(100, 100, 1);
    EXPECT_EQ(control_current->cursor, 13);
    // On empty ground tool 4 would otherwise begin an order rectangle with this press.
    EXPECT_EQ(control_current->order_active, 0);
}

}  // namespace
