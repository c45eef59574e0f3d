// The simulation's random generator lives in world/rand.h.
#pragma once

#include "world/rand.h"
