/*
 * Plays the pointer against the hand and checks what it leaves in global state. A press sets the
 * pointer through IssueWorld and runs one hand_tick, which may fill hand_held, place a feedback
 * marker and queue a pick-up order in cmd_outgoing; letting go queues a second order, placed by
 * the marker if there is one and by the pointer otherwise. No order is carried out here, so
 * results that would come from running one are set by hand. The queue, markers and counters
 * outlive a test, which is why the fixture resets them on both sides.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "creatures/unit_state.h"
#include "interface/hand.h"
#include "network/cmd.h"
#include "network/marker.h"
#include "network/net.h"
#include "network/turn.h"
#include "support/issue_world.h"
#include "world/session.h"
#include "world/tick.h"
#include "world/frame.h"

namespace {

// The world is a member, so it is new for each test but not for a second SetUp call inside one.
// Tests that loop over cases call SetUp again and must clean the map or the thing pool themselves.
class Hand : public ::testing::Test {
protected:
    IssueWorld w{16, 16};
    void SetUp() override {
        cmd_list_clear(cmd_outgoing.data(), 1);
        // The free-slot pointer is kept apart from the list, so it is looked up again after a
        // clear. After a full list it would otherwise still be null.
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        feedback_markers.fill(FeedbackMarker{});
        hand_reset();
        // The first ground lifted takes key 1 and moves this on to 2.
        hand_ground_key = 1;
        // Tick 7 in a period of 4 gives the sub-turn 7 % 4 = 3 that the orders are checked for.
        turn_period = 4;
        game_tick_count = 7;
        game_frame_counter = 500;
        net_local_player = 0;
    }
    void TearDown() override {
        cmd_list_clear(cmd_outgoing.data(), 1);
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        feedback_markers.fill(FeedbackMarker{});
        hand_reset();
        turn_period = 1;
        game_tick_count = 0;
        game_frame_counter = 0;
    }
    // One call is one frame of input, so repeated calls count as holding. Buttons are bits: 1 is
    // left, 2 is right, 0 is none.
    void press(std::int16_t x, std::int16_t y, std::uint16_t buttons) {
        w.point(x, y, buttons);
        hand_tick();
    }
    static int queued() { return cmd_outgoing_count; }
    static const Command& order(int i) { return cmd_outgoing[static_cast<std::size_t>(i)]; }
    static int markers_in(std::uint8_t state) {
        int n = 0;
        for (const FeedbackMarker& m : feedback_markers) n += m.state == state;
        return n;
    }
    Thing& add_thing(std::uint8_t type, std::int16_t x, std::int16_t y, std::uint32_t serial, std::uint8_t owner = 4) {
        // A free slot is known by its x alone, and the scan stops only at one, so the pool must
        // have room. The slot is reset whole before it is filled, which drops any old taken or var
        // value.
        Thing* t = thing_pool;
        while (t->x != level_free_marker) ++t;
        *t = Thing{};
        t->active = 1;
        t->type = type;
        t->x = x;
        t->y = y;
        t->owner = owner;
        t->serial = serial;
        return *t;
    }
};

TEST_F(Hand, EmptyGroundIsTriedForNineFramesNotTheTenth) {
    for (int crater_at : {9, 10}) {
        SetUp();
        w.map.fill(0);
        for (int f = 1; f <= crater_at; ++f) {
            // The crater appears only in the last frame, under a button already held: (50, 50) is
            // cell (3, 3). The frames before it try empty ground and use up the count.
            if (f == crater_at) w.map.at(3, 3) = hand_tile_crater;
            press(50, 50, 1);
        }
        if (crater_at == 9) {
            EXPECT_EQ(queued(), 1);
            EXPECT_EQ(hand_held[0].kind, hand_kind_crater);
            EXPECT_EQ(control_current->click_latch, 0);
        } else {
            EXPECT_EQ(queued(), 0);
            EXPECT_EQ(hand_held[0].kind, 0);
            EXPECT_EQ(control_current->click_latch, 1);
            EXPECT_EQ(w.map.at(3, 3), hand_tile_crater);
        }
        // Cleared by hand, so that the next presses do not start with the latch of this round.
        control_current->click_latch = 0;
    }
    // Letting go restarts the count.
    SetUp();
    for (int f = 0; f < 12; ++f) press(50, 50, 1);
    press(50, 50, 0);
    EXPECT_EQ(hand_press_frames[0], 0);
}

TEST_F(Hand, CraterPickUpLiftsTheCellAndReleaseSendsItsCode) {
    w.map.at(3, 2) = hand_tile_crater;
    // 52 / 16 = 3 and 40 / 16 = 2 give the cell. The order holds the cell at 8 and 10, the key at
    // 12, the tile at 16 and the step at 18, where 1 is the pick-up and 2 the release.
    press(52, 40, 1);
    ASSERT_EQ(queued(), 1);
    const Command& up = order(0);
    EXPECT_EQ(up.kind, 21);
    EXPECT_EQ(up.sub_turn, 3);
    EXPECT_EQ(up.i16_at(8), 3);
    EXPECT_EQ(up.i16_at(10), 2);
    EXPECT_EQ(up.u32_at(12), 1u);
    EXPECT_EQ(up.u16_at(16), hand_tile_crater);
    EXPECT_EQ(up.u8_at(18), 1);
    // The cell changes at the press itself, before the order has run.
    EXPECT_EQ(w.map.at(3, 2), hand_tile_lifted);
    EXPECT_EQ(hand_ground_key, 2u);
    ASSERT_EQ(markers_in(16), 1);
    FeedbackMarker* m = marker_find_held();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->frame, 41);
    // Held while the button stays down; the marker follows the pointer.
    press(100, 100, 1);
    EXPECT_EQ(queued(), 1);
    // The marker is moved away from the pointer to show which of them places the release. The
    // pointer's 100 would give column (100 + 8) / 16 = 6, the marker's 120 gives 8.
    m->x = 120;
    m->y = 90;
    press(100, 100, 0);
    ASSERT_EQ(queued(), 2);
    const Command& down = order(1);
    EXPECT_EQ(down.kind, 21);
    // The column rounds to the nearest cell, but the row goes to the next one as soon as y is past
    // a cell's top: 80 gives 95 / 16 = 5, 81 gives 96 / 16 = 6.
    EXPECT_EQ(down.i16_at(8), (120 + 8) / 16);
    EXPECT_EQ(down.i16_at(10), (90 + 15) / 16);
    // The release repeats the key of its pick-up, although hand_ground_key has already moved on to
    // 2.
    EXPECT_EQ(down.u32_at(12), 1u);
    EXPECT_EQ(down.u16_at(16), hand_tile_crater);
    EXPECT_EQ(down.u8_at(18), 2);
    EXPECT_EQ(hand_held[0].kind, 0);
}

TEST_F(Hand, ACreatureBeingPickedUpCannotBeTakenAgain) {
    UnitRecord& u = w.add_unit(0, 40, 40, 2, 77);
    ASSERT_TRUE(unit_state_allowed(u.state, 29));
    press(45, 45, 1);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(order(0).kind, 1);
    EXPECT_EQ(order(0).u16_at(12), 77);
    EXPECT_EQ(order(0).u8_at(14), 1);
    // The bit is set when the order is queued, so the unit is marked before the order runs.
    EXPECT_TRUE(u.link & 0x8000);
    EXPECT_EQ(hand_held[0].kind, hand_kind_creature);
    ASSERT_EQ(markers_in(4), 1);
    EXPECT_EQ(marker_find_state_4_or_7()->sub_kind, 2);
    EXPECT_EQ(marker_find_state_4_or_7()->held, 1) << "it follows the hand";
    // Another player trying the same pogglet is refused and sends nothing.
    EXPECT_EQ(hand_pick_creature(45, 45, u, 1), 0);
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(hand_held[1].kind, 0);
    // Carried to (90, 30) and let go there: the marker's position and the
    // serial go out; the marker says so.
    FeedbackMarker* m = marker_find_state_4_or_7();
    control_current->map_x = 90;
    control_current->map_y = 30;
    marker_update_all();
    EXPECT_EQ(m->x, 90);
    // Only the left bit keeps hold: with the right button down the creature is still let go.
    press(90, 30, 2);
    ASSERT_EQ(queued(), 2);
    EXPECT_EQ(order(1).i16_at(8), 90);
    EXPECT_EQ(order(1).i16_at(10), 30);
    EXPECT_EQ(order(1).u16_at(12), 77);
    EXPECT_EQ(order(1).u8_at(14), 2);
    EXPECT_EQ(m->state, 5);
    EXPECT_EQ(m->frame, 2);
    EXPECT_EQ(m->held, 2) << "it stays where the creature goes down";
    EXPECT_EQ(hand_held[0].kind, 0);
}

TEST_F(Hand, ThingPickUpsByTypeAndOwner) {
    struct Case {
        std::uint8_t type, owner, var;
        std::uint8_t kind, state, frame;
    };
    // Kind 0 means the thing is not picked up. Type 57 is taken with owner 0, the local player,
    // and left alone with owner 1.
    const Case cases[] = {
        {73, 4, 1, hand_kind_critter, 10, 22},  {76, 4, 0, 0, 0, 0},
        {57, 0, 0, hand_kind_team_marker, 9, 89}, {57, 1, 0, 0, 0, 0},
        {60, 0, 0, hand_kind_lure, 11, 40},     {66, 4, 0, hand_kind_spreader, 12, 34},
        {53, 4, 3, hand_kind_bonus, 19, 30},    {83, 4, 2, hand_kind_piece, 13, 38},
        {86, 4, 0, hand_kind_ambient, 14, 43},  {88, 4, 0, hand_kind_leaper, 15, 44},
        {31, 4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // SetUp does not empty the pool. With each slot free again, add_thing starts from slot 0
        // and serial 900 belongs to one thing only.
        for (std::size_t i = 0; i < w.things().size(); ++i) thing_pool[i] = Thing{}, thing_pool[i].x = level_free_marker;
        Thing& t = add_thing(c.type, 64, 64, 900, c.owner);
        t.var = c.var;
        t.param = c.var;
        press(70, 70, 1);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(hand_held[0].kind, c.kind);
        if (!c.kind) {
            EXPECT_EQ(queued(), 0);
            continue;
        }
        ASSERT_EQ(queued(), 1);
        EXPECT_EQ(order(0).kind, 20);
        EXPECT_EQ(order(0).u32_at(12), 900u);
        EXPECT_EQ(t.taken, 1);
        FeedbackMarker* m = marker_find_by_key(900);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->state, c.state);
        EXPECT_EQ(m->frame, c.frame);
        EXPECT_EQ(m->held, 1);
        // Release from the marker's position; it is marked as let go.
        press(70, 70, 0);
        ASSERT_EQ(queued(), 2);
        EXPECT_EQ(order(1).kind, 20);
        // The thing's own 64 goes out, not the pointer's 70. The serial takes four bytes here, so
        // the step is at 16, where a creature order has it at 14.
        EXPECT_EQ(order(1).i16_at(8), 64);
        EXPECT_EQ(order(1).u8_at(16), 2);
        EXPECT_EQ(m->held, 2);
        EXPECT_EQ(hand_held[0].kind, 0);
    }
}

TEST_F(Hand, MinesLaidByAPlayerStayAndPairsAreTakenTogether) {
    Thing& a = add_thing(45, 64, 64, 10);
    Thing& b = add_thing(46, 80, 64, 11);
    a.heading = 1;
    b.heading = 0;
    // With var at 1 the press on this half takes nothing; the same pair can be taken once var is
    // 0.
    a.var = 1;
    press(70, 70, 1);
    EXPECT_EQ(queued(), 0);
    press(70, 70, 0);
    a.var = 0;
    // x 85 falls on the second mine, which starts at 80. One order is enough for both halves.
    press(85, 70, 1);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(a.taken, 1);
    EXPECT_EQ(b.taken, 1);
    EXPECT_EQ(hand_held[0].kind, hand_kind_mine);
}

TEST_F(Hand, ARefusedPickUpOnlyResetsTheMarker) {
    add_thing(86, 64, 64, 5);
    press(70, 70, 1);
    FeedbackMarker* m = marker_find_by_key(5);
    ASSERT_NE(m, nullptr);
    m->phase = 1;  // the order failed when it ran
    // With the phase set, letting go queues no second order; it empties the hand and turns the
    // marker to state 22.
    press(70, 70, 0);
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(m->state, 22);
    EXPECT_EQ(m->frame, 77);
    EXPECT_EQ(hand_held[0].kind, 0);
}

TEST_F(Hand, WithoutFreeMarkersPickUpAndReleaseStillGoOut) {
    // State 3 in each slot leaves no marker to hand out, so the releases below must use the
    // pointer.
    for (FeedbackMarker& m : feedback_markers) m.state = 3;
    UnitRecord& u = w.add_unit(0, 40, 40, 0, 12);
    press(45, 45, 1);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(hand_held[0].kind, hand_kind_creature);
    press(120, 110, 0);
    ASSERT_EQ(queued(), 2);
    EXPECT_EQ(order(1).i16_at(8), 120);
    EXPECT_EQ(order(1).i16_at(10), 110);
    EXPECT_EQ(order(1).u16_at(12), 12);
    EXPECT_EQ(order(1).u8_at(14), 2);
    EXPECT_EQ(hand_held[0].kind, 0);
    (void)u;
    // Ground lifted without a marker goes down at the pointer with its code.
    w.map.at(1, 1) = 1274;
    press(20, 20, 1);
    ASSERT_EQ(queued(), 3);
    EXPECT_EQ(hand_held[0].kind, hand_kind_special_tile);
    press(40, 70, 0);
    ASSERT_EQ(queued(), 4);
    // The pointer's cell is cut off, not rounded: 40 / 16 = 2 and 70 / 16 = 4, where the marker's
    // sums would give 3 and 5.
    EXPECT_EQ(order(3).i16_at(8), 40 / 16);
    EXPECT_EQ(order(3).i16_at(10), 70 / 16);
    EXPECT_EQ(order(3).u16_at(16), hand_tile_special);
}

TEST_F(Hand, AFullListRefusesPickUpsAndHoldsReleases) {
    add_thing(88, 64, 64, 5);
    press(70, 70, 1);
    ASSERT_EQ(queued(), 1);
    // The pick-up already has slot 0. The fillers carry different numbers, so no two are alike and
    // each needs its own slot.
    for (int i = 1; i < cmd_list_orders; ++i) {
        cmd_begin(4, 0);
        cmd_scratch.set_u16(8, static_cast<std::uint16_t>(i));
        cmd_queue_scratch();
    }
    ASSERT_EQ(cmd_outgoing_next, nullptr);
    press(70, 70, 0);
    EXPECT_EQ(hand_held[0].kind, hand_kind_leaper);  // waits for room
    cmd_list_clear(cmd_outgoing.data(), 1);
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    // The button was already up in the frame before, so the release is tried again on later ticks
    // and is not lost with the first one.
    press(70, 70, 0);
    EXPECT_EQ(hand_held[0].kind, 0);
    EXPECT_EQ(queued(), 1);
}

TEST_F(Hand, CoolDownCountsOnSimulationFrames) {
    control_current->hand_cooling = 1;
    control_current->hand_cooldown = 2;
    // With no step due the count stands at 2. The two calls with a step due take it to 1 and 0,
    // and the cooling flag drops only at 0.
    sim_step_due = 0;
    hand_cooldown_tick();
    EXPECT_EQ(control_current->hand_cooldown, 2);
    sim_step_due = 1;
    hand_cooldown_tick();
    EXPECT_EQ(control_current->hand_cooling, 1);
    hand_cooldown_tick();
    EXPECT_EQ(control_current->hand_cooldown, 0);
    EXPECT_EQ(control_current->hand_cooling, 0);
    // The fixture does not set this one back, so the test does.
    sim_step_due = 0;
}

}  // namespace

namespace {

TEST_F(Hand, AnEliminatedPlayerLetsGoOfWhatItHolds) {
    w.add_unit(1, 40, 40, 0, 31);
    control_table[1] = PlayerControl{};
    control_table[1].map_x = 300;
    control_table[1].map_y = 200;
    // The hand is filled directly, with the unit's serial 31 and no marker, so the release goes
    // out at player 1's pointer. The order names player 1 although the local player is 0.
    hand_held[1] = HandHeld{hand_kind_creature, 31};
    game_team_eliminate(1);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(order(0).kind, 1);
    EXPECT_EQ(order(0).player, 1);
    EXPECT_EQ(order(0).i16_at(8), 300);
    EXPECT_EQ(order(0).u8_at(14), 2);
    EXPECT_EQ(hand_held[1].kind, 0);
}

}  // namespace
