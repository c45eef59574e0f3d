// Things: every map object that is neither a creature nor a building, in one
// fixed pool per level. The network edition's record carries a serial, a taken
// flag and the type kept while frozen; the single-player record stops after
// the heading.
#pragma once

#include <cstdint>

#include "platform/bytes.h"

#ifndef POG_EDITION_SOLO
#error "POG_EDITION_SOLO must be defined by the build"
#endif

struct Thing {
    std::uint8_t active;       // 1 live, 0 free
    std::uint8_t type;         // 0..90
    std::int16_t x;            // map pixel x of the sprite's top-left; 0x6789 = end of the used part
    std::int16_t y;            // map pixel y
    std::int16_t frame;        // frame in the level's 16 x 16 sprite sheet
    std::uint8_t var;          // per type
    std::uint8_t count;        // per type
    std::uint8_t owner;        // team 0..3, 4 = nobody
    std::uint8_t frame_index;  // position in the type's frame list
    std::int8_t altitude;      // height above the ground
    std::uint8_t param;        // per type
    std::int16_t heading;      // per type
#if !POG_EDITION_SOLO
    std::uint32_t serial;      // from thing_serial_next
    std::uint8_t taken;        // 1 while a hand holds it
    std::uint8_t saved_type;   // type kept while frozen
#endif
};

// Bytes of the stored form (saved games, network copies) of this edition.
constexpr std::uint32_t thing_record_size = POG_EDITION_SOLO ? 16 : 22;
constexpr std::uint8_t thing_type_count = 91;
// Byte offsets of the stored form read by set-up and walks.
constexpr std::uint32_t thing_offset_x = 2;
constexpr std::uint32_t thing_offset_altitude = 12;

void thing_read(ByteReader& r, Thing& t);
void thing_write(ByteWriter& w, const Thing& t);

// The pool of the running level: thing_capacity + 1 records; the extra record
// always keeps the end marker. thing_capacity is also the link value meaning
// "no thing".
extern Thing* thing_pool;
extern std::uint16_t thing_capacity;
extern std::uint32_t thing_serial_next;
extern std::int32_t thing_live_count;
// Ticks left of the showers of falling things (types 51 and 52).
extern std::int32_t thing_count_type51;
extern std::int32_t thing_count_type52;

// The thing being updated or acted on.
extern Thing* thing_current;
// Frees thing_current (its active flag := 0).
void thing_kill_current();
