#include "platform/win.h"

#include <cstdarg>
#include <cstdio>

#include "host/host.h"
#include "host/host_box.h"
#include "host/host_file.h"
#include "host/host_window.h"

HostWindow* win_main_window = nullptr;
const char* win_fatal_pending = nullptr;
void (*win_fatal_stop_timer)() = nullptr;
void (*win_fatal_destroy_window)() = nullptr;

std::uint8_t win_app_active = 1;
std::uint8_t win_mouse_left = 0;
std::uint8_t win_mouse_right = 0;
std::uint8_t win_mouse_right_latch = 0;

std::uint32_t speed_tick_count = 0;
std::uint32_t win_tick_count = 0;

namespace {

// Held so that the pending message outlives the caller's buffer.
char fatal_message[1024];

void fatal_append_log(const char* message) {
    // Plain fopen: the file services' own fatal path must not be re-entered.
    std::FILE* f = host_fopen(".\\DDERR.OUT", "a");
    if (!f) return;
    std::fprintf(f, "%s\n\n", message);
    std::fclose(f);
}

}  // namespace

void win_fatal_exit(const char* message) {
    static bool in_fatal = false;
    if (message) {
        std::snprintf(fatal_message, sizeof fatal_message, "%s", message);
        host_log("fatal: %s", fatal_message);
        std::fprintf(stderr, "FATAL ERROR: %s\n", fatal_message);
        if (!in_fatal) fatal_append_log(fatal_message);
        win_fatal_pending = fatal_message;
    }
    if (!in_fatal) {
        in_fatal = true;
        if (win_fatal_stop_timer) win_fatal_stop_timer();
        // Destroying the main window runs the shutdown, which shows the pending
        // message after the display has been given back and ends the process.
        if (win_main_window && win_fatal_destroy_window) win_fatal_destroy_window();
    }
    if (win_fatal_pending)
        host_message_box(win_fatal_pending, "FATAL ERROR",
                         host_box_ok | host_box_icon_exclamation | host_box_foreground);
    host_exit(0);
}

void win_fatal_exitf(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    win_fatal_exit(buf);
}

void win_fatal_quit(int code) {
    (void)code;
    win_fatal_exit(nullptr);
}

int win_pump_messages() {
    HostMessage m;
    for (;;) {
        if (host_peek_message(m, true)) {
            if (m.message == host_msg_quit) return 1;
            host_dispatch_message(m);
            continue;
        }
        if (win_app_active) return 0;
        // Inactive: wait for the message that brings the application back.
        if (!host_get_message(m)) return 1;
        host_dispatch_message(m);
    }
}

void win_timer_tick(HostWindow*, std::uint32_t, std::uintptr_t, std::uint32_t) {
    ++speed_tick_count;
    ++win_tick_count;
}

void win_hook_game_start() {}
void win_hook_level_cycle() {}
void win_hook_session_load() {}
void win_hook_fatal() {}
void win_hook_mouse_button() {}
void gfx_hook_frame() {}
