#include "world/tileanim_tick.h"

// Not built yet: the pass has nothing to run until its module lands.
void tile_anim_update() {}
void tile_animate_visible() {}
