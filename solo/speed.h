// Game speed of the single-player edition: which frames carry a step.
#pragma once

#include <cstdint>

extern std::uint8_t speed_frame_count;

// First pass of the single-player tick: every speed_frames_per_step-th frame
// carries a simulation step.
void speed_step_counter();
