/*
 * Runs the timed challenge from set-up to final score. score_challenge_setup prepares the level
 * for its game mode, saves the speed and advisor settings, halts the game and marks the briefing
 * as pending. game_challenge_screens then draws the briefing on each call until a mouse button
 * starts play, and shows the summary once score_time_up and score_end_frames are both 1. The
 * summary must compute score_value before it lays out its lines and icons, since both read it, and
 * it ends by restoring the saved settings. Random choices come from the simulation generator, so
 * the order of draws is part of the result.
 */
#include "world/score.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "creatures/building.h"
#include "creatures/research.h"
#include "creatures/research_tick.h"
#include "creatures/unit.h"
#include "host/host.h"
#include "host/host_clock.h"
#include "host/host_window.h"
#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/msg.h"
#include "interface/msg_text.h"
#include "interface/panel.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/screen.h"
#include "platform/win.h"
#include "platform/cfg.h"
#include "platform/pal.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_effect.h"
#include "things/thing_spawn.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/stats.h"

std::uint8_t score_time_up = 0;
std::uint8_t score_end_frames = 0;
std::uint8_t score_briefing_pending = 0;
// Set to 1..6 by the set-up of mode 4 and to 0 by that of the other modes.
std::uint8_t score_block_countdown = 0;
std::int32_t score_value = 0;
std::int16_t score_own_count = 0;
std::int16_t score_other_count = 0;
// This and the two other saved values are written by score_challenge_setup and put back by
// score_challenge_summary. A summary without a set-up before it would restore these initial zeros.
std::uint8_t score_saved_speed_setting = 0;
std::uint8_t score_saved_frames_per_step = 0;
std::uint8_t score_saved_advisor_state = 0;

namespace {

// The mask keeps the result in 0..3, so it can index the per-team arrays directly.
std::size_t local_player() { return static_cast<std::size_t>(control_local_player & 3); }

// Unsigned, so that a remainder taken from it cannot be negative. Each call advances the
// simulation's state: adding, dropping or reordering a draw changes all later ones.
std::uint32_t draw() { return static_cast<std::uint32_t>(std::abs(sim_rand())); }

// Every type-2 mine goes off at once. A blast deletes its feature and may add
// portals behind the records: the same index is looked at again after a
// deletion, and only the records there before the loop are visited.
void blast_all_mines() {
    if (!feature_array) return;
    int count = 0;
    while (count < feature_capacity && feature_array[count].cell_x != level_free_marker) ++count;
    for (int i = 0; i < count;) {
        MapFeature& f = feature_array[i];
        if (f.cell_x == level_free_marker) break;
        if (f.type != 2) {
            ++i;
            continue;
        }
        feature_probe.cell_x = f.cell_x;
        feature_probe.cell_y = f.cell_y;
        // Copied by value because f names the array slot, not the mine: after feature_apply the
        // slot may hold another record.
        const std::int16_t x = f.cell_x, y = f.cell_y;
        feature_apply(4);
        // The same cell and type still at i means the mine was not removed, and stepping past it
        // keeps the loop from repeating forever. Otherwise count shrinks and i stays: with count 5
        // and i 2, a deletion leaves count 4 and index 2 is examined again.
        if (feature_array[i].cell_x == x && feature_array[i].cell_y == y && feature_array[i].type == 2) ++i;
        else --count;
    }
}

// Mode 2: every other team keeps ten of its units picked at random (a unit
// may be picked twice). The picks never read past the records in use.
void cull_other_teams(std::size_t local) {
    for (std::size_t t = 0; t < 4 && t < level_player_count; ++t) {
        if (t == local) continue;
        UnitRecord* units = unit_arrays[t];
        if (!units) continue;
        int in_use = 0;
        while (in_use < unit_capacity && units[in_use].x != level_free_marker) ++in_use;
        // Picks come from the first 51 records at most, or from fewer when the team has fewer.
        const int span = std::min(in_use, 51);
        for (int i = 0; i < 10 && i < span; ++i) {
            // r stays below span - i, so i + r stays below span: with 30 units and i = 3, r is
            // 0..26 and the source index 3..29. The record is copied, not swapped, so the unit
            // that stood at i is lost unless it was copied earlier.
            const int r = static_cast<int>(draw() % static_cast<std::uint32_t>(span - i));
            units[i] = units[i + r];
        }
        // The marker ends the list after index 9, since scans stop at the first free record. A
        // list of ten or fewer keeps its length.
        if (in_use > 10) units[10].x = level_free_marker;
    }
}

// Fills up to three free slots of the local player with finished kind 2 inventions.
// invention_slots_current must be set first, as it selects the list to search; the search leaves
// its find in invention_slot_found, and null ends the loop early.
void ready_kind2_slots(std::size_t local) {
    invention_slots_current = invention_slot_lists[local];
    if (!invention_slots_current) return;
    for (int k = 0; k < 3; ++k) {
        invention_find_free_slot();
        InventionSlot* s = invention_slot_found;
        if (!s) break;
        s->state = 1;
        s->kind = 2;
        s->ready = 1;
        s->charge = 16;
        s->charge_per_use = 16;
        s->target = invention_defs[2].research_target;
        s->progress = s->target;
    }
}

// Scatters up to most things around a point 80 pixels right of and 120 above the invention's use
// point, which the caller must have set. With that point at (400, 300) the centre is (480, 180), x
// falls in 320..639 and y in 80..279.
void shower(std::uint8_t type, int most, std::uint8_t sound, std::uint8_t team) {
    std::int32_t& count = type == 51 ? thing_count_type51 : thing_count_type52;
    // A remaining count of 250..749, drawn before the things are placed and independent of how
    // many the loop manages to spawn.
    count = static_cast<std::int32_t>(250 + draw() % 500);
    const int cx = invention_use_x + 80, cy = invention_use_y - 120;
    if (type == 51) {
        thing_shower_centre_51_x = static_cast<std::int16_t>(cx);
        thing_shower_centre_51_y = static_cast<std::int16_t>(cy);
    } else {
        thing_shower_centre_52_x = static_cast<std::int16_t>(cx);
        thing_shower_centre_52_y = static_cast<std::int16_t>(cy);
    }
    sfx_play(sound, sfx_mode_positional, invention_use_x, invention_use_y, team, nullptr);
    for (int i = 0; i < most; ++i) {
        // The three draws are separate statements to fix their order. As arguments of one call
        // they could be evaluated in any order, and the same seed could then give different
        // showers.
        const int c = static_cast<int>(draw() & 15);
        const int y = cy - 100 + static_cast<int>(draw() % 200);
        const int x = cx - 160 + static_cast<int>(draw() % 320);
        if (!thing_spawn(type, x, y, 108, 0, c, 4, 1, 120, 0, 0)) break;
    }
}

}  // namespace

void score_shower_bonuses(std::uint8_t team) { shower(51, 20, 63, team); }
void score_shower_rocks(std::uint8_t team) { shower(52, 5, 64, team); }

void score_challenge_setup() {
    const std::size_t local = local_player();
    // Seeded from the clock before any draw below, so the culled units, the countdown and the
    // shower vary from one start to another.
    sim_srand(static_cast<std::uint32_t>(host_time_seconds()));
    score_briefing_pending = 1;
    score_time_up = 0;
    score_block_countdown = 0;

    if (PlayerControl* c = control_current) {
        c->tool = level_settings.challenge_tool();
        c->panel_mode = 2;
        c->panel_side = 3;
        panel_place();
        panel_full_redraw = 2;
    }
    // Hides the team markers. Indices outside the pool, negative ones included, are skipped.
    for (std::int32_t index : level_team_marker_things)
        if (thing_pool && index >= 0 && index < thing_capacity) thing_pool[index].active = 0;
    if (level_settings.challenge_blast_all() == 1) blast_all_mines();
    // Clears the local player's whole bar, then enables entry 5 alone.
    invention_bar_enabled[local].fill(0);
    invention_bar_enabled[local][5] = 1;

    // The settings give cells; a cell is 16 pixels, so cell 20 becomes pixel 320.
    const std::int16_t px = static_cast<std::int16_t>(level_settings.challenge_x() * 16);
    const std::int16_t py = static_cast<std::int16_t>(level_settings.challenge_y() * 16);
    switch (level_settings.game_mode()) {
    case 2: cull_other_teams(local); break;
    case 4:
        ready_kind2_slots(local);
        score_block_countdown = static_cast<std::uint8_t>(1 + draw() % 6);
        break;
    case 6:
        // A full object pool leaves the challenge without its machine.
        if (SpecialObject* o = object_create_flying(px, py, object_nobody)) {
            o->altitude = object_cruise_altitude;
            o->state = object_state_flying;
        }
        break;
    case 7: object_create_ground(px, py, object_nobody); break;
    case 8:
        thing_bonus_sunk_count = 0;
        // The shower takes its centre from these two, so they are set before the call.
        invention_use_x = px;
        invention_use_y = py;
        score_shower_bonuses(4);
        // Must follow the shower, which has just set this count to 250..749.
        thing_count_type51 = 2000;
        break;
    default: break;
    }

    // Saved before the cap below, so that the summary restores the player's own setting. Settings
    // 0 and 1 pass the cap unchanged.
    score_saved_speed_setting = speed_setting;
    score_saved_frames_per_step = speed_frames_per_step;
    if (speed_setting > 1) speed_setting = 1;
    speed_frames_per_step = 1;
    score_saved_advisor_state = advisor_state[local];
    advisor_state[local] = 0;
    pal_fade_step(-1);
    // The game and view scrolling stay off until the briefing is dismissed, which turns both on
    // again.
    game_running = 0;
    view_scroll_enabled = 0;
}

// Turns the counters of the current mode into score_value, which is never negative. Sums are kept
// in 64 bits so that products of counts and weights are not cut off before the final clamp.
void score_for_mode() {
    const std::size_t local = local_player();
    const LevelSettings& ls = level_settings;
    const std::int64_t w0 = ls.score_weight(0), w1 = ls.score_weight(1), w2 = ls.score_weight(2),
                       w3 = ls.score_weight(3);
    std::int64_t others_lost = 0;
    for (std::size_t p = 0; p < 4; ++p)
        if (p != local) others_lost += player_stats[p].total_losses;
    std::int64_t s = 0;
    switch (ls.game_mode()) {
    case 0:
    case 3: s = std::int64_t{game_team_unit_count[local]} * w0 - ls.score_base(); break;
    case 1:
    case 4:
    case 5: s = level_units_sent; break;
    case 2: s = others_lost * w1; break;
    case 6:
        score_own_count = 0;
        score_other_count = 0;
        // Mode 6 counts two groups: standing buildings at or below their type's damage threshold,
        // here, and buildings already lost, in the loop after it. Own ones cost w2 and others earn
        // w3: with w2 = 5 and w3 = 10, one damaged own building and three lost by others give 30 -
        // 5 = 25.
        for (int i = 0; building_array && i < level_building_capacity; ++i) {
            const Building& b = building_array[i];
            if (b.cell_x == level_free_marker) break;
            if (b.state != building_state_building || b.type >= building_type_count) continue;
            if (b.health > building_damaged_threshold[b.type]) continue;
            if (b.owner == local) {
                s -= w2;
                ++score_own_count;
            } else {
                s += w3;
                ++score_other_count;
            }
        }
        for (std::size_t p = 0; p < 4; ++p) {
            const int lost = player_stats[p].buildings_lost;
            if (p == local) {
                s -= lost * w2;
                score_own_count = static_cast<std::int16_t>(score_own_count + lost);
            } else {
                s += lost * w3;
                score_other_count = static_cast<std::int16_t>(score_other_count + lost);
            }
        }
        break;
    case 7: s = others_lost * w1 - std::int64_t{player_stats[local].total_losses} * w0; break;
    case 8: s = std::int64_t{thing_bonus_sunk_count} - ls.score_base(); break;
    default: break;
    }
    const std::int64_t scale = ls.score_scale();
    // A positive scale divides, rounding toward zero; a negative one multiplies by its size. A raw
    // 125 becomes 12 with scale 10 and 375 with scale -3, while scale 0 gives 0.
    if (scale > 0) s /= scale;
    else s *= -scale;
    s = std::clamp<std::int64_t>(s, 0, INT32_MAX);
    score_value = static_cast<std::int32_t>(s);
}

// ---------------------------------------------------------------- screens

char score_briefing_text[score_briefing_capacity] = {};

namespace {

// The texts of each game mode: the briefing's objective lines and the
// summary's result lines (0 = none).
constexpr std::int16_t briefing_lines[level_game_mode_count][4] = {
    {256, 257, 0, 0}, {258, 259, 260, 0}, {261, 262, 0, 0}, {263, 257, 0, 0}, {265, 264, 0, 0},
    {266, 267, 0, 0}, {268, 269, 0, 0},   {270, 271, 272, 0}, {273, 274, 0, 0},
};
constexpr std::int16_t summary_lines[level_game_mode_count][3] = {
    {275, 276, 277}, {278, 276, 277}, {279, 277, 0}, {275, 276, 277}, {278, 277, 0},
    {278, 277, 0},   {280, 281, 277}, {279, 282, 277}, {283, 276, 277},
};

// Positions are given for 640 x 480 and halved on the small screen.
int screen_y(int y) { return dd_display_mode == 1 ? y / 2 : y; }

// A bubble centred across the free screen area at y.
void centred_bubble(const char* text, int y) {
    // Without a loaded font the size stays 0 and only the 32 x 16 margin is placed. Of the
    // position found, only bx is used; the row is the caller's.
    std::int16_t w = 0, h = 0;
    if (session_font_small.glyphs) font_text_size(text, session_font_small, &w, &h, 0);
    std::int16_t bx = 0, by = 0;
    view_place_box(&bx, &by, static_cast<std::int16_t>(w + 32), static_cast<std::int16_t>(h + 16), 1);
    msg_draw_bubble(text, bx, y, 3);
}

int others_total_losses(std::size_t local) {
    int n = 0;
    for (std::size_t p = 0; p < 4; ++p)
        if (p != local) n += player_stats[p].total_losses;
    return n;
}

// The number shown with a summary line, chosen by its text id. An id added to summary_lines needs
// a case here, or its line shows 0.
int summary_value(int id, std::size_t local) {
    switch (id) {
    case 275: return game_team_unit_count[local];
    case 276: return level_settings.score_base();
    case 277: return score_value;
    case 278: return level_units_sent;
    case 279: return others_total_losses(local);
    case 280: return score_other_count;
    case 281: return score_own_count;
    case 282: return player_stats[local].total_losses;
    case 283: return static_cast<int>(std::min<std::uint32_t>(thing_bonus_sunk_count, INT32_MAX));
    default: return 0;
    }
}

// A mode beyond the text tables falls back to row 0, so the result can index them directly.
std::uint8_t game_mode_in_range() {
    const std::uint8_t m = level_settings.game_mode();
    return m < level_game_mode_count ? m : 0;
}

// Waits for the mouse: until no button of the local row is down, then until
// one is. A headless run with no scripted input left does not wait.
void wait_for_click() {
    // Reads the mouse afresh on each test. control_current must not be null here.
    auto down = [] {
        win_read_mouse(1);
        return control_current->buttons != 0;
    };
    auto can_wait = [] { return !host_headless() || host_script_input_left(); };
    while (down() && can_wait()) host_input_wait();
    while (!down() && can_wait()) host_input_wait();
}

}  // namespace

const char* score_briefing_compose() {
    score_briefing_text[0] = 0;
    std::size_t used = 0;
    for (const std::int16_t id : briefing_lines[game_mode_in_range()]) {
        if (id == 0) continue;
        // These two texts contain a number, the level's score base; the rest are used as they are.
        const char* line = id == 257 || id == 274 ? msg_text_number_inside(id, level_settings.score_base())
                                                  : msg_text_of(id);
        // Appends stop at the buffer's end.
        const int n = std::snprintf(score_briefing_text + used, sizeof score_briefing_text - used, "%s", line);
        // snprintf returns the length it wanted, not what fitted, and a negative value on failure.
        // The clamp leaves at least one byte: in a 100-byte buffer with 90 used, a 30-character
        // line sets used to 99, and later lines write just the terminator.
        used = std::min(used + static_cast<std::size_t>(std::max(n, 0)), sizeof score_briefing_text - 1);
    }
    return score_briefing_text;
}

void score_challenge_briefing() {
    sfx_stop_all();
    score_briefing_text[0] = 0;
    centred_bubble(msg_text_of(287), screen_y(32));
    centred_bubble(score_briefing_compose(), screen_y(128));
    centred_bubble(msg_text_time(284, level_settings.time_limit()), screen_y(304));
    pal_fade_step(4);
    // With no button down the pending flag stays set, so the next game_challenge_screens call
    // draws the briefing again.
    if (!control_current || control_current->buttons == 0) return;
    // The clock starts on a whole second.
    const std::int64_t first = host_time_seconds();
    while (host_time_seconds() == first) host_clock_advance(10000);
    score_briefing_pending = 0;
    panel_redraw_tools = 4;
    game_running = 1;
    view_scroll_enabled = 1;
}

// Computes positions without drawing; score_value must be current. At 480 rows the title is at 32,
// three lines at 96, 160 and 224, and the icons start at 288; the small screen halves these.
ScoreSummary score_summary_layout() {
    const std::size_t local = local_player();
    ScoreSummary out{};
    // A score of 0, which includes any negative result after clamping, gets the other title.
    out.title = score_value > 0 ? 285 : 286;
    out.title_y = screen_y(32);
    int y = out.title_y;
    for (const std::int16_t id : summary_lines[game_mode_in_range()]) {
        if (id == 0) continue;
        y += screen_y(64);
        out.lines[static_cast<std::size_t>(out.line_count++)] = {id, summary_value(id, local), y};
    }
    // The icons: rows of at most 18 below the last bubble, the first row
    // centred; rows that would pass the bottom of the view area are left out.
    const int per_row = std::min<std::int32_t>(score_value, score_icons_per_row);
    std::int16_t row_x = 0, row_y = 0;
    view_place_box(&row_x, &row_y, static_cast<std::int16_t>(per_row * 16), 16, 1);
    const int top = y + screen_y(64);
    const int bottom = std::min(view_area_height, dd_screen_height);
    for (std::int32_t i = 0; i < score_value; ++i) {
        // Icon 20 lands in row 1, column 2: 16 pixels below top and 32 right of row_x.
        const int iy = top + (i / score_icons_per_row) * 16;
        if (iy + 16 > bottom) break;
        out.icons.push_back({row_x + (i % score_icons_per_row) * 16, iy});
    }
    return out;
}

void score_challenge_summary() {
    const std::size_t local = local_player();
    sfx_stop_all();
    score_for_mode();
    gfx_blit.clip_bottom = view_area_height;
    const ScoreSummary s = score_summary_layout();
    centred_bubble(msg_text_of(s.title), s.title_y);
    for (int i = 0; i < s.line_count; ++i) {
        const ScoreSummary::Line& l = s.lines[static_cast<std::size_t>(i)];
        centred_bubble(msg_text_number_after(l.text, l.value), l.y);
    }
    Image* sheet = level_team_sheets[local];
    // The icon is the 16 x 16 picture at (0, 608) of the team's sheet, so a sheet under 624 rows
    // would be read past its end. When the test fails the summary appears without icons.
    if (sheet && sheet->pixels && gfx_screen && sheet->width >= 16 && sheet->height >= 608 + 16) {
        BlitParams& b = gfx_blit;
        for (const ScoreSummary::Icon& icon : s.icons) {
            b.source = sheet;
            b.destination = gfx_screen;
            b.source_stride = sheet->width;
            b.destination_stride = gfx_screen->width;
            b.source_x = 0;
            b.source_y = 608;
            b.width = 16;
            b.height = 16;
            // The layout is in screen pixels but the blit takes world ones, so the view origin is
            // added: view_x 200 and icon x 50 give 250.
            b.world_x = static_cast<std::int16_t>(control_current->view_x + icon.x);
            b.world_y = static_cast<std::int16_t>(control_current->view_y + icon.y);
            b.clip_left = 0;
            b.clip_top = 0;
            b.clip_right = dd_screen_width;
            b.clip_bottom = view_area_height;
            if (gfx_clip_blit()) gfx_blit_masked();
        }
    }
    // Presented before the waits, or the player would be asked to click on a screen not yet shown.
    // The one-second pause keeps a click made as time runs out from closing it at once.
    dd_present();
    win_wait_seconds(1);
    wait_for_click();
    speed_setting = score_saved_speed_setting;
    advisor_state[local] = score_saved_advisor_state;
    speed_frames_per_step = score_saved_frames_per_step;
}

void game_challenge_screens() {
    if (level_timed_mode != 1) return;
    if (score_briefing_pending == 1) score_challenge_briefing();
    if (score_time_up == 1 && score_end_frames == 1) score_challenge_summary();
}
