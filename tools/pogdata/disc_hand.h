// The hand's and the tools' parts of the free disc's levels.
#pragma once

#include "tools/pogdata/disc_level.h"

// The first level opens every tool at once, so that a new player can try
// each of them (and the invention bar) from the first seconds, and gives
// every player a crater and a loose special tile for the hand beside the
// start pogglets.
void disc_hand_first_level(DiscLevel& level);
