// Messages and tooltips.
#pragma once

#include <cstdint>

// The current row's tooltip: a request for the text on show tops its time up
// (to the full duration below the half mark, else by half the duration, only
// once the time has fallen below the top-up mark); another text replaces it
// for the full duration.
void msg_tooltip_update();
// Every tick, for the current player: the tooltip's time runs down while the
// player's advisor is hidden and is cut to 0 while it is shown; at 0 the
// tooltip goes.
void msg_tooltip_countdown();
// Posts a text to the player's advisor with the gesture it plays.
void msg_post(std::int16_t text, std::uint8_t gesture, std::uint8_t player);
