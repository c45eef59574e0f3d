/*
 * Runs building_tick on one building of player 0 and checks when a birth is queued in cmd_outgoing
 * and what that order carries. The fixture owns the world and clears the outgoing list before and
 * after each test, since the list is global. The tests fill the building, run a number of ticks,
 * then read its output and count the kind 13 orders.
 */
#include <gtest/gtest.h>

#include "creatures/building.h"
#include "creatures/building_tick.h"
#include "network/cmd.h"
#include "network/net.h"
#include "support/issue_world.h"
#include "world/tick.h"

namespace {

// Breeding on the owner's machine: the births travel as orders of kind 13.
struct BuildingOutput : ::testing::Test {
    IssueWorld world{40, 30};
    Building* b = nullptr;

    void SetUp() override {
        sim_step_due = 0xFF;
        game_alt_mode = 0;
        net_local_player = 0;
        cmd_list_clear(cmd_outgoing.data(), 1);
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        cmd_bscreen_open.fill(0);
        Building& r = world.add_building(15, 12, 0, building_state_building);
        r.type = 0;
        r.capacity = 10;
        r.output_period = 4;
        r.target_type = 1;
        b = &r;
    }
    void TearDown() override {
        cmd_list_clear(cmd_outgoing.data(), 1);
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            // building_tick takes no argument and works on the building this global names, so it
            // is set before each call.
            building_current = b;
            building_tick();
        }
    }
    int queued() const {
        int n = 0;
        for (const Command& c : cmd_outgoing) n += c.kind == 13;
        return n;
    }
};

// Every fourth tick adds one point per breeder: 319 ticks give 79 x 10 = 790, and tick 320 reaches
// 800, which queues the birth and empties output.
TEST_F(BuildingOutput, TenBreedersAnnounceABirthEvery320Ticks) {
    b->inside[0] = 10;
    ticks(319);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(b->output, 790);
    ticks(1);
    ASSERT_EQ(queued(), 1);
    const Command& c = cmd_outgoing[0];
    EXPECT_EQ(c.player, 0);
    EXPECT_EQ(c.i16_at(8), 16 * 16);
    EXPECT_EQ(c.i16_at(10), 13 * 16);
    // Byte 12 counts the births in the order.
    EXPECT_EQ(c.u8_at(12), 1);
    EXPECT_EQ(b->output, 0);
    ticks(320);  // an equal order still queued takes the second birth
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(cmd_outgoing[0].u8_at(12), 2);
}

TEST_F(BuildingOutput, TwentyFiveBreedersCountAsTwenty) {
    b->inside[0] = 25;
    b->capacity = 30;
    ticks(4);
    EXPECT_EQ(b->output, 20);
}

TEST_F(BuildingOutput, AFullOrderListLosesTheBirth) {
    b->inside[0] = 10;
    for (int i = 0; i < cmd_list_orders; ++i) cmd_outgoing[static_cast<std::size_t>(i)].kind = 2;
    cmd_outgoing_next = nullptr;
    ticks(320);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(b->output, 0);  // the threshold is taken all the same
}

// With a period of 1, 80 ticks are enough for 800. Only the birth on the owner's machine uses up
// outputs_left, and at zero the period returns to 4.
TEST_F(BuildingOutput, OnlyTheOwnersMachineAnnouncesAndOutputsLeftRunDown) {
    b->inside[0] = 10;
    b->output_period = 1;
    b->outputs_left = 1;
    net_local_player = 1;
    ticks(80);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(b->output_period, 1);
    net_local_player = 0;
    ticks(80);
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(b->output_period, 4);
    EXPECT_EQ(b->outputs_left, 0);
}

TEST_F(BuildingOutput, DamageAndAnOpenScreenWithoutBuildersStopBreeding) {
    b->inside[0] = 10;
    b->damaged = 1;
    ticks(400);
    EXPECT_EQ(b->output, 0);
    EXPECT_EQ(queued(), 0);
    b->damaged = 0;
    cmd_bscreen_open[0] = 1;  // the owner's screen, as every machine knows it
    cmd_bscreen_cell_x[0] = 15;
    cmd_bscreen_cell_y[0] = 12;
    ticks(8);
    EXPECT_EQ(b->output, 0);
    b->inside[1] = 1;  // a builder inside keeps it breeding
    // Eight ticks give two additions of 10; the builder itself adds nothing.
    ticks(8);
    EXPECT_EQ(b->output, 20);
    cmd_bscreen_open[0] = 0;
}

}  // namespace
