// The unit state machine's entry points used by the tick.
#pragma once

#include <cstdint>

// Set by a state handler when unit_current dies.
extern std::uint8_t unit_dying;
// The team whose array the unit pass walks.
extern std::uint8_t unit_team_updating;

// Runs unit_current's state.
void unit_step();
