#include "world/sky.h"

// Not built yet: the pass has nothing to run until its module lands.
void wind_tick() {}
void sky_clouds_tick() {}
