#include "creatures/unit_class.h"

#include <cstdlib>
#include <cstring>

#include "creatures/building.h"
#include "creatures/lure.h"
#include "creatures/unit.h"
#include "creatures/unit_index.h"
#include "creatures/unit_state.h"
#include "creatures/unit_walk.h"
#include "platform/sfx.h"
#include "things/missile.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/stats.h"
#include "world/tick.h"
#if !POG_EDITION_SOLO
#include "network/turn.h"
#endif

namespace {

constexpr int dx4[4] = {0, 1, 0, -1};
constexpr int dy4[4] = {-1, 0, 1, 0};

int players() { return level_player_count < unit_team_count ? level_player_count : unit_team_count; }

void set_rect(int x0, int y0, int x1, int y1) {
    map_query_rect.x0 = static_cast<std::int16_t>(x0);
    map_query_rect.y0 = static_cast<std::int16_t>(y0);
    map_query_rect.x1 = static_cast<std::int16_t>(x1);
    map_query_rect.y1 = static_cast<std::int16_t>(y1);
}

// The direction between two points into the map direction block; returns the
// magnitude of the major distance.
int direction(int fx, int fy, int tx, int ty) {
    map_dir_from_x = static_cast<std::int16_t>(fx);
    map_dir_from_y = static_cast<std::int16_t>(fy);
    map_dir_to_x = static_cast<std::int16_t>(tx);
    map_dir_to_y = static_cast<std::int16_t>(ty);
    map_direction_between();
    return std::abs(map_dir_major_delta);
}

// The building a marker names, when it is a used record.
Building* marked_building(const Thing& marker) {
    if (!building_array || marker.heading < 0 || marker.heading > level_building_capacity) return nullptr;
    for (int i = 0; i <= marker.heading; ++i)
        if (building_array[i].cell_x == level_free_marker) return nullptr;
    return &building_array[marker.heading];
}

int step_len(const UnitRecord& u, int facing) {
    const int s = unit_step_dx[static_cast<std::size_t>(facing)][u.frame & 7];
    return u.gait != unit_gait_walking ? 2 * s : s;
}

}  // namespace

bool unit_period_test(int margin) {
#if POG_EDITION_SOLO
    // The single-player edition has no turns: nothing holds the soldier back.
    (void)margin;
    return true;
#else
    if (turn_period <= 0) return true;
    const auto period = static_cast<std::uint32_t>(turn_period);
    return game_tick_count % period < period - static_cast<std::uint32_t>(margin);
#endif
}

void unit_breeder_tick() { unit_walk_step(); }

namespace {

// A builder of team t by its team's set flag with the price in hand: in the
// flag's reach it builds there. Out of line: nearly every builder's tick
// ends before it.
[[gnu::noinline]] void builder_at_flag(UnitRecord* u, std::size_t t) {
    MapLureFlag& flag = map_lure_flags[t];
    set_rect(flag.x - 8, flag.y - 8, flag.x + 24, flag.y + 24);
    map_unit_in_rect(*u);
    if (!map_query_hit) return;
    const std::int16_t fx = flag.x, fy = flag.y;
    building_construct(u, fx, fy);
    unit_current = u;
    if (building_construct_done) {
        unit_dying = 1;
        lure_remove(0, fx, fy, u->team, u->team);
        flag.set = 0;
        stats_value_b[t] -= unit_building_price;
    } else if (level_settings.computer_player(u->team) == 1) {
        lure_remove(0, fx, fy, u->team, u->team);
        flag.set = 0;
    }
}

}  // namespace

void unit_builder_tick() {
    UnitRecord* u = unit_current;
    unit_walk_step();
    if (unit_dying || u->team >= 4) return;
    const std::size_t t = u->team;
    if (unit_builder_flag_idle(t)) return;
    builder_at_flag(u, t);
}

void unit_scientist_tick() {
    UnitRecord* u = unit_current;
    unit_walk_step();
    if (u->state != 3 || u->team >= 4) return;
    if (++u->anim_step >= 50) {
        u->anim_step = 0;
        ++stats_value_d[u->team];
        stats_clamp_value_d(u->team);
    }
}

namespace {

// The melee search of unit_soldier_find_melee by scan, from team start.
[[gnu::noinline]] void find_melee_by_scan(UnitRecord* u, int n, int start) {
    const int ux = u->x, uy = u->y;
    for (int k = 0; k < n; ++k) {
        const int t = (start + k) % n;
        if (t == u->team) continue;
        UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        if (!units) continue;
        for (const UnitRecord* end = units + unit_capacity; units != end && units->x != level_free_marker; ++units) {
            UnitRecord& v = *units;
            const int dy = v.y - uy;
            if (dy >= 4 || dy <= -4 || v.state >= 4) continue;
            const int dx = std::abs(v.x - ux);
            if (dx <= 4 || dx >= 14) continue;
            v.walk_countdown = 0;
            v.counter = 0;
            if (v.x < u->x)
                unit_enter_punching_left();
            else
                unit_enter_punching_right();
            return;
        }
    }
}

}  // namespace

void unit_soldier_find_melee() {
    UnitRecord* u = unit_current;
    const int n = players();
    if (n <= 0) return;
    const int start = std::abs(sim_rand() % n);
    UnitRecord* found = nullptr;
    if (!unit_index_melee_target(*u, start, &found)) {
        find_melee_by_scan(u, n, start);
        return;
    }
    if (!found) return;
    found->walk_countdown = 0;
    found->counter = 0;
    if (found->x < u->x)
        unit_enter_punching_left();
    else
        unit_enter_punching_right();
}

void unit_soldier_throw() {
    UnitRecord* u = unit_current;
    u->cooldown = 24;
    if (u->team >= 4) return;
    const std::size_t t = u->team;
    if (stats_value_c[t] < level_settings.u16(lsd::second_attack_cost) || player_stats[t].buildings[4] < 1) return;
    static constexpr int aim_dx[4] = {0, 64, 0, -64};
    static constexpr int aim_dy[4] = {-64, -8, 64, -8};
    const int f = u->facing & 3;
    const int ax = u->x + aim_dx[f], ay = u->y + aim_dy[f];
    set_rect(ax, ay + 8, ax + 16, ay + 24);
    if (map_count_enemy_units(4, u->team, 4) > 0) return;
    bool found = map_count_enemy_units(u->team, 4, 4) > 0;
    if (!found) found = map_for_units_in_rect(unit_start_running_cb, 4) >= 1;
    if (!found) {
        if (const Thing* marker = unit_marker_in_building_mode(u->team)) {
            const Building* marked = marked_building(*marker);
            const int at = map_building_at(static_cast<std::int16_t>(ax), static_cast<std::int16_t>(ay));
            found = marked && at >= 0 && building_current == marked && marked->state != building_state_structure &&
                    marked->owner != u->team && marked->total > 0;
        }
    }
    if (!found) return;
    stats_value_c[t] -= level_settings.u16(lsd::second_attack_cost);
    if (!thing_spawn(62, u->x + 4 * dx4[f], u->y + 4 * dy4[f], 1, 0, 0, u->team, 0, 16, 0, 0)) return;
    missile_launch(thing_spawned, 0, 16, static_cast<std::int16_t>(ax), static_cast<std::int16_t>(ay), 0);
}

namespace {

// The soldier's rarer ticks are out of line: the tick itself passes on to
// one of them or to the walk step with nothing of its own left to do.

// Chase: the nearest enemy within reach sets the soldier and its prey
// running.
[[gnu::noinline]] void soldier_chase(UnitRecord* u) {
    const int reach = game_alt_mode == 1 ? 128 : 64;
    // An enemy more than twice the reach away (|dx| + |dy|) is out of reach
    // on one axis: the soldier only walks on.
    bool beyond = false;
    UnitRecord* target = map_pick_near_enemy(*u, 2 * reach, &beyond);
    if (!target) {
        if (!beyond && u->walk_countdown > 0) {
            u->anim_step = 100;
            u->gait = unit_gait_walking;
        }
        unit_walk_step();
        return;
    }
    int major = direction(u->x, u->y, target->x, target->y);
    std::uint8_t dir = map_dir_major;
    int signed_major = map_dir_major_delta;
    if (u->facing == 0 && u->walk_countdown <= 0 && major <= reach) {
        unit_choose_walk();
        major = direction(u->x, u->y, target->x, target->y);
        dir = map_dir_major;
        signed_major = map_dir_major_delta;
    }
    if (major <= reach && u->state == 2) {
        u->facing = dir;
        if (unit_class_of(*target) != 2) unit_start_running(target, u->facing);
        unit_start_running(u, u->facing);
        u->anim_step = 0;
        int c = signed_major < 20 ? 20 : signed_major > 100 ? 100 : signed_major;
        if (game_alt_mode != 1) c /= 2;
        u->walk_countdown = static_cast<std::int16_t>(c);
    }
    unit_walk_step();
}

// The shot at the enemy picked, along the line of fire, paid for from value
// C.
[[gnu::noinline]] void soldier_shoot_at(UnitRecord* u, UnitRecord* target) {
    const int major = direction(u->x, u->y, target->x, target->y);
    const int minor = std::abs(map_dir_minor_delta);
    const int d = map_dir_major & 3;
    if (major > 48 || minor > 6 || major < 8) {
        unit_walk_step();
        return;
    }
    switch (d) {
    case 0: set_rect(u->x - 6, target->y, u->x + 6, u->y - 1); break;
    case 1: set_rect(u->x + 16, u->y - 13, target->x + 16, u->y - 1); break;
    case 2: set_rect(u->x - 6, u->y + 16, u->x + 6, target->y + 16); break;
    default: set_rect(target->x, u->y - 13, u->x - 1, u->y - 1); break;
    }
    const std::size_t t = u->team & 3;
    const std::uint16_t price = level_settings.u16(lsd::shot_cost);
    // (The price first: the count of the shooter's own team in the line only
    // asks.)
    if (stats_value_c[t] < price || map_count_enemy_units(4, u->team, 4) >= 1) {
        unit_walk_step();
        return;
    }
    if (unit_class_of(*target) != 2) unit_start_running(target, target->facing);
    static constexpr int muzzle_dx[4] = {0, 10, 0, -10};
    static constexpr int muzzle_dy[4] = {0, 0, 4, 0};
    if (d != 0) thing_spawn(71, u->x + muzzle_dx[d], u->y + muzzle_dy[d], 109, 0, 0, 4, 0, -20, 0, 0);
    thing_alloc();
    if (Thing* shot = thing_spawned) {
        static constexpr int shot_dx[4] = {0, 9, 0, -9};
        static constexpr int shot_dy[4] = {-16, -7, 2, -7};
        std::memset(shot, 0, sizeof *shot);
#if !POG_EDITION_SOLO
        shot->serial = thing_serial_next++;
#endif
        shot->active = 1;
        shot->type = 0;
        shot->owner = u->team;
        shot->altitude = 16;
        shot->var = static_cast<std::uint8_t>(d);
        shot->x = static_cast<std::int16_t>(u->x + shot_dx[d]);
        shot->y = static_cast<std::int16_t>(u->y + shot_dy[d]);
        if (u->walk_countdown < 5) u->walk_countdown = 5;
        u->facing = static_cast<std::uint8_t>(d);
        stats_value_c[t] -= price;
        sfx_play(115, sfx_mode_positional, u->x, u->y, 4, nullptr);
    }
    unit_walk_step();
}

// The shot, when the nearest enemy stands in the line of fire.
[[gnu::noinline]] void soldier_shoot(UnitRecord* u) {
    // Only an enemy 8..48 away on its major axis and at most 6 on the other
    // is shot at.
    if (UnitRecord* target = map_pick_near_enemy_in_line(*u, 8, 48, 6)) {
        soldier_shoot_at(u, target);
        return;
    }
    unit_walk_step();
}

// Siege: a soldier near the building its team's marker names heads for the
// door, or throws when it faces it from close by (its walk countdown 1..19).
[[gnu::noinline]] void soldier_siege_at(UnitRecord* u, const Thing& marker) {
    Building* b = marked_building(marker);
    if (!b) {
        unit_walk_step();
        return;
    }
    building_current = b;
    const int cx = b->cell_x, cy = b->cell_y, w = b->width, h = b->height;
    direction(u->x, u->y, (cx + w / 2) * 16 + 16, (cy + h / 2) * 16 + 16);
    const int major = map_dir_major_delta;
    if (u->cooldown == 0 && major >= -48 && major <= 80) {
        unit_walk_step();
        if (!unit_dying) unit_soldier_throw();
        return;
    }
    if (u->x < cx * 16 - 32 || u->y < cy * 16 - 32 || u->x > (cx + w) * 16 + 16 || u->y > (cy + h) * 16 + 16) {
        unit_walk_step();
        return;
    }
    u->anim_step = 1;
    const std::size_t type = b->type < building_type_count ? b->type : 0;
    const int left = (cx - 1) * 16, right = (cx + w) * 16;
    const int door_line = cy * 16 + level_graphics_index.door_y[type];
    const int door_x = cx * 16 + level_graphics_index.door_x[type];
    std::uint8_t facing;
    if ((left < u->x && u->x < right) || u->y >= door_line) {
        if (u->y < door_line)
            facing = std::abs(u->x - left) < std::abs(u->x - (right - 16)) ? 3 : 1;
        else if (u->y >= door_line + step_len(*u, 0))
            facing = 0;
        else if (u->x < door_x - step_len(*u, 1))
            facing = 1;
        else if (u->x <= door_x + step_len(*u, 3)) {
            u->y = static_cast<std::int16_t>(u->y - 15);
#if !POG_EDITION_SOLO
            map_unit_enter_building();
#endif
            return;
        } else
            facing = 3;
    } else if (u->x < left - step_len(*u, 1)) {
        facing = 1;
    } else if (u->x > right + step_len(*u, 3)) {
        facing = 3;
    } else {
        facing = 2;
    }
    u->facing = facing;
    u->shift_steps = 1;
    u->shift_period = static_cast<std::uint8_t>((u->shift_period & 0x80) | 8);
    u->walk_countdown = 5;
    unit_walk_step();
    if (u->facing != facing) u->walk_countdown = static_cast<std::int16_t>(30 + sim_rand() % 20);
}

// (The marker's test first: a team's marker is seldom in its building mode.)
[[gnu::noinline]] void soldier_siege(UnitRecord* u) {
    if (const Thing* marker = unit_marker_in_building_mode(u->team)) {
        soldier_siege_at(u, *marker);
        return;
    }
    unit_walk_step();
}

// The walk step, then the melee search unless the soldier died in it.
[[gnu::noinline]] void soldier_walk_melee() {
    unit_walk_step();
    if (!unit_dying) unit_soldier_find_melee();
}

// The walk step, then the throw unless the soldier died in it.
[[gnu::noinline]] void soldier_walk_throw() {
    unit_walk_step();
    if (!unit_dying) unit_soldier_throw();
}

}  // namespace

void unit_soldier_tick() {
    UnitRecord* u = unit_current;
    ++u->anim_step;
    if (u->cooldown > 0) --u->cooldown;
    switch (unit_soldier_choice(*u, u->anim_step, u->cooldown, [](int m) { return unit_period_test(m); })) {
    case SoldierChoice::chase: soldier_chase(u); break;
    case SoldierChoice::shoot: soldier_shoot(u); break;
    case SoldierChoice::melee: soldier_walk_melee(); break;
    case SoldierChoice::throw_bomb: soldier_walk_throw(); break;
    case SoldierChoice::walk: unit_walk_step(); break;
    case SoldierChoice::siege: soldier_siege(u); break;
    }
}
