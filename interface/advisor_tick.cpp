#include "interface/advisor_tick.h"

// Not built yet: the advisor's animation does not run until its module lands.
void advisor_tick() {}
