// The network edition's play-field pointer: every order the local player
// gives with the pointer leaves here as a queued command, with a feedback
// marker where the order shows one.
#include "interface/pointer.h"

#if !POG_EDITION_SOLO

#include <cstdlib>

#include "creatures/building.h"
#include "creatures/invention_use.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "interface/advisor.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "interface/minimap.h"
#include "interface/msg.h"
#include "interface/orderrect.h"
#include "interface/exitpanel.h"
#include "interface/panel.h"
#include "interface/pointer_steps.h"
#include "network/cmd.h"
#include "network/cmd_issue.h"
#include "network/marker.h"
#include "network/turn.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/map.h"
#include "world/session.h"

namespace {

constexpr std::uint8_t tool_class_last = 3;
constexpr std::uint8_t tool_order = 4;
constexpr std::uint8_t tool_hand = 5;
constexpr std::uint8_t tool_terrain = 6;
constexpr std::uint8_t tool_lure = 11;
constexpr std::uint8_t slot_none = 6;

constexpr std::uint8_t gesture_warn = 3;
constexpr std::uint8_t gesture_hint = 9;
constexpr std::int16_t text_in_range = 46;
constexpr std::int16_t text_out_of_range = 47;
constexpr std::int16_t text_invention_error = 89;
constexpr std::int16_t text_other_building = 4;
constexpr std::int16_t text_other_structure = 71;

constexpr std::uint8_t sound_bscreen_open = 11;
constexpr std::uint8_t sound_exit_open = 12;
constexpr std::uint8_t sound_rect_start = 13;

void play_for(std::uint8_t sound, int player) {
    sfx_play(sound, sfx_mode_player, 0, 0, static_cast<std::uint8_t>(player), nullptr);
}

bool new_left_click(const PlayerControl& c) { return pointer_hits.left_only && c.click_latch == 0; }

// Shows a target text the way the player reads texts: as a tooltip with the
// advisor's messages off, else through the advisor.
void show_target_text(PlayerControl& c, int p, std::int16_t text) {
    c.tooltip_request = text;
    if (!msg_enabled[p]) msg_tooltip_update();
    else msg_post(text, gesture_hint, static_cast<std::uint8_t>(p));
}

// Places an order's marker; nothing when all markers are in use.
void place_marker(std::int16_t x, std::int16_t y, std::uint8_t frame, std::uint8_t phase, std::uint32_t key) {
    FeedbackMarker* m = marker_alloc();
    if (!m) return;
    *m = FeedbackMarker{};
    m->x = x;
    m->y = y;
    m->state = 0;
    m->frame = frame;
    m->phase = phase;
    m->key = key;
}

// The first map feature of one of the types, owned by the player and not yet
// linked; null when none.
MapFeature* unlinked_feature(int p, std::uint8_t first_type, std::uint8_t last_type) {
    if (!feature_array) return nullptr;
    for (std::uint32_t i = 0; i < feature_capacity && feature_array[i].cell_x != level_free_marker; ++i) {
        MapFeature& f = feature_array[i];
        if (f.type >= first_type && f.type <= last_type && f.param == p && f.linked_cell_x == -1) return &f;
    }
    return nullptr;
}

// 13. A launcher's target: while one of the player's launcher inventions is
// on its way, a click in range of its launcher links it to the point.
bool launcher_target(PlayerControl& c, int p) {
    const auto pp = static_cast<std::size_t>(p);
    if (!invention_pending_36_38[pp] && !cmd_find_queued_role(36, cmd_outgoing.data())) return false;
    const MapFeature* f = unlinked_feature(p, 18, 20);
    if (!f || cmd_find_kind(24, cmd_outgoing.data())) return true;
    map_dir_from_x = static_cast<std::int16_t>(f->cell_x * 16);
    map_dir_from_y = static_cast<std::int16_t>(f->cell_y * 16);
    map_dir_to_x = c.map_x;
    map_dir_to_y = c.map_y;
    map_direction_between();
    const int reach = f->type == 18 ? 200 : f->type == 19 ? 600 : 1200;
    const bool in_range = std::abs(static_cast<int>(map_dir_major_delta)) <= reach;
    if (in_range) c.cursor = 6;
    show_target_text(c, p, in_range ? text_in_range : text_out_of_range);
    if (new_left_click(c) && c.cursor == 6) {
        c.click_latch = 1;
        cmd_begin(24, static_cast<std::uint8_t>(p));
        cmd_scratch.set_i16(8, f->cell_x);
        cmd_scratch.set_i16(10, f->cell_y);
        cmd_scratch.set_i16(12, c.map_x);
        cmd_scratch.set_i16(14, c.map_y);
        if (cmd_queue_scratch()) place_marker(c.map_x, c.map_y, 80, 0, 0);
        // The target is taken whether or not the order found room.
        invention_pending_36_38[pp] = 0;
        c.tooltip_time = 1;
        msg_timer[pp] = 1;
    }
    return true;
}

// 14. A teleporter's target: any point is accepted.
bool teleporter_target(PlayerControl& c, int p) {
    const auto pp = static_cast<std::size_t>(p);
    if (!invention_pending_31[pp] && !cmd_find_queued_role(31, cmd_outgoing.data())) return false;
    const MapFeature* f = unlinked_feature(p, 14, 14);
    if (!f || cmd_find_kind(23, cmd_outgoing.data())) return true;
    c.cursor = 6;
    show_target_text(c, p, text_in_range);
    if (new_left_click(c)) {
        c.click_latch = 1;
        const auto cx = static_cast<std::int16_t>(c.map_x / 16), cy = static_cast<std::int16_t>(c.map_y / 16);
        cmd_begin(23, static_cast<std::uint8_t>(p));
        cmd_scratch.set_i16(8, f->cell_x);
        cmd_scratch.set_i16(10, f->cell_y);
        cmd_scratch.set_i16(12, cx);
        cmd_scratch.set_i16(14, cy);
        if (cmd_queue_scratch())
            place_marker(static_cast<std::int16_t>(cx * 16), static_cast<std::int16_t>(cy * 16), 80, 0, 0);
        invention_pending_31[pp] = 0;
        c.tooltip_time = 1;
        msg_timer[pp] = 1;
    }
    return true;
}

// 15. The selected invention slot used at the pointer. Returns true when the
// frame ends here; error_code keeps a refusal for the last step.
bool invention_use_click(PlayerControl& c, int p, std::uint8_t& error_code) {
    error_code = invention_error_click;
    if (c.selected_slot >= slot_none) return false;
    const auto pp = static_cast<std::size_t>(p);
    InventionSlot* list = invention_slot_lists[pp];
    if (!list) return false;
    const std::uint8_t slot = static_cast<std::uint8_t>(c.selected_slot);
    const std::uint8_t kind = list[slot].kind;
    if (kind >= invention_kind_count) return false;
    const std::uint8_t placement = invention_defs[kind].placement_class;
    invention_use_x = c.map_x;
    invention_use_y = c.map_y;
    invention_selected_slot = slot;
    unit_current = nullptr;
    invention_try_use();
    if (invention_check_ok) {
        c.cursor = 6;
        if (!new_left_click(c)) return true;
        c.click_latch = 1;
        panel_redraw_slots = 4;
        const UnitRecord* carrier = kind == 6 ? unit_current : nullptr;
        const std::uint32_t serial = carrier ? carrier->serial : 0;
        cmd_begin(0, static_cast<std::uint8_t>(p));
        cmd_scratch.set_i16(8, c.map_x);
        cmd_scratch.set_i16(10, c.map_y);
        if (kind == 6) cmd_scratch.set_u16(12, static_cast<std::uint16_t>(serial));
        cmd_scratch.set_u8(14, kind);
        if (cmd_queue_scratch()) {
            if (placement == 1 || placement == 7)
                place_marker(static_cast<std::int16_t>(c.map_x & ~15), static_cast<std::int16_t>(c.map_y & ~15), 16,
                             1, 0);
            else if (kind == 6)
                place_marker(c.map_x, c.map_y, 81, 3, serial);
            else
                place_marker(c.map_x, c.map_y, 81, 2, 0);
        }
        // The use is paid when the order runs, on every machine; the slot is
        // let go here when this use will empty it.
        const InventionSlot& used = list[slot];
        const bool emptied = used.charge <= used.charge_per_use;
        if (emptied || kind == 31 || (kind >= 36 && kind <= 38)) {
            c.selected_slot = slot_none;
            panel_redraw_slots = 4;
        }
        return true;
    }
    if (!new_left_click(c)) return false;
    error_code = invention_error;
    sfx_play_error_for(static_cast<std::uint8_t>(p));
    if (placement == 2 || placement == 3 || placement == 5 || placement == 6) {
        if (msg_enabled[pp])
            msg_post(static_cast<std::int16_t>(text_invention_error + error_code), gesture_warn,
                     static_cast<std::uint8_t>(p));
        return true;
    }
    return false;
}

// 16. A special object under the pointer: a free machine is asked for.
bool object_click(PlayerControl& c, int p) {
    if (!object_pool || !level_player_present[static_cast<std::size_t>(p)]) return false;
    const bool hand_empty = hand_held[p].kind == 0;
    for (std::uint32_t i = 0; i <= object_max && object_pool[i].x != level_free_marker && c.click_latch == 0; ++i) {
        SpecialObject& o = object_pool[i];
        object_current = &o;
        if (!pointer_hover_object() || !o.active) continue;
        if (!pointer_hits.left_only || !hand_empty) continue;
        const bool machine = o.kind == object_kind_ground || o.kind == object_kind_flying;
        const bool others = (o.driver != object_nobody && o.driver != p) || (o.owner != object_nobody && o.owner != p);
        if (machine && others) {
            sfx_play_error_for(static_cast<std::uint8_t>(p));
            return true;
        }
        if (object_owned[static_cast<std::size_t>(p)] || o.driver != object_nobody) continue;
        if (o.kind == object_kind_flying) {
            if (c.tool == tool_hand && c.hand_cooling) continue;
        } else if (o.kind == object_kind_ground) {
            if (o.state == object_state_destroyed) {
                sfx_play_error_for(static_cast<std::uint8_t>(p));
                return true;
            }
        } else {
            continue;
        }
        // The take-over changes the shared world, so it goes out as an order
        // for both kinds of machine and happens when it runs on every machine.
        cmd_begin(25, static_cast<std::uint8_t>(p));
        cmd_scratch.set_u32(8, o.serial);
        cmd_queue_scratch();
        return true;
    }
    return false;
}

// 17. A click on an own building opens its screen.
bool building_click(PlayerControl& c, int p, bool own_creature) {
    const PointerContext& h = pointer_hits;
    const auto pp = static_cast<std::size_t>(p);
    if (c.click_latch || c.steer_active || own_creature || !h.left_only || hand_held[p].kind != 0) return false;
    if (c.overview_moving || c.overview_resizing) return false;
    if (c.tool == tool_hand && hand_press_frames[pp] > 1) return false;
    if (map_building_at(c.map_x, c.map_y) < 0 || !building_current) return false;
    Building* b = building_current;
    const auto player = static_cast<std::uint8_t>(p);
    if (b->owner != p || level_settings.game_mode() == 6) {
        sfx_play_error_for(player);
        if (msg_enabled[pp]) msg_post(b->state == 1 ? text_other_structure : text_other_building, gesture_warn, player);
        return true;
    }
    c.click_latch = 1;
    if (b->state == 0) {
        // With every snapshot entry in use the screen cannot show the
        // building's counts: it does not open.
        BuildingSnapshot* snap = cmd_occupancy_track(b);
        if (!snap) {
            sfx_play_error_for(player);
            return true;
        }
        bscreen_building[pp] = b;
        c.bscreen_active = c.bscreen_guard = 1;
        c.inv_assign_kind = 0xFF;
        bscreen_snapshot[pp] = snap;
        // A screen with nothing to show stays shut (the screen says so with
        // the error sound) and sends no opening order.
        if (!bscreen_open()) {
            snap->cell_x = snap->cell_y = -1;
            bscreen_snapshot[pp] = nullptr;
            return true;
        }
        cmd_begin(11, player);
        cmd_scratch.sub_turn = 0;
        cmd_scratch.set_i16(8, b->cell_x);
        cmd_scratch.set_i16(10, b->cell_y);
        cmd_scratch.set_i16(12, 1);
        cmd_queue_scratch();
        play_for(sound_bscreen_open, p);
    } else if (b->state == 1) {
        MusterSnapshot* snap = cmd_muster_track(b);
        if (!snap) {
            sfx_play_error_for(player);
            return true;
        }
        bscreen_building[pp] = b;
        exitpanel_load();
        c.exit_active = c.exit_guard = 1;
        exitpanel_snapshot[pp] = snap;
        cmd_begin(19, player);
        cmd_scratch.sub_turn = 0;
        cmd_scratch.set_i16(8, b->cell_x);
        cmd_scratch.set_i16(10, b->cell_y);
        cmd_scratch.set_i16(12, 1);
        cmd_queue_scratch();
        play_for(sound_exit_open, p);
    } else {
        return true;
    }
    minimap_hide_save();
    return true;
}

// 18. The rectangles start with a fresh left click.
bool rectangle_start(PlayerControl& c, int p, bool own_creature) {
    if (!new_left_click(c)) return false;
    if (c.tool == tool_order && !c.order_active) {
        c.click_latch = 1;
        orderrect_start();
        if (c.order_active) play_for(sound_rect_start, p);
        return true;
    }
    if (c.tool <= tool_class_last && !own_creature && !c.class_active) {
        c.click_latch = 1;
        orderrect_class_start();
        if (c.class_active) play_for(sound_rect_start, p);
        return true;
    }
    return false;
}

}  // namespace

void pointer_playfield() {
    PlayerControl& c = *control_current;
    const int p = control_cur_player & 3;
    const auto pp = static_cast<std::size_t>(p);
    const PointerContext& h = pointer_hits;
    // 1.
    if (!cmd_outgoing_next) {
        c.cursor = 13;
        return;
    }
    c.cursor = 0;
    pointer_update_flags();
    // 2.-4.
    if (pointer_right_click_info()) return;
    pointer_release_latch();
    if (h.over_overview || c.overview_resizing) return;
    // 5., 6. A rectangle in progress takes the frame until it is done.
    const bool off_the_controls = !h.in_bar && !h.over_panel && !h.over_overview;
    if (c.tool == tool_order && !c.overview_moving && c.order_active &&
        (c.order_end_x == -1 || off_the_controls)) {
        orderrect_release();
        return;
    }
    if (c.tool <= tool_class_last && !c.overview_moving && c.class_active &&
        (c.class_end_x == -1 || off_the_controls)) {
        orderrect_class_release();
        return;
    }
    // 7.-11.
    if (pointer_screens_input()) return;
    // 12. The tools that act every frame.
    const bool present = level_player_present[pp] != 0;
    if (c.tool == tool_terrain && present) {
        c.cursor = 0;
        terrain_tool_issue();
    }
    if (c.tool == tool_hand &&
        (present || (level_timed_mode && level_settings.game_mode() == 8))) {
        if (!c.hand_cooling) {
            c.cursor = h.left_only ? 5 : 4;
            hand_tick();
        } else {
            c.cursor = h.left_only ? 12 : 11;
        }
    }
    if (c.tool == tool_lure && present && map_lure_flag_issue() == 1) return;
    // 13., 14.
    if (launcher_target(c, p)) return;
    if (teleporter_target(c, p)) return;
    // 15.
    std::uint8_t error_code = invention_error_click;
    if (invention_use_click(c, p, error_code)) return;
    // 16.
    if (object_click(c, p)) return;
    // 17.
    map_query_x = c.map_x;
    map_query_y = c.map_y;
    map_query_team = static_cast<std::uint8_t>(p);
    map_unit_at_point();
    const bool own_creature = unit_current != nullptr;
    if (building_click(c, p, own_creature)) return;
    // 18.
    if (rectangle_start(c, p, own_creature)) return;
    // 19.
    if (error_code != invention_error_click && msg_enabled[pp])
        msg_post(static_cast<std::int16_t>(text_invention_error + error_code), gesture_warn,
                 static_cast<std::uint8_t>(p));
}

#endif
