/*
 * Draws and handles two choosers laid over the building screen: one picks the type a building is
 * to become, the other an invention to assign. Positions come from bscreen_layout and are relative
 * to bscreen_origin; drawing adds the origin, while input compares them with the pointer's
 * relative position. The drawing and input of a chooser must walk the same list in the same order,
 * so that a click meets the icon shown there. Closing sets a guard, so the press that closed the
 * screen is not used again.
 */
#include "interface/type_screen.h"

#include <algorithm>

#include "creatures/building.h"
#include "creatures/research.h"
#include "creatures/research_tick.h"
#include "interface/advisor.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "interface/msg.h"
#include "interface/panel.h"
#include "interface/pointer.h"
#include "platform/sfx.h"
#include "world/level.h"

std::uint8_t building_type_screen_choice = building_type_none;
std::uint8_t building_type_screen_hover = 0;
std::uint8_t invention_screen_hover = 0;

namespace {

constexpr int invention_rows = 15;
constexpr int scroll_rows = 5;
// Icon frames of the level's icon picture.
constexpr int frame_chosen = 52, frame_scroll_down = 53, frame_scroll_up = 54, frame_first_type = 59,
              frame_greyed = 70;
// Table-14 rows of the hover frames (counted from 0).
constexpr int hover_option = 10, hover_row = 11, hover_up = 12, hover_down = 13;

// The right and bottom edges are outside, so areas that touch never both claim a point: x 10 with
// width 5 covers 10 to 14.
bool inside(int px, int py, int x, int y, int w, int h) { return px >= x && px < x + w && py >= y && py < y + h; }

std::uint8_t player() { return static_cast<std::uint8_t>(control_cur_player & 3); }

void help(std::int16_t text, std::uint8_t gesture) {
    if (msg_enabled[player()]) msg_post(text, gesture, player());
}

void sound(std::uint8_t id) { sfx_play(id, sfx_mode_player, 0, 0, player(), nullptr); }

// The screen's guard swallows the press that opened or closed a screen until
// every button is up. True while it does.
bool guarded(std::uint8_t& guard) {
    if (!guard) return false;
    // The frame that finds the buttons up still returns true, so input starts again on the next
    // frame.
    if (control_current->buttons == 0) guard = 0;
    return true;
}

// Coordinates lie in x, y pairs. Options and rows are numbered from 1 by the callers, so option 1
// uses elements 2 and 3.
int option_x(int i) { return bscreen_layout.type_options[static_cast<std::size_t>(2 * i)]; }
int option_y(int i) { return bscreen_layout.type_options[static_cast<std::size_t>(2 * i + 1)]; }
int row_x(int r) { return bscreen_layout.invention_rows[static_cast<std::size_t>(2 * r)]; }
int row_y(int r) { return bscreen_layout.invention_rows[static_cast<std::size_t>(2 * r + 1)]; }

void close_type_screen() {
    PlayerControl& c = *control_current;
    c.type_active = 0;
    c.type_guard = 1;
    panel_full_redraw = 2;
    building_type_screen_choice = building_type_none;
}

}  // namespace

int building_type_screen_options(std::uint8_t type, std::array<std::uint8_t, 4>& options) {
    if (type >= building_type_count) return 0;
    int n = 0;
    for (std::uint8_t t : building_type_grows_into[type]) {
        if (t == building_type_none) break;
        // A type whose invention is off ends the list instead of being skipped, so the entries
        // after it are left out as well.
        if (t == 6 && !level_settings.invention_enabled(18)) break;
        if (t == 8 && !level_settings.invention_enabled(10)) break;
        options[static_cast<std::size_t>(n++)] = t;
    }
    return n;
}

void building_type_screen_draw() {
    const PlayerControl& c = *control_current;
    const std::uint8_t p = player();
    Building* b = bscreen_building[p];
    BscreenCounts k{};
    if (!b || !bscreen_shown_counts(p, k)) return;
    // The target is copied once and then kept until close_type_screen clears it, so the mark does
    // not follow k.target_type while the screen stays open.
    if (building_type_screen_choice == building_type_none && c.type_active == 1)
        building_type_screen_choice = k.target_type;
    std::array<std::uint8_t, 4> options{};
    const int n = building_type_screen_options(b->type, options);
    const int ox = bscreen_origin.x, oy = bscreen_origin.y;
    bscreen_draw_chooser();
    for (int i = 1; i <= n; ++i) {
        const std::uint8_t type = options[static_cast<std::size_t>(i - 1)];
        const int x = ox + option_x(i), y = oy + option_y(i);
        bscreen_icon(frame_first_type + type, x, y);
        // A type that building_change_type refuses keeps its place with the greyed frame on top,
        // so the numbering still matches the input.
        if (!building_change_type(b, type, 0)) bscreen_icon(frame_greyed, x, y);
        if (type == building_type_screen_choice && k.count[1] >= 1) bscreen_icon(frame_chosen, x, y);
        if (building_type_screen_hover == i)
            bscreen_border_frame(bscreen_layout.placements[hover_option], ox + option_x(i) - 1, y);
    }
}

void building_type_screen_input() {
    PlayerControl& c = *control_current;
    if (guarded(c.type_guard)) return;
    const std::uint8_t p = player();
    const bool left = (c.buttons & 1) != 0, right = (c.buttons & 2) != 0;
    // 1.
    if (right && !left && !msg_enabled[p]) return;
    Building* b = bscreen_building[p];
    BscreenCounts k{};
    // Without a building or its counts there is nothing to choose for, and the draw shows nothing
    // either, so the screen closes.
    if (!b || !bscreen_shown_counts(p, k)) {
        close_type_screen();
        return;
    }
    // 2. The options.
    building_type_screen_hover = 0;
    std::array<std::uint8_t, 4> options{};
    const int n = building_type_screen_options(b->type, options);
    const int px = pointer_hits.rel_x, py = pointer_hits.rel_y;
    const auto& sz = bscreen_layout.sizes;
    for (int i = 1; i <= n; ++i) {
        if (!inside(px, py, option_x(i), option_y(i), sz[bscreen_size::type_w], sz[bscreen_size::type_h])) continue;
        const std::uint8_t type = options[static_cast<std::size_t>(i - 1)];
        if (right && !left) {
            help(static_cast<std::int16_t>(313 + type), 2);
        } else if (!left) {
            building_type_screen_hover = static_cast<std::uint8_t>(i);
        } else {
            // type and k are local copies, so closing first does not disturb the choice. Picking
            // the present target just closes, with the same sound as a click outside.
            close_type_screen();
            if (type == k.target_type) {
                sound(29);
            } else {
                bscreen_set_target_type(p, type);
                sound(28);
            }
        }
        return;
    }
    // 3. Outside every option.
    if (left) {
        close_type_screen();
        sound(29);
    } else if (right) {
        help(403, 2);
    }
}

std::uint8_t invention_screen_row_kind(std::uint8_t team, int row) {
    if (team > 3 || row < 1 || row > invention_rows) return invention_kind_none;
    const int offset = invention_list_offset[team];
    int listed = 0;
    for (int kind = 0; kind < invention_kind_count; ++kind) {
        if (!invention_listed[team][static_cast<std::size_t>(kind)]) continue;
        // Counts listed kinds from 0. With offset 5 and row 3 the number sought is 7, so seven
        // listed kinds are passed and the eighth is returned.
        if (listed++ == offset + row - 1) return static_cast<std::uint8_t>(kind);
    }
    return invention_kind_none;
}

void invention_screen_draw() {
    const PlayerControl& c = *control_current;
    const std::uint8_t team = player();
    const int ox = bscreen_origin.x, oy = bscreen_origin.y;
    const auto& at = bscreen_layout.positions;
    const int offset = invention_list_offset[team], listed = invention_listed_count[team];
    bscreen_draw_chooser();
    // 1. The scroll arrows.
    if (offset > 0)
        bscreen_icon(frame_scroll_up, ox + at[bscreen_pos::scroll_up_x], oy + at[bscreen_pos::scroll_up_y]);
    // With 17 listed, offset 0 shows the arrow (15 is below 17) and offset 5 does not (20 is not).
    if (offset + invention_rows < listed)
        bscreen_icon(frame_scroll_down, ox + at[bscreen_pos::scroll_down_x], oy + at[bscreen_pos::scroll_down_y]);
    // 2. The rows.
    const std::uint8_t chosen = c.inv_assign_kind != invention_kind_none ? c.inv_assign_kind
                                                                         : invention_last_assigned[team];
    int counted = 0, row = 1;
    for (int kind = 0; kind < invention_kind_count && row <= invention_rows; ++kind) {
        if (!invention_listed[team][static_cast<std::size_t>(kind)]) continue;
        // Passes the kinds scrolled off the top. The count matches invention_screen_row_kind,
        // which input uses to turn a row back into a kind.
        if (counted++ < offset) continue;
        const int x = ox + row_x(row), y = oy + row_y(row);
        bscreen_icon(kind, x, y);
        if (kind == chosen) bscreen_icon(frame_chosen, x, y);
        ++row;
    }
}

void invention_screen_input() {
    PlayerControl& c = *control_current;
    const std::uint8_t team = player();
    const bool left = (c.buttons & 1) != 0, right = (c.buttons & 2) != 0;
    // 1.
    if (!left && !right) c.press_repeat = 0;
    if (guarded(c.invscreen_guard)) return;
    if (right && !left && !msg_enabled[team]) return;
    const int px = pointer_hits.rel_x, py = pointer_hits.rel_y;
    const int ox = bscreen_origin.x, oy = bscreen_origin.y;
    const BscreenLayout& l = bscreen_layout;
    const auto& at = l.positions;
    const int rw = l.sizes[bscreen_size::row_w], rh = l.sizes[bscreen_size::row_h];
    std::uint8_t& offset = invention_list_offset[team];
    const int listed = invention_listed_count[team];
    // 2., 3. The scroll buttons: one step of five rows a press.
    struct Scroll {
        int x, y, hover;
        std::int16_t text;
        int step;
        std::uint8_t sound;
    };
    const Scroll scrolls[2] = {
        {at[bscreen_pos::scroll_up_x], at[bscreen_pos::scroll_up_y], hover_up, 405, -scroll_rows, 34},
        {at[bscreen_pos::scroll_down_x], at[bscreen_pos::scroll_down_y], hover_down, 406, scroll_rows, 33},
    };
    for (const Scroll& s : scrolls) {
        if (!inside(px, py, s.x, s.y, rw, rh)) continue;
        const bool can = s.step < 0 ? offset > 0 : offset + invention_rows < listed;
        if (!left && !right) {
            if (can) bscreen_border_frame(l.placements[static_cast<std::size_t>(s.hover)], ox + s.x - 1, oy + s.y);
        } else if (right && !left) {
            help(s.text, 2);
        } else if (c.press_repeat == 0) {
            // A button held down gives one step or one error sound; the release test at the top
            // clears this.
            c.press_repeat = 1;
            if (can) {
                // Scrolling up stops at the top: offset 3 minus 5 gives 0. Scrolling down needs no
                // limit here, as can already shows that more rows follow; with 17 listed, offset 5
                // shows the last twelve.
                offset = static_cast<std::uint8_t>(std::max(0, offset + s.step));
                sound(s.sound);
            } else {
                sfx_play_error_for(team);
            }
        }
        return;
    }
    // 4. The rows.
    invention_screen_hover = 0;
    for (int r = 1; r <= invention_rows; ++r) {
        if (!inside(px, py, row_x(r), row_y(r), rw, rh)) continue;
        const std::uint8_t kind = invention_screen_row_kind(team, r);
        // An unused row counts as empty space, so a left click there goes on to close the screen.
        if (kind == invention_kind_none) continue;
        if (right && !left) {
            help(static_cast<std::int16_t>(323 + kind), 2);
            return;
        }
        if (!left) {
            invention_screen_hover = static_cast<std::uint8_t>(r);
            bscreen_border_frame(l.placements[hover_row], ox + row_x(r) - 1, oy + row_y(r));
            return;
        }
        // A refused assignment leaves the screen open for another choice; a successful one breaks
        // out to the closing steps below, with left still down.
        if (!invention_assign(team, kind, bscreen_building[team])) {
            help(31, 3);
            sfx_play_error_for(team);
            return;
        }
        break;
    }
    // 5. Elsewhere, and after an assignment.
    if (left) {
        c.reserved_136 = invention_kind_none;
        c.inv_assign_kind = invention_kind_none;
        c.invscreen_active = 0;
        c.invscreen_guard = 1;
        panel_redraw_tools = 4;
        panel_redraw_slots = 4;
        panel_full_redraw = 2;
        sound(32);
    } else if (right) {
        help(404, 2);
    }
}
