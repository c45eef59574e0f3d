#include "world/stats.h"

std::array<std::int32_t, 4> stats_energy{};
