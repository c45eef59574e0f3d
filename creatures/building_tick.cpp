#include "creatures/building_tick.h"

#include "creatures/building.h"
#include "world/level.h"

std::uint8_t building_just_removed = 0;

// Health, decay, output and send-out are not built yet: a building stands as
// it is.
void building_tick() { building_just_removed = 0; }

void building_delete() {
    Building* b = building_current;
    if (!b || b->cell_x == level_free_marker) return;
    do {
        b[0] = b[1];
        ++b;
    } while (b[-1].cell_x != level_free_marker);
}
