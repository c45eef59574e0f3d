/*
 * Loads and checks the panel's layout tables, draws the control panel and the invention bar, and
 * answers clicks on the panel. A table replaces the layout in use only after passing its checks;
 * its dock rectangles and bar geometry are then copied out for placing the panel and computing
 * fill lengths. Two countdowns drive the drawing: setting one to 4 asks for four frames, and
 * redraw_due lowers it or restarts it where the pointer was drawn. Clicks change the tool and the
 * comparison fills, which a later draw picks up. A layout must be read before the panel is placed.
 */
#include "interface/panel.h"

#include <algorithm>
#include <cstring>

#include "creatures/invention_bar.h"
#include "creatures/research.h"
#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "interface/msg.h"
#include "interface/panel_counters.h"
#include "interface/pointer.h"
#include "platform/bytes.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/screen.h"
#include "platform/sfx.h"
#include "platform/win.h"
#include "world/level.h"
#include "world/score.h"
#include "world/session.h"
#include "world/stats.h"
#include "world/tick.h"

std::uint8_t panel_redraw_tools = 0;
std::uint8_t panel_redraw_slots = 0;
std::uint8_t panel_full_redraw = 0;
PanelDock panel_dock_rects[4];
PanelRect panel_rect;
std::uint8_t panel_sheet_kind = 0;
PanelLayout panel_layout{};
PanelGeneralLayout panel_general_layout{};
std::array<std::uint32_t, 4> panel_counters_compare{};
std::uint8_t panel_compare_shown = 0;

namespace {

constexpr std::uint8_t gesture_help = 9;
// Help message numbers are this base plus the tool number. Tools 0..6 give 300..306 and tool 11
// gives 311, which leaves 307..310 free for the four bars.
constexpr std::int16_t help_tool_first = 300;
constexpr std::int16_t help_bar_first = 307;
// The slots are numbered 0..5, so 6 matches none of them and no slot is drawn as selected.
constexpr std::uint16_t slot_none = 6;
// Rows of the icon sheet, counted in icon heights; a slot's kind is a row of the same sheet.
constexpr int icon_row_free = 51;
constexpr int icon_row_selected = 52;

// A piece may touch the right and bottom edges of the sheet, and a zero size passes. The sums are
// done in int, so 16-bit table values cannot overflow them.
bool on_sheet(int sx, int sy, int w, int h, const PanelSheetSize& sheet) {
    return w >= 0 && h >= 0 && sx >= 0 && sy >= 0 && sx + w <= sheet.width && sy + h <= sheet.height;
}

// The screen size the file belongs to, from its name.
int size_of_file(const char* stem) {
    // For the stem PSIZE this looks for "PSIZE640" in data_path; a path without it counts as the
    // small size. data_path must therefore still name the file being read.
    char large[16];
    std::snprintf(large, sizeof large, "%s640", stem);
    return std::strstr(data_path, large) ? 1 : 0;
}

// The size is stored before the source corner here, whereas a frame piece stores its offset first.
PanelImage read_image(ByteReader& r) {
    PanelImage m{};
    m.w = r.i16();
    m.h = r.i16();
    m.src_x = r.i16();
    m.src_y = r.i16();
    return m;
}

}  // namespace

// Reads the whole table into a local copy, checks it, and only then replaces the live layout, so a
// rejected table changes nothing. The sections add up to the fixed size: docks 32, frame 240, tool
// pictures 64 + 64, positions 64, bars 144, bar pieces 22 and overview 36 make 666 bytes. The
// order of the reads is the file format and must not change.
const char* panel_parse_layout(const std::uint8_t* data, std::size_t size, int big) {
    if (size != panel_layout_size) return "not the 666 bytes of the panel layout";
    const PanelSheetSize sheet = panel_pieces_sheet[big ? 1 : 0];
    const PanelSheetSize screen = panel_screen_size[big ? 1 : 0];
    ByteReader r(data, size);
    PanelLayout l{};
    for (PanelDock& d : l.docks) {
        d.x = r.i16();
        d.y = r.i16();
        d.w = r.i16();
        d.h = r.i16();
    }
    for (auto& orientation : l.frame)
        for (PanelPiece& p : orientation) {
            p.dx = r.i16();
            p.dy = r.i16();
            p.w = r.i16();
            p.h = r.i16();
            p.src_x = r.i16();
            p.src_y = r.i16();
        }
    for (PanelImage& m : l.tool_selected) m = read_image(r);
    for (PanelImage& m : l.tool_normal) m = read_image(r);
    for (auto& orientation : l.tool_positions)
        for (PanelPoint& p : orientation) {
            p.dx = r.i16();
            p.dy = r.i16();
        }
    for (auto& orientation : l.bars)
        for (PanelBar& b : orientation) {
            // The order of this list is the stored order of the nine values, so it must follow the
            // file even if the struct is rearranged.
            for (std::int16_t* f : {&b.dx, &b.dy, &b.cap_src_x, &b.cap_src_y, &b.end_x, &b.fill_x, &b.fill_y,
                                    &b.fill_src_x, &b.fill_src_y})
                *f = r.i16();
        }
    PanelBarPieces& bp = l.bar;
    for (std::int16_t* f : {&bp.cap_w, &bp.cap_h, &bp.segment_w, &bp.segment_h, &bp.segment_src_x, &bp.segment_src_y,
                            &bp.right_w, &bp.right_h, &bp.right_src_x, &bp.right_src_y, &bp.fill_h})
        *f = r.i16();
    for (std::int16_t& v : l.overview) v = r.i16();
    // One test after the last read covers all the reads before it; no value is used until it
    // passes.
    if (!r.ok()) return "the table is short";

    for (const PanelDock& d : l.docks)
        if (d.x < 0 || d.y < 0 || d.w < 0 || d.h < 0 || d.x + d.w > screen.width || d.y + d.h > screen.height)
            return "a dock rectangle lies off the screen";
    // Pieces of width 0 are unused entries that panel_draw skips, so their other fields are not
    // checked.
    for (const auto& orientation : l.frame)
        for (const PanelPiece& p : orientation)
            if (p.w != 0 && !on_sheet(p.src_x, p.src_y, p.w, p.h, sheet)) return "a frame piece lies off the panel sheet";
    for (const auto* images : {&l.tool_selected, &l.tool_normal})
        for (const PanelImage& m : *images)
            if (!on_sheet(m.src_x, m.src_y, m.w, m.h, sheet)) return "a tool button lies off the panel sheet";
    // The width is a divisor in draw_bar and in the fill-length code, so 0 must not get through.
    if (bp.segment_w <= 0) return "a bar segment width not above 0";
    if (!on_sheet(bp.segment_src_x, bp.segment_src_y, bp.segment_w, bp.segment_h, sheet))
        return "the bar segment lies off the panel sheet";
    if (!on_sheet(bp.right_src_x, bp.right_src_y, bp.right_w, bp.right_h, sheet))
        return "the bar's right cap lies off the panel sheet";
    for (const auto& orientation : l.bars)
        for (const PanelBar& b : orientation) {
            if (b.dx < 0 || b.end_x < b.dx || b.end_x + bp.right_w > screen.width) return "a bar runs off the screen";
            if (!on_sheet(b.cap_src_x, b.cap_src_y, bp.cap_w, bp.cap_h, sheet))
                return "a bar's left cap lies off the panel sheet";
            if (!on_sheet(b.fill_src_x, b.fill_src_y, bp.segment_w, bp.fill_h, sheet))
                return "a bar's fill lies off the panel sheet";
        }
    // Entries 0..15 are eight x, y source corners; entries 16 and 17 are the width and height they
    // share.
    const std::int16_t ow = l.overview[16], oh = l.overview[17];
    for (int k = 0; k < 8; ++k)
        if (!on_sheet(l.overview[2 * k], l.overview[2 * k + 1], ow, oh, sheet))
            return "an overview frame piece lies off the panel sheet";

    panel_layout = l;
    for (int i = 0; i < 4; ++i) panel_dock_rects[i] = l.docks[static_cast<std::size_t>(i)];
    // The fill-length code keeps its own copy of the bar ends and of the two widths below, so
    // these must change together with panel_layout or the fills would not match the drawn bars.
    for (std::size_t o = 0; o < 2; ++o)
        for (std::size_t b = 0; b < 4; ++b) panel_layout_bars[o][b] = {l.bars[o][b].dx, l.bars[o][b].end_x};
    panel_bar_cap_w = bp.cap_w;
    panel_bar_segment_w = bp.segment_w;
    return nullptr;
}

// The raw bytes are read into the shared layout_table_bytes entry and parsed from there. A failed
// check ends the program with the reason and the file's path.
void panel_read_layout(std::FILE* file) {
    std::uint8_t* table = layout_table_bytes[static_cast<int>(LayoutTable::psize)].data();
    layout_read_exact(file, LayoutTable::psize, table);
    if (const char* why = panel_parse_layout(table, panel_layout_size, size_of_file("PSIZE")))
        win_fatal_exitf("Layout file %s: %s", data_path, why);
}

const char* panel_parse_general_layout(const std::uint8_t* data, std::size_t size, int big) {
    if (size != panel_general_layout_size) return "not the 12 bytes of the general layout";
    ByteReader r(data, size);
    PanelGeneralLayout g{};
    for (std::int16_t* f : {&g.cursor_w, &g.cursor_h, &g.time_dx, &g.time_dy, &g.disabled_src_x, &g.disabled_src_y})
        *f = r.i16();
    if (!r.ok()) return "the table is short";
    const PanelSheetSize cursor = panel_cursor_frames[big ? 1 : 0];
    const PanelSheetSize sheet = panel_pieces_sheet[big ? 1 : 0];
    const PanelSheetSize screen = panel_screen_size[big ? 1 : 0];
    if (g.cursor_w <= 0 || g.cursor_h <= 0) return "a pointer frame size not above 0";
    if (g.cursor_w > cursor.width || g.cursor_h > cursor.height) return "the pointer frame is larger than its sheet";
    if (g.time_dx < 0 || g.time_dy < 0 || g.time_dx >= screen.width || g.time_dy >= screen.height)
        return "the time lies off the screen";
    // Only the corner can be checked here, since the button's size comes from the invention bar's
    // sizes and not from this table.
    if (g.disabled_src_x < 0 || g.disabled_src_y < 0 || g.disabled_src_x >= sheet.width ||
        g.disabled_src_y >= sheet.height)
        return "the disabled button lies off the panel sheet";
    panel_general_layout = g;
    return nullptr;
}

void panel_read_general_layout(std::FILE* file) {
    std::uint8_t* table = layout_table_bytes[static_cast<int>(LayoutTable::gen)].data();
    layout_read_exact(file, LayoutTable::gen, table);
    if (const char* why = panel_parse_general_layout(table, panel_general_layout_size, size_of_file("GEN")))
        win_fatal_exitf("Layout file %s: %s", data_path, why);
}

void panel_place() {
    // The mask keeps the indices within the four players and the four docks.
    const std::uint8_t side = control_table[control_local_player & 3].panel_side & 3;
    const PanelDock& d = panel_dock_rects[side];
    panel_rect = {d.x, d.y, static_cast<std::int16_t>(d.x + d.w), static_cast<std::int16_t>(d.y + d.h)};
    panel_redraw_tools = 4;
    panel_redraw_slots = 4;
}

int panel_rect_dirty(int x0, int y0, int x1, int y1) {
    if (game_frame_counter == 0) return 1;
    // The two pointer rectangles are picked by the parity of the frame total: an even total reads
    // entry 1, an odd one entry 0. The edges count as inside, so a pointer that merely touches the
    // rectangle makes it dirty.
    const PointerRect& p = gfx_pointer_rects[1 - (game_frame_total & 1)];
    // Compared unsigned, as the rectangles are kept.
    const auto u = [](int v) { return static_cast<std::uint16_t>(v); };
    return p.right >= u(x0) && p.left <= u(x1) && p.bottom >= u(y0) && p.top <= u(y1) ? 1 : 0;
}

PanelScreenLock::PanelScreenLock() {
    gfx_blit.destination = gfx_screen;
    // The answer is remembered so that the destructor unlocks exactly when this constructor
    // locked.
    held = gfx_blit_locks();
    if (held) dd_lock_surface();
}

PanelScreenLock::~PanelScreenLock() {
    if (held) dd_unlock_surface();
}

void panel_blit(Image* sheet, int src_x, int src_y, int w, int h, int x, int y, bool opaque) {
    if (!gfx_screen) return;
    // Clips to the smaller of the screen size and the surface's own size, so a surface smaller
    // than the display mode is not overrun.
    gfx_blit_piece(sheet, src_x, src_y, w, h, x, y, std::min<int>(dd_screen_width, gfx_screen->width),
                   std::min<int>(dd_screen_height, gfx_screen->height), opaque);
}

namespace {

// The redraw rule both parts share: a part whose counter is below 4 starts
// again when the pointer was drawn over it; a part at 0 is not drawn.
bool redraw_due(std::uint8_t& counter, int x0, int y0, int x1, int y1) {
    // A counter set to 4 draws on four calls, going 3, 2, 1, 0, and then rests. If the pointer was
    // over the part while the counter stood at 2, it goes back to 4, is lowered to 3, and the part
    // is drawn. At 4 the test is skipped, as the count is already full.
    if (counter < 4) {
        if (panel_rect_dirty(x0, y0, x1, y1)) counter = 4;
        else if (counter == 0) return false;
    }
    --counter;
    return true;
}

void draw_bar(const PanelDock& dock, const PanelBar& b, std::uint32_t fill) {
    const PanelBarPieces& bp = panel_layout.bar;
    Image* sheet = panel_cursor_sheet;
    const int ox = dock.x, oy = dock.y;
    panel_blit(sheet, b.cap_src_x, b.cap_src_y, bp.cap_w, bp.cap_h, ox + b.dx, oy + b.dy, false);
    if (bp.segment_w > 0) {
        const int first = b.dx + bp.cap_w;
        // Whole segments only: with dx 10, a cap of 6, end_x 96 and segments of 8, first is 16 and
        // 80 / 8 gives 10 segments. The right cap then goes at end_x, whatever the remainder.
        const int segments = (b.end_x - first) / bp.segment_w;
        for (int i = 0; i < segments; ++i)
            panel_blit(sheet, bp.segment_src_x, bp.segment_src_y, bp.segment_w, bp.segment_h,
                       ox + first + i * bp.segment_w, oy + b.dy, false);
    }
    panel_blit(sheet, bp.right_src_x, bp.right_src_y, bp.right_w, bp.right_h, ox + b.end_x, oy + b.dy, false);
    if (bp.segment_w > 0) {
        // The fill is laid in segment-wide pieces with the last one cut to fit: a fill of 20 with
        // segments of 8 draws 8, 8 and 4. With a width of 0 the loop would never advance, hence
        // the test around it.
        for (std::uint32_t done = 0; done < fill;) {
            const int piece = static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(bp.segment_w), fill - done));
            panel_blit(sheet, b.fill_src_x, b.fill_src_y, piece, bp.fill_h, ox + b.fill_x + static_cast<int>(done),
                       oy + b.fill_y, false);
            done += static_cast<std::uint32_t>(piece);
        }
    }
}

void draw_time() {
    if (level_timed_mode != 1 || score_briefing_pending || score_time_up) return;
    const Font& f = session_font_main;
    if (!f.image || !f.glyphs || !control_current) return;
    char text[8];
    // At least three digits, so 45 prints as "045"; a longer number is cut to the buffer.
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(level_time_left));
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = dd_screen_width;
    gfx_blit.clip_bottom = dd_screen_height;
    // The view origin is added because the text position is given in view coordinates, unlike the
    // plain screen positions panel_blit takes.
    font_draw_text(static_cast<std::int16_t>(control_current->view_x + panel_general_layout.time_dx),
                   static_cast<std::int16_t>(control_current->view_y + panel_general_layout.time_dy), text, f.image,
                   f.glyphs, f.line_height, 0, gfx_blit_masked);
}

}  // namespace

void panel_draw() {
    if (game_alt_mode == 1) return;
    // The time left has a fixed place on the screen, on the panel only when
    // it is docked at the top or the right; elsewhere the play field under it
    // is drawn anew every frame, so the time is drawn every frame too.
    if (!redraw_due(panel_redraw_tools, panel_rect.x0, panel_rect.y0, panel_rect.x1, panel_rect.y1)) {
        draw_time();
        return;
    }
    // Taken after the redraw test, so a frame that draws no panel does not lock here, and held to
    // the end of the function, through draw_time as well.
    const PanelScreenLock lock;
    const int player = control_local_player & 3;
    const PlayerControl& c = control_table[player];
    const int side = c.panel_side & 3;
    // Sides 0 and 2 (top, bottom) share orientation 0, sides 1 and 3 (right, left) orientation 1.
    const std::size_t o = static_cast<std::size_t>(side & 1);
    const PanelDock& dock = panel_dock_rects[side];
    // 2. Frame.
    for (const PanelPiece& p : panel_layout.frame[o])
        if (p.w != 0)
            panel_blit(panel_cursor_sheet, p.src_x, p.src_y, p.w, p.h, dock.x + p.dx, dock.y + p.dy, true);
    // 3. Tool buttons.
    const auto& available = panel_tool_available[static_cast<std::size_t>(player)];
    for (std::size_t k = 0; k < 8; ++k) {
        // Pictures and positions go by key index k, while availability and the selected tool go by
        // tool number: k = 6 is tool 11.
        const std::uint8_t tool = panel_tool_keys[k];
        if (!available[tool]) continue;
        const PanelImage& m = c.tool == tool ? panel_layout.tool_selected[k] : panel_layout.tool_normal[k];
        const PanelPoint& at = panel_layout.tool_positions[o][k];
        panel_blit(panel_cursor_sheet, m.src_x, m.src_y, m.w, m.h, dock.x + at.dx, dock.y + at.dy, false);
    }
    // 4. Bars.
    for (std::size_t bar = 0; bar < 4; ++bar) {
        // Entries 7..10 of the availability row belong to the bars, between the numbers of tool 6
        // and tool 11.
        if (!available[7 + bar]) continue;
        const std::uint32_t fill = panel_compare_shown == 1 ? panel_counters_compare[bar] : panel_counters_shown[bar];
        draw_bar(dock, panel_layout.bars[o][bar], fill);
    }
    // The comparison lasts for one drawing; panel_click sets it again on each call while the
    // button stays held on a bar.
    panel_compare_shown = 0;
    // 5. Time left.
    draw_time();
}

void panel_click() {
    if (!control_current) return;
    PlayerControl& c = *control_current;
    const int pi = control_cur_player;
    if (pi < 0 || pi > 3) return;
    const auto p = static_cast<std::uint8_t>(pi);
    // No click is taken in the alternate mode, with something in the hand, with either invention
    // value pending, or while an earlier press is still latched.
    if (game_alt_mode == 1 || hand_held[p].kind != 0 || invention_pending_31[p] || invention_pending_36_38[p] ||
        c.click_latch == 1)
        return;
    const bool left = c.buttons == 1, right = c.buttons == 2;
    if (!left && !right) return;
    // A right click does nothing but post help, so it is dropped when the player's messages are
    // off.
    if (right && !msg_enabled[p]) return;
    // The comparison fills are drawn on the local player's panel, so their lengths use that
    // player's side. The hit tests below use the side of the player who clicked.
    const int side = control_table[control_local_player & 3].panel_side & 3;
    const std::size_t o = static_cast<std::size_t>(c.panel_side & 1);
    const PanelDock& dock = panel_dock_rects[c.panel_side & 3];
    const int px = c.pointer_x - dock.x, py = c.pointer_y - dock.y;
    const auto& available = panel_tool_available[p];
    // 1. Tool buttons.
    for (std::size_t k = 0; k < 8; ++k) {
        const std::uint8_t tool = panel_tool_keys[k];
        if (!available[tool]) continue;
        const PanelImage& m = c.tool == tool ? panel_layout.tool_selected[k] : panel_layout.tool_normal[k];
        const PanelPoint& at = panel_layout.tool_positions[o][k];
        // Left and top edges are inside, right and bottom edges outside. The size tested is that
        // of the picture in use, selected or normal.
        if (px < at.dx || px >= at.dx + m.w || py < at.dy || py >= at.dy + m.h) continue;
        if (left) {
            // The latch stops a held button from being taken as a new click on the next call.
            c.click_latch = 1;
            // Must come before the assignment below, or the tools would always compare equal and
            // the click would stay silent.
            if (c.tool != tool) sfx_play_click_for(p);
            c.tool = tool;
            panel_redraw_tools = 4;
            // Choosing a tool drops any chosen invention slot, which is why the invention bar is
            // redrawn too.
            c.selected_slot = slot_none;
            panel_redraw_slots = 4;
        } else {
            msg_post(static_cast<std::int16_t>(help_tool_first + tool), gesture_help, p);
        }
        return;
    }
    // 2. Bars.
    const PanelBarPieces& bp = panel_layout.bar;
    for (std::size_t bar = 0; bar < 4; ++bar) {
        if (!available[7 + bar]) continue;
        const PanelBar& b = panel_layout.bars[o][bar];
        // The clickable width runs through the right cap, which starts at end_x: with end_x 96 and
        // a cap of 6, the last column is 101.
        if (px < b.dx || px >= b.end_x + bp.right_w || py < b.dy || py >= b.dy + bp.cap_h) continue;
        if (left) {
            // No latch: while the button is held the bars show every team's
            // creature count.
            for (std::size_t j = 0; j < 4; ++j)
                panel_counters_compare[j] = panel_counters_update(4, 4 + static_cast<int>(j), side);
            panel_compare_shown = 1;
        } else {
            msg_post(static_cast<std::int16_t>(help_bar_first + bar), gesture_help, p);
        }
        return;
    }
}

void panel_draw_frame() {
    const int screen_w = dd_screen_width, screen_h = dd_screen_height;
    // The part tested against the pointer is the full-width strip from the bottom of the play area
    // to the bottom of the screen.
    if (!redraw_due(panel_redraw_slots, 0, view_area_height, screen_w, screen_h)) return;
    const PanelScreenLock lock;
    const int player = control_local_player & 3;
    const auto p = static_cast<std::size_t>(player);
    const PlayerControl& c = control_table[p];
    const InventionBarSizes& s = invention_bar_sizes;
    const PanelDock& bottom = panel_dock_rects[2];
    // The bar starts where the bottom dock rectangle ends, whichever side the panel is docked on.
    const int y = bottom.y + bottom.h;
    // 2. Buttons.
    for (int k = 0; k < invention_bar_buttons; ++k) {
        // The buttons follow the last slot: with six slots of 40 and buttons of 10, button 2 is at
        // 240 + 20 = 260.
        const int x = invention_slot_count * s.slot_length + k * s.button_length;
        const InventionBarButton& b = invention_bar_rects[static_cast<std::size_t>(k)];
        bool on = false;
        // Only these four buttons show a state; the rest keep their normal picture while enabled.
        switch (k) {
            case 0: on = c.slot_remove_mode != 0; break;
            case 4: on = c.overview_active != 0; break;
            case 5: on = view_double != 0; break;
            case 7: on = c.options_active != 0; break;
            default: break;
        }
        int sx = b.normal_x, sy = b.normal_y;
        // Disabled wins over pressed, so a mode that is on does not show on a disabled button.
        if (!invention_bar_enabled[p][static_cast<std::size_t>(k)]) {
            sx = panel_general_layout.disabled_src_x;
            sy = panel_general_layout.disabled_src_y;
        } else if (on) {
            sx = b.pressed_x;
            sy = b.pressed_y;
        }
        panel_blit(panel_cursor_sheet, sx, sy, s.button_length, s.button_height, x, y, true);
    }
    // 3. Slots, each an icon and a meter beside it.
    const InventionSlot* list = invention_slot_lists[p];
    for (int k = 0; k < invention_slot_count; ++k) {
        const int x = k * s.slot_length, meter_x = x + s.icon_w;
        // Without a slot list, all slots are drawn empty.
        const InventionSlot* slot = list ? &list[k] : nullptr;
        if (!slot || slot->state != 1) {
            panel_blit(level_icon_image, 0, icon_row_free * s.icon_h, s.icon_w, s.icon_h, x, y, true);
            panel_blit(panel_cursor_sheet, s.empty_x, s.empty_y, s.meter_w, s.meter_h, meter_x, y, true);
            continue;
        }
        panel_blit(level_icon_image, 0, slot->kind * s.icon_h, s.icon_w, s.icon_h, x, y, true);
        // Laid over the slot's icon without the opaque flag, so it has to come after it.
        if (c.selected_slot == k)
            panel_blit(level_icon_image, 0, icon_row_selected * s.icon_h, s.icon_w, s.icon_h, x, y, false);
        int filled = 0;
        if (slot->target > 0 && s.meter_h > 0) {
            // Progress is first scaled to 128ths, then to the meter: progress 30 of 40 gives 96,
            // and with a meter 24 high 96 * 24 / 128 = 18 rows. The clamp covers progress beyond
            // the target; a target of 0 leaves the meter empty and avoids the division.
            const std::uint32_t part = static_cast<std::uint32_t>(slot->progress) * 128 / slot->target;
            filled = static_cast<int>(std::min<std::uint32_t>(part * static_cast<std::uint32_t>(s.meter_h) / 128,
                                                              static_cast<std::uint32_t>(s.meter_h)));
        }
        // The meter fills from the bottom. With 18 of 24 rows filled, the top 6 show the empty
        // picture and the rest come from row 6 of the filled one, so the two halves line up.
        const int empty = s.meter_h - filled;
        panel_blit(panel_cursor_sheet, s.empty_x, s.empty_y, s.meter_w, empty, meter_x, y, true);
        const int fx = slot->ready ? s.ready_x : s.research_x, fy = slot->ready ? s.ready_y : s.research_y;
        panel_blit(panel_cursor_sheet, fx, fy + empty, s.meter_w, filled, meter_x, y + empty, true);
    }
}
