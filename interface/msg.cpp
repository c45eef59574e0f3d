/*
 * Decides what tooltip or message text a player sees, draws tooltips in a bubble built from pieces
 * of the advisor picture, and maps map tiles to hint texts. A tooltip starts as a request in the
 * current control row; the update turns it into the shown text with a timer, the countdown clears
 * it, and the draw reads the local player's row without changing it. Changes of the shown text set
 * panel_full_redraw. Tile hints are parsed from a level file into one shared table, which must be
 * loaded before lookups find anything.
 */
#include "interface/msg.h"

#include <algorithm>
#include <cstring>

#include "host/host.h"
#include "interface/advisor.h"
#include "interface/advisor_layout.h"
#include "interface/control.h"
#include "interface/msg_text.h"
#include "interface/panel.h"
#include "platform/bytes.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/pool.h"
#include "world/level.h"
#include "world/session.h"

// The request is used up by each call, so it has to be made again before the next one to keep the
// tooltip. With no new request the text becomes 0 and the tooltip goes at once, whatever time it
// had left.
void msg_tooltip_update() {
    PlayerControl& c = *control_current;
    if (c.tooltip_request == c.tooltip_text) {
        c.tooltip_request = 0;
        if (c.tooltip_time < c.tooltip_top_up) {
            // A timer below the half mark restarts in full, and one between the two marks gains
            // half a duration. At or above the top-up mark it is left alone, so a held tooltip
            // cannot pile up time.
            if (c.tooltip_time < c.tooltip_top_up_half)
                c.tooltip_time = c.tooltip_duration;
            else
                c.tooltip_time = static_cast<std::int16_t>(c.tooltip_time + c.tooltip_duration / 2);
        }
        return;
    }
    c.tooltip_text = c.tooltip_request;
    c.tooltip_request = 0;
    c.tooltip_time = c.tooltip_duration;
    panel_full_redraw = 2;
}

void msg_tooltip_countdown() {
    PlayerControl& c = *control_current;
    const int p = control_cur_player & 3;
    // Any nonzero advisor state ends the tooltip in this same call.
    if (advisor_state[p] == 0) {
        if (c.tooltip_time > 0) c.tooltip_time = static_cast<std::int16_t>(c.tooltip_time - 1);
    } else {
        c.tooltip_time = 0;
    }
    if (c.tooltip_time <= 0) {
        c.tooltip_time = 0;
        // Tested before the text is cleared, so calls with no tooltip showing ask for no redraw.
        if (c.tooltip_text != 0) panel_full_redraw = 2;
        c.tooltip_text = 0;
    }
}

// There is no queue: a new post replaces the player's text and gesture and restarts the timer at
// 200.
void msg_post(std::int16_t text, std::uint8_t gesture, std::uint8_t player) {
    if (player >= 4) return;
    msg_text[player] = text;
    advisor_gesture[player] = gesture;
    msg_timer[player] = 200;
    panel_full_redraw = 2;
}

// ---------------------------------------------------------------- bubbles

namespace {

// One piece of the advisor picture at screen position (x, y), clipped to the
// screen above the view area's bottom.
void bubble_piece(int sx, int sy, int w, int h, int x, int y) {
    gfx_blit_piece(level_advisor_image, sx, sy, w, h, x, y, dd_screen_width,
                   std::min(view_area_height, dd_screen_height), false);
}

}  // namespace

// Counts the middle pieces, then adds the two borders. With 16 x 16 pieces, a text of 100 x 40
// gives 108 / 16 = 6 columns and 29 / 16 = 1 row, so a bubble of 128 x 48. Small texts give 0 and
// leave just the border pieces.
MsgBubbleSize msg_bubble_size(int text_width, int text_height) {
    const AdvisorLayout& l = advisor_layout;
    MsgBubbleSize s{};
    if (l.piece_w <= 0 || l.piece_h <= 0) return s;
    s.columns = std::max((text_width + 8) / l.piece_w, 0);
    s.rows = std::max((text_height - 11) / l.piece_h, 0);
    s.width = (s.columns + 2) * l.piece_w;
    s.height = (s.rows + 2) * l.piece_h;
    return s;
}

// A negative width or height means the measured size of the text. In mode 1 x is the bubble's
// right edge; in other modes x and y are its top-left corner.
void msg_draw_bubble(const char* text, int x, int y, int mode, int width, int height) {
    const AdvisorLayout& l = advisor_layout;
    const Font& font = session_font_small;
    if (!text || !control_current || l.piece_w <= 0 || l.piece_h <= 0) return;
    std::int16_t tw = 0, th = 0;
    if (font.glyphs) font_text_size(text, font, &tw, &th, 0);
    const int w = width >= 0 ? width : tw;
    const int h = height >= 0 ? height : th;
    const MsgBubbleSize s = msg_bubble_size(w, h);
    int left = x, top = y;
    if (mode == 1) {
        left = x - s.width;
        // Taller bubbles move up in whole steps of 16: a height of 40 gives 29, so 16 pixels.
        if (h > 11) top -= (h - 11) & ~15;
    }
    const int pw = l.piece_w, ph = l.piece_h;
    // Pieces: top-left, top, top-right, left, middle, right, bottom-left,
    // bottom, bottom-right.
    auto piece = [&](int k, int px, int py) { bubble_piece(l.bubble[k][0], l.bubble[k][1], pw, ph, px, py); };
    const int right = left + pw * (s.columns + 1), bottom = top + ph * (s.rows + 1);
    piece(0, left, top);
    piece(2, right, top);
    piece(6, left, bottom);
    piece(8, right, bottom);
    for (int c = 0; c < s.columns; ++c) {
        piece(1, left + pw * (c + 1), top);
        piece(7, left + pw * (c + 1), bottom);
    }
    for (int r = 0; r < s.rows; ++r) {
        piece(3, left, top + ph * (r + 1));
        piece(5, right, top + ph * (r + 1));
        for (int c = 0; c < s.columns; ++c) piece(4, left + pw * (c + 1), top + ph * (r + 1));
    }
    if (!font.image || !font.glyphs) return;
    // The middle may be slightly narrower than the text, making the offset negative: with 16-pixel
    // pieces, 6 columns and a width of 100, the text starts 14 pixels in.
    const int text_x = left + pw + (pw * s.columns - w) / 2;
    const int text_y = top + (h < ph * (s.rows + 1) ? l.text_y_low : l.text_y_high);
    BlitParams& b = gfx_blit;
    b.clip_left = 0;
    b.clip_top = 0;
    b.clip_right = dd_screen_width;
    b.clip_bottom = std::min(view_area_height, dd_screen_height);
    b.colour = 233;
    font_draw_text(static_cast<std::int16_t>(control_current->view_x + text_x),
                   static_cast<std::int16_t>(control_current->view_y + text_y), text, font.image, font.glyphs,
                   font.line_height, 0, gfx_fill_masked);
}

void msg_tooltip_draw() {
    const PlayerControl& c = control_table[static_cast<std::size_t>(control_local_player & 3)];
    if (c.tooltip_text == 0) return;
    int x = 0, y = 0;
    if (c.panel_mode == 2 && (c.panel_side & 3) == 3) x = panel_dock_rects[3].w;
    if (c.panel_mode == 2 && (c.panel_side & 3) == 0) y = panel_dock_rects[0].h;
    const int lines = msg_text_lines(c.tooltip_text);
    // Beyond two lines the bubble rises 16 pixels for every two more, stopping at the screen top:
    // 5 lines lift it by 32.
    if (lines > 2) y = std::max(y - ((lines - 1) / 2) * 16, 0);
    msg_draw_bubble(msg_text_of(c.tooltip_text), x, y, 3);
}

// ---------------------------------------------------------------- tile hints

std::vector<MsgTileHint> msg_tile_hints;

std::vector<MsgTileHint> msg_tile_hints_parse(std::span<const std::uint8_t> bytes, std::uint32_t text_rows,
                                              int* dropped) {
    std::vector<MsgTileHint> rows;
    int bad = 0;
    ByteReader r(bytes);
    while (r.remaining() >= 4) {
        const std::int16_t code = r.i16();
        const std::int16_t text = r.i16();
        // Tested before the text number, so the end row is never counted as dropped.
        if (code == level_free_marker) break;
        if (text < 0 || static_cast<std::uint32_t>(text) >= text_rows) {
            ++bad;
            continue;
        }
        rows.push_back({code, text});
    }
    if (dropped) *dropped = bad;
    return rows;
}

std::vector<std::uint8_t> msg_tile_hints_store(std::span<const MsgTileHint> rows) {
    ByteWriter w;
    for (const MsgTileHint& h : rows) {
        w.i16(h.highest_code);
        w.i16(h.text);
    }
    // The end marker is written as a full four-byte row, because the parser reads nothing shorter.
    w.i16(level_free_marker);
    w.i16(0);
    return w.take();
}

void msg_load_tile_hints() {
    // Cleared first, so a level without a usable hint file does not keep the previous hints.
    msg_tile_hints.clear();
    const char* name = level_graphics_index.slot[gfx_slot::tile_hints].data();
    if (!name[0] || !data_name_valid(name) || !data_file_exists(name)) return;
    std::uint32_t size = 0;
    std::uint8_t* bytes = data_load_file(name, &size, 0);
    int dropped = 0;
    msg_tile_hints = msg_tile_hints_parse(std::span<const std::uint8_t>(bytes, size), session_text_rows, &dropped);
    pool_free(&bytes);
    if (dropped > 0) host_log("Tile hints %s: %d rows name a text that does not exist; they are left out", name, dropped);
}

void msg_free_tile_hints() { msg_tile_hints.clear(); }

// The first row whose code is above the tile wins, so rows must be in ascending order and the
// limit itself is excluded. With rows (100, 5) and (200, 7), tile 99 gives 5, tile 100 gives 7 and
// tile 200 gives 0, no hint.
std::int16_t msg_tile_hint_text(int tile) {
    for (const MsgTileHint& h : msg_tile_hints)
        if (h.highest_code > tile) return h.text;
    return 0;
}
