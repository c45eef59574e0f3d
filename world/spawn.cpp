#include "world/spawn.h"

std::array<std::uint8_t, 4> spawn_player_active{};

// Not built yet: the pass has nothing to run until its module lands.
void spawn_tick() {}
