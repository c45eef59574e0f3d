// Timed map spawns.
#pragma once

#include <array>
#include <cstdint>

void spawn_tick();
// Per player: 1 while the player's walker protection runs.
extern std::array<std::uint8_t, 4> spawn_player_active;
// Per player: ticks left of the walker protection.
extern std::array<std::int32_t, 4> spawn_player_countdown;
// The walker spawner: live walkers allowed, ticks left of a burst, ticks to the
// next walker and ticks between walkers.
struct SpawnWalker {
    std::uint8_t maximum;
    std::int32_t burst_time;
    std::int32_t countdown;
    std::int32_t interval;
};
extern SpawnWalker spawn_walker;
