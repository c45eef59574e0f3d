// The play field pointer's steps that both editions share: the right-click
// information, the click latch and the screens that take the frame.
#include "interface/pointer.h"
#include "interface/pointer_steps.h"

#include <cstring>

#include "creatures/invention_bar.h"
#include "creatures/unit.h"
#include "interface/advisor.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "interface/exitpanel.h"
#include "interface/msg.h"
#include "interface/msg_text.h"
#include "interface/options.h"
#include "interface/panel.h"
#include "interface/type_screen.h"
#include "things/object.h"
#include "things/object_control.h"
#include "world/map.h"
#include "world/level.h"
#include "world/session.h"

namespace {

constexpr std::int16_t text_own_creature = 20;
constexpr std::int16_t text_other_creature = 24;
constexpr std::int16_t text_object = 85;
constexpr std::uint8_t gesture_point = 2;
constexpr std::uint8_t gesture_warn = 3;
constexpr std::uint8_t gesture_hint = 9;

// The first active special object whose box holds the pointer, as
// object_current; null when none does.
SpecialObject* object_under_pointer() {
    if (!object_pool) return nullptr;
    for (std::uint32_t i = 0; i <= object_max && object_pool[i].x != level_free_marker; ++i) {
        object_current = &object_pool[i];
        if (object_current->active && pointer_hover_object()) return object_current;
    }
    object_current = nullptr;
    return nullptr;
}

}  // namespace

void pointer_write_team_digit(std::uint8_t* row, std::size_t row_size, int team) {
    // The column counts from the text at byte 2; the digit goes only where the
    // text has a character, never over its end or into the row's last bytes.
    if (!row || row_size < 3 || team < 0 || team > 3) return;
    const std::size_t column = row[1];
    if (column >= row_size - 3 || column >= 77) return;
    const std::size_t at = 2 + column;
    if (std::memchr(row + 2, 0, column + 1) != nullptr) return;
    row[at] = static_cast<std::uint8_t>('1' + team);
}

void pointer_hover_units() {
    const PlayerControl& c = *control_current;
    const int p = control_cur_player & 3;
    if (!msg_enabled[p]) return;
    const auto player = static_cast<std::uint8_t>(p);
    std::memset(msg_scratch_text, ' ', msg_row_size - 1);
    msg_scratch_text[msg_row_size - 1] = 0;
    // A creature of any team.
    map_query_x = c.map_x;
    map_query_y = c.map_y;
    map_query_team = 4;
    map_unit_at_point();
    if (const UnitRecord* u = unit_current) {
        const int cls = unit_class_of(*u) & 3;
        if (u->team == p) {
            msg_post(static_cast<std::int16_t>(text_own_creature + cls), gesture_point, player);
        } else {
            // The other team's number goes into its text's row.
            const int id = text_other_creature + cls;
            msg_post(static_cast<std::int16_t>(id), gesture_warn, player);
            if (session_text_table && static_cast<std::uint32_t>(id) < session_text_rows)
                pointer_write_team_digit(session_text_table + static_cast<std::size_t>(id) * msg_row_size, msg_row_size,
                                         u->team);
        }
        return;
    }
    // A special object.
    if (const SpecialObject* o = object_under_pointer()) {
        msg_post(static_cast<std::int16_t>(text_object + o->kind), gesture_point, player);
        return;
    }
    // The hint of the tile under the pointer.
    map_probe_x = c.map_x;
    map_probe_y = c.map_y;
    if (!map_probe()) return;
    if (const std::int16_t text = msg_tile_hint_text(map_probe_tile)) msg_post(text, gesture_hint, player);
}

bool pointer_right_click_info() {
    PlayerControl& c = *control_current;
    const PointerContext& h = pointer_hits;
    if (!h.right_only || c.tool == 6) return false;
    if (h.in_bar || h.steering || h.over_overview || h.on_bscreen || h.on_exit || h.on_options || h.over_panel)
        return false;
    c.click_latch = 1;
    pointer_hover_units();
    return true;
}

void pointer_release_latch() {
    PlayerControl& c = *control_current;
    if (game_input_enabled && c.click_latch == 1 && pointer_hits.no_button) c.click_latch = 0;
}

bool pointer_screens_input() {
    PlayerControl& c = *control_current;
    const PointerContext& h = pointer_hits;
    // The invention bar.
    if (h.in_bar) {
        if (c.slot_remove_mode == 1) c.cursor = 17;
        invention_bar_input();
        return true;
    }
    if (h.over_panel && !c.options_active) {
        panel_click();
        return true;
    }
    if (c.exit_active) {
#if !POG_EDITION_SOLO
        exitpanel_input();
#endif
        return true;
    }
    if (c.options_active) {
        options_input();
        return true;
    }
    // The building screen, or the type or invention screen over it.
    if (c.bscreen_active) {
        if (c.type_active) building_type_screen_input();
        else if (c.invscreen_active) invention_screen_input();
#if !POG_EDITION_SOLO
        else bscreen_input();
#endif
        return true;
    }
    if (c.steer_active) {
        if (c.steer_kind == 2) {
            c.cursor = 3;
            object_control_owned();
        } else {
            c.cursor = 7;
            object_button_edge();
        }
        return true;
    }
    return false;
}
