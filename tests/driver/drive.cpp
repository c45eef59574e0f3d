#include "driver/drive.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/host_window.h"
#include "interface/control.h"
#include "network/net.h"
#include "platform/dd.h"
#include "platform/pal.h"
#include "platform/win.h"
#include "platform/data.h"
#include "platform/pool.h"
#include "tools/pogdata/disc.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/score.h"
#include "world/session.h"

const char* drive_end_name(DriveEnd end) {
    switch (end) {
    case DriveEnd::teams: return "teams";
    case DriveEnd::clock: return "clock";
    case DriveEnd::front_end: return "front-end";
    default: return "frames";
    }
}

namespace {

std::intptr_t drive_window_proc(HostWindow* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    // Mouse buttons (scripted clicks) reach the game as its own window passes them on.
    switch (m) {
        case host_msg_left_down:
        case host_msg_left_up: win_mouse_left = m == host_msg_left_down ? 1 : 0; return 0;
        case host_msg_right_down:
        case host_msg_right_up: win_mouse_right = win_mouse_right_latch = m == host_msg_right_down ? 1 : 0; return 0;
        default: return host_window_default_proc(w, m, wp, lp);
    }
}

}  // namespace

void drive_open(const char* disc_root) {
    const std::string root = disc_windows_root(disc_root);
    std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", root.c_str());
    std::snprintf(data_level_folder, sizeof data_level_folder, "%s\\LVL\\", root.c_str());
    pool_init(pool_session_size, pool_session_rows);
    // The display the frames are drawn into and presented on.
    win_main_window = host_window_create("pogglets", drive_window_proc, 0, 0, 640, 480);
    pal_save_system_palette();
    dd_display_mode = 2;
    dd_object_create();
    dd_enter_display_mode(0);
    session_load_resources();
}

void drive_close() {
    session_free_resources();
    dd_object_release();
    host_window_destroy(win_main_window);
    win_main_window = nullptr;
    pool_destroy();
}

void drive_level_begin(int level, std::uint32_t seed, int shown_player) {
    sim_fixed_seed = seed;
    level_number = static_cast<std::uint16_t>(level);
    // One machine plays every team: the level is set up with all four players
    // in the session, so that every team of the level has its start units;
    // then the session is this machine alone, so that the start
    // synchronisation and the turns need nobody else's orders.
    net_local_player = 0;
    net_player_count = 4;
    net_player_active = {1, 1, 1, 1};
    level_start_prepare();
    net_player_count = 1;
    level_start_sync();
    control_local_player = static_cast<std::int8_t>(shown_player & 3);
    control_cur_player = control_local_player;
    control_current = &control_table[static_cast<std::size_t>(control_local_player)];
    view_set_geometry();
}

void drive_move_view(int dx, int dy) {
    PlayerControl& c = control_table[static_cast<std::size_t>(control_local_player & 3)];
    c.view_x = static_cast<std::int16_t>(std::max(0, c.view_x + dx));
    c.view_y = static_cast<std::int16_t>(std::max(0, c.view_y + dy));
    view_set_geometry();
}

bool drive_frame() {
    // As the session's level loop: the level fades in over its first frames.
    pal_fade_step(4);
    game_frame_step();
    return session_frame_checks() != 0;
}

DriveResult drive_level_run(std::uint32_t max_frames) {
    DriveResult r{max_frames, DriveEnd::frames, 0};
    for (std::uint32_t f = 0; f < max_frames; ++f) {
        if (drive_frame()) {
            r.frames = f + 1;
            r.end = session_frontend_request ? DriveEnd::front_end
                    : score_time_up          ? DriveEnd::clock
                                             : DriveEnd::teams;
            break;
        }
    }
    r.hash = world_hash();
    return r;
}

void drive_level_end() {
    level_end();
    net_player_active = {1, 0, 0, 0};
}
