/*
 * Drives the order and class rectangles from press to release by setting the pointer by hand, then
 * reads back what they left in the control record, the outgoing command list, the feedback markers
 * and the screen. An order rectangle takes two steps, a drag that queues its corners and a later
 * click that queues its target, while a class rectangle is finished by its drag alone. The tests
 * share global state, so the fixture empties the command list and the markers before and after
 * each one.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "interface/orderrect.h"
#include "network/cmd.h"
#include "network/marker.h"
#include "network/turn.h"
#include "support/issue_world.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

class OrderRect : public ::testing::Test {
protected:
    IssueWorld w{16, 16};
    // The next free record has to be looked up again after the list is cleared, since
    // cmd_outgoing_next is a stored pointer. Tick 5 with a period of 4 lies one past a multiple of
    // the period, which matches the sub_turn of 1 expected in the drag test.
    void SetUp() override {
        cmd_list_clear(cmd_outgoing.data(), 1);
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        feedback_markers.fill(FeedbackMarker{});
        turn_period = 4;
        game_tick_count = 5;
    }
    void TearDown() override {
        cmd_list_clear(cmd_outgoing.data(), 1);
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        feedback_markers.fill(FeedbackMarker{});
        turn_period = 1;
        game_tick_count = 0;
    }
    // Ends when cmd_outgoing_next becomes null, so it relies on each queued command moving that
    // pointer on. Kind 4 is none of the kinds that rectangles send, which lets a test see that no
    // record was replaced.
    static void fill_list() {
        while (cmd_outgoing_next) {
            cmd_begin(4, 1);
            cmd_scratch.set_u16(8, static_cast<std::uint16_t>(cmd_outgoing_count));
            cmd_queue_scratch();
        }
    }
    static int markers_in(std::uint8_t state) {
        int n = 0;
        for (const FeedbackMarker& m : feedback_markers) n += m.state == state;
        return n;
    }
};

TEST_F(OrderRect, CornersAreSortedAndAtLeastOnePixel) {
    struct Case {
        std::int16_t sx, sy, px, py, x1, y1, x2, y2;
    };
    // A drag up and to the left, one down and to the right, and a press without movement. The last
    // would give an empty rectangle, so its far corner is moved one pixel: 33, 44 becomes 34, 45.
    const Case cases[] = {
        {50, 40, 20, 10, 20, 10, 50, 40},
        {20, 10, 50, 40, 20, 10, 50, 40},
        {33, 44, 33, 44, 33, 44, 34, 45},
    };
    for (const Case& c : cases) {
        w.point(c.sx, c.sy, 1);
        orderrect_start();
        // An end of -1 marks a rectangle that is still being dragged.
        EXPECT_EQ(control_current->order_end_x, -1);
        EXPECT_EQ(control_current->order_active, 1);
        w.point(c.px, c.py, 1);
        orderrect_normalise();
        EXPECT_EQ(control_current->order_x1, c.x1);
        EXPECT_EQ(control_current->order_y1, c.y1);
        EXPECT_EQ(control_current->order_x2, c.x2);
        EXPECT_EQ(control_current->order_y2, c.y2);
        w.point(c.sx, c.sy, 1);
        orderrect_class_start();
        w.point(c.px, c.py, 1);
        orderrect_class_normalise();
        EXPECT_EQ(control_current->class_x1, c.x1);
        EXPECT_EQ(control_current->class_y2, c.y2);
    }
}

TEST_F(OrderRect, DragThenTargetClickSendsRectangleAndPointWithMarker) {
    PlayerControl& c = *control_current;
    w.point(50, 40, 1);
    orderrect_start();
    // With the latch set and the button down the drag is still going on, so the release call must
    // queue nothing.
    c.click_latch = 1;
    w.point(20, 10, 1);
    orderrect_release();
    EXPECT_EQ(cmd_outgoing_count, 0);
    c.click_latch = 0;
    w.point(20, 10, 0);
    orderrect_release();
    ASSERT_EQ(cmd_outgoing_count, 1);
    EXPECT_EQ(cmd_outgoing[0].kind, 8);
    EXPECT_EQ(cmd_outgoing[0].sub_turn, 1);
    // The drag ran from 50, 40 to 20, 10, but the command carries the sorted corners, smaller ones
    // first.
    EXPECT_EQ(cmd_outgoing[0].i16_at(8), 20);
    EXPECT_EQ(cmd_outgoing[0].i16_at(10), 10);
    EXPECT_EQ(cmd_outgoing[0].i16_at(12), 50);
    EXPECT_EQ(cmd_outgoing[0].i16_at(14), 40);
    // The end is no longer -1, so from here on the rectangle waits for its target.
    EXPECT_EQ(c.order_end_x, 20);
    // Waiting: nothing more until the target click.
    orderrect_release();
    EXPECT_EQ(cmd_outgoing_count, 1);
    w.point(200, 150, 1);
    orderrect_release();
    ASSERT_EQ(cmd_outgoing_count, 2);
    EXPECT_EQ(cmd_outgoing[1].kind, 9);
    EXPECT_EQ(cmd_outgoing[1].i16_at(8), 200);
    EXPECT_EQ(cmd_outgoing[1].i16_at(10), 150);
    EXPECT_EQ(markers_in(8), 1);
    EXPECT_EQ(c.order_active, 0);
    // The target click leaves the latch set, so the same press is not taken for another click.
    EXPECT_EQ(c.click_latch, 1);
}

TEST_F(OrderRect, WithTheListFullTheRectangleIsLostAndTheClickSendsNothing) {
    PlayerControl& c = *control_current;
    fill_list();
    w.point(10, 10, 1);
    orderrect_start();
    w.point(10, 10, 0);
    orderrect_release();
    // The drag ends as usual although nothing could be queued, and the rectangle goes on to wait
    // for a target. The target click then closes it without a marker, as there is no order to
    // confirm.
    EXPECT_EQ(c.order_end_x, 10);
    EXPECT_EQ(c.order_active, 1);
    w.point(90, 90, 1);
    orderrect_release();
    EXPECT_EQ(c.order_active, 0);
    EXPECT_EQ(markers_in(8), 0);
    for (int i = 0; i < cmd_list_orders; ++i) EXPECT_EQ(cmd_outgoing[static_cast<std::size_t>(i)].kind, 4);
}

TEST_F(OrderRect, ClassDragSendsTheToolsClass) {
    PlayerControl& c = *control_current;
    c.tool = 2;
    w.point(30, 30, 1);
    orderrect_class_start();
    c.click_latch = 1;
    w.point(60, 45, 1);
    orderrect_class_release();
    EXPECT_EQ(cmd_outgoing_count, 0);
    c.click_latch = 0;
    w.point(60, 45, 0);
    orderrect_class_release();
    ASSERT_EQ(cmd_outgoing_count, 1);
    EXPECT_EQ(cmd_outgoing[0].kind, 6);
    EXPECT_EQ(cmd_outgoing[0].i16_at(8), 30);
    EXPECT_EQ(cmd_outgoing[0].i16_at(14), 45);
    EXPECT_EQ(c.class_active, 0);
}

}  // namespace

#include "platform/cfg.h"
#include "platform/gfx.h"
#include "support/test_pixels.h"

namespace {

TEST_F(OrderRect, TheDraggedRectangleIsOredIntoTheViewDoubledWhenTheViewIs) {
    Pixels screen{320, 200};
    Image* saved = gfx_screen;
    gfx_screen = &screen.image;
    PlayerControl& c = *control_current;
    // With the view at 100, 100 the drag from 110, 105 to 130, 115 covers screen pixels 10 to 30
    // by 5 to 15, or 20 to 60 by 10 to 30 when doubled.
    c.view_x = 100;
    c.view_y = 100;
    for (std::uint8_t doubled : {0, 1}) {
        std::fill(screen.bytes.begin(), screen.bytes.end(), 3);
        view_double = doubled;
        gfx_blit = {};
        gfx_blit.clip_right = 320;
        gfx_blit.clip_bottom = 200;
        w.point(110, 105, 1);
        // Starting again sets the end back to -1; the second pass needs this, because the first
        // one leaves it at 130 and a waiting rectangle is not drawn.
        orderrect_start();
        w.point(130, 115, 1);
        orderrect_normalise();
        orderrect_draw();
        const int k = doubled ? 2 : 1;
        auto at = [&](int x, int y) { return screen.bytes[static_cast<std::size_t>(y * 320 + x)]; };
        // The background 3 with bit 128 ored in gives 131. The right and bottom edges are
        // exclusive, so the pixel at 30 * k keeps its 3.
        EXPECT_EQ(at(10 * k, 5 * k), 131);
        EXPECT_EQ(at(30 * k - 1, 15 * k - 1), 131);
        EXPECT_EQ(at(30 * k, 5 * k), 3);
        EXPECT_EQ(at(10 * k, 15 * k), 3);
        EXPECT_EQ(at(10 * k - 1, 5 * k), 3);
        // Waiting for its target, the rectangle is no longer drawn.
        std::fill(screen.bytes.begin(), screen.bytes.end(), 3);
        c.order_end_x = 130;
        orderrect_draw();
        EXPECT_EQ(at(10 * k, 5 * k), 3);
    }
    view_double = 0;
    // The image belongs to this test's local screen, so the global pointer must be put back before
    // that goes out of scope.
    gfx_screen = saved;
}

}  // namespace
