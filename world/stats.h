// Per-player running values and statistics.
#pragma once

#include <array>
#include <cstdint>

// Energy of each player: pays for hand actions, orders and the land/water tool.
extern std::array<std::int32_t, 4> stats_energy;
