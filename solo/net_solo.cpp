// The single-player edition has no network session: the human is player 0 on
// the one machine.
#include "network/net.h"

std::uint8_t net_local_player = 0;
std::uint8_t net_player_count = 1;
std::array<std::uint8_t, 4> net_player_active{1, 0, 0, 0};
std::uint16_t net_key = 0;
