#include "creatures/unit.h"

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
