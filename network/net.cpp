#include "network/net.h"

// Until the session set-up fills them, the machine plays alone as player 0.
std::uint8_t net_local_player = 0;
std::uint8_t net_player_count = 1;
std::array<std::uint8_t, 4> net_player_active{1, 0, 0, 0};
std::uint16_t net_key = 0;
