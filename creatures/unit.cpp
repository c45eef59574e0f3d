/*
 * Holds the per-team unit arrays, converts records to and from their stored byte form and deletes
 * the current unit. Reader and writer handle the fields in record order, so both must change
 * together or stored units are misread. Deletion keeps an array compact, since scans of it stop at
 * the first free marker.
 */
#include "creatures/unit.h"

#include <cstring>
#include <type_traits>

#include "creatures/unit_index.h"
#include "things/thing.h"

namespace {
constexpr std::int16_t unit_free_marker = 0x6789;
static_assert(std::is_trivially_copyable_v<UnitRecord>, "a removal moves the records that follow as bytes");
}

std::array<UnitRecord*, unit_team_count> unit_arrays{};
std::uint16_t unit_capacity = 0;
std::uint16_t unit_serial_next = 0;
std::array<std::int32_t, unit_team_count> game_team_unit_count{};
std::array<std::uint8_t, unit_team_count> unit_carry_flag{};
UnitRecord* unit_current = nullptr;

void unit_read(ByteReader& r, UnitRecord& u) {
    u.x = r.i16();
    u.y = r.i16();
    u.serial = r.u16();
    u.link = r.u16();
    u.frame = r.u8();
    u.facing = r.u8();
    u.target_x = r.i16();
    u.altitude = r.i8();
    u.state = r.u8();
    u.team = r.u8();
    u.class_byte = r.u8();
    u.walk_countdown = r.i16();
    u.target_y = r.i16();
    u.counter = r.i16();
    u.anim_step = r.i16();
    u.causer = r.u8();
    u.gait = r.u8();
    u.cooldown = r.i16();
    u.health = r.i8();
    u.shift_period = r.u8();
    u.shift_sign = r.i8();
    u.shift_steps = r.u8();
}

void unit_write(ByteWriter& w, const UnitRecord& u) {
    w.i16(u.x);
    w.i16(u.y);
    w.u16(u.serial);
    w.u16(u.link);
    w.u8(u.frame);
    w.u8(u.facing);
    w.i16(u.target_x);
    w.i8(u.altitude);
    w.u8(u.state);
    w.u8(u.team);
    w.u8(u.class_byte);
    w.i16(u.walk_countdown);
    w.i16(u.target_y);
    w.i16(u.counter);
    w.i16(u.anim_step);
    w.u8(u.causer);
    w.u8(u.gait);
    w.i16(u.cooldown);
    w.i8(u.health);
    w.u8(u.shift_period);
    w.i8(u.shift_sign);
    w.u8(u.shift_steps);
}

std::uint8_t unit_dying = 0;

// The array is found by the record's address, not by its team field. Afterwards unit_current keeps
// that address, where the following record now lies, so a loop over the array would skip a unit if
// it stepped on.
void unit_remove_current() {
    UnitRecord* u = unit_current;
    if (!u) return;
    for (UnitRecord* units : unit_arrays) {
        if (!units || u < units || u > units + unit_capacity) continue;
        // Must come before the move, while the record still describes the leaving unit.
        unit_index_removed(*u);
        const std::uint16_t link = u->link & unit_link_mask;
        if (link != thing_capacity && link < thing_capacity && thing_pool) thing_pool[link].active = 0;
        // The following records move down one place, up to and including
        // the end marker (or the last record when none ends the array
        // before it), in one move once the end is found.
        UnitRecord* const last = units + unit_capacity;
        UnitRecord* end = u + 1;
        while (end < last && end->x != unit_free_marker) ++end;
        // With the unit at index 2 and the marker at 5, three records move: 3, 4 and 5 become 2, 3
        // and 4.
        std::memmove(static_cast<void*>(u), u + 1, static_cast<std::size_t>(end - u) * sizeof(UnitRecord));
        return;
    }
}
