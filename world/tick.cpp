#include "world/tick.h"

std::uint32_t game_tick_count = 0;
