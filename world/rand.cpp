#include "world/rand.h"

std::uint32_t sim_rand_state = sim_default_seed;
std::uint32_t sim_fixed_seed = sim_default_seed;

void sim_srand(std::uint32_t seed) { sim_rand_state = seed; }

int sim_rand() {
    sim_rand_state = sim_rand_state * 1103515245u + 12345u;
    return static_cast<int>((sim_rand_state >> 16) & 0x7FFF);
}
