#include "platform/rng.h"

std::uint32_t game_fx_seed = 0;

std::uint32_t rng_skip(std::uint32_t seed, unsigned n) {
    // One draw is seed * a + c; two are seed * a * a + c * (a + 1).
    std::uint32_t a = rng_multiplier, c = rng_increment;
    for (; n != 0; n >>= 1) {
        if (n & 1) seed = seed * a + c;
        c = c * (a + 1);
        a = a * a;
    }
    return seed;
}
