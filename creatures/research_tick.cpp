/*
 * Drives a team's six invention slots from assignment through research to use and removal.
 * Assigning claims a slot, the tick raises its progress and derives its charge from that, and
 * consuming lowers the charge and sets progress back to match, so the same tick also recharges a
 * used slot. Stock and the listed flags decide whether an emptied slot starts over or is removed.
 * Several functions take their input from globals: the current player, the current slot list and
 * the remove index must agree before a slot is consumed or removed.
 */
#include "creatures/research_tick.h"

#include <algorithm>

#include "creatures/building.h"
#include "interface/control.h"
#include "interface/panel.h"
#include "platform/sfx.h"
#include "things/thing.h"
#include "world/level.h"
#include "world/session.h"
#include "world/stats.h"

std::array<std::array<std::uint16_t, 4>, 4> team_class_occupants{};
std::array<std::array<std::uint16_t, 4>, 4> team_damaged_class_occupants{};
// invention_slots_current is the input of invention_find_free_slot and invention_slot_found its
// result, null when no slot is free.
InventionSlot* invention_slots_current = nullptr;
InventionSlot* invention_slot_found = nullptr;
std::uint8_t invention_remove_index = 0;

namespace {

constexpr std::uint8_t scientist = 3;
constexpr std::uint8_t lure_kind = 47;
// The frame the lure object shows while it stands on the map.
constexpr std::int16_t lure_placed_frame = 380;

// The range test comes first, so a follow_up of 0xFF is refused here and does not reach the tables
// as an index.
bool kind_allowed(std::uint8_t kind) {
    return kind < invention_kind_count && level_settings.invention_enabled(kind) != 0;
}

// Lists a kind for the team unless it already is.
void list_kind(std::uint8_t team, std::uint8_t kind) {
    if (invention_listed[team][kind]) return;
    invention_listed[team][kind] = 1;
    invention_listed_recount(team);
}

// Scales progress to 0..16 by way of 128ths, rounding down twice: 50 of 200 gives 32 and then 4,
// while 199 of 200 gives 127 and then 15, so 16 needs the full target. A target of 0 counts as
// full, which also avoids the division.
std::uint16_t slot_charge(const InventionSlot& s) {
    if (s.target == 0) return 16;
    return static_cast<std::uint16_t>(((static_cast<std::uint32_t>(s.progress) * 128u) / s.target) * 16u / 128u);
}

}  // namespace

void invention_listed_recount(std::uint8_t team) {
    int n = 0;
    for (int k = 0; k < invention_kind_count - 1; ++k) n += invention_listed[team][static_cast<std::size_t>(k)] ? 1 : 0;
    invention_listed_count[team] = static_cast<std::uint8_t>(n);
}

void invention_research_tick() {
    for (int t = 0; t < level_player_count && t < 4; ++t) {
        const auto tt = static_cast<std::size_t>(t);
        const int inside = team_class_occupants[tt][scientist];
        const int damaged = team_damaged_class_occupants[tt][scientist];
        const int surplus = std::max(0, inside - damaged);
        // The pool gathers the undamaged surplus until it covers 75 per slot in research. With a
        // surplus of 5 and two slots the cost is 150, so a step comes after 30 ticks, adds 1 to
        // both slots and takes 2 from stats_value_d.
        invention_research_pool[tt] += surplus;
        InventionSlot* list = invention_slot_lists[tt];
        int n = 0;
        for (int s = 0; list && s < invention_slot_count; ++s)
            if (list[s].state == 1 && list[s].progress < list[s].target) ++n;
        // Points saved up are lost once nothing is in research or the surplus is 0.
        if (n == 0 || surplus == 0) invention_research_pool[tt] = 0;
        const std::int32_t cost = 75 * n;
        // A missing slot list leaves n at 0, so this also guards the use of list below. When
        // stats_value_d is too low the pool is kept and goes on growing.
        if (n == 0 || invention_research_pool[tt] < cost || stats_value_d[tt] < n) continue;
        for (int s = 0; s < invention_slot_count; ++s) {
            InventionSlot& slot = list[s];
            if (slot.state != 1 || slot.progress >= slot.target) continue;
            ++slot.progress;
            if (slot.progress >= slot.target) {
                // A slot recharging after a partial use is still ready, so the sound is left to a
                // completion from the unready state.
                if (!slot.ready && t == control_local_player) sfx_play(18, sfx_mode_player, 0, 0, static_cast<std::uint8_t>(t), nullptr);
                slot.ready = 1;
                if (slot.kind < invention_kind_count) {
                    const std::uint8_t next = invention_defs[slot.kind].follow_up;
                    if (kind_allowed(next)) list_kind(static_cast<std::uint8_t>(t), next);
                }
            }
            const std::uint16_t charge = slot_charge(slot);
            if (charge != slot.charge && t == control_local_player) panel_redraw_slots = 4;
            slot.charge = charge;
        }
        stats_value_d[tt] -= n;
        invention_research_pool[tt] -= cost;
    }
}

void invention_find_free_slot() {
    invention_slot_found = nullptr;
    if (!invention_slots_current) return;
    for (int s = 0; s < invention_slot_count; ++s) {
        InventionSlot& slot = invention_slots_current[s];
        // A used-up slot keeps state 1 with progress 0, so it can be taken over until the tick
        // gives it its first step.
        if (slot.state == 0 || slot.progress == 0) {
            invention_slot_found = &slot;
            return;
        }
    }
}

// Puts slots in use (state 1) before free ones (state 0).
int invention_slot_cmp(const InventionSlot& a, const InventionSlot& b) { return b.state - a.state; }

void invention_slot_remove() {
    const int p = control_cur_player;
    if (!invention_slots_current || p < 0 || p > 3 || invention_remove_index >= invention_slot_count) return;
    const auto pp = static_cast<std::size_t>(p);
    InventionSlot& slot = invention_slots_current[invention_remove_index];
    // Copied now because the slot is cleared below and the sort may put another record under the
    // same reference.
    const std::uint8_t k = slot.kind;
    for (int i = 0; building_array && i <= level_building_capacity && building_array[i].cell_x != level_free_marker; ++i) {
        Building& b = building_array[i];
        if (b.owner == p && b.invention == k) b.invention = invention_kind_none;
    }
    invention_last_assigned[pp] = invention_kind_none;
    slot.state = 0;
    slot.kind = invention_kind_none;
    slot.ready = 0;
    slot.charge = 0;
    if (p == control_local_player) {
        // A stable sort that keeps the selection on its slot.
        std::array<int, invention_slot_count> order{};
        for (int i = 0; i < invention_slot_count; ++i) order[static_cast<std::size_t>(i)] = i;
        // Sorting indices leaves the records still while they are compared. If slots 0 to 3 are in
        // use and slot 1 is removed, the order becomes 0, 2, 3, 1, 4, 5 and a selection of 3
        // becomes 2. A selection past 5 matches nothing and stays.
        std::stable_sort(order.begin(), order.end(), [](int a, int b) {
            return invention_slot_cmp(invention_slots_current[a], invention_slots_current[b]) < 0;
        });
        std::array<InventionSlot, invention_slot_count> sorted{};
        for (int i = 0; i < invention_slot_count; ++i)
            sorted[static_cast<std::size_t>(i)] = invention_slots_current[order[static_cast<std::size_t>(i)]];
        std::uint16_t& sel = control_table[pp].selected_slot;
        std::uint16_t new_sel = sel;
        for (int i = 0; i < invention_slot_count; ++i) {
            invention_slots_current[i] = sorted[static_cast<std::size_t>(i)];
            if (order[static_cast<std::size_t>(i)] == sel) new_sel = static_cast<std::uint16_t>(i);
        }
        sel = new_sel;
    }
    if (k == lure_kind) {
        const std::int32_t lure = level_team_lure_things[pp];
        const bool placed = thing_pool && lure >= 0 && lure < thing_capacity && thing_pool[lure].frame == lure_placed_frame;
        // Unless the team's lure stands on the map, its kind gets back its initial stock and is
        // listed again.
        if (!placed) {
            invention_stock[pp][k] = invention_defs[k].initial_stock;
            list_kind(static_cast<std::uint8_t>(p), k);
        }
    }
}

void invention_give(std::uint8_t team, std::uint8_t kind) {
    // Stopping at 254 keeps a counted stock from reaching 0xFF, the mark for unlimited, and keeps
    // an unlimited one from wrapping to 0.
    if (team > 3 || !kind_allowed(kind) || invention_stock[team][kind] >= 254) return;
    ++invention_stock[team][kind];
    list_kind(team, kind);
}

int invention_assign(std::uint8_t team, std::uint8_t kind, Building* building) {
    if (team > 3 || kind >= invention_kind_count || !invention_slot_lists[team]) return 0;
    InventionSlot* list = invention_slot_lists[team];
    auto take = [&] {
        if (building) {
            building->invention = kind;
            building_share_invention(building);
        }
        invention_last_assigned[team] = kind;
    };
    // A kind that already has a slot is joined, not started again: progress and stock stay as they
    // are.
    for (int s = 0; s < invention_slot_count; ++s)
        if (list[s].state == 1 && list[s].kind == kind) {
            take();
            return 1;
        }
    // The search reads the global list, so this team's list is swapped in for the call and the old
    // one restored before any return.
    InventionSlot* kept = invention_slots_current;
    invention_slots_current = list;
    invention_find_free_slot();
    invention_slots_current = kept;
    if (!invention_slot_found) return 0;
    const Invention& inv = invention_defs[kind];
    InventionSlot& slot = *invention_slot_found;
    slot.state = 1;
    slot.kind = kind;
    slot.ready = 0;
    slot.charge = 0;
    slot.charge_per_use = inv.charge_per_use;
    slot.target = inv.research_target;
    // Starts at 1 because a slot with progress 0 counts as free and could be taken by the next
    // assignment.
    slot.progress = 1;
    take();
    if (inv.initial_stock != invention_stock_unlimited) {
        std::uint8_t& stock = invention_stock[team][kind];
        if (stock > 0) --stock;
        // Taking the last one unlists the kind, which later makes invention_slot_consume remove
        // the slot instead of restarting it.
        if (stock == 0) {
            invention_listed[team][kind] = 0;
            invention_listed_recount(team);
        }
    }
    return 1;
}

// Returns 1 when the use emptied the slot, 0 when charge is left or the slot or player is out of
// range.
std::uint8_t invention_slot_consume(std::uint8_t slot_index) {
    const int p = control_cur_player;
    if (!invention_slots_current || p < 0 || p > 3 || slot_index >= invention_slot_count) return 0;
    const auto pp = static_cast<std::size_t>(p);
    InventionSlot& slot = invention_slots_current[slot_index];
    slot.charge = slot.charge > slot.charge_per_use ? static_cast<std::uint16_t>(slot.charge - slot.charge_per_use) : 0;
    // Progress follows the charge, or the next tick would bring the old charge back. From 16 with
    // 5 per use and a target of 200, charge 11 gives progress 137.
    slot.progress = static_cast<std::uint16_t>(static_cast<std::uint32_t>(slot.charge) * slot.target / 16u);
    if (slot.charge != 0) return 0;
    const std::uint8_t k = slot.kind;
    // A kind still listed is researched anew in the same slot and uses up one of its stock. With
    // an initial stock of 2 and none given, assigning leaves 1, the first emptying leaves 0 and
    // unlists the kind, and the second removes the slot.
    if (k < invention_kind_count && invention_listed[pp][k]) {
        slot.ready = 0;
        slot.progress = 0;
        if (invention_defs[k].initial_stock != invention_stock_unlimited) {
            std::uint8_t& stock = invention_stock[pp][k];
            if (stock > 0) --stock;
            if (stock == 0) {
                invention_listed[pp][k] = 0;
                invention_listed_recount(static_cast<std::uint8_t>(p));
            }
        }
        return 1;
    }
    invention_remove_index = slot_index;
    invention_slot_remove();
    // invention_slot_remove has just set the last assigned kind to none, so that is what is copied
    // here.
    if (control_current) control_current->inv_assign_kind = invention_last_assigned[pp];
    return 1;
}
