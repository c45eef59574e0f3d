// The network edition's exit panel: the counts shown and lowered are the
// player's muster snapshot; every occupant sent out is an order (merged into
// an equal queued one), and closing the panel tells the other machines.
#include "interface/exitpanel.h"

#if !POG_EDITION_SOLO

#include "creatures/building.h"
#include "interface/advisor.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "interface/minimap.h"
#include "interface/msg.h"
#include "interface/panel.h"
#include "network/cmd.h"
#include "network/cmd_issue.h"
#include "platform/sfx.h"
#include "world/level.h"
#include "world/tick.h"

namespace {

constexpr std::int16_t text_lost = 16;
constexpr std::int16_t text_outside = 423;
constexpr std::int16_t text_class_first = 419;
constexpr std::uint8_t gesture_point = 2;
constexpr std::uint8_t gesture_sad = 3;
constexpr std::uint8_t sound_close = 20;
constexpr std::uint8_t kind_muster_panel = 19;
constexpr std::uint8_t panel_closed = 2;

}  // namespace

// Without a snapshot the counts stay zero, so no class frame is drawn over the panel background.
void exitpanel_draw() {
    const int pi = control_cur_player;
    if (pi < 0 || pi > 3 || !control_current) return;
    const auto p = static_cast<std::size_t>(pi);
    Building* b = bscreen_building[p];
    if (!b) return;
    const ExitPanelLayout& l = exitpanel_layout;
    const PanelScreenLock lock;
    panel_blit(panel_sheet, l.src_x, l.src_y, l.w, l.h, l.x, l.y, false);
    std::uint8_t counts[4] = {};
    if (const MusterSnapshot* s = exitpanel_snapshot[p])
        for (std::size_t k = 0; k < 4; ++k) counts[k] = s->occupants[k];
    for (std::size_t k = 0; k < 4; ++k) {
        if (counts[k] == 0) continue;
        // Each button's frame is shifted by bob_step times its index, so the buttons move out of
        // step: with bob_step 3 and phase 1 the values folded are 1, 4, 7 and 10.
        const auto f = static_cast<std::size_t>(exitpanel_fold(b->bob_step * static_cast<int>(k) + b->bob_phase));
        panel_blit(panel_sheet, l.frame_src_x[f][k], l.frame_src_y[f][k], l.button_w, l.button_h,
                   l.x + l.button_dx[k], l.y + l.button_dy[k], false);
    }
    // The phase moves on after the loop so that the four buttons of one frame are computed from
    // the same phase.
    exitpanel_bob_advance(control_current->exit_bob, *b);
    exitpanel_draw_counts(counts);
}

// The first test that applies ends the call: lost building, no button, outside the panel, repeat
// delay, class button. The left button acts; the right one alone asks for a message.
void exitpanel_input() {
    const int pi = control_cur_player;
    // The range is tested before the narrowing cast, because -1 would become 255 and index far
    // beyond the per-player arrays.
    if (pi < 0 || pi > 3 || !control_current) return;
    const auto p = static_cast<std::uint8_t>(pi);
    PlayerControl& c = *control_current;
    Building* b = bscreen_building[p];
    // 1. The structure was lost.
    if (!b || b->owner != p) {
        // Closing zeroes this player's msg_timer, so it must come before the message is posted.
        exitpanel_close();
        if (msg_enabled[p]) msg_post(text_lost, gesture_sad, p);
        return;
    }
    // 2.
    const bool left = (c.buttons & 1) != 0, right = (c.buttons & 2) != 0;
    if (!left && !right) {
        c.exit_press_repeat = 0;
        c.exit_repeat = 0;
        return;
    }
    if (!left && !msg_enabled[p]) return;
    // 3. Outside the panel.
    std::int16_t rx = -1, ry = -1;
    if (!exitpanel_hit(c.pointer_x, c.pointer_y, &rx, &ry)) {
        if (!left) {
            msg_post(text_outside, gesture_point, p);
        } else if (c.exit_press_repeat != 1) {
            // Reached while exit_press_repeat is not 1; when it is 1, a left button held outside
            // leaves the panel open.
            sfx_play(sound_close, sfx_mode_player, 0, 0, p, nullptr);
            exitpanel_close();
        }
        return;
    }
    // 4. A held left button acts at once, then after 12 steps, then every 2.
    if (left && !exitpanel_repeat_due(c.exit_repeat, c.exit_press_repeat, sim_step_due != 0)) return;
    // 5. The class button under the pointer.
    const int k = exitpanel_button_at(rx, ry);
    if (k < 0) return;
    if (!left) {
        msg_post(static_cast<std::int16_t>(text_class_first + k), gesture_point, p);
        return;
    }
    MusterSnapshot* s = exitpanel_snapshot[p];
    const auto ki = static_cast<std::size_t>(k);
    // The count is not lowered unless an order can be issued with it, and a zero count stops here
    // before the decrement.
    if (!s || s->occupants[ki] == 0 || !cmd_outgoing_next) return;
    --s->occupants[ki];
    // The occupant is taken from send_queue while that has any and otherwise from throw_queue:
    // with 0 and 2 queued, the second falls to 1.
    if (s->send_queue[ki] > 0) --s->send_queue[ki];
    else if (s->throw_queue[ki] > 0) --s->throw_queue[ki];
    // Turns the cell into a position at 16 units a cell, one cell further on both axes: cell 10
    // gives 176.
    cmd_merge_send_out(static_cast<std::int16_t>((s->cell_x + 1) * 16), static_cast<std::int16_t>((s->cell_y + 1) * 16),
                       static_cast<std::uint8_t>(k));
}

void exitpanel_close() {
    const int pi = control_cur_player;
    if (pi < 0 || pi > 3 || !control_current) return;
    const auto p = static_cast<std::uint8_t>(pi);
    PlayerControl& c = *control_current;
    // The phase is reset through the building pointer, so this has to happen before the pointer is
    // cleared below.
    if (Building* b = bscreen_building[p]) b->bob_phase = 0;
    c.exit_active = 0;
    c.exit_guard = 1;
    minimap_hide_restore();
    panel_full_redraw = 2;
    msg_timer[p] = 0;
    bscreen_building[p] = nullptr;
    exitpanel_snapshot[p] = nullptr;
    if (!cmd_outgoing_next) return;  // closed here all the same
    cmd_begin(kind_muster_panel, p);
    cmd_scratch.sub_turn = 0;
    cmd_scratch.set_i16(8, -1);
    cmd_scratch.set_i16(10, -1);
    cmd_scratch.set_u8(12, panel_closed);
    cmd_queue_scratch();
}

#endif
