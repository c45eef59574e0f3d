#include "interface/panel.h"

#include "interface/control.h"

std::uint8_t panel_redraw_tools = 0;
std::uint8_t panel_redraw_slots = 0;
std::uint8_t panel_full_redraw = 0;
PanelDock panel_dock_rects[4];
PanelRect panel_rect;

void panel_place() {
    const std::uint8_t side = control_table[control_local_player].panel_side & 3;
    const PanelDock& d = panel_dock_rects[side];
    panel_rect = {d.x, d.y, static_cast<std::int16_t>(d.x + d.w), static_cast<std::int16_t>(d.y + d.h)};
    panel_redraw_tools = 4;
    panel_redraw_slots = 4;
}
