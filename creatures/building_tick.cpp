/*
 * Advances the building or structure in building_current by one tick, and in a separate pass over
 * the array runs the health and event timers. building_tick recounts the occupants, then on a due
 * simulation step either hands a structure to the occupancy code or runs breeding, paced release
 * and send-out in turn. building_turn_timers relies on the totals left by that recount and may
 * lose records while it walks. building_current is shared state, so it is set again after each
 * step that might have changed it.
 */
#include "creatures/building_tick.h"

#include <algorithm>

#include "creatures/building.h"
#include "creatures/building_occupancy.h"
#include "creatures/invention_effects.h"
#include "creatures/unit.h"
#include "creatures/unit_slots.h"
#include "creatures/unit_state.h"
#include "interface/bscreen.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "things/particle.h"
#include "things/thing_spawners.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/stats.h"
#include "world/tick.h"
#if !POG_EDITION_SOLO
#include "network/cmd.h"
#include "network/cmd_issue.h"
#include "network/net.h"
#endif

std::uint8_t building_just_removed = 0;
std::uint8_t building_shake_running = 0;
std::uint32_t building_shake_start_tick = 0;

void building_shake_begin() {
    building_shake_running = 1;
    building_shake_start_tick = game_tick_count;
}

std::uint16_t building_shake_ticks_left() {
    if (!building_shake_running) return 0;
    // Each value holds for two ticks: 130 is read 40 and 41 ticks after the start, 100 at 100 and
    // 101. Unsigned subtraction keeps the difference right when the tick counter wraps.
    const std::uint32_t lowered = (game_tick_count - building_shake_start_tick) / 2;
    if (lowered >= building_shake_start_value) {
        building_shake_running = 0;
        return 0;
    }
    return static_cast<std::uint16_t>(building_shake_start_value - lowered);
}

namespace {

void sound_for_owner(std::uint8_t id, const Building& b) {
    sfx_play(id, sfx_mode_player, static_cast<std::int16_t>(b.cell_x * 16), static_cast<std::int16_t>(b.cell_y * 16),
             b.owner, nullptr);
}

// 1 while player p has the building open on its building screen, as every
// machine knows it.
bool screen_open_by(const Building& b, int p) {
#if !POG_EDITION_SOLO
    // The building is matched by its cell here, so the answer does not depend on where its record
    // sits in the array.
    const auto i = static_cast<std::size_t>(p);
    return cmd_bscreen_open[i] == 1 && b.cell_x == cmd_bscreen_cell_x[i] && b.cell_y == cmd_bscreen_cell_y[i];
#else
    return bscreen_building[static_cast<std::size_t>(p)] == &b;
#endif
}

// Whether any player has a building screen open (then screen_open_by says
// which building).
bool any_screen_open() {
#if !POG_EDITION_SOLO
    for (const std::uint8_t open : cmd_bscreen_open)
        if (open == 1) return true;
    return false;
#else
    for (const Building* open : bscreen_building)
        if (open) return true;
    return false;
#endif
}

}  // namespace

namespace {

// The steps of a building's tick on the building itself; the tick inlines
// them (building_current is b on entry to each, as for the named steps).
[[gnu::always_inline]] inline void output_of(Building* b) {
    if (!b || b->type >= building_type_count) return;
    bool idle = game_alt_mode == 1 || b->damaged || b->inside[0] == 0;
    // A building open on a screen gets no health tick, yet with its owner's screen open it still
    // stops breeding when fewer builders are inside than the type's decay.
    if (!idle && b->owner < 4 && screen_open_by(*b, b->owner) && b->inside[1] < building_type_decay[b->type])
        idle = true;
    // Idling discards the period count and the stored output, so breeding later starts again from
    // nothing.
    if (idle) {
        b->output_count = 0;
        b->output = 0;
        return;
    }
    ++b->output_count;
    if (b->output_count >= b->output_period) {
        b->output_count = 0;
        // Breeders above the cap add nothing: 25 inside add 20.
        b->output = static_cast<std::uint16_t>(b->output + std::min<std::uint8_t>(b->inside[0], building_breeders_counted));
    }
    const std::uint16_t threshold = building_type_output_threshold[b->type];
    if (b->output < threshold) return;
    // The excess carries over, so 105 against a threshold of 100 leaves 5. The subtraction comes
    // before the owner test, so it is done on every machine and not just the one that announces
    // the birth.
    b->output = static_cast<std::uint16_t>(b->output - threshold);
#if !POG_EDITION_SOLO
    // The birth is announced by the owner's machine; its command adds the
    // breeder on every machine.
    if (b->owner != net_local_player) return;
    if (cmd_outgoing_next) {
        cmd_begin(13, b->owner);
        cmd_scratch.set_i16(8, static_cast<std::int16_t>((b->cell_x + 1) * 16));
        cmd_scratch.set_i16(10, static_cast<std::int16_t>((b->cell_y + 1) * 16));
        cmd_scratch.set_u8(12, 1);
        // If a matching command is already queued, the count in its byte 12 is raised and no
        // second command is added.
        if (Command* queued = cmd_find_duplicate(cmd_scratch, cmd_outgoing))
            queued->set_u8(12, static_cast<std::uint8_t>(queued->u8_at(12) + 1));
        else
            cmd_queue_scratch();
    }
    // When the last of a limited run of births is used up, the period becomes 4. A count already
    // at zero leaves the period alone.
    if (b->outputs_left > 0 && --b->outputs_left == 0) b->output_period = 4;
#endif
}

[[gnu::always_inline]] inline void release_step_of(Building* b) {
    if (!b) return;
    // Every fourth call gets through, and the count restarts even if nobody is waiting to leave.
    if (++b->release_pacing <= 3) return;
    b->release_pacing = 0;
    if (!(b->leaving[0] || b->leaving[1] || b->leaving[2] || b->leaving[3])) return;
    building_release_unit();
    building_current = b;
    // The preference moves to the class after the one released, with 3 wrapping to 0. If no unit
    // was made it stays put, so the turn is not lost.
    if (unit_new) b->release_class = static_cast<std::uint8_t>((building_released_class + 1) & 3);
}

[[gnu::always_inline]] inline void send_out_of(Building* b) {
    if (!b || b->attack_pressure <= 0 || b->send_mode != 1) return;
    while (b->attack_pressure > 0) {
        std::uint8_t k = 4;
        bool assigned = false;
        for (std::uint8_t c : building_send_order)
            if (b->inside[c]) {
                k = c;
                break;
            }
        // Assigned occupants are considered only when nobody is left inside.
        if (k == 4)
            for (std::uint8_t c : building_send_order)
                if (b->assigned[c]) {
                    k = c;
                    assigned = true;
                    break;
                }
        // Pressure never reaches zero here. At 6 with two soldiers of weight 3, one goes out and
        // leaves 3, and the second stays because 3 is not below 3. The loop then ends without
        // trying a lighter class.
        if (k == 4 || building_class_weight[k] >= b->attack_pressure) break;
        b->attack_pressure = static_cast<std::int8_t>(b->attack_pressure - building_class_weight[k]);
        if (assigned) {
            --b->assigned[k];
            if (b->assigned_total) --b->assigned_total;
        } else {
            --b->inside[k];
        }
        // The occupant joins the leaving group and its class is made the preferred one before the
        // release call, which works on that group.
        b->release_class = k;
        ++b->leaving[k];
        building_release_unit();
        building_current = b;
        if (unit_new) {
            unit_released = unit_new;
            unit_released->causer = b->causer;
            unit_enter_ejected();
        }
    }
    // One request gives one send-out. Pressure left over has no effect here until send_mode is 1
    // again.
    b->send_mode = 0;
#if !POG_EDITION_SOLO
    cmd_occupancy_refresh(b);
#endif
}

}  // namespace

void building_output() { output_of(building_current); }
void building_release_step() { release_step_of(building_current); }
void building_send_out() { send_out_of(building_current); }

void building_tick() {
    building_just_removed = 0;
    Building* b = building_current;
    if (!b) return;
    // The recount comes before the step test, so it happens on every call. The health pass,
    // building_eject and the markers all read this total; a structure's total is not touched here.
    if (b->state == building_state_building)
        b->total = static_cast<std::uint8_t>(
            b->inside[0] + b->inside[1] + b->inside[2] + b->inside[3] + b->leaving[0] + b->leaving[1] +
            b->leaving[2] + b->leaving[3] + b->assigned[0] + b->assigned[1] + b->assigned[2] + b->assigned[3]);
    if (!sim_step_due) return;
    const std::uint16_t shake = building_shake_ticks_left();
    if (b->state == building_state_structure) {
        if (shake == 130 && game_alt_mode == 0) building_muster();
        building_current = b;
        building_occupancy_tick();
        building_current = b;
        return;
    }
    if (shake == 100 && game_alt_mode == 0) building_evict();
    building_current = b;
    // Smoke replaces breeding, release and send-out for the step. The event timer sets it to 10,
    // which gives ten such steps.
    if (b->smoke > 0) {
        --b->smoke;
        building_smoke(b);
        return;
    }
    output_of(b);
    building_current = b;
    release_step_of(b);
    building_current = b;
    send_out_of(b);
    building_current = b;
}

namespace {

[[gnu::always_inline]] inline void health_tick_of(Building* b) {
    if (!b || b->state != building_state_building || b->type >= building_type_count) return;
    const std::uint8_t type = b->type;
    // In game mode 6 health of zero or more is pinned to 0, and only negative health decays.
    if (level_settings.game_mode() == 6 && b->health >= 0)
        b->health = 0;
    else
        b->health = static_cast<std::int16_t>(b->health - building_type_decay[type]);
    // This is judged after decay but before the builders' repair. With health 51, threshold 50,
    // decay 3 and 5 builders, health falls to 48 and the building is marked damaged, and the
    // return skips that turn's repair.
    if (b->health <= building_damaged_threshold[type] && !b->damaged) {
        b->damaged = 1;
        building_show_damaged();
        return;
    }
    const std::int16_t collapse = building_type_collapse_at[type];
    if (b->health <= collapse) {
        // Occupants hold the health at the collapse threshold. An empty building sinks further:
        // with a threshold of 0 it is removed at -16 or below.
        if (b->total > 0) {
            b->health = collapse;
        } else if (b->health <= collapse - building_collapse_margin) {
            building_just_removed = 1;
            building_eject(b, 0, 4);
            object_hit_by_shot(b);
            for (int i = 0; i < 3; ++i) building_smoke(b);
            sound_for_owner(40, *b);
            // The removal acts on building_current, so it must point at this record again. After
            // it the slot may hold another building, hence the immediate return.
            building_current = b;
            building_remove();
            return;
        }
    }
    // Each builder inside restores one point, so 5 builders against a decay of 3 gain 2 per turn.
    b->health = static_cast<std::int16_t>(b->health + b->inside[1]);
    if (b->damaged) {
        // Damage clears only at full health, not on rising back above the damage threshold, and
        // growth waits until then.
        if (b->health >= building_type_max_health[type]) {
            b->health = building_type_max_health[type];
            b->damaged = 0;
            building_show_repaired();
        }
    } else if (b->target_type < building_type_count) {
        const std::uint8_t target = b->target_type;
        const std::int16_t top = building_type_max_health[target];
        // Growth raises the ceiling to the target type's maximum. At that level the building waits
        // until its builders can match the target's decay, and only then changes type.
        if (b->health >= top) {
            b->health = top;
            if (b->inside[1] >= building_type_decay[target]) building_change_type(b, target, 1);
        }
    } else if (b->health > building_type_max_health[type]) {
        b->health = building_type_max_health[type];
    }
}

[[gnu::always_inline]] inline void event_timer_of(Building* b) {
    if (!b || b->event_timer <= 0) return;
    // The timer fires once, on the step from 1 to 0; zero or less means it is not running.
    if (--b->event_timer != 0) return;
    building_eject(b, b->total, 4);
    building_smoke(b);
    if (b->type < building_type_count) b->health = building_damaged_threshold[b->type];
    b->smoke = 10;
}

}  // namespace

void building_health_tick() { health_tick_of(building_current); }
void building_event_timer() { event_timer_of(building_current); }

void building_turn_timers() {
    if (!building_array) return;
    // No screen opens in the pass (a removal only moves or closes them): with
    // none open at its start, no building is open.
    const bool screens = any_screen_open();
    // Only a level's set-up sets the array and its size.
    Building* const array = building_array;
    const int capacity = level_building_capacity;
    int i = 0;
    // The end marker can move closer during the pass, so it is tested afresh for each record.
    while (i < capacity && array[i].cell_x != level_free_marker) {
        Building* b = &array[i];
        bool open = false;
        if (screens)
            for (int p = 0; p < 4; ++p) open = open || screen_open_by(*b, p);
        building_just_removed = 0;
        if (b->state == building_state_building && !open) {
            building_current = b;
            health_tick_of(b);
            if (!building_just_removed) {
                building_current = b;
                event_timer_of(b);
            }
        }
        // After a removal the next record has moved into slot i, so advancing would skip it.
        if (!building_just_removed) ++i;
    }
    building_just_removed = 0;
}

// Takes one occupant per class in each round, so losses are spread. With three breeders and two
// soldiers inside, n = 5 takes breeder, soldier, breeder, soldier, breeder. Within a class those
// inside go first, then the assigned, then the leaving. The total must be current, since it also
// limits the loop.
int building_eject(Building* b, int n, std::uint8_t causer) {
    if (!b) return 0;
    int removed = 0;
    while (removed < n && b->total > 0) {
        const int before = removed;
        for (std::uint8_t k = 0; k < 4 && removed < n && b->total > 0; ++k) {
            if (b->inside[k]) {
                --b->inside[k];
            } else if (b->assigned[k]) {
                --b->assigned[k];
                if (b->assigned_total) --b->assigned_total;
            } else if (b->leaving[k]) {
                --b->leaving[k];
            } else {
                continue;
            }
            --b->total;
            ++removed;
            stats_count_event(k, b->owner, causer);
        }
        if (removed == before) break;  // the groups are empty whatever the total says
    }
    return b->total;
}

void building_smoke(Building* b) {
    if (!b) return;
    // The loop counts down to 0 inclusive, so types up to 3 make four blasts and higher types one
    // more than their number.
    const int n = std::max<int>(b->type, 3);
    // A width of 3 cells gives a span of 32, so blasts start 8 to 39 pixels from the left edge.
    const int span_x = (b->width - 1) * 16;
    const int span_y = (b->height - 1) * 16;
    int x = b->cell_x * 16 + 8, y = b->cell_y * 16;
    for (int i = n; i >= 0; --i) {
        // A footprint one cell wide or high has no room to scatter the smoke.
        x = b->cell_x * 16 + 8 + (span_x > 0 ? sim_rand() % span_x : 0);
        y = b->cell_y * 16 + (span_y > 0 ? sim_rand() % span_y : 0);
        thing_blast_x = static_cast<std::int16_t>(x);
        thing_blast_y = static_cast<std::int16_t>(y);
        thing_explode_chain(4 * i, 0, 0, 0);
    }
    // The burst appears at the position of the last blast, as x and y still hold it.
    particle_burst_spawn(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), particle_anim_table);
}

// building_current itself is left unchanged, so afterwards it points at the record that followed
// the deleted one, or at the end marker.
void building_delete() {
    Building* b = building_current;
    if (!b || b->cell_x == level_free_marker) return;
    // The last record copied from is the one at index capacity, so the array needs room for an end
    // marker after its full capacity.
    Building* end = building_array ? building_array + level_building_capacity : b;
    do {
        // Open screens follow their building down one place, and a screen on the deleted building
        // is closed. This can only close a screen in the first round, because later rounds have
        // already moved any pointer to b.
        for (Building*& open : bscreen_building)
            if (open == b + 1) open = b;
            else if (open == b) open = nullptr;
        b[0] = b[1];
        ++b;
    } while (b[-1].cell_x != level_free_marker && b < end);
}
