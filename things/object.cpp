#include "things/object.h"

#include "platform/sfx.h"
#include "world/level.h"

SpecialObject* object_pool = nullptr;
std::uint16_t object_max = 0;
std::uint32_t object_serial_next = 0;
std::array<SpecialObject*, 4> object_owned{};

void object_read(ByteReader& r, SpecialObject& o) {
    o.x = r.i16();
    o.y = r.i16();
    o.serial = r.u32();
    o.frame = r.i16();
    r.skip(1);
    o.owner = r.u8();
    o.altitude = r.i8();
    o.state = r.u8();
    r.skip(2);
    o.countdown = r.i16();
    o.converted = r.i16();
    o.box_x2 = r.i16();
    o.box_y2 = r.i16();
    o.trail_x = r.i16();
    o.trail_y = r.i16();
    o.heading = r.i16();
    o.trail_angle = r.i16();
    o.throttle = r.i16();
    o.trail_turn = r.i16();
    o.active = r.u8();
    r.skip(1);
    o.target_heading = r.i16();
    o.turn_rate = r.i16();
    o.kind = r.u8();
    r.skip(1);
    o.carry_x = r.i16();
    o.carry_y = r.i16();
    o.fuel = r.i16();
    o.driver = r.u8();
    o.channel = r.u8();
    o.aim_x = r.i16();
    o.aim_y = r.i16();
    r.skip(8);
}

void object_write(ByteWriter& w, const SpecialObject& o) {
    w.i16(o.x);
    w.i16(o.y);
    w.u32(o.serial);
    w.i16(o.frame);
    w.zeros(1);
    w.u8(o.owner);
    w.i8(o.altitude);
    w.u8(o.state);
    w.zeros(2);
    w.i16(o.countdown);
    w.i16(o.converted);
    w.i16(o.box_x2);
    w.i16(o.box_y2);
    w.i16(o.trail_x);
    w.i16(o.trail_y);
    w.i16(o.heading);
    w.i16(o.trail_angle);
    w.i16(o.throttle);
    w.i16(o.trail_turn);
    w.u8(o.active);
    w.zeros(1);
    w.i16(o.target_heading);
    w.i16(o.turn_rate);
    w.u8(o.kind);
    w.zeros(1);
    w.i16(o.carry_x);
    w.i16(o.carry_y);
    w.i16(o.fuel);
    w.u8(o.driver);
    w.u8(o.channel);
    w.i16(o.aim_x);
    w.i16(o.aim_y);
    w.zeros(8);
}

void object_restart_sounds() {
    if (!object_pool) return;
    for (std::uint32_t i = 0; i < object_max; ++i) {
        SpecialObject& o = object_pool[i];
        if (o.x == 0x6789) break;
        if (!o.active || o.channel == sfx_no_channel) continue;
        if (o.kind == 1)
            sfx_play(static_cast<std::uint8_t>(171 + level_graphics_set), 0, o.x, o.y, 0, &o.channel);
        else if (o.kind == 2)
            sfx_play(static_cast<std::uint8_t>(166 + level_graphics_set), 0, o.x, o.y, 0, &o.channel);
    }
}

std::uint8_t object_ground_in_rect(std::int16_t cx, std::int16_t cy, std::int16_t w, std::int16_t h) {
    if (!object_pool) return 0;
    const int x0 = cx * 16, x1 = (cx + w) * 16 - 1;
    const int y0 = cy * 16, y1 = (cy + h) * 16 - 1;
    for (int i = 0; i < object_max && object_pool[i].x != level_free_marker; ++i) {
        const SpecialObject& o = object_pool[i];
        if (!o.active || o.kind != 1) continue;
        const int bottom = o.y + 31;
        const bool row = bottom >= y0 && bottom <= y1;
        const bool col = (o.x >= x0 && o.x <= x1) || (o.x + 31 >= x0 && o.x + 31 <= x1);
        if (row && col) return 1;
    }
    return 0;
}

// The objects' reaction to a hit building comes with their update.
void object_hit_by_shot(Building*) {}
