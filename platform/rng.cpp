#include "platform/rng.h"

std::uint32_t game_fx_seed = 0;

int rng_next(std::uint32_t* seed) {
    *seed = *seed * 1103515245u + 12345u;
    return static_cast<int>((*seed >> 16) & 0x7FFF);
}
