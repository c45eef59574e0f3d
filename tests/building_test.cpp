/*
 * Exercises the building simulation on a small artificial map: construction, growth, damage,
 * collapse, attacks, the movement of occupants and the owner markers. The fixture puts the shared
 * globals into a known state, and place() then writes a record straight into the building array
 * and stamps its tiles. Many of the functions under test take no record, so building_current has
 * to point at the right one before they are called. Results are read back from the record, the map
 * cells, the per-team unit arrays and player_stats. Removing a building shifts the later records
 * down, so a Building reference names an array slot rather than a lasting building.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "creatures/building.h"
#include "creatures/building_occupancy.h"
#include "creatures/building_screen.h"
#include "creatures/building_tick.h"
#include "creatures/lure.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "creatures/unit_slots.h"
#include "interface/bscreen.h"
#include "platform/gfx.h"
#include "support/issue_world.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/tick.h"
#if !POG_EDITION_SOLO
#include "network/cmd.h"
#endif

namespace {

// A 40 x 30 map of plain ground with team arrays and a small building array,
// doors at the middle of each type's bottom edge and a one-column overlay
// left of every type.
struct BuildingWorld : ::testing::Test {
    IssueWorld world{40, 30};

    void SetUp() override {
        sim_srand(7);
        // With all bits set, the gated parts of building_tick run. The test of the plain count
        // clears this again.
        sim_step_due = 0xFF;
        game_alt_mode = 0;
        game_tick_count = 0;
        player_stats = {};
        // Teams 0 to 2 are present and team 3 is not.
        level_player_present = {1, 1, 1, 0};
        stats_value_b.fill(0);
        invention_reset_all();
        for (auto& row : invention_listed) row.fill(0);
        for (auto& row : invention_stock) row.fill(0);
        invention_listed_count.fill(0);
        invention_slot_lists.fill(nullptr);
        // Each kind is enabled with a stock of 3, so a grant shows up as a listed flag plus that
        // stock.
        for (int k = 0; k < invention_kind_count; ++k) {
            level_settings.bytes[lsd::invention_enabled + static_cast<std::size_t>(k)] = 1;
            invention_defs[static_cast<std::size_t>(k)].initial_stock = 3;
        }
        level_team_lure_things.fill(-1);
        bscreen_building.fill(nullptr);
        LevelGraphicsIndex& g = level_graphics_index;
        // Running index into the two overlay tables. Each type takes as many entries as it has
        // rows, so type 0, three rows high, uses 0 to 2 and type 1 starts at 3.
        int slot = 0;
        for (int t = 0; t < building_type_count; ++t) {
            // Cells are 16 pixels wide, so width * 8 is the middle of the building and height * 16
            // its bottom edge. A 3 x 3 building has its door at (24, 48), which the tests on
            // ejected units add to the cell position.
            g.door_x[t] = static_cast<std::int16_t>(building_type_width[t] * 8);
            g.door_y[t] = static_cast<std::int16_t>(building_type_height[t] * 16);
            g.overlay_dx[t] = -1;
            g.overlay_dy[t] = 0;
            g.overlay_w[t] = 1;
            g.overlay_h[t] = static_cast<std::int8_t>(building_type_height[t]);
            g.overlay_pattern[t] = static_cast<std::int16_t>(slot);
            for (int r = 0; r < building_type_height[t]; ++r, ++slot) {
                // The codes tell both type and condition: 901 on the map is type 1 intact, 910 is
                // type 0 damaged.
                g.overlay_normal[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(900 + t);
                g.overlay_damaged[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(910 + t);
            }
        }
    }

    // The screen pointers refer to building records and the graphics index is global, so neither
    // may carry over into the next test.
    void TearDown() override {
        bscreen_building.fill(nullptr);
        level_player_present = {};
        level_graphics_index = LevelGraphicsIndex{};
    }

    // Builds a record without going through building_construct, so nothing is paid, no inventions
    // are granted and player_stats does not count the building. Tests that check those counts must
    // set a start value or expect the bare change.
    Building& place(int type, std::int16_t cx, std::int16_t cy, std::uint8_t owner) {
        Building& b = world.add_building(cx, cy, owner, building_state_building);
        b.type = static_cast<std::uint8_t>(type);
        b.width = building_type_width[static_cast<std::size_t>(type)];
        b.height = building_type_height[static_cast<std::size_t>(type)];
        // The first entry of the growth table is the target: type 0 aims at type 1, and type 1 at
        // type 5.
        b.target_type = building_type_grows_into[static_cast<std::size_t>(type)][0];
        b.capacity = building_type_capacity[static_cast<std::size_t>(type)];
        b.output_period = 4;
        b.invention = 0xFF;
        // 4 lies outside the team numbers 0 to 3, so no team is named as the causer yet.
        b.causer = 4;
        b.health = building_start_health;
        building_stamp(b, 0);
        return b;
    }
    // Walks the team's array up to the free marker, so the team must have an array and the array
    // must end in that marker.
    static int count_units(int team, std::uint8_t state) {
        int n = 0;
        for (UnitRecord* u = unit_arrays[static_cast<std::size_t>(team)]; u->x != level_free_marker; ++u)
            n += u->state == state;
        return n;
    }
    // Looks only at slot 0 and gives null when the team has no units, which lets a test assert
    // that a unit was really created.
    static UnitRecord* first_unit(int team) {
        UnitRecord* u = unit_arrays[static_cast<std::size_t>(team)];
        return u->x == level_free_marker ? nullptr : u;
    }
};

TEST_F(BuildingWorld, BuilderAtItsFlagRaisesATypeZeroBuilding) {
    stats_value_b[0] = building_price;
    UnitRecord& u = world.add_unit(0, 160, 160, 1);
    u.anim_step = 5;
    // The pixel position (196, 169) divides down to cell (12, 10). The 3 x 3 building is centred
    // on that cell, which puts its top left corner at (11, 9).
    const std::int16_t fx = 12 * 16 + 4, fy = 10 * 16 + 9;  // flag in cell (12, 10)
    building_construct(&u, fx, fy);
    ASSERT_EQ(building_construct_done, 1);
    EXPECT_EQ(u.anim_step, 0);
    const Building& b = building_array[0];
    EXPECT_EQ(b.cell_x, 11);
    EXPECT_EQ(b.cell_y, 9);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.height, 3);
    EXPECT_EQ(b.type, 0);
    EXPECT_EQ(b.target_type, 1);
    EXPECT_EQ(b.owner, 0);
    EXPECT_EQ(b.health, 6);
    EXPECT_EQ(b.capacity, 10);
    EXPECT_EQ(b.inside[1], 1);
    EXPECT_EQ(b.total, 1);
    EXPECT_EQ(building_array[1].cell_x, level_free_marker);
    EXPECT_EQ(world.map.at(11, 9), 374);
    // Bottom right cell: two columns add 2 and two rows add 40, so one row down in the tile sheet
    // is a step of 20.
    EXPECT_EQ(world.map.at(13, 11), 374 + 2 + 40);
    EXPECT_EQ(world.map.at(10, 10), 900);  // the overlay left of it
    EXPECT_EQ(player_stats[0].buildings[0], 1);
    // The team's first building grants its type's inventions; the caller pays.
    EXPECT_EQ(invention_listed[0][12], 1);
    EXPECT_EQ(invention_listed[0][22], 1);
    EXPECT_EQ(invention_listed[0][26], 1);
    EXPECT_EQ(invention_stock[0][22], 3);
    EXPECT_EQ(invention_listed_count[0], 3);
    EXPECT_EQ(stats_value_b[0], building_price);
}

// The first building comes from place(), which grants nothing, so a listed count of 0 shows that
// construction gives inventions only when the team has no building yet. The new record copies kind
// 33 from the existing one.
TEST_F(BuildingWorld, SecondBuildingInheritsTheInventionKindAndGrantsNothing) {
    Building& first = place(1, 25, 10, 0);
    first.invention = 33;
    stats_value_b[0] = building_price;
    UnitRecord& u = world.add_unit(0, 0, 0, 1);
    building_construct(&u, 10 * 16, 10 * 16);
    ASSERT_EQ(building_construct_done, 1);
    EXPECT_EQ(building_array[1].invention, 33);
    EXPECT_EQ(invention_listed_count[0], 0);
}

// Each attempt breaks one condition and mends the one before it, so every refusal has a single
// cause.
TEST_F(BuildingWorld, ConstructionRefusals) {
    UnitRecord& u = world.add_unit(0, 0, 0, 1);
    stats_value_b[0] = building_price - 1;  // cannot pay
    building_construct(&u, 10 * 16, 10 * 16);
    EXPECT_EQ(building_construct_done, 0);
    stats_value_b[0] = building_price;
    // The site covers rows 9 to 11, so water at row 13 shows that the ground check reaches two
    // rows below the footprint.
    world.map.at(10, 13) = 350;  // water below the site
    building_construct(&u, 10 * 16, 10 * 16);
    EXPECT_EQ(building_construct_done, 0);
    EXPECT_EQ(building_array[0].cell_x, level_free_marker);
    world.map.at(10, 13) = 0;
    // These stand from column 20 on, clear of the site, so the full array is what refuses the
    // building and not the ground.
    for (int i = 0; i < level_building_capacity; ++i) place(0, static_cast<std::int16_t>(20 + i), 25, 1);
    building_construct(&u, 10 * 16, 10 * 16);  // no free record
    EXPECT_EQ(building_construct_done, 0);
}

// Type 5 brings kinds 15 and 47. With the team's lure thing at frame 380 only 15 is listed, and at
// frame 108 a second grant adds 47. The final count of 2 shows that granting kind 15 again does
// not count it twice.
TEST_F(BuildingWorld, KindFortySevenIsHeldBackWhileTheLureObjectIsMoved) {
    Building& b = place(5, 10, 10, 0);
    world.map.fill(0);
    Thing& lure = const_cast<Thing&>(world.things()[0]);
    lure.active = 1;
    lure.frame = 380;
    // Index 0 into the things array. SetUp's -1 means the team has no lure thing.
    level_team_lure_things[0] = 0;
    building_current = &b;
    building_grant_inventions();
    EXPECT_EQ(invention_listed[0][15], 1);
    EXPECT_EQ(invention_listed[0][47], 0);
    lure.frame = 108;
    building_grant_inventions();
    EXPECT_EQ(invention_listed[0][47], 1);
    EXPECT_EQ(invention_listed_count[0], 2);
}

// The width goes from 3 to 5, so the left edge moves from column 15 to 14 and one column is added
// on each side. Both types are three rows high, so the top row stays at 12.
TEST_F(BuildingWorld, GrowthIntoTypeOneKeepsTheBottomRowAndWidensBothSides) {
    Building& b = place(0, 15, 12, 0);
    b.inside[1] = 2;
    b.total = 2;
    b.health = 1999;  // one health tick: -1 decay, +2 builders reaches 2000
    building_current = &b;
    building_health_tick();
    EXPECT_EQ(b.type, 1);
    EXPECT_EQ(b.cell_x, 14);
    EXPECT_EQ(b.cell_y, 12);
    EXPECT_EQ(b.width, 5);
    EXPECT_EQ(b.height, 3);
    EXPECT_EQ(b.cell_y + b.height, 15);  // the same bottom edge
    EXPECT_EQ(b.health, 6);
    EXPECT_EQ(b.target_type, 5);
    EXPECT_EQ(b.capacity, 20);
    EXPECT_EQ(world.map.at(14, 12), 774);
    EXPECT_EQ(world.map.at(18, 14), 774 + 4 + 40);
    EXPECT_EQ(world.map.at(13, 13), 901);  // type 1's overlay
    // place() did not count the type 0 building, so taking it off the statistics goes from 0 to
    // -1.
    EXPECT_EQ(player_stats[0].buildings[0], -1);
    EXPECT_EQ(player_stats[0].buildings[1], 1);
    EXPECT_EQ(invention_listed[0][33], 1);
}

TEST_F(BuildingWorld, GrowthNeedsItsBuildersAndATarget) {
    Building& b = place(0, 15, 12, 0);
    b.inside[1] = 1;  // type 1 needs two builders
    b.total = 1;
    // One decay and one builder cancel out, so health stands at 2000, enough to grow, and only the
    // missing second builder holds the type back.
    b.health = 2000;
    building_current = &b;
    building_health_tick();
    EXPECT_EQ(b.type, 0);
    EXPECT_EQ(b.health, 2000);  // capped at the target's maximum
    b.target_type = building_type_none;
    // 1999 - 1 + 5 would be 2003. The result is cut to 2000, and without a target type nothing
    // more happens.
    b.inside[1] = 5;
    b.health = 1999;
    building_health_tick();
    EXPECT_EQ(b.type, 0);
    EXPECT_EQ(b.health, 2000);  // capped at its own maximum, never grows
}

// The last argument of building_change_type chooses between a test (0) and an apply (1). Both
// return 0 on refusal, but only the apply takes health: 2000 / 4 = 500, leaving 1500.
TEST_F(BuildingWorld, ARefusedApplyCostsAQuarterOfTheTargetAndNothingElse) {
    Building& b = place(0, 15, 12, 0);
    b.health = 2000;
    // The grown building would start at row 12, so the ground check also covers the row above the
    // new footprint.
    world.map.at(16, 11) = 350;  // water one row above the site
    const Building before = b;
    const std::uint16_t cell = world.map.at(15, 12);
    EXPECT_EQ(building_change_type(&b, 1, 0), 0);
    EXPECT_EQ(b.health, 2000);  // a test costs nothing
    EXPECT_EQ(building_change_type(&b, 1, 1), 0);
    EXPECT_EQ(b.health, 1500);
    Building expect = before;
    expect.health = 1500;
    // Comparing the written forms covers each field that building_write puts out, so a change to
    // anything but health would show up here.
    ByteWriter x, y;
    building_write(x, b);
    building_write(y, expect);
    EXPECT_EQ(x.take(), y.take());
    EXPECT_EQ(world.map.at(15, 12), cell);
    // With the water gone the same test passes, which proves that the water alone caused the
    // refusal.
    world.map.at(16, 11) = 0;
    EXPECT_EQ(building_change_type(&b, 1, 0), 1);
}

TEST_F(BuildingWorld, AnEmptyTypeZeroCollapsesAtMinus1016AndAnOccupantHoldsIt) {
    // Placed first so that it holds slot 0. Removing the other building from slot 1 then leaves
    // this record where it is.
    Building& held = place(0, 25, 12, 0);
    held.inside[0] = 1;
    held.total = 1;
    held.health = -990;
    held.damaged = 1;
    Building& empty = place(0, 8, 12, 0);
    empty.health = -1000;
    empty.damaged = 1;
    player_stats[0].buildings[0] = 2;
    // Each turn takes 1 health. Fifteen turns bring the empty building from -1000 to -1015, while
    // the occupied one drops from -990 and stops at -1000. The sixteenth turn reaches -1016 and
    // removes the empty one.
    for (int i = 0; i < 15; ++i) building_turn_timers();
    ASSERT_EQ(building_array[1].cell_x, 8);
    EXPECT_EQ(building_array[1].health, -1015);
    EXPECT_EQ(building_array[0].health, -1000);
    building_turn_timers();
    EXPECT_EQ(building_array[1].cell_x, level_free_marker);  // removed at -1016
    EXPECT_EQ(building_array[0].health, -1000);
    EXPECT_EQ(player_stats[0].buildings[0], 1);
    // Column 7 is the overlay and columns 8 to 10 are the building, so both sets of tiles must
    // have been put back to ground.
    for (int y = 12; y < 15; ++y)
        for (int x = 7; x < 11; ++x) EXPECT_LT(world.map.at(x, y), 20) << x << "," << y;  // ground again
    for (int i = 0; i < 100; ++i) building_turn_timers();
    EXPECT_EQ(building_array[0].health, -1000);
    EXPECT_EQ(building_array[0].cell_x, 25);
}

TEST_F(BuildingWorld, DamageShowsAtTheThresholdAndRepairRestoresIt) {
    Building& b = place(0, 15, 12, 0);
    // One decay step takes this to -100, the value at which the damaged look is stamped.
    b.health = -99;
    building_current = &b;
    building_health_tick();
    EXPECT_EQ(b.damaged, 1);
    EXPECT_EQ(b.health, -100);
    // The damaged picture starts three tiles to the right of the intact one at 374, one building
    // width along the sheet.
    EXPECT_EQ(world.map.at(15, 12), 377);
    EXPECT_EQ(world.map.at(14, 12), 910);
    b.inside[1] = 10;
    b.total = 10;
    // 1995 - 1 + 10 passes 2000. On a damaged building that completes the repair instead of the
    // growth, so the type is not changed.
    b.health = 1995;
    building_health_tick();
    EXPECT_EQ(b.damaged, 0);
    EXPECT_EQ(b.health, 6);  // repaired with a target type: health 6 again
    EXPECT_EQ(world.map.at(15, 12), 374);
    EXPECT_EQ(world.map.at(14, 12), 900);
}

// The timer of 2 runs out on the second turn. Until then the occupants stay. When it runs out all
// four count as losses of the owning team, and health drops from 500 straight to the damage
// threshold of -100.
TEST_F(BuildingWorld, TheEventTimerEmptiesTheBuildingAndSetsItSmoking) {
    Building& b = place(0, 15, 12, 1);
    b.inside = {3, 1, 0, 0};
    b.total = 4;
    b.health = 500;
    b.event_timer = 2;
    building_turn_timers();
    EXPECT_EQ(b.total, 4);
    building_turn_timers();
    EXPECT_EQ(b.total, 0);
    EXPECT_EQ(b.health, -100);
    EXPECT_EQ(b.smoke, 10);
    EXPECT_EQ(player_stats[1].total_losses, 4);
}

TEST_F(BuildingWorld, AnOpenScreenStopsTheHealthTick) {
    Building& b = place(0, 15, 12, 0);
    b.health = 100;
    bscreen_building[0] = &b;
#if !POG_EDITION_SOLO
    // Builds with the network also describe an open screen by its building's cell in the command
    // arrays, so the test sets up both forms and later clears both.
    cmd_bscreen_open[1] = 1;
    cmd_bscreen_cell_x[1] = 15;
    cmd_bscreen_cell_y[1] = 12;
#endif
    building_turn_timers();
    EXPECT_EQ(b.health, 100);
#if !POG_EDITION_SOLO
    cmd_bscreen_open[1] = 0;
#endif
    bscreen_building[0] = nullptr;
    building_turn_timers();
    EXPECT_EQ(b.health, 99);
}

TEST_F(BuildingWorld, TheTickCountsEveryGroupIntoTheByteTotal) {
    Building& b = place(0, 15, 12, 0);
    sim_step_due = 0;  // the count alone
    // The total is one byte, so sums are kept modulo 256. In the last row twelve groups of 255
    // make 3060, and 3060 - 11 * 256 = 244.
    const struct {
        std::array<std::uint8_t, 4> inside, leaving, assigned;
        std::uint8_t total;
    } cases[] = {
        {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, 78},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}, 1},
        {{200, 50, 3, 4}, {5, 0, 0, 0}, {0, 0, 0, 1}, 7},  // 263 wraps
        {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, 244},
    };
    for (const auto& c : cases) {
        b.inside = c.inside;
        b.leaving = c.leaving;
        b.assigned = c.assigned;
        // A stale value that matches no expected total, so a tick that skipped the count would
        // fail.
        b.total = 99;
        building_current = &b;
        building_tick();
        EXPECT_EQ(b.total, c.total) << int{c.total};
    }
    b.state = building_state_structure;  // a structure keeps its total
    b.total = 99;
    building_current = &b;
    building_tick();
    EXPECT_EQ(b.total, 99);
}

// Sending out the soldier uses up 3 of the pressure. The 2 that remain are not enough to push out
// the breeder, so it stays and the new total is 1.
TEST_F(BuildingWorld, PressureFiveSendsTheSoldierAndKeepsTheBreeder) {
    Building& b = place(0, 15, 12, 0);
    b.inside = {1, 0, 1, 0};
    b.attack_pressure = 5;
    b.send_mode = 1;
    b.causer = 1;
    building_current = &b;
    building_tick();
    EXPECT_EQ(b.inside[2], 0);
    EXPECT_EQ(b.inside[0], 1);
    EXPECT_EQ(b.attack_pressure, 2);
    EXPECT_EQ(b.send_mode, 0);
    EXPECT_EQ(b.total, 1);
    UnitRecord* u = first_unit(0);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->state, 30);
    // The low bits hold the class, here 2, on top of 0x40. A breeder, class 0, reads 0x40.
    EXPECT_EQ(u->class_byte, 0x42);
    EXPECT_EQ(u->causer, 1);
    // The unit appears at the door: the building's pixel corner plus the (24, 48) from SetUp.
    EXPECT_EQ(u->x, 15 * 16 + 24);
    EXPECT_EQ(u->y, 12 * 16 + 48);
}

TEST_F(BuildingWorld, OneSoldierFailsAgainstABreederAndASecondTakesTheBuilding) {
    Building& b = place(0, 15, 12, 0);
    b.inside[0] = 1;
    b.total = 1;
    // Set by hand because place() does not count, so the capture can move this 1 from team 0 to
    // team 1.
    player_stats[0].buildings[0] = 1;
    building_current = &b;
    // A soldier adds 2 to the pressure, which does not beat a lone breeder. The pressure stays on
    // the record, so the second soldier's attack builds on it and wins.
    building_attack(1, 2);
    EXPECT_EQ(building_attack_won, 0);
    EXPECT_EQ(b.owner, 0);
    EXPECT_EQ(b.attack_pressure, 2);
    EXPECT_EQ(b.causer, 1);
    UnitRecord* copy = first_unit(1);
    ASSERT_NE(copy, nullptr);  // a new unit of the attacker's team, ejected at the door
    EXPECT_EQ(copy->state, 30);
    EXPECT_EQ(copy->class_byte, 0x42);
    // The causer is the other side in both directions: the failed attacker names team 0, and the
    // breeder driven out later names team 1.
    EXPECT_EQ(copy->causer, 0);
    EXPECT_EQ(copy->x, 15 * 16 + 24);
    building_attack(1, 2);
    EXPECT_EQ(building_attack_won, 1);
    EXPECT_EQ(b.owner, 1);
    // Only the winning soldier is inside. The earlier one is already back on the map as a unit.
    EXPECT_EQ(b.inside, (std::array<std::uint8_t, 4>{0, 0, 1, 0}));
    EXPECT_EQ(b.total, 1);
    EXPECT_EQ(b.attack_pressure, 0);
    UnitRecord* breeder = first_unit(0);
    ASSERT_NE(breeder, nullptr);
    EXPECT_EQ(breeder->state, 30);
    EXPECT_EQ(breeder->class_byte, 0x40);
    EXPECT_EQ(breeder->causer, 1);
    EXPECT_EQ(player_stats[0].buildings[0], 0);
    EXPECT_EQ(player_stats[1].buildings[0], 1);
}

// Type 0 holds 10. The eleventh occupant is still counted in the total but goes into the leaving
// group rather than inside, and the next tick turns it into a unit at the door.
TEST_F(BuildingWorld, AFullBuildingSendsTheNewcomerOutByItsPacing) {
    Building& b = place(0, 15, 12, 0);
    b.inside[0] = 10;
    b.total = 10;
    building_current = &b;
    building_add_occupant(2);
    EXPECT_EQ(b.total, 11);
    EXPECT_EQ(b.leaving[2], 1);
    building_tick();
    EXPECT_EQ(b.leaving[2], 0);
    EXPECT_EQ(b.total, 10);
    UnitRecord* u = first_unit(0);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->state, 2);
    EXPECT_EQ(u->class_byte, 0x42);
    EXPECT_EQ(u->health, 10);
    EXPECT_EQ(u->altitude, 16);
    EXPECT_NE(u->facing, 0);
    // One past the class just released, 2.
    EXPECT_EQ(b.release_class, 3);
}

// Without a unit array no slot can be found and unit_new is null. The leaver is then moved from
// the leaving group to the inside group, so the occupant is not lost and the total stays 1.
TEST_F(BuildingWorld, ALeaverWithoutAUnitSlotGoesBackInside) {
    Building& b = place(0, 15, 12, 3);  // team 3 has no unit array
    unit_arrays[3] = nullptr;
    b.leaving[1] = 1;
    b.total = 1;
    building_current = &b;
    building_release_unit();
    EXPECT_EQ(unit_new, nullptr);
    EXPECT_EQ(b.leaving[1], 0);
    EXPECT_EQ(b.inside[1], 1);
    EXPECT_EQ(b.total, 1);
}

TEST_F(BuildingWorld, AStructureEmptiedByItsLeaveQueueTurnsNeutralAndIsTakenByTheNext) {
    Building& s = world.add_building(20, 20, 0, building_state_structure);
    s.type = 1;
    s.inside[0] = 1;
    s.total = 1;
    s.leave_queue[0] = 1;
    building_current = &s;
    // The queued occupant leaves on the tenth tick, so nine ticks must change nothing.
    for (int i = 0; i < 9; ++i) building_tick();
    EXPECT_EQ(s.owner, 0);
    building_tick();
    // Owner 4 is neutral. With no occupants there is nothing to defend, so the next unit to enter
    // takes the structure at once.
    EXPECT_EQ(s.owner, 4);
    EXPECT_EQ(s.total, 0);
    EXPECT_EQ(s.leave_class, 1);
    UnitRecord* u = first_unit(0);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->state, 27);
    EXPECT_EQ(u->health, 10);
    EXPECT_GE(u->gait, 1);
    EXPECT_LE(u->gait, 3);
    EXPECT_EQ(structure_last_sent_class, 0);
    building_current = &s;
    building_enter(1, 3);
    EXPECT_EQ(s.owner, 1);
    EXPECT_EQ(s.inside[3], 1);
    EXPECT_EQ(s.total, 1);
}

// A soldier entering adds 2 to the pressure and a breeder adds 1, and the attacker must exceed the
// defence, not just equal it. Units thrown out get state 26, while those let out normally get
// state 27.
TEST_F(BuildingWorld, AStructureIsDefendedByWeightThenCaptured) {
    Building& s = world.add_building(20, 20, 0, building_state_structure);
    s.type = 0;
    s.inside[0] = 1;
    s.total = 1;
    building_current = &s;
    building_enter(1, 2);  // pressure 2 against defence 2: thrown out
    EXPECT_EQ(s.owner, 0);
    EXPECT_EQ(s.causer, 1);
    UnitRecord* thrown = first_unit(1);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->state, 26);
    EXPECT_EQ(thrown->health, 2);
    EXPECT_EQ(thrown->causer, 0);
    building_enter(1, 0);  // pressure 3: the breeder is thrown out, team 1 holds it
    EXPECT_EQ(s.owner, 1);
    EXPECT_EQ(s.inside, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(s.total, 1);
    EXPECT_EQ(count_units(0, 26), 1);
    // A full own structure sends the newcomer straight out.
    s.inside[0] = 15;
    s.total = 15;
    building_enter(1, 1);
    EXPECT_EQ(s.total, 15);
    EXPECT_EQ(count_units(1, 27), 1);
}

// Pressure 5 throws out the soldier and pays 3 for it. The breeder weighs 2, no less than the
// remaining 2, so it stays.
TEST_F(BuildingWorld, StructurePressureIsSpentOnOccupantsLighterThanIt) {
    Building& s = world.add_building(20, 20, 2, building_state_structure);
    s.inside = {1, 0, 1, 0};
    s.total = 2;
    s.attack_pressure = 5;
    s.causer = 1;
    building_current = &s;
    structure_pressure_spend();
    EXPECT_EQ(s.inside, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(s.attack_pressure, 2);
    EXPECT_EQ(count_units(2, 26), 1);
    EXPECT_EQ(first_unit(2)->causer, 1);
}

// The deaths go round the classes one at a time: one breeder from inside, the assigned class 1,
// then the leaving class 3. That is why one of the two breeders survives. The result is the total
// left, 4 - 3 = 1.
TEST_F(BuildingWorld, EjectCountsDeathsClassByClass) {
    Building& b = place(0, 15, 12, 0);
    b.inside = {2, 0, 0, 0};
    b.assigned = {0, 1, 0, 0};
    b.assigned_total = 1;
    b.leaving = {0, 0, 0, 1};
    b.total = 4;
    EXPECT_EQ(building_eject(&b, 3, 1), 1);
    EXPECT_EQ(b.inside[0], 1);
    EXPECT_EQ(b.assigned[1], 0);
    EXPECT_EQ(b.assigned_total, 0);
    EXPECT_EQ(b.leaving[3], 0);
    EXPECT_EQ(player_stats[0].losses_by_causer[1], 3);
    // A total larger than the groups hold ends when the groups are empty.
    b.total = 9;
    // Only the last breeder is left to remove, so the total drops from 9 to 8 and the call stops,
    // although 20 deaths were asked for.
    EXPECT_EQ(building_eject(&b, 20, 4), 8);
}

TEST_F(BuildingWorld, SmokeOverAOneCellRecordDrawsNoOffset) {
    Building& s = world.add_building(20, 20, 4, building_state_structure);
    s.width = 1;
    s.height = 1;
    // The simulation shares one random state, so an unneeded draw here would shift the random
    // results that follow.
    const std::uint32_t state = sim_rand_state;
    building_smoke(&s);
    EXPECT_EQ(sim_rand_state, state);
}

TEST_F(BuildingWorld, OverlaysSkipBadCodesAndStayOnTheMap) {
    // Entry 0 is the first overlay row of type 0, so only the top row of each type 0 overlay is
    // skipped.
    level_graphics_index.overlay_normal[0] = 1280;  // past the tile sheet
    Building& b = place(0, 0, 5, 0);                 // overlay column -1 is off the map
    // In a flat map 40 cells wide, column -1 of row 5 would land on (39, 4), which is why the far
    // edge is checked.
    EXPECT_EQ(world.map.at(39, 4), 0);                // the row above is untouched
    EXPECT_EQ(world.map.at(39, 5), 0);
    Building& c = place(0, 10, 5, 0);
    EXPECT_EQ(world.map.at(9, 5), 0);  // code 1280 skipped
    EXPECT_EQ(world.map.at(9, 6), 900);
    building_current = &b;
    building_remove();
    (void)c;
    EXPECT_EQ(building_array[0].cell_x, 10);
}

// Deleting slot 0 moves the other two records down by one. Open screens must follow their
// buildings to the new slots, and the screen of the deleted building is cleared. After the call a,
// b and c no longer refer to the buildings they were made for.
TEST_F(BuildingWorld, DeletionMovesTheOpenScreensWithTheirBuildings) {
    Building& a = place(0, 5, 5, 0);
    Building& b = place(0, 15, 5, 1);
    Building& c = place(0, 25, 5, 1);
    bscreen_building = {&a, &b, &c, nullptr};
    building_current = &a;
    building_delete();
    EXPECT_EQ(bscreen_building[0], nullptr);
    EXPECT_EQ(bscreen_building[1], &building_array[0]);
    EXPECT_EQ(bscreen_building[2], &building_array[1]);
    EXPECT_EQ(building_array[0].cell_x, 15);
    EXPECT_EQ(building_array[2].cell_x, level_free_marker);
}

// Sharing goes by owner and not by type: the type 1 building of team 0 takes kind 22, while team
// 1's keeps the 0xFF from place().
TEST_F(BuildingWorld, ShareInventionReachesTheOwnersOtherBuildings) {
    Building& a = place(0, 5, 5, 0);
    Building& b = place(1, 15, 5, 0);
    Building& c = place(0, 25, 5, 1);
    a.invention = 22;
    building_share_invention(&a);
    EXPECT_EQ(b.invention, 22);
    EXPECT_EQ(c.invention, 0xFF);
}

}  // namespace

namespace {

TEST_F(BuildingWorld, MarkersShowTheOwnerOverOccupiedBuildingsAndFlags) {
    std::vector<std::uint8_t> sheet(16 * 16 * 344, 0), screen(64 * 64, 0);
    Image sprites{sheet.data(), 16, 16 * 344, 8};
    Image dest{screen.data(), 64, 64, 8};
    // Frames are stacked in one column of 16-pixel rows, so this is pixel (5, 5) of frame 341. A
    // single coloured pixel lets the test find each marker exactly.
    sheet[(341 * 16 + 5) * 16 + 5] = 3;  // the second frame only
    // The fixture does not restore these drawing globals. The test uses only EXPECT checks, so it
    // reaches the restore at its end even when one fails.
    Image* saved_sprites = level_sprites16;
    const BlitParams saved = gfx_blit;
    level_sprites16 = &sprites;
    gfx_blit.destination = &dest;
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = 64;
    gfx_blit.clip_bottom = 64;
    level_graphics_index.building_marker_dx[0] = 8;
    level_graphics_index.building_marker_dy[0] = -12;
    Building& b = place(0, 1, 1, 2);
    b.total = 1;
    place(0, 2, 2, 1);  // empty: no marker
    map_lure_flags[1] = {40, 40, 1};
    game_tick_count = 2;  // (2 / 2) mod 4: frame 341
    building_draw_markers();
    // Cell (1, 1) is pixel (16, 16), and the offset (8, -12) makes it (24, 4). The colour is the
    // sheet's 3 plus 2 per owner number: 7 for team 2, and 5 for team 1's flag.
    EXPECT_EQ(screen[static_cast<std::size_t>((4 + 5) * 64 + 24 + 5)], 3 + 2 * 2);
    EXPECT_EQ(screen[static_cast<std::size_t>((45) * 64 + 45)], 3 + 2 * 1);
    int drawn = 0;
    for (std::uint8_t p : screen) drawn += p != 0;
    // One pixel for the occupied building and one for the flag. A third would mean that the empty
    // building was marked.
    EXPECT_EQ(drawn, 2);
    game_tick_count = 4;  // frame 342 is blank
    std::fill(screen.begin(), screen.end(), 0);
    building_draw_markers();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), 64 * 64);
    map_lure_flags[1] = {};
    level_sprites16 = saved_sprites;
    gfx_blit = saved;
}

}  // namespace
