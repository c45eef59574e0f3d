#include "solo/thing_solo.h"

#include "creatures/building.h"

// Not built yet: the single-player edition's building hit comes with its
// forms; the hit is answered but changes nothing.
void thing_building_hit_solo(Building&, int) {}
