#include "world/feature.h"

#include <bit>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "creatures/unit.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "world/level.h"

MapFeature* feature_array = nullptr;
std::uint16_t feature_capacity = 0;

void feature_read(ByteReader& r, MapFeature& f) {
    f.cell_x = r.i16();
    f.cell_y = r.i16();
    f.w = r.u8();
    f.h = r.u8();
    f.type = r.u8();
    f.uses = r.u8();
    f.animation = r.i16();
    f.param = r.u8();
    r.skip(1);
    f.linked_cell_x = r.i16();
    f.linked_cell_y = r.i16();
}

void feature_write(ByteWriter& w, const MapFeature& f) {
    w.i16(f.cell_x);
    w.i16(f.cell_y);
    w.u8(f.w);
    w.u8(f.h);
    w.u8(f.type);
    w.u8(f.uses);
    w.i16(f.animation);
    w.u8(f.param);
    w.zeros(1);
    w.i16(f.linked_cell_x);
    w.i16(f.linked_cell_y);
}

FeatureProbe feature_probe{};
MapFeature* feature_current = nullptr;

namespace {

#if defined(__SSE2__)
static_assert(sizeof(MapFeature) == 16 && offsetof(MapFeature, cell_y) == 2 && offsetof(MapFeature, w) == 4 &&
                  offsetof(MapFeature, h) == 5,
              "the eight-record lookup reads the records' heads as 16-bit lanes");
// Records [i, i + 8) at once: bits 0..7 say which of them ends the array or
// holds the cell (x <= cx <= x + w and y <= cy <= y + h, the same compares
// made on 16-bit lanes: x <= cx signed, then cx - x, exact once x <= cx, not
// above w unsigned), bits 8..15 which of them is the end marker.
unsigned feature_stops8(const MapFeature* f, int cx, int cy) {
    __m128i r[8];
    for (int k = 0; k < 8; ++k) r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + k));
    // The heads (x, y, w | h << 8) of the eight records as lanes.
    const __m128i a = _mm_unpacklo_epi16(r[0], r[1]), b = _mm_unpacklo_epi16(r[2], r[3]);
    const __m128i c = _mm_unpacklo_epi16(r[4], r[5]), d = _mm_unpacklo_epi16(r[6], r[7]);
    const __m128i ab_xy = _mm_unpacklo_epi32(a, b), cd_xy = _mm_unpacklo_epi32(c, d);
    const __m128i ab_wh = _mm_unpackhi_epi32(a, b), cd_wh = _mm_unpackhi_epi32(c, d);
    const __m128i x = _mm_unpacklo_epi64(ab_xy, cd_xy), y = _mm_unpackhi_epi64(ab_xy, cd_xy);
    const __m128i wh = _mm_unpacklo_epi64(ab_wh, cd_wh);
    const __m128i w = _mm_and_si128(wh, _mm_set1_epi16(0xFF)), h = _mm_srli_epi16(wh, 8);
    const __m128i vx = _mm_set1_epi16(static_cast<std::int16_t>(cx)), vy = _mm_set1_epi16(static_cast<std::int16_t>(cy));
    const __m128i zero = _mm_setzero_si128();
    const __m128i in_x = _mm_andnot_si128(_mm_cmpgt_epi16(x, vx), _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(vx, x), w), zero));
    const __m128i in_y = _mm_andnot_si128(_mm_cmpgt_epi16(y, vy), _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(vy, y), h), zero));
    const __m128i end = _mm_cmpeq_epi16(x, _mm_set1_epi16(level_free_marker));
    const __m128i stop = _mm_or_si128(_mm_and_si128(in_x, in_y), end);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(stop, end)));
}
#endif

}  // namespace

void feature_find_at() {
    feature_current = nullptr;
    if (!feature_array) return;
    const int cx = feature_probe.cell_x;
    const int cy = feature_probe.cell_y;
    int i = 0;
#if defined(__SSE2__)
    // Eight records at a time: the first of them that ends the array or holds
    // the cell decides, as record by record below.
    for (; i + 8 <= feature_capacity; i += 8) {
        const unsigned bits = feature_stops8(feature_array + i, cx, cy);
        if (!(bits & 0xFF)) continue;
        const int j = std::countr_zero(bits & 0xFF);
        if (!(bits >> (8 + j) & 1)) feature_current = &feature_array[i + j];
        return;
    }
#endif
    for (; i < feature_capacity; ++i) {
        MapFeature& f = feature_array[i];
        if (f.cell_x == level_free_marker) return;
        if (f.cell_x <= cx && cx <= f.cell_x + f.w && f.cell_y <= cy && cy <= f.cell_y + f.h) {
            feature_current = &f;
            return;
        }
    }
}

void feature_delete_current() {
    if (!feature_array || !feature_current) return;
    const std::ptrdiff_t start = feature_current - feature_array;
    if (start < 0 || start >= feature_capacity) return;
    for (std::ptrdiff_t i = start; i < feature_capacity; ++i) {
        feature_array[i] = feature_array[i + 1];
        if (feature_array[i].cell_x == level_free_marker) return;
    }
    feature_array[feature_capacity].cell_x = level_free_marker;
}

void feature_enter(std::uint8_t skip_position_test) {
    FeatureProbe& p = feature_probe;
    p.used_up = 0;
    p.skip_position_test = skip_position_test;
    // Cleared first so that a touch that does nothing never reports the
    // effect of an earlier one.
    p.effect_happened = 0;
    feature_find_at();
    if (!feature_current) return;
    UnitRecord* u = unit_current;
    if (!u) return;
    const int holder = control_cur_player;
    if (holder >= 0 && holder < 4) {
        const HandHeld& h = hand_held[holder];
        // The single-player hand keeps a unit out of every feature whatever its
        // state; the network edition only while it is in the held state 6.
        const bool held = h.kind == hand_kind_creature && static_cast<std::uint16_t>(h.id) == u->serial;
        if (held && (POG_EDITION_SOLO || u->state == 6)) return;
    }
    p.player = u->team;
    if (feature_current->type < feature_type_count) feature_touch_handlers[feature_current->type]();
    if (p.used_up) feature_delete_current();
}

void feature_object_check() {
    feature_probe.used_up = 0;
    feature_find_at();
    if (!feature_current) return;
    if (feature_current->type < feature_type_count) feature_object_handlers[feature_current->type]();
    if (feature_probe.used_up) feature_delete_current();
}

void feature_apply(std::uint8_t player) {
    feature_probe.used_up = 0;
    feature_find_at();
    if (!feature_current) return;
    feature_probe.player = player;
    if (feature_current->type < feature_type_count) feature_use_handlers[feature_current->type]();
    if (feature_probe.used_up) feature_delete_current();
}

MapFeature* feature_free_slot = nullptr;

void feature_find_free() {
    feature_free_slot = nullptr;
    if (!feature_array) return;
    for (int i = 0; i < feature_capacity; ++i) {
        if (feature_array[i].cell_x == level_free_marker) {
            feature_free_slot = &feature_array[i];
            return;
        }
    }
}

int feature_add(std::int16_t x, std::int16_t y, std::uint8_t w, std::uint8_t h, std::uint8_t type,
                std::uint8_t uses, std::int16_t animation, std::uint8_t param) {
    feature_find_free();
    if (!feature_free_slot) return 0;
    MapFeature& f = *feature_free_slot;
    f.cell_x = x;
    f.cell_y = y;
    f.w = w;
    f.h = h;
    f.type = type;
    f.uses = uses;
    f.animation = animation;
    f.param = param;
    // A slot freed by a deletion still holds the link of the record copied
    // into it; a new feature starts unlinked.
    f.linked_cell_x = -1;
    f.linked_cell_y = -1;
    return 1;
}

std::uint16_t level_units_sent = 0;
std::uint8_t level_unit_sent_on = 0;

void feature_level_reset() {
    level_units_sent = 0;
    level_unit_sent_on = 0;
}
