#include "world/tile_gfxanim.h"

// Not built yet: the pass has nothing to run until its module lands.
void tile_gfxanim_tick() {}
