#include "interface/advisor.h"

#include "interface/control.h"

std::int16_t msg_timer[4];
std::int16_t msg_text[4];
std::uint8_t advisor_state[4];
std::uint8_t advisor_gesture[4];
std::uint8_t advisor_step[4];
std::uint8_t msg_enabled[4];
std::int16_t advisor_said[4];
std::int16_t advisor_idle[4];
std::int16_t advisor_bubble = 0;
std::uint8_t advisor_erase_frames = 0;

int advisor_shown() {
    const std::uint8_t s = advisor_state[control_local_player];
    return s != 0 && s != 11 ? 1 : 0;
}

void advisor_toggle() {
    const int p = control_local_player;
    const std::uint8_t s = advisor_state[p];
    if (s != 0 && s != 11 && s != 1) {
        advisor_state[p] = 11;
        advisor_step[p] = 0;
    } else if (s == 0) {
        advisor_state[p] = 1;
        advisor_step[p] = 0;
        msg_timer[p] = 200;
        advisor_gesture[p] = 10;
        msg_text[p] = 0;
    }
}
