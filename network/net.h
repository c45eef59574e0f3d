// The players of the network session as the game sees them, and the turn key.
#pragma once

#include <array>
#include <cstdint>

// Number of the local player (0..3).
extern std::uint8_t net_local_player;
// Players in the session (1..4).
extern std::uint8_t net_player_count;
// Per player: 1 while the player takes part.
extern std::array<std::uint8_t, 4> net_player_active;
// The key drawn from the simulation generator at every turn boundary.
extern std::uint16_t net_key;
