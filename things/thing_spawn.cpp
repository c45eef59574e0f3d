#include "things/thing_spawn.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/cpu.h"
#include "things/thing.h"
#include "things/thing_types.h"
#include "world/level.h"

Thing* thing_spawned = nullptr;
std::int32_t thing_update_index = 0;

namespace {

bool slot_free(const Thing& t) { return t.active == 0 || t.x == level_free_marker; }

// The first free slot of [i, end), or end. A pool in play is mostly live
// things: the search looks at eight records a step where the machine can.
std::int32_t next_free_plain(const Thing* pool, std::int32_t i, std::int32_t end) {
    while (i < end && !slot_free(pool[i])) ++i;
    return i;
}

#if defined(__x86_64__) || defined(__i386__)
static_assert(offsetof(Thing, active) == 0 && offsetof(Thing, x) == 2 && sizeof(Thing) % 2 == 0,
              "the eight-record search reads each record's first four bytes: active, type and x");
// Each record's first four bytes as a 32-bit lane: free when the active byte
// is 0 or the upper half is the end marker.
__attribute__((target("avx2"))) std::int32_t next_free_avx2(const Thing* pool, std::int32_t i, std::int32_t end) {
    const __m256i active = _mm256_set1_epi32(0xFF), upper = _mm256_set1_epi32(static_cast<int>(0xFFFF0000u));
    const __m256i marker = _mm256_set1_epi32(static_cast<int>(std::uint32_t{static_cast<std::uint16_t>(level_free_marker)} << 16));
    for (; i + 8 <= end; i += 8) {
        const __m256i v = cpu_gather8(pool + i, 0);
        const __m256i free = _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_and_si256(v, active), _mm256_setzero_si256()),
                                             _mm256_cmpeq_epi32(_mm256_and_si256(v, upper), marker));
        if (const unsigned m = cpu_lanes8(free)) return i + std::countr_zero(m);
    }
    return next_free_plain(pool, i, end);
}

#endif

std::int32_t next_free(std::int32_t i, std::int32_t end) {
#if defined(__x86_64__) || defined(__i386__)
    if (cpu_avx2()) return next_free_avx2(thing_pool, i, end);
#endif
    return next_free_plain(thing_pool, i, end);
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
