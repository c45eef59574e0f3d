#include "solo/flight.h"

// Not built yet: the pass has nothing to run until its module lands.
void solo_flight_step() {}
