// Windows and messages: windows with a procedure, one message queue per
// program (post, peek, get, dispatch, quit), synchronous destroy, activation,
// the cursor, window timers, and key, character and mouse messages.
//
// Sdl: the first window shown opens the program's one SDL window (640 x 480,
// resizable), which the display draws into; its events become messages for the
// focus window (the last window created and not destroyed).
//
// Headless: no window; input comes from the script, one event a line:
//   input <vblank> key_down <key> | key_up <key>    F1..F12, ESC, RETURN, SPACE,
//                                                   BACK, TAB, LEFT, RIGHT, UP,
//                                                   DOWN, a letter, a digit, or a
//                                                   decimal key code
//   input <vblank> char <code>                      one character message
//   input <vblank> text <word>                      a character message per letter
//   input <vblank> mouse <x> <y>                    cursor to a screen position
//   input <vblank> left|right down|up               a mouse button
//   input <vblank> activate 0|1                     application (de)activation
//   input <vblank> close                            the window's close button
// An event is delivered once the virtual clock has reached <vblank> sixtieths
// of a second; events are taken in file order.
#pragma once

#include <cstdint>

struct HostWindow;

using HostWindowProc = std::intptr_t (*)(HostWindow* window, std::uint32_t message, std::uintptr_t wparam,
                                        std::intptr_t lparam);
using HostTimerProc = void (*)(HostWindow* window, std::uint32_t message, std::uintptr_t id, std::uint32_t time);

// Messages, in the numbering the window procedures use.
enum : std::uint32_t {
    host_msg_create = 0x0001,
    host_msg_destroy = 0x0002,
    host_msg_move = 0x0003,
    host_msg_size = 0x0005,
    host_msg_paint = 0x000F,
    host_msg_close = 0x0010,
    host_msg_quit = 0x0012,
    host_msg_activate_app = 0x001C,   // wparam 1 activated, 0 deactivated
    host_msg_set_cursor = 0x0020,
    host_msg_display_change = 0x007E,
    host_msg_key_down = 0x0100,       // wparam key code
    host_msg_key_up = 0x0101,
    host_msg_char = 0x0102,           // wparam character code
    host_msg_command = 0x0111,        // wparam low word command id, high word source
    host_msg_sys_command = 0x0112,    // wparam host_sys_restore, ...
    host_msg_timer = 0x0113,          // wparam timer id, lparam the callback
    host_msg_mouse_move = 0x0200,     // lparam x | y << 16
    host_msg_left_down = 0x0201,
    host_msg_left_up = 0x0202,
    host_msg_right_down = 0x0204,
    host_msg_right_up = 0x0205,
    host_msg_enter_menu_loop = 0x0211,
    host_msg_exit_menu_loop = 0x0212,
    host_msg_user = 0x0400,
};

constexpr std::uintptr_t host_sys_minimize = 0xF020;
constexpr std::uintptr_t host_sys_maximize = 0xF030;
constexpr std::uintptr_t host_sys_restore = 0xF120;

// Key codes (the virtual-key numbering the game code tests).
enum : std::uint32_t {
    host_key_back = 0x08,
    host_key_tab = 0x09,
    host_key_return = 0x0D,
    host_key_shift = 0x10,
    host_key_control = 0x11,
    host_key_escape = 0x1B,
    host_key_space = 0x20,
    host_key_left = 0x25,
    host_key_up = 0x26,
    host_key_right = 0x27,
    host_key_down = 0x28,
    host_key_delete = 0x2E,
    host_key_f1 = 0x70,   // .. host_key_f1 + 11 for F12
};

struct HostMessage {
    HostWindow* window = nullptr;
    std::uint32_t message = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

enum class HostShow { hide, normal, minimize, maximize };

// Creates a window and sends it the create message. Null when the procedure is
// missing.
HostWindow* host_window_create(const char* title, HostWindowProc proc, int x, int y, int width, int height);
// A window that is never shown and never takes input (a message-only window):
// it has a procedure and receives what is sent and posted to it.
HostWindow* host_window_create_message_only(const char* title, HostWindowProc proc);
// Sends the destroy message at once (the procedure runs before this returns),
// then forgets the window and every message still queued for it.
void host_window_destroy(HostWindow* window);
bool host_window_exists(const HostWindow* window);
void host_window_show(HostWindow* window, HostShow how);
bool host_window_minimized(const HostWindow* window);
void host_window_activate(HostWindow* window);
void host_window_set_rect(HostWindow* window, int x, int y, int width, int height);
const char* host_window_title(const HostWindow* window);
// The window that receives input: the last one created and not yet destroyed.
HostWindow* host_window_focus();
// The procedure every window passes unhandled messages on to: close destroys
// the window; everything else is answered with 0.
std::intptr_t host_window_default_proc(HostWindow* window, std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t lparam);
// Calls the window's procedure directly.
std::intptr_t host_window_send(HostWindow* window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);

// The queue. peek looks at the first message (taking it when remove is set);
// get waits for one and returns false for the quit message. Before answering,
// both gather the backend's input and the due timers.
void host_post_message(HostWindow* window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam);
void host_post_quit(int code);
// Posts from any thread (the MIDI sequencer's callbacks): the message joins
// the queue when the queue's owner next looks at it.
void host_post_message_threadsafe(HostWindow* window, std::uint32_t message, std::uintptr_t wparam,
                                  std::intptr_t lparam);
bool host_peek_message(HostMessage& out, bool remove);
bool host_get_message(HostMessage& out);
// Calls the procedure of the message's window (or the timer's callback).
std::intptr_t host_dispatch_message(const HostMessage& m);
// One turn of a loop that polls until the player does something (releases a
// mouse button): headless moves the virtual clock on to the next timer or
// scripted event (one vertical blank when nothing is due), so the event can
// arrive; sdl gives the processor up for a millisecond.
void host_input_wait();
// Headless: true while the script still holds input events. Sdl: always true.
bool host_script_input_left();
// Drops every queued mouse message of a window.
void host_remove_mouse_messages(HostWindow* window);
// Drops the whole queue and the script's unread input (tests).
void host_window_reset();

// Timers: at most one timer message of a timer is ever queued; a timer that
// falls due again while its message waits is not queued twice. With a callback
// the message runs the callback on dispatch, else the window's procedure.
void host_timer_set(HostWindow* window, std::uintptr_t id, std::uint32_t period_ms, HostTimerProc callback);
void host_timer_kill(HostWindow* window, std::uintptr_t id);

// The cursor in screen coordinates of the display's current mode.
void host_cursor_get(int& x, int& y);
void host_cursor_set(int x, int y);
void host_cursor_show(bool visible);
bool host_cursor_visible();

// Screen size the cursor and mouse messages are measured in (set by the
// display when it changes mode).
void host_window_set_screen_size(int width, int height);
