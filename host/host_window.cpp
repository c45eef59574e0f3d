/*
 * Gathers input, timers and posts from other threads into one message queue, which the game reads
 * through host_peek_message or host_get_message and passes to host_dispatch_message for the
 * window's procedure. Each read first runs gather, which fills the queue from SDL or, when
 * headless, from a script of timed events. Button releases may wait in a latch until
 * host_cursor_get shows that the game has looked at the pointer. The window list, queue and timers
 * have no lock and belong to the thread that reads messages; another thread must post through
 * host_post_message_threadsafe, whose inbox has a mutex.
 */
#include "host/host_window.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_clock.h"
#include "host/host_net.h"
#include "host/host_script.h"
#include "host/host_sdl.h"

// A window as the game sees it: a procedure, a recorded rectangle and some flags. It owns no SDL
// window.
struct HostWindow {
    std::string title;
    HostWindowProc proc = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    bool shown = false;
    bool minimized = false;
    // Such a window gets posted and timer messages, but host_window_focus skips it, so no input
    // goes to it.
    bool message_only = false;
};

namespace {

// Oldest first, with message-only windows put in front. Input goes to the last ordinary window, so
// the order matters. Holding pointers keeps each HostWindow at a fixed address while the vector
// grows or shrinks.
std::vector<std::unique_ptr<HostWindow>> windows;
std::deque<HostMessage> queue;
// Messages posted from other threads, moved into the queue when it is read.
std::mutex inbox_mutex;
std::vector<HostMessage> inbox;

// A timer is known by its window and id together; host_timer_set keeps at most one for each pair.
// Times are in microseconds of the host clock, and a null callback sends the message to the
// window's procedure instead.
struct Timer {
    HostWindow* window;
    std::uintptr_t id;
    std::uint64_t period_us;
    std::uint64_t due_us;
    HostTimerProc callback;
};
std::vector<Timer> timers;

// The cursor is in frame pixels and is kept within 0 to screen size minus 1.
int screen_w = 640, screen_h = 480;
int cursor_x = 320, cursor_y = 240;
bool cursor_shown = true;
bool sdl_focused = false;
// Sub-pixel remainder of relative motion, in window pixels.
int rel_rest_x = 0, rel_rest_y = 0;

// Puts x in the low 16 bits and y in the next 16: (320, 240) gives 240 * 65536 + 320 = 15728960.
// The masks keep a negative coordinate from spilling its sign bits into the other half.
std::intptr_t pack_point(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                      static_cast<std::uint32_t>(x & 0xFFFF));
}

// Input is addressed when it is queued, not when it is read. With no window to take it, it is
// dropped.
void queue_input(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
    HostWindow* w = host_window_focus();
    if (w) queue.push_back({w, message, wparam, lparam});
}

// The game looks at its buttons once a frame, as the messages left them. A
// press released before the game has looked since (a touchpad's tap, a click
// shorter than a frame) keeps its release back until the game has looked, so
// every press is seen for at least one frame. A release is never kept longer
// than release_hold_us.
constexpr std::uint64_t release_hold_us = 100000;
// State of one mouse button. held is set only while unseen is, and held_at keeps the pointer
// position of the release so that it is delivered with the place where it happened.
struct ButtonLatch {
    std::uint32_t down, up;
    bool unseen = false;  // pressed since the game last looked
    bool held = false;    // its release is kept back
    std::intptr_t held_at = 0;
    std::uint64_t held_since = 0;
};
ButtonLatch latches[2] = {{host_msg_left_down, host_msg_left_up}, {host_msg_right_down, host_msg_right_up}};

// Goes straight to queue_input, since post_input could latch the same release again.
void release_held(ButtonLatch& b) {
    if (!b.held) return;
    b.held = false;
    queue_input(b.up, 0, b.held_at);
}

// Every input message comes through here, so that a button's release can be caught. For a tap, the
// press is queued at once and the release stays in the latch; a release whose press has been seen
// passes straight through.
void post_input(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
    for (ButtonLatch& b : latches) {
        if (message == b.down) {
            // Pressed again before the game looked: the kept release is moot.
            b.held = false;
            b.unseen = true;
        } else if (message == b.up && b.unseen) {
            b.held = true;
            b.held_at = lparam;
            b.held_since = host_clock_micros();
            return;
        }
    }
    queue_input(message, wparam, lparam);
}

// The game is looking at the pointer: every press it has taken from the
// queue is seen, and the releases kept back for them go into the queue (to be
// taken after this look).
void buttons_looked_at() {
    for (ButtonLatch& b : latches) {
        // A press still in the queue has not reached the game, so this look does not count for it
        // and its release stays back.
        const bool queued = std::any_of(queue.begin(), queue.end(),
                                        [&b](const HostMessage& m) { return m.message == b.down; });
        if (queued) continue;
        b.unseen = false;
        release_held(b);
    }
}

// Frees a release the game never looked for, for example while it reads messages without asking
// for the cursor. Its press was queued earlier, so the two still arrive in order.
void release_overdue() {
    const std::uint64_t now = host_clock_micros();
    for (ButtonLatch& b : latches)
        if (b.held && now - b.held_since >= release_hold_us) {
            b.unseen = false;
            release_held(b);
        }
}

// Clamps before posting, so the position in the message and the one host_cursor_get returns agree.
void move_cursor(int x, int y) {
    cursor_x = std::clamp(x, 0, screen_w - 1);
    cursor_y = std::clamp(y, 0, screen_h - 1);
    post_input(host_msg_mouse_move, 0, pack_point(cursor_x, cursor_y));
}

// ---------------------------------------------------------------- headless input

std::uint32_t key_from_name(const std::string& s) {
    struct Named { const char* name; std::uint32_t key; };
    static constexpr Named names[] = {
        {"ESC", host_key_escape}, {"RETURN", host_key_return}, {"SPACE", host_key_space},
        {"BACK", host_key_back},  {"TAB", host_key_tab},       {"LEFT", host_key_left},
        {"RIGHT", host_key_right}, {"UP", host_key_up},        {"DOWN", host_key_down},
        {"DELETE", host_key_delete}, {"SHIFT", host_key_shift}, {"CONTROL", host_key_control},
    };
    for (const auto& n : names)
        if (s == n.name) return n.key;
    // The second character must be a digit, so a plain "F" goes on to the letter rule below. "F12"
    // gives host_key_f1 + 11; "F13" matches no rule and ends as 0.
    if (s.size() >= 2 && s[0] == 'F' && s[1] >= '1' && s[1] <= '9') {
        const int f = std::atoi(s.c_str() + 1);
        if (f >= 1 && f <= 12) return host_key_f1 + static_cast<std::uint32_t>(f - 1);
    }
    if (s.size() == 1 && s[0] >= 'a' && s[0] <= 'z') return static_cast<std::uint32_t>(s[0] - 'a' + 'A');
    if (s.size() == 1 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= '0' && s[0] <= '9')))
        return static_cast<std::uint32_t>(s[0]);
    // Takes a decimal key code from 1 to 255. A single digit never gets here: "5" was already
    // taken as the character '5', code 53. The end check refuses trailing text such as "65x".
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (end && *end == '\0' && v > 0 && v < 256) return static_cast<std::uint32_t>(v);
    // Zero means no key; script_event reports the line as bad.
    return 0;
}

// Turns one script line into the same messages a device would give. The first argument is the
// time, already used by next_script_time, so the kind of event is the second. A line with a
// missing argument or an unknown kind is logged and skipped.
void script_event(const HostScriptLine& l) {
    const auto& a = l.args;
    const std::string what = a.size() > 1 ? a[1] : "";
    auto bad = [&l] { host_log("script: line %d: bad input event", l.line); };
    if ((what == "key_down" || what == "key_up") && a.size() > 2) {
        const std::uint32_t key = key_from_name(a[2]);
        if (!key) return bad();
        post_input(what == "key_down" ? host_msg_key_down : host_msg_key_up, key, 0);
    } else if (what == "char" && a.size() > 2) {
        const long c = std::strtol(a[2].c_str(), nullptr, 10);
        if (c < 0 || c > 255) return bad();
        post_input(host_msg_char, static_cast<std::uintptr_t>(c), 0);
    } else if (what == "text" && a.size() > 2) {
        for (unsigned char c : a[2]) post_input(host_msg_char, c, 0);
    } else if (what == "mouse" && a.size() > 3) {
        move_cursor(std::atoi(a[2].c_str()), std::atoi(a[3].c_str()));
    } else if ((what == "left" || what == "right") && a.size() > 2 && (a[2] == "down" || a[2] == "up")) {
        const bool down = a[2] == "down";
        const std::uint32_t m = what == "left" ? (down ? host_msg_left_down : host_msg_left_up)
                                               : (down ? host_msg_right_down : host_msg_right_up);
        // A button line carries no position of its own; it clicks where the last mouse line or
        // host_cursor_set left the cursor.
        post_input(m, 0, pack_point(cursor_x, cursor_y));
    } else if (what == "activate" && a.size() > 2) {
        post_input(host_msg_activate_app, a[2] == "0" ? 0 : 1, 0);
    } else if (what == "close") {
        post_input(host_msg_close, 0, 0);
    } else {
        bad();
    }
}

// Multiplies before dividing so that rounding does not add up: vblank 3 is 50000, while three
// times the 16666 of vblank 1 would be 49998.
std::uint64_t vblank_micros(long vblank) { return static_cast<std::uint64_t>(vblank) * 1000000 / 60; }

// Earliest time of the next scripted event, or false when none is left.
bool next_script_time(std::uint64_t& at) {
    const HostScriptLine* l = host_script_peek("input");
    if (!l) return false;
    // A line without a time counts as due at once, so that it is taken and reported instead of
    // blocking those behind it.
    at = l->args.empty() ? 0 : vblank_micros(std::strtol(l->args[0].c_str(), nullptr, 10));
    return true;
}

void gather_script() {
    const std::uint64_t now = host_clock_micros();
    std::uint64_t at = 0;
    // Only the front line is checked, so events keep the script's order: a line with an earlier
    // time than the one before it still waits for that one.
    while (next_script_time(at) && at <= now) {
        HostScriptLine l;
        host_script_take("input", l);
        script_event(l);
    }
}

// ---------------------------------------------------------------- sdl input

std::uint32_t key_from_sdl(SDL_Keycode k) {
    if (k >= SDLK_F1 && k <= SDLK_F12) return host_key_f1 + static_cast<std::uint32_t>(k - SDLK_F1);
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<std::uint32_t>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<std::uint32_t>('0' + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE: return host_key_escape;
        case SDLK_RETURN: case SDLK_KP_ENTER: return host_key_return;
        case SDLK_BACKSPACE: return host_key_back;
        case SDLK_TAB: return host_key_tab;
        case SDLK_SPACE: return host_key_space;
        case SDLK_LEFT: return host_key_left;
        case SDLK_RIGHT: return host_key_right;
        case SDLK_UP: return host_key_up;
        case SDLK_DOWN: return host_key_down;
        case SDLK_DELETE: return host_key_delete;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return host_key_shift;
        case SDLK_LCTRL: case SDLK_RCTRL: return host_key_control;
        default: return 0;
    }
}

// Relative mode captures the mouse, so it is on only while the game hides the cursor and has the
// focus. It has to be worked out again whenever either changes.
void update_relative_mode() {
    if (!host_sdl_window_if_open()) return;
    SDL_SetRelativeMouseMode(!cursor_shown && sdl_focused ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(cursor_shown ? SDL_ENABLE : SDL_DISABLE);
}

// Turns one SDL event into queued messages. Both gather_sdl and the wait in host_get_message feed
// it.
void sdl_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: post_input(host_msg_close, 0, 0); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: post_input(host_msg_close, 0, 0); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    sdl_focused = true;
                    update_relative_mode();
                    post_input(host_msg_activate_app, 1, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    sdl_focused = false;
                    update_relative_mode();
                    post_input(host_msg_activate_app, 0, 0);
                    break;
                case SDL_WINDOWEVENT_EXPOSED: post_input(host_msg_paint, 0, 0); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: host_sdl_redraw(); break;
                case SDL_WINDOWEVENT_RESTORED: {
                    // The flag is cleared before the message is queued, so a handler that asks
                    // host_window_minimized sees the restored state.
                    if (HostWindow* w = host_window_focus()) w->minimized = false;
                    post_input(host_msg_sys_command, host_sys_restore, 0);
                    break;
                }
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (HostWindow* w = host_window_focus()) w->minimized = true;
                    break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Alt+Enter switches between full screen and a window; the game
            // never sees it.
            if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                (e.key.keysym.mod & KMOD_ALT)) {
                if (e.type == SDL_KEYDOWN && !e.key.repeat) host_sdl_toggle_fullscreen();
                break;
            }
            const std::uint32_t key = key_from_sdl(e.key.keysym.sym);
            const bool down = e.type == SDL_KEYDOWN;
            if (key) post_input(down ? host_msg_key_down : host_msg_key_up, key, 0);
            if (!down) break;
            // Character codes the text events do not carry.
            const SDL_Keycode k = e.key.keysym.sym;
            // Ctrl with a letter gives its control code, 1 for A to 26 for Z, so Ctrl+C posts 3.
            if (k == SDLK_BACKSPACE) post_input(host_msg_char, 8, 0);
            else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) post_input(host_msg_char, 13, 0);
            else if (k == SDLK_ESCAPE) post_input(host_msg_char, 27, 0);
            else if (k == SDLK_TAB) post_input(host_msg_char, 9, 0);
            else if ((e.key.keysym.mod & KMOD_CTRL) && k >= SDLK_a && k <= SDLK_z)
                post_input(host_msg_char, static_cast<std::uintptr_t>(k - SDLK_a + 1), 0);
            break;
        }
        case SDL_TEXTINPUT:
            for (const char* p = e.text.text; *p; ++p) {
                const unsigned char c = static_cast<unsigned char>(*p);
                // SDL's text is UTF-8. Only single-byte characters from 32 up pass; the bytes of
                // longer sequences are all 128 or above and are dropped.
                if (c >= 32 && c < 128) post_input(host_msg_char, c, 0);
            }
            break;
        case SDL_MOUSEMOTION:
            if (SDL_GetRelativeMouseMode()) {
                // Motion is divided by the window scale and the rest carried over, so slow
                // movement is not lost. At scale 3, two moves of 2 give 0 with rest 2, then 4 / 3
                // = 1 with rest 1. Division rounds toward zero, so leftward motion works alike.
                const int s = host_sdl_scale();
                rel_rest_x += e.motion.xrel;
                rel_rest_y += e.motion.yrel;
                const int dx = rel_rest_x / s, dy = rel_rest_y / s;
                rel_rest_x -= dx * s;
                rel_rest_y -= dy * s;
                if (dx || dy) move_cursor(cursor_x + dx, cursor_y + dy);
            } else {
                int fx = 0, fy = 0;
                host_sdl_window_to_frame(e.motion.x, e.motion.y, fx, fy);
                move_cursor(fx, fy);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Uses the tracked cursor rather than the event's position, which does not follow the
            // game's cursor in relative mode.
            if (e.button.button == SDL_BUTTON_LEFT)
                post_input(down ? host_msg_left_down : host_msg_left_up, 0, pack_point(cursor_x, cursor_y));
            else if (e.button.button == SDL_BUTTON_RIGHT)
                post_input(down ? host_msg_right_down : host_msg_right_up, 0, pack_point(cursor_x, cursor_y));
            break;
        }
        default: break;
    }
}

// SIGINT or SIGTERM: the program ends as when its main window is closed
// for good, through the destroy message and the shutdown it runs, newest
// window first. Without a window that ends the program, nothing is left to
// shut down.
void end_on_signal(int sig) {
    std::fprintf(stderr, "pogglets: %s received, shutting down\n", sig == SIGINT ? "SIGINT" : "SIGTERM");
    host_log("window: signal %d: shutting down", sig);
    while (!windows.empty()) host_window_destroy(windows.back().get());
    host_exit(0);
}

void gather_sdl() {
    if (!host_sdl_window_if_open()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) sdl_event(e);
}

// Timer messages are made only when nothing else waits, so a timer never has
// two messages queued.
void gather_timers() {
    // Any waiting message holds timers back, so they yield to input and posts. Once the queue is
    // empty, one pass queues every timer that is due.
    if (!queue.empty()) return;
    const std::uint64_t now = host_clock_micros();
    for (auto& t : timers) {
        if (now < t.due_us) continue;
        queue.push_back({t.window, host_msg_timer, t.id, reinterpret_cast<std::intptr_t>(t.callback)});
        // Periods missed while the message waited are dropped, not queued.
        t.due_us = now + t.period_us;
    }
}

void gather_inbox() {
    std::lock_guard<std::mutex> lock(inbox_mutex);
    for (const HostMessage& m : inbox) queue.push_back(m);
    inbox.clear();
}

// The order matters at the end: overdue releases go in before the timers, which are added only if
// everything before them left the queue empty.
void gather() {
    host_net_service();
    gather_inbox();
    if (host_headless()) gather_script();
    else gather_sdl();
    release_overdue();
    gather_timers();
    if (const int sig = host_take_signal()) end_on_signal(sig);
}

// Compares addresses and never reads through w, so callers can use it to check a pointer whose
// window may be gone.
HostWindow* find(const HostWindow* w) {
    for (auto& p : windows)
        if (p.get() == w) return p.get();
    return nullptr;
}

}  // namespace

HostWindow* host_window_create(const char* title, HostWindowProc proc, int x, int y, int width, int height) {
    if (!proc) return nullptr;
    auto w = std::make_unique<HostWindow>();
    w->title = title ? title : "";
    w->proc = proc;
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
    HostWindow* raw = w.get();
    windows.push_back(std::move(w));
    // The window is already in the list, so its procedure can use the other window functions on it
    // while it handles the create message.
    raw->proc(raw, host_msg_create, 0, 0);
    return raw;
}

HostWindow* host_window_create_message_only(const char* title, HostWindowProc proc) {
    if (!proc) return nullptr;
    auto w = std::make_unique<HostWindow>();
    w->title = title ? title : "";
    w->proc = proc;
    w->message_only = true;
    HostWindow* raw = w.get();
    // At the front: the focus is the last window that can take input.
    windows.insert(windows.begin(), std::move(w));
    raw->proc(raw, host_msg_create, 0, 0);
    return raw;
}

// The procedure runs first, while the window is still listed. The inbox is then emptied into the
// queue so that posts from other threads are removed too, and the window itself is freed last,
// after its messages and timers. An unknown window is ignored.
void host_window_destroy(HostWindow* window) {
    if (!find(window)) return;
    window->proc(window, host_msg_destroy, 0, 0);
    gather_inbox();
    std::erase_if(queue, [window](const HostMessage& m) { return m.window == window; });
    std::erase_if(timers, [window](const Timer& t) { return t.window == window; });
    std::erase_if(windows, [window](const std::unique_ptr<HostWindow>& p) { return p.get() == window; });
}

bool host_window_exists(const HostWindow* window) { return find(window) != nullptr; }

// Headless, sw stays null and only the flags change. Hiding also changes just the flag and leaves
// the SDL window as it is.
void host_window_show(HostWindow* window, HostShow how) {
    if (!find(window)) return;
    window->shown = how != HostShow::hide;
    SDL_Window* sw = nullptr;
    if (!host_headless() && window->shown) sw = host_sdl_window(window->title.c_str());
    switch (how) {
        case HostShow::minimize:
            // A window that still has the input focus stays up: the message box
            // that follows a minimise is then shown over the game's window.
            if (sw && !sdl_focused) SDL_MinimizeWindow(sw);
            // Matches what was done above: a window kept up because it has the focus is not marked
            // minimized, and a headless one always is.
            window->minimized = !sw || !sdl_focused;
            break;
        case HostShow::maximize:
        case HostShow::normal:
            if (sw) {
                SDL_SetWindowTitle(sw, window->title.c_str());
                SDL_ShowWindow(sw);
                if (window->minimized) SDL_RestoreWindow(sw);
            }
            window->minimized = false;
            break;
        case HostShow::hide: break;
    }
}

bool host_window_minimized(const HostWindow* window) {
    const HostWindow* w = find(window);
    return w && w->minimized;
}

// Only asks SDL to raise the window. The activate message follows from SDL's focus event, if one
// comes.
void host_window_activate(HostWindow* window) {
    if (!find(window)) return;
    if (SDL_Window* sw = host_sdl_window_if_open(); sw && !host_headless()) SDL_RaiseWindow(sw);
}

// Records the rectangle only; the SDL window is neither moved nor resized.
void host_window_set_rect(HostWindow* window, int x, int y, int width, int height) {
    if (!find(window)) return;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
}

// The text belongs to the window and is valid only while the window exists.
const char* host_window_title(const HostWindow* window) {
    const HostWindow* w = find(window);
    return w ? w->title.c_str() : "";
}

// Picks the newest window that is not message-only, whether or not it is shown or minimized.
HostWindow* host_window_focus() {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->message_only) return it->get();
    return nullptr;
}

// A close message destroys the window, so the caller must not use the pointer afterwards.
std::intptr_t host_window_default_proc(HostWindow* window, std::uint32_t message, std::uintptr_t, std::intptr_t) {
    if (message == host_msg_close) host_window_destroy(window);
    return 0;
}

// Calls the procedure at once, ahead of whatever is queued.
std::intptr_t host_window_send(HostWindow* window, std::uint32_t message, std::uintptr_t wparam,
                               std::intptr_t lparam) {
    if (!find(window)) return 0;
    return window->proc(window, message, wparam, lparam);
}

// For the thread that reads messages only, as the queue has no lock. The window is not checked
// here but when the message is dispatched.
void host_post_message(HostWindow* window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
    queue.push_back({window, message, wparam, lparam});
}

void host_post_message_threadsafe(HostWindow* window, std::uint32_t message, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    std::lock_guard<std::mutex> lock(inbox_mutex);
    inbox.push_back({window, message, wparam, lparam});
}

// Quit waits its turn, so messages queued before it are still delivered. The exit code travels in
// wparam.
void host_post_quit(int code) { queue.push_back({nullptr, host_msg_quit, static_cast<std::uintptr_t>(code), 0}); }

// Never waits. With remove false the message stays at the front for the next read, and quit is
// returned like any other message.
bool host_peek_message(HostMessage& out, bool remove) {
    gather();
    if (queue.empty()) return false;
    out = queue.front();
    if (remove) queue.pop_front();
    return true;
}

// Waits until there is a message, and returns false for quit, with the exit code in out.wparam.
bool host_get_message(HostMessage& out) {
    for (;;) {
        if (host_peek_message(out, true)) return out.message != host_msg_quit;
        if (host_headless()) {
            // Nothing queued: move the virtual clock to the next timer or
            // scripted event; with neither, nothing can ever arrive.
            std::uint64_t next = UINT64_MAX, at = 0;
            for (const auto& t : timers) next = std::min(next, t.due_us);
            if (next_script_time(at)) next = std::min(next, at);
            if (next == UINT64_MAX) {
                host_log("window: waiting for a message that can never come; quitting");
                out = {nullptr, host_msg_quit, 0, 0};
                return false;
            }
            const std::uint64_t now = host_clock_micros();
            // Jumps straight to the next due time; the next pass of the loop then gathers what has
            // become due.
            if (next > now) host_clock_advance(next - now);
        } else {
            SDL_Event e;
            // Waits 5 ms at most, because timers, the network and posts from other threads do not
            // wake SDL and need gather to run again.
            if (host_sdl_window_if_open() && SDL_WaitEventTimeout(&e, 5)) sdl_event(e);
            else if (!host_sdl_window_if_open()) host_clock_advance(5000);
        }
    }
}

// Lets time pass for a game that polls. Headless, the clock jumps to the next timer or scripted
// event, or by one vblank, 16666 microseconds, when there is neither.
void host_input_wait() {
    if (!host_headless()) {
        host_clock_advance(1000);
        return;
    }
    std::uint64_t next = UINT64_MAX, at = 0;
    for (const auto& t : timers) next = std::min(next, t.due_us);
    if (next_script_time(at)) next = std::min(next, at);
    const std::uint64_t now = host_clock_micros();
    if (next == UINT64_MAX) next = now + vblank_micros(1);
    // Something already due is taken by the next poll.
    if (next > now) host_clock_advance(next - now);
}

// Live input has no end, so this is false only for a headless run whose script is used up.
bool host_script_input_left() { return !host_headless() || host_script_peek("input") != nullptr; }

std::intptr_t host_dispatch_message(const HostMessage& m) {
    if (m.message == host_msg_timer && m.lparam) {
        auto cb = reinterpret_cast<HostTimerProc>(m.lparam);
        // The callback gets the time in milliseconds, cut to 32 bits, so it wraps round after
        // about 49.7 days.
        cb(m.window, m.message, m.wparam, static_cast<std::uint32_t>(host_clock_micros() / 1000));
        return 0;
    }
    // The window may have been destroyed after the message was taken from the queue. Messages
    // without a window, such as quit, also end here.
    if (!m.window || !find(m.window)) return 0;
    return m.window->proc(m.window, m.message, m.wparam, m.lparam);
}

// Relies on the mouse messages having adjoining numbers, from host_msg_mouse_move to
// host_msg_right_up.
void host_remove_mouse_messages(HostWindow* window) {
    std::erase_if(queue, [window](const HostMessage& m) {
        return m.window == window && m.message >= host_msg_mouse_move && m.message <= host_msg_right_up;
    });
}

// Drops all pending messages, timers, latched buttons and the rest of the input script, but keeps
// the windows. The inbox is emptied first so that nothing posted earlier turns up after the reset.
void host_window_reset() {
    gather_inbox();
    queue.clear();
    timers.clear();
    for (ButtonLatch& b : latches) b.unseen = b.held = false;
    HostScriptLine l;
    while (host_script_take("input", l)) {
    }
}

void host_timer_set(HostWindow* window, std::uintptr_t id, std::uint32_t period_ms, HostTimerProc callback) {
    // Setting a timer again replaces it and drops its waiting message, so the new period starts
    // afresh.
    host_timer_kill(window, id);
    // A period of 0 becomes 1 ms. The product is 64-bit, so even the longest 32-bit period does
    // not overflow.
    const std::uint64_t period = std::max<std::uint64_t>(1, period_ms) * 1000;
    timers.push_back({window, id, period, host_clock_micros() + period, callback});
}

void host_timer_kill(HostWindow* window, std::uintptr_t id) {
    std::erase_if(timers, [&](const Timer& t) { return t.window == window && t.id == id; });
    // A message the timer has already queued goes too, so a killed timer does not fire on a later
    // read.
    std::erase_if(queue, [&](const HostMessage& m) {
        return m.message == host_msg_timer && m.window == window && m.wparam == id;
    });
}

void host_cursor_get(int& x, int& y) {
    // Must come before gather: presses that gather brings in now have not been seen by the game
    // yet, and their releases must still be kept back.
    buttons_looked_at();
    gather();
    x = cursor_x;
    y = cursor_y;
}

// Posts no mouse message itself. The real pointer is moved along only when the window has the
// focus and the mouse is not in relative mode, where the stored position is the only one that
// counts.
void host_cursor_set(int x, int y) {
    cursor_x = std::clamp(x, 0, screen_w - 1);
    cursor_y = std::clamp(y, 0, screen_h - 1);
    SDL_Window* sw = host_headless() ? nullptr : host_sdl_window_if_open();
    if (sw && !SDL_GetRelativeMouseMode() && sdl_focused) {
        int wx = 0, wy = 0;
        host_sdl_frame_to_window(cursor_x, cursor_y, wx, wy);
        SDL_WarpMouseInWindow(sw, wx, wy);
    }
}

void host_cursor_show(bool visible) {
    cursor_shown = visible;
    if (!host_headless()) update_relative_mode();
}

bool host_cursor_visible() { return cursor_shown; }

void host_window_set_screen_size(int width, int height) {
    // At least 1, so that the upper limit of the clamps, size minus 1, never falls below 0. The
    // cursor is then pulled inside the new size.
    screen_w = std::max(1, width);
    screen_h = std::max(1, height);
    cursor_x = std::clamp(cursor_x, 0, screen_w - 1);
    cursor_y = std::clamp(cursor_y, 0, screen_h - 1);
}
