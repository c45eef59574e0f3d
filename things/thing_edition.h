// Values of the thing code that the single-player edition sets apart. Both
// editions use the shared values until the single-player forms are built.
#pragma once

#include <cstdint>

// The lower piece of a map feature's two-part effect lies this far below the
// blast position.
constexpr std::int16_t thing_feature_pair_lower_dy = 16;
// Showers of falling bonuses and rocks move only on simulation steps.
constexpr bool thing_shower_every_frame = false;
// A player's mine counts and tests its box only on simulation steps.
constexpr bool thing_mine_test_every_frame = false;
