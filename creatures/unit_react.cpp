/*
 * Runs the ticks of units that something has happened to: a blast, a shot, a punch, a fall into
 * water, a way out through a door. The enter operations put unit_current into a state, showing its
 * first frame and leaving anim_step at the next. The state's handler then shows one frame a tick
 * until the sequence ends in death, a new walk or another state, such as lying and then getting
 * up. gait holds a side from 0 to 3 in many of these states, and counter changes its meaning from
 * state to state.
 */
#include "creatures/unit_react.h"

#include <cstdlib>

#include "creatures/building.h"
#include "creatures/unit.h"
#include "creatures/unit_flight.h"
#include "creatures/unit_frames.h"
#include "creatures/unit_state.h"
#include "creatures/unit_walk.h"
#include "platform/sfx.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/terrain.h"
#include "world/tick.h"

namespace {

void play_at(const UnitRecord& u, std::uint8_t id) { sfx_play(id, sfx_mode_positional, u.x, u.y, 4, nullptr); }

void spawn_at(int type, int x, int y, int frame, int altitude) {
    thing_spawn(type, x, y, frame, 0, 0, 4, 0, altitude, 0, 0);
}

std::uint8_t side_of(const UnitRecord& u) { return static_cast<std::uint8_t>(u.gait & 3); }

// Frames 105 and 106 alternate every two ticks in flight.
std::uint8_t flight_frame() { return (game_tick_count & 3) / 2 ? unit_frame_fly_b : unit_frame_fly_a; }

// A step outside the table gives 0, so a sequence longer than its displacement table goes on
// showing frames without moving the unit.
template <std::size_t N>
int table_at(const std::array<std::int8_t, N>& t, int step) {
    return step >= 0 && step < static_cast<int>(N) ? t[static_cast<std::size_t>(step)] : 0;
}

}  // namespace

// The step is advanced after its frame is taken, so on true anim_step is one past the frame shown;
// a caller that needs the displacement of that frame must read the step first. At the end nothing
// changes, and further calls return false again.
bool unit_anim_next(UnitRecord& u, int variant) {
    const std::uint8_t f = unit_frame_at(u.state, variant, u.anim_step);
    if (f == unit_frame_end) return false;
    u.frame = f;
    ++u.anim_step;
    return true;
}

bool unit_probe_foot(const UnitRecord& u) {
    map_probe_x = static_cast<std::int16_t>(u.x + 8);
    map_probe_y = static_cast<std::int16_t>(u.y + 15);
    return map_probe() != 0;
}

// The frame and facing are laid over the walk only if unit_choose_walk left unit_current alive and
// in a class state (0 to 3). Over another state they would spoil the first frame it has just set.
void unit_end_in_walk(std::uint8_t frame, std::uint8_t facing) {
    UnitRecord* u = unit_current;
    if (!u) return;
    unit_choose_walk();
    if (u->state >= 4 || unit_dying) return;  // the walk began with drowning
    if (frame != 255) u->frame = frame;
    if (facing < 4) u->facing = facing;
}

void unit_set_lying(UnitRecord& u, std::uint8_t side) {
    u.state = 23;
    u.counter = 0;
    u.anim_step = 1;
    u.facing = 0;
    u.frame = unit_frame_first(23);
    u.gait = side;
}

// ---------------------------------------------------------------- enter operations

void unit_enter_blasted() {
    // With walk_countdown at 0 the handler starts the sequence at once. A value set after the
    // entry delays it: 3 gives two ticks of waiting, and on the third the choice between ground
    // and air frames.
    if (!unit_enter_state(4, 0)) return;
    UnitRecord* u = unit_current;
    u->shift_steps = 0;
    u->shift_period &= 0x80;
    u->walk_countdown = 0;
    u->counter = 0;
    u->frame = unit_frame_blasted;
}

void unit_enter_held() { unit_enter_state(6, 0); }
void unit_enter_feature13_death() { unit_enter_state(7, 0); }
void unit_enter_area_trap_death() { unit_enter_state(8, 121); }

void unit_enter_shot() {
    if (unit_enter_state(9, 122)) unit_current->counter = 0;
}

void unit_enter_sprung() {
    UnitRecord* u = unit_current;
    // Asked before the side is drawn, so that a refused entry takes no number from sim_rand.
    if (!u || !unit_state_allowed(u->state, 11)) return;
    const std::uint8_t side = static_cast<std::uint8_t>(std::abs(sim_rand()) % 4);
    unit_enter_state(11, 0);
    u->gait = side;
    // Step 0 of the rise is applied here because the entry leaves anim_step at 1, where the
    // handler goes on.
    u->y = static_cast<std::int16_t>(u->y + unit_sprung_dy[0]);
    u->health = static_cast<std::int8_t>(u->health - 5);
    play_at(*u, 124);
}

void unit_enter_flung_short() {
    if (!unit_enter_state(12, 0)) return;
    UnitRecord* u = unit_current;
    u->health = static_cast<std::int8_t>(u->health - 3);
    u->frame = unit_frame_fly_a;
    unit_flight_pick(32, 32, 1);
}

void unit_enter_flung_medium() {
    UnitRecord* u = unit_current;
    if (!u) return;
    // Read before the entry, which sets facing to 0; gait then keeps the direction.
    const std::uint8_t facing = u->facing;
    if (!unit_enter_state(13, 128)) return;
    u->gait = facing;
    u->health = static_cast<std::int8_t>(u->health - 8);
    u->frame = unit_frame_fly_a;
    unit_flight_pick(48, 48, 1);
}

void unit_enter_feature4_death() { unit_enter_state(14, 125); }

namespace {

void enter_sinking(std::uint8_t state) {
    UnitRecord* u = unit_current;
    if (!u || !unit_state_allowed(u->state, state)) return;
    // Also taken before the entry clears facing. Facing 0 gives side 0 and variant 0, the others
    // side 2 and variant 1; unit_tick_sinking works the variant out again from gait.
    const std::uint8_t side = u->facing == 0 ? 0 : 2;
    unit_enter_state(state, 0, side == 0 ? 0 : 1);
    u->gait = side;
}

}  // namespace

void unit_enter_feature6_death() { enter_sinking(19); }
void unit_enter_feature7_death() { enter_sinking(20); }
void unit_enter_feature8_death() { enter_sinking(21); }

void unit_enter_drowning_fall() {
    if (!unit_enter_state(22, 118)) return;
    UnitRecord* u = unit_current;
    u->frame = unit_frame_drop;
    spawn_at(17, u->x, u->y + 4, 309, 16);
}

void unit_enter_knocked_down() {
    if (unit_enter_state(23, 0)) unit_current->counter = 0;
}

// ---------------------------------------------------------------- handlers

void unit_tick_blasted() {
    UnitRecord* u = unit_current;
    if (u->walk_countdown > 1) {
        --u->walk_countdown;
        return;
    }
    if (u->walk_countdown == 1) {
        u->anim_step = 1;
        u->facing = 0;
        map_probe_x = static_cast<std::int16_t>(u->x + 8);
        // Three pixels below the usual foot row (y + 15): where the foot will be once the ground
        // variant has moved the unit down by 3.
        map_probe_y = static_cast<std::int16_t>(u->y + 18);
        const bool plain = map_probe() && unit_tile_plain(map_probe_tile);
        if (plain && sim_rand() % 2 == 0) {
            u->counter = 1;
            u->frame = unit_frame_blast_ground;
            u->y = static_cast<std::int16_t>(u->y + 3);
        } else {
            u->counter = 0;
            u->frame = unit_frame_blast_air;
        }
        u->walk_countdown = 0;
        play_at(*u, 116);
        return;
    }
    const int step = u->anim_step;
    // The air sequence sets the length of both variants, so unit_frames_blasted_ground must hold
    // an entry for each step before its end.
    if (unit_frame_at(4, 0, step) == unit_frame_end) {
        unit_die();
        spawn_at(4, u->x, u->y, 27, -1);
        return;
    }
    // The ground variant needs plain ground at that lower row on each tick; once it is missing,
    // the air frames take over from the same step.
    if (u->counter == 1) {
        map_probe_x = static_cast<std::int16_t>(u->x + 8);
        map_probe_y = static_cast<std::int16_t>(u->y + 18);
        if (!(map_probe() && unit_tile_plain(map_probe_tile))) u->counter = 0;
    }
    if (u->counter == 1) {
        u->frame = unit_frames_blasted_ground[static_cast<std::size_t>(step)];
        if (u->frame > 205) u->y = static_cast<std::int16_t>(u->y + 3);
    } else {
        u->frame = unit_frame_at(4, 0, step);
    }
    ++u->anim_step;
}

void unit_tick_drowning() {
    UnitRecord* u = unit_current;
    if (unit_anim_next(*u)) {
        if (u->anim_step == 5) play_at(*u, 117);
        return;
    }
    // The link may hold the thing spawned on entering the state. thing_capacity stands for no
    // thing, so removing this record leaves that one alone; the pending bit is kept.
    u->link = static_cast<std::uint16_t>((u->link & unit_pickup_pending) | thing_capacity);
    sfx_stop_loops_at(5, u->x, u->y);
    unit_die();
}

void unit_tick_held() {}

void unit_tick_feature13() {
    UnitRecord* u = unit_current;
    if (unit_anim_next(*u)) {
        if (u->frame == 32) spawn_at(3, u->x, u->y, 4, 16);
        return;
    }
    unit_die();
    play_at(*u, 120);
    spawn_at(2, u->x, u->y, 13, 16);
}

void unit_tick_dying_anim() {
    UnitRecord* u = unit_current;
    if (unit_anim_next(*u)) return;
    unit_die();
    if (u->state == 8) spawn_at(5, u->x, u->y, 20, 16);
}

void unit_tick_shot() {
    UnitRecord* u = unit_current;
    // (The frame tables are fixed: counted once.)
    static const int length = unit_frame_sequence_length(9, 0);
    if (u->anim_step <= length && unit_anim_next(*u)) return;
    // With anim_step still inside the sequence, this is reached only when unit_anim_next found the
    // end. Moving it past length sends later ticks straight to the countdown from 50, and the unit
    // dies on the 50th of them.
    if (u->anim_step <= length) {
        // The sequence is over: the unit lies 50 ticks more.
        u->anim_step = static_cast<std::int16_t>(length + 1);
        u->counter = 50;
        return;
    }
    if (--u->counter <= 0) unit_die();
}

void unit_tick_stranded() {
    UnitRecord* u = unit_current;
    if (unit_anim_next(*u)) return;
    // A facing still at 4 after the terrain check means that no direction was found; 0 to 3 is a
    // way off.
    u->facing = 4;
    if (unit_probe_foot(*u)) {
        terrain_step_code = map_probe_tile;
        terrain_step_sub_x = map_probe_sub_x;
        terrain_step_sub_y = map_probe_sub_y;
        terrain_step_check();
        // Off the shore nothing holds the unit: it walks off in any direction.
        if (u->facing == 4 && terrain_step_ok && !(map_probe_tile >= 40 && map_probe_tile <= 93))
            u->facing = static_cast<std::uint8_t>(std::abs(sim_rand()) % 4);
    }
    if (u->facing < 4) {
        u->state = static_cast<std::uint8_t>(unit_class_of(*u) & 3);
        u->frame = 0;
        return;
    }
    u->facing = 0;
    u->anim_step = 1;
    u->frame = unit_frame_first(10);
    if ((sim_rand() & 7) == 0) play_at(*u, 123);
}

void unit_tick_sprung() {
    UnitRecord* u = unit_current;
    const int step = u->anim_step;
    const std::uint8_t f = unit_frame_at(11, 0, step);
    if (f == unit_frame_end) {
        unit_land();
        return;
    }
    u->frame = f;
    u->y = static_cast<std::int16_t>(u->y + table_at(unit_sprung_dy, step));
    const int d = table_at(unit_sprung_dx, step);
    switch (side_of(*u)) {
    case 0: u->y = static_cast<std::int16_t>(u->y - d); break;
    case 1: u->x = static_cast<std::int16_t>(u->x + d); break;
    case 2: u->y = static_cast<std::int16_t>(u->y + d); break;
    default: u->x = static_cast<std::int16_t>(u->x - d); break;
    }
    // A true answer ends the tick without advancing the step, so an anim_step set by a state
    // entered in the call stays as it was set.
    if (step == unit_sprung_touch_step && map_unit_touch_feature(1)) return;
    ++u->anim_step;
}

void unit_tick_flung() {
    UnitRecord* u = unit_current;
    const int speed = u->state == 12 ? 2 : 3;
    u->frame = flight_frame();
    if (u->state == 12 && u->cooldown == 8) play_at(*u, 127);
    unit_flight_step(speed, unit_land);
}

void unit_tick_punching() {
    UnitRecord* u = unit_current;
    const bool left = u->state == 15;
    if (unit_anim_next(*u)) {
        if (u->frame != (left ? unit_frame_punch_left_contact : unit_frame_punch_right_contact)) return;
        UnitRecord* v = unit_find_punch_target(*u);
        if (!v) return;
        v->causer = u->team;
        // The enter operations work on unit_current, so the victim takes that place for the call.
        // The puncher must be put back, since it is still the unit being stepped.
        unit_current = v;
        if (left)
            unit_enter_punched_left();
        else
            unit_enter_punched_right();
        unit_current = u;
        play_at(*v, 130);
        return;
    }
    if (left)
        unit_end_in_walk(7, 3);
    else
        unit_end_in_walk(0, 1);
}

void unit_tick_punched() {
    UnitRecord* u = unit_current;
    if (unit_anim_next(*u)) return;
    const std::uint8_t side = u->state == 17 ? 1 : 3;
    unit_enter_knocked_down();
    if (u->state == 23) u->gait = side;
}

void unit_tick_sinking() {
    UnitRecord* u = unit_current;
    if (unit_anim_next(*u, side_of(*u) == 0 ? 0 : 1)) {
        // Here counter is a y coordinate, not a count: on these frames the unit jumps to the row
        // kept in it. enter_sinking does not write it.
        if (u->frame == 107 || u->frame == 111) u->y = u->counter;
        return;
    }
    play_at(*u, static_cast<std::uint8_t>(131 + (u->state - 19)));
    unit_die();
}

void unit_tick_drowning_fall() {
    UnitRecord* u = unit_current;
    if (unit_anim_next(*u)) return;
    sfx_stop_loops_at(22, u->x, u->y);
    unit_die();
}

void unit_tick_knocked_down() {
    UnitRecord* u = unit_current;
    // A unit lying with its foot where a building is going up dies at once, whatever its counter
    // or health.
    if (map_building_at_inline(static_cast<std::int16_t>(u->x + 8), static_cast<std::int16_t>(u->y + 15)) >= 0 &&
        building_current && building_current->state == building_state_building) {
        unit_die();
        return;
    }
    // Entered with counter 0, the unit lies for 99 ticks; on the 100th it dies if its health is
    // below 0, else it gets up. Health 0 still gets up.
    if (++u->counter < 100) return;
    if (u->health < 0) {
        unit_die();
        return;
    }
    u->link = static_cast<std::uint16_t>(u->link & unit_link_mask);
    const std::uint8_t side = side_of(*u);
    if (!unit_enter_state(24, 134, unit_side_variant(side))) return;
    u->gait = side;
    u->altitude = 16;
}

void unit_tick_getting_up() {
    UnitRecord* u = unit_current;
    const std::uint8_t side = side_of(*u);
    const int step = u->anim_step;
    if (unit_anim_next(*u, unit_side_variant(side))) {
        if (side == 0 || side == 2) u->x = static_cast<std::int16_t>(u->x + table_at(unit_getup_dx, step));
        return;
    }
    unit_end_in_walk(unit_frames_standing[side], side);
}

void unit_tick_at_wall() {
    UnitRecord* u = unit_current;
    const int step = u->anim_step;
    // Each tick needs a tile below 40 under the foot, a step left in the sequence and a puff
    // spawned; if one is lacking, the unit walks again. The sequence only counts the steps here,
    // as the frame shown stays unit_frame_wall.
    if (unit_probe_foot(*u) && map_probe_tile < 40 && unit_frame_at(25, 0, step) != unit_frame_end) {
        if (thing_spawn(30, u->x, u->y, unit_wall_puff_frames[static_cast<std::size_t>(step)], 0, 0, 4, 0, 16, 0,
                        0)) {
            play_at(*u, 135);
            u->frame = unit_frame_wall;
            ++u->anim_step;
            return;
        }
    }
    unit_end_in_walk();
}

namespace {

// One tick of a unit coming out of a structure door: frame, x away from the
// door by side, y down while the altitude sinks. False at the end.
template <std::size_t N>
bool door_step(UnitRecord& u, const std::array<std::int8_t, N>& dx, const std::array<std::int8_t, N>& dy) {
    const std::uint8_t side = side_of(u);
    const int step = u.anim_step;
    if (!unit_anim_next(u, unit_side_variant(side))) return false;
    const int mx = table_at(dx, step), my = table_at(dy, step);
    if (side == 3) u.x = static_cast<std::int16_t>(u.x - mx);
    if (side == 1) u.x = static_cast<std::int16_t>(u.x + mx);
    u.y = static_cast<std::int16_t>(u.y + my);
    // What y gains, altitude loses: a shift of 2 takes y from 100 to 102 and altitude from 20 to
    // 18.
    u.altitude = static_cast<std::int8_t>(u.altitude - my);
    return true;
}

}  // namespace

void unit_tick_thrown_out() {
    UnitRecord* u = unit_current;
    if (door_step(*u, unit_thrown_dx, unit_thrown_dy)) return;
    const std::uint8_t side = side_of(*u);
    // Health below 0 makes unit_tick_knocked_down end the lie in death. Left and right are swapped
    // for the lie: side 3 becomes 1, and 1 becomes 3.
    u->health = -1;
    unit_set_lying(*u, side == 3 ? 1 : side == 1 ? 3 : side);
}

void unit_tick_leaving() {
    UnitRecord* u = unit_current;
    if (door_step(*u, unit_leaving_dx, unit_leaving_dy)) return;
    const std::uint8_t side = side_of(*u);
    if (!unit_enter_state(47, 148, unit_side_variant(side))) {
        unit_end_in_walk();
        return;
    }
    u->gait = side;
}
