// What the world knows of a team's pointer and order rectangle comes from the
// team's orders alone, so that the ordered pogglets hover alike on every
// machine, whatever the machine's own control rows hold.
#include <gtest/gtest.h>

#include <cstdint>

#include "creatures/unit.h"
#include "creatures/unit_flight.h"
#include "interface/control.h"
#include "interface/pointer.h"
#include "network/cmd.h"
#include "network/cmd_exec.h"
#include "network/net.h"
#include "support/issue_world.h"
#include "world/stats.h"

namespace {

// Packs the corners just as they are given, without sorting. The tests pass the larger corner
// first, so the ordering seen in control_world has to come from the executor of kind 8.
Command rect_order(std::uint8_t player, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    Command c{};
    c.kind = 8;
    c.player = player;
    c.set_i16(8, x1);
    c.set_i16(10, y1);
    c.set_i16(12, x2);
    c.set_i16(14, y2);
    return c;
}

// The map position goes at offsets 16 and 18, behind a fixed 640 by 480 at 12 and 14.
Command view_order(std::uint8_t player, std::int16_t map_x, std::int16_t map_y) {
    Command c{};
    c.kind = 34;
    c.player = player;
    c.set_i16(12, 640);
    c.set_i16(14, 480);
    c.set_i16(16, map_x);
    c.set_i16(18, map_y);
    return c;
}

struct Flight {
    std::int16_t x, y, frame;
    std::int8_t altitude;
};

// Team 1's pogglet ordered by the rectangle and flown for 80 ticks, with
// the machine's control row of team 1 holding something else.
Flight fly(std::uint8_t local_player, std::int16_t row_map_x, std::int16_t row_rect_x2) {
    IssueWorld w{40, 30};
    cmd_executors_install();
    net_local_player = local_player;
    control_world_reset();
    UnitRecord& u = w.add_unit(1, 160, 160, 1);
    u.health = 10;
    Command order = rect_order(1, 200, 210, 120, 130);
    cmd_executors[8](order);
    Command view = view_order(1, 400, 100);
    cmd_executors[34](view);
    // Filled after both orders have run, so nothing they may write to these fields survives. A
    // flight that read the row instead of control_world could then differ between two calls with
    // different arguments.
    PlayerControl& row = control_table[1];
    row.map_x = row_map_x;
    row.map_y = 20;
    row.order_x1 = 0;
    row.order_y1 = 0;
    row.order_x2 = row_rect_x2;
    row.order_y2 = 600;
    EXPECT_EQ(u.state, 28);
    for (int t = 0; t < 80; ++t) {
        unit_current = &u;
        unit_move_to_target();
    }
    // The values are copied out because u refers into w, which ends with this function.
    const Flight f{u.x, u.y, u.frame, u.altitude};
    unit_current = nullptr;
    // The executor table, the control row and the local player are globals, so they are put back
    // for the tests that follow.
    cmd_executors.fill(nullptr);
    control_table[1] = PlayerControl{};
    net_local_player = 0;
    return f;
}

TEST(ControlWorld, OrderedPoggletsHoverByTheOrdersNotTheMachinesRows) {
    // With local 1 the ordered team is the machine's own, with local 0 it is another machine's.
    // The flights a and b must agree in both cases.
    for (std::uint8_t local : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(int{local});
        const Flight a = fly(local, 400, 200);
        const Flight b = fly(local, 10, 600);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.frame, b.frame);
        EXPECT_EQ(a.altitude, b.altitude);
        // Risen, and inside the ordered rectangle.
        EXPECT_GE(a.altitude, 32);
        // The order ran from x 200 back to 120, so with the 16 pixels added, u.x may lie from 104
        // to 183.
        EXPECT_GE(a.x + 16, 120);
        EXPECT_LT(a.x + 16, 200);
    }
}

TEST(ControlWorld, TheOrdersSetTheCopyOfTheirSenderOnEveryMachine) {
    IssueWorld w{40, 30};
    cmd_executors_install();
    control_world_reset();
    net_local_player = 0;
    Command own = view_order(0, 33, 44);
    cmd_executors[34](own);
    Command other = view_order(1, 55, 66);
    cmd_executors[34](other);
    EXPECT_EQ(control_world[0].map_x, 33);
    EXPECT_EQ(control_world[0].map_y, 44);
    EXPECT_EQ(control_world[1].map_x, 55);
    EXPECT_EQ(control_world[1].map_y, 66);
    // Player 0 is the local player here, yet its order must leave its control_table row untouched.
    EXPECT_EQ(control_table[0].map_x, 0) << "the local row is the machine's own";
    Command rect = rect_order(1, 90, 80, 10, 20);
    cmd_executors[8](rect);
    // The corners (90, 80) and (10, 20) arrive swapped and are stored with the smaller x and y
    // first.
    EXPECT_EQ(control_world[1].order_x1, 10);
    EXPECT_EQ(control_world[1].order_y1, 20);
    EXPECT_EQ(control_world[1].order_x2, 90);
    EXPECT_EQ(control_world[1].order_y2, 80);
    control_world_reset();
    EXPECT_EQ(control_world[1].order_x2, 0);
    cmd_executors.fill(nullptr);
}

}  // namespace
