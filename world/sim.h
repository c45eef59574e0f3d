// The simulation's random generator. Every machine draws from it in the same
// order, so the worlds stay equal; cosmetic effects use rng_next instead.
#pragma once

#include <cstdint>

// The generator's state: state = state * 1103515245 + 12345 (modulo 2^32).
extern std::uint32_t sim_rand_state;

// Sets the state.
void sim_srand(std::uint32_t seed);
// Advances the state and returns bits 16..30 of the new state (0..32767).
int sim_rand();
