// The unit state machine's entry points used by the tick.
#pragma once

#include <cstdint>

// The team whose array the unit pass walks.
extern std::uint8_t unit_team_updating;

// Runs unit_current's state.
void unit_step();
