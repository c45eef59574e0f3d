// Particle bursts.
#pragma once

#include <cstdint>

// Frame lists of the particle animations.
extern const std::int16_t particle_anim_table[];
void particle_update_all(const std::int16_t* anim_table);
