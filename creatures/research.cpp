/*
 * Holds the shared invention tables, moves their records to and from byte streams, clears the
 * per-team state and blasts the units in a rectangle. The read and write functions are pairs that
 * go through the fields in the same order, so a change to one needs the same change in the other.
 * The blast takes its area from map_query_rect and its centre from the use point, both of which
 * must be set beforehand.
 */
#include "creatures/research.h"

#include "creatures/unit.h"
#include "creatures/unit_state.h"
#include "world/level.h"
#include "world/map.h"

#include <cstdlib>

std::array<Invention, invention_kind_count> invention_defs{};
std::array<std::uint8_t, invention_kind_count> invention_carry_table{};
std::array<InventionSlot*, 4> invention_slot_lists{};
std::array<std::array<std::uint8_t, invention_kind_count>, 4> invention_listed{};
std::array<std::array<std::uint8_t, invention_kind_count>, 4> invention_stock{};
std::array<std::uint8_t, 4> invention_listed_count{};
std::array<std::int32_t, 4> invention_research_pool{};
std::array<std::uint8_t, 4> invention_last_assigned{};
std::array<std::uint8_t, 4> invention_list_offset{};
std::array<std::uint8_t, 4> invention_pending_31{};
std::array<std::uint8_t, 4> invention_pending_36_38{};
std::array<std::array<std::uint8_t, 8>, 4> invention_bar_enabled{};
std::int16_t invention_use_x = 0;
std::int16_t invention_use_y = 0;

// The fields add up to 18 + 2 + 6 + 4 + 2 = 32 bytes, the record size. They are read singly
// because target_mask starts at 0x1a, which is not a multiple of 4, so the struct in memory need
// not match the record.
void invention_read(ByteReader& r, Invention& inv) {
    r.bytes(inv.label.data(), inv.label.size());
    inv.research_target = r.u16();
    inv.charge_per_use = r.u8();
    inv.follow_up = r.u8();
    inv.footprint_cols_m1 = r.u8();
    inv.footprint_rows_m1 = r.u8();
    inv.placement_class = r.u8();
    inv.initial_stock = r.u8();
    inv.target_mask = r.u32();
    inv.reserved = r.u16();
}

void invention_write(ByteWriter& w, const Invention& inv) {
    w.bytes(inv.label.data(), inv.label.size());
    w.u16(inv.research_target);
    w.u8(inv.charge_per_use);
    w.u8(inv.follow_up);
    w.u8(inv.footprint_cols_m1);
    w.u8(inv.footprint_rows_m1);
    w.u8(inv.placement_class);
    w.u8(inv.initial_stock);
    w.u32(inv.target_mask);
    w.u16(inv.reserved);
}

void invention_slot_read(ByteReader& r, InventionSlot& s) {
    s.state = r.u8();
    s.kind = r.u8();
    s.ready = r.u16();
    s.charge = r.u16();
    s.unused = r.u8();
    s.charge_per_use = r.u8();
    s.target = r.u16();
    s.progress = r.u16();
    for (auto& b : s.reserved) b = r.u8();
}

void invention_slot_write(ByteWriter& w, const InventionSlot& s) {
    w.u8(s.state);
    w.u8(s.kind);
    w.u16(s.ready);
    w.u16(s.charge);
    w.u8(s.unused);
    w.u8(s.charge_per_use);
    w.u16(s.target);
    w.u16(s.progress);
    for (auto b : s.reserved) w.u8(b);
}

void invention_reset_all() {
    for (int t = 0; t < 4; ++t) {
        invention_listed[t].fill(0);
        invention_stock[t].fill(0);
        invention_listed_count[t] = 0;
        invention_research_pool[t] = 0;
        // Kind 0 is valid, so "nothing assigned" needs its own value.
        invention_last_assigned[t] = invention_kind_none;
        invention_list_offset[t] = 0;
        invention_pending_31[t] = 0;
        invention_pending_36_38[t] = 0;
        unit_carry_flag[t] = 0;
        invention_bar_enabled[t].fill(1);
    }
}

void unit_blast_rect(std::uint8_t team) {
    // unit_enter_blasted takes no argument and works on unit_current, so the caller's unit is kept
    // and put back at the end.
    UnitRecord* kept = unit_current;
    for (int t = 0; t < level_player_count && t < unit_team_count; ++t) {
        UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        for (int i = 0; units && i <= unit_capacity && units[i].x != level_free_marker; ++i) {
            UnitRecord& u = units[i];
            // map_unit_in_rect, here in the loop.
            const MapQueryRect& q = map_query_rect;
            const int x = u.x, y = u.y;
            const bool row = y + 15 >= q.y0 && y + 15 <= q.y1;
            // The third case catches a rectangle narrower than the unit: with x = 100 and a span
            // of 105..110, neither 100 nor 115 lies inside, yet they overlap.
            const bool span = (x >= q.x0 && x <= q.x1) || (x + 15 >= q.x0 && x + 15 <= q.x1) || (x <= q.x0 && x + 15 >= q.x1);
            map_query_hit = row && span ? 1 : 0;
            if (!map_query_hit || u.state == 4) continue;
            unit_current = &u;
            unit_enter_blasted();
            // If the unit did not end up in state 4, its causer and countdown stay as they were.
            if (u.state != 4) continue;
            u.causer = team;
            // A unit 40 pixels across and 24 down from the use point waits (40 + 24) / 8 = 8;
            // closer than 8 pixels in sum, it waits 1.
            const int d = (std::abs(u.x - invention_use_x) + std::abs(u.y - invention_use_y)) / 8;
            u.walk_countdown = static_cast<std::int16_t>(d < 1 ? 1 : d);
        }
    }
    unit_current = kept;
}
