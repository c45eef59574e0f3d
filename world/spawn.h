// Timed map spawns.
#pragma once

#include <array>
#include <cstdint>

void spawn_tick();
// Per player: 1 while the player's walker protection runs.
extern std::array<std::uint8_t, 4> spawn_player_active;
