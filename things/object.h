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

// The array of the running level: object_max + 1 records. Walks stop at the
// first record whose x is the free marker, or after object_max records.
extern SpecialObject* object_pool;
extern std::uint16_t object_max;
extern std::uint32_t object_serial_next;
// Per player, the object the player steers (or none).
extern std::array<SpecialObject*, 4> object_owned;

enum ObjectKind : std::uint8_t {
    object_kind_none = 0,
    object_kind_ground = 1,
    object_kind_flying = 2,
    object_kind_carrier = 3,
    object_kind_converter = 4,
};
constexpr int object_kind_count = 5;

// Flying machine states (the ground mover uses 0 and object_state_destroyed).
constexpr std::uint8_t object_state_ground = 0;
constexpr std::uint8_t object_state_take_off = 1;
constexpr std::uint8_t object_state_flying = 2;
constexpr std::uint8_t object_state_destroyed = 2;
constexpr std::uint8_t object_state_falling = 4;

constexpr std::int16_t object_fuel_full = 20000;
constexpr std::int16_t object_converter_size = 96;
constexpr int object_converter_limit = 10;
constexpr std::int16_t object_cruise_altitude = 54;

// The object being updated or found.
extern SpecialObject* object_current;
// Index of the slot object_find_free last found.
extern std::int32_t object_free_index;
// Size of the box around the own object used when steering.
extern std::int16_t object_steer_box;
// 1 when the last object_create_converter made its area.
extern std::uint8_t object_converter_made;

// Heading of each of the 16 directions of angle_direction_from_delta.
extern const std::array<std::int16_t, 16> angle_direction_headings;
// Frame of each heading sector.
extern const std::array<std::uint8_t, 16> object_sector_frames;
constexpr std::int16_t object_ground_frame_base = 21;
constexpr std::int16_t object_carrier_frame_first = 16;
constexpr std::int16_t object_carrier_frame_last = 20;
constexpr std::int16_t object_converter_frame = 37;
// Per heading sector, five probe points relative to the object's position;
// point 1 is the front.
struct ObjectProbe {
    std::int8_t dx;
    std::int8_t dy;
};
extern const std::array<std::array<ObjectProbe, 5>, 16> object_probe_offsets;
// The eight chain blasts of a destroyed object.
struct ObjectDebris {
    std::int8_t dx;
    std::int8_t dy;
    std::uint8_t delay;
};
extern const std::array<ObjectDebris, 8> object_debris_table;

// True when the slot may be taken.
inline bool object_slot_free(const SpecialObject& o) { return o.active == 0 || o.x == 0x6789; }
// The pool index of an object of object_pool.
std::int32_t object_index(const SpecialObject* o);

// The first free slot within object_max becomes object_current (none: null).
void object_find_free();
// Creators; each returns the object, or null when no slot was free.
SpecialObject* object_create_ground(std::int16_t x, std::int16_t y, std::uint8_t owner);
// The machine, and in a level whose graphics index asks for it its carrier
// in a second slot; both slots must be free.
SpecialObject* object_create_flying(std::int16_t x, std::int16_t y, std::uint8_t owner);
// A 96 x 96 converter area centred on the invention use point.
SpecialObject* object_create_converter(std::uint8_t owner);
// The first active object of the kind, other than except, whose 32 x 32 box
// holds (px, py); null when none. It becomes object_current.
SpecialObject* object_find_at(std::int16_t px, std::int16_t py, std::uint8_t kind, const SpecialObject* except);
// object_current's frame from its heading.
void object_frame_from_heading();
// The eight debris chain blasts around the object.
void object_destroy_effect(const SpecialObject& o);
// Frees a ground mover or flying machine for good: whoever steers it stops,
// its engine stops, and its debris blasts go off.
void object_destroy(SpecialObject& o);
// Ends the steering of every player whose own object o is.
void object_end_steering(const SpecialObject& o);
// The flying machine starts its fall; its driver's steering ends.
void object_start_falling(SpecialObject& o);

// After sound effects are switched back on: every active ground mover and
// flying machine that had an engine channel gets a new one.
void object_restart_sounds();

// 1 when a ground mover's bottom edge lies within the rows, and its left or
// right edge within the columns, of the w x h cell rectangle at cell (cx, cy).
std::uint8_t object_ground_in_rect(std::int16_t cx, std::int16_t cy, std::int16_t w, std::int16_t h);

struct Building;
// A building was hit or collapsed: while its vehicle flag is set, the vehicle
// an invention parked beside it is brought down (at most one).
void object_hit_by_shot(Building* b);
