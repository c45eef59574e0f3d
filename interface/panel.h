// Control panel: where it is docked and the counters that make its parts draw.
#pragma once

#include <cstdint>
#include <cstdio>

struct PanelRect {
    std::int16_t x0, y0, x1, y1;
};
struct PanelDock {
    std::int16_t x, y, w, h;
};

// Frames left to draw the control panel, the invention bar, and everything.
extern std::uint8_t panel_redraw_tools;
extern std::uint8_t panel_redraw_slots;
extern std::uint8_t panel_full_redraw;
// The dock rectangles by panel side 0..3 (top, right, bottom, left), from the
// panel layout of the screen size in use.
extern PanelDock panel_dock_rects[4];
// The control panel's screen rectangle.
extern PanelRect panel_rect;

// The tool each of the keys '1'..'8' selects.
constexpr std::uint8_t panel_tool_keys[8] = {0, 1, 2, 3, 4, 6, 11, 5};

// Places the panel at the dock rectangle of the local row's side and asks for
// both parts to be drawn.
void panel_place();

// Layout reader of the panel layout file ("PSIZE320"/"PSIZE640"): checks the
// table's size, keeps its bytes with the other layout tables and takes the dock
// rectangles from it.
void panel_read_layout(std::FILE* file);

// 1 when the frame counter is 0 (everything is drawn), or when the rectangle
// overlaps where the pointer was drawn in the buffer being drawn.
int panel_rect_dirty(int x0, int y0, int x1, int y1);
