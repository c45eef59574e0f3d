// Program shell: the fatal-error path, the 16 ms timer's counters and the
// hook points.
#pragma once

#include <cstdint>

struct HostWindow;

// The main window; null until it is created and after it is destroyed.
extern HostWindow* win_main_window;

// 1 while the application is active; while it is 0 the pump does not return.
extern std::uint8_t win_app_active;
// Mouse button latches set by the button messages.
extern std::uint8_t win_mouse_left;
extern std::uint8_t win_mouse_right;
extern std::uint8_t win_mouse_right_latch;

// Handles every pending message; returns 1 when the quit message was read.
// While the application is inactive it keeps waiting for messages.
int win_pump_messages();

// The message of a fatal exit in progress, shown once the display is given back
// (null when none is pending).
extern const char* win_fatal_pending;

// The single way to stop on an unrecoverable error. With a message: appends it
// and a blank line to "DDERR.OUT" in the current folder, stops the timer,
// destroys the main window when it exists (which runs the shutdown), shows the
// message in a "FATAL ERROR" box and ends the process with exit code 0.
[[noreturn]] void win_fatal_exit(const char* message);
// win_fatal_exit with a printf-style message.
[[noreturn]] void win_fatal_exitf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// win_fatal_exit without a message; the process ends with exit code 0 whatever
// code is passed.
[[noreturn]] void win_fatal_quit(int code);

// The shell installs the steps of the fatal path that need its window: the
// timer stop and the destruction of the main window (which runs the shutdown).
// Until it does, the fatal path has no window to take down.
extern void (*win_fatal_stop_timer)();
extern void (*win_fatal_destroy_window)();

// 16 ms timer: both counters count up on every tick; the first is read and
// reset by the single-player edition's speed regulation, the second is read by
// nothing.
extern std::uint32_t speed_tick_count;
extern std::uint32_t win_tick_count;
void win_timer_tick(HostWindow* window, std::uint32_t message, std::uintptr_t id, std::uint32_t time);

// Hook points: called at their places and doing nothing.
void win_hook_game_start();
void win_hook_level_cycle();
void win_hook_session_load();
void win_hook_fatal();
void win_hook_mouse_button();
void gfx_hook_frame();
