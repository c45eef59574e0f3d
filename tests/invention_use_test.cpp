/*
 * Checks what happens when a team uses an invention, from the tests of charge, ground and target
 * to the effect on units, buildings, weather and things. The code under test works through
 * globals: the point of use, the current unit or building and the last error are set before a call
 * and read after it. invention_try_use handles the selected slot, invention_check_placement the
 * placement alone, and invention_use takes its values as arguments and either sends a carrier or
 * runs the effect. Other tests call the effect table directly and so skip the checks, which means
 * they must set the current unit or building themselves.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "creatures/building_tick.h"
#include "creatures/invention_effects.h"
#include "creatures/invention_use.h"
#include "creatures/research.h"
#include "creatures/research_tick.h"
#include "creatures/unit_state.h"
#include "support/unit_world.h"
#include "things/object.h"
#include "world/frame.h"
#include "world/hash.h"
#include "world/session.h"
#include "world/spawn.h"
#include "world/weather.h"

namespace {

// A map value that the ground checks refuse; the tests put it in single cells to spoil an area.
constexpr std::uint16_t water = 340;

// The pogglets' small world with every kind of class 0, a one-cell
// footprint, charge per use 4, and a slot list per team.
struct Inventions : Units {
    // The one entry beyond invention_slot_count is filled with invention_kind_none like the
    // others, so a walk that goes by the kind also meets it after the last slot.
    std::array<std::array<InventionSlot, invention_slot_count + 1>, 4> lists{};
    std::vector<SpecialObject> objects;

    void SetUp() override {
        Units::SetUp();
        // Has to come before the definitions and slot lists are filled, so that the reset can't
        // undo them.
        invention_reset_all();
        for (int k = 0; k < invention_kind_count; ++k) {
            level_settings.bytes[lsd::invention_enabled + static_cast<std::size_t>(k)] = 1;
            Invention& inv = invention_defs[static_cast<std::size_t>(k)];
            inv = Invention{};
            inv.research_target = 16;
            inv.charge_per_use = 4;
            inv.follow_up = invention_kind_none;
            inv.initial_stock = 3;
        }
        for (std::size_t t = 0; t < 4; ++t) {
            for (InventionSlot& s : lists[t]) s = InventionSlot{}, s.kind = invention_kind_none;
            invention_slot_lists[t] = lists[t].data();
        }
        // One record more than object_max, each marked free through its x, so no object blocks the
        // ground until a test places one.
        objects.assign(5, SpecialObject{});
        for (SpecialObject& o : objects) o.x = level_free_marker;
        object_pool = objects.data();
        object_max = 4;
        level_team_lure_things.fill(-1);
        // -1 in both means that no weather event is waiting or running.
        weather_countdown = -1;
        weather_elapsed = -1;
        level_graphics_set = 1;
    }
    // The globals point into arrays of this fixture and are cleared before those go away. The base
    // class comes last, in the reverse of SetUp.
    void TearDown() override {
        invention_slot_lists.fill(nullptr);
        object_pool = nullptr;
        object_max = 0;
        level_graphics_set = 0;
        Units::TearDown();
    }
    // Puts a researched kind into team 0's first slot and selects it. The charge per use is copied
    // from the definition at this moment, so a test that changes the definition must do so first.
    void ready_slot(std::uint8_t kind, std::uint16_t charge) {
        InventionSlot& s = lists[0][0];
        s.state = 1;
        s.kind = kind;
        s.ready = 1;
        s.charge = charge;
        s.charge_per_use = invention_defs[kind].charge_per_use;
        invention_selected_slot = 0;
    }
    void use_at(int x, int y) {
        invention_use_x = static_cast<std::int16_t>(x);
        invention_use_y = static_cast<std::int16_t>(y);
    }
};

// The use needs 4 and the slot holds 3. The cell under the point, 32 / 16 = 2 each way, is also
// water, yet the error is the one for charge, so charge is tested first.
TEST_F(Inventions, ShortChargeIsRefusedBeforeAnyCheck) {
    invention_defs[3].placement_class = 1;
    world.map.at(2, 2) = water;
    ready_slot(3, 3);
    use_at(32, 32);
    // A value that isn't an expected error, so it shows whether the call wrote one.
    invention_error = 0xFF;
    invention_try_use();
    EXPECT_EQ(invention_check_ok, 0);
    EXPECT_EQ(invention_error, invention_error_charge);
    // A slot still researching is not examined at all.
    lists[0][0].ready = 0;
    invention_error = 0xFF;
    invention_try_use();
    EXPECT_EQ(invention_error, 0xFF);
}

TEST_F(Inventions, OpenAreaNeedsPlainGroundAndAScientist) {
    Invention& d = invention_defs[3];
    d.placement_class = 1;
    // The sizes are stored less one, so this is a block of two by two cells.
    d.footprint_cols_m1 = 1;
    d.footprint_rows_m1 = 1;
    ready_slot(3, 16);
    use_at(40, 40);  // cell (2, 2): the block (2..3, 2..3)
    invention_try_use();
    EXPECT_EQ(invention_check_ok, 0);
    EXPECT_EQ(invention_error, invention_error_no_scientist);
    // The scientist is further from the point than the soldier and is still the one chosen, as
    // unit_current shows.
    UnitRecord& sci = walker(0, 200, 200, 3);
    walker(0, 100, 100, 2);  // a soldier does not carry
    invention_try_use();
    EXPECT_EQ(invention_check_ok, 1);
    EXPECT_EQ(unit_current, &sci);
    // The far corner of the block; a single bad cell is enough to refuse this class.
    world.map.at(3, 3) = water;
    invention_try_use();
    EXPECT_EQ(invention_check_ok, 0);
    EXPECT_EQ(invention_error, invention_error_no_ground);
    world.map.at(3, 3) = 0;
    // A ground mover standing over a cell's centre also refuses.
    objects[0] = SpecialObject{};
    objects[0].x = 50;
    objects[0].y = 50;
    objects[0].active = 1;
    objects[0].kind = object_kind_ground;
    invention_try_use();
    EXPECT_EQ(invention_error, invention_error_no_ground);
    objects[0].x = level_free_marker;
    use_at(-1, 40);
    invention_try_use();
    EXPECT_EQ(invention_error, invention_error_no_ground);
}

TEST_F(Inventions, SomeGroundPassesWithOneCellInsideTheMap) {
    Invention& d = invention_defs[4];
    d.placement_class = 7;
    d.footprint_cols_m1 = 2;
    d.footprint_rows_m1 = 2;
    // The last pixel of a map of 30 by 20 cells, in cell (29, 19). The rest of the three by three
    // block lies outside, so this class needs one good cell where class 1 needs them all.
    use_at(30 * 16 - 1, 20 * 16 - 1);
    EXPECT_EQ(invention_check_placement(4, 0), 1);
    world.map.at(29, 19) = water;
    EXPECT_EQ(invention_check_placement(4, 0), 0);
    EXPECT_EQ(invention_error, invention_error_no_ground);
}

TEST_F(Inventions, UnitAndBuildingChecksGiveTheirErrors) {
    invention_defs[6].placement_class = 4;
    UnitRecord& u = walker(1, 100, 100, 0);
    use_at(108, 108);
    // A unit in any of these states is no target even with the point on it.
    for (std::uint8_t s : {28, 29, 50}) {
        u.state = s;
        EXPECT_EQ(invention_check_placement(6, 0), 0);
        EXPECT_EQ(invention_error, invention_error_no_unit);
    }
    u.state = 0;
    EXPECT_EQ(invention_check_placement(6, 0), 1);

    Building& b = world.add_building(10, 10, 0, 0);
    b.type = 8;
    use_at(10 * 16 + 5, 10 * 16 + 5);
    struct Case {
        std::uint8_t cls, type, owner, state, vehicle;
        int ok;
        std::uint8_t error;
    };
    // Each class starts with a row that passes, and the others change one field of it. Class 2
    // wants state 0 and class 3 another state; classes 5 and 6 want their type, the asking team as
    // owner and no vehicle, each with its own error.
    for (Case c : {Case{2, 8, 0, 0, 0, 1, 0}, {2, 8, 0, 1, 0, 0, 2}, {3, 1, 4, 1, 0, 1, 0}, {3, 1, 4, 0, 0, 0, 3},
                   {5, 8, 0, 0, 0, 1, 0}, {5, 7, 0, 0, 0, 0, 5}, {5, 8, 1, 0, 0, 0, 7}, {5, 8, 0, 0, 1, 0, 6},
                   {6, 6, 0, 0, 0, 1, 0}, {6, 8, 0, 0, 0, 0, 10}, {6, 6, 2, 0, 0, 0, 7}, {6, 6, 0, 0, 1, 0, 8}}) {
        invention_defs[10].placement_class = c.cls;
        b.type = c.type;
        b.owner = c.owner;
        b.state = c.state;
        b.vehicle = c.vehicle;
        invention_error = 0xFF;
        EXPECT_EQ(invention_check_placement(10, 0), c.ok) << int(c.cls) << " " << int(c.error);
        if (!c.ok) {
            EXPECT_EQ(invention_error, c.error) << int(c.cls);
        }
    }
    use_at(2, 2);  // no building there
    invention_defs[10].placement_class = 2;
    EXPECT_EQ(invention_check_placement(10, 0), 0);
    invention_defs[10].placement_class = 8;  // a class past the table refuses
    EXPECT_EQ(invention_check_placement(10, 0), 0);
    EXPECT_EQ(invention_check_placement(51, 0), 0);
}

// The callback gets a single byte and finds the point in the globals, so it collects into this
// vector; clear it before each run.
std::vector<std::pair<int, int>> grid_points;
void note_point(std::uint8_t) { grid_points.emplace_back(invention_use_x, invention_use_y); }

TEST_F(Inventions, GridVisitsGroundPointsOnly) {
    grid_points.clear();
    // Three cells each way in steps of two: offsets 0 and 2, so x and y are 16 and 48, row by row.
    invention_effect_grid(note_point, 16, 16, 3, 3, 2, 2, 0);
    EXPECT_EQ(grid_points, (std::vector<std::pair<int, int>>{{16, 16}, {48, 16}, {16, 48}, {48, 48}}));
    EXPECT_EQ(invention_grid_active, 0);
    grid_points.clear();
    world.map.at(2, 1) = water;
    invention_effect_grid(note_point, 16, 16, 5, 1, 1, 1, 0);
    // Cells 1 to 5 of the row without the water in cell 2.
    EXPECT_EQ(grid_points.size(), 4u);
    grid_points.clear();
    invention_effect_grid(note_point, 29 * 16, 0, 5, 1, 1, 1, 0);  // runs off the map's east edge
    EXPECT_EQ(grid_points.size(), 1u);
}

// The expected delays agree with (dx + dy) / 8 and a minimum of 1: 8 gives 1, 0 is raised to 1, 80
// + 40 gives 15 and 200 gives 25. Units of the using team are hit too.
TEST_F(Inventions, BlastDelayGrowsWithDistanceAndIsAtLeastOne) {
    UnitRecord& near = walker(0, 108, 100, 0);
    UnitRecord& on = walker(1, 100, 100, 0);
    UnitRecord& far = walker(1, 100 + 80, 100 + 40, 0);
    UnitRecord& out = walker(1, 100 + 200, 100, 0);
    // The effect must leave the current unit as it found it, although it deals with many units.
    UnitRecord* kept = &out;
    unit_current = kept;
    use_at(100, 100);
    invention_effects[7](0);
    EXPECT_EQ(unit_current, kept);
    for (UnitRecord* u : {&near, &on, &far}) EXPECT_EQ(u->state, 4);
    EXPECT_EQ(near.walk_countdown, 1);
    EXPECT_EQ(on.walk_countdown, 1);
    EXPECT_EQ(far.walk_countdown, 15);
    EXPECT_EQ(near.causer, 0);
    EXPECT_NE(out.state, 4);
    // The wider of the two blasts reaches the unit 200 away that effect 7 left alone.
    invention_effects[8](1);
    EXPECT_EQ(out.state, 4);
    EXPECT_EQ(out.walk_countdown, 25);
}

TEST_F(Inventions, KindSixBlastsOneUnitOnGroundOrAir) {
    UnitRecord& u = walker(1, 100, 100, 0);
    unit_current = &u;
    invention_effects[6](0);
    EXPECT_EQ(u.state, 4);
    EXPECT_EQ(u.frame, 206);
    EXPECT_EQ(u.counter, 1);
    EXPECT_EQ(u.walk_countdown, 0);
    UnitRecord& v = walker(1, 160, 100, 0);
    world.map.at(10, 7) = water;  // its foot (168, 115)
    // This effect works on the current unit and not on the point of use. The foot is 8 right of
    // and 15 below the unit's position, and the cell there picks the frame.
    unit_current = &v;
    invention_effects[6](0);
    EXPECT_EQ(v.frame, 58);
    EXPECT_EQ(v.counter, 0);
}

TEST_F(Inventions, StrikesStartOrJoinTheWeatherEvent) {
    use_at(10, 20);
    invention_effects[15](1);
    EXPECT_EQ(weather_countdown, 0);
    EXPECT_EQ(weather_intensity, 12);
    EXPECT_EQ(weather_duration, 1000);
    EXPECT_EQ(weather_elapsed, 0);
    EXPECT_EQ(weather_strike_team, 1);
    EXPECT_EQ(weather_strike_left, 0);
    EXPECT_EQ(weather_strike_top, 0);
    // The area reaches 160 to each side and 100 up and down: 10 + 160 and 20 + 100. Its left and
    // top would be negative and stop at 0.
    EXPECT_EQ(weather_strike_right, 170);
    EXPECT_EQ(weather_strike_bottom, 120);
    weather_elapsed = 30;  // its sound has started
    use_at(200, 150);
    invention_effects[16](0);
    EXPECT_EQ(weather_intensity, 15);
    EXPECT_EQ(weather_duration, 1200);
    // Joining a running event sets the elapsed time to half of the new duration, 1200 / 2, and the
    // area is cut at the map's edges.
    EXPECT_EQ(weather_elapsed, 600);
    EXPECT_EQ(weather_strike_right, 30 * 16);
    EXPECT_EQ(weather_strike_bottom, 20 * 16);
}

TEST_F(Inventions, BombsFallInsideTheStrikeOnlyOnSetFour) {
    level_graphics_set = 4;
    use_at(200, 150);
    invention_effects[15](0);
    int bombs = 0;
    for (const Thing& t : world.things())
        if (t.active && t.type == 81) {
            ++bombs;
            // The right and bottom edges are outside the area, so a rectangle of no width has no
            // place for a bomb.
            EXPECT_GE(t.x, weather_strike_left);
            EXPECT_LT(t.x, weather_strike_right);
            EXPECT_GE(t.y, weather_strike_top);
            EXPECT_LT(t.y, weather_strike_bottom);
        }
    EXPECT_EQ(bombs, 5);
    // An empty rectangle clears the old bombs and drops none.
    weather_strike_right = weather_strike_left;
    invention_drop_bombs(5);
    for (const Thing& t : world.things()) EXPECT_FALSE(t.active && t.type == 81);
}

TEST_F(Inventions, EvictionShieldAndOutputRate) {
    Building& b = world.add_building(5, 5, 1, 0);
    b.inside[0] = 3;
    b.assigned[0] = 2;
    b.assigned_total = 2;
    b.total = 5;
    building_current = &b;
    invention_effects[11](0);
    // Those inside and those assigned leave together, 3 + 2, and both counts go to zero.
    EXPECT_EQ(b.leaving[0], 5);
    EXPECT_EQ(b.inside[0], 0);
    EXPECT_EQ(b.assigned[0], 0);
    EXPECT_EQ(invention_stock[1][50], 1);  // the owner gets a shield
    invention_effects[50](1);
    EXPECT_EQ(b.shield, 1);
    b.inside[1] = 4;
    b.total = 9;
    // The shield is used up in place of the eviction, so the four stay; the owner still receives
    // another one.
    invention_effects[11](0);
    EXPECT_EQ(b.shield, 0);
    EXPECT_EQ(b.inside[1], 4);
    EXPECT_EQ(invention_stock[1][50], 2);
    b.owner = 4;  // nobody's building: no gift, the eviction still runs
    invention_effects[11](0);
    EXPECT_EQ(b.leaving[1], 4);

    b.output_period = 4;
    // A second use doesn't halve the period again: it stays at 2 with 20 outputs to go.
    invention_effects[28](0);
    invention_effects[28](0);
    EXPECT_EQ(b.output_period, 2);
    EXPECT_EQ(b.outputs_left, 20);
    // The opposite effect first cancels the faster rate and restores 4; used once more it doubles
    // the period for 15 outputs.
    invention_effects[29](0);
    EXPECT_EQ(b.output_period, 4);
    EXPECT_EQ(b.outputs_left, 0);
    invention_effects[29](0);
    EXPECT_EQ(b.output_period, 8);
    EXPECT_EQ(b.outputs_left, 15);
}

TEST_F(Inventions, MusterQueuesAStructuresOccupantsUpToItsCapacity) {
    Building& s = world.add_building(5, 5, 4, 1);
    s.type = 0;
    s.inside = {10, 3, 0, 6};
    s.total = 19;
    s.leave_queue[0] = 1;
    building_current = &s;
    invention_effects[35](0);
    int queued = 0;
    for (auto v : s.leave_queue) queued += v;
    // At most 15 of the 19 are added to the one already queued; all 3 of the second kind get a
    // place.
    EXPECT_EQ(queued, 1 + 15);
    EXPECT_EQ(s.leave_queue[1], 3);
    EXPECT_EQ(s.inside[0], 10);  // the counts inside stay
    Building& b = world.add_building(15, 5, 0, 0);
    b.inside[0] = 5;
    b.total = 5;
    // An ordinary building isn't mustered, and its queue stays empty.
    building_current = &b;
    building_muster();
    EXPECT_EQ(b.leave_queue[0], 0);
}

TEST_F(Inventions, LureObjectMovesAndMinePairLaysALure) {
    Thing& lure = const_cast<Thing&>(world.things()[0]);
    lure = Thing{};
    lure.active = 1;
    lure.frame = 108;
    // The index of the team's lure thing, so the effect changes this record instead of creating
    // another.
    level_team_lure_things[0] = 0;
    use_at(120, 90);
    invention_effects[47](0);
    EXPECT_EQ(lure.frame, 380);
    EXPECT_EQ(lure.x, 120);
    // For this thing the heading holds the y of the point.
    EXPECT_EQ(lure.heading, 90);
    int active = 0;
    for (const LurePoint& l : lures) active += l.active && l.type == 2 && l.x == 120;
    EXPECT_EQ(active, 1);
    use_at(200, 100);
    invention_effects[47](0);
    active = 0;
    for (const LurePoint& l : lures) active += l.active && l.type == 2;
    // The second use moves the lure point, so there is still one of this type.
    EXPECT_EQ(active, 1);

    use_at(37, 53);
    invention_effects[30](1);
    int mines = 0;
    for (const Thing& t : world.things()) mines += t.active && (t.type == 45 || t.type == 46);
    EXPECT_EQ(mines, 2);
    bool lured = false;
    // The lure lies at the corner of the cell, (37, 53) rounded down to (32, 48), and carries team
    // 4 although team 1 used the invention.
    for (const LurePoint& l : lures) lured |= l.active && l.type == 1 && l.x == 32 && l.y == 48 && l.team == 4;
    EXPECT_TRUE(lured);
}

TEST_F(Inventions, QuakeAmplitudeFollowsTheCurve) {
    invention_effects[49](0);
    EXPECT_EQ(game_shake_active, 1);
    EXPECT_EQ(game_shake_left, 150);
    EXPECT_EQ(building_shake_running, 1);
    struct Case { int left; int amp; };
    // The strength rises from 0 with 150 left to 8 at half time and then falls. The curve isn't
    // symmetrical: 30 after the start, at 120 left, it is 4, but 30 before the end it is 7.
    for (Case c : {Case{150, 0}, {75, 8}, {120, 4}, {135, 2}, {1, 0}, {30, 7}}) {
        game_shake_left = static_cast<std::uint16_t>(c.left);
        EXPECT_EQ(invention_event49_amplitude(), c.amp) << c.left;
    }
    game_shake_active = 0;
    building_shake_running = 0;
}

TEST_F(Inventions, WalkerGuardAndBurst) {
    level_settings.bytes[lsd::spawn_max + 1] = 7;
    invention_effects[46](2);
    EXPECT_EQ(spawn_player_active[2], 1);
    EXPECT_EQ(spawn_player_countdown[2], 2500);
    // The level's own maximum of 7, raised by 20 for the burst.
    EXPECT_EQ(spawn_walker.maximum, 27);
    EXPECT_EQ(spawn_walker.burst_time, 2500);
    EXPECT_EQ(spawn_walker.interval, 50);
    spawn_player_active.fill(0);
    spawn_walker = SpawnWalker{};
}

TEST_F(Inventions, SharedUseSendsACarrierOrRunsTheEffect) {
    invention_defs[31].placement_class = 1;
    UnitRecord& sci = walker(0, 200, 100, 3);
    // Refused whoever asks: a kind past 50, a point off the map, a team outside the level.
    EXPECT_EQ(invention_use(0, 51, 40, 40, 0), 0);
    // 30 * 16 = 480 lies below a map that is 20 * 16 = 320 high.
    EXPECT_EQ(invention_use(0, 31, 40, 30 * 16, 0), 0);
    EXPECT_EQ(invention_use(2, 31, 40, 40, 0), 0);
    EXPECT_EQ(invention_pending_31[0], 0);
    // A carrier is found and sent, so the effect itself doesn't run yet. The unit's cooldown and
    // the carried thing's count both hold the kind, 31.
    EXPECT_EQ(invention_use(0, 31, 40, 45, 0), 1);
    EXPECT_EQ(sci.state, 50);
    EXPECT_EQ(sci.target_x, 40);
    EXPECT_EQ(sci.cooldown, 31);
    // The link holds more than the index, so it must be masked before it is used for the list of
    // things.
    const Thing& carried = world.things()[sci.link & unit_link_mask];
    EXPECT_EQ(carried.type, 64);
    // The carried thing is placed at the corner of the target's cell: 40 and 45 both fall in cell
    // 2, which starts at 32.
    EXPECT_EQ(carried.x, 32);
    EXPECT_EQ(carried.y, 32);
    EXPECT_EQ(carried.count, 31);
    EXPECT_EQ(invention_pending_31[0], 1);
    // With no scientist left, nothing is pending.
    invention_pending_31[1] = 0;
    EXPECT_EQ(invention_use(1, 31, 40, 45, 0), 0);
    EXPECT_EQ(invention_pending_31[1], 0);

    // Kind 6 finds its target by serial; a gone unit is no effect.
    UnitRecord& v = walker(1, 100, 100, 0);
    v.serial = 77;
    // A unit does stand at the point, but its serial is 77, so the call fails instead of hitting
    // another unit.
    EXPECT_EQ(invention_use(0, 6, 100, 100, 78), 0);
    EXPECT_EQ(invention_use(0, 6, 100, 100, 77), 1);
    EXPECT_EQ(v.state, 4);
    // The building kinds need a building at the point.
    invention_defs[50].placement_class = 2;
    EXPECT_EQ(invention_use(0, 50, 100, 100, 0), 0);
    Building& b = world.add_building(5, 5, 0, 0);
    EXPECT_EQ(invention_use(0, 50, 5 * 16, 5 * 16, 0), 1);
    EXPECT_EQ(b.shield, 1);
}

}  // namespace
