// A level for trying out what the hand puts down: critters, bonuses and
// spreading things spawned soon and often, mine pairs, a crater and a loose
// special tile beside each team's pogglets, water within reach, every tool
// open from the start, in a graphics set whose flying machines carry a
// carrier.
#pragma once

#include "tools/pogdata/disc_level.h"

// Its file number (clear of the numbers the front ends' levels take).
constexpr int disc_hand_drops_level_number = 90;

DiscLevel disc_hand_drops_level();
