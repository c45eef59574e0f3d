/*
 * Finds a record for a new unit in the array that unit_alloc_array points to, which the caller
 * sets first. A free record is preferred; in a full array a living unit is given up instead.
 * Either way the unit index is told before the caller overwrites the record, so that its lists are
 * built again.
 */
#include "creatures/unit_slots.h"

#include "creatures/unit.h"
#include "creatures/unit_index.h"
#include "world/level.h"

UnitRecord* unit_alloc_array = nullptr;
UnitRecord* unit_new = nullptr;

namespace {
UnitReuseView reuse_view;

bool within(int v, int lo, int hi) { return v >= lo && v <= hi; }
}  // namespace

void unit_find_free_slot() {
    unit_new = nullptr;
    if (!unit_alloc_array) return;
    for (std::uint16_t i = 0; i < unit_capacity; ++i) {
        if (unit_alloc_array[i].x == level_free_marker) {
            unit_new = &unit_alloc_array[i];
            unit_index_slot_taken(unit_new);
            return;
        }
    }
}

const UnitReuseView& unit_reuse_view() { return reuse_view; }

void unit_reuse_view_set(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
    reuse_view.x = x;
    reuse_view.y = y;
    reuse_view.w = w;
    reuse_view.h = h;
}

std::uint8_t unit_box_outside_reuse_view(std::int16_t x, std::int16_t y) {
    const UnitReuseView& v = reuse_view;
    const int x0 = v.x, x1 = v.x + v.w, y0 = v.y, y1 = v.y + v.h;
    const bool touches = (within(x, x0, x1) || within(x + 15, x0, x1)) && (within(y, y0, y1) || within(y + 15, y0, y1));
    return touches ? 0 : 1;
}

UnitRecord* unit_pick_slot_to_reuse() {
    if (!unit_alloc_array) return nullptr;
    UnitRecord* oldest = nullptr;
    std::uint32_t oldest_age = 0;
    for (std::uint16_t i = 0; i < unit_capacity; ++i) {
        UnitRecord& u = unit_alloc_array[i];
        // Records are compact, so the first free one ends the units.
        if (u.x == level_free_marker) break;
        if (u.state < 4 && unit_box_outside_reuse_view(u.x, u.y)) {
            unit_index_slot_taken(&u);
            return &u;
        }
        // Serials wrap at 65536. With unit_serial_next at 10, serial 4 has age 6 and serial 65530
        // has age 65536 - 65530 + 10 = 16, so it counts as older.
        const std::uint32_t age = u.serial < unit_serial_next ? std::uint32_t{unit_serial_next} - u.serial
                                                               : 65536u - u.serial + unit_serial_next;
        if (!oldest || age > oldest_age) {
            oldest = &u;
            oldest_age = age;
        }
    }
    if (oldest) unit_index_slot_taken(oldest);
    return oldest;
}

UnitRecord* unit_take_slot() {
    unit_find_free_slot();
    if (!unit_new) unit_new = unit_pick_slot_to_reuse();
    return unit_new;
}
