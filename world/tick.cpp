#include "world/tick.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "creatures/lure.h"
#include "creatures/research.h"
#include "platform/cfg.h"
#include "platform/dd.h"
#include "platform/pal.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_spawners.h"
#include "world/frame.h"
#include "world/map.h"

#include "creatures/building.h"
#include "creatures/building_tick.h"
#include "creatures/research_tick.h"
#include "creatures/unit.h"
#include "creatures/unit_slots.h"
#include "creatures/unit_index.h"
#include "creatures/unit_state.h"
#include "creatures/unit_state_inline.h"
#include "creatures/unit_walk.h"
#include "interface/advisor_tick.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "interface/msg.h"
#include "interface/panel.h"
#include "interface/panel_counters.h"
#include "things/object_update.h"
#include "things/particle.h"
#include "things/thing_update.h"
#include "world/blockanim.h"
#include "world/cloud.h"
#include "world/daynight.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/spawn.h"
#include "world/stats.h"
#include "world/tileanim.h"
#include "world/weather.h"
#if POG_EDITION_SOLO
#include "solo/ai.h"
#include "solo/flight.h"
#include "solo/speed.h"
#else
#include "network/marker.h"
#include "network/turn.h"
#endif

std::uint32_t game_tick_count = 0;
std::uint8_t sim_step_due = 0;

bool sim_beat_due() {
    if (sim_step_due) return true;
#if POG_EDITION_SOLO
    return false;
#else
    return sim_wait_beat != 0;
#endif
}
std::uint8_t game_alt_mode = 0;
std::uint8_t game_debug_mode = 0;
std::int16_t game_finale_step = 0;
std::uint8_t game_finale_started = 0;
std::uint8_t game_finale_flooded = 0;
std::uint8_t game_finale_restored = 0;
std::uint8_t game_finale_land_done = 0;
std::uint8_t game_finale_march = 0;
std::uint8_t game_finale_fight = 0;
void (*game_tick_trace)(const char* step) = nullptr;

namespace {

void game_tick_weather() {
    const int set = level_graphics_set;
    if (set >= 1 && set <= 5) weather_tick_handlers[static_cast<std::size_t>(set - 1)]();
}
void game_tick_particles() { particle_update_all(particle_anim_table); }
void game_tick_hook() {}
// The thing pass, with the unit index answering the shots' hit tests. The
// unit pass comes next with nothing in between and carries on from its index.
void game_tick_things() {
    unit_index_pass_begin();
    thing_update_all();
    unit_index_pass_hold();
}

#define STEP(fn) TickStep{#fn, fn}

#if POG_EDITION_SOLO
constexpr TickStep tick_head[] = {
    STEP(speed_step_counter), STEP(tile_anim_update), STEP(tile_animate_visible), TickStep{"thing_update_all", game_tick_things},
};
#else
constexpr TickStep tick_head[] = {
    STEP(game_tick_turn),   STEP(marker_update_all), STEP(tile_anim_update),
    STEP(tile_animate_visible), TickStep{"thing_update_all", game_tick_things},
};
#endif

constexpr TickStep tick_normal[] = {
    STEP(game_tick_units),
    STEP(object_update_all),
    STEP(wind_tick),
    STEP(sky_clouds_tick),
    STEP(spawn_tick),
    STEP(stats_tick_buildings),
    STEP(stats_tick_totals),
    STEP(invention_research_tick),
#if POG_EDITION_SOLO
    STEP(ai_tick),
#endif
    TickStep{"particle_update_all", game_tick_particles},
    TickStep{"weather_tick", game_tick_weather},
    STEP(advisor_tick),
    STEP(msg_tooltip_countdown),
    STEP(hand_cooldown_tick),
    STEP(daynight_tick),
    TickStep{"hook", game_tick_hook},
    STEP(tile_gfxanim_tick),
#if POG_EDITION_SOLO
    STEP(solo_flight_step),
#endif
};

constexpr TickStep tick_finale[] = {
    STEP(game_finale_units),    STEP(game_finale_sequence), STEP(object_update_all),
    STEP(wind_tick),            STEP(sky_clouds_tick),      STEP(spawn_tick),
    STEP(game_finale_buildings), STEP(game_finale_check),   STEP(tile_gfxanim_tick),
};

#undef STEP

template <std::size_t N>
void run_steps(const TickStep (&steps)[N]) {
    // No pass sets the trace: without one the steps run alone.
    if (!game_tick_trace) {
        for (const TickStep& s : steps) s.run();
        return;
    }
    for (const TickStep& s : steps) {
        if (game_tick_trace) game_tick_trace(s.name);
        s.run();
    }
}

// The weather strike's cost for one unit at the intensity of the event.
int strike_penalty(std::int32_t intensity) {
    switch (intensity) {
    case 12: return 1;
    case 15: return 2;
    case 18: return 3;
    default: return 0;
    }
}

// A team's units from self on through their step, in slot order (see
// step_team_units); with Quiet, a walker's tick is done straight here when
// unit_step_quiet can. quiet scores the way: +1 for a quiet tick, -2 for a
// worked-out step handed to the handler. Returns the end of the array.
template <bool Quiet, class PerUnit>
UnitRecord* step_units(UnitRecord* self, std::uint8_t team, const UnitQuietPass& walk,
                       std::array<int, stats_classes>& counts, int& quiet, PerUnit& per_unit) {
    while (self->x != level_free_marker) {
        unit_current = self;
        if (const int done = Quiet ? unit_step_quiet(*self, team, walk) : 0) {
            if (done == 1) [[likely]] {
                // A quiet tick leaves the unit alive and unit_current on it.
                ++quiet;
                ++counts[static_cast<std::size_t>(per_unit(*self))];
                ++self;
                continue;
            }
            // A worked-out step onto another tile saves the pass nothing.
            quiet -= 2;
        } else {
            unit_step_inline();
            unit_current = self;
        }
        const int k = per_unit(*self);
        if (unit_dying) {
            unit_remove_current();
        } else {
            ++counts[static_cast<std::size_t>(k)];
            ++self;
        }
    }
    return self;
}

// Per team: how many more of its passes go without the quiet way. None
// while the team's last pass that tried it scored at least a sixth of its
// units (a quiet tick saves the pass about six times what a unit that goes
// the old way after the attempt costs it); else 15, so that it is tried
// again at every 16th pass. (Either way every unit's tick is the same.)
std::array<std::uint8_t, unit_team_count> quiet_wait{};

// One team's units through their step, in slot order. per_unit sees each
// unit after its step and returns its class; a dying unit gives up its slot
// (the next unit moves into it), every other unit is counted in its class.
// The team's unit count is the number that stay.
template <class PerUnit>
void step_team_units(std::size_t tt, PerUnit per_unit) {
    UnitRecord* units = unit_arrays[tt];
    // The class counts are kept here and written once: nothing reads them
    // before the pass ends.
    std::array<int, stats_classes> counts{};
    // The pass keeps its own record: a handler may point unit_current at
    // another unit.
    UnitRecord* end = units;
    if (units) {
        // Nothing in the pass changes whether the step is due, nor the map's
        // bounds.
        const bool quiet_way = sim_step_due && quiet_wait[tt] == 0;
        const UnitQuietPass walk = unit_quiet_pass();
        const auto team = static_cast<std::uint8_t>(tt);
        int quiet = 0;
        if (quiet_way) {
            end = step_units<true>(units, team, walk, counts, quiet, per_unit);
            quiet_wait[tt] = 6 * quiet >= end - units ? 0 : 15;
        } else {
            end = step_units<false>(units, team, walk, counts, quiet, per_unit);
            if (quiet_wait[tt] > 0) --quiet_wait[tt];
        }
    }
    for (std::size_t c = 0; c < stats_classes; ++c)
        stats_class_units[tt][c] = static_cast<std::uint16_t>(stats_class_units[tt][c] + counts[c]);
    game_team_unit_count[tt] = static_cast<std::int32_t>(end - units);
}

}  // namespace

void game_tick() {
    run_steps(tick_head);
    if (game_alt_mode == 0)
        run_steps(tick_normal);
    else
        run_steps(tick_finale);
    unit_index_hold_release();
}

void game_tick_units() {
#if POG_EDITION_SOLO
    // The single-player pass draws one number it does not use.
    if (level_player_count > 0) (void)(sim_rand() % level_player_count);
#endif
    const bool striking = sim_step_due && weather_countdown == 0 && weather_intensity >= 12;
    const int penalty = strike_penalty(weather_intensity);
    unit_index_pass_resume();
    for (int t = 0; t < level_player_count && t < unit_team_count; ++t) {
        const auto tt = static_cast<std::size_t>(t);
        unit_team_updating = static_cast<std::uint8_t>(t);
        stats_class_units[tt].fill(0);
        stats_class_strike[tt].fill(0);
        unit_walk_marks_clear(t);
        unit_carry_flag[tt] = 0;
        if (!striking || !penalty) {
            step_team_units(tt, [](UnitRecord& self) { return unit_class_of(self) & 3; });
            continue;
        }
        step_team_units(tt, [&](UnitRecord& self) {
            const int k = unit_class_of(self) & 3;
            // The unit's own step may have used the query rectangle.
            map_query_rect.x0 = weather_strike_left;
            map_query_rect.y0 = weather_strike_top;
            map_query_rect.x1 = weather_strike_right;
            map_query_rect.y1 = weather_strike_bottom;
            map_unit_in_rect(self);
            if (map_query_hit && !(k == 3 && self.anim_step != 0))
                stats_class_strike[tt][static_cast<std::size_t>(k)] -= penalty;
            return k;
        });
    }
    unit_index_pass_end();
}

namespace {

// Adds a building's occupants to its owner's tallies; returns its total.
int tally_building(const Building& b) {
    if (b.owner > 3) return 0;
    PlayerStats& s = player_stats[b.owner];
    const bool standing = b.state == building_state_building;
    int total = 0;
#if defined(__SSE2__)
    // The four classes side by side: the occupants as 16-bit lanes, added to
    // the 16-bit tallies and, as one byte per class that holds any, to the
    // byte counts (each lane wrapping as the one-by-one sums do).
    const auto four = [](const std::array<std::uint8_t, 4>& a) {
        std::int32_t v;
        std::memcpy(&v, a.data(), sizeof v);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
    };
    const __m128i n = _mm_add_epi16(_mm_add_epi16(four(b.inside), four(b.assigned)), four(b.leaving));
    const auto add_words = [n](std::array<std::uint16_t, 4>& tally) {
        __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(tally.data()));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(tally.data()), _mm_add_epi16(t, n));
    };
    const __m128i sums = _mm_add_epi16(n, _mm_srli_si128(n, 4));
    total = _mm_cvtsi128_si32(_mm_add_epi16(sums, _mm_srli_si128(sums, 2))) & 0xFFFF;
    add_words(team_class_occupants[b.owner]);
    if (b.damaged) add_words(team_damaged_class_occupants[b.owner]);
    if (standing && total > 0 && b.type < building_type_count) {
        std::array<std::uint8_t, 4>& occupied = s.occupied[b.type];
        const __m128i held = _mm_packs_epi16(_mm_srli_epi16(_mm_cmpgt_epi16(n, _mm_setzero_si128()), 15), _mm_setzero_si128());
        std::int32_t v;
        std::memcpy(&v, occupied.data(), sizeof v);
        v = _mm_cvtsi128_si32(_mm_add_epi8(_mm_cvtsi32_si128(v), held));
        std::memcpy(occupied.data(), &v, sizeof v);
    }
#else
    for (std::size_t k = 0; k < 4; ++k) {
        const int n = b.inside[k] + b.assigned[k] + b.leaving[k];
        total += n;
        team_class_occupants[b.owner][k] = static_cast<std::uint16_t>(team_class_occupants[b.owner][k] + n);
        if (b.damaged)
            team_damaged_class_occupants[b.owner][k] = static_cast<std::uint16_t>(team_damaged_class_occupants[b.owner][k] + n);
        if (standing && n > 0 && b.type < building_type_count) ++s.occupied[b.type][k];
    }
#endif
    if (b.damaged && total > 0 && b.type < building_type_count) ++s.damaged_buildings[b.type];
    if (!b.damaged && standing && (b.type == 3 || b.type == 4))
        stats_soldier_supply[b.owner] = static_cast<std::int16_t>(stats_soldier_supply[b.owner] + b.inside[2] + b.assigned[2]);
    if (standing && total > 0) ++stats_buildings_holding[b.owner];
    game_team_unit_count[b.owner] += total;
    return total;
}

}  // namespace

void stats_tick_buildings() {
    for (PlayerStats& s : player_stats) {
        s.damaged_buildings = {};
        s.occupied = {};
    }
    stats_soldier_supply.fill(0);
    stats_buildings_holding.fill(0);
    for (auto& row : team_class_occupants) row.fill(0);
    for (auto& row : team_damaged_class_occupants) row.fill(0);
    if (!building_array) return;
    std::int32_t i = 0;
    while (building_array[i].cell_x != level_free_marker) {
        building_current = &building_array[i];
        tally_building(*building_current);
        building_tick();
        if (!building_just_removed) ++i;
    }
}

void stats_tick_totals() {
    if (!sim_step_due) return;
    for (int t = 0; t < level_player_count && t < stats_players; ++t) {
        const auto tt = static_cast<std::size_t>(t);
        stats_add_tick(t);
        player_stats[tt].buildings_holding_units = stats_buildings_holding[tt];
        if (game_debug_mode == 1) {
            stats_energy[tt] = static_cast<std::int32_t>(level_settings.energy_cap());
            stats_value_b[tt] = static_cast<std::int32_t>(level_settings.value_b_cap());
            stats_value_c[tt] = static_cast<std::int32_t>(level_settings.value_c_cap());
            stats_value_d[tt] = static_cast<std::int32_t>(level_settings.value_d_cap());
            for (int tool = 0; tool < stats_tool_count; ++tool)
                if (static_cast<std::uint32_t>(stats_energy[tt]) >= level_settings.tool_threshold(tool))
                    panel_tool_available[tt][static_cast<std::size_t>(tool)] = 1;
        }
        if (t != control_local_player) continue;
        const int side = control_table[tt].panel_side;
        bool changed = false;
        for (std::size_t bar = 0; bar < 4; ++bar) {
            const auto v = static_cast<std::int32_t>(panel_counters_update(t, static_cast<int>(bar), side));
            if (v != stats_panel_last[bar]) changed = true;
            stats_panel_last[bar] = v;
            panel_counters_shown[bar] = static_cast<std::uint32_t>(v);
        }
        if (changed) panel_redraw_tools = 4;
    }
}

// ---------------------------------------------------------------- the finale

void game_finale_reset() {
    game_finale_step = 0;
    game_finale_started = game_finale_flooded = game_finale_restored = 0;
    game_finale_land_done = game_finale_march = game_finale_fight = 0;
}

namespace {

void finale_unit(UnitRecord& u) {
#if !POG_EDITION_SOLO
    if (!sim_step_due) return;
#endif
    if (game_finale_flooded && game_finale_step < 1) {
        u.x = static_cast<std::int16_t>(map_width_px / 2 + sim_rand() % 640 - 320);
        u.y = static_cast<std::int16_t>(map_height_px / 2 + sim_rand() % 480 - 240);
    }
    if (!game_finale_march) {
        if ((unit_class_of(u) & 3) != 0)
            unit_set_class_0();
        else
            unit_enter_ordered_move();
        return;
    }
    const std::size_t team = u.team & 3;
    if (u.target_x == -1 || u.target_y == -1) {
        u.target_x = static_cast<std::int16_t>(map_width_px / 2 + (team_side_x[team] ? 32 : -32) + (sim_rand() & 15));
        u.target_y = static_cast<std::int16_t>(map_height_px / 2 + (team_side_y[team] ? 32 : -32) + (sim_rand() & 15));
    }
    if (game_finale_fight && (unit_class_of(u) & 3) != 2) {
        game_shake_active = 0;
        unit_set_class_2();
        u.anim_step = static_cast<std::int16_t>(std::abs(sim_rand() % 100));
        u.cooldown = static_cast<std::int16_t>(std::abs(sim_rand() % 24));
    }
    stats_value_c[team] = static_cast<std::int32_t>(level_settings.value_c_cap());
    player_stats[team].buildings[4] = 1;
}

}  // namespace

void game_finale_units() {
    for (int t = 0; t < level_player_count && t < unit_team_count; ++t) {
        const auto tt = static_cast<std::size_t>(t);
        unit_team_updating = static_cast<std::uint8_t>(t);
        stats_class_units[tt].fill(0);
        stats_finale_walkers[tt] = 0;
        step_team_units(tt, [&](UnitRecord& self) {
            finale_unit(self);
            unit_current = &self;
            const int k = unit_class_of(self) & 3;
            if (k == 0 && self.state == 28) ++stats_finale_walkers[tt];
            return k;
        });
    }
}

namespace {

// The box the flood's blasts fall in: the size of a level's play view,
// centred on the map. Every machine knows it, so every machine sets off the
// same blasts (a machine's own view would differ from the others').
constexpr int finale_box_w = 320;
constexpr int finale_box_h = 240;

void finale_begin() {
    for (std::uint32_t i = 0; thing_pool && i < thing_capacity && thing_pool[i].x != level_free_marker; ++i)
        thing_pool[i].active = 0;
    if (pal_current) std::memcpy(pal_fade_from, pal_current, sizeof pal_fade_from);
    for (std::size_t c = 0; c < 256; ++c) {
        pal_fade_to[3 * c] = 255;
        pal_fade_to[3 * c + 1] = 0;
        pal_fade_to[3 * c + 2] = 0;
    }
    game_finale_step = 0;
    game_finale_started = 1;
    for (std::uint32_t i = 0; object_pool && i < object_max && object_pool[i].x != level_free_marker; ++i)
        object_pool[i].active = 0;
    PlayerControl& local = control_table[static_cast<std::size_t>(control_local_player & 3)];
    local.steer_active = 0;
    local.cursor = 0;
    for (InventionSlot* slots : invention_slot_lists)
        for (int s = 0; slots && s < invention_slot_count; ++s) {
            slots[s].state = 0;
            slots[s].kind = invention_kind_none;
            slots[s].ready = 0;
            slots[s].charge = 0;
        }
    for (int i = 0; lure_points && i < lure_point_rows; ++i) lure_points[i].active = 0;
    game_shake_active = 1;
    game_shake_length = game_shake_left = 3000;
    game_shake_strength = 2;
    sfx_play(87, 2, 0, 0, static_cast<std::uint8_t>(control_local_player & 3), &game_shake_channel);
}

void finale_flood() {
    if (game_finale_step < 300) {
        const int ox = map_width * 8 - finale_box_w / 2;
        const int oy = map_height * 8 - finale_box_h / 2;
        for (int n = 1 + game_finale_step / 80; n > 0; --n) {
            thing_blast_x = static_cast<std::int16_t>(ox + sim_rand() % (finale_box_w + 32) - 16);
            thing_blast_y = static_cast<std::int16_t>(oy + sim_rand() % (finale_box_h + 32) - 16);
            thing_explode_chain(0, 0, 0, 0);
        }
        if (game_finale_step >= 200)
            pal_blend(pal_fade_to, pal_fade_from, static_cast<std::int8_t>(game_finale_step - 200));
        ++game_finale_step;
        return;
    }
    game_finale_flooded = 1;
    game_finale_step = 0;
    for (std::uint32_t i = 0; map_cells && i < map_cell_count; ++i)
        map_cells[i] = static_cast<std::uint16_t>(340 + sim_rand() % 10);
    PlayerControl& local = control_table[static_cast<std::size_t>(control_local_player & 3)];
    local.view_x = static_cast<std::int16_t>(map_width * 8 - view_width / 2);
    local.view_y = static_cast<std::int16_t>(map_height * 8 - view_height / 2);
}

void finale_palette_back() {
    ++game_finale_step;
    std::uint8_t red[768];
    std::memcpy(red, pal_fade_to, sizeof red);
    pal_blend(pal_fade_from, red, static_cast<std::int8_t>(game_finale_step / 2));
    if (game_finale_step >= 199) {
        game_finale_restored = 1;
        game_finale_step = 1;
    }
}

void finale_new_land() {
    for (int k = 0; k < 8 && !game_finale_land_done; ++k) {
        const std::int16_t amount = static_cast<std::int16_t>(std::min(game_finale_step / 16, 80));
        angle_value = static_cast<std::int16_t>((game_finale_step * 7) % 360);
        angle_amount = amount;
        angle_base = static_cast<std::int16_t>(map_width * 8);
        angle_advance(0);
        const int x = angle_result + 8;
        angle_value = static_cast<std::int16_t>(sim_rand() % 360);
        angle_amount = amount;
        angle_base = static_cast<std::int16_t>(map_height * 8);
        angle_advance_perp(0);
        const int y = angle_result_perp + 8;
        terrain_tool_request.x = static_cast<std::int16_t>(x);
        terrain_tool_request.y = static_cast<std::int16_t>(y);
        terrain_tool_request.mode = terrain_tool_land;
        const auto player = static_cast<std::uint8_t>(control_cur_player & 3);
        terrain_tool_check(player, 0, 0);
        if (!terrain_tool_request.refused) terrain_tool_to_land(0, player);
        ++game_finale_step;
        if (game_finale_step >= 800) game_finale_march = 1;
        if (game_finale_step >= 1100) {
            game_finale_land_done = 1;
            game_shake_active = 0;
            if (game_shake_channel < 32) sfx_stop_channel(game_shake_channel);
        }
    }
}

}  // namespace

void game_finale_sequence() {
    if (!sim_step_due) return;
    if (!game_finale_started) finale_begin();
    else if (!game_finale_flooded) finale_flood();
    else if (!game_finale_restored) finale_palette_back();
    else if (!game_finale_land_done) finale_new_land();
}

void game_finale_buildings() {
    if (!building_array) return;
    std::int32_t i = 0;
    while (building_array[i].cell_x != level_free_marker) {
        building_current = &building_array[i];
        Building& b = *building_current;
        if (sim_step_due || POG_EDITION_SOLO) {
            for (std::size_t k = 0; k < 4; ++k) {
                if (b.state == building_state_building) {
                    if (b.assigned[k] > 0) {
                        --b.assigned[k];
                        ++b.leaving[k];
                    } else if (b.inside[k] > 0) {
                        --b.inside[k];
                        ++b.leaving[k];
                    }
                } else if (b.state == building_state_structure && b.leave_queue[k] < b.inside[k]) {
                    ++b.leave_queue[k];
                }
            }
        }
        tally_building(b);
        if ((sim_step_due || POG_EDITION_SOLO) && b.state == building_state_building && b.type < building_type_count) {
            // A standing building with nobody left in it falls to its collapse
            // threshold, so the health tick brings it down.
            int total = 0;
            for (std::size_t k = 0; k < 4; ++k) total += b.inside[k] + b.assigned[k] + b.leaving[k];
            const std::int16_t collapse = building_type_collapse_at[b.type];
            if (total == 0 && b.health > collapse) b.health = collapse;
        }
        building_tick();
        if (building_just_removed) continue;
        if (b.state == building_state_structure && b.owner == 4) {
            building_delete();
            continue;
        }
        ++i;
    }
}

void game_finale_check() {
    if ((!sim_step_due && !POG_EDITION_SOLO) || !game_finale_march) return;
    bool walkers = false;
    for (const std::int16_t n : stats_finale_walkers) walkers = walkers || n > 0;
    game_finale_fight = walkers ? 0 : 1;
}
