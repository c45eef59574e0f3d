// Random orders of every kind for the network runs, the benchmarks and the
// tests: valid ones aimed at what the running level holds (the sender's own
// creatures and buildings, things on the map, features, objects), and hostile
// ones a peer might send (out-of-range payloads, other players' records,
// kinds past 34). The generator is the caller's own, never the simulation's.
#pragma once

#include <cstdint>
#include <cstring>

#include "creatures/building.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "network/cmd.h"
#include "things/object.h"
#include "things/thing.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/map.h"

namespace orders {

// A xorshift generator: equal seeds give equal sequences, and each call of next moves the state on
// once.
struct Rng {
    std::uint64_t state;
    // The added 1 makes seed 0 start at state 1. A state of 0 would stay 0 under the shifts and
    // xors.
    explicit Rng(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 11);
    }
    // An empty range gives 0 without drawing a number, so callers may pass a count of zero.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    // Both ends are included: in(-40, 40) is -40 + below(81), hence -40 to 40. If hi is below lo
    // the result is lo.
    std::int16_t in(int lo, int hi) { return static_cast<std::int16_t>(lo + below(hi - lo + 1)); }
};

// Counts the records ahead of the first free one and picks among them. The bound is <= because the
// arrays carry one record beyond the capacity. Null means an unknown team, no array or no units.
inline const UnitRecord* some_unit(Rng& r, std::uint8_t team) {
    if (team >= unit_team_count || !unit_arrays[team]) return nullptr;
    int n = 0;
    for (const UnitRecord* u = unit_arrays[team]; n <= unit_capacity && u->x != level_free_marker; ++u) ++n;
    return n ? &unit_arrays[team][r.below(n)] : nullptr;
}

inline const Building* some_building(Rng& r) {
    if (!building_array) return nullptr;
    // The index is tested before the record is read, so a full array ends the count at its
    // capacity.
    int n = 0;
    while (n < level_building_capacity && building_array[n].cell_x != level_free_marker) ++n;
    return n ? &building_array[r.below(n)] : nullptr;
}

inline const Thing* some_thing(Rng& r) {
    if (!thing_pool || !thing_capacity) return nullptr;
    // Active things may lie anywhere in the pool, so slots are drawn at random. After eight misses
    // the result is null, even if a thing is active somewhere.
    for (int tries = 0; tries < 8; ++tries) {
        const Thing& t = thing_pool[r.below(thing_capacity)];
        if (t.active) return &t;
    }
    return nullptr;
}

// Pixel positions run from 0 to size - 1, so a map 320 pixels wide gives 0 to 319. With no map
// loaded the result is 0.
inline std::int16_t map_x(Rng& r) { return r.in(0, map_width_px ? map_width_px - 1 : 0); }
inline std::int16_t map_y(Rng& r) { return r.in(0, map_height_px ? map_height_px - 1 : 0); }

// A valid order of a random kind for player, as the player's interface could
// issue it. Kinds that end the session (33 with "leaves") are not made.
inline Command valid(Rng& r, std::uint8_t player) {
    // Kind 17 is left out. The entries are one byte each, so sizeof below is also their number.
    static constexpr std::uint8_t kinds[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                             18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
    Command c{};
    c.kind = kinds[r.below(static_cast<int>(sizeof kinds))];
    c.player = player;
    // All three are drawn for each order, whatever its kind, and any of them may be null, so the
    // cases need a fallback. How many numbers are drawn depends on the level's contents: a seed
    // repeats its orders only over the same state.
    const UnitRecord* u = some_unit(r, player);
    const Building* b = some_building(r);
    const Thing* t = some_thing(r);
    switch (c.kind) {
    case 0:
        c.set_i16(8, map_x(r));
        c.set_i16(10, map_y(r));
        c.set_u16(12, u ? u->serial : 0);
        c.set_u8(14, static_cast<std::uint8_t>(r.below(invention_kind_count)));
        break;
    case 1:
        // The point lies within 40 pixels of the unit and can fall off the map: from x = 10 it may
        // reach -30.
        c.set_i16(8, u ? static_cast<std::int16_t>(u->x + r.in(-40, 40)) : map_x(r));
        c.set_i16(10, u ? static_cast<std::int16_t>(u->y + r.in(-40, 40)) : map_y(r));
        c.set_u16(12, u ? u->serial : 0);
        c.set_u8(14, static_cast<std::uint8_t>(1 + r.below(2)));
        break;
    case 2:
    case 9:
        c.set_i16(8, map_x(r));
        c.set_i16(10, map_y(r));
        break;
    case 3:
        c.set_i16(8, map_x(r));
        c.set_i16(10, map_y(r));
        c.set_u8(12, static_cast<std::uint8_t>(1 + r.below(2)));
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: {
        // The box is spread around the unit, or around a random point without one. Each side moves
        // out by 0 to 63 pixels, so for x = 100 the left edge is 37 to 100 and the right edge 100
        // to 163, never crossed.
        const std::int16_t x = u ? u->x : map_x(r), y = u ? u->y : map_y(r);
        c.set_i16(8, static_cast<std::int16_t>(x - r.below(64)));
        c.set_i16(10, static_cast<std::int16_t>(y - r.below(64)));
        c.set_i16(12, static_cast<std::int16_t>(x + r.below(64)));
        c.set_i16(14, static_cast<std::int16_t>(y + r.below(64)));
        break;
    }
    case 10:
    case 14:
        if (b) {
            c.set_i16(8, b->cell_x);
            c.set_i16(10, b->cell_y);
            int room = b->capacity;
            for (int k = 0; k < 4; ++k) {
                // Each of the four counts gets at most a quarter of the capacity, so their sum
                // fits: capacity 10 allows 0 to 2 each, 8 together. The two values that follow are
                // drawn separately, and neither exceeds its count.
                const int in = r.below(room / 4 + 1);
                c.set_u8(12 + static_cast<std::size_t>(k), static_cast<std::uint8_t>(in));
                c.set_u8(16 + static_cast<std::size_t>(k), static_cast<std::uint8_t>(r.below(in + 1)));
                c.set_u8(20 + static_cast<std::size_t>(k), static_cast<std::uint8_t>(r.below(in + 1)));
            }
            if (c.kind == 10) c.set_u8(24, static_cast<std::uint8_t>(r.below(11)));
        }
        break;
    case 11:
    case 19:
        c.set_i16(8, b ? b->cell_x : 0);
        c.set_i16(10, b ? b->cell_y : 0);
        c.set_u8(12, static_cast<std::uint8_t>(1 + r.below(2)));
        break;
    case 13:
    case 15:
    case 16:
    case 30:
        if (b) {
            // Kind 30 names the building by its cell, the other three by a pixel one cell further
            // in: cell 5 becomes (5 + 1) * 16 = 96.
            const bool cells = c.kind == 30;
            c.set_i16(8, static_cast<std::int16_t>(cells ? b->cell_x : (b->cell_x + 1) * 16));
            c.set_i16(10, static_cast<std::int16_t>(cells ? b->cell_y : (b->cell_y + 1) * 16));
        }
        if (c.kind == 13) c.set_u8(12, static_cast<std::uint8_t>(1 + r.below(3)));
        // Sets just one of the four bytes from 12 to 15.
        if (c.kind == 15) c.set_u8(12 + static_cast<std::size_t>(r.below(4)), 1);
        if (c.kind == 16) {
            c.set_u8(12, static_cast<std::uint8_t>(r.below(4)));
            c.set_u8(13, static_cast<std::uint8_t>(r.below(5)));
        }
        if (c.kind == 30) {
            c.set_u16(12, static_cast<std::uint16_t>(r.below(3)));
            c.set_u8(14, static_cast<std::uint8_t>(r.below(5)));
            c.set_u8(15, static_cast<std::uint8_t>(r.below(2)));
        }
        break;
    case 18:
        c.set_u16(8, u ? u->serial : 0);
        break;
    case 20:
        c.set_i16(8, map_x(r));
        c.set_i16(10, map_y(r));
        // Without a thing the serial is a random number, which need not match anything on the map.
        c.set_u32(12, t ? t->serial : r.next());
        c.set_u8(16, static_cast<std::uint8_t>(1 + r.below(2)));
        break;
    case 21:
        c.set_i16(8, r.in(0, map_width ? map_width - 1 : 0));
        c.set_i16(10, r.in(0, map_height ? map_height - 1 : 0));
        c.set_u32(12, r.next() & 0xFF);
        c.set_u16(16, r.below(2) ? 1199 : 1219);
        c.set_u8(18, static_cast<std::uint8_t>(1 + r.below(2)));
        break;
    case 22:
        for (int i = 0; i < 4; ++i) c.set_u16(8 + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(r.below(500)));
        break;
    case 23:
    case 24: {
        const MapFeature* f = nullptr;
        if (feature_array && feature_capacity) {
            // One slot is tried; if it is free, f stays null and the order names cell (0, 0).
            const MapFeature& g = feature_array[r.below(static_cast<int>(feature_capacity))];
            if (g.cell_x != level_free_marker) f = &g;
        }
        c.set_i16(8, f ? f->cell_x : 0);
        c.set_i16(10, f ? f->cell_y : 0);
        // The target of kind 23 is in cells, that of kind 24 in pixels.
        if (c.kind == 23) {
            c.set_i16(12, r.in(0, map_width ? map_width - 1 : 0));
            c.set_i16(14, r.in(0, map_height ? map_height - 1 : 0));
        } else {
            c.set_i16(12, map_x(r));
            c.set_i16(14, map_y(r));
        }
        break;
    }
    case 25:
    case 26:
        // The serial comes from whichever slot is drawn, in use or not.
        if (object_pool && object_max) c.set_u32(8, object_pool[r.below(object_max)].serial);
        break;
    case 27:
        c.set_i16(8, map_x(r));
        c.set_i16(10, map_y(r));
        c.set_u32(12, static_cast<std::uint32_t>(r.in(32, 64)));
        break;
    case 29:
        if (b) {
            c.set_i16(8, b->cell_x);
            c.set_i16(10, b->cell_y);
        }
        // One of the four 16-bit fields at 12, 14, 16 and 18 becomes 1.
        c.set_i16(12 + 2 * static_cast<std::size_t>(r.below(4)), 1);
        c.set_u8(20, player);
        break;
    case 31: {
        static const char text[] = "the pogglets are coming over the hill";
        c.set_u8(8, static_cast<std::uint8_t>(r.below(2)));
        c.set_u8(9, static_cast<std::uint8_t>(r.below(5)));
        // The text takes 38 bytes with its terminator, so from is 0 to 22 and the last byte copied
        // is at most 36, the final letter. The 15 characters go out without a terminator.
        const int from = r.below(static_cast<int>(sizeof text) - 15);
        for (int i = 0; i < 15; ++i) c.set_u8(10 + static_cast<std::size_t>(i), static_cast<std::uint8_t>(text[from + i]));
        break;
    }
    case 32:
        c.set_u8(8, static_cast<std::uint8_t>(r.below(2)));
        break;
    case 33:
        c.set_u8(8, static_cast<std::uint8_t>(r.below(2)));
        break;
    case 34:
        c.set_i16(8, map_x(r));
        c.set_i16(10, map_y(r));
        c.set_i16(12, 640);
        c.set_i16(14, 448);
        c.set_i16(16, map_x(r));
        c.set_i16(18, map_y(r));
        c.set_u8(20, static_cast<std::uint8_t>(r.below(18)));
        break;
    default: break;
    }
    return c;
}

// A record with the sender's own player byte and a payload of random bytes:
// the executors must refuse or bound whatever it says. Kind 33 never says
// "leaves" (that is the sender's own right, and ends its game).
inline Command hostile_payload(Rng& r, std::uint8_t player) {
    Command c{};
    c.kind = static_cast<std::uint8_t>(r.below(cmd_kind_count));
    c.player = player;
    // The random fill comes first, because the fixed values below have to overwrite it.
    for (auto& b : c.payload) b = static_cast<std::uint8_t>(r.next());
    // Extreme values where points and counts are read.
    if (r.below(2)) c.set_i16(8, static_cast<std::int16_t>(r.below(2) ? 0x7FFF : -0x8000));
    // Each coordinate has its own draw: half the time it stays random, otherwise it becomes 32767
    // or -32768.
    if (r.below(2)) c.set_i16(10, static_cast<std::int16_t>(r.below(2) ? 0x7FFF : -0x8000));
    if (c.kind == 33) c.set_u8(9, 0);
    // Set after the extremes, so that for kind 17 neither they nor the random fill decide this
    // field.
    if (c.kind == 17) c.set_i16(8, 1);
    return c;
}

}  // namespace orders
