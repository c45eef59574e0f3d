// The work of the four class states: breeders walk, builders raise a
// building at their team's lure flag, scientists earn research points and
// soldiers chase, shoot, punch, throw and besiege.
#pragma once

#include <cstddef>
#include <cstdint>

#include "creatures/lure.h"
#include "world/level.h"
#include "world/stats.h"

void unit_breeder_tick();
void unit_builder_tick();
void unit_soldier_tick();
void unit_scientist_tick();

// Value B a building costs (the maximum health of type 0).
constexpr std::int32_t unit_building_price = 2000;

// Whether a builder of team t (0..3) has nothing to do at its team's flag:
// in a challenge, with no flag set or without the price. Its tick is then its
// walk alone.
inline bool unit_builder_flag_idle(std::size_t t) {
    return !map_lure_flags[t].set || level_settings.challenge() == 1 || stats_value_b[t] < unit_building_price;
}

// The soldier's melee search: the first unit in a class state beside it, from
// a random first team over every other team; it stops and the soldier starts
// punching towards it.
void unit_soldier_find_melee();
// The soldier's throw at the point 64 pixels ahead (a bomb thing in flight).
void unit_soldier_throw();

// The soldier's turn-period test with margin m: passes outside the last m
// ticks of each turn period, and always while the period is below m.
bool unit_period_test(int margin);
