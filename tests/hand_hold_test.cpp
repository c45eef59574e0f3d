// Where the hand draws what it holds: the offset by thing type, and that a
// held thing's own held form stands at the same place under the pointer.
#include <gtest/gtest.h>

#include <cstdint>

#include "interface/hand.h"
#include "support/issue_world.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_update.h"

namespace {

struct Held {
    std::uint8_t type;
    std::uint8_t var;    // a bonus's sub-type
    std::uint8_t param;  // a critter's variant
    std::uint8_t held_type;  // its form while held
};

// Runs the handler of a thing of held_type lying somewhere else and returns
// where it moved relative to the pointer.
void held_form_offset(const Held& h, int& dx, int& dy) {
    IssueWorld w{16, 16};
    object_pool = nullptr;
    control_current->map_x = 120;
    control_current->map_y = 90;
    Thing& t = thing_pool[0];
    t = Thing{};
    t.active = 1;
    t.type = h.held_type;
    t.var = h.var;
    t.param = h.param;
    t.owner = 0;
    t.x = 10;
    t.y = 10;
    t.altitude = -64;
    t.frame_index = 1;
    thing_current = &t;
    thing_dispatch();
    dx = t.x - control_current->map_x;
    dy = t.y - control_current->map_y;
    thing_current = nullptr;
}

TEST(HandHoldOffset, EachHeldKindIsDrawnWhereItsHeldFormStands) {
    const Held cases[] = {
        {45, 0, 0, 47}, {46, 0, 0, 47}, {22, 0, 0, 54}, {22, 3, 0, 54}, {53, 2, 0, 54},
        {57, 0, 0, 58}, {60, 0, 0, 61}, {65, 0, 0, 69}, {68, 0, 0, 69}, {73, 0, 0, 76},
        {73, 0, 1, 76}, {75, 0, 1, 76}, {80, 0, 0, 76},
    };
    for (const Held& h : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int{h.type} << " var " << int{h.var} << " variant "
                                        << int{h.param});
        Thing t{};
        t.type = h.type;
        t.var = h.var;
        t.param = h.param;
        int dx = 99, dy = 99;
        ASSERT_EQ(hand_hold_offset(t, dx, dy), 1);
        int fx = 0, fy = 0;
        held_form_offset(h, fx, fy);
        EXPECT_EQ(dx, fx);
        EXPECT_EQ(dy, fy);
        // Up and left of the pointer, under the closed hand's grip.
        EXPECT_LT(dx, 0);
        EXPECT_LT(dy, 0);
    }
}

TEST(HandHoldOffset, TheTwoCritterVariantsAreHeldApart) {
    Thing a{}, b{};
    a.type = b.type = 74;
    b.param = 1;
    int ax = 0, ay = 0, bx = 0, by = 0;
    hand_hold_offset(a, ax, ay);
    hand_hold_offset(b, bx, by);
    EXPECT_NE(std::pair(ax, ay), std::pair(bx, by));
}

TEST(HandHoldOffset, AnyOtherTypeHasNoOffset) {
    for (int type : {0, 21, 23, 39, 44, 47, 54, 58, 61, 69, 76, 81, 83, 86, 88, 90}) {
        Thing t{};
        t.type = static_cast<std::uint8_t>(type);
        int dx = 7, dy = 7;
        EXPECT_EQ(hand_hold_offset(t, dx, dy), 0) << type;
        EXPECT_EQ(dx, 0) << type;
        EXPECT_EQ(dy, 0) << type;
    }
}

}  // namespace
