// The simulation generator. Every random draw that changes the shared world
// comes from here, in the same order on every machine, so that all machines
// keep the same world. It follows the runtime library's rule of the original
// platform (not this C library's rand, whose sequence differs):
//   state = state * 1103515245 + 12345 (mod 2^32); result = bits 16..30.
// The names carry a sim_ prefix so that they do not meet the C library's
// rand and srand.
#pragma once

#include <cstdint>

// The generator's state; part of the world hash.
extern std::uint32_t sim_rand_state;

// The one fixed seed of every session and level start, the same on every
// machine. A variable so that a test driver can run a level on another seed.
extern std::uint32_t sim_fixed_seed;
constexpr std::uint32_t sim_default_seed = 1;

// Sets the state.
void sim_srand(std::uint32_t seed);
// Advances the state and returns 0..32767.
int sim_rand();
