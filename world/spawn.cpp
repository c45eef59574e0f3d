#include "world/spawn.h"

// Not built yet: the pass has nothing to run until its module lands.
void spawn_tick() {}
