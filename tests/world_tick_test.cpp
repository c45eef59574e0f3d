/*
 * Checks the simulation step: first the order in which game_tick runs its passes, then single
 * passes called directly. TickWorld owns the unit and building memory and hangs it into the global
 * pointers, so a test places a few units or buildings, calls a pass and reads the shared tallies.
 * The passes feed one another: the unit pass writes the team and class counts, the building pass
 * adds the occupants, and the totals pass pays incomes from both. The finale tests cover what
 * replaces those passes when game_alt_mode is set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/building.h"
#include "creatures/research_tick.h"
#include "creatures/unit.h"
#include "interface/control.h"
#include "platform/pal.h"
#include "things/thing_spawners.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/stats.h"
#include "world/tick.h"
#include "world/weather.h"

namespace {

// At file scope because record is a plain function and has nowhere else to keep the names.
std::vector<std::string> trace;
void record(const char* step) { trace.emplace_back(step); }

// A level of two present teams with room for a few units each and a small
// building array, held in the test's own memory.
struct TickWorld : ::testing::Test {
    // One row more than unit_capacity, so a full team still ends in a free row. The building array
    // has the same spare row.
    std::array<std::array<UnitRecord, 9>, 2> units{};
    std::array<Building, 6> buildings{};

    void SetUp() override {
        level_settings = LevelSettings{};
        level_player_count = 2;
        level_player_present = {1, 1, 0, 0};
        unit_capacity = 8;
        for (std::size_t t = 0; t < 2; ++t) {
            // Scans stop at the first row with this marker, so the rows are marked before anything
            // is added.
            for (UnitRecord& u : units[t]) u.x = level_free_marker;
            unit_arrays[t] = units[t].data();
        }
        unit_arrays[2] = unit_arrays[3] = nullptr;
        for (Building& b : buildings) b.cell_x = level_free_marker;
        building_array = buildings.data();
        level_building_capacity = 5;
        for (auto* a : {&stats_energy, &stats_value_b, &stats_value_c, &stats_value_d}) a->fill(0);
        player_stats = {};
        for (auto& row : panel_tool_available) row.fill(0);
        weather_countdown = -1;
        // Not one of the intensities that charge a strike, so tests that do not set the weather
        // see none.
        weather_intensity = -1;
        game_alt_mode = 0;
        game_debug_mode = 0;
        // Marks the frame as one with a simulation step. Tests set it to 0 to show that charges
        // and incomes stop.
        sim_step_due = 0xFF;
        control_local_player = 0;
    }
    // The arrays end with the fixture, so the global pointers must not outlive them. Clearing the
    // trace hook keeps later ticks from adding to the list.
    void TearDown() override {
        unit_arrays.fill(nullptr);
        building_array = nullptr;
        game_tick_trace = nullptr;
        game_alt_mode = 0;
    }

    // Takes the first free row without checking the capacity. A ninth unit in one team would use
    // up the end row, and the next scan would run off the array.
    UnitRecord& add_unit(int team, int unit_class, int x, int y) {
        UnitRecord* a = unit_arrays[static_cast<std::size_t>(team)];
        int i = 0;
        while (a[i].x != level_free_marker) ++i;
        a[i] = UnitRecord{};
        a[i].x = static_cast<std::int16_t>(x);
        a[i].y = static_cast<std::int16_t>(y);
        a[i].team = static_cast<std::uint8_t>(team);
        a[i].class_byte = static_cast<std::uint8_t>(unit_class_high | unit_class);
        a[i].state = static_cast<std::uint8_t>(unit_class);
        return a[i];
    }
    // Holds five buildings at most, for the same reason as add_unit: the sixth row must stay free
    // to end the scans.
    Building& add_building(int owner, int type, int state) {
        int i = 0;
        while (buildings[static_cast<std::size_t>(i)].cell_x != level_free_marker) ++i;
        Building& b = buildings[static_cast<std::size_t>(i)];
        b = Building{};
        // cell_x is both the position and the sign that the row is in use. Steps of 10 cells keep
        // the buildings apart.
        b.cell_x = static_cast<std::int16_t>(10 * i);
        b.owner = static_cast<std::uint8_t>(owner);
        b.type = static_cast<std::uint8_t>(type);
        b.state = static_cast<std::uint8_t>(state);
        return b;
    }
};

}  // namespace

TEST(SimRand, FollowsTheRuleFromSeedOne) {
    sim_srand(1);
    const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    for (int v : expected) EXPECT_EQ(sim_rand(), v);
    sim_srand(1);
    EXPECT_EQ(sim_rand(), 16838);  // reseeding starts the sequence again
    // One step from seed 1 is 1 * 1103515245 + 12345 = 1103527590. The number returned is bits 16
    // to 30 of that state, here 16838.
    EXPECT_EQ(sim_rand_state, 1103527590u);
}

TEST_F(TickWorld, RunsItsPassesInTheFixedOrder) {
    // The hook is called with the name of a pass, so the list shows both which passes ran and in
    // what order.
    game_tick_trace = record;
    const std::vector<std::string> normal_tail{
        "game_tick_units",      "object_update_all",     "wind_tick",           "sky_clouds_tick",
        "spawn_tick",           "stats_tick_buildings",  "stats_tick_totals",   "invention_research_tick",
#if POG_EDITION_SOLO
        "ai_tick",
#endif
        "particle_update_all",  "weather_tick",          "advisor_tick",        "msg_tooltip_countdown",
        "hand_cooldown_tick",   "daynight_tick",         "hook",                "tile_gfxanim_tick",
#if POG_EDITION_SOLO
        "solo_flight_step",
#endif
    };
#if POG_EDITION_SOLO
    // The head is kept apart from the tail because the finale tick begins with the same steps.
    const std::vector<std::string> head{"speed_step_counter", "tile_anim_update", "tile_animate_visible",
                                        "thing_update_all"};
#else
    const std::vector<std::string> head{"game_tick_turn", "marker_update_all", "tile_anim_update",
                                        "tile_animate_visible", "thing_update_all"};
#endif
    std::vector<std::string> expected = head;
    expected.insert(expected.end(), normal_tail.begin(), normal_tail.end());
    trace.clear();
    game_tick();
    EXPECT_EQ(trace, expected);

    // The finale swaps the tail: its own unit and building passes stand in for the normal ones,
    // and the income, research, particle and weather passes do not run.
    game_alt_mode = 1;
    expected = head;
    for (const char* s : {"game_finale_units", "game_finale_sequence", "object_update_all", "wind_tick",
                          "sky_clouds_tick", "spawn_tick", "game_finale_buildings", "game_finale_check",
                          "tile_gfxanim_tick"})
        expected.emplace_back(s);
    trace.clear();
    game_tick();
    EXPECT_EQ(trace, expected);
}

TEST_F(TickWorld, UnitPassCountsClassesAndChargesStrikesAtThreeIntensitiesOnly) {
    add_unit(0, 0, 100, 100);
    add_unit(0, 1, 110, 100);
    add_unit(0, 1, 500, 500);                 // outside the strike
    // Spared from the charge but still counted, so class 3 shows two units and the charge of one.
    add_unit(0, 3, 100, 100).anim_step = 2;   // a busy scientist is spared
    add_unit(0, 3, 100, 100);
    add_unit(1, 2, 100, 100);
    // Held by a network hand, the units stand still while the pass counts them.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; unit_arrays[static_cast<std::size_t>(t)][i].x != level_free_marker; ++i)
            unit_arrays[static_cast<std::size_t>(t)][i].state = 6;
    // The box runs from 90 to 200 on both axes, so the units at 100 and 110 are inside and the one
    // at 500 is not.
    weather_strike_left = 90;
    weather_strike_top = 90;
    weather_strike_right = 200;
    weather_strike_bottom = 200;
    weather_countdown = 0;
    // The step after a charging intensity expects 0 again, so the charge is worked out afresh in
    // each pass and not carried over.
    const struct {
        int intensity, per_unit;
    } cases[] = {{11, 0}, {12, 1}, {13, 0}, {14, 0}, {15, 2}, {16, 0}, {17, 0}, {18, 3}, {19, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intensity);
        weather_intensity = c.intensity;
        game_tick_units();
        // The same numbers are expected after nine passes, so the counts are rebuilt each time and
        // not added up.
        EXPECT_EQ(stats_class_units[0], (std::array<std::uint16_t, 4>{1, 2, 0, 2}));
        EXPECT_EQ(stats_class_units[1], (std::array<std::uint16_t, 4>{0, 0, 1, 0}));
        // Classes 0, 1 and 3 each have exactly one unit that can be hit, so each is charged once.
        // Charges are stored as negative numbers.
        EXPECT_EQ(stats_class_strike[0], (std::array<std::int32_t, 4>{-c.per_unit, -c.per_unit, 0, -c.per_unit}));
        EXPECT_EQ(stats_class_strike[1][2], -c.per_unit);
        EXPECT_EQ(game_team_unit_count[0], 5);
        EXPECT_EQ(game_team_unit_count[1], 1);
    }
    // Without a simulation step, or between events, nothing is charged.
    weather_intensity = 18;
    // The intensity alone would charge 3 per unit. First the missing step holds it back, then a
    // countdown that is not 0.
    sim_step_due = 0;
    game_tick_units();
    EXPECT_EQ(stats_class_strike[0][0], 0);
    sim_step_due = 0xFF;
    weather_countdown = 5;
    game_tick_units();
    EXPECT_EQ(stats_class_strike[0][0], 0);
}

TEST_F(TickWorld, BuildingPassTalliesOccupantsPerOwner) {
    Building& barracks = add_building(0, 3, building_state_building);
    // With the two assigned and the one leaving, this building accounts for seven units: 4 + 2 +
    // 1.
    barracks.inside = {1, 0, 3, 0};
    barracks.assigned = {0, 0, 2, 0};
    barracks.leaving = {0, 1, 0, 0};
    Building& damaged = add_building(0, 4, building_state_building);
    damaged.inside = {0, 0, 4, 0};
    damaged.damaged = 1;
    Building& empty = add_building(1, 2, building_state_building);
    (void)empty;
    // Owner 4 is past the last team, so these twenty occupants must show up in no tally.
    Building& nobodys = add_building(4, 5, building_state_building);
    nobodys.inside = {5, 5, 5, 5};
    // Stands for the units in the open that the unit pass has counted. The building pass adds to
    // these numbers and must not reset them.
    game_team_unit_count = {10, 20, 0, 0};
    stats_tick_buildings();
    const PlayerStats& s = player_stats[0];
    // Counts buildings that have the class, not heads: three inside and two assigned still make 1.
    // A unit that is only leaving also counts.
    EXPECT_EQ(s.occupied[3], (std::array<std::uint8_t, 4>{1, 1, 1, 0}));
    EXPECT_EQ(s.occupied[4], (std::array<std::uint8_t, 4>{0, 0, 1, 0}));
    EXPECT_EQ(s.damaged_buildings[4], 1);
    EXPECT_EQ(s.damaged_buildings[3], 0);
    // Three class-2 units inside and two assigned.
    EXPECT_EQ(stats_soldier_supply[0], 5);  // the damaged housing supplies nothing
    EXPECT_EQ(stats_buildings_holding[0], 2);
    EXPECT_EQ(stats_buildings_holding[1], 0);
    EXPECT_EQ(game_team_unit_count[0], 10 + 7 + 4);
    EXPECT_EQ(game_team_unit_count[1], 20);
    // Class 2 is 3 + 2 from the first building and 4 from the damaged one. Damage does not keep
    // occupants out of this tally; it also enters them in the one below.
    EXPECT_EQ(team_class_occupants[0], (std::array<std::uint16_t, 4>{1, 1, 9, 0}));
    EXPECT_EQ(team_damaged_class_occupants[0], (std::array<std::uint16_t, 4>{0, 0, 4, 0}));
    EXPECT_EQ(team_class_occupants[1], (std::array<std::uint16_t, 4>{0, 0, 0, 0}));
}

TEST_F(TickWorld, FinaleEmptiesBuildingsAndDropsTheEmptyOnesToTheirCollapseThreshold) {
    game_alt_mode = 1;
    Building& empty = add_building(0, 0, building_state_building);
    empty.health = 500;
    Building& held = add_building(1, 4, building_state_building);
    held.health = 500;
    held.inside = {0, 1, 0, 0};
    Building& low = add_building(0, 2, building_state_building);
    // The finale may only lower health, so a value already under the threshold must not be lifted
    // back to it.
    low.health = -2500;  // already below its threshold
    game_team_unit_count = {0, 0, 0, 0};
    game_finale_buildings();
    EXPECT_EQ(buildings[0].health, -1000);
    EXPECT_EQ(buildings[1].health, 500);  // its occupant is only on the way out
    EXPECT_EQ(buildings[1].inside[1], 0);
    // The occupant moves from inside to leaving, so the building is not empty yet and keeps its
    // health during this pass.
    EXPECT_EQ(buildings[1].leaving[1], 1);
    EXPECT_EQ(buildings[2].health, -2500);
    // A unit on its way out still belongs to its team. The finale pass adds it itself, because the
    // normal building pass does not run then.
    EXPECT_EQ(game_team_unit_count[1], 1);
    game_alt_mode = 0;
}

TEST_F(TickWorld, IncomesArePaidOnSimulationStepsOnly) {
    // The caps are set far above the amounts paid, so the clamps cannot hide a wrong income.
    level_settings.put_u32(lsd::energy_cap, 100000);
    level_settings.put_u32(lsd::value_b_cap, 100000);
    level_settings.put_u32(lsd::value_c_cap, 100000);
    level_settings.put_u32(lsd::value_d_cap, 100000);
    stats_value_d = {50, 0, 0, 0};
    // These are the results that the unit and building passes would leave, written by hand so that
    // the totals pass is tested alone.
    stats_class_units[0] = {3, 4, 0, 0};
    stats_class_strike[0] = {0, -1, 0, -2};
    stats_soldier_supply = {6, 0, 0, 0};
    stats_buildings_holding = {2, 0, 0, 0};
    sim_step_due = 0;
    stats_tick_totals();
    EXPECT_EQ(stats_energy[0], 0);
    EXPECT_EQ(stats_value_b[0], 0);
    sim_step_due = 0xFF;
    stats_tick_totals();
    EXPECT_EQ(stats_energy[0], 6);
    // Four class-1 units less the strike charge of 1.
    EXPECT_EQ(stats_value_b[0], 3);
    EXPECT_EQ(stats_value_c[0], 6);
    // 50 less the class-3 strike charge of 2.
    EXPECT_EQ(stats_value_d[0], 48);  // research points only fall here
    EXPECT_EQ(player_stats[0].buildings_holding_units, 2);
}

// Runs the flood twice from the same seed with two different local views. The view may change what
// one player sees, but neither the generator nor the blast positions, or machines in a network
// game would drift apart.
TEST_F(TickWorld, FinaleFloodsTheMapWithBlastsEveryMachinePlacesAlike) {
    std::array<std::uint16_t, 64> cells{};
    std::array<std::uint8_t, 768> palette{};
    map_cells = cells.data();
    map_width = map_height = 8;
    map_cell_count = 64;
    pal_current = palette.data();
    struct Run {
        std::uint32_t generator;
        std::int16_t blast_x, blast_y;
    };
    auto flood = [&](std::int16_t local_view_x) {
        // Refilled for each run, or the second would start on a map that is already flooded.
        cells.fill(5);
        game_finale_reset();
        control_table[0].view_x = local_view_x;
        // Both runs must start from the same state for their final states to be comparable.
        sim_srand(77);
        while (!game_finale_flooded) game_finale_sequence();
        return Run{sim_rand_state, thing_blast_x, thing_blast_y};
    };
    const Run a = flood(0);
    for (const std::uint16_t c : cells) {
        // The flood leaves tiles from 340 to 349 and must reach all 64 cells.
        EXPECT_GE(c, 340);
        EXPECT_LT(c, 350);
    }
    EXPECT_EQ(game_finale_step, 0);
    const Run b = flood(900);  // another machine looks elsewhere
    EXPECT_EQ(a.generator, b.generator);
    EXPECT_EQ(a.blast_x, b.blast_x);
    EXPECT_EQ(a.blast_y, b.blast_y);
    // The blasts fall within the box around the map's centre.
    EXPECT_GE(a.blast_x, 64 - 160 - 16);
    // Eight cells of 16 pixels put the centre at 64. With 160 to either side and 16 more of slack,
    // x lies from -112 to 239.
    EXPECT_LT(a.blast_x, 64 + 160 + 16);
    // The cells and the palette are local to this test, so the globals must let go of them.
    map_cells = nullptr;
    map_cell_count = 0;
    pal_current = nullptr;
    game_finale_reset();
}

// The number drawn goes nowhere, but it moves the shared generator on, so dropping it would shift
// each number drawn after it. From 3 the state becomes 3 * 1103515245 + 12345, cut to 32 bits.
TEST_F(TickWorld, OnlyTheSinglePlayerUnitPassDrawsAnUnusedNumber) {
    add_unit(0, 0, 10, 10);
    sim_srand(3);
    game_tick_units();
    std::uint32_t expected = 3;
    if (POG_EDITION_SOLO) expected = expected * 1103515245u + 12345u;
    EXPECT_EQ(sim_rand_state, expected);
}
