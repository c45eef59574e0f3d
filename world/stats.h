// Player statistics and the four per-player values: energy, building
// material, weapon supply and research points, with their caps; the panel
// tools that open at energy thresholds; and two area operations on the map's
// things (removing and crushing them).
#pragma once

#include <array>
#include <cstdint>

constexpr int stats_players = 4;
constexpr int stats_classes = 4;
constexpr int stats_causers = 5;        // teams 0..3 and 4 for nobody
constexpr int stats_building_types = 10;
constexpr int stats_tool_count = 13;

struct PlayerStats {
    std::array<std::uint16_t, stats_classes> start_units_by_class;
    std::uint16_t start_units;
    std::array<std::array<std::uint16_t, stats_causers>, stats_classes> losses;  // [class][causer]
    std::array<std::uint16_t, stats_causers> losses_by_causer;
    std::uint16_t total_losses;
    std::uint16_t units_born;
    std::uint16_t buildings_holding_units;
    // Gained less lost. Signed: buildings placed by the level file are never
    // counted in, so losing one takes the count below zero.
    std::array<std::int16_t, stats_building_types> buildings;
    std::array<std::uint16_t, stats_building_types> damaged_buildings;                  // this tick
    std::array<std::array<std::uint8_t, stats_classes>, stats_building_types> occupied;  // this tick
    std::uint16_t reserved;
    std::uint16_t buildings_lost;
};

extern std::array<PlayerStats, stats_players> player_stats;

// The four values.
extern std::array<std::int32_t, stats_players> stats_energy;
extern std::array<std::int32_t, stats_players> stats_value_b;
extern std::array<std::int32_t, stats_players> stats_value_c;
extern std::array<std::int32_t, stats_players> stats_value_d;

// Tool t of player p is open for good once p's energy reached its threshold.
extern std::array<std::array<std::uint8_t, stats_tool_count>, stats_players> panel_tool_available;

// Per-tick team tallies, rebuilt by the unit and building passes.
extern std::array<std::array<std::uint16_t, stats_classes>, stats_players> stats_class_units;
extern std::array<std::array<std::int32_t, stats_classes>, stats_players> stats_class_strike;
extern std::array<std::int16_t, stats_players> stats_soldier_supply;
extern std::array<std::int16_t, stats_players> stats_finale_walkers;
extern std::array<std::int32_t, stats_players> stats_panel_last;
// Standing buildings holding units per owner, counted by the building pass and
// copied into PlayerStats by the totals.
extern std::array<std::uint16_t, stats_players> stats_buildings_holding;

// Level set-up: clears every player's record (but the per-tick rows) and
// counts the start units of the level file's blocks.
void stats_reset();
void stats_count_event(int unit_class, int player, int causer);
void stats_add_building_level(int player, int type, int delta);

void stats_clamp_energy(int player);
void stats_clamp_value_b(int player);
void stats_clamp_value_c(int player);
void stats_clamp_value_d(int player);
// A tick's part of the four values: each takes its tick's tallies, then its clamp.
void stats_add_tick(int player);

// The energy cap of a player as it stands (the full cap scaled by the
// player's undamaged buildings).
std::uint32_t stats_energy_cap(int player);
std::uint32_t stats_value_c_cap(int player);

struct Thing;
// 1 when the thing may be hit by area tests and its foot point lies inside
// map_query_rect (inclusive).
std::uint8_t map_item_in_rect(const Thing& thing);
// Ends every live thing inside map_query_rect; returns how many.
int map_remove_items_in_rect();
// Replaces every live thing inside map_query_rect by a crush effect; returns
// how many.
int map_object_crush_items();
