// The building screen as a player meets it in the network edition: a click
// on an own building opens it through the play field's pointer, the frame's
// screen pass hands it the pointer, occupants go out and back in, the type
// screen sets a target, and a click outside closes it with its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "creatures/research.h"
#include "interface/bscreen.h"
#include "interface/hand.h"
#include "interface/panel.h"
#include "interface/pointer.h"
#include "network/cmd.h"
#include "network/cmd_issue.h"
#include "network/turn.h"
#include "platform/screen.h"
#include "support/issue_world.h"
#include "support/playfield_world.h"
#include "support/test_support.h"
#include "things/object.h"
#include "tools/pogdata/disc_screens.h"
#include "world/feature.h"
#include "world/frame.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

// A 32 x 32 cell map under a 640 x 480 screen, the view at the map's origin,
// the panel docked at the bottom; the disc's 640 x 480 building-screen layout
// (origin (160, 96)).
class BuildingScreenFlow : public ::testing::Test {
protected:
    ScopedPool pool;
    IssueWorld w{32, 32};
    PlayfieldWorld field;
    std::array<std::array<InventionSlot, invention_slot_count + 1>, 4>& slots = field.slots;
    std::array<std::uint8_t, 4> saved_last_assigned = invention_last_assigned;

    void SetUp() override {
        field.set_up(4);
        const std::vector<std::uint8_t> l = disc_layout_table(LayoutTable::hsize, 2);
        std::copy(l.begin(), l.end(), layout_table_bytes[static_cast<int>(LayoutTable::hsize)].begin());
        ASSERT_EQ(bscreen_parse_layout(l.data(), l.size(), 320, 832), nullptr);
        bscreen_tokens_alloc();
    }
    void TearDown() override {
        bscreen_tokens_free();
        bscreen_building.fill(nullptr);
        bscreen_snapshot.fill(nullptr);
        invention_listed = {};
        invention_listed_count.fill(0);
        invention_list_offset.fill(0);
        invention_last_assigned = saved_last_assigned;
        sim_step_due = 0;
    }
    // One frame's screen pass with the pointer at screen = map pixel (x, y).
    static void frame(int x, int y, std::uint16_t buttons) {
        PlayerControl& c = *control_current;
        c.pointer_x = static_cast<std::int16_t>(x);
        c.pointer_y = static_cast<std::int16_t>(y);
        c.map_x = static_cast<std::int16_t>(x);
        c.map_y = static_cast<std::int16_t>(y);
        c.buttons = buttons;
        sim_step_due = 0xFF;
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        game_player_screens();
    }
    static void click(int x, int y) {
        frame(x, y, 1);
        frame(x, y, 0);
        frame(x, y, 0);
    }
};

TEST_F(BuildingScreenFlow, OpenTakeOutPutBackChooseATypeAndClose) {
    Building& b = w.add_building(4, 4, 0, 0);
    b.type = 0;
    b.target_type = 1;
    b.inside = {2, 1, 0, 0};
    b.total = 3;
    b.capacity = 10;
    b.invention = invention_kind_none;
    PlayerControl& c = *control_current;
    click(70, 70);  // the building's cells
    ASSERT_EQ(c.bscreen_active, 1);
    ASSERT_NE(bscreen_snapshot[0], nullptr);
    BuildingSnapshot& s = *bscreen_snapshot[0];
    int tokens = 0;
    for (int i = 0; i < bscreen_token_count; ++i) tokens += bscreen_tokens[i].state != bscreen_token_free;
    EXPECT_EQ(tokens, 3);
    const int ox = 160, oy = 96;
    // A breeder out of its class, then back in.
    click(ox + 20, oy + 88);
    EXPECT_EQ(s.occupants[0], 1);
    EXPECT_EQ(s.pending[0], 1);
    click(ox + 20, oy + 20);
    EXPECT_EQ(s.occupants[0], 2);
    EXPECT_EQ(s.pending[0], 0);
    // The type screen and its third option.
    click(ox + 20, oy + 220);
    ASSERT_EQ(c.type_active, 1);
    click(ox + 24, oy + 68);
    EXPECT_EQ(c.type_active, 0);
    EXPECT_EQ(s.target_type, 3);
    EXPECT_EQ(c.bscreen_active, 1);
    // A click outside closes it with its order.
    cmd_list_clear(cmd_outgoing.data(), 1);
    click(560, 40);
    EXPECT_EQ(c.bscreen_active, 0);
    EXPECT_EQ(bscreen_building[0], nullptr);
    ASSERT_EQ(cmd_outgoing[0].kind, 11);
    EXPECT_EQ(cmd_outgoing[0].u8_at(12), 2);
}

TEST_F(BuildingScreenFlow, InventionScreenScrollsAndItsRowAssignsToTheBuilding) {
    Building& b = w.add_building(4, 4, 0, 0);
    b.type = 0;
    b.inside = {1, 1, 1, 1};
    b.total = 4;
    b.capacity = 10;
    b.invention = invention_kind_none;
    // Eighteen kinds listed: 10, 12, .., 44.
    for (int k = 0; k < 18; ++k) invention_listed[0][static_cast<std::size_t>(10 + 2 * k)] = 1;
    invention_listed_count[0] = 18;
    PlayerControl& c = *control_current;
    click(70, 70);
    ASSERT_EQ(c.bscreen_active, 1);
    const BscreenLayout& l = bscreen_layout;
    const int ox = bscreen_origin.x, oy = bscreen_origin.y;
    click(ox + l.positions[bscreen_pos::invent_x] + 2, oy + l.positions[bscreen_pos::invent_y] + 2);
    ASSERT_EQ(c.invscreen_active, 1);
    // Scrolled down by five rows, once for a press held over three frames.
    const int down_x = ox + l.positions[bscreen_pos::scroll_down_x] + 2;
    const int down_y = oy + l.positions[bscreen_pos::scroll_down_y] + 2;
    frame(down_x, down_y, 1);
    frame(down_x, down_y, 1);
    frame(down_x, down_y, 1);
    frame(down_x, down_y, 0);
    EXPECT_EQ(invention_list_offset[0], 5);
    // The first row now shows the sixth kind listed: 20.
    click(ox + l.invention_rows[2] + 2, oy + l.invention_rows[3] + 2);
    EXPECT_EQ(c.invscreen_active, 0);
    EXPECT_EQ(c.bscreen_active, 1);
    EXPECT_EQ(b.invention, 20);
    EXPECT_EQ(invention_last_assigned[0], 20);
    EXPECT_EQ(slots[0][0].kind, 20);
}

}  // namespace
