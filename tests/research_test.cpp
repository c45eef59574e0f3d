/*
 * Runs the research rules and the invention bar against the global tables they work on. The
 * fixture gives each team its own slot list and points the globals at it. An assignment takes
 * stock and opens a slot, ticks advance it at the cost of the research pool and value D, and using
 * up its charge restarts or removes it. The bar tests parse a layout first, because hits and
 * clicks depend on the lengths it sets. Some calls take their argument or leave their result in a
 * global, so the order of the statements around them matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "creatures/invention_bar.h"
#include "creatures/research.h"
#include "creatures/research_tick.h"
#include "interface/panel.h"
#include "platform/bytes.h"
#include "support/issue_world.h"
#include "world/hash.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

// Two teams on a small map, every kind allowed with stock 3, target 10 and
// charge per use 4, and a seven-row slot list per team.
struct Research : ::testing::Test {
    IssueWorld world{20, 15};
    // One row more than the usable slots. Index 6 means no slot, so a selected_slot of 6 still
    // indexes a real row.
    std::array<std::array<InventionSlot, invention_slot_count + 1>, 4> lists{};

    // The tables are globals that outlive a test, so they are set again each time. The reset comes
    // first so that it cannot undo the definitions written after it.
    void SetUp() override {
        invention_reset_all();
        for (int k = 0; k < invention_kind_count; ++k) {
            level_settings.bytes[lsd::invention_enabled + static_cast<std::size_t>(k)] = 1;
            Invention& inv = invention_defs[static_cast<std::size_t>(k)];
            inv = Invention{};
            inv.research_target = 10;
            inv.charge_per_use = 4;
            // Zero is a real kind, so a cleared definition would name kind 0 as its follow-up;
            // none has to be written explicitly.
            inv.follow_up = invention_kind_none;
            inv.initial_stock = 3;
        }
        for (std::size_t t = 0; t < 4; ++t) {
            for (InventionSlot& s : lists[t]) {
                s = InventionSlot{};
                s.kind = invention_kind_none;
            }
            invention_slot_lists[t] = lists[t].data();
        }
        invention_slots_current = lists[0].data();
        for (auto& row : team_class_occupants) row.fill(0);
        for (auto& row : team_damaged_class_occupants) row.fill(0);
        stats_value_d.fill(0);
        // -1 stands for no lure, since 0 is a valid index into the thing pool.
        level_team_lure_things.fill(-1);
        level_player_present = {1, 1, 0, 0};
        control_table[0].selected_slot = 6;
        game_debug_mode = 0;
    }
    // The lists die with the fixture, so the global pointers must not go on pointing at them.
    void TearDown() override {
        invention_slot_lists.fill(nullptr);
        invention_slots_current = nullptr;
        level_player_present.fill(0);
        for (auto& row : team_class_occupants) row.fill(0);
    }
    // Lists the kind for team 0 with the stock given and assigns it.
    InventionSlot& open(std::uint8_t kind, std::uint8_t stock = 3) {
        // The listed flags and their count are stored apart, so the count is rebuilt after a flag
        // is set by hand.
        invention_listed[0][kind] = 1;
        invention_listed_recount(0);
        invention_stock[0][kind] = stock;
        // Takes one unit, so the default stock of 3 leaves 2, and the new slot starts at progress
        // 1.
        EXPECT_EQ(invention_assign(0, kind, nullptr), 1);
        // The call reports only success, so the slot is looked up by kind. After a failure the
        // spare row serves as a valid reference to return.
        for (InventionSlot& s : lists[0])
            if (s.state == 1 && s.kind == kind) return s;
        return lists[0][6];
    }
};

// One step of two slots costs 150 from the pool and 2 of value D, and neither slot moves unless
// both amounts are there. The 75 occupants add 75 to the pool in each tick.
TEST_F(Research, TwoSlotsStepOnlyWithPool150AndValueD2) {
    InventionSlot& a = open(3);
    InventionSlot& b = open(4);
    team_class_occupants[0][3] = 75;
    stats_value_d[0] = 1;
    invention_research_tick();  // pool 75
    invention_research_tick();  // pool 150, value D 1: no step
    EXPECT_EQ(a.progress, 1);
    // These are the 150 gathered in two ticks: a refused step takes nothing from the pool.
    EXPECT_EQ(invention_research_pool[0], 225 - 75);
    stats_value_d[0] = 2;
    invention_research_pool[0] = 75;
    invention_research_tick();  // pool 150, value D 2: one step
    EXPECT_EQ(a.progress, 2);
    EXPECT_EQ(b.progress, 2);
    EXPECT_EQ(stats_value_d[0], 0);
    EXPECT_EQ(invention_research_pool[0], 0);
}

// A tick adds the occupants less those in damaged buildings, here 2 - 1 = 1, so five ticks give 5.
// When the difference turns negative the pool drops to 0 instead of standing still.
TEST_F(Research, PoolGrowsWithoutValueDAndEmptiesWithoutScientists) {
    open(3);
    team_class_occupants[0][3] = 2;
    team_damaged_class_occupants[0][3] = 1;  // one of the two sits in a damaged building
    for (int i = 0; i < 5; ++i) invention_research_tick();
    EXPECT_EQ(invention_research_pool[0], 5);
    team_damaged_class_occupants[0][3] = 3;  // more damaged than inside: no surplus
    invention_research_tick();
    EXPECT_EQ(invention_research_pool[0], 0);
}

// With one slot, 75 occupants pay for one step per tick. From progress 1, 50 ticks lead to 51 of
// 100, and 51 x 16 / 100 rounds down to a charge of 8.
TEST_F(Research, ChargeFollowsProgressAndCompletionListsTheFollowUp) {
    invention_defs[5].research_target = 100;
    invention_defs[5].follow_up = 9;
    InventionSlot& s = open(5);
    team_class_occupants[0][3] = 75;
    stats_value_d[0] = 1000;
    for (int i = 0; i < 50; ++i) invention_research_tick();
    EXPECT_EQ(s.charge, 8);
    EXPECT_EQ(s.ready, 0);
    for (int i = 0; i < 60; ++i) invention_research_tick();
    EXPECT_EQ(s.progress, 100);  // a complete slot no longer researches
    EXPECT_EQ(s.charge, 16);
    EXPECT_EQ(s.ready, 1);
    EXPECT_EQ(invention_listed[0][9], 1);
    // Going from 1 to 100 takes 99 steps; the other 11 of the 110 ticks cost no value D.
    EXPECT_EQ(stats_value_d[0], 1000 - 99);
    // A follow-up past the kinds lists nothing.
    invention_defs[6].follow_up = 200;
    InventionSlot& t = open(6);
    // One step short of the target of 10, so the next tick completes the slot and meets the
    // follow-up of 200.
    t.progress = 9;
    invention_research_tick();
    EXPECT_EQ(t.ready, 1);
}

TEST_F(Research, AssignReusesTakesStockAndRespectsUnlimited) {
    InventionSlot& s = open(7, 2);
    EXPECT_EQ(invention_stock[0][7], 1);
    EXPECT_EQ(invention_listed_count[0], 1);
    // A second assignment of a researching kind opens no slot and takes no stock.
    Building& b = world.add_building(2, 2, 0, 0);
    // The kind already has a slot, so the call ties the building to it and still reports success.
    EXPECT_EQ(invention_assign(0, 7, &b), 1);
    EXPECT_EQ(b.invention, 7);
    EXPECT_EQ(invention_stock[0][7], 1);
    EXPECT_EQ(lists[0][1].state, 0);
    EXPECT_EQ(s.progress, 1);
    // The last unit of stock unlists the kind; a stock of 0 stays 0.
    s.state = 0;
    EXPECT_EQ(invention_assign(0, 7, nullptr), 1);
    EXPECT_EQ(invention_stock[0][7], 0);
    EXPECT_EQ(invention_listed[0][7], 0);
    EXPECT_EQ(invention_listed_count[0], 0);
    // Kind 8 was not opened here and has no stock, yet the assignment succeeds, so the return
    // value does not tell whether stock was available.
    EXPECT_EQ(invention_assign(0, 8, nullptr), 1);
    EXPECT_EQ(invention_stock[0][8], 0);
    // Unlimited stock never leaves the list.
    invention_defs[9].initial_stock = invention_stock_unlimited;
    open(9, invention_stock_unlimited);
    EXPECT_EQ(invention_listed[0][9], 1);
    EXPECT_EQ(invention_stock[0][9], invention_stock_unlimited);
    // Kind none and a full list refuse.
    EXPECT_EQ(invention_assign(0, invention_kind_none, nullptr), 0);
    // Progress must not be 0, or the slot would count as free, and the kind must not be 10, or the
    // call would reuse the slot.
    for (InventionSlot& x : lists[0]) x.state = 1, x.progress = 1, x.kind = 1;
    EXPECT_EQ(invention_assign(0, 10, nullptr), 0);
}

// A slot that has used its last charge stays in state 1 with progress 0 and may be taken again.
// The search leaves its answer in invention_slot_found, null when there is none.
TEST_F(Research, FreeSlotIsFreeOrAtProgressZero) {
    for (InventionSlot& x : lists[0]) x.state = 1, x.progress = 3;
    lists[0][4].progress = 0;  // researching again after its last use
    invention_find_free_slot();
    EXPECT_EQ(invention_slot_found, &lists[0][4]);
    lists[0][4].progress = 3;
    invention_find_free_slot();
    EXPECT_EQ(invention_slot_found, nullptr);
}

// A use takes charge_per_use, here 4, and sets progress back to match the charge left. The call
// returns 1 once the charge is gone: with stock left the slot starts again at progress 0, without
// it the slot is removed.
TEST_F(Research, LastChargeOfStockOneRestartsThenRemoves) {
    InventionSlot& s = open(12, 2);  // one left after the assignment
    s.ready = 1;
    s.charge = 8;
    s.progress = 10;
    EXPECT_EQ(invention_slot_consume(0), 0);
    EXPECT_EQ(s.charge, 4);
    EXPECT_EQ(s.progress, 2);  // 4 x 10 / 16
    EXPECT_EQ(invention_slot_consume(0), 1);
    EXPECT_EQ(s.ready, 0);
    EXPECT_EQ(s.progress, 0);
    EXPECT_EQ(s.state, 1);
    // The restart took the last unit of stock, which unlists the kind.
    EXPECT_EQ(invention_listed[0][12], 0);
    s.ready = 1;
    s.charge = 4;
    EXPECT_EQ(invention_slot_consume(0), 1);
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(s.kind, invention_kind_none);
}

// Kinds 20 to 23 take slots 0 to 3. Removing slot 1 moves 22 and 23 up one place in the same
// order, and the selection goes from 3 to 2 so that it still means kind 23. The building tied to
// the removed kind is set to none.
TEST_F(Research, RemovalSortsStablyAndTheSelectionFollows) {
    Building& b = world.add_building(2, 2, 0, 0);
    for (std::uint8_t k : {20, 21, 22, 23}) open(k);
    b.invention = 21;
    control_table[0].selected_slot = 3;  // kind 23
    invention_remove_index = 1;          // kind 21
    invention_slot_remove();
    EXPECT_EQ(b.invention, invention_kind_none);
    EXPECT_EQ(invention_last_assigned[0], invention_kind_none);
    std::vector<int> kinds;
    for (int i = 0; i < invention_slot_count; ++i) kinds.push_back(lists[0][i].state ? lists[0][i].kind : -1);
    EXPECT_EQ(kinds, (std::vector<int>{20, 22, 23, -1, -1, -1}));
    EXPECT_EQ(control_table[0].selected_slot, 2);
    EXPECT_EQ(lists[0][2].kind, 23);
}

// Opening with stock 2 leaves 1, and the removal gives the unit back. The kind is still listed at
// that point, so the count must stay at 1.
TEST_F(Research, RemovingKind47ListsItOnceWhileTheLureIsNotPlaced) {
    invention_defs[47].initial_stock = 2;
    open(47, 2);  // still listed: one unit of stock left
    EXPECT_EQ(invention_listed_count[0], 1);
    invention_remove_index = 0;
    invention_slot_remove();
    EXPECT_EQ(invention_stock[0][47], 2);
    EXPECT_EQ(invention_listed[0][47], 1);
    EXPECT_EQ(invention_listed_count[0], 1);
    // With the lure standing (frame 380) it is not given back.
    Thing& lure = thing_pool[0];
    lure.x = 50;
    lure.frame = 380;
    level_team_lure_things[0] = 0;
    // Stock 1 falls to 0 and unlists the kind, so a unit given back would show up as a new
    // listing.
    open(47, 1);
    EXPECT_EQ(invention_listed[0][47], 0);
    invention_remove_index = 0;
    invention_slot_remove();
    EXPECT_EQ(invention_listed[0][47], 0);
    EXPECT_EQ(invention_listed_count[0], 0);
}

TEST_F(Research, GiveStopsAt254AndListsOnlyAllowedKinds) {
    invention_give(0, 3);
    EXPECT_EQ(invention_stock[0][3], 1);
    EXPECT_EQ(invention_listed[0][3], 1);
    invention_stock[0][3] = 254;
    invention_give(0, 3);
    EXPECT_EQ(invention_stock[0][3], 254);
    level_settings.bytes[lsd::invention_enabled + 4] = 0;
    invention_give(0, 4);
    EXPECT_EQ(invention_listed[0][4], 0);
    invention_give(0, 50);  // kind 50 is not counted among the listed
    EXPECT_EQ(invention_listed[0][50], 1);
    EXPECT_EQ(invention_listed_count[0], 1);
    // Nothing is checked after these two calls; they only have to return. Team 5 lies beyond the
    // four team lists.
    invention_give(0, 51);
    invention_give(5, 3);
}

// The building is added before the first hash because buildings are part of it. The final change
// of health shows that the hash does react, so the equality above it means something.
TEST_F(Research, ResearchStateStaysOutOfTheWorldHash) {
    Building& b = world.add_building(2, 2, 0, 0);
    const std::uint64_t before = world_hash();
    open(3);
    b.invention = 3;
    stats_value_d[0] = 40;
    invention_research_pool[0] = 99;
    EXPECT_EQ(world_hash(), before);
    b.health = 7;
    EXPECT_NE(world_hash(), before);
}

// ---------------------------------------------------------------- the bar

std::vector<std::uint8_t> bar_layout(std::int16_t slot, std::int16_t button) {
    // Makes 45 words of 16 bits, 90 bytes: eight rects of four, two lengths and eleven more
    // values. The running numbers show where a field was read from, so the last rect word is 31
    // and the last value 20.
    ByteWriter w;
    for (int i = 0; i < 32; ++i) w.i16(static_cast<std::int16_t>(i));
    w.i16(slot);
    w.i16(button);
    for (int i = 0; i < 11; ++i) w.i16(static_cast<std::int16_t>(10 + i));
    return w.take();
}

// A null result means success. A length of 0 or less, or a block one byte short, is refused.
TEST(InventionBarLayout, ParsesAndRefusesShortLengths) {
    const std::vector<std::uint8_t> good = bar_layout(24, 16);
    ASSERT_EQ(good.size(), invention_bar_layout_size);
    EXPECT_EQ(invention_parse_isize(good.data(), good.size()), nullptr);
    EXPECT_EQ(invention_bar_rects[7].pressed_y, 31);
    EXPECT_EQ(invention_bar_sizes.slot_length, 24);
    EXPECT_EQ(invention_bar_sizes.research_y, 20);
    for (auto [slot, button] : {std::pair{0, 16}, {24, 0}, {-3, 16}}) {
        const std::vector<std::uint8_t> bad = bar_layout(static_cast<std::int16_t>(slot), static_cast<std::int16_t>(button));
        EXPECT_NE(invention_parse_isize(bad.data(), bad.size()), nullptr);
        EXPECT_EQ(invention_bar_sizes.slot_length, 24);  // left alone
    }
    EXPECT_NE(invention_parse_isize(good.data(), good.size() - 1), nullptr);
}

// Six slots of 24 cover x 0 to 143 and eight buttons of 16 cover 144 to 271. Slots give 0 to 5,
// buttons 6 to 13 and anything further right 14: x 256 is 144 + 7 x 16, so 6 + 7 = 13. Left of the
// bar gives -1.
TEST_F(Research, BarHitsSlotsButtonsAndNone) {
    const std::vector<std::uint8_t> l = bar_layout(24, 16);
    ASSERT_EQ(invention_parse_isize(l.data(), l.size()), nullptr);
    struct Case { int x; int want; };
    for (Case c : {Case{0, 0}, {23, 0}, {24, 1}, {143, 5}, {144, 6}, {144 + 16 * 7, 13}, {144 + 16 * 8, 14},
                   {5000, 14}, {-1, -1}})
        EXPECT_EQ(invention_bar_hit(c.x, 0), c.want) << c.x;
    invention_bar_enabled[0][4] = 0;
    // Without the switch above, x 208 would be button 4, hit 6 + 4 = 10; a disabled button counts
    // as no hit.
    EXPECT_EQ(invention_bar_hit(144 + 16 * 4, 0), 14);
}

TEST_F(Research, BarClicksSelectRemoveAndToggle) {
    const std::vector<std::uint8_t> l = bar_layout(24, 16);
    ASSERT_EQ(invention_parse_isize(l.data(), l.size()), nullptr);
    InventionSlot& a = open(3);
    open(4);
    a.ready = 1;
    a.charge = 16;
    PlayerControl& c = control_table[0];
    c.tool = 2;
    pointer_hits.over_panel = 1;
    auto click = [&](int x, std::uint16_t buttons) {
        pointer_hits.rel_x = static_cast<std::int16_t>(x);
        world.point(0, 0, buttons);
        invention_bar_input();
    };
    click(30, 1);  // slot 1 is still researching
    EXPECT_EQ(c.selected_slot, 6);
    // Slot 0 is ready, so the click selects it and changes the tool from 2 to 13.
    click(5, 1);
    EXPECT_EQ(c.selected_slot, 0);
    EXPECT_EQ(c.tool, 13);
    click(144 + 2, 1);  // button 0: removal mode
    EXPECT_EQ(c.slot_remove_mode, 1);
    EXPECT_EQ(c.click_latch, 1);
    // The click also ends removal mode. Kind 4 moves up into slot 0, but the selection does not
    // pass to it and goes to 6, no slot.
    click(2, 1);  // removes slot 0, the selected one
    EXPECT_EQ(c.slot_remove_mode, 0);
    EXPECT_EQ(c.selected_slot, 6);
    EXPECT_EQ(lists[0][0].kind, 4);
    EXPECT_EQ(lists[0][1].state, 0);
    // A pending invention on its way keeps the bar still.
    invention_pending_31[0] = 1;
    click(144 + 2, 1);
    EXPECT_EQ(c.slot_remove_mode, 0);
    invention_pending_31[0] = 0;
    // A right click is help only while the advisor talks; in debug mode it turns the slot.
    game_debug_mode = 1;
    click(2, 2);
    EXPECT_EQ(lists[0][0].kind, 4);
    // With this set, the same click turns kind 4 into kind 5 and leaves the slot ready at the full
    // charge of 16.
    msg_enabled[0] = 1;
    click(2, 2);
    EXPECT_EQ(lists[0][0].kind, 5);
    EXPECT_EQ(lists[0][0].ready, 1);
    EXPECT_EQ(lists[0][0].charge, 16);
}

}  // namespace
