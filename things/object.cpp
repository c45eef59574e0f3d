/*
 * Keeps the pool of special objects: it loads and stores their records, hands out slots, and holds
 * the shared steps by which objects are found, hit and brought down. Creators call
 * object_find_free, which reports through object_current and object_free_index, then wipe the slot
 * and fill in the fields of their kind. Freeing clears active but leaves x alone, so walks that
 * stop at the free marker in x still reach the objects behind a freed slot. Pointers in
 * object_owned tie players to records, so a steered object has to go through object_end_steering
 * when it is lost.
 */
#include "things/object.h"

#include <cstdlib>

#include "creatures/building.h"
#include "creatures/research.h"
#include "interface/control.h"
#include "platform/sfx.h"
#include "things/thing_spawners.h"
#include "world/level.h"
#include "world/map.h"

SpecialObject* object_pool = nullptr;
std::uint16_t object_max = 0;
std::uint32_t object_serial_next = 0;
std::array<SpecialObject*, 4> object_owned{};
SpecialObject* object_current = nullptr;
std::int32_t object_free_index = -1;
std::int16_t object_steer_box = 64;
std::uint8_t object_converter_made = 0;

// Steps of 22.5 degrees cut to whole numbers, starting at 90: entry 1 is 112, and entry 12 wraps
// round to 0.
const std::array<std::int16_t, 16> angle_direction_headings{90,  112, 135, 157, 180, 202, 225, 247,
                                                            270, 292, 315, 337, 0,   22,  45,  67};
// Frames run backwards through the sectors: sector 0 shows frame 4, sector 4 frame 0, and sector 5
// wraps to frame 15.
const std::array<std::uint8_t, 16> object_sector_frames{4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5};

namespace {

constexpr std::array<std::array<std::int8_t, 10>, 16> probe_rows{{
    // dx of points 0..4, then dy of points 0..4
    {26, 31, 25, 6, 7, 12, 16, 26, 10, 24},
    {20, 28, 29, 5, 13, 7, 9, 20, 11, 25},
    {14, 25, 29, 4, 19, 4, 4, 16, 14, 25},
    {10, 22, 29, 28, 0, 5, 3, 12, 17, 24},
    {3, 15, 27, 3, 26, 7, 2, 7, 21, 21},
    {1, 7, 21, 7, 27, 13, 3, 5, 24, 18},
    {2, 5, 17, 13, 27, 17, 6, 5, 25, 14},
    {2, 3, 12, 18, 27, 21, 9, 7, 24, 10},
    {6, 0, 7, 24, 24, 25, 17, 9, 23, 8},
    {10, 3, 4, 26, 18, 27, 22, 13, 20, 9},
    {14, 5, 2, 29, 15, 28, 24, 16, 17, 5},
    {17, 6, 0, 28, 9, 28, 26, 21, 14, 7},
    {26, 15, 4, 27, 3, 28, 28, 28, 9, 9},
    {30, 25, 12, 22, 3, 21, 26, 29, 8, 14},
    {30, 27, 16, 18, 3, 16, 24, 29, 7, 17},
    {28, 30, 22, 12, 4, 15, 21, 7, 8, 21},
}};

// Pairs column i with column i + 5 of each row: point 1 of sector 0 becomes (31, 16).
constexpr std::array<std::array<ObjectProbe, 5>, 16> make_probes() {
    std::array<std::array<ObjectProbe, 5>, 16> t{};
    for (std::size_t s = 0; s < 16; ++s)
        for (std::size_t i = 0; i < 5; ++i) t[s][i] = ObjectProbe{probe_rows[s][i], probe_rows[s][i + 5]};
    return t;
}

// The next serial; the single-player edition stamps none.
void object_stamp(SpecialObject& o) {
#if !POG_EDITION_SOLO
    o.serial = object_serial_next++;
#else
    (void)o;
#endif
}

// A fresh live record in slot o: every field cleared but the position.
void object_clear(SpecialObject& o, std::int16_t x, std::int16_t y) {
    o = SpecialObject{};
    o.x = x;
    o.y = y;
    // Stamped after the wipe, which would otherwise clear the new serial again.
    object_stamp(o);
    o.box_x2 = -1;
    o.box_y2 = -1;
    // Zero would name player 0 as the driver and channel 0 as the engine, so both fields need
    // their own values for none.
    o.driver = object_nobody;
    o.channel = sfx_no_channel;
    o.active = 1;
}

}  // namespace

const std::array<std::array<ObjectProbe, 5>, 16> object_probe_offsets = make_probes();
const std::array<ObjectDebris, 8> object_debris_table{{
    {16, 16, 0}, {20, 14, 0}, {12, 18, 0}, {16, 8, 1}, {8, 16, 1}, {32, 18, 2}, {16, 8, 2}, {28, 22, 3},
}};

// The calls follow the byte offsets of the record, and the skips cover its gaps at 10, 14..15, 37,
// 43 and 56..63. A field added, dropped or moved here shifts everything read after it and needs
// the same change in object_write.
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

// The mirror of object_read, 64 bytes in all. Gaps go out as zeros, so bytes that stood there in a
// loaded record are not carried over.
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

// The upper bound lets object_max itself through, because the array holds one record more than
// object_max.
std::int32_t object_index(const SpecialObject* o) {
    if (!object_pool || !o || o < object_pool || o > object_pool + object_max) return -1;
    return static_cast<std::int32_t>(o - object_pool);
}

// Both results are reset first, so a caller sees null and -1 when the pool is missing or full. The
// slot is not reserved: until the caller sets active, a second search finds the same one.
void object_find_free() {
    object_current = nullptr;
    object_free_index = -1;
    if (!object_pool) return;
    for (std::int32_t i = 0; i < object_max; ++i) {
        if (object_slot_free(object_pool[i])) {
            object_current = &object_pool[i];
            object_free_index = i;
            return;
        }
    }
}

void object_frame_from_heading() {
    SpecialObject* o = object_current;
    if (!o) return;
    angle_sector_input = static_cast<std::int16_t>(o->heading - 90);
    angle_sector_table = angle_sector_bounds.data();
    const int sector = angle_sector();
    o->frame = object_sector_frames[static_cast<std::size_t>(sector)];
    // Flying machines use frames 0..15 and ground movers 21..36; the carrier's 16..20 lie between
    // them.
    if (o->kind == object_kind_ground) o->frame = static_cast<std::int16_t>(o->frame + object_ground_frame_base);
}

SpecialObject* object_create_ground(std::int16_t x, std::int16_t y, std::uint8_t owner) {
    object_find_free();
    SpecialObject* o = object_current;
    if (!o) return nullptr;
    object_clear(*o, x, y);
    o->kind = object_kind_ground;
    o->altitude = -16;
    o->state = 0;
    o->heading = 90;
    o->target_heading = 90;
    // Directly opposite the heading of 90, which is where object_trail_turn wants the trail, so a
    // new mover's trail starts at rest.
    o->trail_angle = 270;
    o->owner = owner;
    object_frame_from_heading();
    return o;
}

SpecialObject* object_create_flying(std::int16_t x, std::int16_t y, std::uint8_t owner) {
    object_find_free();
    SpecialObject* o = object_current;
    if (!o) return nullptr;
    const std::int32_t index = object_free_index;
    // Slot and serial counter are saved because the second search can still fail. Putting both
    // back makes a failed call leave no trace in the pool, the free marker in x included.
    const SpecialObject before = *o;
    const std::uint32_t serial_before = object_serial_next;
    object_clear(*o, x, y);
    o->kind = object_kind_flying;
    // Counts down the updates between a driver getting in and the take-off starting.
    o->countdown = 5;
    o->altitude = 32;
    o->state = object_state_ground;
    o->heading = 90;
    o->target_heading = 90;
    o->trail_angle = 0;
    o->fuel = object_fuel_full;
    o->owner = owner;
    object_frame_from_heading();
    // The second slot: the carrier's, in a level whose graphics index asks
    // for carriers; otherwise it only takes a serial and stays free.
    object_find_free();
    // The machine is already active here, so this search can't return its slot again. It was the
    // first free one, so the carrier always lands at a higher index and is updated after its
    // machine in the same pass.
    SpecialObject* c = object_current;
    if (!c) {
        *o = before;
        object_serial_next = serial_before;
        return nullptr;
    }
    if (level_graphics_index.level_carrier_flag == 1) {
        // Placed where its first update puts it, so that walks see it.
        object_clear(*c, static_cast<std::int16_t>(x - 1), static_cast<std::int16_t>(y - 8));
        c->kind = object_kind_carrier;
        // A carrier has no timer of its own: its countdown holds the pool index of its machine,
        // and object_carrier_update looks the machine up by it.
        c->countdown = static_cast<std::int16_t>(index);
        c->frame = object_carrier_frame_first;
        c->altitude = static_cast<std::int8_t>(o->altitude + 10);
        c->owner = owner;
    } else {
        object_stamp(*c);
    }
    // The second search left object_current on the other slot, or it would still name that one for
    // the caller.
    object_current = o;
    return o;
}

SpecialObject* object_create_converter(std::uint8_t owner) {
    // Cleared before the search, so a full pool leaves 0 here as well as returning null.
    object_converter_made = 0;
    object_find_free();
    SpecialObject* o = object_current;
    if (!o) return nullptr;
    object_clear(*o, static_cast<std::int16_t>(invention_use_x - 48), static_cast<std::int16_t>(invention_use_y - 48));
    o->kind = object_kind_converter;
    o->box_x2 = static_cast<std::int16_t>(o->x + object_converter_size);
    o->box_y2 = static_cast<std::int16_t>(o->y + object_converter_size);
    o->converted = 0;
    o->altitude = 64;
    o->frame = object_converter_frame;
    o->owner = owner;
    object_converter_made = 1;
    return o;
}

// The box is half open: an object at x 100 holds px 100..131. A hit moves object_current, so a
// handler that calls this for its own object must set it back; a miss leaves it as it was.
SpecialObject* object_find_at(std::int16_t px, std::int16_t py, std::uint8_t kind, const SpecialObject* except) {
    if (!object_pool) return nullptr;
    for (std::int32_t i = 0; i < object_max && object_pool[i].x != level_free_marker; ++i) {
        SpecialObject& o = object_pool[i];
        if (!o.active || o.kind != kind || &o == except) continue;
        if (o.x <= px && px < o.x + 32 && o.y <= py && py < o.y + 32) {
            object_current = &o;
            return &o;
        }
    }
    return nullptr;
}

void object_destroy_effect(const SpecialObject& o) {
    for (const ObjectDebris& d : object_debris_table) {
        // The blast point travels in globals, which have to be set anew before each
        // thing_explode_chain call.
        thing_blast_x = static_cast<std::int16_t>(o.x + d.dx);
        thing_blast_y = static_cast<std::int16_t>(o.y + d.dy);
        thing_explode_chain(d.delay, 0, 0, 0);
    }
}

void object_end_steering(const SpecialObject& o) {
    for (std::size_t p = 0; p < object_owned.size(); ++p) {
        if (object_owned[p] != &o) continue;
        PlayerControl& row = control_table[p];
        // Only a player who is steering right now gets the guard set and the cursor reset, but the
        // pointer is dropped either way, so object_owned keeps no link to a lost object.
        if (row.steer_active == 1) {
            row.steer_active = 0;
            row.steer_guard = 1;
            row.cursor = 0;
        }
        object_owned[p] = nullptr;
    }
}

// Steering ends while the record is still live. The blasts can come last because clearing active
// leaves the position they are placed around untouched.
void object_destroy(SpecialObject& o) {
    object_end_steering(o);
    o.active = 0;
    sfx_stop_channel(o.channel);
    o.channel = sfx_no_channel;
    object_destroy_effect(o);
}

void object_start_falling(SpecialObject& o) {
    o.state = object_state_falling;
    // object_flying_update lowers the machine one step each time this runs out, then sets it to 4
    // again.
    o.countdown = 4;
    object_end_steering(o);
}

// State 0 limits this to vehicles that have not taken off or been hit. For a building at cell (10,
// 10) the corner is (160, 160): a flying machine counts near (192, 152), so x 161..223 and y
// 129..183, and a ground mover near (272, 192), so x 241..303 and y 161..223.
void object_hit_by_shot(Building* building) {
    if (!building || !building->vehicle || !object_pool) return;
    Building& b = *building;
    const int bx = b.cell_x * 16, by = b.cell_y * 16;
    // The vehicles an invention parks beside a building (kinds 10 and 18).
    const int fly_x = bx + 32, fly_y = by - 8;
    const int ground_x = bx + 7 * 16, ground_y = by + 2 * 16;
    auto near = [](int x, int y, int px, int py) { return std::abs(x - px) < 32 && std::abs(y - py) < 32; };
    for (std::int32_t i = 0; i < object_max && object_pool[i].x != level_free_marker; ++i) {
        SpecialObject& o = object_pool[i];
        if (!o.active || o.state != 0) continue;
        if (o.kind == object_kind_flying && o.x > bx && o.y + 32 > by && near(o.x, o.y, fly_x, fly_y)) {
            object_start_falling(o);
        } else if (o.kind == object_kind_ground && o.x > bx && o.y > by && near(o.x, o.y, ground_x, ground_y)) {
            // Only marked here; the mover's next object_ground_update plays the sound and calls
            // object_destroy.
            o.state = object_state_destroyed;
        } else {
            continue;
        }
        // Cleared only once a vehicle was found, so with none in place the flag stays set for the
        // next hit.
        b.vehicle = 0;
        return;
    }
}

void object_restart_sounds() {
    if (!object_pool) return;
    for (std::uint32_t i = 0; i < object_max; ++i) {
        SpecialObject& o = object_pool[i];
        if (o.x == 0x6789) break;
        // An object without a channel was silent before and stays so; its own update starts the
        // engine when it is due.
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
