// The network edition's building screen: the screen edits the player's
// snapshot of the building, which goes out with every turn period; closing it
// is an order every machine records.
#include "interface/bscreen.h"

#if !POG_EDITION_SOLO

#include "creatures/building.h"
#include "creatures/research.h"
#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/minimap.h"
#include "interface/msg.h"
#include "interface/panel.h"
#include "interface/pointer.h"
#include "network/cmd.h"
#include "network/cmd_issue.h"
#include "platform/sfx.h"

namespace {

constexpr std::uint8_t cmd_building_screen = 11;
constexpr std::uint8_t screen_closed = 2;

// The far edges are left out: a box at x 10 with w 5 takes 10 to 14, so two boxes that share an
// edge never both claim a point.
bool inside(int px, int py, int x, int y, int w, int h) { return px >= x && px < x + w && py >= y && py < y + h; }
bool inside_area(int px, int py, const BscreenArea& a) { return px >= a.x0 && px < a.x1 && py >= a.y0 && py < a.y1; }

void help(std::int16_t text, std::uint8_t gesture, std::uint8_t p) {
    if (msg_enabled[p]) msg_post(text, gesture, p);
}

// The error sound plays even when msg_enabled[p] is off and help posts nothing.
void refuse(std::int16_t text, std::uint8_t p) {
    help(text, 3, p);
    sfx_play_error_for(p);
}

void sound(std::uint8_t id, std::uint8_t p) { sfx_play(id, sfx_mode_player, 0, 0, p, nullptr); }

}  // namespace

// Gives false and leaves out untouched when the player has no snapshot or no building on screen.
// The index is masked to 0..3, so p = 5 reads player 1.
bool bscreen_shown_counts(int p, BscreenCounts& out) {
    const BuildingSnapshot* s = bscreen_snapshot[static_cast<std::size_t>(p & 3)];
    if (!s || !bscreen_building[static_cast<std::size_t>(p & 3)]) return false;
    for (int c = 0; c < 4; ++c) {
        out.count[static_cast<std::size_t>(c)] = s->occupants[c];
        out.pending[static_cast<std::size_t>(c)] = s->pending[c];
    }
    out.target_type = s->target_type;
    return true;
}

void bscreen_set_target_type(int p, std::uint8_t type) {
    if (BuildingSnapshot* s = bscreen_snapshot[static_cast<std::size_t>(p & 3)]) s->target_type = type;
}

// Takes one occupant out of the pool for class box c and returns the class it was pooled under,
// which need not be c: bscreen_pool_order[c] sets the order in which classes are tried. The caller
// must then add the occupant to a class, or the snapshot's total drops by one. A result of -1
// means no snapshot, a c outside 0..3, or no match in the pool.
int bscreen_take_pending(int c) {
    BuildingSnapshot* s = bscreen_snapshot[static_cast<std::size_t>(control_cur_player & 3)];
    if (!s || c < 0 || c > 3) return -1;
    for (std::uint8_t k : bscreen_pool_order[static_cast<std::size_t>(c)])
        if (s->pending[k] > 0) {
            --s->pending[k];
            return k;
        }
    return -1;
}

// Closes the current player's screen. Occupants still in the pool go back to the class they were
// pooled under: 3 occupants with 2 pending become 5 and 0. Works without a snapshot or a building
// too, which bscreen_input relies on.
void bscreen_commit() {
    PlayerControl& c = *control_current;
    const auto p = static_cast<std::uint8_t>(control_cur_player & 3);
    if (BuildingSnapshot* s = bscreen_snapshot[p])
        for (int k = 0; k < 4; ++k) {
            s->occupants[k] = static_cast<std::uint8_t>(s->occupants[k] + s->pending[k]);
            s->pending[k] = 0;
        }
    c.bscreen_active = 0;
    // While this is set bscreen_input takes no press, so a button still held from closing the
    // screen does nothing more there.
    c.bscreen_guard = 1;
    // The screens opened over it go with it.
    c.type_active = 0;
    c.invscreen_active = 0;
    panel_full_redraw = 2;
    minimap_hide_restore();
    msg_timer[p] = 0;
    // Without an outgoing buffer no order is queued, but the screen still closes on this machine.
    if (cmd_outgoing_next) {
        cmd_begin(cmd_building_screen, p);
        cmd_scratch.set_i16(8, -1);
        cmd_scratch.set_i16(10, -1);
        cmd_scratch.set_u8(12, screen_closed);
        cmd_queue_scratch();
    }
    bscreen_building[p] = nullptr;
}

// The tests run in order and the first that matches ends the call. Class boxes and take-out
// buttons come before the close-area test, so one lying outside that area still works instead of
// closing the screen.
void bscreen_input() {
    PlayerControl& c = *control_current;
    const auto p = static_cast<std::uint8_t>(control_cur_player & 3);
    Building* b = bscreen_building[p];
    BuildingSnapshot* s = bscreen_snapshot[p];
    // 1. A building gone up in smoke or taken over closes the screen; so does
    // a screen with nothing to show.
    if (!b || !s) {
        bscreen_commit();
        return;
    }
    if (b->smoke > 0) {
        bscreen_commit();
        // Posted after bscreen_commit, because that sets msg_timer[p] to 0.
        help(35, 4, p);
        return;
    }
    if (b->owner != p) {
        bscreen_commit();
        // Goes straight to msg_post, so unlike the smoke message it does not depend on
        // msg_enabled.
        msg_post(17, 7, p);
        return;
    }
    // 2.
    c.cursor = 0;
    const bool left = (c.buttons & 1) != 0, right = (c.buttons & 2) != 0;
    if (!left && !right) {
        c.press_repeat = 0;
        c.bscreen_repeat = 0;
        // The guards clear only with both buttons up; sliding from left to right without a gap
        // leaves them set.
        c.bscreen_guard = c.type_guard = c.invscreen_guard = 0;
        return;
    }
    // The press that opened or closed a screen is not taken here.
    if (c.bscreen_guard || c.type_guard || c.invscreen_guard) return;
    // 3. Outside the screen.
    const int px = pointer_hits.rel_x, py = pointer_hits.rel_y;
    if (px == -1 && py == -1) {
        if (left) {
            bscreen_commit();
            sound(19, p);
        } else {
            help(416, 2, p);
        }
        return;
    }
    // 4. A held left button acts at once, then after a pause, then often.
    if (left && !bscreen_repeat_step()) return;
    const BscreenLayout& l = bscreen_layout;
    // 5. Class boxes: a pooled occupant comes in.
    for (int k = 0; k < 4; ++k) {
        // Areas 4 to 7 are the class boxes: class 2 is area 6, and its help text is 409.
        if (!inside_area(px, py, l.areas[static_cast<std::size_t>(k + 4)])) continue;
        if (!left) {
            help(static_cast<std::int16_t>(407 + k), 2, p);
            return;
        }
        const int from = bscreen_take_pending(k);
        if (from < 0) {
            sfx_play_error_for(p);
            return;
        }
        // bscreen_take_pending has already lowered pending[from], so the total holds; the occupant
        // changes class when from differs from k.
        s->occupants[k] = static_cast<std::uint8_t>(s->occupants[k] + 1);
        BscreenToken* t = bscreen_token_find(bscreen_token_pool, static_cast<std::uint8_t>(from));
        if (t) {
            bscreen_token_send(*t, static_cast<std::uint8_t>(k + 4));
        } else {
            bscreen_token_add(static_cast<std::uint8_t>(k), 1);
        }
        return;
    }
    // 6. Take-out buttons: an occupant of the class goes into the pool.
    for (int k = 0; k < 4; ++k) {
        const auto& r = l.classes[static_cast<std::size_t>(k)];
        if (!inside(px, py, r[4], r[5], r[6], r[7])) continue;
        if (!left) {
            help(static_cast<std::int16_t>(411 + k), 2, p);
            return;
        }
        if (s->occupants[k] > 0) {
            if (BscreenToken* t = bscreen_token_find(static_cast<std::uint8_t>(k + 4), static_cast<std::uint8_t>(k)))
                bscreen_token_send(*t, bscreen_token_pool);
            else
                bscreen_token_add(static_cast<std::uint8_t>(k), 0);
            // The occupant stays in the snapshot as pending, so closing the screen now puts it
            // back in class k.
            --s->occupants[k];
            ++s->pending[k];
            sound(26, p);
        }
        return;
    }
    // 7. Outside the close area.
    namespace q = bscreen_pos;
    namespace z = bscreen_size;
    const auto& at = l.positions;
    const auto& sz = l.sizes;
    if (!inside(px, py, at[q::close_x], at[q::close_y], sz[z::close_w], sz[z::close_h])) {
        if (left) {
            bscreen_commit();
            sound(19, p);
        } else {
            help(416, 2, p);
        }
        return;
    }
    // 8. The building-type button.
    if (inside(px, py, at[q::type_x], at[q::type_y], sz[z::type_w], sz[z::type_h])) {
        if (!left) {
            help(417, 2, p);
        } else if (s->occupants[1] == 0) {
            // The snapshot is what counts here: a class 1 occupant moved into the pool is already
            // missing.
            refuse(13, p);
        } else if (b->type >= building_type_count || building_type_grows_into[b->type][0] == building_type_none) {
            // The range test stands first so that a type past the end is not used as an index into
            // building_type_grows_into.
            refuse(14, p);
        } else {
            // The guard goes up with the screen, so the press that opened it is not taken again
            // while held.
            c.type_active = c.type_guard = 1;
            sound(27, p);
        }
        return;
    }
    // 9. The invention button.
    if (inside(px, py, at[q::invent_x], at[q::invent_y], sz[z::invent_w], sz[z::invent_h])) {
        if (!left) {
            help(418, 2, p);
        } else if (invention_listed_count[p] == 0) {
            refuse(59, p);
        } else {
            c.invscreen_active = c.invscreen_guard = 1;
            sound(30, p);
        }
    }
}

#endif
