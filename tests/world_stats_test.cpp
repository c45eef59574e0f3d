/*
 * Checks how the clamp functions hold each team's stores to a cap scaled by its buildings, how
 * energy opens tools, and how losses are counted. A case writes the caps into level_settings and
 * the building counts into player_stats, lifts a store above its cap, clamps it and reads the
 * global arrays back. stats_clamp_energy does two jobs, since it also compares the clamped energy
 * with the tool thresholds.
 */
#include <gtest/gtest.h>

#include "interface/panel.h"
#include "world/level.h"
#include "world/stats.h"

namespace {

// Player 3 is absent unless a test says otherwise, which lets the clamp test see an absent
// player's store emptied.
struct Values : ::testing::Test {
    void SetUp() override {
        // Must come before the threshold loop, which writes into the same settings.
        level_settings = LevelSettings{};
        level_player_count = 4;
        level_player_present = {1, 1, 1, 0};
        player_stats = {};
        for (auto* a : {&stats_energy, &stats_value_b, &stats_value_c, &stats_value_d}) a->fill(0);
        // An opened tool stays open, so one left over from another test would spoil the
        // comparison.
        for (auto& row : panel_tool_available) row.fill(0);
        // Thresholds out of reach unless a test lowers them.
        for (int t = 0; t < stats_tool_count; ++t) level_settings.put_u32(lsd::tool_thresholds + 4 * t, 0xFFFFFFFF);
    }
};

}  // namespace

// The cap is the full cap times the undamaged buildings over energy_buildings, with the undamaged
// number held between 1 and 4 here. Three buildings with one damaged give 2 / 4 of 1000, which is
// 500.
TEST_F(Values, EnergyCapScalesWithUndamagedBuildings) {
    level_settings.put_u32(lsd::energy_cap, 1000);
    level_settings.put_u16(lsd::energy_buildings, 4);
    const struct {
        std::int16_t buildings;
        std::uint16_t damaged;
        std::uint32_t cap;
    } cases[] = {
        {0, 0, 250},    // no buildings: still one quarter
        {2, 2, 250},    // all damaged: still one quarter
        {3, 1, 500},
        {4, 0, 1000},
        {9, 0, 1000},   // more than the full count: the full cap
        {-1, 0, 250},   // a level-placed building lost: below zero, floored at one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buildings);
        player_stats[0] = {};
        player_stats[0].buildings[2] = c.buildings;
        player_stats[0].damaged_buildings[2] = c.damaged;
        EXPECT_EQ(stats_energy_cap(0), c.cap);
        // Higher than the largest cap in the table, so the clamp has to land exactly on the cap.
        stats_energy[0] = 5000;
        stats_clamp_energy(0);
        EXPECT_EQ(stats_energy[0], static_cast<std::int32_t>(c.cap));
    }
    // Every type counts, the damaged counts taken unsigned.
    const struct {
        // The first row has four buildings and one damaged, so 3 / 4 of 1000. The last gives 32767
        // - 40000, which is below zero and floored at one. Taken as signed, 40000 would be -25536
        // and would raise the sum to the full cap.
        std::array<std::int16_t, stats_building_types> buildings;
        std::array<std::uint16_t, stats_building_types> damaged;
        std::uint32_t cap;
    } spread[] = {
        {{1, 0, 0, 0, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 750},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, {}, 750},
        {{32767, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 40000}, 250},
    };
    for (const auto& c : spread) {
        SCOPED_TRACE(c.cap);
        player_stats[1] = {};
        player_stats[1].buildings = c.buildings;
        player_stats[1].damaged_buildings = c.damaged;
        EXPECT_EQ(stats_energy_cap(1), c.cap);
    }
}

// The building counts are left at zero here. They are the divisors of the scaling, so the full cap
// must be used without dividing.
TEST_F(Values, ZeroBuildingCountsMeanNoScaling) {
    level_settings.put_u32(lsd::energy_cap, 1000);
    level_settings.put_u32(lsd::value_c_cap, 300);
    stats_energy[0] = 5000;
    stats_value_c[0] = 5000;
    stats_clamp_energy(0);
    stats_clamp_value_c(0);
    EXPECT_EQ(stats_energy[0], 1000);
    EXPECT_EQ(stats_value_c[0], 300);
}

// Types 3 and 4 have 1 + 2 buildings occupied by class 2, less one damaged, so two of three count:
// 900 * 2 / 3 = 600.
TEST_F(Values, WeaponSupplyCapScalesWithSoldierHousing) {
    level_settings.put_u32(lsd::value_c_cap, 900);
    level_settings.put_u16(lsd::soldier_buildings, 3);
    player_stats[1].occupied[3][2] = 1;
    player_stats[1].occupied[4][2] = 2;
    player_stats[1].damaged_buildings[4] = 1;
    stats_value_c[1] = 5000;
    stats_clamp_value_c(1);
    EXPECT_EQ(stats_value_c[1], 600);
}

TEST_F(Values, ClampsFloorAtZeroCapAndEmptyAbsentPlayers) {
    level_settings.put_u32(lsd::value_b_cap, 70);
    level_settings.put_u32(lsd::value_d_cap, 80);
    stats_value_b = {-5, 100, 50, 100};
    stats_value_d = {-1, 100, 50, 100};
    for (int p = 0; p < 4; ++p) {
        stats_clamp_value_b(p);
        stats_clamp_value_d(p);
    }
    // In player order: below zero is raised to 0, above the cap is cut to 70, 50 is kept, and the
    // absent player's 100 is emptied.
    EXPECT_EQ(stats_value_b, (std::array<std::int32_t, 4>{0, 70, 50, 0}));
    EXPECT_EQ(stats_value_d, (std::array<std::int32_t, 4>{0, 80, 50, 0}));
}

TEST_F(Values, ToolsOpenAtTheirThresholdAndStayOpen) {
    level_settings.put_u32(lsd::energy_cap, 1000);
    level_settings.put_u32(lsd::tool_thresholds + 4 * 0, 0);
    // With energy at 300 this tool opens and the one at 301 does not, so reaching the threshold
    // exactly is enough.
    level_settings.put_u32(lsd::tool_thresholds + 4 * 5, 300);
    level_settings.put_u32(lsd::tool_thresholds + 4 * 12, 301);
    // Above 2^31: out of reach of any energy, compared unsigned.
    level_settings.put_u32(lsd::tool_thresholds + 4 * 7, 0x80000000u);
    // Player 3 has to be present, or the clamp would empty its energy before the thresholds are
    // compared.
    level_player_present = {1, 1, 1, 1};
    for (const int p : {0, 3}) {
        SCOPED_TRACE(p);
        const auto pp = static_cast<std::size_t>(p);
        panel_redraw_tools = 0;
        stats_energy[pp] = 300;
        stats_clamp_energy(p);
        std::array<std::uint8_t, stats_tool_count> open{};
        open[0] = open[5] = 1;
        EXPECT_EQ(panel_tool_available[pp], open);
        EXPECT_EQ(panel_redraw_tools, 4);
        // Well below the threshold of 300, yet tool 5 must remain open.
        stats_energy[pp] = 10;
        panel_redraw_tools = 0;
        stats_clamp_energy(p);
        EXPECT_EQ(panel_tool_available[pp], open);
        EXPECT_EQ(panel_redraw_tools, 0);  // nothing newly opened
    }
    // Team 1 was never clamped, so opening tools must touch only the row of the player passed in.
    EXPECT_EQ(panel_tool_available[1], (std::array<std::uint8_t, stats_tool_count>{}));
}

TEST_F(Values, LossesAndBuildingCounts) {
    // Team 1 is absent, so the third event, which it causes, is left out of the total as well.
    level_player_present = {1, 0, 1, 1};
    stats_count_event(2, 0, 2);
    stats_count_event(7, 9, 9);  // out of range: class 0, player 0, nobody
    stats_count_event(1, 0, 1);  // caused by a team no longer present: not counted
    const PlayerStats& s = player_stats[0];
    EXPECT_EQ(s.losses[2][2], 1);
    // Index 4 is the row for losses that nobody caused.
    EXPECT_EQ(s.losses[0][4], 1);
    EXPECT_EQ(s.losses[1][1], 0);
    EXPECT_EQ(s.losses_by_causer[2], 1);
    EXPECT_EQ(s.losses_by_causer[4], 1);
    EXPECT_EQ(s.total_losses, 2);

    stats_add_building_level(2, 6, 1);
    stats_add_building_level(2, 6, -3);
    stats_add_building_level(4, 6, 1);   // nobody's: ignored
    EXPECT_EQ(player_stats[2].buildings[6], -2);
    // One call with a negative amount counts as one loss, even though it takes three off the
    // count.
    EXPECT_EQ(player_stats[2].buildings_lost, 1);
}
