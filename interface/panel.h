// Control panel: where it is docked, its layout per screen size ("PSIZE320"
// / "PSIZE640") and the general layout ("GEN320" / "GEN640"), the counters
// that make its parts draw, its drawing and its clicks, and the invention bar
// drawn under the play area.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct Image;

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
// Which page panel_sheet holds, so that a page is loaded only when another one
// (or another size) is wanted: 1, 2 the building screen, 3, 4 the options
// panel, 5, 6 the exit panel (small, large); 0 none known.
extern std::uint8_t panel_sheet_kind;

// The tool each of the keys '1'..'8' selects.
constexpr std::uint8_t panel_tool_keys[8] = {0, 1, 2, 3, 4, 6, 11, 5};

// One piece of the panel frame, relative to the dock origin; w = 0 is no piece.
struct PanelPiece {
    std::int16_t dx, dy, w, h, src_x, src_y;
};
// A picture in the panel sheet.
struct PanelImage {
    std::int16_t w, h, src_x, src_y;
};
struct PanelPoint {
    std::int16_t dx, dy;
};
// One bar, relative to the dock origin.
struct PanelBar {
    std::int16_t dx, dy, cap_src_x, cap_src_y, end_x, fill_x, fill_y, fill_src_x, fill_src_y;
};
// The pieces every bar is made of.
struct PanelBarPieces {
    std::int16_t cap_w, cap_h, segment_w, segment_h, segment_src_x, segment_src_y;
    std::int16_t right_w, right_h, right_src_x, right_src_y, fill_h;
};
// The panel layout as stored, by orientation 0 (top, bottom) and 1 (right, left).
struct PanelLayout {
    std::array<PanelDock, 4> docks;
    std::array<std::array<PanelPiece, 10>, 2> frame;
    std::array<PanelImage, 8> tool_selected;  // in key order
    std::array<PanelImage, 8> tool_normal;
    std::array<std::array<PanelPoint, 8>, 2> tool_positions;
    std::array<std::array<PanelBar, 4>, 2> bars;
    PanelBarPieces bar;
    // The overview window's frame pieces: eight source corners (top-left, top,
    // top-right, left, right, bottom-left, bottom, bottom-right), then w, h.
    std::array<std::int16_t, 18> overview;
};
extern PanelLayout panel_layout;
constexpr std::size_t panel_layout_size = 666;

// The general layout: the pointer's frame size, where the time of a timed
// challenge is printed, and the disabled invention-bar button's picture.
struct PanelGeneralLayout {
    std::int16_t cursor_w, cursor_h, time_dx, time_dy, disabled_src_x, disabled_src_y;
};
extern PanelGeneralLayout panel_general_layout;
constexpr std::size_t panel_general_layout_size = 12;

// Sizes of the sheets the layouts point into, by display mode 1 or 2.
struct PanelSheetSize {
    std::uint16_t width, height;
};
constexpr PanelSheetSize panel_pieces_sheet[2] = {{160, 152}, {320, 304}};
constexpr PanelSheetSize panel_cursor_frames[2] = {{16, 208}, {32, 416}};
constexpr PanelSheetSize panel_screen_size[2] = {{320, 240}, {640, 480}};

// Checks a panel layout for screen size index big (0 small, 1 large): dock
// rectangles on the screen, every picture and piece inside the panel sheet,
// sizes not negative and a bar segment width above 0. Returns null and takes
// the layout, or the reason and leaves the layout as it was.
const char* panel_parse_layout(const std::uint8_t* data, std::size_t size, int big);
// Layout reader of the panel layout file: the table's bytes, checked; a bad
// table is fatal, naming the file.
void panel_read_layout(std::FILE* file);
// The same for the general layout: a pointer frame above 0 that fits its
// sheet, the time on the screen, the disabled button's corner in the sheet.
const char* panel_parse_general_layout(const std::uint8_t* data, std::size_t size, int big);
void panel_read_general_layout(std::FILE* file);

// Places the panel at the dock rectangle of the local row's side and asks for
// both parts to be drawn.
void panel_place();

// 1 when the frame counter is 0 (everything is drawn), or when the rectangle
// overlaps where the pointer was drawn in the buffer being drawn.
int panel_rect_dirty(int x0, int y0, int x1, int y1);

// Fill lengths of the bars' comparison view (the four teams' creature counts)
// and whether it is shown on the next draw.
extern std::array<std::uint32_t, 4> panel_counters_compare;
extern std::uint8_t panel_compare_shown;

// The control panel of the local player: frame, tool buttons, bars and the
// time left, while its redraw counter runs.
void panel_draw();
// The invention bar of the local player: its eight buttons and six slots.
void panel_draw_frame();
// A click on the control panel by the player of control_current.
void panel_click();

// Holds the back buffer locked for the blits of one drawing (each blit would
// lock it on its own): a no-op unless blits to the screen lock.
struct PanelScreenLock {
    bool held;
    PanelScreenLock();
    ~PanelScreenLock();
    PanelScreenLock(const PanelScreenLock&) = delete;
    PanelScreenLock& operator=(const PanelScreenLock&) = delete;
};

// Copies a rectangle of a sheet to screen position (x, y) of the current view,
// clipped to the screen; a rectangle that does not lie wholly in its sheet is
// not drawn.
void panel_blit(Image* sheet, int src_x, int src_y, int w, int h, int x, int y, bool opaque);
