// Special moving objects: ground movers, flying machines, their carriers and
// converter areas. The stored form is 64 bytes with reserved gaps.
#pragma once

#include <array>
#include <cstdint>

#include "platform/bytes.h"

struct SpecialObject {
    std::int16_t x;               // 0  map pixel x of the 32 x 32 box; 0x6789 = end of the used part
    std::int16_t y;               // 2
    std::uint32_t serial;         // 4  from object_serial_next
    std::int16_t frame;           // 8
    std::uint8_t owner;           // 11 team 0..3, 4 = nobody
    std::int8_t altitude;         // 12
    std::uint8_t state;           // 13
    std::int16_t countdown;       // 16
    std::int16_t converted;       // 18
    std::int16_t box_x2;          // 20
    std::int16_t box_y2;          // 22
    std::int16_t trail_x;         // 24
    std::int16_t trail_y;         // 26
    std::int16_t heading;         // 28 degrees 0..359
    std::int16_t trail_angle;     // 30
    std::int16_t throttle;        // 32 0..90
    std::int16_t trail_turn;      // 34
    std::uint8_t active;          // 36 1 live, 0 free
    std::int16_t target_heading;  // 38
    std::int16_t turn_rate;       // 40
    std::uint8_t kind;            // 42 1 ground mover, 2 flying machine, 3 carrier, 4 converter area
    std::int16_t carry_x;         // 44
    std::int16_t carry_y;         // 46
    std::int16_t fuel;            // 48
    std::uint8_t driver;          // 50 player steering it, 4 = nobody
    std::uint8_t channel;         // 51 engine sound channel, 32 = none
    std::int16_t aim_x;           // 52
    std::int16_t aim_y;           // 54
};

constexpr std::uint32_t object_record_size = 64;
constexpr std::uint8_t object_nobody = 4;

void object_read(ByteReader& r, SpecialObject& o);
void object_write(ByteWriter& w, const SpecialObject& o);

// The array of the running level: object_max + 1 records.
extern SpecialObject* object_pool;
extern std::uint16_t object_max;
extern std::uint32_t object_serial_next;
// Per player, the object the player steers (or none).
extern std::array<SpecialObject*, 4> object_owned;

// After sound effects are switched back on: every active ground mover and
// flying machine that had an engine channel gets a new one.
void object_restart_sounds();

// 1 when a ground mover's bottom edge lies within the rows, and its left or
// right edge within the columns, of the w x h cell rectangle at cell (cx, cy).
std::uint8_t object_ground_in_rect(std::int16_t cx, std::int16_t cy, std::int16_t w, std::int16_t h);

struct Building;
// A building was hit or collapsed: while its vehicle flag is set, the special
// objects over it are brought down.
void object_hit_by_shot(Building* b);
