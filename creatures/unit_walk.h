// Walking: the step lengths by facing and frame, and turning.
#pragma once

#include <array>
#include <cstdint>

// Pixels per step by facing (up, right, down, left) and walking frame 0..7; a
// running unit (gait other than 4) moves twice as far.
constexpr std::array<std::array<std::int8_t, 8>, 4> unit_step_dx{{
    {1, 2, 2, 1, 1, 2, 2, 1},
    {2, 2, 2, 2, 2, 2, 2, 2},
    {1, 2, 2, 1, 1, 2, 2, 1},
    {2, 2, 2, 2, 2, 2, 2, 2},
}};
constexpr std::uint8_t unit_gait_walking = 4;
// Longest walk in steps by class.
constexpr std::array<std::int16_t, 4> unit_walk_limits{200, 80, 100, 400};

// unit_current's facing := (facing + 1) mod 4.
void unit_turn_right();
