/*
 * Carries out the orders of a turn: each kind has a function that reads the payload and changes
 * the world, and cmd_executors_install enters these functions in cmd_executors. Apart from the one
 * that does nothing, they check the sender first and look up the unit, building, thing or machine
 * anew, since it may be gone by now. Branches on local() deal with markers, remote pointers and
 * other things that differ on the sender's own machine. Many helpers take their subject from
 * shared pointers such as unit_current, building_current and thing_current, which must be set
 * before the call.
 */
#include "network/cmd_exec.h"

#include <algorithm>

#include "creatures/building.h"
#include "creatures/building_occupancy.h"
#include "creatures/building_tick.h"
#include "creatures/invention_use.h"
#include "creatures/lure.h"
#include "creatures/research.h"
#include "creatures/research_tick.h"
#include "creatures/unit_flight.h"
#include "creatures/unit_walk.h"
#include "creatures/unit.h"
#include "creatures/unit_slots.h"
#include "creatures/unit_state.h"
#include "host/host.h"
#include "host/host_window.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "interface/hand_drop.h"
#include "network/chat.h"
#include "network/cmd.h"
#include "network/cmd_issue.h"
#include "network/marker.h"
#include "network/net.h"
#include "network/turn.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "platform/win.h"
#include "world/frame.h"
#include "world/level.h"
#include "world/map.h"
#include "world/session.h"
#include "world/stats.h"
#include "world/feature.h"
#include "things/thing_spawn.h"
#include "things/thing.h"
#include "things/thing_critter.h"

// One entry per player, written by screen_record for kind 19; the cell is -1, -1 while the panel
// is closed.
std::array<std::uint8_t, 4> cmd_muster_open{};
std::array<std::int16_t, 4> cmd_muster_cell_x{-1, -1, -1, -1};
std::array<std::int16_t, 4> cmd_muster_cell_y{-1, -1, -1, -1};
std::array<std::array<std::uint16_t, 4>, 4> cmd_results_table{};
// The player's overview_active from before a machine was taken; leaving the machine puts it back.
std::array<std::uint8_t, 4> cmd_object_overview_saved{};
std::uint32_t cmd_refused_count = 0;

namespace {

// The turn of each sender's last steering order and how many ran in it.
std::array<std::uint32_t, 4> steer_turn{};
std::array<std::int32_t, 4> steer_count{};

// Returns false whatever the reason, so that a check can end with "return refuse(...)". It only
// counts and logs; the caller must still leave before it changes the world.
bool refuse(const Command& c, const char* why) {
    ++cmd_refused_count;
    host_log("cmd: kind %u from player %u refused: %s", unsigned{c.kind}, unsigned{c.player}, why);
    return false;
}

// The sender must name a team of the level.
bool sender_ok(const Command& c) {
    // The test against 4 protects the arrays of four entries that the executors index with
    // c.player; the second test drops seats this level does not use.
    if (c.player >= 4 || c.player >= level_player_count) return refuse(c, "no such team");
    return true;
}

// True only on the sender's machine. A change to the world that hung on it would make the machines
// differ.
bool local(const Command& c) { return c.player == net_local_player; }

// On a map 2048 wide, 3000 becomes 2047 and -5 becomes 0. The inner max keeps the upper bound at 0
// or more, because std::clamp needs its bounds in order even when the width is 0.
std::int16_t clamp_x(std::int16_t x) {
    return static_cast<std::int16_t>(std::clamp<int>(x, 0, std::max(0, int{map_width_px} - 1)));
}
std::int16_t clamp_y(std::int16_t y) {
    return static_cast<std::int16_t>(std::clamp<int>(y, 0, std::max(0, int{map_height_px} - 1)));
}

// A cell whose pixel corner is inside the map (no overflow in cell x 16).
bool cell_in_map(std::int16_t cx, std::int16_t cy) {
    return cx >= 0 && cy >= 0 && cx < map_width && cy < map_height;
}

// States 0..3 are the ones cmd_exec_give_class sets, one for each class. State 28, an ordered
// unit, is not among them, so a second order passes such a unit by.
bool unit_active_for_class(const UnitRecord& u) { return u.state <= 3 || u.state == 10; }

template <typename F>
void each_team_unit(std::uint8_t team, F f) {
    // The records lie packed from index 0 and the first one with the free marker ends the walk.
    // They are visited in array order, which decides who gets the energy in cmd_exec_order when it
    // does not last for all.
    if (team >= unit_team_count) return;
    UnitRecord* a = unit_arrays[team];
    for (std::uint32_t i = 0; a && i <= unit_capacity && a[i].x != level_free_marker; ++i) f(a[i]);
}

// The two corners may come in any order: a drag from (200, 80) to (120, 160) gives x 120..200 and
// y 80..160. The result stays in the shared map_query_rect, which the map_box_in_rect calls that
// follow test against.
void set_query_rect(const Command& c) {
    const std::int16_t x1 = c.i16_at(8), y1 = c.i16_at(10), x2 = c.i16_at(12), y2 = c.i16_at(14);
    map_query_rect.x0 = std::min(x1, x2);
    map_query_rect.x1 = std::max(x1, x2);
    map_query_rect.y0 = std::min(y1, y2);
    map_query_rect.y1 = std::max(y1, y2);
}

// Brings the two totals back in line after a record has overwritten the counts for each class. The
// sums are made in int, since four bytes can reach 1020, and are capped at 255 to fit.
void recount(Building& b) {
    int total = 0, assigned = 0;
    for (int k = 0; k < 4; ++k) {
        total += b.inside[k];
        assigned += b.assigned[k];
    }
    b.total = static_cast<std::uint8_t>(std::min(total, 255));
    b.assigned_total = static_cast<std::uint8_t>(std::min(assigned, 255));
}

// Any value but 1 at offset 12 closes the screen. The player is used as an index, so sender_ok
// must have passed. bscreen_building is written only on the other machines; the sender's own entry
// stays as it is.
void screen_record(const Command& c, std::array<std::uint8_t, 4>& open, std::array<std::int16_t, 4>& cx,
                   std::array<std::int16_t, 4>& cy) {
    const bool opening = c.u8_at(12) == 1;
    const std::uint8_t s = c.player;
    open[s] = opening ? 1 : 0;
    cx[s] = opening ? c.i16_at(8) : -1;
    cy[s] = opening ? c.i16_at(10) : -1;
    if (!local(c)) bscreen_building[s] = opening ? cmd_find_building_at(c.i16_at(8), c.i16_at(10), 4) : nullptr;
}

// These four go together: the holder becomes 4, which is no player, and the game takes steps and
// input again. Resetting only some of them would leave the game stopped or the pause still held.
void release_pause() {
    game_paused_shown = 0;
    cmd_pause_holder = 4;
    game_running = 1;
    game_input_enabled = 1;
}

}  // namespace

namespace {

// The first ready slot of the kind in the team's list, or -1.
int ready_slot_of_kind(std::uint8_t team, std::uint8_t kind) {
    // A team beyond the lists or one without a list gives -1, the same answer as no ready slot. A
    // result of 0 or more therefore also proves that the team's list exists, which pay_slot relies
    // on.
    const InventionSlot* list = team < invention_slot_lists.size() ? invention_slot_lists[team] : nullptr;
    if (!list) return -1;
    for (int i = 0; i < invention_slot_count; ++i)
        if (list[i].state == 1 && list[i].kind == kind && list[i].ready) return i;
    return -1;
}

// One use of the slot is paid from the sender's list, the same on every
// machine (the research of every team runs everywhere and reads the slots).
void pay_slot(std::uint8_t team, int slot) {
    // invention_slot_consume is told only the slot, so the current player, control row and slot
    // list are switched to the sender for the call. All three are put back afterwards, or the
    // local interface would go on working with another player's slots.
    PlayerControl* const row = control_current;
    const std::int8_t player = control_cur_player;
    InventionSlot* const list = invention_slots_current;
    control_cur_player = static_cast<std::int8_t>(team);
    control_current = team < control_rows ? &control_table[team] : row;
    invention_slots_current = invention_slot_lists[team];
    invention_slot_consume(static_cast<std::uint8_t>(slot));
    invention_slots_current = list;
    control_cur_player = player;
    control_current = row;
}

}  // namespace

void cmd_exec_send_nearest_unit(Command& c) {
    if (!sender_ok(c)) return;
    const std::int16_t x = c.i16_at(8), y = c.i16_at(10);
    const std::uint8_t k = c.u8_at(14);
    const std::uint16_t serial = c.u16_at(12);
    // Must come before invention_defs[k] is read below. This check and the next also stand before
    // the payment, so a refused order costs the sender nothing.
    if (k >= invention_kind_count) {
        refuse(c, "no such invention");
        return;
    }
    if (x < 0 || y < 0 || x >= map_width_px || y >= map_height_px) {
        refuse(c, "use point off the map");
        return;
    }
    // Only an invention the sender has ready is used, and its use is paid here.
    const int slot = ready_slot_of_kind(c.player, k);
    // The order was refused, but the sender's marker at that point is taken all the same, so that
    // it does not stay on the screen.
    if (slot < 0) {
        refuse(c, "no ready invention of that kind");
        if (local(c)) marker_take_at(x, y, 0);
        return;
    }
    pay_slot(c.player, slot);
    const std::uint8_t cls = invention_defs[k].placement_class;
    // The target's position is read before invention_use runs. The marker below is then looked up
    // where the unit stood at that time, whatever the use does to it.
    const UnitRecord* target = k == 6 ? cmd_find_unit(serial, 4) : nullptr;
    const std::int16_t tx = target ? target->x : 0, ty = target ? target->y : 0;
    invention_use(c.player, k, x, y, serial);
    if (!local(c)) return;
    if (k == 6) {
        if (target) marker_take_at(tx, ty, 0);
    } else if (cls == 1 || cls == 7) {
        // For these two placement classes the marker sits on the corner of the cell: clearing the
        // low four bits turns 157 into 144.
        marker_take_at(static_cast<std::int16_t>(x & ~15), static_cast<std::int16_t>(y & ~15), 0);
    } else {
        marker_take_at(x, y, 0);
    }
}

namespace {

FeedbackMarker& remote_pointer(std::uint8_t player) { return marker_remote_pointers[player & 3]; }

void clear_remote_pointer(const Command& c) {
    if (!local(c)) remote_pointer(c.player).state = marker_free_state;
}

// thing_kill_current works on thing_current, which is borrowed for the call and put back. A slot
// equal to thing_capacity is ignored, so that number can stand for "no thing" in a unit's link.
void free_thing_slot(std::uint16_t slot) {
    if (!thing_pool || slot >= thing_capacity) return;
    Thing* keep = thing_current;
    thing_current = &thing_pool[slot];
    thing_kill_current();
    thing_current = keep;
}

// The creature at its put-down point meets the building under its foot.
// Returns 1 when it went into the building (and left the map).
bool put_into_building(UnitRecord& u) {
    // The foot is 8 right of and 15 below the unit's corner: a unit at (100, 40) is tested at
    // (108, 55). On a hit the building is then taken from building_current.
    if (map_building_at(static_cast<std::int16_t>(u.x + 8), static_cast<std::int16_t>(u.y + 15)) < 0) return false;
    Building* b = building_current;
    if (!b) return false;
    const std::uint8_t team = u.team, cls = unit_class_of(u) & 3;
    bool inside = false;
    // In state 0 the owner decides: the unit joins its own team's building, takes over an empty
    // one, or attacks one with occupants. In state 1 it enters whoever the owner is. In other
    // states it stays outside.
    if (b->state == 0) {
        thing_spawn(31, u.x, u.y, 0, 0, 0, 4, 0, 16, 0, 0);
        if (b->owner == team) {
            building_add_occupant(cls);
            inside = true;
        } else if (b->total == 0) {
            building_hand_over(team, cls);
            inside = true;
        } else {
            // Cleared first, so that a win left over from an earlier attack is not read as the
            // result of this one.
            building_attack_won = 0;
            building_attack(team, cls);
            inside = building_attack_won != 0;
        }
    } else if (b->state == 1) {
        building_enter(team, cls);
        thing_spawn(31, u.x, u.y, 0, 0, 0, 4, 0, 16, 0, 0);
        inside = true;
    }
    if (inside) {
        // The unit is removed from the map here, so a caller must not use its record after a true
        // result.
        unit_current = &u;
        unit_remove_current();
    }
    // Done even when the unit stayed outside, since a failed attack may still have changed the
    // occupants.
    cmd_occupancy_refresh(b);
    return inside;
}

}  // namespace

void cmd_exec_hand(Command& c) {
    if (!sender_ok(c)) return;
    const std::uint16_t serial = c.u16_at(12);
    UnitRecord* u = cmd_find_unit(serial, c.player);
    // A 1 at offset 14 picks the creature up, anything else puts it down. The unit is looked up in
    // the sender's own team and may be null, which both halves have to allow for.
    if (c.u8_at(14) == 1) {
        bool held = false;
        if (u) {
            if (u->state == 5 || u->state == 22) {
                // Out of the water: the splash where its drowning thing was.
                const std::uint16_t link = u->link & unit_link_mask;
                // The splash position is copied out before free_thing_slot gives the thing up. The
                // unit's own position serves when the link names no thing.
                std::int16_t sx = u->x, sy = u->y;
                if (thing_pool && link < thing_capacity) {
                    sx = thing_pool[link].x;
                    sy = thing_pool[link].y;
                }
                free_thing_slot(link);
                // The low part of the link becomes thing_capacity, meaning no thing, so the freed
                // slot is not used through this unit again. The pending bit is kept.
                u->link = static_cast<std::uint16_t>((u->link & unit_pickup_pending) | thing_capacity);
                sfx_stop_loops_at(u->state, u->x, u->y);
                thing_spawn(23, sx, sy, 0, 0, 0, 4, 0, -16, 0, 0);
            }
            unit_current = u;
            unit_enter_held();
            // unit_enter_held need not succeed; only state 6 afterwards counts as held. Otherwise
            // the sender's marker is refused below and no machine shows a creature in the hand.
            held = u->state == 6;
        }
        if (held) {
            // Set while the creature hangs in the hand; putting it down clears the bit again.
            u->link |= unit_pickup_pending;
            unit_play_pickup_sound(*u);
            if (!local(c)) {
                // Only the other machines get this pointer, so they can draw what the sender
                // holds. It is built from an empty marker, so nothing of an earlier one stays in
                // it.
                FeedbackMarker& r = remote_pointer(c.player);
                r = FeedbackMarker{};
                r.x = u->x;
                r.y = u->y;
                r.state = 4;
                r.frame = 97;
                r.key = serial;
                r.held = 1;
                r.sub_kind = unit_class_of(*u) & 3;
            }
        } else if (local(c)) {
            marker_refuse(marker_find_state_4_or_7());
        }
        return;
    }
    const std::int16_t x = clamp_x(c.i16_at(8)), y = clamp_y(c.i16_at(10));
    // The creature may have gone since the sender let go of it, or be in a state that cannot
    // change to 29. The world then stays as it is and the sender's marker is refused.
    if (!u || !unit_state_allowed(u->state, 29)) {
        if (local(c)) marker_refuse(marker_find_assign_by_key(serial));
        return;
    }
    u->link &= static_cast<std::uint16_t>(~unit_pickup_pending);
    // The new position has to be in place before unit_choose_walk, so that the walk starts at the
    // put-down point. put_into_building comes last, because it may remove the unit.
    u->x = x;
    u->y = y;
    unit_current = u;
    unit_choose_walk();
    clear_remote_pointer(c);
    put_into_building(*u);
    // The marker is looked up by the coordinates as sent, not by the clamped ones.
    if (local(c)) marker_take_at(c.i16_at(8), c.i16_at(10), 5);
}

void cmd_exec_hand_tool(Command& c) {
    if (!sender_ok(c)) return;
    const std::uint32_t key = c.u32_at(12);
    const std::uint8_t s = c.player;
    if (!thing_pool) return;
    Thing* const keep = thing_current;
    if (c.u8_at(16) == 1) {
        bool matched = false;
        for (std::uint32_t i = 0; i < thing_capacity; ++i) {
            Thing& t = thing_pool[i];
            // Type 82 is a frozen thing, one that a hand already holds, so a second pick-up of the
            // same key finds no match.
            if (!t.active || t.serial != key || t.type == 82) continue;
            matched = true;
            t.owner = s;
            if (!local(c)) {
                FeedbackMarker& r = remote_pointer(s);
                r = FeedbackMarker{};
                r.x = t.x;
                r.y = t.y;
                r.key = key;
                r.held = 1;
                r.sub_kind = s;
                marker_pointer_for_tool(r, t);
            }
            thing_current = &t;
            if (t.type == 57) {
                // What a hand holds must not go on luring, so the lure is removed here. For type
                // 60 the heading holds the y at which the lure was added; the put-down below
                // stores it there.
                lure_remove(3, t.x, t.y, t.owner, t.owner);
            } else if (t.type == 60) {
                lure_remove(2, t.x, t.heading, 4, t.owner);
            } else if (t.type == 45 || t.type == 46) {
                // A mine comes with its partner.
                thing_freeze();
                t.taken = 1;
                // From here on thing_current is the partner, so the freeze and the taken mark
                // below go to it, while t has had its own above. With a heading out of range it
                // stays t, and the test for type 82 prevents a second freeze.
                if (t.heading >= 0 && t.heading < thing_capacity) thing_current = &thing_pool[t.heading];
            }
            if (thing_current->type != 82) thing_freeze();
            thing_current->taken = 1;
        }
        thing_current = keep;
        if (!matched && local(c)) {
            // The hand is emptied only when there was a marker to refuse.
            if (marker_refuse(marker_find_by_key(key))) hand_held[s] = HandHeld{};
        }
        return;
    }
    for (std::uint32_t i = 0; i < thing_capacity; ++i) {
        Thing& t = thing_pool[i];
        if (!t.active || t.serial != key) continue;
        t.taken = 0;
        std::int16_t x = c.i16_at(8), y = c.i16_at(10);
        // The clamped position is stored before the thing is unfrozen, so it comes back to life at
        // its new place and inside the map.
        map_clamp_position(&x, &y, 16, 16);
        t.x = x;
        t.y = y;
        thing_current = &t;
        thing_unfreeze();
        clear_remote_pointer(c);
        // Chosen after thing_unfreeze, because while frozen the thing has type 82 and none of
        // these cases would fit.
        switch (t.type) {
        case 22:
        case 53: hand_drop_thing22(t); break;
        case 45:
        case 46:
            // Its partner was frozen with it: both come off the hand.
            if (t.heading >= 0 && t.heading < thing_capacity && thing_pool[t.heading].type == 82) {
                thing_current = &thing_pool[t.heading];
                thing_unfreeze();
                thing_current->taken = 0;
            }
            hand_drop_thing45(t, s);
            break;
        case 57: thing_team_marker_move(t.x, t.y, t.owner); break;
        case 60:
            // The lure needs the tighter clamp of the view. Position and heading are rewritten
            // with the result, so that a later pick-up removes the lure at exactly the place where
            // it was added.
            map_clamp_view(&x, &y);
            t.x = x;
            t.y = y;
            t.heading = y;
            lure_add(2, x, y, 4, t.owner);
            break;
        case 65:
        case 66:
        case 67:
        case 68: hand_drop_thing65(t); break;
        case 73:
        case 74:
        case 75:
        case 76:
        case 77:
        case 78:
        case 79:
        case 80: hand_drop_critter(t); break;
        case 83: hand_drop_thing83(t); break;
        case 86: hand_drop_thing86(t); break;
        case 88: hand_drop_thing88(t); break;
        default: break;
        }
    }
    thing_current = keep;
    if (local(c)) marker_take_by_key(key);
}

void cmd_exec_hand_tool_kind(Command& c) {
    if (!sender_ok(c)) return;
    const std::int16_t cx = c.i16_at(8), cy = c.i16_at(10);
    // Tested before the multiplication by 16, so the pixel position cannot overflow 16 bits on a
    // map that itself fits.
    if (!cell_in_map(cx, cy)) {
        refuse(c, "cell off the map");
        return;
    }
    const std::uint32_t key = c.u32_at(12);
    const std::uint16_t kind = c.u16_at(16);
    std::int16_t px = static_cast<std::int16_t>(cx * 16), py = static_cast<std::int16_t>(cy * 16);
    if (c.u8_at(18) == 1) {
        bool taken = false;
        map_probe_x = px;
        map_probe_y = py;
        if (map_probe()) {
            const std::uint16_t tile = map_probe_tile;
            // The tile found may differ from the kind asked for, within its group. Kind 1274
            // accepts tile 1199, for example, but kind 1219 accepts only 1218 and 1219. Other
            // kinds take nothing.
            const bool accepted =
                kind == 1219 ? (tile == 1218 || tile == 1219)
                : (kind == 1199 || kind == 1274 || kind == 1275)
                    ? (tile == 1218 || tile == 1199 || tile == 1274 || tile == 1275)
                    : false;
            // The index is checked before the cell is written. Only after that write does the
            // order count as taken; in all other cases the sender's marker is refused below.
            if (accepted && map_index_stored(map_probe_cell_index)) {
                map_cells[map_probe_cell_index] = 4;
                taken = true;
                if (!local(c)) {
                    FeedbackMarker& r = remote_pointer(c.player);
                    r = FeedbackMarker{};
                    r.x = px;
                    r.y = py;
                    r.state = kind == 1219 ? 16 : 18;
                    r.frame = kind == 1219 ? 41 : 32;
                    r.held = 1;
                }
            }
        }
        if (!taken && local(c)) marker_refuse(marker_find_hold_by_key(key));
        return;
    }
    map_clamp_position(&px, &py, 16, 16);
    // The hand_drop functions are told only the player; the place reaches them through the probe,
    // so it must be run at the clamped position first.
    map_probe_x = px;
    map_probe_y = py;
    if (map_probe()) {
        if (kind == 1199) {
            hand_drop_tile1199(c.player);
            clear_remote_pointer(c);
        } else if (kind == 1219) {
            hand_drop_crater(c.player);
            clear_remote_pointer(c);
        }
    }
    if (local(c)) marker_take_hold_by_key(key);
}

void cmd_exec_lure_flag(Command& c) {
    if (!sender_ok(c)) return;
    const std::int16_t x = clamp_x(c.i16_at(8)), y = clamp_y(c.i16_at(10));
    const std::uint8_t s = c.player;
    map_lure_flag_sound(s, x, y);
    // Each player has one flag. Its old lure is removed at the stored position before that
    // position is overwritten, or the lure would stay behind at the old place.
    if (map_lure_flags[s].set) lure_remove(0, map_lure_flags[s].x, map_lure_flags[s].y, s, s);
    map_lure_flags[s] = {x, y, 1};
    lure_add(0, x, y, s, s);
    if (local(c)) marker_take_at(c.i16_at(8), c.i16_at(10), 1);
}

void cmd_exec_terrain(Command& c) {
    if (!sender_ok(c)) return;
    const std::int16_t x = c.i16_at(8), y = c.i16_at(10);
    const std::uint8_t mode = c.u8_at(12);
    terrain_tool_request.x = x;
    terrain_tool_request.y = y;
    // terrain_tool_check answers through this field, so it is cleared first. A refusal ends the
    // order before either conversion runs.
    terrain_tool_request.refused = 0;
    terrain_tool_request.mode = mode == 1 ? 1 : 2;
    const std::int32_t water_cost = level_settings.to_water_cost(), land_cost = level_settings.to_land_cost();
    terrain_tool_check(c.player, water_cost, land_cost);
    if (terrain_tool_request.refused) return;
    std::uint8_t done = 0;
    // A mode other than 1 or 2 is checked like 2 but converts nothing, so done stays 0 and there
    // is neither sound nor marker.
    if (mode == 1) {
        done = terrain_tool_to_water(water_cost, c.player);
        if (done) sfx_play(21, sfx_mode_player, x, y, c.player, nullptr);
    } else if (mode == 2) {
        done = terrain_tool_to_land(land_cost, c.player);
        if (done) sfx_play(22, sfx_mode_player, x, y, c.player, nullptr);
    }
    if (done && local(c)) marker_take_at(x, y, mode == 1 ? 2 : 3);
}

void cmd_exec_give_class(Command& c) {
    if (!sender_ok(c)) return;
    set_query_rect(c);
    // Kinds 4..7 give classes 0..3. Kind 6, for example, gives k = 2, so a unit in the rectangle
    // gets class byte 0x42 and state 2.
    const std::uint8_t k = static_cast<std::uint8_t>(c.kind - 4);
    each_team_unit(c.player, [&](UnitRecord& u) {
        if (!unit_active_for_class(u)) return;
        // The answer of map_box_in_rect comes in this shared flag. It is cleared for each unit, so
        // that a hit on the one before does not count for this one.
        map_query_hit = 0;
        map_box_in_rect(u.x, u.y);
        if (!map_query_hit) return;
        u.class_byte = static_cast<std::uint8_t>(0x40 + k);
        u.state = k;
    });
}

void cmd_exec_order(Command& c) {
    if (!sender_ok(c)) return;
    set_query_rect(c);
    // The rectangle the ordered pogglets hover in, alike on every machine.
    ControlWorldView& seen = control_world[c.player];
    seen.order_x1 = map_query_rect.x0;
    seen.order_y1 = map_query_rect.y0;
    seen.order_x2 = map_query_rect.x1;
    seen.order_y2 = map_query_rect.y1;
    constexpr std::int32_t order_cost = 500;
    const std::uint8_t s = c.player;
    bool ordered = false;
    each_team_unit(s, [&](UnitRecord& u) {
        if (!unit_active_for_class(u)) return;
        map_query_hit = 0;
        map_box_in_rect(u.x, u.y);
        // The energy must be more than 500, not equal to it. With 1200 the first unit leaves 700,
        // the second 200, and the third gets no order.
        if (!map_query_hit || !(order_cost < stats_energy[s])) return;
        unit_current = &u;
        unit_enter_ordered_move();
        // The unit pays only if it really went into the ordered state, so a unit that could not
        // change costs nothing.
        if (u.state != 28) return;
        stats_energy[s] -= order_cost;
        ordered = true;
    });
    // If no unit took the order there is nothing to choose a target for, so the sender's order
    // mode ends.
    if (!ordered && s < control_rows) control_table[s].order_active = 0;
}

void cmd_exec_order_target(Command& c) {
    if (!sender_ok(c)) return;
    std::int16_t x = c.i16_at(8), y = c.i16_at(10);
    // Comes before the clamping below, so the marker is looked up by the coordinates as sent.
    if (local(c)) marker_take_at(x, y, 8);
    const int w = map_width_px, h = map_height_px;
    // Keeps the target 8 from the left, top and right edges and 24 from the bottom: on a map 2048
    // wide, x = 3 becomes 8 and x = 2047 becomes 2040. The work is done in int and narrowed at the
    // end.
    int cx = x < 8 ? 8 : x, cy = y < 8 ? 8 : y;
    if (cx > w - 8) cx = w - 8;
    if (cy > h - 24) cy = h - 24;
    x = static_cast<std::int16_t>(cx);
    y = static_cast<std::int16_t>(cy);
    each_team_unit(c.player, [&](UnitRecord& u) {
        // Only units still waiting for a target get this one; those on their way from an earlier
        // order keep theirs.
        if (u.state == 28 && u.target_x == -1) {
            u.target_x = x;
            u.target_y = y;
        }
    });
}

// The occupant counts of a screen record (bytes 12..15 inside, 16..19 and
// 20..23 the two queues of each class) fit the building: no queue longer
// than its class, no more occupants than room. Refuses the record otherwise.
static bool occupant_counts_fit(const Command& c, const Building& b, const char* queue_refusal) {
    // Each queue is compared with its class on its own, not the two together: 2 inside with 2 in
    // both queues passes. Counts of 3, 2, 0, 0 make 5 and are refused for a capacity of 4. Callers
    // run this before they write, so a refused record leaves the building unchanged.
    int sum = 0;
    for (int k = 0; k < 4; ++k) {
        const std::uint8_t in = c.u8_at(12 + k);
        sum += in;
        if (c.u8_at(16 + k) > in || c.u8_at(20 + k) > in) {
            refuse(c, queue_refusal);
            return false;
        }
    }
    if (sum > b.capacity) {
        refuse(c, "more occupants than room");
        return false;
    }
    return true;
}

void cmd_exec_building_occupancy(Command& c) {
    if (!sender_ok(c)) return;
    Building* b = cmd_find_building_at(c.i16_at(8), c.i16_at(10), c.player);
    if (!b) return;
    const std::uint8_t type = c.u8_at(24);
    if (type > 10) {
        refuse(c, "no such building type");
        return;
    }
    if (!occupant_counts_fit(c, *b, "more leaving or pending than inside")) return;
    for (int k = 0; k < 4; ++k) {
        b->inside[k] = c.u8_at(12 + k);
        b->leaving[k] = c.u8_at(16 + k);
        b->assigned[k] = c.u8_at(20 + k);
    }
    recount(*b);
    // Health is set back only when the type changes. A record that brings new counts with the same
    // type must not undo what has happened to the building since.
    if (b->target_type != type) {
        b->target_type = type;
        b->health = 6;
    }
}

// The cell is recorded even if no building is found there; the lookup matters only for
// bscreen_building.
void cmd_exec_building_screen(Command& c) {
    if (!sender_ok(c)) return;
    screen_record(c, cmd_bscreen_open, cmd_bscreen_cell_x, cmd_bscreen_cell_y);
}

void cmd_exec_muster_panel(Command& c) {
    if (!sender_ok(c)) return;
    screen_record(c, cmd_muster_open, cmd_muster_cell_x, cmd_muster_cell_y);
}

// Gives kind 12 an entry of its own that leaves the world alone and does not even check the
// sender.
void cmd_exec_nothing(Command&) {}

void cmd_exec_building_add(Command& c) {
    if (!sender_ok(c)) return;
    if (map_building_at(c.i16_at(8), c.i16_at(10)) < 0) return;
    Building* b = building_current;
    if (!b || b->state != 0 || b->owner != c.player) return;
    const int count = c.u8_at(12);
    // Each round either adds one or sends one out. With capacity 6, total 5 and count 3 the total
    // goes 6, 5, 6: the second round only makes the room that the third fills.
    for (int i = 0; i < count; ++i) {
        if (b->total >= b->capacity) {
            // A full building sends a breeder out to make room.
            if (b->inside[0] == 0) continue;
            building_current = b;
            // Without a free unit slot the round is skipped and the counts stay. They go down only
            // once the unit stands outside, so no occupant is lost.
            if (!building_take_unit_slot(b->owner)) continue;
            unit_init_from_building();
            --b->inside[0];
            --b->total;
        } else {
            // Adds a token only where this machine's player has this building's screen open; the
            // counts below change everywhere.
            if (bscreen_building[net_local_player & 3] == b) bscreen_token_add(0, 1);
            ++b->inside[0];
            ++b->total;
            if (b->owner < stats_players) ++player_stats[b->owner].units_born;
        }
    }
    cmd_occupancy_refresh(b);
}

void cmd_exec_muster_counts(Command& c) {
    if (!sender_ok(c)) return;
    Building* b = cmd_find_building_at(c.i16_at(8), c.i16_at(10), c.player);
    if (!b) return;
    // Checked before the loop, so that a record that does not fit leaves all three sets of counts
    // alone.
    if (!occupant_counts_fit(c, *b, "queues longer than the occupants")) return;
    for (int k = 0; k < 4; ++k) {
        b->inside[k] = c.u8_at(12 + k);
        b->leave_queue[k] = c.u8_at(16 + k);
        b->throw_queue[k] = c.u8_at(20 + k);
    }
    recount(*b);
}

void cmd_exec_send_out(Command& c) {
    if (!sender_ok(c)) return;
    if (map_building_at(c.i16_at(8), c.i16_at(10)) < 0) return;
    Building* b = building_current;
    // Only a building in state 1 that belongs to the sender or to nobody sends units out. The
    // owner value 4 is no player.
    if (!b || b->total == 0 || b->state != 1 || (b->owner != c.player && b->owner != 4)) return;
    for (std::uint8_t k = 0; k < 4; ++k) {
        for (int n = c.u8_at(12 + k); n > 0; --n) {
            // Each one needs an occupant of the class still inside: an
            // earlier hit in the same turn may have taken them.
            if (b->inside[k] == 0 || b->total == 0) break;
            // building_send_out_unit takes no arguments, so building, team, class and causer are
            // handed over in these globals. They are set anew for each unit, in case a call
            // changes them. The causer 4 names no player.
            structure_out_building = b;
            structure_out_team = c.player;
            structure_out_class = k;
            structure_out_causer = 4;
            building_current = b;
            building_send_out_unit();
            --b->inside[k];
            --b->total;
        }
    }
}

void cmd_exec_throw_out(Command& c) {
    if (!sender_ok(c)) return;
    const std::uint8_t k = c.u8_at(12);
    // The class is refused before it reaches structure_out_class; there are only classes 0..3.
    if (k >= 4) {
        refuse(c, "no such class");
        return;
    }
    if (map_building_at(c.i16_at(8), c.i16_at(10)) < 0) return;
    Building* b = building_current;
    if (!b || b->state != 1) return;
    structure_out_building = b;
    structure_out_team = c.player;
    structure_out_class = k;
    structure_out_causer = c.u8_at(13);
    building_throw_out_unit();
}

void cmd_exec_turn_period(Command& c) {
    if (!sender_ok(c)) return;
    const std::int16_t p = c.i16_at(8);
    // A period out of range is ignored without counting as refused. The lower limit also means
    // that no order can bring the period to 0.
    if (p >= 16 && p <= 4096 && p != turn_period) {
        turn_period = p;
        host_log("turn: turns of %d ticks from now on", p);
    }
}

void cmd_exec_blast(Command& c) {
    if (!sender_ok(c)) return;
    UnitRecord* u = cmd_find_unit(c.u16_at(8), c.player);
    if (!u) return;
    unit_current = u;
    unit_enter_blasted();
}

void cmd_exec_results_row(Command& c) {
    if (!sender_ok(c)) return;
    // Four words at offsets 8, 10, 12 and 14, written to the sender's own row only.
    for (int i = 0; i < 4; ++i) cmd_results_table[c.player][i] = c.u16_at(8 + 2 * i);
}

void cmd_exec_unit_enters_building(Command& c) {
    if (!sender_ok(c)) return;
    const std::uint8_t team = c.u8_at(20);
    if (team != c.player) {
        refuse(c, "creatures of another team");
        return;
    }
    Building* b = cmd_find_building_at(c.i16_at(8), c.i16_at(10), 4);
    if (!b) return;
    for (std::uint8_t k = 0; k < 4; ++k) {
        // The word is signed: a negative count becomes 0, and the cap of 255 limits how long one
        // record can keep the loop busy.
        const int count = std::clamp<int>(c.i16_at(12 + 2 * k), 0, 255);
        for (int n = 0; n < count; ++n) {
            building_current = b;
            // State and owner are read again for each unit, because the one before may have
            // changed them. After a hand-over to the team, for example, the next units are added
            // as occupants.
            if (b->state == 0) {
                if (b->owner == team) building_add_occupant(k);
                else if (b->total == 0) building_hand_over(team, k);
                else building_attack(team, k);
            } else {
                building_enter(team, k);
            }
        }
    }
    cmd_occupancy_refresh(b);
    cmd_muster_refresh(b);
}

void cmd_exec_building_hit(Command& c) {
    if (!sender_ok(c)) return;
    const std::uint8_t causer = c.u8_at(14);
    if (causer > 4) {
        refuse(c, "no such causer");
        return;
    }
    Building* b = cmd_find_building_at(c.i16_at(8), c.i16_at(10), 4);
    if (!b) return;
    const int n = c.u16_at(12);
    const std::int16_t threshold = b->type < building_damaged_threshold.size() ? building_damaged_threshold[b->type] : 0;
    if (c.u8_at(15) == 1) {
        // First stage of a strong hit: the building loses n occupants, is marked damaged and gets
        // smoke 10. While smoke is at 10 another strong hit only reaches the machine. With smoke
        // below 10, or none on a damaged and empty building, the next one destroys it.
        if ((!b->damaged || b->total > 0) && b->smoke == 0) {
            building_eject(b, n, causer);
            building_smoke(b);
            b->health = threshold;
            b->smoke = 10;
            object_hit_by_shot(b);
        } else if (b->smoke < 10) {
            building_eject(b, b->total, causer);
            for (int i = 0; i < 3; ++i) building_smoke(b);
            // The machine in the building is hit before building_remove, while b can still be
            // used. The return skips the refresh at the end, as the building no longer exists
            // there.
            object_hit_by_shot(b);
            building_current = b;
            building_remove();
            return;
        } else {
            object_hit_by_shot(b);
        }
    } else {
        // A weaker hit damages the building only if it drives out the last occupant. One that was
        // empty before keeps its health, so the old state must be read before building_eject.
        const bool had = b->total > 0;
        building_eject(b, n, causer);
        building_smoke(b);
        if (had && b->total == 0) {
            object_hit_by_shot(b);
            b->health = threshold;
            b->smoke = 10;
        }
    }
    cmd_occupancy_refresh(b);
}

void cmd_exec_chat_chunk(Command& c) {
    if (!sender_ok(c)) return;
    chat_take_chunk(c);
}

void cmd_exec_pause(Command& c) {
    if (!sender_ok(c)) return;
    const std::uint8_t want = c.u8_at(8);
    // The first to pause holds the pause. While player 0 holds it, a request by player 1 to pause
    // changes nothing, and neither does one to go on.
    if (want == 1 && cmd_pause_holder == 4) {
        game_paused_shown = 1;
        cmd_pause_holder = c.player;
        game_running = 0;
        game_input_enabled = 0;
    } else if (want == 0 && cmd_pause_holder == c.player) {
        release_pause();
    }
}

void cmd_exec_quit_prompt(Command& c) {
    if (!sender_ok(c)) return;
    // Offset 9 means the sender really leaves and goes before the prompt flag at offset 8. On the
    // sender's machine this closes the window; the others go on playing.
    if (c.u8_at(9) == 1) {
        if (local(c)) {
            host_log("cmd: the local player leaves");
            if (win_main_window) host_window_destroy(win_main_window);
        } else {
            release_pause();
        }
        return;
    }
    if (c.u8_at(8) == 1) {
        // The prompt uses the same holder as the pause, so it cannot open over another player's
        // pause. The sender sees the prompt, the others see the game paused, and only the holder
        // can close it.
        if (cmd_pause_holder != 4) return;
        if (local(c)) game_quit_prompt_open = 1;
        else game_paused_shown = 1;
        cmd_pause_holder = c.player;
        game_running = 0;
        game_input_enabled = 0;
    } else if (cmd_pause_holder == c.player) {
        if (local(c)) game_quit_prompt_open = 0;
        else game_paused_shown = 0;
        cmd_pause_holder = 4;
        game_running = 1;
        game_input_enabled = 1;
    }
}

// A player who has left can send no order to go on, so a pause it held would last for good without
// this. A pause held by someone else stays.
void cmd_player_gone(std::uint8_t player) {
    if (player < 4 && cmd_pause_holder == player) release_pause();
}

void cmd_exec_view(Command& c) {
    if (!sender_ok(c)) return;
    const std::uint8_t cursor = c.u8_at(20);
    if (cursor > 17) {
        refuse(c, "no such cursor");
        return;
    }
    // The pointer as the world sees it, the sender's own machine included.
    control_world[c.player].map_x = c.i16_at(16);
    control_world[c.player].map_y = c.i16_at(18);
    // The sender's own row keeps its live values; the record is older and would pull the view
    // back.
    if (local(c)) return;
    PlayerControl& p = control_table[c.player];
    p.view_x = c.i16_at(8);
    p.view_y = c.i16_at(10);
    p.view_w = c.i16_at(12);
    p.view_h = c.i16_at(14);
    p.map_x = c.i16_at(16);
    p.map_y = c.i16_at(18);
    p.cursor = cursor;
}

namespace {
MapFeature* unlinked_feature(const Command& c, bool teleport) {
    for (std::uint32_t i = 0; feature_array && i < feature_capacity && feature_array[i].cell_x != level_free_marker; ++i) {
        MapFeature& f = feature_array[i];
        const bool type_ok = teleport ? f.type == 14 : (f.type >= 18 && f.type <= 20);
        // The feature must belong to the sender, which param tells, and have no link yet. Once
        // linked it no longer matches, so a repeated order finds nothing.
        if (type_ok && f.param == c.player && f.cell_x == c.i16_at(8) && f.cell_y == c.i16_at(10) && f.linked_cell_x == -1)
            return &f;
    }
    return nullptr;
}
}  // namespace

void cmd_exec_link_teleport(Command& c) {
    if (!sender_ok(c)) return;
    const std::int16_t tx = c.i16_at(12), ty = c.i16_at(14);
    if (!cell_in_map(tx, ty)) {
        refuse(c, "target cell off the map");
        return;
    }
    // Comes before the lookup, so the marker goes even when the teleport is gone. Cell (10, 3) is
    // looked up at pixel (160, 48).
    if (local(c)) marker_take_at(static_cast<std::int16_t>(tx * 16), static_cast<std::int16_t>(ty * 16), 0);
    MapFeature* f = unlinked_feature(c, true);
    if (!f) return;
    f->linked_cell_x = tx;
    f->linked_cell_y = ty;
    // cell_in_map has already shown that ty is a valid row. The sum is made in 64 bits and checked
    // before the write.
    const std::int64_t index = std::int64_t{map_row_offsets[static_cast<std::size_t>(ty)]} + tx;
    if (map_index_stored(index)) map_cells[index] = 219;
}

void cmd_exec_link_launcher(Command& c) {
    if (!sender_ok(c)) return;
    // The target is a point in pixels here and is clamped, not refused; the linked_cell fields
    // hold pixels for these types. A clamped value cannot be -1, so the feature counts as linked
    // afterwards.
    const std::int16_t tx = clamp_x(c.i16_at(12)), ty = clamp_y(c.i16_at(14));
    if (local(c)) marker_take_at(c.i16_at(12), c.i16_at(14), 0);
    MapFeature* f = unlinked_feature(c, false);
    if (!f) return;
    f->linked_cell_x = tx;
    f->linked_cell_y = ty;
}

void cmd_exec_take_object(Command& c) {
    if (!sender_ok(c)) return;
    SpecialObject* o = cmd_find_special_object(c.u32_at(8));
    // If two players reach for the same machine, the record that runs first gets it. The second
    // then finds another owner and stops.
    if (!o || (o->owner != 4 && o->owner != c.player)) return;
    const std::uint8_t s = c.player;
    // A player drives one machine at a time. This and the other tests come before the first
    // change, so an order that fails leaves the building and the machine as they were.
    if (object_owned[s]) return;
    // A machine standing in a building leaves it: the building's vehicle flag
    // is cleared (under a flying machine's foot, at a ground mover's corner),
    // and a ground mover is out from then on.
    const bool ground = o->kind == object_kind_ground;
    if (!ground && o->kind != object_kind_flying) return;
    if (ground && o->state == object_state_destroyed) return;
    if (o->state == object_state_ground) {
        const std::int16_t bx = ground ? o->x : static_cast<std::int16_t>(o->x + 16);
        const std::int16_t by = ground ? o->y : static_cast<std::int16_t>(o->y + 32);
        if (map_building_at(bx, by) >= 0 && building_current) building_current->vehicle = 0;
        if (ground) o->state = 1;
    }
    PlayerControl& p = control_table[s];
    object_owned[s] = o;
    // cmd_exec_steer and cmd_exec_bomb act only on kind 2, a flying machine.
    p.steer_kind = ground ? 1 : 2;
    o->owner = s;
    o->driver = s;
    p.steer_active = 1;
    p.steer_guard = 1;
    cmd_object_overview_saved[s] = p.overview_active;
    p.overview_active = 0;
    if (!ground) sfx_play(9, sfx_mode_player, o->x, o->y, s, nullptr);
    else if (o->channel == 0x20) sfx_play(10, sfx_mode_player, o->x, o->y, s, nullptr);
}

void cmd_exec_leave_object(Command& c) {
    if (!sender_ok(c)) return;
    const std::uint8_t s = c.player;
    SpecialObject* o = cmd_find_special_object(c.u32_at(8));
    if (!o || o->owner != s) return;
    PlayerControl& p = control_table[s];
    p.steer_active = 0;
    p.steer_guard = 1;
    // Owner and driver go back to 4, so that any player can take the machine again.
    if (SpecialObject* owned = object_owned[s]) {
        owned->owner = 4;
        owned->driver = 4;
    }
    object_owned[s] = nullptr;
    p.overview_active = cmd_object_overview_saved[s];
    p.cursor = 0;
}

void cmd_exec_steer(Command& c) {
    if (!sender_ok(c)) return;
    const std::int32_t box = static_cast<std::int32_t>(c.u32_at(12));
    // A value above the signed range turns negative in the cast and is refused here too.
    if (box < 1 || box > 256) {
        refuse(c, "steering box out of range");
        return;
    }
    const std::uint8_t s = c.player;
    const PlayerControl& p = control_table[s];
    SpecialObject* o = object_owned[s];
    if (!p.steer_active || p.steer_kind != 2 || !o || o->kind != object_kind_flying) return;
    // One steering step per simulation step of the turn, however many
    // orders the sender's list carries.
    if (steer_turn[s] != turn_awaited) {
        steer_turn[s] = turn_awaited;
        steer_count[s] = 0;
    }
    const int steps = turn_period > 1 ? turn_period : 1;
    if (steer_count[s] >= steps) return;
    ++steer_count[s];
    const int x = c.i16_at(8), y = c.i16_at(10);
    // Measured from the middle of the machine's box. Differences of two 16-bit values can go
    // beyond 16 bits, so they are clamped before they go into the angle inputs.
    const int dx = x - (o->x + (box >> 1));
    const int dy = y - (o->y + (box >> 1));
    angle_dx = static_cast<std::int16_t>(std::clamp(dx, -32768, 32767));
    angle_dy = static_cast<std::int16_t>(std::clamp(dy, -32768, 32767));
    const int d = angle_direction_from_delta();
    if (d >= 0 && d < 16) o->target_heading = angle_direction_headings[static_cast<std::size_t>(d)];
    o->aim_x = static_cast<std::int16_t>(x);
    o->aim_y = static_cast<std::int16_t>(y);
    // Brought to 0..359 so that a small turn to either side is easy to test: from 350 to 10 gives
    // -340, then 20. More than 60 degrees off, the machine slows down before it speeds up again.
    int turn = o->target_heading - o->heading;
    if (turn < 0) turn += 360;
    if (turn > 60 && turn < 300) {
        if (o->throttle > 0) --o->throttle;
    } else if (o->throttle > 0 && o->x <= x && x < o->x + box && o->y <= y && y < o->y + box) {
        --o->throttle;
    } else {
        // The speed is an angle of 0..90 (its sine drives the machine): a far
        // pointer asks for full speed, never past it.
        const int wanted = std::min(90, std::max(std::abs(dx), std::abs(dy)) * 20 / 50);
        if (o->throttle < wanted) ++o->throttle;
        else if (o->throttle > wanted) --o->throttle;
    }
}

void cmd_exec_bomb(Command& c) {
    if (!sender_ok(c)) return;
    const std::uint8_t s = c.player;
    const PlayerControl& p = control_table[s];
    SpecialObject* o = object_owned[s];
    // Exactly the cost is enough. It is taken only after the machine has been checked as well, so
    // an order without a flying machine costs nothing.
    if (stats_value_c[s] < level_settings.bomb_cost()) return;
    if (!p.steer_active || p.steer_kind != 2 || !o || o->kind != object_kind_flying) return;
    stats_value_c[s] -= level_settings.bomb_cost();
    thing_spawn(34, o->x + 16, o->y + 8, 336, 0, o->throttle / 2, s, 1, o->altitude, 0, o->heading);
    sfx_play(160, sfx_mode_positional, o->x, o->y, s, nullptr);
}

void cmd_executors_install() {
    cmd_executors.fill(nullptr);
    cmd_executors[0] = cmd_exec_send_nearest_unit;
    cmd_executors[1] = cmd_exec_hand;
    cmd_executors[2] = cmd_exec_lure_flag;
    cmd_executors[3] = cmd_exec_terrain;
    for (int k = 4; k <= 7; ++k) cmd_executors[k] = cmd_exec_give_class;
    cmd_executors[8] = cmd_exec_order;
    cmd_executors[9] = cmd_exec_order_target;
    cmd_executors[10] = cmd_exec_building_occupancy;
    cmd_executors[11] = cmd_exec_building_screen;
    cmd_executors[12] = cmd_exec_nothing;
    cmd_executors[13] = cmd_exec_building_add;
    cmd_executors[14] = cmd_exec_muster_counts;
    cmd_executors[15] = cmd_exec_send_out;
    cmd_executors[16] = cmd_exec_throw_out;
    cmd_executors[17] = cmd_exec_turn_period;
    cmd_executors[18] = cmd_exec_blast;
    cmd_executors[19] = cmd_exec_muster_panel;
    cmd_executors[20] = cmd_exec_hand_tool;
    cmd_executors[21] = cmd_exec_hand_tool_kind;
    cmd_executors[22] = cmd_exec_results_row;
    cmd_executors[23] = cmd_exec_link_teleport;
    cmd_executors[24] = cmd_exec_link_launcher;
    cmd_executors[25] = cmd_exec_take_object;
    cmd_executors[26] = cmd_exec_leave_object;
    cmd_executors[27] = cmd_exec_steer;
    cmd_executors[28] = cmd_exec_bomb;
    cmd_executors[29] = cmd_exec_unit_enters_building;
    cmd_executors[30] = cmd_exec_building_hit;
    cmd_executors[31] = cmd_exec_chat_chunk;
    cmd_executors[32] = cmd_exec_pause;
    cmd_executors[33] = cmd_exec_quit_prompt;
    cmd_executors[34] = cmd_exec_view;
    cmd_muster_open = {};
    cmd_muster_cell_x.fill(-1);
    cmd_muster_cell_y.fill(-1);
    cmd_bscreen_open = {};
    cmd_bscreen_cell_x.fill(-1);
    cmd_bscreen_cell_y.fill(-1);
    cmd_results_table = {};
    cmd_object_overview_saved = {};
    cmd_refused_count = 0;
    // No early turn has this number, so the first steering order of a game, even in turn 0, starts
    // a new count.
    steer_turn.fill(0xFFFFFFFFu);
    steer_count = {};
    chat_reset();
    marker_reset();
    cmd_snapshots_reset();
    // 4 is nobody; 0 would mean that player 0 holds a pause from the start.
    cmd_pause_holder = 4;
}
