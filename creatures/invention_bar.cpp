/*
 * Turns pointer clicks on the invention bar into slot choices, slot removals, button actions and
 * help messages. invention_read_isize has to load the layout first: until then both lengths are 0
 * and invention_bar_hit answers -1 everywhere. On input, invention_bar_input takes the current
 * player, lets invention_bar_hit turn the pointer position into one number, and then either
 * handles a button or works on that player's slot list. Choosing a slot only records it in the
 * player's control row; the invention itself is not used here.
 */
#include "creatures/invention_bar.h"

#include "creatures/research.h"
#include "creatures/research_tick.h"
#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "interface/minimap.h"
#include "interface/msg.h"
#include "interface/options.h"
#include "interface/panel.h"
#include "interface/pointer.h"
#include "platform/bytes.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/screen.h"
#include "platform/sfx.h"
#include "platform/win.h"
#include "world/level.h"
#include "world/tick.h"

std::array<InventionBarButton, invention_bar_buttons> invention_bar_rects{};
InventionBarSizes invention_bar_sizes{};

namespace {

constexpr std::uint8_t gesture_help = 9;
constexpr std::int16_t help_remove = 424;
constexpr std::int16_t help_overview = 425;
constexpr std::int16_t help_double = 427;
constexpr std::int16_t help_side = 312;
constexpr std::int16_t help_options = 470;
constexpr std::int16_t help_kind_first = 323;
constexpr std::uint8_t tool_none = 13;
constexpr std::uint16_t slot_none = 6;

// invention_use raises these flags when a scientist sets off with kind 31 or 36 to 38; the bar
// ignores clicks while either is up.
bool pending(std::size_t p) { return invention_pending_31[p] || invention_pending_36_38[p]; }

void full_redraw() { panel_full_redraw = 2; }

// Left click on button b (0..7) of row c, player p.
void press_button(PlayerControl& c, int b, std::uint8_t p) {
    switch (b) {
    case 0:
        c.slot_remove_mode = c.slot_remove_mode ? 0 : 1;
        sfx_play(1, sfx_mode_player, 0, 0, p, nullptr);
        panel_redraw_slots = 4;
        break;
    case 4:
        c.overview_active = c.overview_active ? 0 : 1;
        if (c.overview_active) minimap_clamp();
        else full_redraw();
        break;
    case 5:
        view_double = view_double ? 0 : 1;
        view_set_geometry();
        break;
    case 6:
        // The mask wraps the four sides: 3 + 1 = 4, and 4 & 3 = 0.
        c.panel_side = static_cast<std::uint8_t>((c.panel_side + 1) & 3);
        minimap_clamp();
        panel_place();
        full_redraw();
        break;
    case 7:
        if (!pointer_hits.left_only || c.bscreen_active || c.exit_active) break;
        if (c.options_active) {
            c.options_active = 0;
            minimap_hide_restore();
        } else {
            c.options_active = 1;
            options_open();
            minimap_hide_save();
        }
        full_redraw();
        sfx_play(182, sfx_mode_player, 0, 0, p, nullptr);
        break;
    default: break;
    }
}

// Zero means no help text, so a right click on buttons 1 to 3 posts nothing.
constexpr std::int16_t button_help[invention_bar_buttons] = {help_remove, 0, 0, 0, help_overview, help_double,
                                                             help_side, help_options};

}  // namespace

const char* invention_parse_isize(const std::uint8_t* data, std::size_t size) {
    // 8 buttons of 4 values and 13 sizes, 2 bytes each: 64 + 26 = 90.
    if (size != invention_bar_layout_size) return "not the 90 bytes of the bar layout";
    ByteReader r(data, size);
    std::array<InventionBarButton, invention_bar_buttons> rects{};
    for (InventionBarButton& b : rects) {
        b.normal_x = r.i16();
        b.normal_y = r.i16();
        b.pressed_x = r.i16();
        b.pressed_y = r.i16();
    }
    InventionBarSizes s{};
    // The list follows the order of the values in the table, so moving an entry would load sizes
    // into the wrong fields.
    for (std::int16_t* f : {&s.slot_length, &s.button_length, &s.button_height, &s.icon_w, &s.icon_h, &s.meter_w,
                            &s.meter_h, &s.empty_x, &s.empty_y, &s.ready_x, &s.ready_y, &s.research_x, &s.research_y})
        *f = r.i16();
    // invention_bar_hit divides by both lengths, so zero must not reach the globals.
    if (s.slot_length < 1) return "slot length below 1";
    if (s.button_length < 1) return "button length below 1";
    invention_bar_rects = rects;
    invention_bar_sizes = s;
    return nullptr;
}

void invention_read_isize(std::FILE* file) {
    std::uint8_t* table = layout_table_bytes[static_cast<int>(LayoutTable::isize)].data();
    layout_read_exact(file, LayoutTable::isize, table);
    if (const char* why = invention_parse_isize(table, invention_bar_layout_size))
        win_fatal_exitf("Layout file %s: %s", data_path, why);
}

int invention_bar_hit(int rel_x, std::uint8_t player) {
    // Tested before dividing, because integer division rounds toward zero: -5 / 20 would give slot
    // 0.
    if (rel_x < 0) return -1;
    const InventionBarSizes& s = invention_bar_sizes;
    if (s.slot_length < 1 || s.button_length < 1) return -1;
    // With slots 20 long and buttons 10 long, the six slots end at 120: position 45 gives slot 2,
    // and 135 gives button 1, returned as 7.
    const int slots_end = invention_slot_count * s.slot_length;
    if (rel_x < slots_end) return rel_x / s.slot_length;
    int b = (rel_x - slots_end) / s.button_length;
    // The range tests come first so that the lookup stays inside the table. Positions past the
    // last button become none too.
    if (b >= invention_bar_buttons || player > 3 || !invention_bar_enabled[player][static_cast<std::size_t>(b)])
        b = invention_bar_button_none;
    return invention_slot_count + b;
}

void invention_bar_input() {
    const int pi = control_cur_player;
    if (pi < 0 || pi > 3 || !control_current) return;
    const auto p = static_cast<std::uint8_t>(pi);
    PlayerControl& c = *control_current;
    if (game_alt_mode == 1 || hand_held[p].kind != 0 || pending(p)) return;
    if (c.click_latch && !pointer_hits.over_panel) return;
    const bool left = pointer_hits.left_only != 0;
    const bool right = pointer_hits.right_only != 0 && msg_enabled[p];
    if (!left && !right) return;
    const int hit = invention_bar_hit(pointer_hits.rel_x, p);
    if (hit < 0) return;
    if (hit >= invention_slot_count) {
        const int b = hit - invention_slot_count;
        if (b >= invention_bar_buttons) return;
        if (right) {
            if (button_help[b]) msg_post(button_help[b], gesture_help, p);
        } else {
            press_button(c, b, p);
        }
        // Latched for left and right clicks alike, even where the button has no action.
        c.click_latch = 1;
        return;
    }
    InventionSlot* list = invention_slot_lists[p];
    if (!list) return;
    InventionSlot& slot = list[hit];
    const std::uint8_t kind = slot.kind;
    if (unit_carry_flag[p] && (kind == 31 || (kind >= 36 && kind <= 38))) return;
    if (slot.state != 1) return;
    if (right) {
        if (kind < invention_kind_count) msg_post(static_cast<std::int16_t>(help_kind_first + kind), gesture_help, p);
        // In debug mode a right click also steps the local player's slot to the next kind,
        // wrapping to 0 after the last, and makes it ready with its progress at the target.
        if (game_debug_mode && p == control_local_player) {
            slot.kind = static_cast<std::uint8_t>((kind + 1) % invention_kind_count);
            slot.ready = 1;
            slot.charge = 16;
            slot.progress = slot.target;
            panel_redraw_slots = 4;
        }
        return;
    }
    if (!level_player_present[p]) return;
    if (c.slot_remove_mode) {
        // invention_slot_remove works on globals, so the player's list is swapped in and the
        // former one put back afterwards. The selection is read before the call so that the
        // comparison below uses its value from before the removal.
        InventionSlot* kept = invention_slots_current;
        invention_slots_current = list;
        invention_remove_index = static_cast<std::uint8_t>(hit);
        const std::uint16_t before = c.selected_slot;
        invention_slot_remove();
        invention_slots_current = kept;
        c.inv_assign_kind = invention_last_assigned[p];
        sfx_play(4, sfx_mode_player, 0, 0, p, nullptr);
        if (before == hit) {
            c.selected_slot = slot_none;
            full_redraw();
        }
        // Removal mode ends after one slot.
        c.slot_remove_mode = 0;
        panel_redraw_slots = 4;
        return;
    }
    // Clicking an unready slot also drops whatever slot was selected before.
    if (!slot.ready) {
        sfx_play_error_for(p);
        c.selected_slot = slot_none;
        return;
    }
    if (c.selected_slot != hit) sfx_play(3, sfx_mode_player, 0, 0, p, nullptr);
    c.selected_slot = static_cast<std::uint16_t>(hit);
    c.tool = tool_none;
    panel_redraw_tools = 4;
    panel_redraw_slots = 4;
}
