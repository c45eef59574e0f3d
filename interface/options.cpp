/*
 * Shows and operates the options panel from one table, whose rows name the functions that read and
 * change each setting. Reading the layout checks the places of all pictures on the page once, and
 * drawing and input then use them unchecked. options_open has to run before the panel is drawn,
 * since it puts the right page into the shared panel sheet. Drawing and input both ask the getters
 * for the current value and compute the knob's place with the same helper, so what is seen and
 * what can be hit agree. The grabbed row carries a drag from one input call to the next, and
 * drawing reads it to show the list of names.
 */
#include "interface/options.h"

#include <algorithm>
#include <cstring>

#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/minimap.h"
#include "interface/panel.h"
#include "interface/pointer.h"
#include "media/music.h"
#include "media/music_play.h"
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
#include "world/session.h"

std::uint8_t options_switch_a = 0;
std::uint8_t options_switch_b = 0;
std::int16_t options_grabbed_row = -1;
OptionsLayout options_layout{};

namespace {

int sfx_on_get() { return sfx_enabled_get(); }
int sfx_vol_get() { return sfx_volume_get(); }
void sfx_vol_set(int v) { sfx_volume_set(v); }
// Getter for rows that are plain buttons. A row without a getter is skipped by drawing and input,
// so these rows need one even though they have no state.
int always_off() { return 0; }
int switch_a_get() { return options_switch_a; }
int switch_b_get() { return options_switch_b; }
void switch_a_flip() { options_switch_a = options_switch_a ? 0 : 1; }
void switch_b_flip() { options_switch_b = options_switch_b ? 0 : 1; }

constexpr std::uint8_t none = 255;
// Index of the resolution entry in options_table, counted from 0. It has to change with the table
// if a row is put in or taken out above that entry.
constexpr int resolution_row = 13;

}  // namespace

// A row's index also selects its place in options_layout.rows, so the order here is tied to the
// layout files. Switch rows have no setter or step functions and slider rows have no toggle, which
// is why input tests each pointer before calling it. Buttons name the same picture for on and off.
const std::array<OptionEntry, options_row_count + 1> options_table = {{
    {sfx_on_get, 0, 1, 4, 5, sfx_enabled_toggle, nullptr, nullptr, nullptr, nullptr},
    {music_on_get, 0, 1, 6, 7, music_on_toggle, nullptr, nullptr, nullptr, nullptr},
    {sfx_vol_get, 2000, 2, none, none, nullptr, sfx_vol_set, sfx_volume_up, sfx_volume_down, nullptr},
    {music_volume_get, music_volume_max, 2, none, none, nullptr, music_volume_set, music_volume_up,
     music_volume_down, nullptr},
    {advisor_shown, 0, 1, 8, 9, advisor_toggle, nullptr, nullptr, nullptr, nullptr},
    {always_off, 0, 1, 10, 10, win_menu_load_game, nullptr, nullptr, nullptr, nullptr},
    {always_off, 0, 1, 11, 11, win_menu_save_game, nullptr, nullptr, nullptr, nullptr},
    {view_size_get, 10, 2, 12, 12, nullptr, view_size_set, view_size_grow, view_size_shrink, nullptr},
    {switch_a_get, 0, 1, 13, 14, switch_a_flip, nullptr, nullptr, nullptr, nullptr},
    {switch_b_get, 0, 1, 15, 16, switch_b_flip, nullptr, nullptr, nullptr, nullptr},
    {opt_inert_get, 3, 2, 17, 17, nullptr, opt_inert_set, opt_inert_up, opt_inert_down, nullptr},
    {opt_shadows_get, 0, 1, 18, 19, opt_shadows_toggle, nullptr, nullptr, nullptr, nullptr},
    {opt_clouds_get, 0, 1, 20, 21, opt_clouds_toggle, nullptr, nullptr, nullptr, nullptr},
    {opt_resolution_get, 1, 3, 22, 22, nullptr, opt_resolution_set, opt_resolution_up, opt_resolution_down,
     data_resolution_name},
    {always_off, 0, 1, 3, 3, nullptr, nullptr, nullptr, nullptr, nullptr},
    {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr},
}};

// Works in 128ths of the maximum and rounds down. Value 1000 of 2000 over a span of 100 gives 64,
// then 64 * 100 >> 7 = 50 pixels. The test on the maximum prevents a division by zero.
int options_knob_offset(std::int32_t value, std::int32_t maximum, int span) {
    if (maximum <= 0) return 0;
    return ((value * 128 / maximum) * span) >> 7;
}

// The reverse mapping, with the position held to the track. Position 50 of 100 with maximum 2000
// gives 64, then 1000. Because both steps round down, the maximum is reached only at the very end
// of the track: with maximum 1 and span 40, position 39 gives 124 >> 7 = 0 and position 40 gives
// 128 >> 7 = 1.
std::int32_t options_drag_value(int position, std::int32_t maximum, int span) {
    if (span <= 0) return 0;
    if (position < 0) position = 0;
    if (position > span) position = span;
    return ((position * 128 / span) * maximum) >> 7;
}

const char* options_parse_layout(const std::uint8_t* data, std::size_t size, int sheet_w, int sheet_h) {
    // The size is 32 frame values, 16 rows of 4, 23 pictures of 4 and 19 geometry values: 207
    // numbers of 16 bits. The reads below must keep this order.
    if (size != options_layout_size) return "not the 414 bytes of the options layout";
    ByteReader r(data, size);
    OptionsLayout l{};
    for (std::int16_t& v : l.frame) v = r.i16();
    for (OptionsRowPlace& p : l.rows) {
        p.label_x = r.i16();
        p.label_y = r.i16();
        p.slider_x = r.i16();
        p.slider_y = r.i16();
    }
    for (OptionsPicture& p : l.pictures) {
        p.width = r.i16();
        p.height = r.i16();
        p.source_x = r.i16();
        p.source_y = r.i16();
    }
    for (std::int16_t& v : l.geometry) v = r.i16();
    if (!r.ok()) return "the table is short";
    auto on_sheet = [&](int sx, int sy, int w, int h) {
        return w >= 0 && h >= 0 && sx >= 0 && sy >= 0 && sx + w <= sheet_w && sy + h <= sheet_h;
    };
    // Frame values by index: 0-1 corner size, 2-5 and 6-9 the corners' source x and y, 10 the
    // piece count of the top and bottom edges with their size in 11-12, 13 the count of the side
    // edges with their size in 14-15, 16-23 the source positions of the four edges, 24-27 and
    // 28-31 the two fills as x, y, width, height.
    const auto& f = l.frame;
    for (int k = 0; k < 4; ++k)
        if (!on_sheet(f[2 + k], f[6 + k], f[0], f[1])) return "a corner piece lies off the options page";
    // These counts drive the edge loops in options_draw, so the limits also bound the work done
    // there.
    if (f[10] < 0 || f[13] < 0 || f[10] > 640 || f[13] > 480) return "an edge piece count out of range";
    for (int k = 0; k < 4; ++k) {
        // The edges are stored in the order top, right, bottom, left, so the odd ones are the
        // sides and use the side piece's size.
        const bool side = k == 1 || k == 3;
        if (!on_sheet(f[16 + 2 * k], f[17 + 2 * k], f[side ? 14 : 11], f[side ? 15 : 12]))
            return "an edge piece lies off the options page";
    }
    for (int k : {24, 28})
        if (!on_sheet(f[k], f[k + 1], f[k + 2], f[k + 3])) return "an interior fill lies off the options page";
    for (std::size_t i = 0; i < l.pictures.size(); ++i) {
        const OptionsPicture& p = l.pictures[i];
        if (!on_sheet(p.source_x, p.source_y, p.width, p.height)) return "a picture lies off the options page";
    }
    const auto& g = l.geometry;
    if (g[options_geo::width] < 0 || g[options_geo::height] < 0) return "a negative panel size";
    if (g[options_geo::step_height] < 0) return "a negative step zone height";
    // With a span of 0 every dragged position would give the value 0.
    if (g[options_geo::track_end] - g[options_geo::track_start] <= 0) return "a track span not above 0";
    options_layout = l;
    return nullptr;
}

void options_read_layout(std::FILE* file) {
    std::uint8_t* table = layout_table_bytes[static_cast<int>(LayoutTable::osize)].data();
    layout_read_exact(file, LayoutTable::osize, table);
    // The page to check against is chosen by the file's name, not by the display mode, so
    // data_path must still name the layout file being read.
    const PageSize page = screen_options_page[std::strstr(data_path, "OSIZE640") ? 1 : 0];
    if (const char* why = options_parse_layout(table, options_layout_size, page.width, page.height))
        win_fatal_exitf("Layout file %s: %s", data_path, why);
}

void options_open() {
    const bool big = dd_display_mode == 2;
    const std::uint8_t kind = big ? 4 : 3;
    // The panel sheet is shared with other pages, and its kind tells which one it holds. The kind
    // is changed only after a load, so when there is no sheet yet the next opening tries again.
    if (panel_sheet_kind != kind && panel_sheet && panel_sheet->pixels) {
        const PageSize page = screen_options_page[big ? 1 : 0];
        panel_sheet->width = page.width;
        panel_sheet->height = page.height;
        std::uint32_t size = 0;
        data_load_file_into(big ? "OPT640" : "OPT320", &size, panel_sheet->pixels,
                            static_cast<std::uint32_t>(page.width) * page.height);
        panel_sheet_kind = kind;
    }
    // Both values start equal to the real display mode, so letting go of a knob without a new
    // choice does not switch the display.
    opt_resolution = big ? 1 : 0;
    opt_resolution_applied = opt_resolution;
}

namespace {

// Draws a piece of the panel page at screen position (x, y).
void piece(int sx, int sy, int w, int h, int x, int y, bool opaque) {
    gfx_blit_piece(panel_sheet, sx, sy, w, h, x, y, dd_screen_width, dd_screen_height, opaque);
}

void picture(int index, int x, int y, bool opaque) {
    const OptionsPicture& p = options_layout.pictures[static_cast<std::size_t>(index)];
    piece(p.source_x, p.source_y, p.width, p.height, x, y, opaque);
}

int span() { return options_layout.geometry[options_geo::track_end] - options_layout.geometry[options_geo::track_start]; }

// The knob's top-left corner relative to the panel origin.
int knob_x(const OptionEntry& e, const OptionsRowPlace& r) {
    // Drawing and hit testing both use this, which keeps the knob's hit area on the picture of the
    // knob.
    return r.slider_x + options_layout.geometry[options_geo::track_start] +
           options_knob_offset(e.get(), e.maximum, span());
}
int knob_y(const OptionsRowPlace& r) { return r.slider_y + options_layout.geometry[options_geo::knob_y]; }

// The right and bottom edges are outside, so zones that touch do not overlap, and a width or
// height of 0 is never hit.
bool inside(int px, int py, int x, int y, int w, int h) { return px >= x && px < x + w && py >= y && py < y + h; }

}  // namespace

void options_draw() {
    const OptionsLayout& l = options_layout;
    const auto& f = l.frame;
    const auto& g = l.geometry;
    const int ox = g[options_geo::x], oy = g[options_geo::y];
    const int cw = f[0], ch = f[1];
    // 1. Frame: corners (top left, top right, bottom left, bottom right), edges, fills.
    for (int k = 0; k < 4; ++k)
        piece(f[2 + k], f[6 + k], cw, ch, ox + g[options_geo::corner_x + k], oy + g[options_geo::corner_y + k], false);
    // Both runs start at the right side of their left corner. With corners 8 wide and pieces 16
    // wide they lie at 8, 24, 40 and so on from the corner's x. Nothing here stretches or cuts
    // them, so the count in the layout has to make them reach the right corner.
    for (int i = 0; i < f[10]; ++i) {
        piece(f[16], f[17], f[11], f[12], ox + g[options_geo::corner_x] + cw + i * f[11],
              oy + g[options_geo::corner_y], false);
        piece(f[20], f[21], f[11], f[12], ox + g[options_geo::corner_x + 2] + cw + i * f[11],
              oy + g[options_geo::corner_y + 2], false);
    }
    for (int i = 0; i < f[13]; ++i) {
        piece(f[22], f[23], f[14], f[15], ox + g[options_geo::corner_x], oy + g[options_geo::corner_y] + ch + i * f[15],
              false);
        piece(f[18], f[19], f[14], f[15], ox + g[options_geo::corner_x + 1],
              oy + g[options_geo::corner_y + 1] + ch + i * f[15], false);
    }
    // The interior, between the corners: rows of the first fill, each row
    // carried on to the right edge by the second; the last row and column
    // cut at the interior's edge.
    const int in_x = ox + cw, in_y = oy + ch, in_r = ox + g[options_geo::width] - cw,
              in_b = oy + g[options_geo::height] - ch;
    // A fill height of 0 would never advance y, so the loop is skipped then. The tests on the fill
    // widths below serve the same purpose.
    const int row_h = f[27];
    for (int y = in_y; row_h > 0 && y < in_b; y += row_h) {
        const int h = std::min(row_h, in_b - y);
        if (f[26] > 0) piece(f[24], f[25], std::min<int>(f[26], in_r - in_x), h, in_x, y, true);
        // With an interior 100 wide, a first fill of 64 and a second of 16, pieces start at 64, 80
        // and 96, the last cut to 4 pixels.
        for (int x = in_x + f[26]; f[30] > 0 && x < in_r; x += f[30])
            piece(f[28], f[29], std::min<int>(f[30], in_r - x), std::min<int>(f[31], h), x, y, true);
    }
    // 2.-4. Rows.
    for (int row = 0; row < options_row_count; ++row) {
        const OptionEntry& e = options_table[static_cast<std::size_t>(row)];
        if (!e.get || e.kind == 0) continue;
        const OptionsRowPlace& r = l.rows[static_cast<std::size_t>(row)];
        const int value = e.get();
        if (e.label_on != none && e.label_off != none) {
            picture(3, ox + r.label_x, oy + r.label_y, true);
            // Only a switch at 0 takes the off label; sliders and lists would show the on label at
            // value 0 too. The sound row shows picture 4 when on and 5 when off.
            picture(e.kind == 1 && value == 0 ? e.label_off : e.label_on, ox + r.label_x, oy + r.label_y, false);
        }
        if (e.kind != 2 && e.kind != 3) continue;
        picture(0, ox + r.slider_x, oy + r.slider_y, true);
        picture(1, ox + r.slider_x, oy + r.slider_y, false);
        // Drawn last so that it lies over the background and the track.
        picture(2, ox + knob_x(e, r), oy + knob_y(r), false);
        // The names are listed only while the knob is held and the small font is loaded. Items run
        // from 0 to the maximum inclusive, so a maximum of 1 gives two lines.
        if (e.kind == 3 && options_grabbed_row == row && e.item_name && session_font_small.image &&
            session_font_small.glyphs) {
            const int line = session_font_small.line_height;
            for (int item = 0; item <= e.maximum; ++item) {
                gfx_blit.clip_left = 0;
                gfx_blit.clip_top = 0;
                gfx_blit.clip_right = dd_screen_width;
                gfx_blit.clip_bottom = dd_screen_height;
                // The current value's name gets its own colour. gfx_blit is shared drawing state,
                // so clip and colour are set again before each name.
                gfx_blit.colour = static_cast<std::uint8_t>(item == value ? 112 : 124);
                const int x = ox + r.slider_x + l.pictures[0].width + cw;
                const int y = oy + r.slider_y + item * line;
                // The view position is added for the text, while the panel pieces are placed by
                // screen position alone.
                font_draw_text(static_cast<std::int16_t>(control_current->view_x + x),
                               static_cast<std::int16_t>(control_current->view_y + y), e.item_name(item),
                               session_font_small.image, session_font_small.glyphs,
                               session_font_small.line_height, 0, gfx_fill_masked);
            }
        }
    }
}

// The steps depend on their order: a release is handled first, even when no button is down, then a
// click outside, and only then the rows. click_latch lets one press cause one action. It is set
// here but not cleared here.
void options_input() {
    PlayerControl& c = *control_current;
    const bool left = (c.buttons & 1) != 0, right = (c.buttons & 2) != 0;
    // 1. The release ends a grab; a dragged resolution takes effect here.
    if (options_grabbed_row >= 0 && !left) {
        // Waiting for the release keeps the display mode from changing while the knob is still
        // being moved.
        if (options_grabbed_row == resolution_row && opt_resolution != opt_resolution_applied) {
            dd_toggle_resolution();
            opt_resolution_applied = opt_resolution;
        }
        options_grabbed_row = -1;
    }
    // 2., 3.
    if (!left && !right) return;
    // The right button on its own works only for players whose messages are enabled. The mask
    // keeps the index between 0 and 3.
    if (!left && right && !msg_enabled[control_cur_player & 3]) return;
    const int px = pointer_hits.rel_x, py = pointer_hits.rel_y;
    // The pair (-1, -1) means the pointer is not over the panel; a single -1 does not count as
    // outside.
    const bool in_panel = !(px == -1 && py == -1);
    // 4. A click outside closes the panel.
    if (!in_panel && options_grabbed_row < 0) {
        // Reached only with no knob held, so a drag may leave the panel without closing it.
        // Setting the latch marks this press as used.
        c.click_latch = 1;
        c.options_active = 0;
        panel_redraw_tools = 4;
        panel_redraw_slots = 4;
        panel_full_redraw = 2;
        minimap_hide_restore();
        return;
    }
    const OptionsLayout& l = options_layout;
    const auto& g = l.geometry;
    for (int row = 0; row < options_row_count; ++row) {
        const OptionEntry& e = options_table[static_cast<std::size_t>(row)];
        if (!e.get || e.kind == 0) continue;
        const OptionsRowPlace& r = l.rows[static_cast<std::size_t>(row)];
        // a. The label button.
        if (e.label_on != none && e.label_off != none && c.click_latch == 0) {
            // The hit area has the size of the on label, even while the off label is shown.
            const OptionsPicture& p = l.pictures[e.label_on];
            if (inside(px, py, r.label_x, r.label_y, p.width, p.height)) {
                // Requested before the toggle, so switching sound off still asks for the click
                // under the old setting.
                sfx_play(182, sfx_mode_player, 0, 0, static_cast<std::uint8_t>(control_cur_player & 3), nullptr);
                c.click_latch = 1;
                if (e.toggle) e.toggle();
            }
        }
        if (e.kind != 2 && e.kind != 3) continue;
        // b. The knob, or a step zone beside it.
        if (options_grabbed_row < 0) {
            // A row already grabbed in this pass makes the later rows skip this part, so one knob
            // at most is held.
            const OptionsPicture& k = l.pictures[2];
            const int kx = knob_x(e, r), ky = knob_y(r);
            // This test does not look at the latch, so a button held down since an earlier press
            // can still take the knob when the pointer comes onto it.
            if (inside(px, py, kx, ky, k.width, k.height)) {
                // The drag step below runs in this same call and takes the pointer as the knob's
                // left edge. With the slider at 100, track start 5, span 100 and the pointer at
                // 155, the position is 50, which is value 5 of 10.
                options_grabbed_row = static_cast<std::int16_t>(row);
                c.click_latch = 1;
            } else if (c.click_latch == 0) {
                // The zones fill the space on both sides of the knob and change as it moves. With
                // the slider at 100, zone limits 4 and 90, and a knob 10 wide at 140, the lower
                // zone is 104 to 139 and the upper 150 to 189. A zone the knob has closed up has
                // no positive width and is skipped.
                const int zy = r.slider_y + g[options_geo::step_y], zh = g[options_geo::step_height];
                const int down_x = r.slider_x + g[options_geo::step_down_start], down_w = kx - down_x;
                const int up_x = kx + k.width, up_w = r.slider_x + g[options_geo::step_up_end] - up_x;
                if (down_w > 0 && inside(px, py, down_x, zy, down_w, zh)) {
                    c.click_latch = 1;
                    if (e.value_down) e.value_down();
                } else if (up_w > 0 && inside(px, py, up_x, zy, up_w, zh)) {
                    c.click_latch = 1;
                    if (e.value_up) e.value_up();
                }
            }
        }
        // c. The dragged knob follows the pointer.
        if (options_grabbed_row == row && in_panel && e.set)
            e.set(options_drag_value(px - r.slider_x - g[options_geo::track_start], e.maximum, span()));
    }
}
