#include "interface/hand.h"

// Not built yet: the pass has nothing to run until its module lands.
void hand_cooldown_tick() {}
