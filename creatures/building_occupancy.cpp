/*
 * Moves units into and out of buildings and structures and settles who owns them. An arriving unit
 * joins, is turned away or attacks; attacks add up in attack_pressure, and the place changes hands
 * once that exceeds the weight of the occupants. Buildings pass leavers through the leaving group
 * and building_release_unit, while structures use two timed queues and the structure_out_ globals.
 * Both hand over the new unit in unit_new, where null means no slot was found. The routines share
 * building_current, so it is set again after calls that may move it.
 */
#include "creatures/building_occupancy.h"

#include <cstdlib>

#include "creatures/building.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "creatures/unit_slots.h"
#include "creatures/unit_state.h"
#include "creatures/unit_walk.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "platform/sfx.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/stats.h"
#include "world/tick.h"
#if !POG_EDITION_SOLO
#include "network/cmd_issue.h"
#include "network/turn.h"
#endif

std::uint8_t building_attack_won = 0;
// Classes are 0..3, so 4 here and in the two last-class values below stands for none yet.
std::uint8_t building_released_class = 4;
// The request to the door routines, which take no arguments: building, team, class and causer must
// be set before building_send_out_unit or building_throw_out_unit is called.
Building* structure_out_building = nullptr;
std::uint8_t structure_out_team = 4;
std::uint8_t structure_out_class = 0;
std::uint8_t structure_out_causer = 4;
std::uint8_t structure_last_sent_class = 4;
std::uint8_t structure_last_thrown_class = 4;

namespace {

void sound_for_owner(std::uint8_t id, const Building& b) {
    sfx_play(id, sfx_mode_player, static_cast<std::int16_t>(b.cell_x * 16), static_cast<std::int16_t>(b.cell_y * 16),
             b.owner, nullptr);
}

// A new record of the team and class: every field given, nothing linked.
void unit_fill_new(UnitRecord& u, std::uint8_t team, std::uint8_t unit_class) {
    // These two bits survive the reset below; everything else left over from the slot's former
    // unit is wiped.
    const std::uint16_t pending = u.link & unit_pickup_pending;
    const std::uint8_t kept_bit = u.shift_period & 0x80;
    u = UnitRecord{};
    // thing_capacity is one past the last thing index and so means no link.
    u.link = static_cast<std::uint16_t>(thing_capacity | pending);
    u.shift_period = kept_bit;
    u.team = team;
    u.class_byte = static_cast<std::uint8_t>(unit_class_high | (unit_class & 3));
    u.state = static_cast<std::uint8_t>(unit_class & 3);
    u.target_x = -1;
    u.target_y = -1;
    u.altitude = 16;
    u.gait = unit_gait_walking;
    u.health = 10;
    u.causer = 4;
    u.serial = unit_serial_next++;
}

// Puts one occupant of the class out of a building's inside or assigned
// group into its leaving group; false when there is none of the class.
bool building_take_leaver(Building& b, std::uint8_t k) {
    if (b.inside[k]) {
        --b.inside[k];
    } else if (b.assigned[k]) {
        --b.assigned[k];
        if (b.assigned_total) --b.assigned_total;
    } else {
        return false;
    }
    // building_release_unit starts its search at this class, so the occupant just moved is the one
    // released next.
    b.release_class = k;
    ++b.leaving[k];
    return true;
}

}  // namespace

UnitRecord* building_take_unit_slot(std::uint8_t team) {
    unit_new = nullptr;
    if (team >= unit_team_count || !unit_arrays[team]) return nullptr;
    // unit_find_free_slot searches the array named here. When it finds nothing, a slot in use may
    // be picked instead, so callers must overwrite the old contents.
    unit_alloc_array = unit_arrays[team];
    unit_find_free_slot();
    if (!unit_new) unit_new = unit_pick_slot_to_reuse();
    return unit_new;
}

// ---------------------------------------------------------------- buildings

void building_add_occupant(std::uint8_t unit_class) {
    Building* b = building_current;
    if (!b) return;
    const std::uint8_t k = unit_class & 3;
    // A full building still counts the arrival but puts it straight into the leaving group. With
    // capacity 10 the eleventh unit makes total 11 until it is released.
    if (b->total < b->capacity) {
        ++b->inside[k];
        // The token is added only when the local player's building screen shows this very
        // building.
        if (bscreen_building[control_local_player & 3] == b) bscreen_token_add(k, 1);
        sound_for_owner(41, *b);
    } else {
        b->release_pacing = 4;
        ++b->leaving[k];
        b->release_class = k;
    }
    ++b->total;
}

void building_attack(std::uint8_t team, std::uint8_t unit_class) {
    Building* b = building_current;
    building_attack_won = 0;
    if (!b) return;
    const std::uint8_t c = unit_class & 3;
    int defence = 0;
    // Those leaving and those assigned still defend, so all three groups count, each occupant with
    // its class weight.
    for (int k = 0; k < 4; ++k) defence += (b->leaving[k] + b->inside[k] + b->assigned[k]) * building_class_weight[k];
    // The pressure is a signed byte. A gain that would reach 128 is dropped whole, not cut to fit:
    // 120 plus 10 stays 120.
    if (b->attack_pressure + building_class_gain[c] < 128)
        b->attack_pressure = static_cast<std::int8_t>(b->attack_pressure + building_class_gain[c]);
    b->send_mode = 1;
    // A tie goes to the defenders; the pressure must exceed the defence. It is kept after a failed
    // attack, so repeated attacks add up.
    if (b->attack_pressure <= defence) {
        // The attacker is beaten off: a unit of its team lands at the door and dies.
        if (UnitRecord* u = building_take_unit_slot(team)) {
            unit_fill_new(*u, team, c);
            u->causer = b->owner;
            unit_released = u;
            unit_enter_ejected();
        }
        sound_for_owner(42, *b);
        // Remembers which team attacked last without success.
        b->causer = team;
        return;
    }
    building_attack_won = 1;
    for (std::uint8_t k = 0; k < 4; ++k) {
        // total falls with each unit released, so the loop ends at zero even if the group counts
        // are higher.
        while (b->total != 0 && (b->inside[k] || b->assigned[k])) {
            building_take_leaver(*b, k);
            building_current = b;
            building_release_unit();
            // With no slot, building_release_unit normally puts the occupant back inside, and
            // without this return the loop would take the same one out for ever.
            if (!unit_new) return;
            unit_new->causer = team;
            unit_released = unit_new;
            unit_enter_ejected();
        }
    }
    building_current = b;
    building_hand_over(team, c);
}

void building_hand_over(std::uint8_t team, std::uint8_t unit_class) {
    Building* b = building_current;
    if (!b) return;
    // The building takes up the invention of the new owner's first other building, or none if
    // there is no such building.
    std::uint8_t kind = invention_kind_none;
    for (int i = 0; i <= level_building_capacity && building_array[i].cell_x != level_free_marker; ++i) {
        const Building& o = building_array[i];
        if (&o != b && o.state == building_state_building && o.owner == team) {
            kind = o.invention;
            break;
        }
    }
    // Uses the old owner, so it must come before the owner is changed; nobody (4) has no count to
    // lower.
    if (b->owner < 4) stats_add_building_level(b->owner, b->type, -1);
    stats_add_building_level(team, b->type, 1);
    b->owner = team;
    b->output = 0;
    b->invention = kind;
    b->total = 0;
    b->assigned_total = 0;
    b->output_period = 4;
    b->output_count = 0;
    b->release_pacing = 0;
    b->release_class = 0;
    b->planned_type = building_type_none;
    // Grants to b->owner, which is why it follows the change of owner.
    building_grant_inventions();
    b->inside.fill(0);
    b->leaving.fill(0);
    b->assigned.fill(0);
    b->attack_pressure = 0;
    // The groups and total are empty by now, so the attacker goes inside as the sole occupant, and
    // the sound is played for the new owner.
    building_add_occupant(unit_class);
}

void building_release_unit() {
    Building* b = building_current;
    unit_new = nullptr;
    if (!b) return;
    std::uint8_t k = b->release_class & 3;
    int n = 0;
    // Searches round from release_class for a class with leavers: with release_class 3 and only
    // class 1 waiting it tries 3, 0, 1. Four misses mean nobody is leaving.
    while (n < 4 && b->leaving[k] == 0) {
        k = static_cast<std::uint8_t>((k + 1) & 3);
        ++n;
    }
    if (n == 4) return;
    UnitRecord* u = building_take_unit_slot(b->owner);
    if (!u) {
        // No unit could be made. The occupant returns to the inside group with total unchanged, or
        // in alternate mode 1 is dropped from total as well.
        --b->leaving[k];
        if (game_alt_mode == 1) {
            if (b->total) --b->total;
        } else {
            ++b->inside[k];
        }
        return;
    }
    // Has to come before unit_init_from_building, which reads the class to choose the walking
    // countdown and then sets the position.
    unit_fill_new(*u, b->owner, k);
    unit_new = u;
    unit_init_from_building();
#if !POG_EDITION_SOLO
    // Keeps the building's snapshot, if there is one, in step with the occupant that has just
    // left.
    if (BuildingSnapshot* s = cmd_occupancy_find(b))
        if (s->occupants[k]) --s->occupants[k];
#endif
    --b->leaving[k];
    building_released_class = k;
}

void unit_init_from_building() {
    UnitRecord* u = unit_new;
    Building* b = building_current;
    if (!u || !b) return;
    if (b->type < building_type_count) {
        u->x = static_cast<std::int16_t>(b->cell_x * 16 + level_graphics_index.door_x[b->type]);
        u->y = static_cast<std::int16_t>(b->cell_y * 16 + level_graphics_index.door_y[b->type]);
    }
    u->frame = 0;
    u->facing = static_cast<std::uint8_t>(sim_rand() % 4);
    u->gait = unit_gait_walking;
    u->walk_countdown = static_cast<std::int16_t>(sim_rand() % unit_walk_limits[unit_class_of(*u) & 3]);
    u->team = b->owner;
    u->counter = 0;
    u->anim_step = 0;
    u->health = 10;
    // building_release_unit has already drawn a serial through unit_fill_new, so such a unit uses
    // up two numbers and keeps the second.
    u->serial = unit_serial_next++;
    u->link = static_cast<std::uint16_t>((u->link & unit_pickup_pending) | thing_capacity);
    u->altitude = 16;
    u->shift_steps = 0;
    const std::uint8_t kept = u->shift_period & 0x80;
    // Facing 0 is turned into 2, so a new unit sets out facing 1, 2 or 3. The shift period is 1 in
    // that case and 1..4 otherwise, with the top bit preserved.
    if (u->facing == 0) {
        u->facing = 2;
        u->shift_period = static_cast<std::uint8_t>(kept | 1);
        u->shift_sign = static_cast<std::int8_t>(sim_rand() % 255);
    } else if (u->facing == 2) {
        u->shift_period = static_cast<std::uint8_t>(kept | ((sim_rand() & 3) + 1));
        u->shift_sign = static_cast<std::int8_t>(sim_rand() % 255);
    } else {
        u->shift_period = static_cast<std::uint8_t>(kept | ((sim_rand() & 3) + 1));
        u->shift_sign = -1;
    }
    // The one place where a released unit leaves total; building_release_unit must not lower it
    // again.
    if (b->total) --b->total;
}

// ---------------------------------------------------------------- structures

namespace {

// A type beyond the three kinds falls back to kind 0, so the table is not read past its end.
const StructureKind& kind_of(const Building& b) { return structure_kinds[b.type < 3 ? b.type : 0]; }

// Puts an occupant of the class out for the owner through send (alive or
// thrown), with the causer given.
void structure_put_out(Building& b, std::uint8_t team, std::uint8_t k, std::uint8_t causer, void (*send)()) {
    // Neither inside nor total is touched here. Callers lower them first for an occupant; a beaten
    // attacker was never counted.
    structure_out_building = &b;
    structure_out_team = team;
    structure_out_class = k;
    structure_out_causer = causer;
    send();
    building_current = &b;
}

void structure_door_unit(std::int8_t health, void (*enter)()) {
    building_spawn_at_door();
    UnitRecord* u = unit_new;
    if (!u) return;
    // building_spawn_at_door has put position and door side into the unit, and unit_fill_new wipes
    // the record, so they are carried across it.
    const std::int16_t x = u->x, y = u->y;
    const std::uint8_t side = u->gait;
    unit_fill_new(*u, structure_out_team, structure_out_class);
    u->x = x;
    u->y = y;
    u->gait = side;
    u->causer = structure_out_causer;
    u->health = health;
    enter();
}

}  // namespace

void building_enter(std::uint8_t team, std::uint8_t unit_class) {
    Building* b = building_current;
    if (!b) return;
    const std::uint8_t k = unit_class & 3;
    if (b->owner == team) {
        // At capacity the newcomer is sent out through a door at once and never counted, unlike in
        // building_add_occupant.
        if (b->total >= kind_of(*b).capacity) {
            structure_out_building = b;
            structure_out_team = team;
            structure_out_class = k;
            building_send_out_unit();
            building_current = b;
            return;
        }
        ++b->inside[k];
        ++b->total;
        sound_for_owner(23, *b);
    } else if (b->owner == 4) {
        // An unowned structure has no owner to hear the sound, so it is played by position
        // instead.
        sfx_play(23, sfx_mode_positional, static_cast<std::int16_t>(b->cell_x * 16),
                 static_cast<std::int16_t>(b->cell_y * 16), 4, nullptr);
        building_capture(team, k);
    } else {
        building_fight(team, k);
        // Played after the fight, so when the structure has fallen it is the new owner who hears
        // it.
        sound_for_owner(24, *b);
    }
}

void building_fight(std::uint8_t team, std::uint8_t unit_class) {
    Building* b = building_current;
    if (!b) return;
    const std::uint8_t c = unit_class & 3;
    int defence = 0;
    // Only those inside defend a structure, with weights and gains separate from those of
    // buildings.
    for (int k = 0; k < 4; ++k) defence += b->inside[k] * structure_class_weight[k];
    if (b->attack_pressure + structure_class_gain[c] < 128)
        b->attack_pressure = static_cast<std::int8_t>(b->attack_pressure + structure_class_gain[c]);
    if (b->attack_pressure <= defence) {
        // The beaten attacker is thrown out as a unit of its own team, with the defending owner as
        // causer.
        structure_put_out(*b, team, c, b->owner, building_throw_out_unit);
        b->causer = team;
        return;
    }
    // The occupants are thrown out in their own team's name, the attacker being the causer;
    // building_capture changes the owner only once all are gone.
    const std::uint8_t old = b->owner;
    for (std::uint8_t k = 0; k < 4; ++k)
        while (b->inside[k]) {
            --b->inside[k];
            if (b->total) --b->total;
            structure_put_out(*b, old, k, team, building_throw_out_unit);
        }
    building_capture(team, c);
}

void building_capture(std::uint8_t team, std::uint8_t unit_class) {
    Building* b = building_current;
    if (!b) return;
    b->owner = team;
    // total starts from zero but the inside counts are not cleared, so they must be empty before
    // this call; building_fight sees to that.
    b->total = 0;
    b->leave_timer = 0;
    b->throw_timer = 0;
    b->leave_class = 0;
    b->throw_class = 0;
    b->leave_queue.fill(0);
    b->throw_queue.fill(0);
    b->attack_pressure = 0;
    ++b->inside[unit_class & 3];
    ++b->total;
}

void building_spawn_at_door() {
    Building* b = structure_out_building;
    if (!b || !building_take_unit_slot(structure_out_team)) {
        unit_new = nullptr;
        return;
    }
    // Door number 1..3. It picks the door position at index d - 1 and is handed on in gait, which
    // structure_door_unit keeps.
    const std::uint8_t d = static_cast<std::uint8_t>(std::abs(sim_rand()) % 3 + 1);
    const StructureKind& kind = kind_of(*b);
    unit_new->x = static_cast<std::int16_t>(b->cell_x * 16 + kind.door_x[d - 1u]);
    unit_new->y = static_cast<std::int16_t>(b->cell_y * 16 + kind.door_y[d - 1u]);
    unit_new->gait = d;
}

void building_send_out_unit() {
    // Sent out alive with health 10, against 2 for one thrown out. The class is noted only if a
    // unit was really made.
    structure_door_unit(10, unit_enter_leaving);
    if (unit_new) structure_last_sent_class = structure_out_class;
}

void building_throw_out_unit() {
    structure_door_unit(2, unit_enter_thrown_out);
    if (unit_new) structure_last_thrown_class = structure_out_class;
}

void structure_activity() {
    Building* b = building_current;
    if (!b) return;
#if !POG_EDITION_SOLO
    const auto period = static_cast<std::uint32_t>(static_cast<std::uint16_t>(turn_period));
    // Runs once in each turn period, on its tick 2, and not at all while the period is 0.
    if (period == 0 || game_tick_count % period != 2) return;
    if (level_settings.game_mode() == 2 && b->owner != control_local_player) return;
    // Nothing is added or spawned while someone is still queued to leave or be thrown out.
    for (int k = 0; k < 4; ++k)
        if (b->leave_queue[k] || b->throw_queue[k]) return;
    // The phase is 2 here, so a period of 20 counts (2 < 3) and one of 19 does not (2 < 2).
    if (game_tick_count % period < period - 17u) b->activity = static_cast<std::int16_t>(b->activity + b->total);
    // More than 2 is needed, so a single occupant takes three counted periods and three occupants
    // take one.
    if (b->activity <= 2) return;
    const StructureKind& kind = kind_of(*b);
    // One of the four spots from the kind's first; the remainder wraps the index within the table.
    const StructureSpot& s = structure_spots[(kind.first_spot + sim_rand() % 4) % structure_spots.size()];
    if (s.x0 == 0 && s.x1 == 0) return;
    // The offset is drawn only when the range is not empty, which also avoids a remainder by zero.
    // The upper bound itself is not reached.
    const int y = b->cell_y * 16 + s.y0 + (s.y1 > s.y0 ? sim_rand() % (s.y1 - s.y0) : 0);
    const int x = b->cell_x * 16 + s.x0 + (s.x1 > s.x0 ? sim_rand() % (s.x1 - s.x0) : 0);
    const int type = 6 + sim_rand() % 4;
    // The counter is reset only when the thing was made; otherwise it is kept and another try
    // follows in a later period.
    if (thing_spawn(type, x, y, 33, 0, 0, b->owner, 0, -16, 0, 0)) {
        sound_for_owner(23, *b);
        b->activity = 0;
    }
#endif
}

namespace {

// One occupant of the queue out through send: the first class with a count
// from the rotating class on.
void structure_queue_release(Building& b, std::array<std::uint8_t, 4>& queue, std::uint8_t& rotating,
                             void (*send)(), bool muster) {
    std::uint8_t k = rotating & 3;
    int n = 0;
    while (n < 4 && queue[k] == 0) {
        k = static_cast<std::uint8_t>((k + 1) & 3);
        ++n;
    }
    if (n == 4) return;
    // The occupant leaves the queue, the inside count and total before send, so these stay in step
    // whether or not a unit slot is found.
    --queue[k];
    if (b.inside[k]) --b.inside[k];
    if (b.total) --b.total;
    structure_out_building = &b;
    structure_out_team = b.owner;
    structure_out_class = k;
    send();
    building_current = &b;
    // The last one out leaves the structure to nobody. structure_out_team was taken above, so that
    // unit still belongs to the old owner.
    if (b.total == 0) b.owner = 4;
#if !POG_EDITION_SOLO
    // Only the leave queue passes muster as true; throwing out leaves the snapshot alone.
    if (muster)
        if (MusterSnapshot* s = cmd_muster_find(&b)) {
            if (s->occupants[k]) --s->occupants[k];
            if (s->send_queue[k]) --s->send_queue[k];
        }
#else
    (void)muster;
#endif
    // The next release starts with the following class, so the classes take turns: a queue of {2,
    // 1, 0, 0} empties in the order 0, 1, 0.
    rotating = static_cast<std::uint8_t>((k + 1) & 3);
}

}  // namespace

void building_release_leaver() {
    if (Building* b = building_current) structure_queue_release(*b, b->leave_queue, b->leave_class, building_send_out_unit, true);
}

void building_release_leavers() {
    Building* b = building_current;
    if (!b) return;
    // Every tenth call releases one: nine calls raise the timer to 9, the tenth makes it 10 and
    // resets it. It runs on even when the queue is empty.
    if (++b->leave_timer <= 9) return;
    b->leave_timer = 0;
    building_release_leaver();
}

void building_throw_out_one() {
    if (Building* b = building_current)
        structure_queue_release(*b, b->throw_queue, b->throw_class, building_throw_out_unit, false);
}

void structure_throw_out_step() {
    Building* b = building_current;
    if (!b) return;
    // The same ten-call rhythm as for leavers, on its own timer, so the two queues do not delay
    // each other.
    if (++b->throw_timer <= 9) return;
    b->throw_timer = 0;
    building_throw_out_one();
}

void structure_pressure_spend() {
    Building* b = building_current;
    if (!b) return;
    // Which class is given up first: 2, then 0, 1 and 3, each only when the ones before it are not
    // inside.
    static constexpr std::array<std::uint8_t, 4> order{2, 0, 1, 3};
    while (b->attack_pressure > 0) {
        std::uint8_t k = 4;
        for (std::uint8_t c : order)
            if (b->inside[c]) {
                k = c;
                break;
            }
        // Stops when nobody is inside or the weight would use up the pressure, which therefore
        // stays above 0. With pressure 9 and weight 4 it goes 9, 5, 1 and two occupants are thrown
        // out.
        if (k == 4 || structure_class_weight[k] >= b->attack_pressure) break;
        b->attack_pressure = static_cast<std::int8_t>(b->attack_pressure - structure_class_weight[k]);
        --b->inside[k];
        if (b->total) --b->total;
        // The causer is the team whose attack was last beaten off, as noted by building_fight.
        structure_put_out(*b, b->owner, k, b->causer, building_throw_out_unit);
    }
#if !POG_EDITION_SOLO
    cmd_muster_refresh(b);
#endif
}

// One tick of a structure: activity first, then the two queues, then the pressure. Each step reads
// building_current and may put out units, so it is set back to the same record after every step,
// for the caller as well.
void building_occupancy_tick() {
    Building* b = building_current;
    if (!b) return;
    structure_activity();
    building_current = b;
    building_release_leavers();
    building_current = b;
    structure_throw_out_step();
    building_current = b;
    structure_pressure_spend();
    building_current = b;
}
