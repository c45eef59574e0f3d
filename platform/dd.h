// Display: the display mode and the screen and play-view sizes.
#pragma once

#include <cstdint>

// 1 = 320 x 240 x 8, 2 = 640 x 480 x 8; 2 at start.
extern std::uint8_t dd_display_mode;
extern std::int16_t dd_screen_width;
extern std::int16_t dd_screen_height;
extern std::int16_t view_width;
extern std::int16_t view_height;
extern std::int16_t view_area_height;

// Switches to the other display mode while running.
void dd_toggle_resolution();
