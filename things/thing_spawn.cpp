#include "things/thing_spawn.h"

#include <algorithm>

#include "things/thing.h"
#include "things/thing_types.h"
#include "world/level.h"

Thing* thing_spawned = nullptr;
std::int32_t thing_update_index = 0;

namespace {

bool slot_free(const Thing& t) { return t.active == 0 || t.x == level_free_marker; }

// The first free slot of [i, end), or end. Four records a step: the search
// mostly passes a run of live things.
std::int32_t next_free(std::int32_t i, std::int32_t end) {
    const Thing* const pool = thing_pool;
    for (; i + 4 <= end; i += 4) {
        const Thing* const t = pool + i;
        if (slot_free(t[0])) return i;
        if (slot_free(t[1])) return i + 1;
        if (slot_free(t[2])) return i + 2;
        if (slot_free(t[3])) return i + 3;
    }
    while (i < end && !slot_free(pool[i])) ++i;
    return i;
}

// Calls take(i) on the free slots in search order (from just behind the
// thing being updated to the end, then from the start) until it returns
// false.
template <typename F>
void walk_free_slots(F take) {
    const std::int32_t cap = thing_capacity;
    const std::int32_t start = thing_update_index == 0 ? 0 : thing_update_index + 1;
    for (std::int32_t i = next_free(start, cap); i < cap; i = next_free(i + 1, cap))
        if (!take(i)) return;
    const std::int32_t wrap = std::min<std::int32_t>(thing_update_index, cap);
    for (std::int32_t i = next_free(0, wrap); i < wrap; i = next_free(i + 1, wrap))
        if (!take(i)) return;
}

}  // namespace

void thing_alloc() {
    thing_spawned = nullptr;
    if (!thing_pool || thing_capacity == 0) return;
    walk_free_slots([](std::int32_t i) {
        thing_spawned = &thing_pool[i];
        return false;
    });
#if !POG_EDITION_SOLO
    if (thing_spawned) thing_spawned->taken = 0;
#endif
    if (thing_spawned) return;
    // A full pool: a thing of a reusable type is overwritten, alive as it is,
    // keeping its taken flag.
    for (std::int32_t i = 0; i < thing_capacity; ++i) {
        const std::uint8_t type = thing_pool[i].type;
        if (type < thing_type_flags.size() && (thing_type_flags[type] & thing_flag_reusable)) {
            thing_spawned = &thing_pool[i];
            return;
        }
    }
}

int thing_alloc_many(Thing** out, int n) {
    if (!thing_pool || thing_capacity == 0 || n <= 0) return n <= 0 ? 1 : 0;
    int found = 0;
    walk_free_slots([&](std::int32_t i) {
        out[found++] = &thing_pool[i];
        return found < n;
    });
    return found == n ? 1 : 0;
}

int thing_spawn(int type, int x, int y, int frame, int var, int count, int owner, int frame_index, int altitude,
                int param, int heading) {
    thing_alloc();
    Thing* t = thing_spawned;
    if (!t) return 0;
#if !POG_EDITION_SOLO
    t->serial = thing_serial_next++;
#endif
    t->active = 1;
    t->type = static_cast<std::uint8_t>(type);
    t->x = static_cast<std::int16_t>(x);
    t->y = static_cast<std::int16_t>(y);
    t->frame = static_cast<std::int16_t>(frame);
    t->var = static_cast<std::uint8_t>(var);
    t->count = static_cast<std::uint8_t>(count);
    t->owner = static_cast<std::uint8_t>(owner);
    t->frame_index = static_cast<std::uint8_t>(frame_index);
    t->altitude = static_cast<std::int8_t>(altitude);
    t->param = static_cast<std::uint8_t>(param);
    t->heading = static_cast<std::int16_t>(heading);
    return 1;
}
