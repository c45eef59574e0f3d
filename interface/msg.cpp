#include "interface/msg.h"

#include "interface/advisor.h"
#include "interface/panel.h"

// Not built yet: the pass has nothing to run until its module lands.
void msg_tooltip_countdown() {}

void msg_post(std::int16_t text, std::uint8_t gesture, std::uint8_t player) {
    if (player >= 4) return;
    msg_text[player] = text;
    advisor_gesture[player] = gesture;
    msg_timer[player] = 200;
    panel_full_redraw = 2;
}
