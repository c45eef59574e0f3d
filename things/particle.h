// Particle bursts.
#pragma once

#include <cstdint>

// Frame lists of the particle animations.
extern const std::int16_t particle_anim_table[];
void particle_update_all(const std::int16_t* anim_table);
// Starts a burst at (x, y) with the animation table anims; 0 when no emitter
// is free.
int particle_burst_spawn(std::int16_t x, std::int16_t y, const std::int16_t* anims);
