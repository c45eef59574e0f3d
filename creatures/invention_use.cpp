/*
 * Decides whether an invention may be used at a point, and carries out the use. invention_try_use
 * tests the current player's selected slot, its charge, the placement rule of its kind and, for
 * classes 1 and 7, whether a scientist is there; the answer stays in invention_check_ok and
 * invention_error. invention_use then acts for a given sender: classes 1 and 7 send a scientist
 * off with the invention, the others run their handler at once. The checks read the use point and
 * kind from globals, so these must be set first.
 */
#include "creatures/invention_use.h"

#include "creatures/building.h"
#include "creatures/research_tick.h"
#include "creatures/unit.h"
#include "creatures/unit_state.h"
#include "interface/control.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/level.h"
#include "world/map.h"

std::uint8_t invention_use_kind = 0;
std::uint16_t invention_selected_slot = 6;
std::uint8_t invention_check_ok = 0;
// Meaningful only after a refusal: a passed check does not clear it, and some early returns of
// invention_try_use leave it as it was.
std::uint8_t invention_error = 0;
// Is 1 only while invention_effect_grid is calling its handler.
std::uint8_t invention_grid_active = 0;

// Indexed by placement_class, so the order matters; invention_use and invention_try_use also test
// these class numbers directly.
std::array<InventionCheck, invention_placement_class_count> invention_placement_checks = {
    invention_check_none,     invention_check_open_area, invention_check_building, invention_check_structure,
    invention_check_unit,     invention_check_own_type8, invention_check_own_type6, invention_check_some_ground,
};

namespace {

constexpr std::uint8_t role_scientist = 3;
constexpr std::uint16_t slot_none = 6;
constexpr std::int16_t carried_frame = 392;
constexpr int carried_thing_type = 64;

void pass() {
    invention_check_ok = 1;
}
void refuse(std::uint8_t error) {
    invention_check_ok = 0;
    invention_error = error;
}

bool on_map(int x, int y) { return x >= 0 && y >= 0 && x < map_width_px && y < map_height_px; }

// Tile class of the cell holding pixel (x, y); -1 off the map.
int class_at(int x, int y) {
    if (!on_map(x, y)) return -1;
    map_probe_x = static_cast<std::int16_t>(x);
    map_probe_y = static_cast<std::int16_t>(y);
    if (!map_probe()) return -1;
    return tile_class_of(map_probe_tile);
}

bool ground_mover_over(int cx, int cy) {
    for (int i = 0; object_pool && i < object_max && object_pool[i].x != level_free_marker; ++i) {
        const SpecialObject& o = object_pool[i];
        if (!o.active || o.kind != object_kind_ground) continue;
        // A ground object covers 32 by 32 pixels, edges included: at x = 160 it spans 160 to 191.
        if (cx >= o.x && cx <= o.x + 31 && cy >= o.y && cy <= o.y + 31) return true;
    }
    return false;
}

const Invention* use_def() {
    return invention_use_kind < invention_kind_count ? &invention_defs[invention_use_kind] : nullptr;
}

// The own-building checks of classes 5 and 6.
void own_building(std::uint8_t type, std::uint8_t not_type, std::uint8_t vehicle_out) {
    map_building_at(invention_use_x, invention_use_y);
    const Building* b = building_current;
    // The first failing test decides the error: kind of building, then owner, then a vehicle
    // already out.
    if (!b || b->state != building_state_building || b->type != type) return refuse(not_type);
    if (b->owner != control_cur_player) return refuse(invention_error_other_owner);
    if (b->vehicle == 1) return refuse(vehicle_out);
    pass();
}

UnitRecord* unit_by_serial(std::uint16_t serial) {
    // Searches team by team, skips teams without an array, and the first match wins.
    for (int t = 0; t < level_player_count && t < unit_team_count; ++t) {
        UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        for (int i = 0; units && i <= unit_capacity && units[i].x != level_free_marker; ++i)
            if (units[i].serial == serial) return &units[i];
    }
    return nullptr;
}

}  // namespace

void invention_check_none() { pass(); }

void invention_check_open_area() {
    const Invention* d = use_def();
    if (!d || !on_map(invention_use_x, invention_use_y)) return refuse(invention_error_no_ground);
    // Rounded down to the cell corner: (203, 77) becomes (192, 64).
    const int x0 = invention_use_x & ~15, y0 = invention_use_y & ~15;
    // The fields hold the size minus one, so a value of 2 means three rows. One bad cell refuses
    // the whole footprint, and cells off the map count as bad because their class is -1.
    for (int r = 0; r <= d->footprint_rows_m1; ++r)
        for (int c = 0; c <= d->footprint_cols_m1; ++c) {
            const int px = x0 + 16 * c, py = y0 + 16 * r;
            // The tile is probed at the cell's corner, but a ground object is looked for at its
            // centre.
            if (class_at(px, py) != tile_class_ground || ground_mover_over(px + 8, py + 8))
                return refuse(invention_error_no_ground);
        }
    pass();
}

void invention_check_building() {
    map_building_at(invention_use_x, invention_use_y);
    if (!building_current || building_current->state != building_state_building)
        return refuse(invention_error_no_building);
    pass();
}

void invention_check_structure() {
    map_building_at(invention_use_x, invention_use_y);
    if (!building_current || building_current->state != building_state_structure)
        return refuse(invention_error_no_structure);
    pass();
}

void invention_check_unit() {
    map_query_x = invention_use_x;
    map_query_y = invention_use_y;
    map_query_team = 4;
    map_unit_at_point();
    const UnitRecord* u = unit_current;
    // State 50 is a unit carrying an invention, as invention_use sets it up, so carriers cannot be
    // targets.
    if (!u || u->state == 28 || u->state == 29 || u->state == 50) return refuse(invention_error_no_unit);
    pass();
}

void invention_check_own_type8() { own_building(8, invention_error_not_type8, invention_error_type8_vehicle_out); }
void invention_check_own_type6() { own_building(6, invention_error_not_type6, invention_error_type6_vehicle_out); }

void invention_check_some_ground() {
    const Invention* d = use_def();
    if (!d || !on_map(invention_use_x, invention_use_y)) return refuse(invention_error_no_ground);
    const int x0 = invention_use_x & ~15, y0 = invention_use_y & ~15;
    // Unlike the open-area check, a single ground cell is enough, and ground objects are not
    // looked at.
    for (int r = 0; r <= d->footprint_rows_m1; ++r)
        for (int c = 0; c <= d->footprint_cols_m1; ++c)
            if (class_at(x0 + 16 * c, y0 + 16 * r) == tile_class_ground) return pass();
    refuse(invention_error_no_ground);
}

int invention_check_placement(std::uint8_t kind, std::uint8_t team) {
    (void)team;
    invention_use_kind = kind;
    if (kind >= invention_kind_count || invention_defs[kind].placement_class >= invention_placement_class_count) {
        refuse(invention_error_no_ground);
        return 0;
    }
    // Set before the call so that a class without a check function passes.
    invention_check_ok = 1;
    if (const InventionCheck check = invention_placement_checks[invention_defs[kind].placement_class]) check();
    return invention_check_ok;
}

void invention_try_use() {
    invention_check_ok = 0;
    const int p = control_cur_player;
    if (p < 0 || p > 3 || invention_selected_slot >= slot_none) return;
    const InventionSlot* list = invention_slot_lists[static_cast<std::size_t>(p)];
    if (!list) return;
    const InventionSlot& slot = list[invention_selected_slot];
    if (slot.ready != 1) return;
    if (slot.charge < slot.charge_per_use) return refuse(invention_error_charge);
    if (!invention_check_placement(slot.kind, static_cast<std::uint8_t>(p))) return;
    const std::uint8_t cls = invention_defs[slot.kind].placement_class;
    // These classes are carried to their place by a scientist, so a good spot is still refused
    // when the player has none to send.
    if (cls == 1 || cls == 7) {
        unit_current = map_nearest_unit_with_role(role_scientist, static_cast<std::uint8_t>(p), invention_use_x,
                                                  invention_use_y);
        if (!unit_current) refuse(invention_error_no_scientist);
    }
}

void invention_effect_grid(InventionEffect handler, std::int16_t x, std::int16_t y, int columns, int rows,
                           int column_step, int row_step, std::uint8_t team) {
    invention_grid_active = 1;
    // A step below 1 is taken as 1; a step of 0 would never leave the loops.
    const int cs = 16 * (column_step < 1 ? 1 : column_step), rs = 16 * (row_step < 1 ? 1 : row_step);
    // From x = 203 with 5 columns and step 1, px takes 203, 219, 235, 251 and 267. The loops run
    // on the parameters, so moving the use point for each cell does not disturb them.
    for (int py = y; py < y + 16 * rows; py += rs)
        for (int px = x; px < x + 16 * columns; px += cs) {
            if (class_at(px, py) != tile_class_ground) continue;
            // The handler reads the use point, so it is moved to each ground cell and is not put
            // back afterwards.
            invention_use_x = static_cast<std::int16_t>(px);
            invention_use_y = static_cast<std::int16_t>(py);
            if (handler) handler(team);
        }
    invention_grid_active = 0;
}

int invention_use(std::uint8_t sender, std::uint8_t kind, std::int16_t x, std::int16_t y, std::uint16_t serial) {
    if (kind >= invention_kind_count || sender >= level_player_count || sender > 3 || !on_map(x, y)) return 0;
    const std::uint8_t cls = invention_defs[kind].placement_class;
    if (cls >= invention_placement_class_count) return 0;
    invention_use_x = x;
    invention_use_y = y;
    invention_use_kind = kind;
    if (cls == 1 || cls == 7) {
        UnitRecord* u = map_nearest_unit_with_role(role_scientist, sender, x, y);
        if (!u) return 0;
        unit_current = u;
        unit_enter_carrying_invention();
        // The unit may not have taken the carrying state; then nothing has been spawned or marked
        // yet.
        if (u->state != 50) return 0;
        u->target_x = x;
        u->target_y = y;
        // While the unit is carrying, cooldown holds the kind of invention.
        u->cooldown = kind;
        if (thing_spawn(carried_thing_type, x & ~15, y & ~15, carried_frame, 0, kind, 4, 1, -1, 0, 0) && thing_spawned) {
            sfx_play(7, sfx_mode_player, x, y, sender, nullptr);
            const auto slot = static_cast<std::uint16_t>(thing_spawned - thing_pool);
            // Stores the pool index of the carried thing in the masked bits and keeps the pickup
            // flag as it was.
            u->link = static_cast<std::uint16_t>((u->link & unit_pickup_pending) | (slot & unit_link_mask));
        }
        // Set only once the carrier is on its way, so that its loss can clear it.
        if (kind == 31) invention_pending_31[sender] = 1;
        // Kinds 36 to 38 share one flag per player; while it is set, the invention bar takes no
        // clicks from that player.
        if (kind >= 36 && kind <= 38) invention_pending_36_38[sender] = 1;
        return 1;
    }
    // Kind 6 finds its unit by serial and not by the point; its handler then acts on unit_current.
    if (kind == 6) {
        unit_current = unit_by_serial(serial);
        if (!unit_current) return 0;
    }
    // Sets building_current for the building handlers, which take no building argument.
    if (cls == 2 || cls == 3 || cls == 5 || cls == 6) {
        if (map_building_at(x, y) < 0 || !building_current) return 0;
    }
    map_probe_x = x;
    map_probe_y = y;
    map_probe();
    const InventionEffect effect = invention_effects[kind];
    // A kind without a handler still counts as used and returns 1.
    if (effect) effect(sender);
    return 1;
}
