#include "creatures/unit_state.h"

#include "creatures/unit.h"

std::uint8_t unit_team_updating = 0;

// The state handlers are not built yet: a unit keeps its state and lives on.
void unit_step() { unit_dying = 0; }
