// The single-player edition's play-field pointer, until its own orders come:
// the screens and the steered object take the frame as in the network
// edition, and the land/water and lure-flag tools act at once.
#include "interface/pointer.h"

#if POG_EDITION_SOLO

#include "interface/control.h"
#include "interface/pointer_steps.h"
#include "world/level.h"
#include "world/map.h"

void pointer_playfield() {
    PlayerControl& c = *control_current;
    const auto p = static_cast<std::size_t>(control_cur_player & 3);
    c.cursor = 0;
    pointer_update_flags();
    if (pointer_right_click_info()) return;
    pointer_release_latch();
    if (pointer_hits.over_overview || c.overview_resizing) return;
    if (pointer_screens_input()) return;
    if (!level_player_present[p]) return;
    if (c.tool == 6) terrain_tool_issue();
    else if (c.tool == 11) map_lure_flag_issue();
}

#endif
