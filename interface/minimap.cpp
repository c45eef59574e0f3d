#include "interface/minimap.h"

#include <algorithm>

#include "interface/control.h"
#include "interface/panel.h"
#include "platform/dd.h"

std::int16_t minimap_frame_w = 0;
std::int16_t minimap_frame_h = 0;

void minimap_resize(int w, int h) {
    control_current->overview_w = static_cast<std::int16_t>(std::clamp(w, 20, 320));
    control_current->overview_h = static_cast<std::int16_t>(std::clamp(h, 20, 240));
}

void minimap_clamp() {
    PlayerControl& c = *control_current;
    const int k = dd_display_mode == 1 ? 1 : 2;
    const int mx = k + minimap_frame_w / 2, my = k + minimap_frame_h / 2;
    const int side = c.panel_side & 3;
    const int left = side == 3 ? panel_dock_rects[3].w : 0;
    const int right = dd_screen_width - (side == 1 ? panel_dock_rects[1].w : 0);
    const int top = side == 0 ? panel_dock_rects[0].h : 0;
    const int bottom = view_area_height - (side == 2 ? panel_dock_rects[2].h : 0);
    int x = c.overview_x, y = c.overview_y;
    const int w = c.overview_w, h = c.overview_h;
    bool moved = false;
    if (left >= x - mx) { x = left + mx + 1; moved = true; }
    if (x + w + mx >= right) { x = right - (mx + w) - 1; moved = true; }
    if (top >= y - my) { y = top + my + 1; moved = true; }
    if (y + h + my >= bottom) { y = bottom - (my + h) - 1; moved = true; panel_redraw_slots = 4; }
    if (moved) panel_redraw_tools = 4;
    c.overview_x = static_cast<std::int16_t>(x);
    c.overview_y = static_cast<std::int16_t>(y);
}

// The options panel's hiding of the overview window comes with that panel.
void minimap_hide_save() {}
void minimap_hide_restore() {}
