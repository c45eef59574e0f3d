// The unit state machine: the 51 states' tick handlers, the transition matrix
// that decides which state a unit may enter from which, the common rule of
// entering a state, the death routine, the class changes and the enter
// operations of the walking and fighting states.
#pragma once

#include <array>
#include <cstdint>

#include "creatures/unit.h"
#include "creatures/unit_index.h"
#include "world/tick.h"

// The team whose array the unit pass walks.
extern std::uint8_t unit_team_updating;

// The transition matrix: for each current state, bit n is set when the unit
// may enter state n from it.
extern const std::array<std::uint64_t, 51> unit_state_transitions;
bool unit_state_allowed(std::uint8_t from, std::uint8_t to);

using UnitHandler = void (*)();
// Tick handlers by state.
extern const std::array<UnitHandler, 51> unit_state_handlers;

// Edition forms (the single-player edition's own forms take these places):
// whether a unit that dies in its step still changes team arrays.
constexpr bool unit_team_move_when_dying = false;

// Runs unit_current's state handler (on frames with a simulation step, and
// every frame for a unit held by a single-player hand), then moves the unit to
// another team's array when its team byte changed.
void unit_step();
// The end of unit_step for a unit whose team byte changed: it moves into its
// new team's array.
void unit_step_change_team(UnitRecord* u);
// The end of unit_step for u after its handler: the index's step ended, the
// team move.
inline void unit_step_finish(UnitRecord* u) {
    unit_current = u;
    unit_index_step_end();
    if (u->team == unit_team_updating || (unit_dying && !unit_team_move_when_dying)) return;
    unit_step_change_team(u);
}
// unit_step itself, inline for the unit pass: one call a unit, its handler's.
inline void unit_step_inline() {
    unit_dying = 0;
    UnitRecord* u = unit_current;
    if (!u) return;
    if (u->state >= unit_state_count) u->state = static_cast<std::uint8_t>(unit_class_of(*u) & 3);
    unit_index_step_begin(*u);
    if (sim_step_due || u->state == 29) unit_state_handlers[u->state]();
    unit_step_finish(u);
}

// Full health by class.
constexpr std::array<std::int8_t, 4> unit_class_health{10, 10, 10, 10};

// The common rule of entering a state on unit_current: refused by the matrix
// (nothing changes), else the state, animation step 1 (0 for states 29, 46
// and 48), facing 0, the first frame of the state's sequence in the variant
// given and, unless sound is 0, that sound at the unit. True when entered.
bool unit_enter_state(std::uint8_t state, std::uint8_t sound, int variant = 0);

// The death of unit_current: it is removed at the end of its update and its
// loss is counted for its class, team and causer.
void unit_die();

// Class changes of unit_current (also reached through unit_class_commands).
void unit_set_class_0();
void unit_set_class_1();
void unit_set_class_2();
void unit_set_class_3();
void unit_no_op();
extern const std::array<void (*)(), 14> unit_class_commands;

// A unit in a class state standing on plain ground takes gait value (any
// value but 4 runs); 1 when it did.
int unit_start_running(UnitRecord* unit, std::uint8_t value);
// unit_current, unless a soldier, starts running in its own facing.
void unit_start_running_cb();
// Off plain ground a runner walks again (0); on it 1.
int unit_check_running_ground(UnitRecord* unit);

// Enter operations of the states the walk and the fights lead into.
void unit_enter_drowning();         // 5: a splash linked to the unit
void unit_enter_stranded();         // 10
void unit_enter_punching_left();    // 15
void unit_enter_punching_right();   // 16
void unit_enter_punched_left();     // 17, on the punch target in unit_current
void unit_enter_punched_right();    // 18
void unit_enter_at_wall();          // 25: only when its dust can be shown
void unit_enter_falling();          // 31
void unit_enter_hopping(int speed); // 40: a hop of 64 pixels
void unit_enter_hopping_to();       // 40: to the target the neighbour search set
void unit_enter_levelling();        // 45
void unit_enter_resting();          // 46
void unit_enter_ordered_move();     // 28: target, carried kind unset; rising
// A strike on the unit's cell: when the unit may be killed outright (43), it
// hops to a free neighbour cell, or else drowns, or else is killed outright.
void unit_escape_or_die();

// Units put out of buildings and structures (set without the matrix on
// unit_new, side in the gait byte): animation step 1, facing 0, the side's
// first frame and altitude; thrown out (26, sound 136) or leaving alive (27,
// sound 137).
void unit_enter_thrown_out();
void unit_enter_leaving();
// The unit a building send-out or attack is ejecting.
extern UnitRecord* unit_released;
// Ejected from building_current (30, on unit_released) when the matrix allows
// it: altitude 16, facing 0, a random animation step 1..8, frame 199, lying
// 16 ticks, placed at the building's door; sound 139.
void unit_enter_ejected();

// The unit a punch at the contact frame hits: from a random first team over
// every other team, then over the puncher's own, the first unit but the
// puncher within 4 rows and 5..13 columns that may be punched. Null when none.
UnitRecord* unit_find_punch_target(const UnitRecord& puncher);

// Carried off (37, sound 141) and struck down (38, lying 100 ticks, sound
// 142), each only when the matrix allows it.
void unit_enter_carried_off();
void unit_enter_struck_down();

// Enter operations of the reaction states (each only when the matrix allows
// it; callers set the causer and any delay first).
void unit_enter_blasted();          // 4: the delay goes in the walk countdown after
void unit_enter_held();             // 6
void unit_enter_feature13_death();  // 7
void unit_enter_area_trap_death();  // 8
void unit_enter_shot();             // 9
void unit_enter_sprung();           // 11
void unit_enter_flung_short();      // 12
void unit_enter_flung_medium();     // 13
void unit_enter_feature4_death();   // 14
void unit_enter_feature6_death();   // 19
void unit_enter_feature7_death();   // 20
void unit_enter_feature8_death();   // 21
void unit_enter_drowning_fall();    // 22
void unit_enter_knocked_down();     // 23
// States 28-50.
void unit_enter_carrying_invention();  // 50: the caller then sets target, kind and thing
void unit_enter_held_by_hand();        // 29 (the single-player hand)
void unit_enter_sidestep_blocked();    // 32
void unit_enter_sidestep_right();      // 33
void unit_enter_sidestep_left();       // 34
void unit_enter_teleporting();         // 35: target set to the paired cell
void unit_enter_blown_up();            // 36
void unit_enter_hit_by_thing();        // 39
void unit_enter_absorbed();            // 41
void unit_enter_healed();              // 42
void unit_enter_flung_far();           // 44
void unit_enter_recovering();          // 47
void unit_enter_launched();            // 48: target set, or x -1 for none
