#include "things/thing_update.h"

// Not built yet: the pass has nothing to run until its module lands.
void thing_update_all() {}
