/*
 * Drives the front end as a state machine: front_run shows the screen for front_state and the
 * screens leave the next state there, until play returns to the caller or quit ends the process.
 * The level order and world pictures depend on solo_extended_levels, which progress_load_net
 * derives from the selected player's progress. loaded_extended remembers which set is in memory,
 * so that the level map reloads it only on a change. front_load comes before the first screen, and
 * front_free runs on each way out of the loop.
 */
#include "solo/front.h"

#include <cstdio>

#include "host/host.h"
#include "interface/front.h"
#include "interface/front_map.h"
#include "interface/profile.h"
#include "interface/progress.h"
#include "platform/win.h"
#include "world/level.h"
#include "world/session.h"

std::uint8_t solo_extended_levels = 0;

namespace {

// Whether the level order and pictures loaded are the extended ones.
std::uint8_t loaded_extended = 0;

constexpr int extended_scan_levels = 100;

bool profile_selected() { return front_profile_index >= 0 && front_profile_index < profile_slots; }

// The order and the set-1 world's pictures follow solo_extended_levels once
// the player's progress has said which it is.
void follow_extended_levels() {
    if (solo_extended_levels == loaded_extended) return;
    front_load_level_order(solo_level_order_name(solo_extended_levels));
    for (int w = 0; w < front_worlds; ++w) {
        // Worlds of other graphics sets have the same picture name in both orders, so they stay as
        // loaded.
        if (front_world_sets[w] != 1) continue;
        char name[16];
        solo_map_picture_name(w, solo_extended_levels, name, sizeof name);
        front_load_map_picture(w, name);
    }
    loaded_extended = solo_extended_levels;
    host_log("front: level order %s", solo_level_order_name(loaded_extended));
}

}  // namespace

const char* solo_level_order_name(std::uint8_t extended) { return extended == 1 ? "EXTCONV" : "WINCONV"; }

void solo_map_picture_name(int world, std::uint8_t extended, char* out, int size) {
    // A world outside the table counts as set 1, which also keeps the index in range. Set 3 gives
    // LV3MINIS in either order; set 1 gives LV1MINIS or LVEMINIS.
    const int set = world >= 0 && world < front_worlds ? front_world_sets[world] : 1;
    if (extended == 1 && set == 1)
        std::snprintf(out, static_cast<std::size_t>(size), "LVEMINIS");
    else
        std::snprintf(out, static_cast<std::size_t>(size), "LV%dMINIS", set);
}

void front_run(std::uint8_t start) {
    front_state = start;
    // These starts have no screen: front_state keeps the value, and as nothing is loaded nothing
    // has to be freed.
    if (start == 0 || start == front_state_play || start > front_state_quit) return;
    front_load();
    for (;;) {
        switch (front_state) {
        case front_state_start:
            front_setting_level_request();
            front_player_select();
            // Cleared after the screen so that a request is not carried over into the next pass.
            session_level_request = -1;
            break;
        case front_state_choose:
            front_setting_level_request();
            front_level_select();
            session_level_request = -1;
            break;
        case front_state_end_picture: front_end_of_level(); break;
        // This edition has no results table: front_results goes on to the
        // end-of-level picture.
        case front_state_results: front_results(); break;
        case front_state_play:
            front_free();
            host_log("front: level %u chosen", static_cast<unsigned>(level_number));
            return;
        case front_state_quit:
            front_free();
            host_log("front: quit");
            win_fatal_quit(0);
        default: front_free(); return;
        }
    }
}

void front_load() {
    char names[front_worlds][16];
    // Points into names, which must therefore live until front_load_files returns.
    const char* pictures[front_worlds];
    for (int w = 0; w < front_worlds; ++w) {
        solo_map_picture_name(w, solo_extended_levels, names[w], sizeof names[w]);
        pictures[w] = names[w];
    }
    front_load_files(solo_level_order_name(solo_extended_levels), pictures);
    loaded_extended = solo_extended_levels;
}

void front_free() { front_free_resources(); }

void progress_load_net() {
    if (!profile_selected()) return;
    const PlayerProfile& row = profile_table[static_cast<std::size_t>(front_profile_index)];
    // The players file's reader accepts only the slot's own "GLI" name.
    std::snprintf(progress_file_name, sizeof progress_file_name, "%s", row.progress_name.data());
    profile_current = row;
    progress_load(progress_file_name);
    // Cleared first so that the previous player's result is dropped; a single level in state
    // progress_completed_solo sets it again.
    solo_extended_levels = 0;
    for (int n = 0; n < extended_scan_levels; ++n)
        if (progress_table[static_cast<std::size_t>(n)].state == progress_completed_solo) solo_extended_levels = 1;
    win_set_menu_item(105, 1);
}

void front_level_select() {
    front_screen_geometry();
    front_clear_twice();
    // A pending request opens the map even without a selected player; progress_load_net then
    // returns at once and solo_extended_levels keeps its last value.
    if (!profile_selected() && session_level_request == -1) {
        // Nobody's progress to show: the player is chosen first.
        front_state = front_state_start;
        return;
    }
    progress_load_net();
    // Has to follow progress_load_net, which settles the flag compared here.
    follow_extended_levels();
    win_set_menu_item(104, 1);
    win_set_menu_item(105, 1);
    front_level_map();
}

void front_end_of_level() {
    front_end_picture();
    front_load_main_font("FRNTFONT");
    front_state = front_state_choose;
}
