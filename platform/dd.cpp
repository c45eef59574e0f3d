#include "platform/dd.h"

std::uint8_t dd_display_mode = 2;
std::int16_t dd_screen_width = 640;
std::int16_t dd_screen_height = 480;
std::int16_t view_width = 320;
std::int16_t view_height = 200;
std::int16_t view_area_height = 448;

// The mode and the screen size; the surfaces follow with the display code.
void dd_toggle_resolution() {
    dd_display_mode = dd_display_mode == 2 ? 1 : 2;
    dd_screen_width = dd_display_mode == 2 ? 640 : 320;
    dd_screen_height = dd_display_mode == 2 ? 480 : 240;
}
