#include "things/missile.h"

std::array<Missile, missile_slot_count> missile_slots{};
