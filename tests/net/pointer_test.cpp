/*
 * Runs pointer_move and the hover tests on the globals they work from. A case writes the pointer,
 * view and mouse delta into control_current, makes one call and reads the results back from the
 * same record. Movement past a screen edge goes into the view until the map's border stops it, and
 * the map position is the view origin plus the pointer. The fixture sets the map and screen sizes
 * before each test and restores them afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "interface/pointer.h"
#include "platform/dd.h"
#include "support/issue_world.h"
#include "things/object.h"
#include "world/level.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

// A 64 x 48 cell map (1024 x 768 px) under a 640 x 480 screen showing the
// view one to one.
class PointerMove : public ::testing::Test {
protected:
    IssueWorld w{64, 48};
    // Read while the fixture is constructed, after w and before SetUp overwrites them.
    std::uint16_t saved_w = map_width_px, saved_h = map_height_px;
    std::int16_t saved_sw = dd_screen_width, saved_sh = dd_screen_height;
    void SetUp() override {
        map_width_px = 1024;
        map_height_px = 768;
        dd_screen_width = 640;
        dd_screen_height = 480;
        view_scroll_enabled = 1;
        game_alt_mode = 0;
        PlayerControl& c = *control_current;
        c.view_w = 640;
        c.view_h = 480;
    }
    void TearDown() override {
        map_width_px = saved_w;
        map_height_px = saved_h;
        dd_screen_width = saved_sw;
        dd_screen_height = saved_sh;
        view_scroll_enabled = 0;
    }
    // Sets every input afresh, so a view scrolled by one case does not carry over into the next.
    static void move(int px, int py, int vx, int vy, int dx, int dy) {
        PlayerControl& c = *control_current;
        c.pointer_x = static_cast<std::int16_t>(px);
        c.pointer_y = static_cast<std::int16_t>(py);
        c.view_x = static_cast<std::int16_t>(vx);
        c.view_y = static_cast<std::int16_t>(vy);
        c.mouse_dx = static_cast<std::int16_t>(dx);
        c.mouse_dy = static_cast<std::int16_t>(dy);
        pointer_move();
    }
};

TEST_F(PointerMove, EdgesScrollTheViewAndKeepThePointerOnTheScreen) {
    struct Case {
        int px, py, vx, vy, dx, dy;
        int want_px, want_py, want_vx, want_vy, want_mx, want_my;
    };
    // In the second row 630 + 30 = 660 is 20 past the screen: the pointer stops at 640 and the
    // view goes from 100 to 120. The third has the same excess, but the view ends at 1024 - 640 =
    // 384.
    const Case cases[] = {
        {100, 100, 50, 60, 10, -5, 110, 95, 50, 60, 160, 155},       // inside: no scroll
        {630, 200, 100, 0, 30, 0, 640, 200, 120, 0, 760, 200},       // right edge scrolls by the excess
        {630, 200, 380, 0, 30, 0, 640, 200, 384, 0, 1023, 200},      // at the map's end: last pixel
        {300, 470, 0, 280, 0, 30, 300, 480, 0, 288, 300, 768},     // bottom past the map: its height
        {5, 5, 40, 30, -20, -10, 0, 0, 25, 25, 25, 25},              // left and top
        {5, 5, 0, 0, -20, -10, 0, 0, 0, 0, 0, 0},                    // left at the map's start
    };
    for (const Case& k : cases) {
        move(k.px, k.py, k.vx, k.vy, k.dx, k.dy);
        const PlayerControl& c = *control_current;
        SCOPED_TRACE(k.px * 1000 + k.py);
        EXPECT_EQ(c.pointer_x, k.want_px);
        EXPECT_EQ(c.pointer_y, k.want_py);
        EXPECT_EQ(c.view_x, k.want_vx);
        EXPECT_EQ(c.view_y, k.want_vy);
        EXPECT_EQ(c.map_x, k.want_mx);
        EXPECT_EQ(c.map_y, k.want_my);
    }
}

TEST_F(PointerMove, WithoutScrollingThePointerIsClampedToTheScreen) {
    view_scroll_enabled = 0;
    move(630, 470, 100, 100, 50, 50);
    const PlayerControl& c = *control_current;
    EXPECT_EQ(c.pointer_x, 640);
    EXPECT_EQ(c.pointer_y, 480);
    EXPECT_EQ(c.view_x, 100);
    EXPECT_EQ(c.view_y, 100);
    move(10, 10, 100, 100, -50, -50);
    EXPECT_EQ(c.pointer_x, 0);
    EXPECT_EQ(c.view_x, 100);
}

TEST_F(PointerMove, HoverBoxesIncludeTheirNearEdgesOnly) {
    SpecialObject o{};
    o.x = 100;
    o.y = 200;
    object_current = &o;
    Thing t{};
    t.x = 100;
    t.y = 200;
    thing_current = &t;
    struct Case {
        std::int16_t x, y;
        std::uint8_t object, thing;
    };
    // The object's box is 32 px wide and the thing's 16: from 100 the last pixels inside are 131
    // and 115.
    const Case cases[] = {{100, 200, 1, 1}, {115, 215, 1, 1}, {116, 200, 1, 0}, {131, 231, 1, 0}, {132, 200, 0, 0},
                          {99, 200, 0, 0}};
    for (const Case& c : cases) {
        w.point(c.x, c.y, 0);
        EXPECT_EQ(pointer_hover_object(), c.object);
        EXPECT_EQ(pointer_hover_thing(), c.thing);
        EXPECT_EQ(pointer_hits.over_object, c.object);
    }
    // Both globals point at locals of this test, so they are cleared before those go away.
    object_current = nullptr;
    thing_current = nullptr;
}

}  // namespace
