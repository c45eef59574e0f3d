/*
 * Decides which state a unit may pass to and carries out the passage. Enter operations work on
 * unit_current: unit_enter_state asks the transition matrix, then resets the animation, and the
 * operation adds its own fields, damage or spawned thing. Units put out of doors are handled
 * through unit_new and unit_released instead. On later ticks the state's number picks its handler
 * from unit_state_handlers. Death and a change of team only raise unit_dying, so the record can
 * still be read for the rest of the handler.
 */
#include "creatures/unit_state.h"

#include <cstdlib>

#include "creatures/building.h"
#include "creatures/unit.h"
#include "creatures/unit_class.h"
#include "creatures/unit_flight.h"
#include "creatures/unit_frames.h"
#include "creatures/unit_index.h"
#include "creatures/unit_react.h"
#include "creatures/unit_slots.h"
#include "creatures/unit_state_inline.h"
#include "creatures/unit_walk.h"
#include "platform/sfx.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/stats.h"
#include "world/tick.h"

std::uint8_t unit_team_updating = 0;

// The row is the state a unit is in, and bit n of it allows passing to state n. Row 4,
// 0x0080000000000, has only bit 43 set, so a blasted unit can enter nothing but state 43. A row of
// 0 refuses every entry. Code that writes state directly is not held by this table.
const std::array<std::uint64_t, 51> unit_state_transitions{
    0x37fdff27e7ffeull,  // 0
    0x37fdff27e7ffdull,  // 1
    0x35fdff27ffffbull,  // 2
    0x77fdff27e7ff7ull,  // 3
    0x0080000000000ull,  // 4
    0x0000020000040ull,  // 5
    0x000002000000full,  // 6
    0x0080000000000ull,  // 7
    0x0080000000000ull,  // 8
    0x0081000000000ull,  // 9
    0x608103000037full,  // 10
    0x2100840b87980ull,  // 11
    0x21108607879c0ull,  // 12
    0x21108607879c0ull,  // 13
    0x0000000000000ull,  // 14
    0x00810027f7fffull,  // 15
    0x00810027effffull,  // 16
    0x0081000800000ull,  // 17
    0x0081000800000ull,  // 18
    0x0000020000040ull,  // 19
    0x0000020000040ull,  // 20
    0x0000020000040ull,  // 21
    0x0000020000040ull,  // 22
    0x0085001000110ull,  // 23
    0x0085ff3ffffffull,  // 24
    0x0085ff3ffffffull,  // 25
    0x0000000800000ull,  // 26
    0x0800000000000ull,  // 27
    0x000306040006full,  // 28
    0x001204000000full,  // 29
    0x0004000800000ull,  // 30
    0x000006000004full,  // 31
    0x000406000004full,  // 32
    0x008502000004full,  // 33
    0x008502000004full,  // 34
    0x000000080000full,  // 35
    0x0000000000000ull,  // 36
    0x0000000000000ull,  // 37
    0x0080000000000ull,  // 38
    0x0080000000000ull,  // 39
    0x200006000004full,  // 40
    0x0000000000000ull,  // 41
    0x01fdff3ffffffull,  // 42
    0x0000000000000ull,  // 43
    0x21108607879c0ull,  // 44
    0x01fdff3ffffffull,  // 45
    0x09fdff3fffff0ull,  // 46
    0x0085ff3ffffffull,  // 47
    0x39328e03879e0ull,  // 48
    0x09fdfd3fffff0ull,  // 49
    0x0003040400020ull,  // 50
};

bool unit_state_allowed(std::uint8_t from, std::uint8_t to) {
    if (from >= unit_state_transitions.size() || to >= unit_state_transitions.size()) return false;
    return (unit_state_transitions[from] >> to) & 1u;
}

// ---------------------------------------------------------------- entering, dying

bool unit_enter_state(std::uint8_t state, std::uint8_t sound, int variant) {
    UnitRecord* u = unit_current;
    // A refusal leaves the unit untouched, so callers must test the result before they write
    // fields of the new state.
    if (!u || !unit_state_allowed(u->state, state)) return false;
    // An effect may move the unit after its entry.
    unit_index_touched(*u);
    // Done before state is overwritten, while the unit is still in state 50.
    if (u->state == 50) unit_carrier_lost(*u);
    u->state = state;
    // The first frame is shown below, so the next tick goes on with step 1; states 29, 46 and 48
    // begin counting at 0. facing is cleared as well, and a caller that needs the old one must
    // save it before the call.
    u->anim_step = (state == 29 || state == 46 || state == 48) ? 0 : 1;
    u->facing = 0;
    u->frame = unit_frame_first(state, variant);
    if (sound) sfx_play(sound, sfx_mode_positional, u->x, u->y, 4, nullptr);
    return true;
}

// Marks the unit as dying and counts the event with its class, team and causer. The record is not
// removed here, so handlers may still read its position afterwards; each call counts once more.
void unit_die() {
    UnitRecord* u = unit_current;
    if (!u) return;
    unit_dying = 1;
    unit_carrier_lost(*u);
    stats_count_event(unit_class_of(*u), u->team, u->causer);
}

// ---------------------------------------------------------------- class changes

namespace {

void unit_set_class(std::uint8_t k) {
    UnitRecord* u = unit_current;
    // Classes 0 to 3 are also the numbers of their walking states, so the matrix judges a class
    // change too. A unit walking in state k is refused its own class, as rows 0 to 3 have their
    // own bit clear.
    if (!u || !unit_state_allowed(u->state, k)) return;
    u->class_byte = static_cast<std::uint8_t>(unit_class_high | k);
    if (k == 2) u->cooldown = 0;
    unit_choose_walk();
    if (k == 2) u->target_x = 0;
    if (k == 3) u->anim_step = static_cast<std::int16_t>(sim_rand() % 50);
}

bool plain_ground(std::uint16_t code) { return code <= 39 || (code >= 94 && code <= 119); }

// Overwrites the map_probe_* globals. A foot outside the map counts as not on plain ground.
bool foot_on_plain_ground(const UnitRecord& u) {
    map_probe_x = static_cast<std::int16_t>(u.x + 8);
    map_probe_y = static_cast<std::int16_t>(u.y + 15);
    return map_probe() && plain_ground(map_probe_tile);
}

}  // namespace

void unit_set_class_0() { unit_set_class(0); }
void unit_set_class_1() { unit_set_class(1); }
void unit_set_class_2() { unit_set_class(2); }
void unit_set_class_3() { unit_set_class(3); }
void unit_no_op() {}

// Entries 0 to 3 change the class; entries 4 to 13 do nothing.
const std::array<void (*)(), 14> unit_class_commands{unit_set_class_0, unit_set_class_1, unit_set_class_2,
                                                     unit_set_class_3, unit_no_op,       unit_no_op,
                                                     unit_no_op,       unit_no_op,       unit_no_op,
                                                     unit_no_op,       unit_no_op,       unit_no_op,
                                                     unit_no_op,       unit_no_op};

int unit_start_running(UnitRecord* unit, std::uint8_t value) {
    // Running is begun only from a class state on plain ground. unit_check_running_ground puts the
    // gait back to walking once the foot leaves such ground.
    if (!unit || unit->state >= 4 || !foot_on_plain_ground(*unit)) return 0;
    unit->gait = value;
    return 1;
}

void unit_start_running_cb() {
    UnitRecord* u = unit_current;
    if (u && u->state != 2) unit_start_running(u, u->facing);
}

int unit_check_running_ground(UnitRecord* unit) {
    if (!unit) return 0;
    if (!foot_on_plain_ground(*unit)) {
        unit->gait = unit_gait_walking;
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- enter operations

void unit_enter_drowning() {
    if (!unit_enter_state(5, 153)) return;
    UnitRecord* u = unit_current;
    u->frame = unit_frame_drown;
    // The link keeps the index of the spawned thing in the pool, beside the pending bit. If the
    // spawn fails, the unit drowns all the same with its old link.
    if (thing_spawn(16, u->x, u->y + 7, 302, 0, 0, 4, 0, -8, 0, 0) && thing_pool)
        u->link = static_cast<std::uint16_t>((u->link & unit_pickup_pending) |
                                             static_cast<std::uint16_t>(thing_spawned - thing_pool));
}

void unit_enter_stranded() { unit_enter_state(10, 123); }

void unit_enter_punching_left() { unit_enter_state(15, 0); }
void unit_enter_punching_right() { unit_enter_state(16, 0); }

void unit_enter_punched_left() {
    if (unit_enter_state(17, 0)) unit_current->health = static_cast<std::int8_t>(unit_current->health - 3);
}

void unit_enter_punched_right() {
    if (unit_enter_state(18, 0)) unit_current->health = static_cast<std::int8_t>(unit_current->health - 3);
}

void unit_enter_at_wall() {
    UnitRecord* u = unit_current;
    if (!u || !unit_state_allowed(u->state, 25)) return;
    // The puff comes before the state: without it the unit does not stop at the wall. The matrix
    // was asked first, so that no puff is left beside a unit that may not enter.
    if (!thing_spawn(30, u->x, u->y, 286, 0, 0, 4, 0, 16, 0, 0)) return;
    unit_enter_state(25, 0);
    u->frame = unit_frame_wall;
}

void unit_enter_falling() { unit_enter_state(31, 140); }

void unit_enter_hopping(int speed) {
    if (!unit_enter_state(40, 143)) return;
    UnitRecord* u = unit_current;
    u->shift_steps = 1;
    // While hopping, anim_step carries the speed given, not a place in a frame sequence, so it
    // replaces the 1 set by the entry.
    u->anim_step = static_cast<std::int16_t>(speed);
    u->frame = unit_frame_hop;
    unit_flight_pick(64, 14, 1);
}

void unit_enter_hopping_to() {
    if (!unit_enter_state(40, 143)) return;
    UnitRecord* u = unit_current;
    u->shift_steps = 1;
    u->anim_step = 4;
    u->frame = unit_frame_hop;
    unit_flight_pick(0, 16, 0);
}

void unit_enter_levelling() { unit_enter_state(45, 0); }

void unit_enter_resting() {
    if (!unit_enter_state(46, 147)) return;
    UnitRecord* u = unit_current;
    u->counter = 50;
    u->frame = unit_frame_level;
}

void unit_escape_or_die() {
    UnitRecord* u = unit_current;
    if (!u || !unit_state_allowed(u->state, 43)) return;
    // A place found next to the unit ends the matter. Otherwise it drowns, and where the matrix
    // refuses drowning it is put in state 43, which was found allowed above: a blasted unit (state
    // 4) goes this way. State 5 itself does not allow 43, so finding 5 below means that the
    // drowning has just begun.
    if (map_unit_find_adjacent()) return;
    unit_enter_drowning();
    if (u->state != 5) u->state = 43;
}

// ---------------------------------------------------------------- units put out of buildings

UnitRecord* unit_released = nullptr;

namespace {

// Altitude of the way out of a structure door by side 1..3 (right, front,
// left), the same for thrown-out and leaving units.
constexpr std::array<std::int8_t, 4> unit_door_altitude{16, 24, 20, 24};

void unit_enter_from_door(std::uint8_t state, std::uint8_t sound) {
    // Works on the record just handed out, not on unit_current, and writes the state without the
    // matrix, since a new unit has no earlier state to leave. A gait that is no side (4 or more)
    // is taken as the front, side 2.
    UnitRecord* u = unit_new;
    if (!u) return;
    const std::uint8_t side = u->gait < 4 ? u->gait : 2;
    u->state = state;
    u->anim_step = 1;
    u->facing = 0;
    u->frame = unit_frame_first(state, unit_side_variant(side));
    u->altitude = unit_door_altitude[side];
    sfx_play(sound, sfx_mode_positional, u->x, u->y, 4, nullptr);
}

}  // namespace

void unit_enter_thrown_out() { unit_enter_from_door(26, 136); }
void unit_enter_leaving() { unit_enter_from_door(27, 137); }

void unit_enter_ejected() {
    UnitRecord* u = unit_released;
    const Building* b = building_current;
    if (!u || !b || !unit_state_allowed(u->state, 30)) return;
    unit_carrier_lost(*u);
    u->state = 30;
    u->altitude = 16;
    u->facing = 0;
    // A random starting step from 1 to 8.
    u->anim_step = static_cast<std::int16_t>(std::abs(sim_rand()) % 8 + 1);
    u->frame = unit_frame_ejected;
    u->counter = 16;
    // Only a building in this state, with a type inside the door tables, moves the unit to its
    // door: cell 10 with a door offset of 8 gives 168. Otherwise the unit stays where it is.
    if (b->type < building_type_count && b->state == building_state_building) {
        u->x = static_cast<std::int16_t>(b->cell_x * 16 + level_graphics_index.door_x[b->type]);
        u->y = static_cast<std::int16_t>(b->cell_y * 16 + level_graphics_index.door_y[b->type]);
    }
    sfx_play(139, sfx_mode_positional, u->x, u->y, 4, nullptr);
}

UnitRecord* unit_find_punch_target(const UnitRecord& puncher) {
    // Limited to the arrays there are; with no players the remainder below would divide by 0.
    const int players = level_player_count < unit_team_count ? level_player_count : unit_team_count;
    if (players <= 0) return nullptr;
    auto scan = [&](int t) -> UnitRecord* {
        UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        for (std::uint16_t i = 0; units && i < unit_capacity && units[i].x != level_free_marker; ++i) {
            UnitRecord& v = units[i];
            if (&v == &puncher) continue;
            const int dy = std::abs(v.y - puncher.y), dx = std::abs(v.x - puncher.x);
            // State 17 stands for both punches here. The unit must be 5 to 13 pixels aside and at
            // most 3 up or down.
            if (dy < 4 && dx > 4 && dx < 14 && unit_state_allowed(v.state, 17)) return &v;
        }
        return nullptr;
    };
    // Drawn before the index is asked, so the random sequence runs on the same whether the index
    // or the scan answers. With 4 players, start 2 and a puncher of team 3, the teams are tried in
    // the order 2, 0, 1 and then 3.
    const int start = std::abs(sim_rand() % players);
    if (UnitRecord* found = nullptr; unit_index_punch_target(puncher, start, &found)) return found;
    for (int k = 0; k < players; ++k) {
        const int t = (start + k) % players;
        if (t == puncher.team) continue;
        if (UnitRecord* v = scan(t)) return v;
    }
    return puncher.team < players ? scan(puncher.team) : nullptr;
}

// ---------------------------------------------------------------- the handlers

const std::array<UnitHandler, 51> unit_state_handlers{
    unit_breeder_tick,       unit_builder_tick,     unit_soldier_tick,      unit_scientist_tick,
    unit_tick_blasted,       unit_tick_drowning,    unit_tick_held,         unit_tick_feature13,
    unit_tick_dying_anim,    unit_tick_shot,        unit_tick_stranded,     unit_tick_sprung,
    unit_tick_flung,         unit_tick_flung,       unit_tick_dying_anim,   unit_tick_punching,
    unit_tick_punching,      unit_tick_punched,     unit_tick_punched,      unit_tick_sinking,
    unit_tick_sinking,       unit_tick_sinking,     unit_tick_drowning_fall, unit_tick_knocked_down,
    unit_tick_getting_up,    unit_tick_at_wall,     unit_tick_thrown_out,   unit_tick_leaving,
    unit_move_to_target,     unit_tick_in_hand,     unit_tick_ejected,      unit_tick_falling,
    unit_tick_sidestep,      unit_tick_sidestep,    unit_tick_sidestep,     unit_tick_teleporting,
    unit_tick_blown_up,      unit_tick_carried_off, unit_tick_struck_down,  unit_tick_hit,
    unit_tick_hopping,       unit_tick_absorbed,    unit_tick_healed,       unit_tick_killed,
    unit_tick_flung,         unit_tick_levelling,   unit_tick_resting,      unit_tick_recovering,
    unit_tick_launched,      unit_tick_landing,     unit_move_to_target,
};

// ---------------------------------------------------------------- dispatch

void unit_step() { unit_step_inline(); }

// unit_current is not set here, so it must already be u: the handlers take no argument. States
// other than 1 to 3 go to unit_walk_step.
void unit_step_class(UnitRecord& u, unsigned state) {
    // unit_step_inline with the handler of the state called straight.
    unit_dying = 0;
    // Must come before the handler, so that the index knows where the unit stood when its step
    // began.
    unit_index_step_begin(u);
    if (state == 1)
        unit_builder_tick();
    else if (state == 2)
        unit_soldier_tick();
    else if (state == 3)
        unit_scientist_tick();
    else
        unit_walk_step();
    unit_step_finish(&u);
}

void unit_step_change_team(UnitRecord* u) {
    // A team without an array (no such player in the level) takes nobody.
    UnitRecord* slot = nullptr;
    // u->team already names the new team, while the record still lies in the array of
    // unit_team_updating.
    if (u->team < unit_team_count && u->team < level_player_count && unit_arrays[u->team]) {
        unit_alloc_array = unit_arrays[u->team];
        // In a full array this may be the record of a living unit, which the copy overwrites.
        slot = unit_take_slot();
    }
    if (!slot) {
        // With no slot to be had, the unit stays in its old team.
        u->team = unit_team_updating;
        return;
    }
    *slot = *u;
    // The linked thing goes with the copy: the old record's removal must not free it.
    u->link = static_cast<std::uint16_t>((u->link & unit_pickup_pending) | thing_capacity);
    // Raised directly and not through unit_die: the unit lives on in the copy, so no death may be
    // counted.
    unit_dying = 1;
}

// Entries the things and special objects make.
void unit_enter_carried_off() { unit_enter_state(37, 141); }
void unit_enter_struck_down() {
    if (unit_enter_state(38, 142)) unit_current->counter = 100;
}
