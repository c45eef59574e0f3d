// Pictures shown in a window outside the display: the splash picture while
// the game starts, and the program's icon.
#pragma once

#include <cstdint>

struct HostWindow;

// Shows an 8-bit picture through its 256-entry palette (R, G, B, flags) in the
// window, scaled to fit. Headless: written to the log only.
void host_window_show_picture(HostWindow* window, const std::uint8_t* pixels, int width, int height,
                              const std::uint8_t (*palette)[4]);
// Gives the program's window its icon (8-bit picture, colour 0 transparent).
void host_window_set_icon(const std::uint8_t* pixels, int width, int height, const std::uint8_t (*palette)[4]);
