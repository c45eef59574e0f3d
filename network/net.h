// The players of the network session as the game sees them, and the turn key.
#pragma once

#include <array>
#include <cstdint>

// Until the session set-up fills them, and always in the single-player
// edition, the machine plays alone as player 0. Defined here, once for both
// editions.
// Number of the local player (0..3).
inline std::uint8_t net_local_player = 0;
// Players in the session (1..4).
inline std::uint8_t net_player_count = 1;
// Per player: 1 while the player takes part.
inline std::array<std::uint8_t, 4> net_player_active{1, 0, 0, 0};
// The key drawn from the simulation generator at every turn boundary.
inline std::uint16_t net_key = 0;
