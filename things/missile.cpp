#include "things/missile.h"

std::array<Missile, missile_slot_count> missile_slots{};

// Not built yet: the flights of thrown things come with the missile module.
void missile_launch(Thing*, int, int, std::int16_t, std::int16_t, int) {}
