#include "things/missile.h"

#include "things/thing.h"

std::array<Missile, missile_slot_count> missile_slots{};

// Not built yet: the flights of thrown things come with the missile module.
void missile_launch(Thing*, int, int, std::int16_t, std::int16_t, int) {}
// Until then a launched thing lands where it is, and a falling rock simply
// ends.
int missile_step(Thing*, int) { return 1; }
void missile_land(Thing* thing) {
    if (thing) thing->active = 0;
}
