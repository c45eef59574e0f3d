/*
 * Runs pogglets through flights, the hand and short animated states, one tick at a time, and
 * enters them into those states. Entry goes through unit_enter_state, which can refuse; the tick
 * functions then work on unit_current and reuse fields such as gait, counter and cooldown with a
 * meaning of their own per state. A flight with a target ends in unit_arrive, which uses a carried
 * invention or settles the unit by what lies under its foot. Thrown and hopping units go through
 * unit_flight_step instead. A dying unit's record stays readable until the handler returns.
 */
#include "creatures/unit_flight.h"

#include <cstdlib>

#include "creatures/building.h"
#include "creatures/lure.h"
#include "creatures/invention_use.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "creatures/unit_frames.h"
#include "creatures/unit_react.h"
#include "creatures/unit_state.h"
#include "creatures/unit_walk.h"
#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "interface/orderrect_unit.h"
#include "platform/sfx.h"
#include "things/missile.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/stats.h"
#include "world/tick.h"
#include "world/weather.h"

// Hops left, kept outside the record while unit_choose_walk and the search for the next hop run;
// unit_hop_again writes them back to shift_steps.
std::uint8_t unit_hops_saved = 0;

namespace {

void play_at(const UnitRecord& u, std::uint8_t id) { sfx_play(id, sfx_mode_positional, u.x, u.y, 4, nullptr); }

// Ticks 0 and 1 of each four give frame a, ticks 2 and 3 frame b. The global tick count drives it,
// so units in flight beat in step.
std::uint8_t flight_frame() { return (game_tick_count & 3) / 2 ? unit_frame_fly_b : unit_frame_fly_a; }

std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }

// The building under the foot takes the unit; 1 when one did.
int enter_building_under_foot() {
#if !POG_EDITION_SOLO
    return map_unit_enter_building();
#else
    // Callers read 0 as no building and go on to their next step.
    return 0;
#endif
}

// The foot is the middle of the bottom edge of the 16 x 16 box, hence +8 and +15.
bool ground_mover_at_foot(const UnitRecord& u) {
    return object_find_at(s16(u.x + 8), s16(u.y + 15), object_kind_ground, nullptr) != nullptr;
}

// Frees the thing and sets the link to none, but keeps bit 15, so a pending pick-up survives.
void free_linked_thing(UnitRecord& u) {
    const std::uint16_t link = u.link & unit_link_mask;
    if (thing_pool && link < thing_capacity) thing_pool[link].active = 0;
    u.link = static_cast<std::uint16_t>((u.link & unit_pickup_pending) | thing_capacity);
}

// The direction (0 up, 1 right, 2 down, 3 left) of a distance on an axis.
// Pieces of a pogglet thrown out round (x - 8, y - 8) at its altitude.
void unit_scatter_pieces(const UnitRecord& u, int count) {
    // The piece types run 18 to 21 and start again, so a fifth piece is type 18. A failed spawn
    // ends the loop, because missile_launch needs the thing just spawned.
    for (int i = 0; i < count; ++i) {
        if (!thing_spawn(18 + (i & 3), u.x - 8, u.y - 8, 0, 0, 0, u.team, 0, u.altitude, 0, 0)) return;
        missile_launch(thing_spawned, 32, 24, 0, 0, 1);
    }
}

// A distance of 0 counts as left here and as up in dir_y, so callers that care test for zero
// first.
std::uint8_t dir_x(int d) { return d > 0 ? 1 : 3; }
std::uint8_t dir_y(int d) { return d > 0 ? 2 : 0; }

// The major direction of the way (dx, dy); a tie is vertical.
std::uint8_t major_dir(int dx, int dy) { return std::abs(dx) > std::abs(dy) ? dir_x(dx) : dir_y(dy); }

void flying_frame(UnitRecord& u, std::uint8_t dir) {
    u.anim_step = static_cast<std::int16_t>((u.anim_step + 1) & 3);
    u.frame = unit_frames_flying[dir & 3][static_cast<std::size_t>(u.anim_step)];
}

// A type-2 lure acting on a flying unit: an empty one gives its owners back
// their diversion kind (47) and goes; one with charges turns the flight to it.
void flight_lure(UnitRecord& u) {
    // The lure is chosen for this unit on each tick of the flight, so a new lure can turn it in
    // mid-air.
    LurePoint* lure = lure_best_for_unit(u);
    if (!lure || lure->type != 2) return;
    if (lure->charges == 0) {
        const std::uint8_t owner = lure->owner_id;
        for (int t = 0; t < unit_team_count; ++t) {
            const std::int32_t i = level_team_lure_things[static_cast<std::size_t>(t)];
            if (!thing_pool || i < 0 || i >= thing_capacity) continue;
            Thing& th = thing_pool[i];
            if (th.owner != owner) continue;
            // A kind that is still listed keeps its stock. The count rises only together with the
            // listed flag, so the two stay in agreement.
            if (!invention_listed[static_cast<std::size_t>(t)][47]) {
                invention_stock[static_cast<std::size_t>(t)][47] = invention_defs[47].initial_stock;
                invention_listed[static_cast<std::size_t>(t)][47] = 1;
                ++invention_listed_count[static_cast<std::size_t>(t)];
            }
            lure_remove(2, th.x, th.heading, 4, t);
            th.frame = 108;
        }
        return;
    }
    const int lx = lure->x, ly = lure->y + 62;
    // A hovering unit (target_x -1) is left alone, and so is one already heading for this point,
    // so a charge is spent on the turn and not again on each tick after it. The walking gait makes
    // unit_move_to_target choose its direction anew.
    if (u.target_x != -1 && (u.target_x != lx || u.target_y != ly)) {
        u.target_x = s16(lx);
        u.target_y = s16(ly);
        u.gait = unit_gait_walking;
        --lure->charges;
    }
}

bool strong_weather() { return weather_countdown == 0 && weather_intensity >= 12; }

// Boxes that merely touch do not overlap: with the strike's left edge at 100, a unit at x 84 is
// outside and one at 85 is inside, if the other edges agree.
bool box_in_strike(const UnitRecord& u) {
    return u.x + 16 > weather_strike_left && u.x < weather_strike_right && u.y + 16 > weather_strike_top &&
           u.y < weather_strike_bottom;
}

// The rise and hover of a unit without a target, under its team's order
// rectangle and facing its team's pointer.
void flight_hover(UnitRecord& u) {
    // A team without a control row gets no view: its unit still rises, then hangs in place facing
    // down.
    const bool team = u.team < control_rows;
    const ControlWorldView seen = control_world_view(u.team);
    const ControlWorldView* row = team ? &seen : nullptr;
    const int w = unit_fly_wobble[u.shift_steps % 20];
    // While target_x is -1, target_y tells the phase: -1 is rising, 0 is hovering. From altitude
    // 16 the rise takes 16 ticks, with y going up one pixel for each step of altitude.
    if (u.target_y == -1) {
        if (u.altitude < 32) {
            --u.y;
            ++u.altitude;
            u.x = s16(u.x + w);
        }
        if (u.altitude >= 32) u.target_y = 0;
    } else if (row) {
        const int nx = u.x + w, ny = u.y + w;
        // The axes are tested apart, so a unit at one edge of the rectangle can still sway along
        // the other. A step that would leave the rectangle is dropped on its axis.
        if (row->order_x1 <= nx + 16 && nx + 16 < row->order_x2) u.x = s16(nx);
        if (row->order_y1 <= ny + 16 && ny + 16 < row->order_y2) u.y = s16(ny);
        u.altitude = static_cast<std::int8_t>(u.altitude + unit_fly_altitude_wobble[u.shift_steps % 20]);
    }
    const std::uint8_t d = row ? major_dir(row->map_x - u.x, row->map_y - u.y) : 2;
    flying_frame(u, d);
    u.gait = unit_gait_walking;
}

}  // namespace

// ---------------------------------------------------------------- enter operations

namespace {

// The shared start of both raised flights. With the target at -1 the unit rises and hovers until a
// target is set, and a refused entry leaves these fields untouched.
bool enter_raised_flight(std::uint8_t state) {
    if (!unit_enter_state(state, 138)) return false;
    UnitRecord* u = unit_current;
    u->target_x = -1;
    u->target_y = -1;
    u->gait = unit_gait_walking;
    u->altitude = 16;
    u->counter = 0;         // axis mode: free
    u->anim_step = 0;
    u->cooldown = 255;      // carried kind: none
    u->walk_countdown = 0;  // detour counter
    u->shift_steps = 0;     // wobble phase
    u->frame = unit_frames_flying[2][0];
    return true;
}

}  // namespace

void unit_enter_ordered_move() { enter_raised_flight(28); }

// The kind in cooldown and the target have to be set after this call, since the shared entry
// resets both to none.
void unit_enter_carrying_invention() {
    if (!enter_raised_flight(50)) return;
    UnitRecord* u = unit_current;
    // Drops the link without freeing the thing it named, unlike free_linked_thing.
    u->link = static_cast<std::uint16_t>((u->link & unit_pickup_pending) | thing_capacity);
}

// Clears the team's pending mark when a carrier is lost on the way; otherwise the mark would
// outlive the flight. Kind 31 has a mark of its own, the other pending kinds share one.
void unit_carrier_lost(const UnitRecord& u) {
    if (u.state != 50 || u.team >= 4 || !unit_carried_kind_pending(u.cooldown)) return;
    if (u.cooldown == 31)
        invention_pending_31[u.team] = 0;
    else
        invention_pending_36_38[u.team] = 0;
}

void unit_play_pickup_sound(const UnitRecord& unit) {
    // Adding 3 brings a negative remainder into 0..2: x = -1 gives 2. A result of 0 plays nothing.
    const int r = ((unit.x % 3) + 3) % 3;
    if (r == 1) play_at(unit, 119);
    if (r == 2) play_at(unit, 146);
}

void unit_enter_held_by_hand() {
    UnitRecord* u = unit_current;
    if (!u || !unit_state_allowed(u->state, 29)) return;
    const int p = control_cur_player;
    constexpr std::int32_t hold_cost_creature = 0;
    // With a cost of 0, just a negative energy refuses the hold. The energy is that of
    // control_cur_player, whatever the unit's team.
    if (p < 0 || p >= stats_players || stats_energy[static_cast<std::size_t>(p)] < hold_cost_creature) return;
    // The linked thing's place is read before the thing is freed, and the looping sounds are
    // stopped while the record still has its old state, which names them.
    if (u->state == 5 || u->state == 22) {
        const std::uint16_t link = u->link & unit_link_mask;
        int sx = u->x, sy = u->y;
        if (thing_pool && link < thing_capacity) {
            sx = thing_pool[link].x;
            sy = thing_pool[link].y;
        }
        free_linked_thing(*u);
        sfx_stop_loops_at(u->state, u->x, u->y);
        thing_spawn(23, sx, sy, 0, 0, 0, 4, 0, -16, 0, 0);
    }
    unit_enter_state(29, 0);
    u->altitude = -64;
    unit_play_pickup_sound(*u);
}

void unit_enter_sidestep_blocked() { unit_enter_state(32, 0); }
void unit_enter_sidestep_right() { unit_enter_state(33, 0); }
void unit_enter_sidestep_left() { unit_enter_state(34, 0); }

void unit_enter_teleporting() {
    UnitRecord* u = unit_current;
    // Negative health selects the second frame sequence. unit_tick_teleporting repeats this test,
    // so health must not change sign on the way.
    if (u) unit_enter_state(35, 0, u->health < 0 ? 1 : 0);
}

void unit_enter_blown_up() { unit_enter_state(36, 0); }
void unit_enter_hit_by_thing() { unit_enter_state(39, 0); }
void unit_enter_absorbed() { unit_enter_state(41, 144); }

void unit_enter_healed() {
    if (unit_enter_state(42, 0)) unit_current->health = unit_class_health[unit_class_of(*unit_current) & 3];
}

void unit_enter_flung_far() {
    UnitRecord* u = unit_current;
    if (!u) return;
    // Read before the state change, so that gait receives the facing the unit had when it was
    // flung.
    const std::uint8_t facing = u->facing;
    if (!unit_enter_state(44, 129)) return;
    u->gait = facing;
    u->health = -1;
    u->frame = unit_frame_fly_a;
    unit_flight_pick(64, 64, 1);
}

void unit_enter_recovering() {
    UnitRecord* u = unit_current;
    // The side comes from gait, and unit_tick_recovering derives it from gait again on each tick,
    // so callers set gait first and nothing may alter it meanwhile.
    if (u) unit_enter_state(47, 148, unit_side_variant(u->gait));
}

void unit_enter_launched() {
    if (!unit_enter_state(48, 0)) return;
    UnitRecord* u = unit_current;
    u->gait = 2;
    u->frame = unit_frame_ejected;
}

// ---------------------------------------------------------------- flights

void unit_move_to_target() {
    UnitRecord* u = unit_current;
    if (u->state == 50 && unit_carried_kind_pending(u->cooldown) && u->team < unit_team_count)
        unit_carry_flag[u->team] = 1;
    flight_lure(*u);
    u->shift_steps = static_cast<std::uint8_t>(u->shift_steps >= 19 ? 0 : u->shift_steps + 1);
    if (u->target_x == -1) {
        flight_hover(*u);
        return;
    }
    const int w = unit_fly_wobble[u->shift_steps % 20];
    int dx = u->target_x - u->x, dy = u->target_y - u->y;
    const bool x_major = std::abs(dx) > std::abs(dy);
    const std::uint8_t major = major_dir(dx, dy);
    // The walking gait stands for no direction chosen yet; from here on gait holds a direction
    // 0..3.
    if (u->gait == unit_gait_walking) u->gait = major;
    const bool strong = strong_weather();
    // In a strike the unit sinks until it is at ground altitude, then lands where it is. The
    // target is moved to its own place first, because unit_arrive uses a carried invention at the
    // target.
    if (strong && box_in_strike(*u)) {
        if (u->altitude < 17) {
            u->target_x = u->x;
            u->target_y = u->y;
            unit_arrive();
            return;
        }
        --u->altitude;
    }
    // Altitude follows the longer distance: from 128 up the unit climbs to the ceiling, unless the
    // weather is strong; from 64 to 127 it sinks towards 32, and nearer than 64 towards 16, by one
    // per tick.
    const int dmaj = std::abs(x_major ? dx : dy), dmin = std::abs(x_major ? dy : dx);
    if (dmaj < 64) {
        if (u->altitude > 16) --u->altitude;
    } else if (dmaj < 128) {
        if (u->altitude > 32) --u->altitude;
    } else if (u->altitude < unit_fly_ceiling && !strong) {
        ++u->altitude;
    }
    // Near the target the flight changes to finishing one axis at a time. Both distances must lie
    // in the same band of 32: 70 and 65 both give 2 and switch, 70 and 60 give 2 and 1 and do not.
    // The mode then lasts until the flight ends.
    if (u->counter == 0 && dmaj < 100 && dmin < 100 && dmaj / 32 == dmin / 32) {
        u->counter = 1;
        u->gait = major;
    }
    std::uint8_t g = static_cast<std::uint8_t>(u->gait & 3);
    if (u->counter == 1) {
        const bool on_x = (g & 1) != 0;
        // The current axis is done, so the flight turns to the other one; with both at zero it has
        // arrived.
        if ((on_x ? dx : dy) == 0) {
            if (dx == 0 && dy == 0) {
                unit_arrive();
                return;
            }
            g = on_x ? dir_y(dy) : dir_x(dx);
        }
    } else {
        // A direction that is no longer the major one is kept for up to 49 ticks and replaced on
        // the 50th, or at once when the shorter distance is 0. This stops the unit flickering
        // between two nearly equal axes.
        ++u->walk_countdown;
        if (!(g != major && u->walk_countdown < 50 && dmin != 0)) {
            u->walk_countdown = 0;
            g = major;
        }
    }
    u->gait = g;
    // The gait's axis takes the long step, the other the short one with the
    // wobble; a step longer than the distance left lands on the target.
    auto move = [](std::int16_t& c, int left, int step) {
        // With 3 left and a step of 5 the unit moves 3. A step of 0 also covers the whole distance
        // left.
        if (std::abs(left) < std::abs(step) || step == 0) c = static_cast<std::int16_t>(c + left);
        else c = static_cast<std::int16_t>(c + step);
    };
    if (g & 1) {
        move(u->x, dx, unit_fly_major_dx[g]);
        const int m = (dy == 0 ? 0 : unit_fly_minor_dy[dir_y(dy)]) + w;
        // The wobble counts as part of the step, so it cannot carry the unit past a near target:
        // with dy = 2 and m = 3, y becomes the target's. At dy = 0 the wobble has no effect.
        if (dy == 0 || std::abs(dy) < std::abs(m)) u->y = u->target_y;
        else u->y = s16(u->y + m);
    } else {
        move(u->y, dy, unit_fly_major_dy[g]);
        const int m = (dx == 0 ? 0 : unit_fly_minor_dx[dir_x(dx)]) + w;
        if (dx == 0 || std::abs(dx) < std::abs(m)) u->x = u->target_x;
        else u->x = s16(u->x + m);
    }
    u->altitude = static_cast<std::int8_t>(u->altitude + unit_fly_altitude_wobble[u->shift_steps % 20]);
    flying_frame(*u, g);
    (void)dx;
}

// Ends a flight at the target. A carrier first tries its invention; if that is refused it goes on
// through the landing steps below like an ordinary unit.
void unit_arrive() {
    UnitRecord* u = unit_current;
    if (!u) return;
    if (u->state == 50) {
        const int kind = u->cooldown;
        invention_use_x = u->target_x;
        invention_use_y = u->target_y;
        const bool ok = kind >= 0 && kind < invention_kind_count && invention_check_placement(
                                                                         static_cast<std::uint8_t>(kind), u->team);
        // Put back after the check, and again after the effect, because later steps rely on
        // unit_current being this unit.
        unit_current = u;
        free_linked_thing(*u);
        if (ok) {
            // A successful use costs the carrier its life; its linked thing has been freed just
            // above.
            unit_dying = 1;
            // The check may have probed other cells of the footprint.
            map_probe_x = invention_use_x;
            map_probe_y = invention_use_y;
            map_probe();
            const InventionEffect effect = invention_effects[static_cast<std::size_t>(kind)];
            if (effect) effect(u->team);
            unit_current = u;
            return;
        }
        if (unit_carried_kind_pending(kind) && u->team < 4) {
            std::uint8_t& flag = kind == 31 ? invention_pending_31[u->team] : invention_pending_36_38[u->team];
            // The mark is cleared once, so the message timers are not restarted when it was
            // already down.
            if (flag) {
                flag = 0;
                if (u->team < control_rows) control_table[u->team].tooltip_time = 1;
                msg_timer[u->team] = 1;
            }
        }
    }
    // The foot is probed with the flying altitude kept: a unit coming down
    // into water from high up drowns after a fall.
    if (unit_probe_foot(*u) && unit_tile_water(map_probe_tile)) {
        // Nobody else gets the credit: the drowning counts for the unit's own team.
        u->causer = u->team;
        if (u->altitude > 16)
            unit_enter_drowning_fall();
        else
            unit_enter_drowning();
        // True when the drowning entry did not take hold; the unit then turns to its orders as on
        // dry ground.
        if (u->state != 22 && u->state != 5) orderrect_unit_turn();
        return;
    }
    orderrect_unit_turn();
    // The turn may have put the unit into another state. The ground is looked at only while it is
    // in one of the class states 0..3.
    if (unit_dying || u->state >= 4) return;
    if (ground_mover_at_foot(*u)) {
        unit_enter_hopping(3);
        return;
    }
    if (!unit_probe_foot(*u)) return;
    const std::uint16_t tile = map_probe_tile;
    // Tile 200 leads to the feature and tile 150, if not water, to the building; below 120 the
    // unit simply stays.
    if (tile >= 180 && tile <= 339)
        feature_enter(0);
    else if (tile >= 120 && !unit_tile_water(tile))
        enter_building_under_foot();
}

// ---------------------------------------------------------------- the hand

void unit_tick_in_hand() {
    UnitRecord* u = unit_current;
    if (u->team < control_rows) {
        u->x = s16(control_table[u->team].map_x - 16);
        u->y = s16(control_table[u->team].map_y - 7);
    }
    if (SpecialObject* o = object_find_at(s16(u->x + 8), s16(u->y + 8), object_kind_carrier, nullptr)) {
        // The held unit is at altitude -64, so the carrier must be between -71 and -57 to take it.
        // The hand is emptied first, or it would go on holding a unit that has been carried off.
        if (std::abs(o->altitude - u->altitude) < 8) {
            if (u->team < 4) hand_held[u->team] = HandHeld{};
            u->causer = o->owner;
            unit_enter_carried_off();
            return;
        }
    }
    // At the end of the sequence it restarts within the same tick, so the unit still gets a frame.
    if (!unit_anim_next(*u)) {
        u->anim_step = 0;
        unit_anim_next(*u);
    }
}

// ---------------------------------------------------------------- the short states

void unit_tick_ejected() {
    UnitRecord* u = unit_current;
    // The counter is a delay before the ejection: the unit stays still, and the tick that brings
    // it to 0 shows the first frame.
    if (u->counter > 0) {
        if (--u->counter == 0) u->frame = unit_frame_first(30);
        return;
    }
    const int step = u->anim_step;
    if (unit_anim_next(*u)) {
        if (step < 16) {
            const int r = sim_rand();
            // The low byte's sign picks the side: 0x80 to 0xFF goes left, 0x00 to 0x7F right. This
            // drift lasts for the first 16 steps.
            u->x = s16(u->x + (static_cast<std::int8_t>(r & 0xFF) < 0 ? -2 : 2));
            u->y = s16(u->y + 1);
        }
        return;
    }
    u->gait = 2;
    u->health = -1;
    unit_enter_knocked_down();
}

void unit_tick_falling() {
    UnitRecord* u = unit_current;
    // Taken before the animation moves on, so that the offset belongs to the step just played.
    const int step = u->anim_step;
    if (unit_anim_next(*u)) {
        if (step >= 0 && step < static_cast<int>(unit_falling_dy.size()))
            u->y = s16(u->y + unit_falling_dy[static_cast<std::size_t>(step)]);
        return;
    }
    // The box has reached the map's bottom edge, so there is no ground to walk on: the unit dies
    // before the building and walk cases are tried.
    if (u->y >= map_height_px - 16) {
        unit_die();
        return;
    }
    if (map_building_at(s16(u->x + 8), s16(u->y + 15)) >= 0 && enter_building_under_foot()) return;
    unit_end_in_walk(5, 2);
}

void unit_tick_sidestep() {
    UnitRecord* u = unit_current;
    const int step = u->anim_step;
    if (unit_anim_next(*u)) {
        // State 32 plays its frames on the spot; 33 follows the table to the right and 34 mirrors
        // it.
        if (u->state != 32 && step >= 0 && step < static_cast<int>(unit_sidestep_dx.size())) {
            const int d = unit_sidestep_dx[static_cast<std::size_t>(step)];
            u->x = s16(u->x + (u->state == 33 ? d : -d));
        }
        return;
    }
    unit_end_in_walk();
}

void unit_tick_teleporting() {
    UnitRecord* u = unit_current;
    const int step = u->anim_step;
    // The effect appears at the destination at step 4, while the unit itself moves at step 12,
    // clamped to the map for its 16 x 16 box.
    if (step == 4) {
        thing_spawn(32, u->target_x, u->target_y + 1, 0, 0, 0, 4, 0, 16, 0, 0);
        if (u->team < 4) sfx_play(105, sfx_mode_player, u->x, u->y, u->team, nullptr);
    }
    if (step == 12) {
        u->x = u->target_x;
        u->y = u->target_y;
        map_clamp_position(&u->x, &u->y, 16, 16);
    }
    if (unit_anim_next(*u, u->health < 0 ? 1 : 0)) return;
    if (u->health >= 0) {
        unit_end_in_walk();
        return;
    }
    unit_set_lying(*u, 2);
}

void unit_tick_blown_up() {
    UnitRecord* u = unit_current;
    unit_die();
    // The record is still in place after unit_die, so its position and altitude can be used for
    // the pieces.
    unit_scatter_pieces(*u, 4);
}

void unit_tick_carried_off() {
    UnitRecord* u = unit_current;
    unit_die();
    unit_scatter_pieces(*u, 5);
    thing_spawn(56, u->x, u->y, 0, 0, 0, 4, 0, -64, 0, 0);
}

void unit_tick_struck_down() {
    UnitRecord* u = unit_current;
    unit_anim_next(*u);
    // The counter decides the death, not the end of the animation: a counter of 1 dies on this
    // tick.
    if (--u->counter <= 0) unit_die();
}

void unit_tick_hit() {
    UnitRecord* u = unit_current;
    if (!unit_anim_next(*u)) unit_die();
}

void unit_tick_absorbed() {
    UnitRecord* u = unit_current;
    unit_die();
    thing_spawn(31, u->x, u->y, 0, 0, 0, 4, 0, 16, 0, 0);
}

void unit_tick_killed() { unit_die(); }

void unit_tick_healed() {
    UnitRecord* u = unit_current;
    if (unit_anim_next(*u)) return;
    play_at(*u, 145);
    unit_end_in_walk();
}

void unit_tick_levelling() {
    UnitRecord* u = unit_current;
    const int step = u->anim_step;
    if (!unit_anim_next(*u)) {
        unit_end_in_walk();
        return;
    }
    // Changes the cell on the last tick of the levelling frame, found by looking at the frame of
    // the next step, so it happens once per run of that frame. The target is in cells here, not
    // pixels.
    if (u->frame == unit_frame_level && unit_frame_at(45, 0, step + 1) != unit_frame_level) {
        const int cx = u->target_x, cy = u->target_y;
        if (map_cells && cx >= 0 && cy >= 0 && cx < map_width && cy < map_height) {
            const std::int64_t i = static_cast<std::int64_t>(map_row_offsets[cy]) + cx;
            if (map_index_stored(i)) map_cells[i] = 4;
        }
    }
}

void unit_tick_resting() {
    UnitRecord* u = unit_current;
    if (unit_anim_next(*u)) return;
    // The counter is the number of rounds: with 3 the sequence restarts twice and the third end
    // goes on. A restart sets the first frame by hand and continues from step 1.
    if (--u->counter > 0) {
        u->frame = unit_frame_rest_a;
        u->anim_step = 1;
        return;
    }
    u->gait = 1;
    u->health = unit_class_health[unit_class_of(*u) & 3];
    // Without this test a refused entry would leave the unit resting with its animation used up.
    if (!unit_state_allowed(u->state, 47)) {
        unit_end_in_walk();
        return;
    }
    unit_enter_recovering();
}

void unit_tick_recovering() {
    UnitRecord* u = unit_current;
    const std::uint8_t side = static_cast<std::uint8_t>(u->gait & 3);
    if (unit_anim_next(*u, unit_side_variant(side))) return;
    unit_end_in_walk(unit_frames_standing[side], side);
}

// ---------------------------------------------------------------- hops, launches, landings

void unit_hop_again() {
    UnitRecord* u = unit_current;
    if (!u) return;
    if (!unit_state_allowed(u->state, 40)) return;
    // Copied before the search, which may start a hop and set up the record for it; the remaining
    // hops then replace whatever shift_steps holds.
    const std::uint8_t hops = unit_hops_saved;
    if (map_unit_find_adjacent()) {
        u->shift_steps = hops;
        return;
    }
    unit_end_in_walk();
}

void unit_tick_hopping() {
    UnitRecord* u = unit_current;
    u->frame = flight_frame();
    // During a hop anim_step is the speed, at least 1, and not a frame index.
    const int speed = u->anim_step > 0 ? u->anim_step : 1;
    if (!unit_flight_step(speed, nullptr)) return;
    // The hop just finished is taken off before unit_choose_walk can change the record: 3 leaves 2
    // and another hop follows, 1 leaves 0 and the unit walks.
    const int left = u->shift_steps > 0 ? u->shift_steps - 1 : 0;
    unit_choose_walk();
    unit_hops_saved = static_cast<std::uint8_t>(left);
    if (left > 0 && !unit_dying && u->state < 4) unit_hop_again();
}

void unit_tick_launched() {
    UnitRecord* u = unit_current;
    ++u->anim_step;
    if (u->anim_step == 6) {
        if (u->target_x < 0) {
            unit_flight_pick(64, 14, 1);
        } else {
            // A target already set limits the throw: the longer distance is used, up to 48, so 30
            // and 20 give 30 and 90 gives 48.
            const int dx = std::abs(u->target_x - u->x), dy = std::abs(u->target_y - u->y);
            const int major = dx > dy ? dx : dy;
            unit_flight_pick(0, major < 48 ? major : 48, 0);
        }
        return;
    }
    if (u->anim_step == 10) play_at(*u, 149);
    if (u->anim_step < 6) return;
    // Returns to 7, not 6, so a long flight does not pick its path a second time.
    if (u->anim_step > 1000) u->anim_step = 7;
    u->frame = flight_frame();
    unit_flight_step(8, unit_land);
}

// Passed to unit_flight_step as the landing step. The tests run in order, and the first that takes
// the unit ends the landing: feature, ground mover, building, then plain ground.
void unit_land() {
    UnitRecord* u = unit_current;
    if (!u) return;
    if (map_unit_touch_feature(1) || unit_dying) return;
    if (ground_mover_at_foot(*u)) {
        unit_enter_hopping(3);
        return;
    }
    if (map_building_at(s16(u->x + 8), s16(u->y + 15)) >= 0 && enter_building_under_foot()) return;
    const bool on_map = unit_probe_foot(*u);
    const std::uint16_t t = map_probe_tile;
    // The three ranges together are tiles 0 to 179; on others, or off the map, the unit skips the
    // landing animation and walks.
    if (!on_map || !((t <= 39) || (t >= 94 && t <= 179) || (t >= 40 && t <= 93))) {
        unit_end_in_walk();
        return;
    }
    if (!unit_enter_state(49, 0)) {
        unit_end_in_walk();
        return;
    }
    u->altitude = 16;
}

void unit_tick_landing() {
    UnitRecord* u = unit_current;
    if (unit_anim_next(*u)) return;
    // A unit below its class's full health is knocked down after the landing; one at full health
    // just recovers.
    if (u->health < unit_class_health[unit_class_of(*u) & 3]) {
        u->gait = 2;
        unit_enter_knocked_down();
        return;
    }
    unit_enter_recovering();
}
