#include "creatures/unit_slots.h"

#include "creatures/unit.h"
#include "creatures/unit_state.h"
#include "things/thing.h"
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

void unit_remove_current() {
    UnitRecord* u = unit_current;
    if (!u || u->x == level_free_marker) return;
    const std::uint16_t link = u->link & unit_link_mask;
    if (link != thing_capacity && thing_pool && link < thing_capacity) thing_pool[link].active = 0;
    // The marker row ends every array, so the copy stops on it.
    do {
        u[0] = u[1];
        ++u;
    } while (u[-1].x != level_free_marker);
}
