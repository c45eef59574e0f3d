#include "things/object_update.h"

// Not built yet: the pass has nothing to run until its module lands.
void object_update_all() {}
