#include "world/spawn.h"

std::array<std::uint8_t, 4> spawn_player_active{};
std::array<std::int32_t, 4> spawn_player_countdown{};
SpawnWalker spawn_walker{};

// Not built yet: the pass has nothing to run until its module lands.
void spawn_tick() {}
