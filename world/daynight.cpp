#include "world/daynight.h"

// Not built yet: the pass has nothing to run until its module lands.
void daynight_tick() {}
void daynight_init() {}
void daynight_free() {}
