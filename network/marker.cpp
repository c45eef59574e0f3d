#include "network/marker.h"

// Not built yet: the pass has nothing to run until its module lands.
void marker_update_all() {}
