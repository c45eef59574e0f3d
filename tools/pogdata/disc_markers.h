// The feedback markers' bank of each graphics set, "LEV%dPREP".
#pragma once

#include "tools/pogdata/disc.h"

// The 16 x 1600 strip of 100 marker cells of the set.
Bytes disc_marker_bank(int graphics_set);
