/*
 * Runs the game as a whole: it loads the shared resources, then alternates between the front end
 * and levels. A level is prepared, synchronised, run frame by frame until session_frame_checks
 * returns 1, and torn down, and its outcome stays in globals that outlive it. Many steps take
 * their input from globals instead of arguments: the spawn helpers are fed through thing_blast_x,
 * thing_blast_y and thing_spawn_team, and control code works on control_current, so these have to
 * be set right before the call. The level's data must be loaded before level_start_world runs, and
 * the local unit count is read before level_teardown.
 */
#include "world/session.h"

#include <algorithm>
#include <cstring>

#include "creatures/research.h"
#include "creatures/unit.h"
#include "creatures/unit_slots.h"
#include "creatures/unit_state.h"
#include "host/host.h"
#include "host/host_clock.h"
#include "host/host_window.h"
#include "interface/advisor_tick.h"
#include "interface/control.h"
#include "interface/front.h"
#include "interface/minimap.h"
#include "interface/msg_text.h"
#include "interface/pointer.h"
#include "media/music.h"
#include "media/music_play.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/gfx.h"
#include "platform/key.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "platform/sfx.h"
#include "platform/win.h"
#include "platform/win.h"
#include "interface/panel.h"
#include "interface/progress.h"
#include "network/net.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "things/thing_spawners.h"
#include "things/thing_update.h"
#include "world/blockanim.h"
#include "world/daynight.h"
#include "world/frame.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/score.h"
#include "world/stats.h"
#include "world/tick.h"
#if !POG_EDITION_SOLO
#include "network/cmd_issue.h"
#include "network/sync.h"
#endif

std::uint8_t game_running = 0;
std::uint8_t game_input_enabled = 0;
std::uint8_t view_scroll_enabled = 0;
std::uint8_t session_in_level = 0;
std::uint32_t game_frame_counter = 0;
std::uint32_t game_frame_total = 0;
std::uint16_t level_time_left = 0;
std::uint8_t level_timed_mode = 0;
std::uint32_t session_clock_second = 0;
std::uint8_t session_end_pending = 0;
std::int16_t session_end_delay = 0;
std::uint8_t level_active_players = 0;
std::uint8_t session_local_survived = 0;
std::array<std::uint8_t, 4> session_player_results{};
std::uint8_t session_frontend_request = 0;
// 1 after a level that ended with local units alive, 2 after one without; a level left for the
// front end keeps the earlier value.
std::uint8_t front_level_outcome = 0;
std::int16_t session_level_request = -1;
std::array<std::int32_t, 4> level_team_lure_things{};
std::array<std::int32_t, 4> level_team_marker_things{};

namespace {

// The walk length limit of each class.
constexpr std::array<int, 4> session_walk_limits{200, 80, 100, 400};

// The slot is the distance from the start of thing_pool, so t must point into that pool. A null
// thing or a missing pool gives -1, which stands for no thing.
std::int32_t thing_index_of(const Thing* t) {
    return t && thing_pool ? static_cast<std::int32_t>(t - thing_pool) : -1;
}

// Resets each row to defaults and the level's start view. control_current moves along with the
// loop so that minimap_resize works for the row being filled, and view_width and view_height are
// copied only after that call.
void reset_control_rows() {
    for (int p = 0; p < control_rows; ++p) {
        PlayerControl& c = control_table[static_cast<std::size_t>(p)];
        c = PlayerControl{};
        c.view_x = level_start_view_x[static_cast<std::size_t>(p)];
        c.view_y = level_start_view_y[static_cast<std::size_t>(p)];
        c.pointer_x = static_cast<std::int16_t>(dd_screen_width / 2);
        c.pointer_y = static_cast<std::int16_t>(dd_screen_height / 2);
        c.map_x = c.pointer_x;
        c.map_y = c.pointer_y;
        c.zoom = 320;
        c.reserved_100 = 320;
        c.overview_x = 10;
        c.overview_y = 10;
        // The window starts at the map's size in cells, within its bounds.
        control_current = &c;
        minimap_resize(map_width, map_height);
        c.view_w = view_width;
        c.view_h = view_height;
        c.tooltip_duration = 60;
        // Whole-number arithmetic: 60 * 25 / 100 is 15, which gives 45 here and 60 - 30 = 30 in
        // the next line. The product has to come before the division, as 25 / 100 alone would be
        // 0.
        c.tooltip_top_up = 60 - 60 * 25 / 100;
        c.tooltip_top_up_half = 60 - 60 * 50 / 100;
        c.reserved_92 = 60 * 25 / 100;
        c.selected_slot = 6;
        c.tool = 13;
        c.panel_side = 2;
        c.panel_mode = 2;
        c.inv_assign_kind = 0xFF;
        c.reserved_136 = 0xFF;
    }
    // The loop leaves control_current on the last row, so it is put back on the local player's row
    // before the panel is placed.
    control_cur_player = control_local_player;
    control_current = &control_table[static_cast<std::size_t>(control_local_player & 3)];
    panel_place();
}

// Puts the units that the progress row grants team t into free slots of the team's own array,
// class by class. They all start at the same point, the challenge cell times 16. When no free slot
// is found the remaining units are dropped.
void carry_in_units(int t, const LevelProgress& row) {
    UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
    if (!units) return;
    unit_alloc_array = units;
    for (int k = 0; k < 4; ++k) {
        int n = row.extra_units[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)];
        // Class 0 adds up two counts: extra_units of 2 and extra_class0 of 3 make 5 units.
        if (k == 0) n += row.extra_class0[static_cast<std::size_t>(t)];
        for (int i = 0; i < n; ++i) {
            unit_find_free_slot();
            if (!unit_new) return;
            UnitRecord& u = *unit_new;
            u = UnitRecord{};
            u.class_byte = static_cast<std::uint8_t>(unit_class_high | k);
            u.state = static_cast<std::uint8_t>(k);
            u.frame = 0;
            // The remainder of a negative number can be negative, so abs is applied after the %
            // and gives 0 to 3. Both draws here use the simulation's generator, so adding,
            // dropping or swapping one changes the numbers that later code gets.
            u.facing = static_cast<std::uint8_t>(std::abs(sim_rand() % 4));
            u.gait = 4;
            u.walk_countdown = static_cast<std::int16_t>(std::abs(sim_rand() % session_walk_limits[static_cast<std::size_t>(k)]));
            u.health = 10;
            u.serial = unit_serial_next++;
            u.link = thing_capacity;
            u.altitude = 16;
            u.team = static_cast<std::uint8_t>(t);
            u.x = static_cast<std::int16_t>(level_settings.challenge_x() * 16);
            u.y = static_cast<std::int16_t>(level_settings.challenge_y() * 16);
        }
    }
}

// Each kind takes the first slot with state 0 and is entered as already researched, with progress
// equal to its target. Empty and out-of-range kinds are passed over before invention_defs is
// indexed. Once no slot is free the rest of the row is dropped.
void carry_in_inventions(int t, const LevelProgress& row) {
    InventionSlot* slots = invention_slot_lists[static_cast<std::size_t>(t)];
    if (!slots) return;
    for (const std::uint8_t kind : row.inventions[static_cast<std::size_t>(t)]) {
        if (kind == invention_kind_none || kind >= invention_kind_count) continue;
        InventionSlot* free_slot = nullptr;
        for (int s = 0; s < invention_slot_count && !free_slot; ++s)
            if (slots[s].state == 0) free_slot = &slots[s];
        if (!free_slot) return;
        const Invention& def = invention_defs[kind];
        free_slot->state = 1;
        free_slot->kind = kind;
        free_slot->ready = 1;
        free_slot->charge = 16;
        free_slot->target = def.research_target;
        free_slot->progress = def.research_target;
        free_slot->charge_per_use = def.charge_per_use;
    }
}

// The team marker goes to the centre of the box around the team's units.
void place_team_marker(int t) {
    const UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
    std::int16_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool any = false;
    // The list ends at the first record whose x is level_free_marker, so the units must stand
    // without gaps: one behind a free record would not widen the box.
    for (int i = 0; units && units[i].x != level_free_marker; ++i) {
        const UnitRecord& u = units[i];
        if (!any) {
            // The first unit seeds the box; growing it from the initial zeros would stretch it to
            // the map's origin.
            min_x = max_x = u.x;
            min_y = max_y = u.y;
            any = true;
        }
        min_x = std::min(min_x, u.x);
        max_x = std::max(max_x, u.x);
        min_y = std::min(min_y, u.y);
        max_y = std::max(max_y, u.y);
    }
    // A team without units has no marker position: the marker stays hidden.
    thing_blast_x = any ? static_cast<std::int16_t>(min_x + ((max_x - min_x) >> 1)) : level_free_marker;
    // Units between y 160 and y 480 give 160 + (320 >> 1) = 320.
    thing_blast_y = any ? static_cast<std::int16_t>(min_y + ((max_y - min_y) >> 1)) : 0;
    thing_spawn_team = static_cast<std::uint8_t>(t);
    thing_spawn_team_marker();
    level_team_marker_things[static_cast<std::size_t>(t)] = thing_group_spawned ? thing_index_of(thing_spawned) : -1;
}

}  // namespace

// Needs the level's files loaded and control_local_player set. The carry-in comes before the
// markers, because place_team_marker measures the units that stand in the arrays at that moment.
void level_start_world() {
    session_local_survived = 0;
    sim_step_due = 0;
    game_alt_mode = 0;
    session_frontend_request = 0;
    unit_dying = 0;
    game_finale_reset();
    // A level that ended paused or with the quit prompt up starts the next
    // one running, with nobody holding the pause.
    game_quit_prompt_open = 0;
    game_paused_shown = 0;
#if !POG_EDITION_SOLO
    cmd_pause_holder = 4;
#endif
    stats_energy.fill(0);
    stats_value_b.fill(0);
    stats_value_c.fill(0);
    stats_value_d.fill(0);

    reset_control_rows();
    advisor_reset();

    // A level number past the end of the progress table has no row, and the null pointer stops the
    // carry-in loop before its first pass.
    const LevelProgress* row = level_number < progress_levels ? &progress_table[level_number] : nullptr;
    for (int t = 0; row && t < level_player_count && t < 4; ++t) {
        carry_in_units(t, *row);
        carry_in_inventions(t, *row);
    }

    // All four teams get the energy clamp and a lure, but a marker is placed only for those within
    // level_player_count. A lure that could not be spawned is stored as -1.
    for (int t = 0; t < 4; ++t) {
        stats_clamp_energy(t);
        level_team_lure_things[static_cast<std::size_t>(t)] =
            thing_spawn(60, 0, 0, 108, 0, 0, t, 0, 0, 0, 0) ? thing_index_of(thing_spawned) : -1;
        if (t < level_player_count) place_team_marker(t);
    }

    // place_team_marker leaves the last team's number in thing_spawn_team. The mines get 4
    // instead, which lies outside the team numbers 0 to 3.
    thing_spawn_by_player = 0;
    thing_spawn_team = 4;
    for (int i = 0; i < level_mine_count; ++i) {
        const std::int16_t x = level_settings.mine_x(i);
        // An x of -1 ends the list early, even when level_mine_count is larger.
        if (x == -1) break;
        thing_blast_x = static_cast<std::int16_t>(x * 16);
        thing_blast_y = static_cast<std::int16_t>(level_settings.mine_y(i) * 16);
        thing_spawn_mine_pair();
    }

    level_time_left = level_settings.time_limit();
    level_timed_mode = level_settings.challenge();
    for (PlayerControl& c : control_table) c.overview_active = 1;
    game_frame_counter = 0;
    game_frame_total = 0;
    thing_spawn_ambient();
    session_end_pending = 0;
}

// Must be called once per frame, as both the end countdown and the end delay count calls.
int session_frame_checks() {
    const std::int32_t local_units = game_team_unit_count[net_local_player & 3];
    // Without local units a timed level is cut short, except in mode 8. The test for more than 5
    // keeps the cut from being repeated and from lengthening a shorter rest.
    if (local_units == 0 && game_alt_mode == 0 && level_timed_mode == 1 && level_settings.game_mode() != 8 &&
        level_time_left > 5) {
        level_time_left = 5;
        panel_redraw_tools = 4;
    }
    // This stands before the clock, so the call that runs the clock out does not count. It sets
    // score_end_frames to 5; the next five calls take it through 4, 3, 2, 1 and 0, and the last of
    // them returns 1.
    if (level_timed_mode == 1 && level_time_left == 0 && score_time_up == 1) {
        if (score_end_frames > 0) --score_end_frames;
        if (score_end_frames == 0) return 1;
    }
    if (level_timed_mode == 1 && level_time_left > 0 && score_time_up == 0 && score_briefing_pending == 0) {
        const auto now = static_cast<std::uint32_t>(host_time_seconds());
        // A session_clock_second of 0 means no second has been seen, so the first reading is only
        // stored. One call takes off one second at most: a jump from 100 to 103 costs 1, not 3.
        if (session_clock_second == 0) {
            session_clock_second = now;
        } else if (now > session_clock_second) {
            session_clock_second = now;
            panel_redraw_tools = 4;
            if (--level_time_left == 0) {
                score_time_up = 1;
                score_end_frames = 5;
            }
        }
    }
    int teams = 0;
    for (std::size_t p = 0; p < 4; ++p)
        if (level_player_present[p] && net_player_active[p]) ++teams;
    // The comparison with level_teams_at_start lets a level that began with a single team go on:
    // one team out of one is no loss, and the end is set off only when none is left.
    if (session_end_pending == 0 && teams <= 1 && teams < level_teams_at_start) {
        session_end_pending = 1;
        session_end_delay = session_end_frames;
    }
    // The call that sets the delay also counts it down, so it drops from 100 to 99 at once and
    // reaches 0 on the hundredth call.
    if (session_end_pending == 1) --session_end_delay;
    if (session_frontend_request) return 1;
    // The delay running out does not end a challenge level; that one ends through its clock or a
    // front-end request.
    return session_end_pending == 1 && session_end_delay <= 0 && level_settings.challenge() != 1 ? 1 : 0;
}

// The cursor and the challenge screens are drawn over the finished frame, so they have to stay
// between game_frame and game_present. Frames with game_running off count in game_frame_total
// alone, and game_tick_count moves only on running frames with a simulation step due.
void game_frame_step() {
    game_frame();
    game_draw_cursor();
    gfx_hook_frame();
    game_challenge_screens();
    game_present();
    if (game_running == 1) {
        ++game_frame_counter;
        if (sim_step_due) ++game_tick_count;
    }
    ++game_frame_total;
    game_keyboard();
    win_read_mouse(1);
}

void level_start() {
    level_start_prepare();
    level_start_sync();
}

// control_local_player has to be set before level_start_world, which picks the local control row
// by it. The counter of active players takes in only entries equal to 1.
void level_start_prepare() {
    game_input_enabled = game_running = view_scroll_enabled = 1;
    pointer_reset();
    control_local_player = static_cast<std::int8_t>(net_local_player & 3);
    level_active_players = 0;
    for (const std::uint8_t a : net_player_active) level_active_players = static_cast<std::uint8_t>(level_active_players + (a == 1));
    session_in_level = 1;
    game_tick_count = 0;

    data_loading_screen_begin();
    level_setup();
    data_loading_screen_end();

    gfx_blit.destination = gfx_screen;
    dd_fill_rect(0, 0, 640, 480);
    dd_present();

    level_load_palette();
    daynight_init();
    // The level starts black: its palette becomes the fade's target while the fade's start and the
    // current palette are zeroed, and the pal_fade_step call in session_play_level moves it on
    // with each frame. pal_current is a pointer, so its own sizeof would be the wrong length.
    if (pal_current) {
        std::memcpy(pal_fade_to, level_palette.data(), sizeof pal_fade_to);
        std::memset(pal_fade_from, 0, sizeof pal_fade_from);
        std::memset(pal_current, 0, sizeof pal_fade_from);
        pal_upload();
    }
    pal_fade_step(-1);

    level_start_world();
    tile_gfxanim_load();
    view_preset_level();
}

void level_start_sync() {
#if !POG_EDITION_SOLO
    net_start_sync();
#endif
    // The low 16 bits of one simulation draw, which moves the generator on by one step, so it has
    // to keep its place after the synchronisation.
    net_key = static_cast<std::uint16_t>(sim_rand());
    key_queue_clear();
}

void level_end() {
    music_stop();
    pal_fade_out(10);
    if (dd_display_mode == 1) dd_toggle_resolution();
    // Until the buttons are let go. A headless run with no scripted input left
    // has nothing that could let them go: it goes on at once.
    while (control_current && control_current->buttons != 0) {
        win_read_mouse(0);
        // Tested before host_input_wait, so that a button already let go does not leave the loop
        // waiting for yet another input.
        if (control_current->buttons == 0 || (host_headless() && !host_script_input_left())) break;
        host_input_wait();
    }
    view_preset_level_end();
    session_in_level = 0;
    // Read before the teardown, since the level's result rests on it. A request to leave with no
    // units remaining is cleared, so session_play_level treats it as an ordinary lost level and
    // stores outcome 2.
    const std::int32_t local_units = game_team_unit_count[net_local_player & 3];
    if (session_frontend_request == 1 && local_units == 0) session_frontend_request = 0;
    sfx_stop_all();
    tile_gfxanim_free_records();
    session_local_survived = local_units != 0 ? 1 : 0;
    level_teardown();
    daynight_free();
}

// The order matters: the screen image must exist before the blitter points at it, and the loading
// picture and palette before the loading screen begins, which then covers the sound and font
// loading.
void session_load_resources() {
    control_local_player = 0;
    control_current = &control_table[0];
    game_frame_counter = 1;
    sim_srand(sim_fixed_seed);
    if (!gfx_screen) {
        gfx_screen = gfx_image_create(640, 480, 8, nullptr);
        // Kept because the screen's pixels pointer can be set to another buffer;
        // session_free_resources puts this one back before it frees the image.
        gfx_screen_own_pixels = gfx_screen->pixels;
    }
    gfx_blit.destination = gfx_screen;
    dd_lock_surface();
    dd_unlock_surface();
    win_hook_session_load();
    view_reset_geometry();
    level_number = 0;
    pal_current = pool_alloc(768, 1);
    pal_upload();

    std::uint32_t size = 0;
    data_loading_image = gfx_image_create(320, 256, 8, "LOAD");
    data_loading_palette = data_load_file("LOADPAL", &size, 768);
    // The first three bytes are colour 0, made black whatever the loaded palette holds.
    data_loading_palette[0] = data_loading_palette[1] = data_loading_palette[2] = 0;
    data_loading_screen_begin();

    if (!sfx_unavailable) sfx_init();

    session_font_small.image = gfx_image_create(320, 30, 8, "NEWTINY");
    session_font_small.glyphs = pool_alloc_array<GlyphEntry>(font_glyph_count);
    font_load_glyphs("ADVFSIZE", session_font_small.glyphs, 320, 30, 10);
    session_font_small.line_height = 10;
    session_font_main.image = gfx_image_create(640, 160, 8, nullptr);
    session_font_main.glyphs = pool_alloc_array<GlyphEntry>(font_glyph_count);
    font_load_glyphs("FSIZE640", session_font_main.glyphs, 640, 160, 40);
    session_font_main.line_height = 40;
    session_load_texts();

    tile_gfxanim_alloc();
#if !POG_EDITION_SOLO
    net_sync_load();
#endif
}

void session_free_resources() {
#if !POG_EDITION_SOLO
    net_sync_free();
#endif
    tile_gfxanim_free();
    pool_free(&pal_current);
    gfx_image_free(&data_loading_image);
    pool_free(&data_loading_palette);
    session_free_texts();
    for (Font* f : {&session_font_small, &session_font_main}) {
        gfx_image_free(&f->image);
        pool_free(&f->glyphs);
    }
    if (gfx_screen) {
        gfx_screen->pixels = gfx_screen_own_pixels;
        gfx_image_free(&gfx_screen);
        gfx_screen_own_pixels = nullptr;
    }
}

namespace {

// One level from its start to its end; the frames run until the checks end
// it.
void session_play_level() {
    level_start();
    cfg_load();
    // level_timed_mode is filled in by level_start_world, so the challenge set-up can only follow
    // level_start.
    if (level_timed_mode == 1) score_challenge_setup();
    view_set_geometry();
    music_play_tune(level_graphics_index.session_level_tune.data(), 1);
    win_read_mouse(1);
    do {
        pal_fade_step(4);
        game_frame_step();
    } while (!session_frame_checks());
    cfg_save();
    level_end();
#if !POG_EDITION_SOLO
    net_start_sync();
#endif
    // Inactive players are set to 0 and the local entry is overwritten; the entries of other
    // active players stay as they were.
    for (std::size_t p = 0; p < 4; ++p)
        if (net_player_active[p] == 0) session_player_results[p] = 0;
    session_player_results[net_local_player & 3] = session_local_survived;
    pointer_reset();
    if (session_frontend_request != 1) front_level_outcome = session_local_survived == 1 ? 1 : 2;
}

}  // namespace

void session_main_loop() {
    front_run(1);
    for (;;) {
        session_play_level();
#if POG_EDITION_SOLO
        // A level left for the front end goes back to the level map; any
        // other end shows its end-of-level picture first.
        front_run(session_frontend_request == 1 ? 2 : 3);
#else
        front_run(4);
#endif
    }
}

int session_run() {
    win_hook_game_start();
    // The pool comes first because session_load_resources allocates the palette and the glyph
    // tables from it.
    pool_init(pool_session_size, pool_session_rows);
#if !POG_EDITION_SOLO
    net_tables_init();
#endif
    session_load_resources();
    view_preset_front_end();
    win_show_logos();
    session_main_loop();
#if !POG_EDITION_SOLO
    net_tables_free();
#endif
    session_free_resources();
    return 0;
}

Font session_font_small{};
Font session_font_main{};
