// The lockstep turn engine: the sending and completing of turns, and the
// frames that carry a simulation step.
#pragma once

#include <cstdint>

extern std::int16_t turn_period;       // ticks per turn; 1
extern std::uint32_t turn_number;      // next turn this machine sends
extern std::uint32_t turn_awaited;     // turn being completed
extern std::uint8_t turn_waiting;      // 1 from the send until the turn has run
extern std::int8_t sim_frame_count;    // frames since the last step; -1 after a send
extern std::int8_t sim_wait_count;
extern std::uint8_t sim_wait_beat;     // 0xFF on waiting passes with an animation beat

// Sends the local turn (at a turn boundary).
void turn_send();
// Completes the awaited turn, then decides whether this frame carries a step.
void turn_complete();
// Per-turn timers of the building screens (issued before each send).
void turn_building_timers();
