#include "solo/ai.h"

// Not built yet: the pass has nothing to run until its module lands.
void ai_tick() {}
