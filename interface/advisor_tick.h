// The advisor's per-tick behaviour and its animation.
#pragma once

#include <cstdint>

// One step of an advisor animation.
struct AdvisorStep {
    std::int8_t body;    // body frame, -10 none
    std::int8_t face;    // face frame, -1 none
    std::int8_t prop;    // prop frame, -1 none
    std::uint8_t next;   // 12 go on to the next step, else the state entered after this one
    std::uint8_t body_y; // body y offset (doubled at 640 x 480)
    std::uint8_t prop_y; // prop y offset
};
constexpr int advisor_states = 12;
constexpr int advisor_steps = 14;
constexpr std::uint8_t advisor_next_step = 12;
extern const AdvisorStep advisor_anim[advisor_states][advisor_steps];

// Level set-up: in levels 0..4 the local player's advisor is on show (idle),
// everyone else's, and from level 5 on every one, hidden.
void advisor_reset();
// Every game tick, for the local player.
void advisor_tick();
// On a step frame: the next step of the current state's animation.
void advisor_anim_step();
