// Program shell: the entry point, the splash, the main window and its
// procedure, the message pumps and waits every other part calls instead of a
// central message loop, the per-frame reading of the mouse, the screen-geometry
// presets, the logo screens, the prompts, the fatal-error path and the one full
// shutdown.
#pragma once

#include <cstdint>

struct HostWindow;

// The instance and show command passed to WinMain.
extern int win_instance;
extern int win_show_command;
// The main window; null until it is created and after it is destroyed.
extern HostWindow* win_main_window;
// 1 while the application is active; while it is 0 win_pump_messages does not
// return, so the game stands still.
extern std::uint8_t win_app_active;
// While the application is inactive and no message waits: work that must go
// on while the game stands still (the network transport keeps its peers
// answered, as a transport running beside the game would), then return within
// a few milliseconds. Null: the pump just waits for the next message.
extern void (*win_inactive_idle)();
// 1 once the main window has been made; activation is acted on only then.
extern std::uint8_t win_ready;
// 1 while the window's menu loop runs.
extern std::uint8_t win_menu_open;
// Set by the button messages, copied into the local PlayerControl every frame.
extern std::uint8_t win_mouse_left;
extern std::uint8_t win_mouse_right;
extern std::uint8_t win_mouse_right_latch;
// The 16 ms timer.
extern std::uintptr_t win_timer_id;
// The about box text.
extern const char* const win_about_text;

// The message of a fatal exit in progress, shown once the display is given back
// (null when none is pending).
extern const char* win_fatal_pending;

// The only entry point of either program. Returns 0.
int WinMain(int instance, int previous_instance, const char* command_line, int show_command);
// 1 on success, 0 when the window class cannot be registered.
int win_create_main_window();
std::intptr_t win_main_proc(HostWindow* window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
std::intptr_t win_splash_proc(HostWindow* window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
void win_splash_open();
// Paints the splash window when it is open.
void win_splash_paint();
void win_splash_close();
// Starts the 16 ms timer (win_timer_tick) and keeps its id in win_timer_id.
void win_timer_start();

// Handles every pending message; while the application is inactive it keeps
// polling. 1 when the quit message was read, else 0.
int win_pump_messages();
// n x 60 times: a vertical blank and a pump.
void win_wait_seconds(int n);
// Once per frame and in every interactive wait: the mouse's relative motion
// and buttons into the local PlayerControl, the cursor back at the centre.
// The argument is not used.
void win_read_mouse(int unused = 0);

void win_menu_command(int id, HostWindow* window);
int win_confirm_quit();
// 6 yes, 7 no, 2 cancel.
int win_ask_save();
// State 1 enables, 2 greys the menu item. The state of each item is kept
// (ids below win_menu_item_ids): win_menu_item_state gives it, 0 for an item
// never set.
constexpr int win_menu_item_ids = 128;
void win_set_menu_item(int id, int state);
int win_menu_item_state(int id);
void win_menu_load_game();
void win_menu_save_game();

// The logo screens at session start.
void win_show_logos();

// Screen-geometry presets.
void view_reset_geometry();
void view_preset_level();
void view_preset_level_end();
void view_preset_front_end();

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
// The one full shutdown, run by the main window's destroy message. It frees
// only what exists and runs once; it ends the process with exit code 0.
[[noreturn]] void win_shutdown();

// The steps of the fatal path that need the window: the timer stop and the
// destruction of the main window (which runs the shutdown). The shell installs
// them when it makes the window.
extern void (*win_fatal_stop_timer)();
extern void (*win_fatal_destroy_window)();

// 16 ms timer: both counters count up on every tick; the first is read and
// reset by the single-player edition's speed regulation, the second is read by
// nothing.
extern std::uint32_t speed_tick_count;
extern std::uint32_t win_tick_count;
void win_timer_tick(HostWindow* window, std::uint32_t message, std::uintptr_t id, std::uint32_t time);

// Resets one player's interface state: its screens and modes closed, its
// rectangles inactive, no invention slot or tool selected, its pending
// inventions of kinds 31 and 36..38 cleared; then the panel is placed again.
void view_reset_player_control(int player);

// Hook points: called at their places and doing nothing.
void win_hook_game_start();
void win_hook_level_cycle();
void win_hook_session_load();
void win_hook_fatal();
void win_hook_mouse_button();
void gfx_hook_frame();
