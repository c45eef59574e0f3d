// The game's own linear congruential generator for cosmetic effects and
// screens. Each user keeps its own seed and passes its address.
#pragma once

#include <cstdint>

// The generator's rule: seed = seed * rng_multiplier + rng_increment.
constexpr std::uint32_t rng_multiplier = 1103515245u;
constexpr std::uint32_t rng_increment = 12345u;

// seed = seed * 1103515245 + 12345; the result is bits 16..30 of the new seed.
// Inline: loops that keep a seed in a register draw through it.
inline int rng_next(std::uint32_t* seed) {
    *seed = *seed * rng_multiplier + rng_increment;
    return static_cast<int>((*seed >> 16) & 0x7FFF);
}
// The seed after n draws from seed (in about log2 n steps, not n).
std::uint32_t rng_skip(std::uint32_t seed, unsigned n);

// The seed of the cosmetic effects; the start-of-level synchronisation sets it
// to the local player's number + 32, so it differs between machines.
extern std::uint32_t game_fx_seed;
