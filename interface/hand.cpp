#include "interface/hand.h"

HandHeld hand_held[4];

// Not built yet: the pass has nothing to run until its module lands.
void hand_cooldown_tick() {}
