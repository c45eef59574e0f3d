// The hand's orders, the invention use and the steering order as they run on
// every machine: what each changes, what a remote sender's pointer record
// shows, and the local feedback when an order fails.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "creatures/building.h"
#include "creatures/lure.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "creatures/unit_state.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "network/cmd.h"
#include "network/cmd_exec.h"
#include "network/cmd_issue.h"
#include "network/marker.h"
#include "network/net.h"
#include "network/turn.h"
#include "support/issue_world.h"
#include "things/object.h"
#include "things/thing.h"
#include "world/map.h"

namespace {

// Each test builds a Command by hand and gives it straight to the executor of its kind, with no
// order list or turn in between. The tables reset here are globals and would otherwise carry over
// into the next test.
struct CmdHand : ::testing::Test {
    IssueWorld world{40, 30};

    void SetUp() override {
        net_local_player = 0;
        turn_period = 1;
        turn_awaited = 7;
        cmd_executors_install();
        for (int p = 0; p < 4; ++p) control_table[p] = PlayerControl{};
        for (HandHeld& h : hand_held) h = HandHeld{};
    }
    void TearDown() override {
        cmd_executors.fill(nullptr);
        lure_free_all();
        // Tests point these two tables at slots and objects on their own stack, which are gone
        // once the test body ends, so the pointers must not stay.
        invention_slot_lists.fill(nullptr);
        object_owned.fill(nullptr);
    }
    static Command make(std::uint8_t kind, std::uint8_t player) {
        Command c{};
        c.kind = kind;
        c.player = player;
        return c;
    }
    // The command is taken by value, so a test can change and run its own copy again. The kind
    // indexes the table directly and must have an executor installed.
    static void run(Command c) { cmd_executors[c.kind](c); }
    static FeedbackMarker& place_marker(std::int16_t x, std::int16_t y, std::uint8_t state, std::uint32_t key) {
        FeedbackMarker* m = marker_alloc();
        *m = FeedbackMarker{};
        m->x = x;
        m->y = y;
        m->state = state;
        m->key = key;
        return *m;
    }
    // Takes the first inactive slot of the pool. Owner 4 lies past the players 0 to 3, so a take
    // shows as a change of owner. A full pool fails the test but still returns a valid reference.
    Thing& add_thing(std::uint8_t type, std::int16_t x, std::int16_t y, std::uint32_t serial) {
        for (std::uint32_t i = 0; i < thing_capacity; ++i) {
            Thing& t = thing_pool[i];
            if (t.active) continue;
            t = Thing{};
            t.active = 1;
            t.type = type;
            t.x = x;
            t.y = y;
            t.owner = 4;
            t.serial = serial;
            return t;
        }
        ADD_FAILURE() << "no free thing";
        return thing_pool[0];
    }
    static void set_tile(int cx, int cy, std::uint16_t tile) {
        map_cells[map_row_offsets[static_cast<std::size_t>(cy)] + cx] = tile;
    }
    static std::uint16_t tile(int cx, int cy) { return map_cells[map_row_offsets[static_cast<std::size_t>(cy)] + cx]; }
    // An order of kind 1 holds x at byte 8, y at 10, a 16-bit serial at 12 and the operation at
    // 14: 1 picks up, 2 puts down.
    static Command hand(std::uint8_t player, std::int16_t x, std::int16_t y, std::uint16_t serial, std::uint8_t op) {
        Command c = make(1, player);
        c.set_i16(8, x);
        c.set_i16(10, y);
        c.set_u16(12, serial);
        c.set_u8(14, op);
        return c;
    }
};

TEST_F(CmdHand, ACreatureIsPickedUpAndPutIntoAnOwnBuilding) {
    UnitRecord& u = world.add_unit(0, 100, 100, 2, 41);
    ASSERT_TRUE(unit_state_allowed(0, 6));
    place_marker(100, 100, 4, 41);
    run(hand(0, 100, 100, 41, 1));
    EXPECT_EQ(u.state, 6);
    EXPECT_NE(u.link & unit_pickup_pending, 0);
    EXPECT_EQ(marker_remote_pointers[0].state, marker_free_state) << "no record of the local player's own hand";

    Building& b = world.add_building(10, 10, 0, 0);
    b.capacity = 10;
    // The foot point is (168, 165), which is cell (10, 10) at 16 pixels a cell. The order's own y
    // of 150 would give row 9, above the building.
    place_marker(160, 150, 5, 41);
    // The foot point (x + 8, y + 15) lands on the building's cells.
    run(hand(0, 160, 150, 41, 2));
    EXPECT_EQ(b.inside[2], 1);
    EXPECT_EQ(cmd_find_unit(41, 0), nullptr) << "the creature went in";
    EXPECT_EQ(marker_find_state(5), nullptr);
}

TEST_F(CmdHand, ARemoteHandShowsWhatItHoldsAndLetsGoOnTheGround) {
    UnitRecord& u = world.add_unit(1, 200, 120, 3, 52);
    // Player 1 is not the local player, so its pointer record is filled: the key is the creature's
    // serial and sub_kind its type.
    run(hand(1, 200, 120, 52, 1));
    const FeedbackMarker& r = marker_remote_pointers[1];
    EXPECT_EQ(r.state, 4);
    EXPECT_EQ(r.frame, 97);
    EXPECT_EQ(r.key, 52u);
    EXPECT_EQ(r.sub_kind, 3);
    EXPECT_EQ(r.held, 1);
    run(hand(1, 300, 60, 52, 2));
    // No building stands here, so the creature is set down at the order's exact position and its
    // pending pick-up flag is cleared.
    EXPECT_EQ(u.x, 300);
    EXPECT_EQ(u.y, 60);
    EXPECT_EQ(u.link & unit_pickup_pending, 0);
    EXPECT_EQ(marker_remote_pointers[1].state, marker_free_state);
}

TEST_F(CmdHand, FailedHandOrdersShowTheirRefusalLocally) {
    struct Case {
        const char* name;
        std::uint8_t state, op;
        std::uint8_t after;
    };
    // Nobody has serial 99: the pick-up marker refuses (4 -> 7), so does the
    // put-down's (5 -> 6).
    const Case cases[] = {{"pick-up", 4, 1, 7}, {"put-down", 5, 2, 6}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Both cases use the same position and serial, so the marker of the case before must be
        // gone or the order could find the wrong one.
        marker_reset();
        FeedbackMarker& m = place_marker(50, 50, k.state, 99);
        run(hand(0, 50, 50, 99, k.op));
        EXPECT_EQ(m.state, k.after);
        EXPECT_EQ(m.phase, 1);
        EXPECT_EQ(m.counter, 0);
    }
    // Another team's creature is not the sender's to take.
    UnitRecord& other = world.add_unit(1, 80, 80, 0, 77);
    run(hand(0, 80, 80, 77, 1));
    EXPECT_EQ(other.state, 0);
}

TEST_F(CmdHand, AThingIsTakenFrozenAndReleasedWhereTheHandLetsGo) {
    Thing& lure = add_thing(60, 64, 64, 900);
    lure.heading = 64;
    // Kind 20 carries a 32-bit serial at byte 12, which moves the operation to byte 16: 1 takes, 2
    // releases.
    Command take = make(20, 1);
    take.set_i16(8, 64);
    take.set_i16(10, 64);
    take.set_u32(12, 900);
    take.set_u8(16, 1);
    run(take);
    // A taken thing becomes type 82 and keeps its real type in saved_type. Release needs that
    // value to turn it back into 60.
    EXPECT_EQ(lure.type, 82);
    EXPECT_EQ(lure.saved_type, 60);
    EXPECT_EQ(lure.taken, 1);
    EXPECT_EQ(lure.owner, 1);
    EXPECT_EQ(marker_remote_pointers[1].state, 11) << "the lure object's look";
    EXPECT_EQ(marker_remote_pointers[1].frame, 40);
    // Taken once, it is not taken again.
    run(take);
    EXPECT_EQ(lure.saved_type, 60);

    Command release = take;
    release.set_i16(8, 200);
    release.set_i16(10, 150);
    release.set_u8(16, 2);
    run(release);
    EXPECT_EQ(lure.type, 60);
    EXPECT_EQ(lure.taken, 0);
    EXPECT_EQ(lure.x, 200);
    EXPECT_EQ(lure.heading, lure.y) << "its rest point is where it was put";
    EXPECT_EQ(marker_remote_pointers[1].state, marker_free_state);
}

TEST_F(CmdHand, AMineComesOffTheHandWithItsPartner) {
    Thing& a = add_thing(45, 96, 96, 500);
    Thing& b = add_thing(46, 112, 96, 501);
    // Each of the pair holds the other's index in thing_pool in its heading. The take names only
    // serial 500, yet both must freeze through this link.
    a.heading = static_cast<std::int16_t>(&b - thing_pool);
    b.heading = static_cast<std::int16_t>(&a - thing_pool);
    Command take = make(20, 0);
    take.set_u32(12, 500);
    take.set_u8(16, 1);
    run(take);
    EXPECT_EQ(a.type, 82);
    EXPECT_EQ(b.type, 82);
    Command release = take;
    release.set_i16(8, 300);
    release.set_i16(10, 200);
    release.set_u8(16, 2);
    run(release);
    // The whole pool is searched, not just the two slots, so a thing left frozen anywhere in it is
    // found.
    for (std::uint32_t i = 0; i < thing_capacity; ++i)
        if (thing_pool[i].active) {
            EXPECT_NE(thing_pool[i].type, 82) << "thing " << i << " left frozen";
        }
}

TEST_F(CmdHand, ANothingTakenRefusalEmptiesTheHandWhereTheStateHasNoRefusal) {
    // State 9 (a team marker held) has no refusal state: the marker goes and
    // the hand is emptied.
    place_marker(10, 10, 9, 321);
    hand_held[0] = HandHeld{hand_kind_team_marker, 321};
    Command take = make(20, 0);
    take.set_u32(12, 321);
    take.set_u8(16, 1);
    // No thing has serial 321, so the take fails.
    run(take);
    EXPECT_EQ(marker_find_by_key(321), nullptr);
    EXPECT_EQ(hand_held[0].kind, 0);
    // State 10 (a critter) refuses with state 23 and keeps the hand.
    FeedbackMarker& m = place_marker(10, 10, 10, 322);
    hand_held[0] = HandHeld{hand_kind_critter, 322};
    take.set_u32(12, 322);
    run(take);
    EXPECT_EQ(m.state, 23);
    EXPECT_EQ(hand_held[0].kind, hand_kind_critter);
}

// The first number of a case is the kind asked for, the second the tile lying in the cell. A lift
// leaves tile 4 behind and shows state 16 for kind 1219 and 18 for the others; a refusal changes
// neither tile nor record.
TEST_F(CmdHand, GroundIsLiftedOnlyFromTheTilesItsKindAccepts) {
    struct Case {
        const char* name;
        std::uint16_t kind, tile;
        bool taken;
    };
    const Case cases[] = {
        {"crater from its lifted tile", 1219, 1218, true},  {"crater from a crater", 1219, 1219, true},
        {"crater not from 1199", 1219, 1199, false},        {"1199 from 1274", 1199, 1274, true},
        {"1275 from 1199", 1275, 1199, true},               {"1199 not from a crater", 1199, 1219, false},
        {"nothing from plain ground", 1199, 4, false},      {"an unknown kind takes nothing", 4, 1218, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        set_tile(6, 5, k.tile);
        Command c = make(21, 1);
        // Kind 21 gives its place in cells, not pixels, with the ground kind at byte 16 and the
        // operation at byte 18.
        c.set_i16(8, 6);
        c.set_i16(10, 5);
        c.set_u16(16, k.kind);
        c.set_u8(18, 1);
        marker_remote_pointers[1] = FeedbackMarker{};
        run(c);
        EXPECT_EQ(tile(6, 5), k.taken ? 4 : k.tile);
        EXPECT_EQ(marker_remote_pointers[1].state, k.taken ? (k.kind == 1219 ? 16 : 18) : marker_free_state);
    }
}

TEST_F(CmdHand, ARefusedTileLiftRunsItsRefusalAndACellOffTheMapIsRefused) {
    set_tile(3, 3, 0);
    FeedbackMarker& m = place_marker(48, 48, 18, 12);
    Command c = make(21, 0);
    c.set_i16(8, 3);
    c.set_i16(10, 3);
    c.set_u32(12, 12);
    c.set_u16(16, 1199);
    c.set_u8(18, 1);
    run(c);
    EXPECT_EQ(m.state, 21);
    EXPECT_EQ(m.phase, 1);

    const std::uint32_t refused = cmd_refused_count;
    // The product is 33600, above the int16 limit of 32767, so the cell has to be checked before
    // it is turned into pixels. This order and the one at -1 each add one to the refused count.
    c.set_i16(8, 2100);  // 2100 x 16 overflows an int16
    run(c);
    c.set_i16(8, -1);
    run(c);
    EXPECT_EQ(cmd_refused_count, refused + 2);
}

// The order names the invention's kind, not its slot, and the sender's list is searched for it. A
// charge of 16 at 8 per use pays for two uses: 16, 8, 0. The third is refused.
TEST_F(CmdHand, AnInventionUseIsPaidFromTheSendersReadySlot) {
    std::array<std::array<InventionSlot, invention_slot_count>, 2> lists{};
    invention_slot_lists[0] = lists[0].data();
    invention_slot_lists[1] = lists[1].data();
    InventionSlot& s = lists[1][2];
    s.state = 1;
    s.kind = 9;
    s.ready = 1;
    s.charge = 16;
    s.charge_per_use = 8;
    s.target = 100;
    invention_listed[1][9] = 1;
    Command c = make(0, 1);
    c.set_i16(8, 100);
    c.set_i16(10, 90);
    c.set_u8(14, 9);
    net_local_player = 1;
    place_marker(100, 90, 0, 0);
    run(c);
    EXPECT_EQ(marker_find_state(0), nullptr) << "the use point's marker is taken";
    EXPECT_EQ(s.charge, 8);
    EXPECT_EQ(s.ready, 1);
    EXPECT_EQ(lists[0][2].charge, 0) << "another team's slots are untouched";
    run(c);
    EXPECT_EQ(s.charge, 0);
    EXPECT_EQ(s.ready, 0) << "the last charge empties the slot";
    // Now nothing of kind 9 is ready: the use is refused and pays nothing.
    const std::uint32_t refused = cmd_refused_count;
    run(c);
    EXPECT_EQ(cmd_refused_count, refused + 1);
    // TearDown does not clear this table, so the entry is taken back here.
    invention_listed[1][9] = 0;
}

// Orders that count are limited to turn_period per awaited turn, and each one that counts raises
// the throttle by one here. The aim is far ahead of a machine already facing right, so no turning
// gets in the way.
TEST_F(CmdHand, AFlyingMachineIsSteeredOncePerStep) {
    SpecialObject machine{};
    machine.active = 1;
    machine.kind = object_kind_flying;
    machine.x = 100;
    machine.y = 100;
    machine.heading = 90;  // facing right
    object_owned[0] = &machine;
    control_table[0].steer_active = 1;
    control_table[0].steer_kind = 2;
    Command c = make(27, 0);
    c.set_i16(8, 500);  // far to the right: straight on, speed up
    c.set_i16(10, 116);
    c.set_u32(12, 32);
    run(c);
    run(c);
    run(c);
    EXPECT_EQ(machine.throttle, 1) << "three orders in one turn of one step";
    EXPECT_EQ(machine.aim_x, 500);
    // A new awaited turn starts the count afresh, so one more order is accepted.
    ++turn_awaited;
    run(c);
    EXPECT_EQ(machine.throttle, 2);
    // With four steps a turn, four orders count.
    turn_period = 4;
    ++turn_awaited;
    // Four of the six orders count, which takes the throttle from 2 to 6.
    for (int i = 0; i < 6; ++i) run(c);
    EXPECT_EQ(machine.throttle, 6);
    turn_period = 1;
}

}  // namespace

namespace {

// No fixture stands behind this test, so it sets up the order list, the player count and the
// executors itself and puts them back at the end.
TEST(TurnPeriodOrder, OnlyAPeriodOf16To4096IsSentAndItsTurnSetsIt) {
    cmd_list_clear(cmd_outgoing.data(), 1);
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    net_local_player = 0;
    level_player_count = 2;
    cmd_executors_install();
    // The values 15 and 4097 lie just outside the range at either end. None of the four may queue
    // anything, so the first slot stays empty.
    for (const std::int16_t bad : {0, 15, 4097, -16}) cmd_issue_turn_period(bad);
    EXPECT_EQ(cmd_outgoing[0].kind, cmd_kind_empty);
    cmd_issue_turn_period(32);
    ASSERT_EQ(cmd_outgoing[0].kind, 17);
    EXPECT_EQ(cmd_outgoing[0].i16_at(8), 32);
    // The period travels in the order at byte 8, and running the order sets turn_period on the
    // machine that runs it.
    cmd_executors[17](cmd_outgoing[0]);
    EXPECT_EQ(turn_period, 32);

    struct Setting {
        const char* value;
        std::int16_t period;
    };
    // The setting keeps the same lower limit as the order. A value out of range gives 0, and so
    // does 32x, which is not read as 32.
    for (const Setting& s : {Setting{"64", 64}, Setting{"16", 16}, Setting{"15", 0}, Setting{"5000", 0},
                             Setting{"32x", 0}, Setting{"", 0}}) {
        setenv("POGGLETS_TURN_PERIOD", s.value, 1);
        EXPECT_EQ(cmd_turn_period_setting(), s.period) << s.value;
    }
    // The variable belongs to the whole process and would reach later tests. Without it the
    // setting reads 0, the same as for a refused value.
    unsetenv("POGGLETS_TURN_PERIOD");
    EXPECT_EQ(cmd_turn_period_setting(), 0);
    turn_period = 1;
    level_player_count = 0;
    cmd_executors.fill(nullptr);
    cmd_list_clear(cmd_outgoing.data(), 1);
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
}

}  // namespace
