#include "things/particle.h"

// Not built yet: no emitters exist until the particle module lands.
const std::int16_t particle_anim_table[] = {0x7fff};
void particle_update_all(const std::int16_t*) {}
int particle_burst_spawn(std::int16_t, std::int16_t, const std::int16_t*) { return 0; }
