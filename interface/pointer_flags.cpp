// The pointer context: what the pointer of the processed row is over, worked
// out every frame before the play field takes a click.
#include "interface/pointer.h"

#include <cstddef>

#include "interface/control.h"
#include "interface/hand.h"
#include "interface/minimap.h"
#include "interface/options.h"
#include "interface/panel.h"
#include "platform/bytes.h"
#include "platform/screen.h"

namespace {

std::int16_t layout_value(LayoutTable table, std::size_t offset) {
    return bytes_get_i16(layout_table_bytes[static_cast<std::size_t>(table)], offset);
}

// Makes rel the pointer's offset from the rectangle's origin when it lies
// inside; else (-1, -1). True when inside.
bool relative_to(const ScreenBox& r, int x, int y) {
    if (pointer_rect_holds(r, x, y)) {
        pointer_hits.rel_x = static_cast<std::int16_t>(x - r.x);
        pointer_hits.rel_y = static_cast<std::int16_t>(y - r.y);
        return true;
    }
    pointer_hits.rel_x = -1;
    pointer_hits.rel_y = -1;
    return false;
}

}  // namespace

bool pointer_rect_holds(const ScreenBox& r, int x, int y) {
    return r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h;
}

ScreenBox pointer_options_rect() {
    const auto& g = options_layout.geometry;
    return {g[options_geo::x], g[options_geo::y], g[options_geo::width], g[options_geo::height]};
}

ScreenBox pointer_exit_rect() {
    // The panel's position leads the exit panel's layout; its background size
    // follows the 40 bytes of positions.
    return {layout_value(LayoutTable::tsize, 0), layout_value(LayoutTable::tsize, 2),
            layout_value(LayoutTable::tsize, 40), layout_value(LayoutTable::tsize, 42)};
}

ScreenBox pointer_bscreen_rect() {
    // Table 1 of the building-screen layout starts with the screen's origin,
    // table 2 (40 bytes on) with its size.
    return {layout_value(LayoutTable::hsize, 0), layout_value(LayoutTable::hsize, 2),
            layout_value(LayoutTable::hsize, 40), layout_value(LayoutTable::hsize, 42)};
}

bool pointer_overview_may_take() {
    const PlayerControl& c = *control_current;
    return c.overview_active == 1 && hand_held[control_cur_player & 3].kind == 0 && c.class_active == 0 &&
           (c.order_active == 0 || c.order_end_x != -1);
}

void pointer_update_flags() {
    PlayerControl& c = *control_current;
    PointerContext& h = pointer_hits;
    const int p = control_cur_player & 3;
    const bool hand_empty = hand_held[p].kind == 0;
    const int x = c.pointer_x, y = c.pointer_y;
    // 1., 2.
    h.over_panel = h.in_bar = h.over_overview = 0;
    h.on_exit = h.on_options = h.on_bscreen = h.on_type = h.on_invscreen = 0;
    h.steering = h.order_rect = h.class_rect = 0;
    h.left_only = c.buttons == 1;
    h.right_only = c.buttons == 2;
    h.no_button = c.buttons == 0;
    // 3. The overview window's input; it sets over_overview when it takes
    // the pointer.
    if (pointer_overview_may_take()) minimap_input();
    // 4.
    if (c.options_active == 1) {
        h.on_options = 1;
        relative_to(pointer_options_rect(), x, y);
    }
    // 5.
    const PanelDock& dock = panel_dock_rects[c.panel_side & 3];
    const ScreenBox panel{dock.x, dock.y, dock.w, dock.h};
    h.order_rect = c.order_active ? 1 : 0;
    h.class_rect = c.class_active ? 1 : 0;
    // 6. The invention bar's strip, under the bottom dock position.
    const PanelDock& bottom = panel_dock_rects[2];
    const int bar_top = bottom.y + bottom.h;
    if (y >= bar_top) {
        if (hand_empty && !c.overview_moving && !c.overview_jump) {
            h.rel_y = static_cast<std::int16_t>(y - bar_top);
            h.rel_x = static_cast<std::int16_t>(x);
            h.in_bar = 1;
        }
        return;
    }
    // 7.
    if (c.exit_active == 1) {
        h.on_exit = 1;
        if (relative_to(pointer_exit_rect(), x, y)) return;
    }
    // 8.
    if (c.bscreen_active == 1) {
        h.on_bscreen = 1;
        h.on_type = c.type_active;
        h.on_invscreen = c.invscreen_active;
        if (relative_to(pointer_bscreen_rect(), x, y)) return;
    }
    // 9.
    if (c.steer_active == 1) {
        h.steering = 1;
        return;
    }
    // 10.
    if (hand_empty && pointer_rect_holds(panel, x, y)) {
        h.over_panel = 1;
        h.rel_x = static_cast<std::int16_t>(x - panel.x);
        h.rel_y = static_cast<std::int16_t>(y - panel.y);
    }
}
