/*
 * Runs and draws one frame of the game, and handles the keys and the removal of beaten teams that
 * go with it. game_frame advances the world, or just the network turns while play is halted, and
 * then paints in layers from the ground tiles up to the tooltip. The stages share gfx_blit: its
 * clip rectangle is narrowed to the play field for the world and widened again for panels and
 * prompts, so the order of the calls matters. The shake is added to the views before the world is
 * drawn and taken back after it. Keyboard input, the cursor and presenting have entry points of
 * their own.
 */
#include "world/frame.h"

#include "creatures/invention_effects.h"

#include <algorithm>
#include <cstdlib>

#include <cstdio>
#include <cstring>

#include "creatures/building_screen.h"
#include "creatures/lure.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "creatures/unit_slots.h"
#include "host/host.h"
#include "interface/advisor.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "interface/exitpanel.h"
#include "interface/minimap.h"
#include "interface/msg.h"
#include "interface/msg_text.h"
#include "interface/options.h"
#include "interface/orderrect.h"
#include "interface/pointer.h"
#include "interface/profile.h"
#include "interface/type_screen.h"
#include "platform/dd.h"
#include "platform/file.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/drawlist.h"
#include "platform/gfx_blit.h"
#include "platform/win.h"
#include "platform/screen.h"
#include "platform/key.h"
#include "platform/pal.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "things/particle.h"
#include "things/thing.h"
#include "world/cloud.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/stats.h"
#include "world/tick.h"
#include "world/weather.h"
#if !POG_EDITION_SOLO
#include "network/cmd.h"
#include "network/chat.h"
#include "network/cmd_issue.h"
#include "network/marker.h"
#include "network/net.h"
#include "network/turn.h"
#endif

int game_drawlist_compare(const DrawEntry& a, const DrawEntry& b) {
    // The key is kept in 16 bits and compared by its absolute value.
    const auto key = [](const DrawEntry& e) {
        // The key is the sprite's lower edge plus the size of its depth: y 100, height 16 and
        // depth -8 give 124. Smaller keys sort first, so sprites lower on the map are painted over
        // those behind them.
        const auto k = static_cast<std::int16_t>(e.y + e.height + std::abs(static_cast<int>(e.depth)));
        return std::abs(static_cast<int>(k));
    };
    const int ka = key(a), kb = key(b);
    if (ka != kb) return ka - kb;
    // Equal keys are settled by x, then by tie_break, which keeps the order steady from frame to
    // frame. The x is compared unsigned, so -1 counts as 65535 and sorts last.
    const int xa = static_cast<std::uint16_t>(a.x), xb = static_cast<std::uint16_t>(b.x);
    if (xa != xb) return xa - xb;
    return static_cast<int>(a.tie_break) - static_cast<int>(b.tie_break);
}

int game_drawlist_compare_qsort(const void* a, const void* b) {
    // Gives the comparison the untyped signature that the C library's qsort expects.
    return game_drawlist_compare(*static_cast<const DrawEntry*>(a), *static_cast<const DrawEntry*>(b));
}

ViewClip game_view_clip_rect(const ViewClipSettings& s) {
    // The result depends on the settings passed in and nothing else. Take a 640 by 480 view, not
    // doubled, on the large screen with no inset and a dock of width 64 at x 0 on side 3: left
    // becomes 64, right 640 and bottom 480 - 32 = 448, with 40 by 28 tiles.
    const bool doubled = s.view_double != 0;
    const bool small_screen = s.display_mode == 1;
    // 1. The dock rectangle, halved for the right and bottom docks when doubled.
    PanelDock d = s.dock;
    // Right and bottom are not shifted at the end, so docks on sides 1 and 2 must be halved here
    // to match them. Docks on sides 3 and 0 keep full size because left and top are halved in step
    // 5.
    if (doubled && (s.panel_side == 1 || s.panel_side == 2)) {
        d.x = static_cast<std::int16_t>(d.x >> 1);
        d.y = static_cast<std::int16_t>(d.y >> 1);
        d.w = static_cast<std::int16_t>(d.w >> 1);
        d.h = static_cast<std::int16_t>(d.h >> 1);
    }
    // 2. The inset, halved when doubled and again on the small screen.
    int ix = s.inset.x, iy = s.inset.y;
    if (doubled) {
        ix >>= 1;
        iy >>= 1;
    }
    ViewClip c{};
    c.cols = doubled ? 20 : 40;
    c.rows = doubled ? 14 : 28;
    if (small_screen) {
        ix >>= 1;
        iy >>= 1;
    }
    // 3. The bottom margin and the window.
    const int margin = small_screen ? (doubled ? 8 : 16) : (doubled ? 16 : 32);
    // The inset is doubled back here because left and top are halved once more at the end. An
    // inset of 32 on a doubled large screen goes 32, 16, 32 and ends as 16.
    int left = doubled ? ix * 2 : ix;
    int top = doubled ? iy * 2 : iy;
    int right = s.view_width - ix;
    int bottom = s.view_height - iy - margin;
    // 4. The docked panel, except in the finale.
    if (!s.alt_mode) {
        switch (s.panel_side) {
            case 3: left = std::max(left, d.x + d.w); break;
            case 1: right = std::min(right, static_cast<int>(d.x)); break;
            case 0: top = std::max(top, d.y + d.h); break;
            case 2: bottom = std::min(bottom, static_cast<int>(d.y)); break;
            default: break;
        }
    }
    // 5. Tile counts on the small screen; the window's origin when doubled.
    if (small_screen) {
        // Doubling and the small screen add up: 20 by 14 tiles become 10 by 7.
        c.cols = static_cast<std::int16_t>(c.cols >> 1);
        c.rows = static_cast<std::int16_t>(c.rows >> 1);
    }
    if (doubled) {
        // Only the origin is shifted; right and bottom were worked out in the doubled view's own
        // units.
        left >>= 1;
        top >>= 1;
    }
    c.left = static_cast<std::int16_t>(left);
    c.top = static_cast<std::int16_t>(top);
    c.right = static_cast<std::int16_t>(right);
    c.bottom = static_cast<std::int16_t>(bottom);
    return c;
}

// ---------------------------------------------------------------- the frame

std::uint8_t game_shake_active = 0;
std::uint16_t game_shake_left = 0;
std::uint16_t game_shake_length = 0;
std::uint8_t game_shake_strength = 0;
std::uint8_t game_shake_channel = 32;
std::uint8_t game_shake_amplitude = 0;

namespace {

// What game_shake_begin added to the views this frame, for game_shake_end.
std::uint8_t shake_applied = 0;

void clip_whole_screen() {
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    // A doubled view is drawn at half size, so the whole screen is 320 by 240 in its units.
    gfx_blit.clip_right = view_double ? 320 : 640;
    gfx_blit.clip_bottom = view_double ? 240 : 480;
}

}  // namespace

void game_frame_begin() {
#if !POG_EDITION_SOLO
    // Looked up before the tick, because code that sends commands, such as a mine's strike on a
    // building, tests it and drops its command when it is null.
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
#endif
    control_cur_player = control_local_player;
    // The mask keeps the index within the four control rows.
    control_current = &control_table[static_cast<std::size_t>(control_local_player & 3)];
#if !POG_EDITION_SOLO
    pointer_move();
#endif
}

void game_copy_view_origin() {
    gfx_tile_blit.clip_right = view_width;
    gfx_tile_blit.clip_bottom = view_height;
}

void game_shake_begin() {
    shake_applied = 0;
    // Only odd frames are shaken, so the picture jumps between the shifted and the true view.
    if (!game_shake_active || (game_frame_counter & 1) == 0) return;
    shake_applied = invention_event49_amplitude();
    // All rows are moved, not just the local one, so game_shake_end has to undo all of them.
    for (PlayerControl& c : control_table) c.view_y = static_cast<std::int16_t>(c.view_y + shake_applied);
    // The length is counted here, on odd frames and while the game runs, so a value of 10 spans
    // about twenty frames and a pause holds it. The frame that reaches 0 is still shaken, since
    // the shift is already applied.
    if (game_running == 1 && game_shake_left > 0 && --game_shake_left == 0) {
        game_shake_active = 0;
        sfx_stop_channel(game_shake_channel);
    }
}

void game_shake_end() {
    // The test is on the amount applied and not on game_shake_active, which game_shake_begin may
    // have cleared this very frame.
    if (!shake_applied) return;
    for (PlayerControl& c : control_table) {
        const int y = c.view_y - shake_applied;
        // A view that would end above the map's top edge is held at 0.
        c.view_y = static_cast<std::int16_t>(y < 0 ? 0 : y);
    }
    shake_applied = 0;
}

void game_view_clip() {
    const PlayerControl& c = control_table[static_cast<std::size_t>(control_local_player & 3)];
    ViewClipSettings s{};
    s.display_mode = dd_display_mode;
    s.view_double = view_double;
    s.alt_mode = game_alt_mode;
    // The side is masked because it also picks the entry in panel_dock_rects below.
    s.panel_side = c.panel_side & 3;
    s.inset = view_inset;
    s.view_width = view_width;
    s.view_height = view_height;
    s.dock = panel_dock_rects[s.panel_side];
    // The clip has to be set before the tiles are drawn, as the world's layers rely on it until
    // clip_whole_screen replaces it.
    const ViewClip v = game_view_clip_rect(s);
    gfx_blit.clip_left = v.left;
    gfx_blit.clip_top = v.top;
    gfx_blit.clip_right = v.right;
    gfx_blit.clip_bottom = v.bottom;
    gfx_view_cols = v.cols;
    gfx_view_rows = v.rows;
}

void game_frame() {
    // 1.
    game_frame_begin();
    // 2. A turn that arrived with another key is shown to the local player.
#if !POG_EDITION_SOLO
    if (net_status != 0) {
        control_current->tooltip_request = static_cast<std::int16_t>(net_status);
        msg_tooltip_update();
    }
#endif
    // 3.
    if (game_running == 1) {
        game_tick();
    } else {
#if !POG_EDITION_SOLO
        // Turns go on while the world stands still, because pausing and the answer to the quit
        // prompt are themselves sent as commands.
        net_key = static_cast<std::uint16_t>(sim_rand());
        turn_send();
        turn_complete();
#endif
    }
    // 4.
    game_copy_view_origin();
    game_shake_begin();
    // 5.
    if (gfx_screen) {
        gfx_blit.destination = gfx_screen;
        gfx_tile_blit.dest = gfx_screen->pixels;
    }
    gfx_tile_blit.pitch = 640;
    // Replaces the bottom that game_copy_view_origin has just set, so ground tiles stop at row
    // 448.
    gfx_tile_blit.clip_bottom = 448;
    if (view_inset.x != 0 || view_inset.y != 0) gfx_refresh_border();
    advisor_erase();
    game_view_clip();
    // 6.
    gfx_draw_tile_cells(0, 0);
    // 7.
    drawlist_reset();
    game_draw_teams();
    drawlist_add_objects(level_sprites32);
    drawlist_add_things(level_sprites16);
    // Sorting waits until units, objects and things are all in the list, because one shared order
    // decides which of them covers the others.
    drawlist_sort();
    // Shadows are drawn before any sprite so that they lie under all of them.
    if (opt_shadows) drawlist_render_shadows();
    // 8. (Order markers come with their module.)
    gfx_blit.source = level_sprites16;
    particle_draw_all_clipped(particle_anim_table);
    drawlist_render();
    building_draw_markers();
#if !POG_EDITION_SOLO
    marker_draw_all();
#endif
    gfx_hook_frame();
    // gfx_blit is shared by the drawing calls above, so the sheet is set again for this second
    // pass, which puts its particles over the sprites.
    gfx_blit.source = level_sprites16;
    particle_draw_all(particle_anim_table);
    // 9.
    game_shake_end();
    // From here on the views are back at their true place: clouds, order rectangles, weather and
    // panels do not shake.
    sky_clouds_draw();
#if !POG_EDITION_SOLO
    marker_draw_remote_pointers();
#endif
    orderrect_draw();
    orderrect_class_draw();
    game_draw_cell_marker();
    // 10.
#if !POG_EDITION_SOLO
    marker_draw_remote_cursors();
#endif
    weather_draw();
    // 11.
    clip_whole_screen();
    panel_draw();
    panel_draw_frame();
    sfx_update_positions();
    // 12.
    gfx_blit.clip_right = dd_screen_width;
    // The screens are clipped to the real screen size and not to the doubled view.
    gfx_blit.clip_bottom = dd_screen_height;
    game_player_screens();
    // 13.
    const PlayerControl& local = control_table[static_cast<std::size_t>(control_local_player & 3)];
    // Read after game_player_screens, so a change made by this frame's pointer input already
    // counts.
    if (local.overview_active) {
        gfx_blit.clip_left = 0;
        gfx_blit.clip_top = 0;
        gfx_blit.clip_right = dd_display_mode == 1 ? 320 : 640;
        gfx_blit.clip_bottom = dd_display_mode == 1 ? 240 : 480;
        minimap_draw();
    }
    // The minimap may have used other limits, so the full clip is set again for what follows.
    clip_whole_screen();
    // 14. The prompts, and the chat over everything but the advisor.
    game_draw_prompts();
#if !POG_EDITION_SOLO
    chat_draw_overlay();
#endif
    // 15.
    advisor_draw();
    // Comes last so that no other layer can cover the tooltip.
    msg_tooltip_draw();
}

void game_draw_prompts() {
    // The prompts need the full screen, so the caller's clip is kept and put back at the end. Only
    // the four clip fields are restored; the source stays on the font image.
    const BlitParams saved = gfx_blit;
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = dd_screen_width;
    gfx_blit.clip_bottom = dd_screen_height;
    const auto centred = [](int id) {
        const Font& font = session_font_main;
        // Without a loaded font or a current control row the prompt is left out.
        if (!font.image || !font.glyphs || !control_current) return;
        const char* text = msg_text_of(id);
        std::int16_t w = 0, h = 0;
        font_text_size(text, font, &w, &h, 0);
        // On a screen 640 wide a text of 200 pixels starts at 220. The line sits a little above
        // the middle of the view: a height of 448 and a line height of 12 give 224 - 14 = 210.
        const int x = (dd_screen_width - w) / 2;
        const int y = view_area_height / 2 - (font.line_height + 2);
        gfx_blit.source = font.image;
        // The text is placed in map coordinates, so the view's origin is added to keep it fixed on
        // the screen.
        font_draw_text(static_cast<std::int16_t>(control_current->view_x + x),
                       static_cast<std::int16_t>(control_current->view_y + y), text, font.image, font.glyphs,
                       font.line_height, 0, gfx_blit_masked);
    };
    if (game_quit_prompt_open) centred(452);
    if (game_paused_shown) centred(61);
    gfx_blit.clip_left = saved.clip_left;
    gfx_blit.clip_top = saved.clip_top;
    gfx_blit.clip_right = saved.clip_right;
    gfx_blit.clip_bottom = saved.clip_bottom;
}

void game_draw_cursor() {
    Image* sheet = level_cursor_image;
    if (!sheet || !gfx_screen) return;
    const int w = panel_general_layout.cursor_w, h = panel_general_layout.cursor_h;
    if (w <= 0 || h <= 0) return;
    const PlayerControl& c = *control_current;
    // The sheet holds the cursors one below the other: with a height of 16, cursor 3 starts at row
    // 48. A shape that would reach past the sheet is not drawn.
    const int row = h * c.cursor;
    if (row + h > sheet->height || w > sheet->width) return;
    gfx_blit.source = sheet;
    gfx_blit.destination = gfx_screen;
    gfx_blit.source_stride = sheet->width;
    gfx_blit.destination_stride = gfx_screen->width;
    gfx_blit.source_x = 0;
    gfx_blit.source_y = static_cast<std::int16_t>(row);
    gfx_blit.width = static_cast<std::uint16_t>(w);
    gfx_blit.height = static_cast<std::uint16_t>(h);
    // Half the size is taken off so that the middle of the image lies on the pointer.
    gfx_blit.world_x = static_cast<std::int16_t>(c.view_x + c.pointer_x - w / 2);
    gfx_blit.world_y = static_cast<std::int16_t>(c.view_y + c.pointer_y - h / 2);
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = dd_screen_width;
    gfx_blit.clip_bottom = dd_screen_height;
    if (!gfx_clip_blit()) return;
    // Where the pointer lies in this buffer: the panel's parts draw again
    // over it when this buffer comes round next.
    const auto u = [](int v) { return static_cast<std::uint16_t>(v); };
    // The rectangle is taken after clipping, so it covers just the pixels really drawn. The low
    // bit of the frame total picks the entry, one for each of two alternating buffers.
    gfx_pointer_rects[game_frame_total & 1] = {u(gfx_blit.destination_x), u(gfx_blit.destination_y),
                                               u(gfx_blit.destination_x + gfx_blit.width),
                                               u(gfx_blit.destination_y + gfx_blit.height)};
    gfx_blit_masked();
}

void game_draw_cell_marker() {
    PlayerControl& c = control_table[static_cast<std::size_t>(control_local_player & 3)];
    if (!c.cell_marker) return;
    // The request holds for one frame: it is cleared before the checks, so it is gone even if
    // nothing can be drawn.
    c.cell_marker = 0;
    Image* sheet = level_cursor_image;
    if (!sheet || !gfx_screen) return;
    const int h = panel_general_layout.cursor_h;
    // The marker is a 16 by 16 image below the first two cursors, so the sheet must reach 16 rows
    // past 2 * h.
    if (h <= 0 || 2 * h + 16 > sheet->height || sheet->width < 16) return;
    gfx_blit.source = sheet;
    gfx_blit.destination = gfx_screen;
    gfx_blit.source_stride = sheet->width;
    gfx_blit.destination_stride = gfx_screen->width;
    gfx_blit.source_x = 0;
    gfx_blit.source_y = static_cast<std::int16_t>(2 * h);
    gfx_blit.width = 16;
    gfx_blit.height = 16;
    // Clearing the low four bits moves the marker to its cell's corner: a map_x of 157 becomes
    // 144.
    gfx_blit.world_x = static_cast<std::int16_t>(c.map_x & ~15);
    gfx_blit.world_y = static_cast<std::int16_t>(c.map_y & ~15);
    if (!gfx_clip_blit()) return;
    if (view_double) gfx_blit_masked_2x();
    else gfx_blit_masked();
}

// The local row's screens in priority: the first one open or still guarding
// the click that opened (or closed) it is drawn while open; its guard goes on
// the first frame with no button down, and only then does the pointer reach
// the play field (which hands it to the open screen).
void game_player_screens() {
    PlayerControl& c = control_table[static_cast<std::size_t>(control_local_player & 3)];
    control_current = &c;
    control_cur_player = control_local_player;
    struct Pair {
        // These are references into the control row, so clearing s.guard below changes the row
        // itself even though the pairs are const.
        std::uint8_t& open;
        std::uint8_t& guard;
    };
    // The order is the priority. The building screen must stay at index 0, since the loop gives
    // that index its special treatment.
    const Pair pairs[] = {{c.bscreen_active, c.bscreen_guard}, {c.exit_active, c.exit_guard},
                          {c.options_active, c.options_guard}, {c.steer_active, c.steer_guard},
                          {c.overview_active, c.overview_guard}};
    bool taken = false;
    for (std::size_t i = 0; i < std::size(pairs) && !taken; ++i) {
        const Pair& s = pairs[i];
        // The type and invention screens lie over the building screen and
        // guard with it.
        std::uint8_t guard = s.guard;
        if (i == 0) guard = static_cast<std::uint8_t>(guard | c.type_guard | c.invscreen_guard);
        if (!s.open && !guard) continue;
        taken = true;
        // Drawing: the building screen with the type or invention screen over
        // it, the exit panel and the options panel.
        if (s.open && i == 0) {
            bscreen_draw();
            if (c.type_active) building_type_screen_draw();
            else if (c.invscreen_active) invention_screen_draw();
        }
        if (s.open && &s.open == &c.options_active) options_draw();
#if !POG_EDITION_SOLO
        if (s.open && &s.open == &c.exit_active) exitpanel_draw();
#endif
        // Dropping the guard and passing on the pointer are separate branches, so input starts on
        // the frame after the release. A closed screen whose guard is still set also holds back
        // the play field.
        if (guard && c.buttons == 0) {
            s.guard = 0;
            if (i == 0) c.type_guard = c.invscreen_guard = 0;
        } else if (s.open && !guard) {
            pointer_playfield();
        }
    }
    if (!taken) pointer_playfield();
    // The calls above may have moved the current player, so the local one is set again for the
    // rest of the frame.
    control_current = &c;
    control_cur_player = control_local_player;
}

void game_present() { dd_present(); }

void game_draw_teams() {
    // In this mode a team may stand at zero units without being out.
    const bool mode8 = level_settings.challenge() == 1 && level_settings.game_mode() == 8;
    for (int t = 0; t < level_player_count && t < 4; ++t) {
        const auto tt = static_cast<std::size_t>(t);
        // Elimination clears level_player_present, so it runs once for a team and not on every
        // frame it stays empty.
        if (game_team_unit_count[tt] == 0 && !mode8 && level_player_present[tt]) game_team_eliminate(t);
        drawlist_add_units(t, level_team_sheets[tt]);
    }
}

void game_team_eliminate(int player) {
    // The number indexes many tables below, so anything outside 0 to 3 is turned away first.
    if (player < 0 || player > 3) return;
    const auto p = static_cast<std::size_t>(player);
    // 1.
    level_player_present[p] = 0;
    // 2. The object the player steered passes to nobody.
    if (object_owned[p]) {
        // The link runs both ways and must be cut on both sides, or the object would still name an
        // owner who has left.
        object_owned[p]->owner = object_nobody;
        object_owned[p] = nullptr;
    }
    // 3. The lure flag.
    MapLureFlag& flag = map_lure_flags[p];
    if (flag.set) {
        lure_remove(0, flag.x, flag.y, player, player);
        flag.set = 0;
    }
    // 4. The lure thing and the marker thing.
    const auto thing_at = [](std::int32_t index) -> Thing* {
        // A negative index, one past the pool or an inactive thing gives null, so the calls below
        // work on live things only.
        if (!thing_pool || index < 0 || index >= static_cast<std::int32_t>(thing_capacity)) return nullptr;
        Thing* t = &thing_pool[index];
        return t->active ? t : nullptr;
    };
    if (Thing* t = thing_at(level_team_lure_things[p])) {
        lure_remove(2, t->x, t->y, 4, player);
        t->frame = 108;
    }
    if (Thing* t = thing_at(level_team_marker_things[p])) {
        lure_remove(3, t->x, t->y, t->owner, player);
        t->frame = 108;
    }
    // 5. Its other objects.
    if (object_pool)
        for (SpecialObject* o = object_pool; o != object_pool + object_max + 1 && o->x != level_free_marker; ++o) {
            // The walk stops at the first slot whose x is level_free_marker; inactive slots before
            // it are passed over.
            if (!o->active || o->owner != player) continue;
            // Objects of kinds 1 to 3 stay in the world without an owner, while kind 4 goes with
            // its player.
            if (o->kind >= 1 && o->kind <= 3) o->owner = object_nobody;
            else if (o->kind == 4) o->active = 0;
        }
    // 6. What the player's hand holds is let go.
#if !POG_EDITION_SOLO
    if (const std::uint8_t k = hand_held[p].kind; k < hand_kind_count && hand_release_handlers[k])
        hand_release_handlers[k](player);
#endif
    // 7.
    view_reset_player_control(player);
    stats_energy[p] = 0;
    stats_value_b[p] = 0;
    stats_value_c[p] = 0;
    stats_value_d[p] = 0;
}

// ---------------------------------------------------------------- keyboard

std::uint8_t game_quit_prompt_open = 0;
std::uint8_t game_paused_shown = 0;
std::uint16_t game_frame_key = 0;
std::uint8_t game_dump_counter = 0;
std::uint8_t game_debug_local = 0;

const char* game_debug_profile() {
    const char* v = host_setting("DEBUG_PROFILE");
    // An unset or empty setting falls back to the built-in name.
    return v && *v ? v : "q738265047Tm";
}

namespace {

std::size_t local_index() { return static_cast<std::size_t>(control_local_player & 3); }

bool local_invention_on_its_way() {
    return invention_pending_31[local_index()] != 0 || invention_pending_36_38[local_index()] != 0;
}

void select_tool_key(int key) {
    // The table is indexed from key '1', so the caller must let only '1' to '8' through.
    const std::uint8_t tool = panel_tool_keys[key - '1'];
    if (panel_tool_available[local_index()][tool] != 1) return;
    PlayerControl& c = control_table[local_index()];
    c.tool = tool;
    c.selected_slot = 6;
    panel_redraw_tools = 4;
    panel_redraw_slots = 4;
}

void advisor_key() {
    const std::size_t p = local_index();
    const std::uint8_t s = advisor_state[p];
    // State 0 goes to 1 with its timer set, states 1 and 11 stay as they are, and any other goes
    // to 11. The sound is played in every case.
    if (s != 0 && s != 1 && s != 11) {
        advisor_state[p] = 11;
    } else if (s == 0) {
        advisor_state[p] = 1;
        msg_timer[p] = 200;
    }
    sfx_play(182, 1, 0, 0, static_cast<std::uint8_t>(p), nullptr);
}

void quit_prompt_key(int key) {
#if POG_EDITION_SOLO
    // The single-player edition answers at once: yes leaves for the front end.
    if (key == 'y' || key == 'n') {
        if (key == 'y') session_frontend_request = 1;
        else panel_full_redraw = 2;
        game_quit_prompt_open = 0;
        game_running = 1;
        game_input_enabled = 1;
        return;
    }
#else
    if (key == 'y') cmd_issue_quit_prompt(0, 1);
    if (key == 'n') cmd_issue_quit_prompt(0, 0);
#endif
    // A key that is no answer gets here too, so it also takes down the pause notice.
    game_paused_shown = 0;
}

void pause_key() {
#if POG_EDITION_SOLO
    // At once, and never in a timed challenge.
    if (level_timed_mode) return;
    const bool paused = game_paused_shown != 0;
    // The three flags change together: while paused the notice is up, the world stands still and
    // input is off.
    game_paused_shown = paused ? 0 : 1;
    game_running = paused ? 1 : 0;
    game_input_enabled = paused ? 1 : 0;
#else
    // Nothing changes here; the opposite of the state shown is sent as a command, so that all
    // machines can switch together.
    cmd_issue_pause(static_cast<std::uint8_t>(game_paused_shown ^ 1));
#endif
}

bool debug_profile_matches() {
    const char* name = profile_current.name.data();
    // The comparison covers the whole name field, and the length test makes sure the setting fits
    // with its end mark. Together they ask for an equal name and not just a matching beginning.
    return name[0] != 0 && std::strncmp(name, game_debug_profile(), profile_current.name.size()) == 0 &&
           std::strlen(game_debug_profile()) < profile_current.name.size();
}

// Keys that change the shared world. The network edition has none of them:
// every machine must run the same world.
bool debug_world_key(int key) {
    if constexpr (!POG_EDITION_SOLO) {
        (void)key;
        // False lets game_keyboard go on to the debug keys that do not touch the world.
        return false;
    } else {
        switch (key) {
            // A count of 0 is enough: game_draw_teams finds it when drawing and eliminates the
            // team. This key empties team 0, the next two teams 1 to 3.
            case 'k': game_team_unit_count[0] = 0; return true;
            case 'w':
            case 'g':
                for (std::size_t t = 1; t < 4; ++t) game_team_unit_count[t] = 0;
                return true;
            case '.': game_debug_units(); return true;
            default: return false;
        }
    }
}

}  // namespace

void game_keyboard() {
    // 1. The finale takes no keys.
    if (game_alt_mode && session_in_level) return;
    // 2.
#if !POG_EDITION_SOLO
    if (chat_keyboard()) return;
#endif
    // 3.
    if (key_queue_count() == 0) {
        // game_frame_key holds the key taken in this call, so an empty queue must clear the one
        // before it.
        game_frame_key = 0;
        return;
    }
    // One key is taken per call; others wait in the queue.
    const int key = key_queue_pop();
    game_frame_key = static_cast<std::uint16_t>(key);
    // 4.
    if (game_quit_prompt_open) {
        // While the prompt is open it swallows every key, so neither pause nor tools can be
        // reached.
        quit_prompt_key(key);
        return;
    }
    // 5.
    if (key == 'p') {
        // Handled ahead of the test for a running game, or a paused game could not be resumed by
        // key.
        pause_key();
        return;
    }
    // 6.
    if (game_running != 1 || local_invention_on_its_way()) return;
    if (key >= '1' && key <= '8') {
        select_tool_key(key);
        return;
    }
    switch (key) {
        case '=': view_size_grow(); return;
        case '-': view_size_shrink(); return;
        case 'a': advisor_key(); return;
#if !POG_EDITION_SOLO
        case 'Z':
        case 'X':
        case 'C':
        case 'V':
        case 'B':
        case 'N': chat_key(key); return;
#endif
        case '@':
            if (!debug_profile_matches()) return;
            // The network edition flips a flag of its own, and debug_world_key refuses there, so
            // machines cannot drift apart.
            if constexpr (POG_EDITION_SOLO) game_debug_mode = game_debug_mode ? 0 : 1;
            else game_debug_local = game_debug_local ? 0 : 1;
            return;
        default: break;
    }
    // 7.
    const bool debug = POG_EDITION_SOLO ? game_debug_mode == 1 : game_debug_local == 1;
    // A key that changed the world is used up here and does not reach the two tests below.
    if (!debug || debug_world_key(key)) return;
    if (key == 'L') gfx_lock_per_blit = gfx_lock_per_blit ? 0 : 1;
    if (key == 'S') game_screen_dump();
}

void game_debug_units() {
    static constexpr int walk_limits[4] = {200, 80, 100, 400};
    const std::size_t t = local_index();
    UnitRecord* units = unit_arrays[t];
    if (!units) return;
    const PlayerControl& c = control_table[t];
    // Tools 0 to 3 give the class of the new unit; a higher tool falls back to 0, which also keeps
    // k within walk_limits.
    const int k = c.tool <= 3 ? c.tool : 0;
    // unit_find_free_slot searches the array named here and leaves its result in unit_new, which
    // is null when the team has no room.
    unit_alloc_array = units;
    unit_find_free_slot();
    if (!unit_new) return;
    UnitRecord& u = *unit_new;
    // The slot may hold an earlier unit, so it is wiped first; fields not set below start at zero.
    u = UnitRecord{};
    u.class_byte = static_cast<std::uint8_t>(unit_class_high | k);
    u.state = static_cast<std::uint8_t>(k);
    u.facing = static_cast<std::uint8_t>(std::abs(sim_rand() % 4));
    u.gait = 4;
    // The remainder can be negative, so abs is taken after it: class 0 gets a countdown from 0 to
    // 199.
    u.walk_countdown = static_cast<std::int16_t>(std::abs(sim_rand() % walk_limits[k]));
    u.health = 10;
    u.serial = unit_serial_next++;
    // One past the last thing index, so the link names no thing.
    u.link = thing_capacity;
    u.altitude = 16;
    u.team = static_cast<std::uint8_t>(t);
    u.x = c.map_x;
    u.y = c.map_y;
}

void game_screen_dump() {
    char name[32];
    std::snprintf(name, sizeof name, ".\\DATA%d.RAW", game_dump_counter);
    std::FILE* f = file_open(name, "wb");
    const Image* screen = gfx_blit.destination;
    if (screen && screen->pixels) {
        // The smaller of screen and image is used, so the loop stays within the image's rows. Each
        // row starts a full image width after the last, and the file holds bare pixels without a
        // header.
        const int rows = std::min<int>(dd_screen_height, screen->height);
        const int cols = std::min<int>(dd_screen_width, screen->width);
        for (int y = 0; y < rows; ++y)
            std::fwrite(screen->pixels + static_cast<std::size_t>(y) * screen->width, 1,
                        static_cast<std::size_t>(cols), f);
    }
    file_close(&f);
    // The palette gets the same number as the picture, so the two files can be matched.
    std::snprintf(name, sizeof name, ".\\PAL%d.RAW", game_dump_counter);
    f = file_open(name, "wb");
    if (pal_current) std::fwrite(pal_current, 1, 768, f);
    file_close(&f);
    // The counter has 8 bits: after 255 it returns to 0, and later dumps replace the first ones.
    ++game_dump_counter;
}
