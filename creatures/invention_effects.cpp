/*
 * Carries out what each invention does to units, buildings, weather and things. A handler gets
 * only the acting team; the rest comes from globals that must be set beforehand: the use point,
 * and building_current or unit_current for kinds that act on a target. invention_use prepares
 * these and calls the handler through invention_effects, indexed by kind. Building handlers do
 * nothing without a current building, and the strikes, blasts and grids share helpers that differ
 * only in the numbers passed.
 */
#include "creatures/invention_effects.h"

#include "world/feature_lay.h"

#include <algorithm>
#include <cstdlib>

#include "creatures/building.h"
#include "creatures/building_tick.h"
#include "creatures/invention_use.h"
#include "creatures/lure.h"
#include "creatures/research.h"
#include "creatures/research_tick.h"
#include "creatures/unit.h"
#include "creatures/unit_state.h"
#include "platform/cfg.h"
#include "platform/sfx.h"
#include "platform/win.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "things/thing_spawners.h"
#include "world/frame.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/spawn.h"
#include "world/tick.h"
#include "world/weather.h"
#if !POG_EDITION_SOLO
#include "network/cmd_issue.h"
#endif

namespace {

void sound(std::uint8_t id, std::uint8_t team) {
    sfx_play(id, sfx_mode_positional, invention_use_x, invention_use_y, team, nullptr);
}

// For effects whose place is not the raw use point, such as a unit, a building or a rounded cell.
void sound_at(std::uint8_t id, int x, int y, std::uint8_t team) {
    sfx_play(id, sfx_mode_positional, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), team, nullptr);
}

// The half sizes reach out from the use point on both sides and are not clamped to the map: at x =
// 100 with rx = 160 the rectangle runs from -60 to 260. unit_blast_rect gets only the team, so the
// rectangle has to be written first.
void blast_around(std::uint8_t team, int rx, int ry, std::uint8_t id) {
    map_query_rect.x0 = static_cast<std::int16_t>(invention_use_x - rx);
    map_query_rect.x1 = static_cast<std::int16_t>(invention_use_x + rx);
    map_query_rect.y0 = static_cast<std::int16_t>(invention_use_y - ry);
    map_query_rect.y1 = static_cast<std::int16_t>(invention_use_y + ry);
    unit_blast_rect(team);
    sound(id, team);
}

// The half sizes are in pixels around the use point. elapsed is the starting step used when no
// weather countdown is running, and bombs counts only in graphics set 4.
struct Strike {
    std::int32_t intensity, duration, elapsed;
    int half_w, half_h;
    std::int32_t bombs;
    std::uint8_t sound;
};

void strike(std::uint8_t team, const Strike& s) {
    // A running countdown is cancelled and the strike starts at step 0; otherwise it starts at
    // s.elapsed, which is half the duration in the three strikes below.
    if (weather_countdown != 0) {
        weather_countdown = 0;
        weather_duration = s.duration;
        weather_intensity = s.intensity;
        weather_elapsed = 0;
    } else {
        weather_duration = s.duration;
        weather_elapsed = s.elapsed;
        weather_intensity = s.intensity;
    }
    weather_strike_team = team;
    // Clipped to the map so that bombs are placed only inside it: at x = 100 with half_w = 160 the
    // left edge is 0 and the right edge 260.
    weather_strike_left = static_cast<std::int16_t>(std::max(0, invention_use_x - s.half_w));
    weather_strike_top = static_cast<std::int16_t>(std::max(0, invention_use_y - s.half_h));
    weather_strike_right = static_cast<std::int16_t>(std::min<int>(map_width_px, invention_use_x + s.half_w));
    weather_strike_bottom = static_cast<std::int16_t>(std::min<int>(map_height_px, invention_use_y + s.half_h));
    // Comes after the rectangle is written, because invention_drop_bombs picks its positions from
    // it.
    if (level_graphics_set == 4) invention_drop_bombs(s.bombs);
    sound(s.sound, team);
}

// The building kinds act on building_current, as their caller found it.
Building* target_building() { return building_current; }

}  // namespace

// ---------------------------------------------------------------- blasts

void invention_blast_unit(std::uint8_t team) {
    // A unit already in state 4 is left alone, so a second blast does not restart its animation or
    // change its causer.
    UnitRecord* u = unit_current;
    if (!u || u->state == 4) return;
    unit_enter_blasted();
    // The call need not put the unit in state 4, so the causer and animation are set only when it
    // did; the sound plays in either case.
    if (u->state == 4) {
        u->causer = team;
        u->walk_countdown = 0;
        u->anim_step = 1;
        u->facing = 0;
        // Probes near the unit's feet, 8 right and 15 down from its corner, to choose the
        // animation by the tile there. Off the map it takes frame 58 and leaves without the sound.
        map_probe_x = static_cast<std::int16_t>(u->x + 8);
        map_probe_y = static_cast<std::int16_t>(u->y + 15);
        if (!map_probe()) {
            u->counter = 0;
            u->frame = 58;
            return;
        }
        const std::uint16_t t = map_probe_tile;
        // Tiles 0 to 39 and 94 to 119 count as ground: tile 39 gives frame 206 and counter 1, tile
        // 40 gives frame 58 and counter 0.
        const bool ground = t <= 39 || (t >= 94 && t <= 119);
        u->counter = ground ? 1 : 0;
        u->frame = ground ? 206 : 58;
    }
    sound_at(49, u->x, u->y, team);
}

void invention_blast_near(std::uint8_t team) { blast_around(team, 160, 100, 50); }
void invention_blast_far(std::uint8_t team) { blast_around(team, 320, 200, 51); }

// ---------------------------------------------------------------- vehicles

void invention_flying_machine(std::uint8_t team) {
    Building* b = target_building();
    if (!b) return;
    // Starts two cells right of the building's corner and half a cell above it: cell (10, 20)
    // gives pixel (192, 312).
    if (!object_create_flying(static_cast<std::int16_t>(b->cell_x * 16 + 32), static_cast<std::int16_t>(b->cell_y * 16 - 8),
                              team))
        return;
    // Set only after the object exists. While it is 1, the own-building placement checks refuse
    // another vehicle from this building.
    b->vehicle = 1;
    sound_at(53, b->cell_x * 16, b->cell_y * 16, team);
}

void invention_ground_mover(std::uint8_t team) {
    Building* b = target_building();
    if (!b) return;
    // Starts 7 cells right and 2 down from the corner: cell (10, 20) gives pixel (272, 352).
    if (!object_create_ground(static_cast<std::int16_t>((b->cell_x + 7) * 16), static_cast<std::int16_t>((b->cell_y + 2) * 16),
                              team))
        return;
    b->vehicle = 1;
    // Entry 5 is switched on for all four teams, not just the acting one, and the recount runs
    // only where it was off.
    for (std::uint8_t t = 0; t < 4; ++t)
        if (!invention_listed[t][5]) {
            invention_listed[t][5] = 1;
            invention_listed_recount(t);
        }
    sound(62, team);
}

// ---------------------------------------------------------------- eviction and shield

void building_evict() {
    Building* b = building_current;
    if (!b) return;
    int leaving = 0;
    for (auto v : b->leaving) leaving += v;
    // Those already leaving are not evicted twice: a total of 14 with 6 leaving gives 8, and the
    // cap is 10.
    int n = std::min(10, std::max(0, b->total - leaving));
    while (n > 0) {
        bool moved = false;
        // Each pass takes at most one occupant from each of the four groups, assigned ones before
        // those inside, so the eviction is spread over the groups.
        for (std::size_t k = 0; k < 4 && n > 0; ++k) {
            if (b->assigned[k] > 0) {
                --b->assigned[k];
                if (b->assigned_total > 0) --b->assigned_total;
            } else if (b->inside[k] > 0) {
                --b->inside[k];
            } else {
                continue;
            }
            ++b->leaving[k];
            --n;
            moved = true;
        }
        // total can be larger than what the two counts hold, so a pass that moves nobody has to
        // end the loop.
        if (!moved) break;
    }
#if !POG_EDITION_SOLO
    cmd_occupancy_refresh(b);
#endif
}

void invention_evict(std::uint8_t team) {
    Building* b = target_building();
    if (!b) return;
    // A building of nobody has no list to receive the gift.
    if (b->owner < 4) invention_give(b->owner, 50);
    // The owner has been given kind 50, the shield, by now, whether or not this eviction is
    // blocked. A shield stops one eviction and is spent by it.
    if (b->shield == 1) {
        b->shield = 0;
        sound(55, team);
    } else {
        building_evict();
        sound(54, team);
    }
}

void invention_shield(std::uint8_t team) {
    Building* b = target_building();
    if (!b) return;
    // A flag and not a count: using a second shield before the first is spent adds nothing.
    b->shield = 1;
    sound(88, team);
}

// ---------------------------------------------------------------- muster

void building_muster() {
    Building* b = building_current;
    // Only structures have a muster capacity; a building moves nobody.
    if (!b || b->state != building_state_structure || b->type >= building_structure_kind_count) return;
    constexpr int structure_capacity = 15;
    int queued = 0;
    for (std::size_t k = 0; k < 4; ++k) queued += b->leave_queue[k] + b->throw_queue[k];
    // Those already queued to leave or be thrown are taken off first: a total of 12 with 3 queued
    // gives 9, and a total of 30 with 3 queued gives the cap of 15.
    int limit = std::min(std::max(0, b->total - queued), structure_capacity);
    // Only the queue grows here. The copy tracks who has been picked, so the building's own inside
    // counts stay as they are.
    std::array<std::uint8_t, 4> copy = b->inside;
    while (limit > 0) {
        bool moved = false;
        for (std::size_t k = 0; k < 4 && limit > 0; ++k) {
            if (copy[k] == 0) continue;
            --copy[k];
            ++b->leave_queue[k];
            --limit;
            moved = true;
        }
        if (!moved) break;
    }
#if !POG_EDITION_SOLO
    cmd_muster_refresh(b);
#endif
}

void invention_muster(std::uint8_t team) {
    if (!target_building()) return;
    building_muster();
    sound(78, team);
}

// ---------------------------------------------------------------- output rate

void invention_speed_up(std::uint8_t team) {
    Building* b = target_building();
    if (!b) return;
    // Speeding up a slowed building only brings it back to period 4. From 4 it goes to 2 with 20
    // outputs left, and at 2 it stays there with the 20 renewed.
    if (b->output_period == 8) {
        b->output_period = 4;
        b->outputs_left = 0;
    } else {
        b->output_period = 2;
        b->outputs_left = 20;
    }
    sound(73, team);
}

void invention_slow_down(std::uint8_t team) {
    Building* b = target_building();
    if (!b) return;
    // Mirror of invention_speed_up: period 2 goes back to 4, anything else goes to 8 with 15
    // outputs left.
    if (b->output_period == 2) {
        b->output_period = 4;
        b->outputs_left = 0;
    } else {
        b->output_period = 8;
        b->outputs_left = 15;
    }
    sound(74, team);
}

// ---------------------------------------------------------------- weather strikes and bombs

void invention_drop_bombs(std::int32_t n) {
    // Old bombs go first, even when the rectangle turns out empty, so a new drop replaces the last
    // one. The used part of the pool ends at the free marker.
    for (std::uint32_t i = 0; thing_pool && i < thing_capacity && thing_pool[i].x != level_free_marker; ++i)
        if (thing_pool[i].active && thing_pool[i].type == 81) thing_pool[i].active = 0;
    const int w = weather_strike_right - weather_strike_left;
    const int h = weather_strike_bottom - weather_strike_top;
    // An empty rectangle would also make the remainders below divide by zero.
    if (w <= 0 || h <= 0) return;
    for (std::int32_t i = 0; i < n; ++i) {
        // The draws are made in the order c, y, x; changing it would place different bombs for the
        // same random sequence.
        const int c = sim_rand() & 15;
        const int y = weather_strike_top + sim_rand() % h;
        const int x = weather_strike_left + sim_rand() % w;
        // A failed spawn ends the drop, so fewer than n bombs may appear.
        if (!thing_spawn(81, x, y, 108, 0, c, 4, 0, 120, 0, 0)) break;
    }
}

void invention_strike_12(std::uint8_t team) { strike(team, {12, 1000, 500, 160, 100, 5, 59}); }
void invention_strike_15(std::uint8_t team) { strike(team, {15, 1200, 600, 380, 200, 10, 60}); }
void invention_strike_18(std::uint8_t team) { strike(team, {18, 1400, 700, 420, 240, 20, 61}); }

// ---------------------------------------------------------------- grids

void invention_grid_26(std::uint8_t team) {
    // Registered as kind 27, this repeats the effect of kind 26 over 5 by 5 cells, with the use
    // point in the first cell and the others to the right and below.
    invention_effect_grid(invention_effects[26], invention_use_x, invention_use_y, 5, 5, 1, 1, team);
    sound(72, team);
}

void invention_grid_0(std::uint8_t team) {
    invention_effect_grid(invention_effects[0], invention_use_x, invention_use_y, 5, 5, 1, 1, team);
    sound(77, team);
}

// ---------------------------------------------------------------- the mine pair

void invention_mine_pair(std::uint8_t team) {
    // Clearing the low four bits rounds down to the cell corner: 203 becomes 192. The mines, the
    // lure and the sound all use that corner.
    const int cx = invention_use_x & ~15, cy = invention_use_y & ~15;
    thing_blast_x = static_cast<std::int16_t>(cx);
    thing_blast_y = static_cast<std::int16_t>(cy);
    thing_spawn_by_player = 1;
    thing_spawn_team = team;
    thing_spawn_mine_pair();
    lure_add(1, cx, cy, 4, team);
    sound_at(75, cx, cy, team);
}

// ---------------------------------------------------------------- world events

void invention_final_mode(std::uint8_t team) {
    view_inset.x = 0;
    view_inset.y = 0;
    // This also stops invention_bar_input for each player, and the loop below disables all the bar
    // buttons.
    game_alt_mode = 1;
    weather_reset();
    for (int p = 0; p < 4; ++p) {
        view_reset_player_control(p);
        invention_bar_enabled[static_cast<std::size_t>(p)].fill(0);
    }
    sound(82, team);
}

void invention_walker_guard(std::uint8_t team) {
    // Team 4, nobody, has no entry in the per-player arrays.
    if (team > 3) return;
    spawn_player_active[team] = 1;
    spawn_player_countdown[team] = 2500;
    sound(83, team);
}

void invention_walker_burst(std::uint8_t team) {
    invention_walker_guard(team);
    spawn_walker.maximum = static_cast<std::uint8_t>(level_settings.spawn_max(1) + 20);
    spawn_walker.burst_time = 2500;
    // With the countdown at 0 and a short interval, the raised maximum, 20 above the level's own,
    // starts filling without waiting out the old countdown.
    spawn_walker.countdown = 0;
    spawn_walker.interval = 50;
    sound(84, team);
}

void invention_move_lure(std::uint8_t team) {
    if (team > 3 || !thing_pool) return;
    const std::int32_t i = level_team_lure_things[team];
    if (i < 0 || i >= thing_capacity) return;
    Thing& t = thing_pool[i];
    // At frame 108 no lure is removed and the thing just changes to frame 380. On later moves the
    // lure at the old place is removed first, while t.x and t.heading still hold that place.
    if (t.frame == 108) t.frame = 380;
    else lure_remove(2, t.x, t.heading, 4, team);
    t.x = invention_use_x;
    t.y = invention_use_y;
    // heading keeps the y that the lure is added with, and the next move removes the lure by it,
    // so it has to change together with x.
    t.heading = invention_use_y;
    lure_add(2, t.x, t.heading, 4, team);
    sound(85, team);
}

void invention_converter(std::uint8_t team) {
    object_create_converter(team);
    sound(86, team);
}

const std::array<std::uint8_t, 100> game_shake_curve = [] {
    std::array<std::uint8_t, 100> c{};
    for (int i = 0; i < 100; ++i) {
        std::uint8_t v;
        if (i < 10) v = 10;
        else if (i < 20) v = 25;
        else if (i < 30) v = 50;
        else if (i < 40) v = 75;
        else if (i < 80) v = 100;
        else if (i < 98) v = static_cast<std::uint8_t>(90 - 10 * ((i - 80) / 2));
        else v = 0;
        c[static_cast<std::size_t>(i)] = v;
    }
    return c;
}();

std::uint8_t invention_event49_amplitude() {
    // Rules out a division by zero and a negative index.
    if (game_shake_length == 0 || game_shake_left > game_shake_length) return 0;
    // With length 150 and 105 left, 45 steps are 30 percent; the curve gives 75, and 75 * 8 / 100
    // is 6. At the very end the percentage is 100, hence the limit of 99.
    const int pct = (game_shake_length - game_shake_left) * 100 / game_shake_length;
    return static_cast<std::uint8_t>(game_shake_curve[static_cast<std::size_t>(std::min(pct, 99))] * game_shake_strength / 100);
}

void invention_quake(std::uint8_t team) {
    game_shake_left = 150;
    game_shake_length = 150;
    game_shake_strength = 8;
    game_shake_active = 1;
    sfx_play(87, sfx_mode_quiet, 0, 0, team, &game_shake_channel);
    building_shake_begin();
}

// ---------------------------------------------------------------- the table

// Kinds 0-5, 12-14, 22-26, 31, 33, 34 and 36-38 lay map features and kinds 19
// and 20 start showers: their handlers come with the map features. Kinds 9,
// 21, 39, 40 and 42-44 have no effect.
std::array<InventionEffect, invention_kind_count> invention_effects = [] {
    std::array<InventionEffect, invention_kind_count> e{};
    // Starts from the feature-laying table, then the entries below replace those of the kinds
    // handled here. Entries may be null, so callers test before calling.
    for (std::size_t k = 0; k < e.size(); ++k) e[k] = feature_lay_effects[k];
    e[6] = invention_blast_unit;
    e[7] = invention_blast_near;
    e[8] = invention_blast_far;
    e[10] = invention_flying_machine;
    e[11] = invention_evict;
    e[15] = invention_strike_12;
    e[16] = invention_strike_15;
    e[17] = invention_strike_18;
    e[18] = invention_ground_mover;
    e[27] = invention_grid_26;
    e[28] = invention_speed_up;
    e[29] = invention_slow_down;
    e[30] = invention_mine_pair;
    e[32] = invention_grid_0;
    e[35] = invention_muster;
    e[41] = invention_final_mode;
    e[45] = invention_walker_guard;
    e[46] = invention_walker_burst;
    e[47] = invention_move_lure;
    e[48] = invention_converter;
    e[49] = invention_quake;
    e[50] = invention_shield;
    return e;
}();
