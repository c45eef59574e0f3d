// The game tick's counters.
#pragma once

#include <cstdint>

// Simulation steps of the level.
extern std::uint32_t game_tick_count;
