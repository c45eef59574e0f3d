// Tile animations: running rewrites of the tile codes of a cell or a small
// block, one 16-byte record each, and the animation of the water, flickering
// and rising tiles inside the local view.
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

constexpr std::int16_t tile_anim_end_marker = 0x6789;
constexpr std::uint8_t tile_anim_idle = 0;
constexpr std::uint8_t tile_anim_running = 1;
constexpr std::uint8_t tile_anim_held = 2;
constexpr std::uint8_t tile_anim_kind_countdown = 7;

// The record being run or just taken, and its index (-1 with none).
extern TileAnimation* tile_anim_current;
extern std::int32_t tile_anim_current_index;

using TileAnimHandler = void (*)();
// Step handlers by kind; each works on tile_anim_current.
extern const TileAnimHandler tile_anim_handlers[tile_anim_kind_count];

// tile_anim_current := the first record below the capacity that is free or
// unused; none: null and -1.
void tile_anim_find_free();
// Per tick: runs the handler of every running record up to the end marker.
void tile_anim_update();
// Starts a countdown of the given steps at a cell; after it the cell turns to
// random ground. 0 when no record is free.
int tile_anim_start_at(std::int16_t cell_x, std::int16_t cell_y, std::int16_t steps);

// Level set-up: every water cell gets a random phase from the simulation
// generator; the counters of tile_animate_visible start again.
void tile_randomise_water();
// Per tick: water, flickering and rising tiles inside the local view, on the
// cosmetic generator.
void tile_animate_visible();

// Water codes of graphics set 5, by map row and column modulo 10.
extern std::uint16_t tile_water_pattern[10][10];
// Counters of tile_animate_visible.
extern std::int16_t tile_water_counter;
extern std::int16_t tile_special_counter;
extern std::int16_t tile_rise_counter;
extern std::int16_t tile_rise_steps;
extern std::int8_t tile_rise_direction;  // 1 rising, -1 falling

// The frame lists, for tests and the data disc: frame count of a kind (0 for
// the countdown) and the codes of one frame (1, 2 or 4 codes by shape, and the
// extra cell's code, or -1, for kinds 2 and 9).
int tile_anim_frame_count(int kind);
int tile_anim_frame_codes(int kind, int frame, std::uint16_t codes[4], int* extra);
