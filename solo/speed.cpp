/*
 * Derives sim_step_due from a frame counter that restarts at 0 whenever it reaches
 * speed_frames_per_step.
 */
#include "solo/speed.h"

#include "platform/cfg.h"
#include "world/tick.h"

std::uint8_t speed_frame_count = 0;

void speed_step_counter() {
    ++speed_frame_count;
    if (speed_frame_count >= speed_frames_per_step) {
        sim_step_due = 0xFF;
        speed_frame_count = 0;
    } else {
        sim_step_due = 0;
    }
}
