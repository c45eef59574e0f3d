// The hand's and the tools' parts of the free disc's levels.
#pragma once

#include "world/level.h"

// The first level opens every tool at once, so that a new player can try
// each of them (and the invention bar) from the first seconds.
void disc_hand_open_tools(LevelSettings& settings);
