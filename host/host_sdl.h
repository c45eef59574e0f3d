// The sdl backend's one window, shared by the window layer (events, cursor)
// and the display (frames). Internal to the host layer.
#pragma once

#include <SDL.h>

#include <cstdint>

// Initialises SDL video; false, with SDL's reason in why, when there is no
// display to open a window on. Signals stay the host's own.
bool host_sdl_video_start(const char** why);

// Opens the window on first use: resizable, at the largest whole multiple of
// 640 x 480 that fits the desktop, centred; full screen (the desktop's mode)
// when POGGLETS_FULLSCREEN is 1. Without a window the program cannot go on: it
// says so on standard error and ends with exit code 1.
SDL_Window* host_sdl_window(const char* title);
SDL_Window* host_sdl_window_if_open();
void host_sdl_close();

// Shows an 8-bit frame through a 256-entry palette (R, G, B, flags), scaled by
// the largest whole multiple that fits the window and centred with black bars.
void host_sdl_show_frame(const std::uint8_t* pixels, int width, int height, int pitch,
                         const std::uint8_t (*palette)[4]);
// Window position to frame position through the last frame's placement;
// false when the point lies in a bar.
bool host_sdl_window_to_frame(int wx, int wy, int& fx, int& fy);
// Frame position to window position.
void host_sdl_frame_to_window(int fx, int fy, int& wx, int& wy);
// Whole-multiple scale of the last frame (1 before any frame).
int host_sdl_scale();
// Switches the window between full screen and a window (Alt+Enter).
void host_sdl_toggle_fullscreen();
// Shows the last frame again, placed for the window's present size.
void host_sdl_redraw();
