#include "network/cmd_issue.h"

// Not built yet: the pass has nothing to run until its module lands.
void cmd_occupancy_send() {}
void cmd_muster_send() {}
void cmd_issue_view() {}
void cmd_issue_results_row() {}

#include "host/host.h"
#include "network/net.h"
#include "platform/win.h"
#include "world/frame.h"
#include "world/session.h"
#include "host/host_window.h"

std::uint8_t cmd_pause_holder = 4;

// Minimal forms until the command queue and its executors are built: the
// session has this machine alone (the minimal set-up), so the order takes
// effect here at once, as its executor does on the sender's machine.
void cmd_issue_quit_prompt(std::uint8_t prompt_open, std::uint8_t leaves) {
    const std::uint8_t sender = net_local_player;
    if (leaves == 1) {
        host_log("cmd: the local player leaves");
        if (win_main_window) host_window_destroy(win_main_window);
        return;
    }
    if (prompt_open == 1) {
        if (cmd_pause_holder != 4) return;
        game_quit_prompt_open = 1;
        cmd_pause_holder = sender;
        game_running = 0;
        game_input_enabled = 0;
    } else {
        if (cmd_pause_holder != sender) return;
        game_quit_prompt_open = 0;
        cmd_pause_holder = 4;
        game_running = 1;
        game_input_enabled = 1;
    }
}

void cmd_issue_pause(std::uint8_t pause) {
    const std::uint8_t sender = net_local_player;
    if (pause == 1 && cmd_pause_holder == 4) {
        game_paused_shown = 1;
        cmd_pause_holder = sender;
        game_running = 0;
        game_input_enabled = 0;
    } else if (pause == 0 && cmd_pause_holder == sender) {
        game_paused_shown = 0;
        cmd_pause_holder = 4;
        game_running = 1;
        game_input_enabled = 1;
    }
}

// The snapshot tables come with the building screen's orders: until then no
// entry tracks a building.
BuildingSnapshot* cmd_occupancy_find(const Building*) { return nullptr; }
void cmd_occupancy_refresh(const Building*) {}
MusterSnapshot* cmd_muster_find(const Building*) { return nullptr; }
void cmd_muster_refresh(const Building*) {}
