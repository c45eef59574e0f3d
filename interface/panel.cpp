#include "interface/panel.h"

#include "interface/control.h"
#include "platform/bytes.h"
#include "platform/data.h"
#include "platform/win.h"
#include "world/session.h"
#include "platform/screen.h"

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

void panel_read_layout(std::FILE* file) {
    std::uint8_t* table = layout_table_bytes[static_cast<int>(LayoutTable::psize)].data();
    layout_read_exact(file, LayoutTable::psize, table);
    ByteReader r(table, layout_tables[static_cast<int>(LayoutTable::psize)].size);
    for (PanelDock& d : panel_dock_rects) {
        d.x = r.i16();
        d.y = r.i16();
        d.w = r.i16();
        d.h = r.i16();
        // The rectangles place fills and boxes on the screen: they must lie on it.
        if (d.x < 0 || d.y < 0 || d.w < 0 || d.h < 0 || d.x + d.w > 640 || d.y + d.h > 480)
            win_fatal_exitf("Layout file %s: dock rectangle (%d, %d, %d, %d) is off the screen", data_path, d.x, d.y,
                            d.w, d.h);
    }
}

int panel_rect_dirty(int x0, int y0, int x1, int y1) {
    if (game_frame_counter == 0) return 1;
    const PointerRect& p = gfx_pointer_rects[1 - (game_frame_total & 1)];
    // Compared unsigned, as the rectangles are kept.
    const auto u = [](int v) { return static_cast<std::uint16_t>(v); };
    return p.right >= u(x0) && p.left <= u(x1) && p.bottom >= u(y0) && p.top <= u(y1) ? 1 : 0;
}
