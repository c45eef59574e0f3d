// Messages and tooltips.
#pragma once

#include <cstdint>

void msg_tooltip_countdown();
// Posts a text to the player's advisor with the gesture it plays.
void msg_post(std::int16_t text, std::uint8_t gesture, std::uint8_t player);
