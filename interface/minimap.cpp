/*
 * Keeps a small overview of the level in a movable, resizable window with a frame and five zoom
 * steps. minimap_load creates the images and fills the atlas, minimap_draw copies the rendered
 * part and its frame to the screen, and minimap_input turns the pointer into zooming, moving,
 * resizing or a jump of the main view. The window's place, size and drag flags live in the current
 * player's PlayerControl, and the zoom and images are shared by all players. Zoom 0 means that
 * nothing is loaded and keeps drawing and input idle. In the single-player edition drawing and
 * input return at once.
 */
#include "interface/minimap.h"

#include <algorithm>
#include <cstdio>

#include "creatures/research.h"
#include "interface/control.h"
#include "interface/panel.h"
#include "interface/pointer.h"
#include "platform/bytes.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/screen.h"
#include "platform/win.h"
#include "world/level.h"

// Frame piece size as read by frame_layout. minimap_clamp uses it for the margin around the
// window.
std::int16_t minimap_frame_w = 0;
std::int16_t minimap_frame_h = 0;
// 0 until an atlas is loaded, then 1 to 5. It is also the width and height in pixels of one map
// cell in the overview.
std::uint8_t minimap_zoom = 0;
// Side of a square frame piece on screen and of the corner grips: 8 in display mode 1, otherwise
// 16.
std::uint8_t minimap_handle = 16;
// Size in pixels of the part of the map in view. It can be smaller than the window when the map is
// small.
std::int16_t minimap_shown_w = 0;
std::int16_t minimap_shown_h = 0;
// The window's active flag for each of the four players, kept between minimap_hide_save and
// minimap_hide_restore.
std::array<std::uint8_t, 4> minimap_saved{};
Image* minimap_markers = nullptr;
Image* minimap_atlas = nullptr;
Image* minimap_surface = nullptr;
// Goes up whenever the atlas is created, refilled or freed, so a change in it shows that the
// pixels are no longer the same.
std::uint32_t minimap_atlas_serial = 0;

namespace {

// Where the overview frame's pieces lie in the panel pieces sheet: eight
// {x, y} source positions (top-left, top, top-right, left, right, bottom-left,
// bottom, bottom-right), then the piece width and height.
constexpr std::size_t frame_table_offset = 630;

// Piece k has its x at pos[2k] and its y at pos[2k + 1].
struct FrameLayout {
    std::array<std::int16_t, 16> pos;
    std::int16_t w, h;
};

// Reads sixteen positions of two bytes, so the width follows 32 bytes after the table's start and
// the height 34 bytes after it. It also stores both sizes in minimap_frame_w and minimap_frame_h,
// and minimap_clamp calls it for that alone.
FrameLayout frame_layout() {
    const auto& psize = layout_table_bytes[static_cast<std::size_t>(LayoutTable::psize)];
    FrameLayout f{};
    for (std::size_t i = 0; i < f.pos.size(); ++i) f.pos[i] = bytes_get_i16(psize, frame_table_offset + 2 * i);
    f.w = bytes_get_i16(psize, frame_table_offset + 32);
    f.h = bytes_get_i16(psize, frame_table_offset + 34);
    minimap_frame_w = f.w;
    minimap_frame_h = f.h;
    return f;
}

std::uint8_t handle_for_mode() { return dd_display_mode == 1 ? 8 : 16; }

// Reads a data file that must be exactly bytes long into buffer.
void load_exact(const char* name, std::uint8_t* buffer, std::uint32_t bytes) {
    std::uint32_t got = 0;
    data_load_file_into(name, &got, buffer, bytes);
    // A file of the wrong length ends the program here, before its pixels are used.
    if (got != bytes) win_fatal_exitf("Data file %s holds %u bytes, %u expected", name, got, bytes);
}

#if !POG_EDITION_SOLO
// A screen-fixed rectangle of the current row: its screen position in world
// terms for the clip.
void place_on_screen(int x, int y, int w, int h) {
    gfx_blit.world_x = static_cast<std::int16_t>(control_current->view_x + x);
    gfx_blit.world_y = static_cast<std::int16_t>(control_current->view_y + y);
    gfx_blit.width = static_cast<std::uint16_t>(w);
    gfx_blit.height = static_cast<std::uint16_t>(h);
}

void fill_band(int x, int y, int w, int h, std::uint8_t colour) {
    // Callers pass differences that can be zero or less. A width of -1 would otherwise become
    // 65535 in the unsigned blit field.
    if (w <= 0 || h <= 0) return;
    place_on_screen(x, y, w, h);
    gfx_blit.colour = colour;
    if (gfx_clip_blit()) gfx_fill_rect();
}
#endif

}  // namespace

// ---------------------------------------------------------------- images

void minimap_mark_atlas(std::uint8_t* pixels, std::size_t size) {
    // Colours 0 to 9 stay as they are and higher ones get the top bit: 10 becomes 138, while 130
    // keeps its value. Running it twice changes nothing more.
    for (std::size_t i = 0; i < size; ++i)
        if (pixels[i] > 9) pixels[i] = static_cast<std::uint8_t>(pixels[i] | 0x80);
}

void minimap_load() {
    char name[16];
    std::snprintf(name, sizeof name, "LEV%uSHD", static_cast<unsigned>(level_graphics_set));
    minimap_markers = gfx_image_create(256, 8, 8, nullptr);
    load_exact(name, minimap_markers->pixels, minimap_marker_bytes);
    // Zero makes the minimap_set_zoom(1) at the end count as a change. If 1 were left over from
    // before, that call would return without filling the new atlas.
    minimap_zoom = 0;
    // A pool without room for the atlas ends the program through the fatal
    // path with a message naming the request.
    minimap_atlas = gfx_image_create(minimap_atlas_w, minimap_atlas_h, 8, nullptr);
    ++minimap_atlas_serial;
    minimap_surface = gfx_image_create(minimap_surface_w, minimap_surface_h, 8, nullptr);
    minimap_handle = handle_for_mode();
    // The frame pieces must lie in the panel pieces sheet of this size.
    const FrameLayout f = frame_layout();
    // Checks all eight pieces at the current grip size, so a layout that doesn't match the sheet
    // ends the program with the piece and its position named.
    if (panel_cursor_sheet) {
        const int s = minimap_handle;
        for (std::size_t i = 0; i < 8; ++i) {
            const int x = f.pos[2 * i], y = f.pos[2 * i + 1];
            if (x < 0 || y < 0 || x + s > panel_cursor_sheet->width || y + s > panel_cursor_sheet->height)
                win_fatal_exitf("Layout file PSIZE%s: overview frame piece %u at (%d, %d) lies outside the panel "
                                "pieces",
                                dd_display_mode == 1 ? "320" : "640", static_cast<unsigned>(i), x, y);
        }
    }
    minimap_set_zoom(1);
}

// Zoom goes to 0 along with the images, so drawing and input stay idle until the next load.
void minimap_free() {
    gfx_image_free(&minimap_markers);
    gfx_image_free(&minimap_atlas);
    gfx_image_free(&minimap_surface);
    minimap_zoom = 0;
    ++minimap_atlas_serial;
}

// Ignores a zoom outside 1 to 5, the present zoom, and a call made before the atlas exists.
// Otherwise the atlas is overwritten in place: graphics set 2 at zoom 3 reads LEV2PXC3.
void minimap_set_zoom(int z) {
    if (z < 1 || z > 5 || z == minimap_zoom || !minimap_atlas) return;
    minimap_zoom = static_cast<std::uint8_t>(z);
    char name[16];
    std::snprintf(name, sizeof name, "LEV%uPXC%d", static_cast<unsigned>(level_graphics_set), z);
    const std::uint32_t bytes = minimap_atlas_bytes(z);
    load_exact(name, minimap_atlas->pixels, bytes);
    // Marks just the bytes this zoom loaded, and only after the load, which brings the colours in
    // unmarked.
    minimap_mark_atlas(minimap_atlas->pixels, bytes);
    ++minimap_atlas_serial;
}

// ---------------------------------------------------------------- window

void minimap_resize(int w, int h) {
    // The window stays within 20 to 320 by 20 to 240 pixels, whatever the drag asks for.
    control_current->overview_w = static_cast<std::int16_t>(std::clamp(w, 20, 320));
    control_current->overview_h = static_cast<std::int16_t>(std::clamp(h, 20, 240));
}

// Pushes the window back between the screen edges and the docked panel, leaving room for its
// frame. It changes the position but not the size.
void minimap_clamp() {
    frame_layout();
    PlayerControl& c = *control_current;
    const int k = dd_display_mode == 1 ? 1 : 2;
    // Half a frame piece plus a small gap. A piece width of 16 outside display mode 1 gives 2 + 8
    // = 10.
    const int mx = k + minimap_frame_w / 2, my = k + minimap_frame_h / 2;
    const int side = c.panel_side & 3;
    // panel_side says where the panel is docked: 0 top, 1 right, 2 bottom, 3 left. Only that side
    // gives up space.
    const int left = side == 3 ? panel_dock_rects[3].w : 0;
    const int right = dd_screen_width - (side == 1 ? panel_dock_rects[1].w : 0);
    const int top = side == 0 ? panel_dock_rects[0].h : 0;
    const int bottom = view_area_height - (side == 2 ? panel_dock_rects[2].h : 0);
    int x = c.overview_x, y = c.overview_y;
    const int w = c.overview_w, h = c.overview_h;
    bool moved = false;
    // With left = 0, mx = 10 and x = 5 the window moves to 11, the first place that passes the
    // test. The right edge is tested after the left one, so it wins if the window can't satisfy
    // both, and the bottom wins over the top likewise.
    if (left >= x - mx) { x = left + mx + 1; moved = true; }
    if (x + w + mx >= right) { x = right - (mx + w) - 1; moved = true; }
    if (top >= y - my) { y = top + my + 1; moved = true; }
    if (y + h + my >= bottom) { y = bottom - (my + h) - 1; moved = true; panel_redraw_slots = 4; }
    if (moved) panel_redraw_tools = 4;
    c.overview_x = static_cast<std::int16_t>(x);
    c.overview_y = static_cast<std::int16_t>(y);
}

void minimap_hide_save() {
    PlayerControl& c = *control_current;
    // A second save before the restore would record the window as closed, so the two calls have to
    // come in pairs for a player.
    minimap_saved[static_cast<std::size_t>(control_cur_player & 3)] = c.overview_active;
    c.overview_active = 0;
    panel_full_redraw = 2;
    panel_redraw_slots = 4;
}

void minimap_hide_restore() {
    control_current->overview_active = minimap_saved[static_cast<std::size_t>(control_cur_player & 3)];
    panel_redraw_slots = 4;
}

// Works out how much of the map fits and which cell stands at its top left. It reads the main view
// and the window size, so it has to run again after either changes.
void minimap_shown_part() {
    PlayerControl& c = *control_current;
    // Zoom 0 is treated as 1, since the divisions below need a value above zero.
    const int z = minimap_zoom ? minimap_zoom : 1;
    // Never more than the surface holds, whatever the window's size.
    minimap_shown_w = static_cast<std::int16_t>(std::min({map_width * z, static_cast<int>(c.overview_w), 320}));
    minimap_shown_h = static_cast<std::int16_t>(std::min({map_height * z, static_cast<int>(c.overview_h), 304}));
    minimap_shown_w = std::max<std::int16_t>(minimap_shown_w, 0);
    minimap_shown_h = std::max<std::int16_t>(minimap_shown_h, 0);
    const int cols = minimap_shown_w / z, rows = minimap_shown_h / z;
    // Centres the overview on the main view. With the view at cell 50 and 20 cells wide, and 60
    // columns shown, the first column is 50 - (60 - 20) / 2 = 30.
    const int cx = c.view_x / 16 - (cols - c.view_w / 16) / 2;
    const int cy = c.view_y / 16 - (rows - c.view_h / 16) / 2;
    // Held so that the shown columns end at the map's edge at the latest. The rows follow the same
    // rule.
    c.overview_cell_x = static_cast<std::int16_t>(std::min(std::max(cx, 0), std::max(map_width - cols, 0)));
    c.overview_cell_y = static_cast<std::int16_t>(std::min(std::max(cy, 0), std::max(map_height - rows, 0)));
}

// ---------------------------------------------------------------- drawing

void minimap_draw() {
#if POG_EDITION_SOLO
    // The single-player edition draws the window once its own picture of the
    // level is there; until then it shows nothing rather than an empty box.
    return;
#else
    if (!minimap_surface || !minimap_atlas || minimap_zoom == 0 || !gfx_screen) return;
    // The blit parameters are shared with other drawing code. They are put back once after
    // minimap_render and again at the end.
    const BlitParams saved = gfx_blit;
    const PlayerControl& c = *control_current;
    minimap_shown_part();
    minimap_render();
    gfx_blit = saved;
    gfx_blit.destination = gfx_screen;
    gfx_blit.destination_stride = gfx_screen->width;
    const int s = minimap_handle = handle_for_mode();
    const int x = c.overview_x, y = c.overview_y, w = c.overview_w, h = c.overview_h;
    // Every blit below locks the screen; one lock around them all makes those
    // only count.
    const bool lock = gfx_blit_locks();
    if (lock) dd_lock_surface();

    // The frame.
    if (Image* sheet = panel_cursor_sheet) {
        const FrameLayout f = frame_layout();
        const auto piece = [&](int k, int px, int py) {
            const int sx = f.pos[static_cast<std::size_t>(2 * k)], sy = f.pos[static_cast<std::size_t>(2 * k + 1)];
            // A piece outside the sheet is left out, so the blit doesn't read beyond the image.
            if (sx < 0 || sy < 0 || sx + s > sheet->width || sy + s > sheet->height) return;
            gfx_blit.source = sheet;
            gfx_blit.source_stride = sheet->width;
            gfx_blit.source_x = static_cast<std::int16_t>(sx);
            gfx_blit.source_y = static_cast<std::int16_t>(sy);
            place_on_screen(px, py, s, s);
            if (gfx_clip_blit()) gfx_blit_masked();
        };
        piece(0, x - s, y - s);
        piece(2, x + w, y - s);
        piece(5, x - s, y + h);
        piece(7, x + w, y + h);
        // Steps along the edge in whole pieces, then sets a last one flush with the corner. For w
        // = 40 and s = 16 the pieces stand at 0, 16 and 24, the last overlapping its neighbour
        // instead of running over.
        for (int o = 0; o < w - s; o += s) {
            piece(1, x + o, y - s);
            piece(6, x + o, y + h);
        }
        piece(1, x + w - s, y - s);
        piece(6, x + w - s, y + h);
        for (int o = 0; o < h - s; o += s) {
            piece(3, x - s, y + o);
            piece(4, x + w, y + o);
        }
        piece(3, x - s, y + h - s);
        piece(4, x + w, y + h - s);
    }

    // The shown part, centred, and the bands beside it.
    const int sw = minimap_shown_w, sh = minimap_shown_h;
    // For an odd remainder the left band is the narrower one: w = 100 and sw = 61 give bx = 19 and
    // 20 on the right.
    const int bx = (w - sw) / 2, by = (h - sh) / 2;
    if (sw > 0 && sh > 0) {
        gfx_blit.source = minimap_surface;
        gfx_blit.source_stride = minimap_surface->width;
        gfx_blit.source_x = 0;
        gfx_blit.source_y = 0;
        place_on_screen(x + bx, y + by, sw, sh);
        if (gfx_clip_blit()) gfx_blit_opaque();
    }
    const int z = minimap_zoom;
    // A tile takes z * z bytes in the atlas, so this is the first pixel of the fill tile at the
    // present zoom.
    const std::uint8_t fill = minimap_atlas->pixels[static_cast<std::size_t>(minimap_code_fill * z * z)];
    // The side bands take the full height, and the two below them just the shown width, so the
    // four don't overlap.
    fill_band(x, y, bx, h, fill);
    fill_band(x + bx + sw, y, w - sw - bx, h, fill);
    fill_band(x + bx, y, sw, by, fill);
    fill_band(x + bx, y + by + sh, sw, h - sh - by, fill);
    if (lock) dd_unlock_surface();
    gfx_blit = saved;
#endif
}

// ---------------------------------------------------------------- input

void minimap_input() {
    // The single-player edition's window is not drawn yet: it takes no pointer.
    if (POG_EDITION_SOLO) return;
    if (!invention_bar_enabled[static_cast<std::size_t>(control_local_player & 3)][4] || minimap_zoom == 0) return;
    PlayerControl& c = *control_current;
    const int s = minimap_handle = handle_for_mode();
    const bool left = c.buttons == 1;
    // 1. A drag lasts while the left button alone is down.
    pointer_hits.over_overview = 1;
    // Any other button state ends all three drags, including the left button together with another
    // one.
    if (!left) c.overview_moving = c.overview_resizing = c.overview_jump = 0;
    const int px = c.pointer_x, py = c.pointer_y;
    // 2. What the pointer is over starts a drag.
    if (!c.overview_moving && !c.overview_resizing && !c.overview_jump) {
        // During a drag the flag stays 1 even if the pointer leaves the window. Without one it
        // depends on the tests below.
        pointer_hits.over_overview = 0;
        const int x = c.overview_x, y = c.overview_y, w = c.overview_w, h = c.overview_h;
        const auto in = [px, py](int x0, int x1, int y0, int y1) { return px >= x0 && px <= x1 && py >= y0 && py <= y1; };
        // The bottom-left corner steps the zoom. The latch allows one step per press, and zoom 5
        // wraps to 1 through 5 % 5 + 1.
        if (in(x - s, x - 1, y + h, y + h + s - 1)) {
            if (c.click_latch == 0 && left) {
                minimap_set_zoom(minimap_zoom % 5 + 1);
                c.click_latch = 1;
            }
            c.cursor = 16;
            pointer_hits.over_overview = 1;
            return;
        }
        if (in(x, x + w - 1, y, y + h - 1)) {
            pointer_hits.over_overview = 1;
            if (left) c.overview_jump = 1;
        } else if (in(x + w, x + w + s - 1, y + h, y + h + s - 1)) {
            pointer_hits.over_overview = 1;
            if (left) {
                c.overview_resizing = 1;
                // The distance from the pointer to the corner is kept, so the window doesn't jump
                // in size when the drag begins.
                c.overview_grab_dx = static_cast<std::int16_t>(px - (x + w));
                c.overview_grab_dy = static_cast<std::int16_t>(py - (y + h));
                panel_full_redraw = 2;
            }
            c.cursor = 14;
        } else if (in(x - s, x + w + s - 1, y - s, y + h + s - 1)) {
            pointer_hits.over_overview = 1;
            // This rectangle covers the whole window with its frame, but the inside and both lower
            // corners were taken by the tests before it. What remains of the frame moves the
            // window.
            if (left) {
                c.overview_moving = 1;
                c.overview_grab_dx = static_cast<std::int16_t>(px - x);
                c.overview_grab_dy = static_cast<std::int16_t>(py - y);
                panel_full_redraw = 2;
            }
            c.cursor = 15;
        } else {
            return;
        }
    }
    // 3. The drags.
    if (c.overview_moving) {
        c.overview_x = static_cast<std::int16_t>(px - c.overview_grab_dx);
        c.overview_y = static_cast<std::int16_t>(py - c.overview_grab_dy);
        c.cursor = 15;
        panel_full_redraw = 2;
    }
    if (c.overview_resizing) {
        c.cursor = 14;
        // With x = 100, w = 80 and a grab at 185 the offset is 5, so a pointer at 195 gives a
        // width of 90.
        minimap_resize(px - c.overview_x - c.overview_grab_dx, py - c.overview_y - c.overview_grab_dy);
        panel_full_redraw = 2;
    }
    // 4.
    minimap_clamp();
    // 5. Holding inside moves the main view to the cell under the pointer and
    // keeps the pointer on that cell.
    if (!c.overview_jump) return;
    minimap_shown_part();
    const int z = minimap_zoom;
    const int bx = (c.overview_w - minimap_shown_w) / 2, by = (c.overview_h - minimap_shown_h) / 2;
    // Takes off the window position and the centring margin, then turns pixels into cells. The
    // pointer may be outside the shown part during the drag, and the clamps on the view below
    // catch that.
    const int cell_x = c.overview_cell_x + (px - c.overview_x - bx) / z;
    const int cell_y = c.overview_cell_y + (py - c.overview_y - by) / z;
    const int max_x = std::max(0, (map_width - c.view_w / 16) * 16);
    const int max_y = std::max(0, (map_height - c.view_h / 16) * 16);
    // Puts the cell in the middle of the main view: cell 40 with a view 320 wide gives 640 - 160 =
    // 480, held between 0 and the last position that stays on the map.
    c.view_x = static_cast<std::int16_t>(std::clamp(cell_x * 16 - c.view_w / 2, 0, max_x));
    c.view_y = static_cast<std::int16_t>(std::clamp(cell_y * 16 - c.view_h / 2, 0, max_y));
    // Moving the view shifts the overview's first cell, so it is worked out again before the
    // pointer is placed by it.
    minimap_shown_part();
    pointer_hits.rel_x = static_cast<std::int16_t>((cell_x - c.overview_cell_x) * z + bx);
    pointer_hits.rel_y = static_cast<std::int16_t>((cell_y - c.overview_cell_y) * z + by);
    c.pointer_x = static_cast<std::int16_t>(pointer_hits.rel_x + c.overview_x);
    c.pointer_y = static_cast<std::int16_t>(pointer_hits.rel_y + c.overview_y);
    // The map position depends on both the pointer and the view, which have just changed, so it is
    // brought up to date for later readers.
    c.map_x = static_cast<std::int16_t>(c.pointer_x + c.view_x);
    c.map_y = static_cast<std::int16_t>(c.pointer_y + c.view_y);
}
