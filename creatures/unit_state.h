// The unit state machine's entry points used by the tick.
#pragma once

#include <array>
#include <cstdint>

// The team whose array the unit pass walks.
extern std::uint8_t unit_team_updating;

// Runs unit_current's state.
void unit_step();

// The transition matrix: for each current state, bit n is set when the unit
// may enter state n from it.
extern const std::array<std::uint64_t, 51> unit_state_transitions;
bool unit_state_allowed(std::uint8_t from, std::uint8_t to);

// Stranded on a shore tile with no way out (state 10), when the matrix allows
// it: the state, animation step 1, facing 0 and sound 123 at the unit.
void unit_enter_stranded();
// Class changes and the ordered move of unit_current.
void unit_set_class_0();
void unit_set_class_2();
void unit_enter_ordered_move();

// Hop (state 40) towards the target the neighbour search set: hops left 1,
// hop speed 4 in the animation step, facing 0, frame 8, sound 143.
void unit_enter_hopping_to();
// Drowning (state 5): animation step 1, facing 0, frame 48, sound 153.
void unit_enter_drowning();
// A strike on the unit's cell: when the unit may be killed outright (43), it
// hops to a free neighbour cell, or else drowns, or else is killed outright.
void unit_escape_or_die();

// ---- units put out of buildings and structures

struct UnitRecord;
// The unit a building send-out or attack is ejecting.
extern UnitRecord* unit_released;
// Thrown out of a structure (26, on unit_new, side in the gait byte): set
// without the matrix, animation step 1, facing 0, the side's first frame and
// altitude, sound 136.
void unit_enter_thrown_out();
// Leaving a structure alive (27, on unit_new): the same with sound 137.
void unit_enter_leaving();
// Ejected from building_current (30, on unit_released) when the matrix allows
// it: altitude 16, facing 0, a random animation step 1..8, frame 199, lying
// 16 ticks, placed at the building's door; sound 139.
void unit_enter_ejected();
