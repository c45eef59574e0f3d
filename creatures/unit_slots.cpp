#include "creatures/unit_slots.h"

#include "creatures/unit.h"
#include "world/level.h"

UnitRecord* unit_alloc_array = nullptr;
UnitRecord* unit_new = nullptr;

void unit_find_free_slot() {
    unit_new = nullptr;
    if (!unit_alloc_array) return;
    for (std::uint16_t i = 0; i < unit_capacity; ++i) {
        if (unit_alloc_array[i].x == level_free_marker) {
            unit_new = &unit_alloc_array[i];
            return;
        }
    }
}

// Reuse of old units comes with the unit module: until then a full array
// takes no new unit.
UnitRecord* unit_pick_slot_to_reuse() { return nullptr; }
