/*
 * Holds the four player rows with the pointer and index that pick the current one, and turns a row
 * into its stored bytes and back. Reader and writer both walk the row through control_fields, so
 * the two cannot disagree about field order. The world's view of a team's pointer and order
 * rectangle is served separately, from the row itself or from a copy, depending on the edition.
 */
#include "interface/control.h"

#include <type_traits>

PlayerControl control_table[control_rows] = {};
// Starts on row 0, in step with control_cur_player; code that moves one must move the other, since
// callers use the pointer for the row and the index for per-player tables.
PlayerControl* control_current = &control_table[0];
std::int8_t control_cur_player = 0;
std::int8_t control_local_player = 0;
std::array<ControlWorldView, control_rows> control_world{};

void control_world_reset() { control_world.fill(ControlWorldView{}); }

ControlWorldView control_world_view(int team) {
    // A team outside 0..3 gets an all-zero view instead of a read past the table.
    if (team < 0 || team >= control_rows) return ControlWorldView{};
#if POG_EDITION_SOLO
    const PlayerControl& c = control_table[team];
    return {c.map_x, c.map_y, c.order_x1, c.order_y1, c.order_x2, c.order_y2};
#else
    return control_world[static_cast<std::size_t>(team)];
#endif
}

namespace {

// Visits every field of a row in stored order; the one definition of the
// stored form, shared by the reader and the writer.
template <class Row, class F>
void control_fields(Row& c, F&& f) {
    // The order here is the file format: 55 two-byte fields, then 36 single bytes, 146 in all.
    // Moving, adding or dropping a call shifts what follows in saved games.
    f(c.view_x); f(c.view_y); f(c.pointer_x); f(c.pointer_y); f(c.zoom); f(c.reserved_10);
    f(c.order_end_x); f(c.order_end_y); f(c.order_start_x); f(c.order_start_y);
    f(c.order_x1); f(c.order_y1); f(c.order_x2); f(c.order_y2);
    f(c.class_end_x); f(c.class_end_y); f(c.class_start_x); f(c.class_start_y);
    f(c.class_x1); f(c.class_y1); f(c.class_x2); f(c.class_y2);
    f(c.reserved_44[0]); f(c.reserved_44[1]); f(c.reserved_48[0]); f(c.reserved_48[1]);
    f(c.mouse_dx); f(c.mouse_dy); f(c.map_x); f(c.map_y); f(c.buttons);
    f(c.overview_x); f(c.overview_y); f(c.overview_w); f(c.overview_h);
    f(c.overview_grab_dx); f(c.overview_grab_dy); f(c.overview_cell_x); f(c.overview_cell_y);
    f(c.tooltip_request); f(c.tooltip_text); f(c.tooltip_time); f(c.tooltip_duration);
    f(c.reserved_86); f(c.tooltip_top_up); f(c.tooltip_top_up_half); f(c.reserved_92);
    f(c.view_w); f(c.view_h); f(c.bscreen_repeat); f(c.reserved_100); f(c.exit_repeat);
    f(c.selected_slot); f(c.hand_cooldown); f(c.reserved_108);
    f(c.order_active); f(c.class_active); f(c.overview_moving); f(c.overview_jump);
    f(c.overview_resizing); f(c.cell_marker); f(c.reserved_116);
    f(c.bscreen_active); f(c.bscreen_guard); f(c.exit_active); f(c.exit_guard);
    f(c.type_active); f(c.type_guard); f(c.invscreen_active); f(c.invscreen_guard);
    f(c.steer_active); f(c.steer_guard); f(c.overview_active); f(c.overview_guard);
    f(c.steer_kind); f(c.panel_mode); f(c.panel_side); f(c.tool); f(c.click_latch);
    f(c.cursor); f(c.inv_assign_kind); f(c.reserved_136); f(c.press_repeat);
    f(c.bscreen_anim); f(c.exit_press_repeat); f(c.exit_bob); f(c.slot_remove_mode);
    f(c.hand_cooling); f(c.options_active); f(c.options_guard); f(c.reserved_145);
}

}  // namespace

bool control_read(ByteReader& r, PlayerControl& c) {
    if (r.remaining() < control_stored_size) {
        r.skip(control_stored_size);  // fails the reader
        return false;
    }
    // Filled aside and copied to c at the end, so a failed read leaves the caller's row as it was.
    PlayerControl row{};
    control_fields(row, [&r](auto& field) {
        using T = std::remove_reference_t<decltype(field)>;
        // The field's size picks the read, and the cast restores the sign: stored 0xFFFF becomes
        // -1 in a signed field.
        if constexpr (sizeof(T) == 1) field = static_cast<T>(r.u8());
        else field = static_cast<T>(r.u16());
    });
    if (!r.ok()) return false;
    c = row;
    return true;
}

void control_write(ByteWriter& w, const PlayerControl& c) {
    control_fields(c, [&w](const auto& field) {
        using T = std::remove_cvref_t<decltype(field)>;
        if constexpr (sizeof(T) == 1) w.u8(static_cast<std::uint8_t>(field));
        else w.u16(static_cast<std::uint16_t>(field));
    });
}
