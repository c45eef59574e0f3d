// Walking: a pogglet in its class state walks a number of steps in one
// direction, idles, then chooses its next walk (towards the strongest lure or
// at random), reacting on the way to what lies under its feet.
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
// Longest walk by class: breeder, builder, soldier, scientist.
constexpr std::array<std::int16_t, 4> unit_walk_limits{200, 80, 100, 400};
// Shortest walk a lure of each type imposes.
constexpr std::array<std::int16_t, 4> unit_lure_min_walk{5, 10, 0, 100};
constexpr std::array<std::uint8_t, 2> unit_idle_frames{38, 39};

// Per team: set when one of its units began standing at a wall, levelling or
// resting in this tick (at most one each per team and tick); cleared before
// each team's units are updated.
extern std::array<std::uint8_t, 4> unit_wall_done;
extern std::array<std::uint8_t, 4> unit_levelling_done;
extern std::array<std::uint8_t, 4> unit_resting_done;
// Clears the three marks of a team.
void unit_walk_marks_clear(int team);

// The resting window of the current tick, worked out at the first unit that
// asks in a tick so that every unit of the tick sees the same answer: the
// tick it was worked out for and the answer.
extern std::uint32_t unit_resting_tick;
extern bool unit_resting_now;
bool unit_walk_resting_update();
inline bool unit_walk_resting_window(std::uint32_t tick) {
    return unit_resting_tick == tick ? unit_resting_now : unit_walk_resting_update();
}

// One walking tick of unit_current.
void unit_walk_step();
// Ends what unit_current did, returns it to its class state and picks its
// next walk.
void unit_choose_walk();
// unit_current's facing := (facing + 1) mod 4.
void unit_turn_right();
// The reactions to a building or a structure under unit_current's foot.
void unit_reach_building();
void unit_reach_structure();

using UnitStepHandler = void (*)();
// One step of unit_current by facing.
extern const std::array<UnitStepHandler, 4> unit_walk_dirs;

// A flight of unit_current kept in its own fields (target in target x and y,
// start in the walk countdown and counter, progress in the cooldown, arc in
// the shift sign): start here, progress 0; with random set a target is drawn
// range pixels away.
void unit_flight_pick(int range, int arc, int random);
// One step of unit_current's flight at speed; on arrival landing runs (when
// given) and the answer is 1.
int unit_flight_step(int speed, void (*landing)());
