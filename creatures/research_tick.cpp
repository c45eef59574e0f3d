#include "creatures/research_tick.h"

// Not built yet: the pass has nothing to run until its module lands.
void invention_research_tick() {}
