// The entry point of either program.
#include "platform/win.h"

#include "host/host.h"
#include "interface/control.h"
#include "media/music.h"
#include "media/winmidi.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "world/session.h"
#if !POG_EDITION_SOLO
#include "network/lobby.h"
#endif

// The steps run in a fixed order. win_app_active goes to 1 first because the pump called under the
// splash does not return while it is 0.
int WinMain(int instance, int previous_instance, const char* command_line, int show_command) {
    // 1.
    win_app_active = 1;
    dd_display_left = 1;
    win_instance = instance;
    win_show_command = show_command;
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    control_current = &control_table[0];
    // 2.
    data_locate();
    // 3.
    win_splash_open();
    dd_object_create();
    // Painted directly, ahead of the first pump, so the picture does not wait for a paint message
    // to be handled.
    win_splash_paint();
    win_pump_messages();
    for (int i = 0; i < 3; ++i) dd_wait_vblank();
    // 4.
    music_on = midi_init(instance, previous_instance, command_line, show_command) == 1 ? 1 : 0;
    // 5.
    for (int i = 0; i < 360; ++i) dd_wait_vblank();
    host_log("win: splash held for 360 vertical blanks");
    win_splash_close();
#if !POG_EDITION_SOLO
    // 6.
    if (lobby_run(net_application_id, "Win Pogglet", "WPG") == 0) {
        // Neither the main window nor the timer exists yet, so the program ends by a plain return
        // instead of through win_shutdown.
        host_log("win: network set-up left");
        return 0;
    }
#endif
    // 7.
    win_create_main_window();
    // 8.
    win_timer_start();
    // 9.
    for (int id : {105, 106, 103, 104, 117}) win_set_menu_item(id, 2);
    // 10.
    session_run();
    return 0;
}
