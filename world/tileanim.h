// Tile animations: running rewrites of the tile codes of a cell or a small
// block, one 16-byte record each.
#pragma once

#include <cstdint>

#include "platform/bytes.h"

struct TileAnimation {
    std::int16_t cell_x;        // left cell; 0x6789 in a record never used
    std::int16_t cell_y;        // top cell
    std::uint8_t kind;          // 0..10
    std::uint8_t state;         // 0 free, 1 running, 2 held
    std::int16_t frame;         // index into the kind's frame list, or steps left
    std::uint8_t after_state;   // state taken after the last frame
    std::uint8_t w;             // block extent, inclusive
    std::uint8_t h;
};

// Stored form: the fields in order, then five reserved bytes.
constexpr std::uint32_t tile_anim_record_size = 16;
constexpr std::uint8_t tile_anim_kind_count = 11;

void tile_anim_read(ByteReader& r, TileAnimation& a);
void tile_anim_write(ByteWriter& w, const TileAnimation& a);

// The array of the running level: tile_anim_capacity + 1 records.
extern TileAnimation* tile_anim_array;
extern std::uint16_t tile_anim_capacity;

// Takes the array from the pool (LevelSettings 0x202 + 1 records), every
// record marked and free.
void tile_anim_alloc(std::uint16_t capacity);
void tile_anim_free();
