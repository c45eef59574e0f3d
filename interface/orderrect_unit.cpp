/*
 * Starts a new walk for the current unit, then sets its facing from its earlier gait, unless its
 * state is 4 or more or unit_dying is set.
 */
#include "interface/orderrect_unit.h"

#include <cstdlib>

#include "creatures/unit.h"
#include "creatures/unit_walk.h"
#include "world/rand.h"

void orderrect_unit_turn() {
    UnitRecord* u = unit_current;
    if (!u) return;
    // Saved before unit_choose_walk runs.
    const std::uint8_t gait = u->gait;
    unit_choose_walk();
    if (u->state >= 4 || unit_dying) return;
    u->facing = gait != unit_gait_walking ? static_cast<std::uint8_t>(gait & 3)
                                          : static_cast<std::uint8_t>(std::abs(sim_rand() % 4));
}
