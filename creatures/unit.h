// Unit records: one 32-byte record per pogglet, one array per team. The level
// file stores its start units in the same form.
#pragma once

#include <array>
#include <cstdint>

#include "platform/bytes.h"

struct UnitRecord {
    std::int16_t x;               // +0x00 map pixel x of the 16 x 16 box; 0x6789 = free, end of array
    std::int16_t y;               // +0x02 map pixel y of the box
    std::uint16_t serial;         // +0x04 from unit_serial_next
    std::uint16_t link;           // +0x06 bits 0-14 linked thing (thing_capacity = none), bit 15 pick-up pending
    std::uint8_t frame;           // +0x08 sprite frame in the team's sheet
    std::uint8_t facing;          // +0x09 0 up, 1 right, 2 down, 3 left
    std::int16_t target_x;        // +0x0a ordered-move target x (-1 none); state work value
    std::int8_t altitude;         // +0x0c 16 on the ground, -64 while held by a hand
    std::uint8_t state;           // +0x0d 0..50
    std::uint8_t team;            // +0x0e 0..3
    std::uint8_t class_byte;      // +0x0f 0x40 + class (0 breeder, 1 builder, 2 soldier, 3 scientist)
    std::int16_t walk_countdown;  // +0x10 steps left in the current walk; state work value
    std::int16_t target_y;        // +0x12 ordered-move target y (-1 none); state work value
    std::int16_t counter;         // +0x14 idle steps, lie time, per-state counter
    std::int16_t anim_step;       // +0x16 index into the state's frame sequence; research / search counter
    std::uint8_t causer;          // +0x18 team credited when the unit dies (4 = nobody)
    std::uint8_t gait;            // +0x19 4 = walking, else running; side or direction in some states
    std::int16_t cooldown;        // +0x1a soldier cooldown; flight work value; carried invention kind
    std::int8_t health;           // +0x1c full value 10
    std::uint8_t shift_period;    // +0x1d low 7 bits: steps between sideways shifts; bit 7 kept
    std::int8_t shift_sign;       // +0x1e sign of the sideways shift; flight parameter
    std::uint8_t shift_steps;     // +0x1f steps since the last shift; hops left while hopping
};

constexpr std::uint32_t unit_record_size = 32;
constexpr std::uint16_t unit_pickup_pending = 0x8000;
constexpr std::uint16_t unit_link_mask = 0x7FFF;
constexpr int unit_team_count = 4;
constexpr std::uint8_t unit_state_count = 51;
constexpr std::uint8_t unit_class_count = 4;
constexpr std::uint8_t unit_class_high = 0x40;

inline std::uint8_t unit_class_of(const UnitRecord& u) { return u.class_byte & 0x0F; }

void unit_read(ByteReader& r, UnitRecord& u);
void unit_write(ByteWriter& w, const UnitRecord& u);

// One array per team, (unit_capacity + 1) records, compact, ended by the
// first record whose x is the free marker.
extern std::array<UnitRecord*, unit_team_count> unit_arrays;
// Maximum units per team (LevelSettings 0x208) of the running level.
extern std::uint16_t unit_capacity;
extern std::uint16_t unit_serial_next;
extern std::array<std::int32_t, unit_team_count> game_team_unit_count;
// Per team: 1 while a pogglet of the team carries an invention to its use point.
extern std::array<std::uint8_t, unit_team_count> unit_carry_flag;

// The unit being updated or acted on (none: null).
extern UnitRecord* unit_current;
// Set by a state handler when unit_current dies; the tick then removes it.
extern std::uint8_t unit_dying;
// Deletes unit_current from its team array: its linked thing is freed and the
// following records, end marker included, move down by one.
void unit_remove_current();
