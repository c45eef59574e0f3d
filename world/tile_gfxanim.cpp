#include "world/tile_gfxanim.h"

// Not built yet: the pass has nothing to run until its module lands.
void tile_gfxanim_tick() {}
void tile_gfxanim_alloc() {}
void tile_gfxanim_load() {}
void tile_gfxanim_free_records() {}
