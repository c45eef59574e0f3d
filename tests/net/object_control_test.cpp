// The local player's buttons while steering a special object in the network
// edition: the bomb order and its refusals, leaving, and the ground mover's
// button edges.
#include "things/object_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "interface/advisor.h"
#include "network/cmd.h"
#include "support/issue_world.h"
#include "things/object.h"
#include "world/level.h"
#include "world/stats.h"

namespace {

// Player 0 steers a flying machine with every condition for a bomb met; each test then takes one
// away or changes the buttons. The state lives in globals, so SetUp sets it afresh and TearDown
// clears what could reach later tests.
struct Steering : ::testing::Test {
    IssueWorld world{40, 30};
    std::vector<SpecialObject> pool = std::vector<SpecialObject>(5);
    SpecialObject* machine = nullptr;

    void SetUp() override {
        // Each record is reset first and marked free second; the other way round the reset would
        // wipe the mark.
        for (SpecialObject& o : pool) o = SpecialObject{}, o.x = level_free_marker;
        object_pool = pool.data();
        object_max = 4;
        object_owned.fill(nullptr);
        object_serial_next = 40;
        // A latch left set by an earlier test would swallow the first press of this one.
        object_fire_latch = object_edge_latch = 0;
        machine = object_create_flying(100, 100, 0);
        machine->state = object_state_flying;
        object_owned[0] = machine;
        machine->owner = machine->driver = 0;
        level_settings.put_u16(lsd::bomb_cost, 100);
        stats_value_c[0] = 500;
        player_stats[0] = PlayerStats{};
        player_stats[0].occupied[3][2] = 1;  // a soldier in a type-3 building
        cmd_list_clear(cmd_outgoing.data(), 1);
        // The position for the next order is worked out from the list, so this has to follow the
        // clearing.
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        msg_enabled[0] = 1;
        msg_text[0] = 0;
    }
    void TearDown() override {
        // The pool belongs to the fixture and goes away with it; the global pointer must not
        // outlive it.
        object_pool = nullptr;
        object_max = 0;
        object_owned.fill(nullptr);
        stats_value_c[0] = 0;
        player_stats[0] = PlayerStats{};
        cmd_list_clear(cmd_outgoing.data(), 1);
    }
    static int queued(int kind) {
        int n = 0;
        for (int i = 0; i < cmd_list_orders; ++i) n += cmd_outgoing[static_cast<std::size_t>(i)].kind == kind;
        return n;
    }
    // Gives null when no such order is queued, so the tests assert queued() before they use the
    // result.
    static const Command* first(int kind) {
        for (int i = 0; i < cmd_list_orders; ++i)
            if (cmd_outgoing[static_cast<std::size_t>(i)].kind == kind) return &cmd_outgoing[static_cast<std::size_t>(i)];
        return nullptr;
    }
    // One control pass with the given buttons down: 1 is left, 2 is right, 0 lets go. Two calls
    // with the same value act as a button held.
    void press(std::uint16_t buttons) {
        world.point(0, 0, buttons);
        object_control_owned();
    }
};

TEST_F(Steering, ARightPressDropsOneBombWithTheMachinesSerial) {
    press(2);
    ASSERT_EQ(queued(28), 1);
    EXPECT_EQ(first(28)->u32_at(8), machine->serial);
    EXPECT_EQ(first(28)->player, 0);
    press(2);  // held: the latch keeps it to one
    EXPECT_EQ(queued(28), 1);
    press(0);
    press(2);
    EXPECT_EQ(queued(28), 2);
    EXPECT_EQ(msg_text[0], 0);
}

TEST_F(Steering, ABombIsRefusedWithoutTheCostOrASoldierOutsideATimedChallenge) {
    struct Case {
        const char* what;
        std::int32_t value_c;
        std::uint8_t soldiers;
        std::uint8_t challenge;
        int bombs;
    };
    const Case cases[] = {
        {"enough, with a soldier", 100, 1, 0, 1},
        {"below the cost", 99, 1, 0, 0},
        {"no soldier", 500, 0, 0, 0},
        {"no soldier in a timed challenge", 500, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one fixture and none lets the button go, so the orders, the latch and the
        // message are cleared by hand before each.
        cmd_list_clear(cmd_outgoing.data(), 1);
        object_fire_latch = 0;
        msg_text[0] = 0;
        stats_value_c[0] = c.value_c;
        // Empties the soldier's place from SetUp and uses a type-4 building instead, so the row's
        // own number decides. 100 against a cost of 100 is enough, 99 is not.
        player_stats[0].occupied[3][2] = 0;
        player_stats[0].occupied[4][2] = c.soldiers;
        level_settings.put_u8(lsd::challenge, c.challenge);
        press(2);
        EXPECT_EQ(queued(28), c.bombs);
        EXPECT_EQ(msg_text[0], c.bombs ? 0 : 44);
    }
    // SetUp does not set this value, so the last row's 1 would carry over into later tests.
    level_settings.put_u8(lsd::challenge, 0);
}

TEST_F(Steering, AMachineNotFlyingSaysSoAndDropsNothing) {
    machine->state = object_state_take_off;
    press(2);
    EXPECT_EQ(queued(28), 0);
    EXPECT_EQ(msg_text[0], 51);
    msg_text[0] = 0;
    // With messages switched off, the refusal leaves no text.
    msg_enabled[0] = 0;
    press(2);
    EXPECT_EQ(msg_text[0], 0);
}

TEST_F(Steering, ALeftClickLeavesTheObjectOnce) {
    press(1);
    press(1);
    ASSERT_EQ(queued(26), 1);
    EXPECT_EQ(first(26)->u32_at(8), machine->serial);
    EXPECT_EQ(queued(28), 0);
}

TEST_F(Steering, TheGroundMoversRightPressOnlyTakesItsLatch) {
    SpecialObject* mover = object_create_ground(200, 200, 0);
    ASSERT_NE(mover, nullptr);
    object_owned[0] = mover;
    world.point(0, 0, 2);
    // Called directly, not through press(), to test the button edges apart from the rest of the
    // control pass.
    object_button_edge();
    EXPECT_EQ(object_edge_latch, 1);
    EXPECT_EQ(queued(26), 0);
    world.point(0, 0, 0);
    object_button_edge();
    // Letting go frees the latch; the left press that follows then counts as a new edge and queues
    // the order to leave.
    EXPECT_EQ(object_edge_latch, 0);
    world.point(0, 0, 1);
    object_button_edge();
    ASSERT_EQ(queued(26), 1);
    EXPECT_EQ(first(26)->u32_at(8), mover->serial);
}

}  // namespace
