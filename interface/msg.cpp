#include "interface/msg.h"

#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/panel.h"

void msg_tooltip_update() {
    PlayerControl& c = *control_current;
    if (c.tooltip_request == c.tooltip_text) {
        c.tooltip_request = 0;
        if (c.tooltip_time < c.tooltip_top_up) {
            if (c.tooltip_time < c.tooltip_top_up_half)
                c.tooltip_time = c.tooltip_duration;
            else
                c.tooltip_time = static_cast<std::int16_t>(c.tooltip_time + c.tooltip_duration / 2);
        }
        return;
    }
    c.tooltip_text = c.tooltip_request;
    c.tooltip_request = 0;
    c.tooltip_time = c.tooltip_duration;
    panel_full_redraw = 2;
}

void msg_tooltip_countdown() {
    PlayerControl& c = *control_current;
    const int p = control_cur_player & 3;
    if (advisor_state[p] == 0) {
        if (c.tooltip_time > 0) c.tooltip_time = static_cast<std::int16_t>(c.tooltip_time - 1);
    } else {
        c.tooltip_time = 0;
    }
    if (c.tooltip_time <= 0) {
        c.tooltip_time = 0;
        if (c.tooltip_text != 0) panel_full_redraw = 2;
        c.tooltip_text = 0;
    }
}

void msg_post(std::int16_t text, std::uint8_t gesture, std::uint8_t player) {
    if (player >= 4) return;
    msg_text[player] = text;
    advisor_gesture[player] = gesture;
    msg_timer[player] = 200;
    panel_full_redraw = 2;
}
