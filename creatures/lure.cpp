/*
 * Keeps a fixed table of map points that pull units towards them and picks, for one unit, the
 * point with the strongest pull. A row is claimed by setting active and released by clearing it.
 * The choice filters the active rows by the unit's state and team, weighs those left by distance
 * and compares the weights two at a time. Weighing goes through the shared map query and direction
 * globals and overwrites what they held. The rows must come from the pool before lures are added;
 * without them adding, removing and choosing do nothing.
 */
#include "creatures/lure.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "creatures/unit.h"
#include "platform/pool.h"
#include "things/thing.h"
#include "world/level.h"
#include "world/map.h"

LurePoint* lure_points = nullptr;
MapLureFlag map_lure_flags[4] = {};

std::uint16_t lure_class_mask(std::uint8_t state) {
    switch (state) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 8;
    // States 28 and 50 share one bit, so a type-2 lure with class mask 16 acts on both, while type
    // 1's mask 15 covers states 0 to 3.
    case 28:
    case 50: return 16;
    default: return 0;
    }
}

void lure_init_all() {
    lure_points = pool_alloc_array<LurePoint>(lure_point_rows);
    // All 33 rows are marked, but lure_add stops at 32, so the last one keeps its marker.
    for (int i = 0; i < lure_point_rows; ++i) {
        lure_points[i].x = level_free_marker;
        lure_points[i].active = 0;
    }
}

void lure_free_all() { pool_free(&lure_points); }

LurePoint* lure_add(int type, int x, int y, int team, int owner) {
    if (!lure_points || type < 0 || type >= lure_type_count) return nullptr;
    for (int i = 0; i < lure_points_used; ++i) {
        LurePoint& l = lure_points[i];
        // The lowest released row is reused first. The row index matters later: of two equal
        // nonzero weights the lower row wins.
        if (l.active) continue;
        const LureType& k = lure_types[static_cast<std::size_t>(type)];
        l.x = static_cast<std::int16_t>(x);
        l.y = static_cast<std::int16_t>(y);
        l.class_mask = k.class_mask;
        l.strength = k.strength;
        l.owner_id = static_cast<std::uint8_t>(owner);
        l.range_x = k.range_x;
        l.range_y = k.range_y;
        l.type = static_cast<std::uint8_t>(type);
        l.active = 1;
        l.team = static_cast<std::uint8_t>(team);
        l.charges = k.charges;
        return &l;
    }
    return nullptr;
}

int lure_remove(int type, int x, int y, int team, int owner) {
    if (!lure_points) return 0;
    for (int i = 0; i < lure_points_used; ++i) {
        LurePoint& l = lure_points[i];
        if (l.active && l.type == type && l.x == x && l.y == y && l.team == team && l.owner_id == owner) {
            l.active = 0;
            return 1;
        }
    }
    return 0;
}

// A negative weight is the bare strength of an everywhere lure, so when a is negative it is
// multiplied by d before being compared. With a = -5 and b = 1080 at d = 40, 200 is below 1080 and
// b wins; with b = 180 at d = 140, 700 is not below 180 and a stays.
std::int32_t lure_weight_better(std::int32_t a, std::int32_t b, std::int32_t d) {
    if (a < 0 && b < 0) return a < b ? a : b;
    if (a < 0) return std::abs(a) * d < b ? b : a;
    if (b < 0) return a * d < std::abs(b) ? b : a;
    return a > b ? a : b;
}

std::int32_t lure_weight_for_unit(const LurePoint& l, const UnitRecord& unit, std::int32_t* distance) {
    if (distance) *distance = 0;
    if (!l.active || (l.team != 4 && l.team != unit.team) || !(lure_class_mask(unit.state) & l.class_mask)) return 0;
    const bool everywhere = l.range_x == 0 && l.range_y == 0;
    if (!everywhere) {
        map_query_rect.x0 = static_cast<std::int16_t>(l.x - l.range_x);
        map_query_rect.y0 = static_cast<std::int16_t>(l.y - l.range_y);
        map_query_rect.x1 = static_cast<std::int16_t>(l.x + l.range_x);
        map_query_rect.y1 = static_cast<std::int16_t>(l.y + l.range_y);
        map_unit_in_rect(unit);
        if (!map_query_hit) return 0;
    }
    map_dir_from_x = unit.x;
    map_dir_from_y = unit.y;
    map_dir_to_x = l.x;
    map_dir_to_y = l.y;
    map_direction_between();
    const std::int32_t d = std::abs(map_dir_major_delta);
    if (distance) *distance = d;
    // The minus sign marks a weight that has no distance in it yet; lure_weight_better brings it
    // in.
    if (everywhere) return -static_cast<std::int32_t>(l.strength);
    // The pull fades to 0 at the longer half-width: a type-2 lure 40 pixels away gives (240 - 40)
    // * 9 = 1800.
    return (std::max<std::int32_t>(l.range_x, l.range_y) - d) * static_cast<std::int32_t>(l.strength);
}

namespace {

// The result has one bit per row in a 32-bit word, and the vector path reads exactly 32 rows.
static_assert(lure_points_used == 32);

// Bit i set: row i is active. Most rows of a level stand unused, so the
// choice below visits only the active ones, in row order.
std::uint32_t active_rows() {
    std::uint32_t bits = 0;
#if defined(__SSE2__)
    static_assert(sizeof(LurePoint) == 16 && offsetof(LurePoint, active) == 13);
    // Four rows: their last four bytes (type, active, team, charges) side by
    // side, all but the active byte cleared.
    const auto* rows = reinterpret_cast<const __m128i*>(lure_points);
    // In a little-endian word, offset 13 is the second of the last four bytes, hence 0xFF00.
    const __m128i active_byte = _mm_set1_epi32(0xFF00);
    const auto four = [rows, active_byte](int i) {
        const __m128i r01 = _mm_unpackhi_epi32(_mm_loadu_si128(rows + i), _mm_loadu_si128(rows + i + 1));
        const __m128i r23 = _mm_unpackhi_epi32(_mm_loadu_si128(rows + i + 2), _mm_loadu_si128(rows + i + 3));
        return _mm_and_si128(_mm_unpackhi_epi64(r01, r23), active_byte);
    };
    // Sixteen rows: those words packed to a byte each, in row order (the
    // packs saturate, so a byte is 0 only where the active byte is), then a
    // bit per row whose byte is not 0.
    const auto sixteen = [four](int i) {
        // An active of 1 is the word 0x0100, which becomes 256 and then saturates to 127. A pack
        // that cut off the high bits would turn it into 0.
        const __m128i b = _mm_packs_epi16(_mm_packs_epi32(four(i), four(i + 4)), _mm_packs_epi32(four(i + 8), four(i + 12)));
        return ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_setzero_si128()))) & 0xFFFFu;
    };
    bits = sixteen(0) | sixteen(16) << 16;
#else
    for (int i = 0; i < lure_points_used; ++i)
        if (lure_points[i].active) bits |= 1u << i;
#endif
    return bits;
}

}  // namespace

LurePoint* lure_best_for_unit(const UnitRecord& unit) {
    if (!lure_points) return nullptr;
    LurePoint* best = nullptr;
    std::int32_t best_weight = 0;
    // Weighing a row changes no row: the active ones are known before.
    const std::uint16_t mask = lure_class_mask(unit.state);
    if (!mask) return nullptr;  // no lure acts on a unit in this state
    const std::uint32_t candidates = active_rows();
    // rows & (rows - 1) clears the lowest set bit, so binary 1010 visits row 1 and then row 3.
    for (std::uint32_t rows = candidates; rows != 0; rows &= rows - 1) {
        LurePoint& l = lure_points[std::countr_zero(rows)];
        std::int32_t d = 0;
        // Tested here too because lure_weight_for_unit returns 0 for such a lure without touching
        // map_query_hit. A hit left from an earlier row would then make it look like a lure inside
        // its box with weight 0.
        if ((l.team != 4 && l.team != unit.team) || !(mask & l.class_mask)) continue;
        const std::int32_t weight = lure_weight_for_unit(l, unit, &d);
        // Outside its box (a weight of 0 inside the box still counts).
        if (weight == 0 && !map_query_hit && !(l.range_x == 0 && l.range_y == 0)) continue;
        // While best_weight is 0 the next candidate replaces the best whatever its weight.
        if (best_weight == 0 || lure_weight_better(best_weight, weight, d) != best_weight) {
            best = &l;
            best_weight = weight;
        }
    }
    return best;
}

// Bait and lure must agree exactly in owner and position, so a bait that has moved loses its lure,
// and without a thing pool all type-1 lures go.
void lure_validate_all() {
    if (!lure_points) return;
    // Validating a row changes no other row: the active ones are known before.
    for (std::uint32_t rows = active_rows(); rows != 0; rows &= rows - 1) {
        LurePoint& l = lure_points[std::countr_zero(rows)];
        if (l.type != 1) continue;
        bool found = false;
        for (std::uint32_t k = 0; thing_pool && k < thing_capacity && thing_pool[k].x != level_free_marker; ++k) {
            const Thing& t = thing_pool[k];
            if (t.active && t.type == 45 && t.owner == l.owner_id && t.x == l.x && t.y == l.y) {
                found = true;
                break;
            }
        }
        if (!found) l.active = 0;
    }
}

void lure_flag_move(int player, std::int16_t x, std::int16_t y) {
    if (player < 0 || player >= 4) return;
    map_lure_flag_sound(static_cast<std::uint8_t>(player), x, y);
    MapLureFlag& flag = map_lure_flags[player];
    // The flag still holds the old point here, which lure_remove needs for its exact match.
    // Removing first also frees a row for the new lure when all 32 are in use.
    if (flag.set) lure_remove(0, flag.x, flag.y, player, player);
    flag.x = x;
    flag.y = y;
    flag.set = 1;
    lure_add(0, x, y, player, player);
}
