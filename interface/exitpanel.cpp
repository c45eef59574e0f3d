/*
 * Runs the exit panel's shared parts: checking its layout, finding what the pointer is over,
 * timing held buttons and the bobbing, loading its page and drawing the counts. The layout has to
 * be read first, since hit tests and drawing take their positions from exitpanel_layout. A screen
 * point goes through exitpanel_hit to become panel-relative, and that result is what
 * exitpanel_button_at expects.
 */
#include "interface/exitpanel.h"

#include <cstring>

#include "creatures/building.h"
#include "interface/control.h"
#include "interface/panel.h"
#include "platform/bytes.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/screen.h"
#include "platform/win.h"
#include "world/level.h"
#include "world/session.h"

ExitPanelLayout exitpanel_layout{};

namespace {

constexpr std::uint8_t sheet_small = 5, sheet_large = 6;

}  // namespace

// Reads into a local layout and stores it only after the last check, so a refused table leaves the
// earlier layout in place. The 128 bytes are 64 two-byte values.
const char* exitpanel_parse_layout(const std::uint8_t* data, std::size_t size, int big) {
    if (size != exitpanel_layout_size) return "not the 128 bytes of the exit panel layout";
    ByteReader r(data, size);
    ExitPanelLayout l{};
    l.x = r.i16();
    l.y = r.i16();
    l.src_x = r.i16();
    l.src_y = r.i16();
    for (auto* row : {&l.button_dx, &l.button_dy, &l.count_dx, &l.count_dy})
        for (std::int16_t& v : *row) v = r.i16();
    l.w = r.i16();
    l.h = r.i16();
    l.button_w = r.i16();
    l.button_h = r.i16();
    for (std::size_t f = 0; f < 5; ++f) {
        for (std::int16_t& v : l.frame_src_x[f]) v = r.i16();
        for (std::int16_t& v : l.frame_src_y[f]) v = r.i16();
    }
    if (!r.ok()) return "the table is short";
    const int page_w = exitpanel_page_w[big ? 1 : 0], page_h = exitpanel_page_h[big ? 1 : 0];
    const int screen_w = panel_screen_size[big ? 1 : 0].width, screen_h = panel_screen_size[big ? 1 : 0].height;
    // A rectangle may touch the page's far edge: on a page 320 wide, a width of 40 fits at 280 but
    // not at 281.
    auto on_page = [&](int sx, int sy, int w, int h) {
        return w >= 0 && h >= 0 && sx >= 0 && sy >= 0 && sx + w <= page_w && sy + h <= page_h;
    };
    if (l.w <= 0 || l.h <= 0) return "a panel size not above 0";
    if (l.x < 0 || l.y < 0 || l.x + l.w > screen_w || l.y + l.h > screen_h) return "the panel lies off the screen";
    if (!on_page(l.src_x, l.src_y, l.w, l.h)) return "the background lies off the exit panel page";
    if (l.button_w <= 0 || l.button_h <= 0) return "a button size not above 0";
    for (std::size_t f = 0; f < 5; ++f)
        for (std::size_t k = 0; k < 4; ++k)
            if (!on_page(l.frame_src_x[f][k], l.frame_src_y[f][k], l.button_w, l.button_h))
                return "a button frame lies off the exit panel page";
    exitpanel_layout = l;
    return nullptr;
}

void exitpanel_read_layout(std::FILE* file) {
    std::uint8_t* table = layout_table_bytes[static_cast<int>(LayoutTable::tsize)].data();
    layout_read_exact(file, LayoutTable::tsize, table);
    // The screen size comes from the file name: a path holding TSIZE640 is checked against the
    // large screen and page, any other against the small ones.
    if (const char* why = exitpanel_parse_layout(table, exitpanel_layout_size, std::strstr(data_path, "TSIZE640") ? 1 : 0))
        win_fatal_exitf("Layout file %s: %s", data_path, why);
}

int exitpanel_hit(int x, int y, std::int16_t* rel_x, std::int16_t* rel_y) {
    const ExitPanelLayout& l = exitpanel_layout;
    const bool in = x >= l.x && x < l.x + l.w && y >= l.y && y < l.y + l.h;
    *rel_x = static_cast<std::int16_t>(in ? x - l.x : -1);
    *rel_y = static_cast<std::int16_t>(in ? y - l.y : -1);
    return in ? 1 : 0;
}

// Where buttons overlap, the lowest class wins.
int exitpanel_button_at(int rel_x, int rel_y) {
    const ExitPanelLayout& l = exitpanel_layout;
    for (std::size_t k = 0; k < 4; ++k)
        if (rel_x >= l.button_dx[k] && rel_x < l.button_dx[k] + l.button_w && rel_y >= l.button_dy[k] &&
            rel_y < l.button_dy[k] + l.button_h)
            return static_cast<int>(k);
    return -1;
}

// Folds a ten-step count into up and down: 0..4 stay, 5 gives 4 and 9 gives 0. Negatives mirror as
// well, -1 giving 0 and -5 giving 4. Anything further out, such as 10 or -6, gives frame 0.
int exitpanel_fold(int a) {
    const int f = a >= 5 ? 9 - a : a < 0 ? -a - 1 : a;
    // The bytes are the panel's own, but a building can come with any values.
    return f >= 0 && f <= 4 ? f : 0;
}

void exitpanel_bob_advance(std::uint8_t& counter, Building& b) {
    // A structure raised during play starts with no direction: it goes up first.
    if (b.bob_step != 1 && b.bob_step != -1) b.bob_step = 1;
    // The phase moves on every third call.
    if (++counter <= 2) return;
    counter = 0;
    b.bob_phase = static_cast<std::int8_t>(b.bob_phase + b.bob_step);
    if (b.bob_phase >= 5 && b.bob_step == 1) {
        b.bob_step = -1;
        b.bob_phase = 4;
        // Starting at 1 shortens the wait after a turn to two calls. Frame 4 is thus held for
        // three calls, turned, and held for two more, where a middle frame gets three.
        counter = 1;
    } else if (b.bob_phase < 0 && b.bob_step == -1) {
        b.bob_step = 1;
        b.bob_phase = 0;
        counter = 1;
    }
}

// From repeat 0, a new press raises it to 1 and acts. Later calls count only step frames and act
// when repeat reaches 12. Nothing here clears press_repeat, so the caller must zero both counters
// on release for the next press to act at once.
int exitpanel_repeat_due(std::int16_t& repeat, std::uint8_t& press_repeat, bool step_frame) {
    if (press_repeat == 0 || step_frame) ++repeat;
    if (press_repeat == 1 && repeat < 12) return 0;
    // Going back to 10 leaves two step frames until the next action.
    if (repeat >= 12) repeat = 10;
    press_repeat = 1;
    return 1;
}

void exitpanel_load() {
    const bool big = dd_display_mode == 2;
    const std::uint8_t kind = big ? sheet_large : sheet_small;
    // panel_sheet_kind tells which page the shared sheet holds, so a repeated call costs no file
    // read.
    if (panel_sheet_kind == kind || !panel_sheet || !panel_sheet->pixels) return;
    const int m = big ? 1 : 0;
    const std::uint32_t bytes = static_cast<std::uint32_t>(exitpanel_page_w[m]) * exitpanel_page_h[m];
    char name[16];
    std::snprintf(name, sizeof name, "LEV%dT%s", level_graphics_set, big ? "640" : "320");
    std::uint32_t size = 0;
    data_load_file_into(name, &size, panel_sheet->pixels, bytes);
    if (size != bytes) win_fatal_exitf("Picture %s: %u bytes, not the %u of its page", name, size, bytes);
    panel_sheet->width = exitpanel_page_w[m];
    panel_sheet->height = exitpanel_page_h[m];
    // Set only after the size check, together with the new width and height, so the kind matches
    // the pixels.
    panel_sheet_kind = kind;
}

void exitpanel_draw_counts(const std::uint8_t counts[4]) {
    const Font& f = session_font_main;
    if (!f.image || !f.glyphs || !control_current) return;
    const ExitPanelLayout& l = exitpanel_layout;
    // A lone digit sits centred where two would stand.
    const int digit = f.glyphs[16].width, blank = f.glyphs[0].width;
    // The text for 7 is a blank and a digit. With a digit 8 wide and a blank 6 wide the shift is
    // -2, which puts the digit at 4..12, the middle of a 16-wide pair.
    const int single_shift = (digit - blank) - digit / 2;
    // The clip rectangle is shared drawing state; it is opened to the whole screen here and not
    // put back afterwards.
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = dd_screen_width;
    gfx_blit.clip_bottom = dd_screen_height;
    for (std::size_t k = 0; k < 4; ++k) {
        char text[8];
        std::snprintf(text, sizeof text, "%2d", static_cast<int>(counts[k]));
        int x = l.x + l.count_dx[k];
        if (counts[k] < 10) x += single_shift;
        // The view origin is added because the text is placed in map pixels, while the layout is
        // in screen pixels.
        font_draw_text(static_cast<std::int16_t>(control_current->view_x + x),
                       static_cast<std::int16_t>(control_current->view_y + l.y + l.count_dy[k]), text, f.image,
                       f.glyphs, f.line_height, -1, gfx_blit_masked);
    }
}
