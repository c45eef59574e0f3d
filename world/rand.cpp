#include "world/rand.h"

#include "platform/rng.h"

std::uint32_t sim_rand_state = sim_default_seed;
std::uint32_t sim_fixed_seed = sim_default_seed;

void sim_srand(std::uint32_t seed) { sim_rand_state = seed; }

// The same rule as the cosmetic generator's, on the simulation's own state.
int sim_rand() { return rng_next(&sim_rand_state); }
