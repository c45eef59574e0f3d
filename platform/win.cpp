/*
 * Runs the program's windows and their messages, from the splash screen through the main window to
 * the teardown that ends the process. win_pump_messages dispatches queued messages to
 * win_main_proc, which keeps button, menu and activation state in globals; win_read_mouse pumps,
 * then copies that state to the current player's control and the pointer. While the application is
 * inactive the pump does not return, so its caller stands still. A confirmed quit and a fatal
 * error both destroy the main window, whose destroy message runs win_shutdown: it frees the
 * subsystems in a fixed order, shows the pending fatal message and exits.
 */
#include "platform/win.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "host/host_box.h"
#include "host/host_file.h"
#include "host/host_picture.h"
#include "host/host_resource.h"
#include "host/host_window.h"
#include "creatures/research.h"
#include "interface/control.h"
#include "interface/front.h"
#include "interface/panel.h"
#include "interface/pointer.h"
#include "media/flc.h"
#include "media/music.h"
#include "media/winmidi.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/dib.h"
#include "platform/gfx.h"
#include "platform/key.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "platform/sfx.h"
#include "world/daynight.h"
#include "world/frame.h"
#include "world/level.h"
#include "world/session.h"
#if !POG_EDITION_SOLO
#include "network/cmd_issue.h"
#include "network/sync.h"
#endif

int win_instance = 0;
// Zero creates the main window hidden; any other value shows it normally.
int win_show_command = 0;
HostWindow* win_main_window = nullptr;
// Starts at 1 so that the pump returns on an empty queue during start-up, before any activation
// message has been accepted.
std::uint8_t win_app_active = 1;
// Optional. When set, the inactive pump calls it repeatedly in place of the blocking wait, so it
// should do its own waiting or the loop spins.
void (*win_inactive_idle)() = nullptr;
std::uint8_t win_ready = 0;
std::uint8_t win_menu_open = 0;
std::uint8_t win_mouse_left = 0;
std::uint8_t win_mouse_right = 0;
std::uint8_t win_mouse_right_latch = 0;
// Zero means no timer is running; both exit paths test it before killing the timer and then clear
// it, so the timer is killed once.
std::uintptr_t win_timer_id = 0;
const char* const win_about_text =
    "Pogglets 95\n"
    "Rebuilt for Linux with its own art, levels, sounds and music.";
// Null means there is nothing to show. Otherwise it points at fatal_message, and the box appears
// late in the exit, after the display has been released.
const char* win_fatal_pending = nullptr;

// Raised together with win_tick_count on each timer tick. Both are unsigned and wrap to 0, so
// measure a span by subtracting two readings, not by comparing them.
std::uint32_t speed_tick_count = 0;
std::uint32_t win_tick_count = 0;

namespace {

constexpr const char* main_title = "Pogglets for Windows 95";
constexpr const char* splash_title = "Splash Screen.";
constexpr std::uintptr_t timer_id = 1;

// Held so that the pending message outlives the caller's buffer.
char fatal_message[1024];

HostWindow* splash_window = nullptr;
Dib* splash_picture = nullptr;
bool splash_palette_made = false;
std::uint8_t splash_palette[256][4];

constexpr int splash_width = 480;
constexpr int splash_height = 300;

// The splash bitmap the program carries, or null when it has none (or a bad
// one).
Dib* splash_load() {
    // The caller owns the returned Dib. The size must match exactly because the window is made
    // from the two constants, not from the picture.
    const auto bytes = host_resource_bytes("BITMAP", "SPLASH");
    if (bytes.empty()) return nullptr;
    ByteReader r(bytes);
    Dib* d = new Dib;
    if (!dib_read(r, *d) || d->width != splash_width || d->height != splash_height) {
        delete d;
        return nullptr;
    }
    return d;
}

void fatal_append_log(const char* message) {
    // Plain fopen: the file services' own fatal path must not be re-entered.
    std::FILE* f = host_fopen(".\\DDERR.OUT", "a");
    // A log that cannot be opened is passed over silently: this runs while a fatal error is being
    // handled, and raising another would only get in the way.
    if (!f) return;
    std::fprintf(f, "%s\n\n", message);
    std::fclose(f);
}

void show_fatal_pending() {
    if (win_fatal_pending)
        host_message_box(win_fatal_pending, "FATAL ERROR",
                         host_box_ok | host_box_icon_exclamation | host_box_foreground);
}

// Only sets request flags; the panel is drawn later by whoever reads them, so this can be called
// from inside a message handler.
void redraw_all(std::uint8_t tools) {
    panel_redraw_tools = tools;
    panel_redraw_slots = tools;
    panel_full_redraw = 2;
}

void resize_to_screen(HostWindow* window) {
    // A minimised window is left alone, since setting its rectangle to the full screen would work
    // against the minimising.
    if (host_window_minimized(window)) return;
    host_window_set_rect(window, 0, 0, dd_screen_width, dd_screen_height);
}

void key_released(std::uintptr_t key) {
    // F1 to F6 queue a letter as if it had been typed: F3 gives index 2, so 'C'. Further function
    // keys fall through to the Escape test and are ignored.
    if (key >= host_key_f1 && key < host_key_f1 + 6) {
        static constexpr char chat_chars[6] = {'Z', 'X', 'C', 'V', 'B', 'N'};
        key_queue_push(chat_chars[key - host_key_f1]);
        return;
    }
    // Escape counts only inside a level. The front end gets no quit prompt from here.
    if (key != host_key_escape || !session_in_level) return;
#if POG_EDITION_SOLO
    // The single-player edition freezes the game and opens the prompt itself.
    game_quit_prompt_open = 1;
    game_running = 0;
    game_input_enabled = 0;
    game_paused_shown = 0;
#else
    cmd_issue_quit_prompt(1, 0);
#endif
}

}  // namespace

// ---------------------------------------------------------------- start-up

void win_splash_open() {
    // The picture is loaded before the window so that the first paint has something to show. If
    // the window then fails, the picture stays held until win_splash_close frees it.
    splash_picture = splash_load();
    if (!splash_picture) {
        host_log("win: no splash picture; splash skipped");
        return;
    }
    // Centred on a 640 by 480 screen: (640 - 480) / 2 = 80 from the left and (480 - 300) / 2 = 90
    // from the top.
    splash_window = host_window_create(splash_title, win_splash_proc, (640 - splash_width) / 2,
                                       (480 - splash_height) / 2, splash_width, splash_height);
    if (!splash_window) {
        host_log("win: splash window not made; splash skipped");
        return;
    }
    host_window_show(splash_window, HostShow::normal);
    host_log("win: splash shown");
}

std::intptr_t win_splash_proc(HostWindow* window, std::uint32_t message, std::uintptr_t wparam,
                              std::intptr_t lparam) {
    if (message == host_msg_paint && splash_picture) {
        // The first paint builds the palette from the bitmap's colour table.
        if (!splash_palette_made) {
            for (int i = 0; i < 256; ++i) {
                for (int k = 0; k < 3; ++k) splash_palette[i][k] = splash_picture->palette[i][k];
                // The picture's table supplies three colour bytes per entry; the fourth byte of
                // each is filled with 0.
                splash_palette[i][3] = 0;
            }
            splash_palette_made = true;
        }
        host_window_show_picture(window, splash_picture->pixels.data(), splash_picture->width,
                                 splash_picture->height, splash_palette);
    }
    return host_window_default_proc(window, message, wparam, lparam);
}

void win_splash_paint() {
    // Sent straight to the window procedure, not queued, so the splash can be redrawn during
    // loading work that does not pump messages.
    if (splash_window) host_window_send(splash_window, host_msg_paint, 0, 0);
}

void win_timer_start() {
    host_timer_set(nullptr, timer_id, 16, win_timer_tick);
    win_timer_id = timer_id;
}

void win_splash_close() {
    if (splash_window) {
        host_window_destroy(splash_window);
        splash_window = nullptr;
        host_log("win: splash removed");
    }
    // Handles messages still queued from the splash before its picture goes. The pointer is
    // cleared afterwards because win_splash_proc tests it before drawing.
    win_pump_messages();
    delete splash_picture;
    splash_picture = nullptr;
    splash_palette_made = false;
}

// Returns 1 when it returns at all: a missing window or a refused display goes to win_fatal_exit.
// The steps depend on their order, since the system palette has to be saved before exclusive mode
// is taken and the palette changes.
int win_create_main_window() {
    // 1.
    dd_screen_width = 640;
    dd_screen_height = 480;
    control_current = &control_table[0];
    // 2.
    win_main_window = host_window_create(main_title, win_main_proc, 0, 0, 480, 50);
    if (!win_main_window) win_fatal_exit("Could not create window.");
    // 3.
    host_window_show(win_main_window, win_show_command == 0 ? HostShow::hide : HostShow::normal);
    {
        // The class's icon.
        const auto bytes = host_resource_bytes("ICON", "APPLICON");
        ByteReader r(bytes);
        Dib icon;
        // A missing or unreadable icon is no error; the window simply keeps the icon it had.
        if (!bytes.empty() && dib_read(r, icon)) {
            std::uint8_t pal[256][4];
            for (int i = 0; i < 256; ++i) {
                for (int k = 0; k < 3; ++k) pal[i][k] = icon.palette[i][k];
                pal[i][3] = 0;
            }
            host_window_set_icon(icon.pixels.data(), icon.width, icon.height, pal);
        }
    }
    host_window_send(win_main_window, host_msg_paint, 0, 0);
    win_pump_messages();
    // 4.
    pal_save_system_palette();
    // 5.
    dd_display_mode = 2;
    dd_display_left = 1;
    const HostResult r = host_dd_set_cooperative(
        win_main_window, host_coop_exclusive | host_coop_fullscreen | host_coop_allow_modex);
    // Exclusive mode that is already held counts as success; any other result is fatal, with the
    // call's name in the message.
    if (r != host_dd_ok && r != host_dderr_exclusivemodealreadyset)
        win_fatal_exit(dd_error_text("IDirectDraw_SetCooperativeLevel", r));
    dd_enter_display_mode(0);
    // 6.
    if constexpr (!POG_EDITION_SOLO) {
        win_set_menu_item(105, 2);
        win_set_menu_item(106, 2);
    }
    // Set only after the display mode has been entered. From here on win_main_proc acts on
    // activation messages, which would otherwise switch a display that is not set up yet.
    win_ready = 1;
    // Drops keys typed while starting, so that they are not taken as input by the first screen.
    key_queue_clear();
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    win_pump_messages();
    host_log("win: main window made");
    return 1;
}

// ---------------------------------------------------------------- messages

std::intptr_t win_main_proc(HostWindow* window, std::uint32_t message, std::uintptr_t wparam,
                            std::intptr_t lparam) {
    switch (message) {
        case host_msg_create: return 0;
        // Control does not come back from here to the resize below, because win_shutdown ends the
        // process.
        case host_msg_destroy: win_shutdown();
        case host_msg_move:
        case host_msg_size:
        case host_msg_display_change: resize_to_screen(window); break;
        case host_msg_paint: redraw_all(2); break;
        // Returning 0 keeps the default procedure from closing the window, so it is destroyed only
        // if the player confirms.
        case host_msg_close: win_confirm_quit(); return 0;
        case host_msg_activate_app:
            // Both directions wait for the window to be ready: a deactivation
            // taken before then could never be undone, and the pump would
            // stand still for good.
            if (!win_ready) return 0;
            if (wparam == 1) {
                win_app_active = 1;
                dd_enter_display_mode(1);
                redraw_all(2);
            } else {
                win_app_active = 0;
                dd_leave_display_mode(1);
            }
            return 0;
        case host_msg_set_cursor:
            // The game hides the system cursor, but while a menu is open the default procedure
            // must be free to set one.
            if (win_menu_open != 1) {
                host_cursor_show(false);
                return 0;
            }
            break;
        case host_msg_key_up: key_released(wparam); break;
        case host_msg_char: key_queue_push(static_cast<int>(wparam)); break;
        case host_msg_command:
            // A high word of 0 marks a command chosen from a menu; the low word is the item's id.
            if (((wparam >> 16) & 0xFFFF) == 0) win_menu_command(static_cast<int>(wparam & 0xFFFF), window);
            break;
        case host_msg_sys_command:
            if (wparam == host_sys_restore) dd_enter_display_mode(1);
            break;
        case host_msg_left_down:
        case host_msg_left_up:
            win_hook_mouse_button();
            win_mouse_left = message == host_msg_left_down ? 1 : 0;
            break;
        case host_msg_right_down:
        case host_msg_right_up:
            win_hook_mouse_button();
            // The latch takes the same value as the button, so releasing the button clears both.
            win_mouse_right = win_mouse_right_latch = message == host_msg_right_down ? 1 : 0;
            break;
        case host_msg_enter_menu_loop:
            // The menu is drawn by the window system, so its surface has to be the visible one
            // before the menu can be seen.
            host_dd_flip_to_gdi();
            host_cursor_show(true);
            win_menu_open = 1;
            break;
        case host_msg_exit_menu_loop:
            host_cursor_show(false);
            // Back to the centre, so that the distance moved inside the menu is not read as game
            // movement by the next win_read_mouse. Mouse messages left from the menu are dropped
            // below for the same reason.
            host_cursor_set(dd_screen_width / 2, dd_screen_height / 2);
            win_menu_open = 0;
            host_remove_mouse_messages(window);
            redraw_all(2);
            break;
        default: break;
    }
    return host_window_default_proc(window, message, wparam, lparam);
}

// Returns 0 once the queue is empty and the application is active, or 1 on a quit message or when
// waiting for a message fails. Being inactive keeps it looping, and the activation message handled
// by win_main_proc is what lets it out.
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
        if (win_inactive_idle) {
            win_inactive_idle();
            continue;
        }
        if (!host_get_message(m)) return 1;
        host_dispatch_message(m);
    }
}

void win_wait_seconds(int n) {
    // Counts 60 vertical blanks per second, so the wait is exact only at a 60 Hz refresh. Messages
    // are not pumped meanwhile.
    for (int i = 0; i < n * 60; ++i) dd_wait_vblank();
}

// Movement is measured from the screen centre, and the cursor is put back there after each
// reading, so it cannot run into an edge. The parameter is not used.
void win_read_mouse(int) {
    // 1.
    win_pump_messages();
    int x = 0, y = 0;
    host_cursor_get(x, y);
    // 2.
    PlayerControl& c = *control_current;
    // Halved, with the fraction dropped toward zero: on a 640-wide screen x = 340 gives (340 -
    // 320) / 2 = 10, and x = 317 gives -1.
    c.mouse_dx = static_cast<std::int16_t>((x - dd_screen_width / 2) / 2);
    c.mouse_dy = static_cast<std::int16_t>((y - dd_screen_height / 2) / 2);
    // 3.
    pointer_hits.button_left = win_mouse_left;
    pointer_hits.button_right = win_mouse_right;
    pointer_hits.button_right_latch = win_mouse_right_latch;
    // Bit 0 is the left button and bit 1 the right, so both held together give 3.
    c.buttons = static_cast<std::uint16_t>(win_mouse_right * 2 + win_mouse_left);
    // 4.
    if (game_input_enabled == 0) {
        // Tested before buttons is cleared below, so that the latch is released by a real release
        // and not by the input being switched off.
        if (c.buttons == 0) c.click_latch = 0;
        pointer_hits.button_left = pointer_hits.button_right = pointer_hits.button_right_latch = 0;
        c.buttons = 0;
        c.mouse_dx = 0;
        c.mouse_dy = 0;
    }
    // 5.
    host_cursor_set(dd_screen_width / 2, dd_screen_height / 2);
    win_pump_messages();
}

// ---------------------------------------------------------------- menu and prompts

void win_menu_command(int id, HostWindow*) {
    switch (id) {
        case 103: {
            const int answer = win_ask_save();
            // Cancel is the one answer that keeps the session going; Yes and No both request the
            // front end.
            if (answer == host_answer_cancel) return;
            if (answer == host_answer_yes) win_menu_save_game();
            session_frontend_request = 1;
            return;
        }
        case 104: win_confirm_quit(); return;
        case 105: win_menu_load_game(); return;
        case 106: win_menu_save_game(); return;
        case 117:
            // A message box is not visible over the exclusive display, so the display is given up
            // around it and the panel redrawn afterwards. The other prompts do the same.
            dd_leave_display_mode(1);
            host_message_box(win_about_text, "About Pogglets 95", host_box_ok | host_box_foreground);
            dd_enter_display_mode(1);
            redraw_all(2);
            return;
        default: return;
    }
}

int win_confirm_quit() {
    dd_leave_display_mode(1);
    const int answer = host_message_box("Are you sure you want to Quit ?", "Pogglets 95",
                                        host_box_yes_no | host_box_icon_exclamation | host_box_foreground);
    if (answer == host_answer_yes) {
        host_log("win: quit confirmed");
        // The destroy message runs win_shutdown, so on a confirmed quit the return below is
        // normally not reached. A caller gets 0 either way and cannot learn the answer from it.
        if (win_main_window) host_window_destroy(win_main_window);
        return 0;
    }
    dd_enter_display_mode(1);
    panel_redraw_tools = 4;
    panel_redraw_slots = 4;
    panel_full_redraw = 2;
    return 0;
}

int win_ask_save() {
    dd_leave_display_mode(1);
    const int answer = host_message_box("Save current game before leaving?", "Pogglets 95",
                                        host_box_yes_no_cancel | host_box_icon_exclamation | host_box_foreground);
    dd_enter_display_mode(1);
    // Only Cancel goes back to the level and needs its panel again; after the other answers
    // win_menu_command leaves for the front end.
    if (answer == host_answer_cancel) {
        panel_redraw_tools = 4;
        panel_redraw_slots = 4;
        panel_full_redraw = 2;
    }
    return answer;
}

namespace {

// The menu items' states by id (0 never set, 1 enabled, 2 greyed): the menu
// bar shows them and dispatches no greyed item.
std::array<std::uint8_t, win_menu_item_ids> menu_item_states{};

}  // namespace

void win_set_menu_item(int id, int state) {
    // Unknown ids and states are ignored. State 0 is refused too, so an item once set cannot
    // return to never set.
    if (id < 0 || id >= win_menu_item_ids || (state != 1 && state != 2)) return;
    menu_item_states[static_cast<std::size_t>(id)] = static_cast<std::uint8_t>(state);
}

int win_menu_item_state(int id) {
    return id >= 0 && id < win_menu_item_ids ? menu_item_states[static_cast<std::size_t>(id)] : 0;
}

namespace {

// The network edition cannot load or save: the local player is told so.
void tell_local_player(std::int16_t text) {
    // The tooltip shows the request; posting it to the advisor instead comes
    // with the advisor's messages.
    control_table[static_cast<std::size_t>(control_local_player & 3)].tooltip_request = text;
}

}  // namespace

void win_menu_load_game() { tell_local_player(29); }
void win_menu_save_game() { tell_local_player(28); }

// ---------------------------------------------------------------- presets

void view_reset_geometry() {
    dd_screen_width = 640;
    dd_screen_height = 480;
    view_width = 320;
    view_height = 200;
    view_area_height = 448;
}

// The view is half the screen in each direction, 320 by 240 on 640 by 480. The sizes are repeated
// in the local player's control and have to agree with the globals.
void view_preset_level() {
    dd_screen_width = 640;
    dd_screen_height = 480;
    view_width = 320;
    view_height = 240;
    PlayerControl& c = control_table[control_local_player];
    c.view_w = 320;
    c.view_h = 240;
    win_set_menu_item(117, 1);
}

// Only records the sizes; the display mode itself is not switched here.
void view_preset_front_end() {
    dd_screen_width = 320;
    dd_screen_height = 200;
    view_width = 320;
    view_height = 200;
}

void view_preset_level_end() {
    win_set_menu_item(117, 2);
    view_preset_front_end();
}

// ---------------------------------------------------------------- logo screens

namespace {

void wait_buttons_up() {
    for (;;) {
        // Reading the mouse also pumps the messages that update the two button flags; without it
        // the loop would not see the release.
        win_read_mouse(0);
        if (!win_mouse_left && !win_mouse_right) return;
        host_input_wait();
    }
}

void fill_and_present_black() {
    gfx_blit.colour = 0;
    dd_fill_rect(0, 0, static_cast<std::uint16_t>(dd_screen_width), static_cast<std::uint16_t>(dd_screen_height));
    dd_present();
}

void set_display_mode(std::uint8_t mode) {
    // The old mode is left before dd_display_mode changes, so that leaving still sees the mode
    // that was entered.
    dd_leave_display_mode(0);
    dd_display_mode = mode;
    dd_enter_display_mode(0);
}

}  // namespace

void win_show_logos() {
    // 1.
    win_pump_messages();
    data_loading_screen_end();
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = 640;
    gfx_blit.clip_bottom = 480;
    // 2.
    wait_buttons_up();
    set_display_mode(1);
    fill_and_present_black();
    fill_and_present_black();
    wait_buttons_up();
    // 3.
    for (const char* name : {"PUBLISH.PGL", "ZQLOGO.PGL"}) {
        if (flc_open(name, 0) == 1) {
            while (flc_next_frame(flc_frame_buffer, pal_current) == 1) {
                win_read_mouse(0);
                flc_show_frame();
                dd_present();
                // Ends this film only; the next one is still opened. The test follows the present,
                // so at least one frame is seen.
                if (win_mouse_left || win_mouse_right) break;
            }
            flc_close();
        } else {
            host_log("win: logo %s skipped", name);
        }
        pal_fade_out(10);
        fill_and_present_black();
    }
    // 4.
    set_display_mode(2);
    dd_lock_surface();
    dd_unlock_surface();
}

// ---------------------------------------------------------------- fatal exit and shutdown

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
        // 2. Destroying the main window runs the shutdown, which shows the
        // pending message after the display has been given back and ends the
        // process.
        if (win_timer_id) host_timer_kill(nullptr, win_timer_id);
        win_timer_id = 0;
        if (win_main_window) {
            HostWindow* w = win_main_window;
            // Normally does not return, as win_shutdown exits from inside it. The lines after it
            // cover a destroy that does come back.
            host_window_destroy(w);
            win_main_window = nullptr;
        }
        win_pump_messages();
    }
    // 3.
    show_fatal_pending();
    host_exit(0);
}

void win_fatal_exitf(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // The local buffer is enough because win_fatal_exit copies the text before using it. Text
    // beyond 1023 characters is cut off.
    win_fatal_exit(buf);
}

void win_fatal_quit(int code) {
    (void)code;
    // The code is dropped: the process exits with 0 on this path as on the others, so its status
    // does not reveal a fatal error.
    win_fatal_exit(nullptr);
}

void win_shutdown() {
    // Runs once: a fatal error raised by one of the steps below ends the
    // process through the fatal path, which finds no window to destroy.
    static bool in_shutdown = false;
    if (in_shutdown) {
        show_fatal_pending();
        host_exit(0);
    }
    in_shutdown = true;
    win_main_window = nullptr;
    if (win_timer_id) host_timer_kill(nullptr, win_timer_id);
    win_timer_id = 0;
    // 1.
    music_stop();
    midi_shutdown();
    host_log("shutdown: music stopped");
    // 2.
    if (!sfx_unavailable) {
        sfx_shutdown();
        host_log("shutdown: sound stopped");
    }
    // 3.
    if (front_loaded) {
        front_free();
        host_log("shutdown: front end freed");
    }
    // 4.
    if (session_in_level) {
        level_teardown();
        daynight_free();
        session_in_level = 0;
        host_log("shutdown: level freed");
    }
#if !POG_EDITION_SOLO
    // 5.
    net_tables_free();
    host_log("shutdown: network tables freed");
#endif
    // 6. The screen's own block, then the session's resources, then the pool;
    // each only when it was made (the pool's operations do nothing without a
    // pool).
    if (gfx_screen) {
        // The image's pixels may point at memory it does not own. Its own block is put back first
        // so that gfx_image_free releases the right one.
        if (gfx_screen_own_pixels) gfx_screen->pixels = gfx_screen_own_pixels;
        gfx_image_free(&gfx_screen);
    }
    if (pool_base) session_free_resources();
    pool_destroy();
    host_log("shutdown: session resources and pool freed");
    // 7.
    if (dd_object) dd_object_release();
    host_log("shutdown: display released");
    // 8.
    show_fatal_pending();
    host_log("shutdown: exit");
    host_exit(0);
}

void win_timer_tick(HostWindow*, std::uint32_t, std::uintptr_t, std::uint32_t) {
    ++speed_tick_count;
    ++win_tick_count;
}

void view_reset_player_control(int player) {
    // Four players, 0 to 3; any other number is ignored, which keeps the three per-player arrays
    // within bounds.
    if (player < 0 || player > 3) return;
    const auto p = static_cast<std::size_t>(player);
    PlayerControl& c = control_table[p];
    c.bscreen_active = c.bscreen_guard = 0;
    c.exit_active = c.exit_guard = 0;
    c.steer_active = c.steer_guard = 0;
    c.overview_active = c.overview_guard = 0;
    c.order_active = 0;
    c.class_active = 0;
    c.selected_slot = 6;
    c.tool = 13;
    invention_pending_31[p] = 0;
    invention_pending_36_38[p] = 0;
    // Placed last, so that the panel is laid out from the values just reset.
    panel_place();
}

void win_hook_game_start() {}
void win_hook_level_cycle() {}
void win_hook_session_load() {}
void win_hook_fatal() {}
// win_main_proc calls this before it changes the button flags, so code added here still sees the
// previous state.
void win_hook_mouse_button() {}
void gfx_hook_frame() {}
