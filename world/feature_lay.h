// The invention kinds that lay a map feature at the use cell: a feature over
// the cell rectangle, its tiles written and the kind's sound played, or
// nothing at all when the feature table is full.
#pragma once

#include <array>
#include <cstdint>

#include "creatures/research.h"

// The handlers of those kinds and of the showers (kinds 19 and 20), null for
// every other kind, each taking the acting team and reading the use point and
// its cell from invention_use_x, invention_use_y and the map probe. The
// invention effect table takes them over.
extern const std::array<InventionEffect, invention_kind_count> feature_lay_effects;
