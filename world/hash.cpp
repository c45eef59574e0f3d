/*
 * Folds the simulation state into one 64-bit number, so that two runs or two machines with equal
 * worlds get equal values. world_hash walks the state in a fixed order and feeds it to a
 * WorldHash, either value by value as low-byte-first bytes or record by record through the
 * record's own write function. The result depends on that order, so adding, dropping or moving a
 * value changes it, and both sides of a comparison must run the same sequence. Values that belong
 * to one machine are replaced by a constant or skipped before they reach the hash.
 */
#include "world/hash.h"

#include "creatures/building.h"
#include "creatures/building_tick.h"
#include "creatures/lure.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "platform/bytes.h"
#include "platform/sfx.h"
#include "things/missile.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_effect.h"
#include "things/thing_spawners.h"
#include "things/thing_update.h"
#include "world/cloud.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/stats.h"
#include "world/tick.h"
#include "world/tileanim.h"
#include "world/weather.h"

// The byte is xored in before the multiplication, as FNV-1a demands, and the product wraps modulo
// 2^64. No length is mixed in: adding 1, 2 and then 3 gives the same as 1 and then 2, 3. Callers
// add counts or slot numbers where a boundary matters.
void WorldHash::bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        value ^= p[i];
        value *= 0x100000001b3ull;
    }
}

// Splitting by shifts makes the result independent of the host's byte order: 0x1234 goes in as
// 0x34, then 0x12.
void WorldHash::u16(std::uint16_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    bytes(b, 2);
}

void WorldHash::u32(std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    bytes(b, 4);
}

// Codes 345 and 359 both give 340, and 1275 gives 1199, while 360 comes back unchanged. A further
// family that only the local view rewrites must be added here, or equal worlds would hash
// differently.
std::uint16_t world_hash_tile(std::uint16_t code) {
    if (code >= 340 && code <= 359) return 340;
    if (code >= 117 && code <= 119) return 117;
    if (code == 1199 || code == 1274 || code == 1275) return 1199;
    return code;
}

namespace {

// Each record through its stored form, so that no padding is hashed.
template <class Rec, class Write>
void add_record(WorldHash& h, const Rec& r, Write write) {
    ByteWriter w;
    write(w, r);
    h.bytes(w.data().data(), w.size());
}

// A compact array up to its first marked record (at most limit records).
template <class Rec, class IsEnd, class Write>
void add_array(WorldHash& h, const Rec* a, std::uint32_t limit, IsEnd is_end, Write write) {
    // The limit is tested before the record, so a[limit] is never read. A null array or a limit of
    // 0 still adds a count of 0, and the count after the records keeps adjoining arrays apart.
    std::uint32_t n = 0;
    for (; a && n < limit && !is_end(a[n]); ++n) add_record(h, a[n], write);
    h.u32(n);
}

void add_stats(WorldHash& h, const PlayerStats& s) {
    for (auto v : s.start_units_by_class) h.u16(v);
    h.u16(s.start_units);
    for (const auto& row : s.losses)
        for (auto v : row) h.u16(v);
    for (auto v : s.losses_by_causer) h.u16(v);
    h.u16(s.total_losses);
    h.u16(s.units_born);
    h.u16(s.buildings_holding_units);
    for (auto v : s.buildings) h.u16(static_cast<std::uint16_t>(v));
    for (auto v : s.damaged_buildings) h.u16(v);
    for (const auto& row : s.occupied) h.bytes(row.data(), row.size());
    h.u16(s.buildings_lost);
}

}  // namespace

std::uint64_t world_hash() {
    WorldHash h;
    // Two worlds that look alike but have drawn different amounts of random numbers would part
    // later, so the generator's state counts too.
    h.u32(sim_rand_state);
    // The weather's events and strikes and the wind's headings are shared;
    // clouds, precipitation and the visible tile families are not.
    h.i32(weather_intensity);
    h.i32(weather_countdown);
    h.i32(weather_duration);
    h.i32(weather_elapsed);
    h.u16(static_cast<std::uint16_t>(weather_strike_left));
    h.u16(static_cast<std::uint16_t>(weather_strike_top));
    h.u16(static_cast<std::uint16_t>(weather_strike_right));
    h.u16(static_cast<std::uint16_t>(weather_strike_bottom));
    h.u8(weather_strike_team);
    h.u16(static_cast<std::uint16_t>(wind_base_heading));
    for (int c = 0; c < wind_channels; ++c) h.u16(static_cast<std::uint16_t>(wind_heading[c]));
    h.u32(game_tick_count);
    h.u8(game_alt_mode);
    h.u8(building_shake_running);
    h.u32(building_shake_start_tick);

    for (int t = 0; t < unit_team_count; ++t) {
        // The extra row is the end marker behind the last usable unit. Teams past the level's
        // player count get a limit of 0, so their array isn't read and just the zero count goes
        // in.
        const std::uint32_t limit = t < level_player_count ? unit_capacity + 1u : 0u;
        add_array(h, unit_arrays[static_cast<std::size_t>(t)], limit,
                  [](const UnitRecord& u) { return u.x == level_free_marker; }, unit_write);
    }
    add_array(h, building_array, building_array ? static_cast<std::uint32_t>(level_building_capacity) + 1u : 0u,
              [](const Building& b) { return b.cell_x == level_free_marker; },
              [](ByteWriter& w, const Building& b) {
                  // The invention a building works on is its owner's machine's own.
                  Building shared = b;
                  // Set in a copy, so that hashing leaves the real building's work alone.
                  shared.invention = invention_kind_none;
                  building_write(w, shared);
              });
    // Things: the live ones of the used part, with their slots.
    for (std::uint32_t i = 0; thing_pool && i < thing_capacity && thing_pool[i].x != level_free_marker; ++i) {
        // Dead slots before the marker add nothing; the slot number keeps a thing in slot 3
        // distinct from the same thing in slot 5.
        if (!thing_pool[i].active) continue;
        h.u32(i);
        add_record(h, thing_pool[i], thing_write);
    }
    // The pool's level-long values that later passes act on.
    h.u32(static_cast<std::uint32_t>(thing_live_count_last));
    h.u32(static_cast<std::uint32_t>(thing_piece_lost));
    h.u32(static_cast<std::uint32_t>(thing_assembly_cell_last));
    h.u32(thing_bonus_sunk_count);
    h.u32(static_cast<std::uint32_t>(thing_count_type51));
    h.u32(static_cast<std::uint32_t>(thing_count_type52));
    h.u8(thing_blast_owner);
    // Objects with their engine channels left out: a machine without sound
    // keeps none.
    for (std::uint32_t i = 0; object_pool && i < object_max && object_pool[i].x != level_free_marker; ++i) {
        SpecialObject o = object_pool[i];
        o.channel = sfx_no_channel;
        // Inactive objects before the marker are hashed as well, so no slot number is needed to
        // fix their places.
        add_record(h, o, object_write);
    }
    // Things in flight.
    for (std::uint32_t i = 0; i < missile_slot_count; ++i) {
        const Missile& m = missile_slots[i];
        // What a finished flight left in its slot must not make equal worlds differ.
        if (m.free) continue;
        h.u32(i);
        h.u16(static_cast<std::uint16_t>(m.start_x));
        h.u16(static_cast<std::uint16_t>(m.start_y));
        h.u16(static_cast<std::uint16_t>(m.target_x));
        h.u16(static_cast<std::uint16_t>(m.target_y));
        h.u16(static_cast<std::uint16_t>(m.progress));
        h.u8(m.arc);
    }
    add_array(h, feature_array, feature_array ? feature_capacity + 1u : 0u,
              [](const MapFeature& f) { return f.cell_x == level_free_marker; }, feature_write);
    // The active lure points with their rows, and the lure flags.
    for (int i = 0; lure_points && i < lure_points_used; ++i) {
        const LurePoint& l = lure_points[i];
        if (!l.active) continue;
        h.u32(static_cast<std::uint32_t>(i));
        h.u16(static_cast<std::uint16_t>(l.x));
        h.u16(static_cast<std::uint16_t>(l.y));
        h.u16(l.class_mask);
        h.u16(static_cast<std::uint16_t>(l.range_x));
        h.u16(static_cast<std::uint16_t>(l.range_y));
        // Collected in an array field by field, so that the struct's padding and member order
        // don't matter.
        const std::uint8_t small[6] = {l.strength, l.owner_id, l.type, l.active, l.team, l.charges};
        h.bytes(small, sizeof small);
    }
    for (const MapLureFlag& f : map_lure_flags) {
        h.u16(static_cast<std::uint16_t>(f.x));
        h.u16(static_cast<std::uint16_t>(f.y));
        h.bytes(&f.set, 1);
    }
    for (std::uint32_t i = 0; tile_anim_array && i < tile_anim_capacity; ++i)
        if (tile_anim_array[i].state != 0) {
            h.u32(i);
            add_record(h, tile_anim_array[i], tile_anim_write);
        }
    // The research state (slots, pools, stocks, value D) is kept only on the
    // machine of the player who assigns and uses it, so it is left out.

    if (map_cells)
        for (std::uint32_t i = 0; i < map_cell_count; ++i) h.u16(world_hash_tile(map_cells[i]));

    // Runs over all stats_players entries rather than the level's players, so values left over for
    // an absent team count too.
    for (std::size_t p = 0; p < stats_players; ++p) {
        add_stats(h, player_stats[p]);
        h.i32(stats_energy[p]);
        h.i32(stats_value_b[p]);
        h.i32(stats_value_c[p]);
        h.bytes(panel_tool_available[p].data(), panel_tool_available[p].size());
        h.i32(game_team_unit_count[p]);
        h.u8(level_player_present[p]);
    }
    return h.value;
}
