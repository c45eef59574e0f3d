// Block animations: at timed moments whole rectangles of tile pictures in the
// level's tile sheet are overwritten with other pictures, so that every cell
// showing those codes changes at once. The map and the simulation are never
// touched, so the steps run on the cosmetic generator.
//
// Pictures are counted in a grid 20 wide, in the tile sheet and in the picture
// buffer alike: the picture below p is p + 20, and picture p is the 256 bytes
// at p x 256.
#pragma once

#include <cstdint>

#include "platform/bytes.h"

// One step of the level's table; the stored form is 15 packed bytes.
struct BlockAnimStep {
    std::uint16_t source;       // picture in the buffer of the top-left picture; 0x6789 ends the table
    std::uint16_t destination;  // tile code of the top-left cell in the tile sheet
    std::uint16_t width;        // pictures per row
    std::uint16_t height;       // rows
    std::uint8_t armed;         // 1 while the step waits to be done
    std::uint8_t random;        // 0: the next wait is the delay; else a random value below it
    std::uint16_t delay;        // ticks
    std::uint16_t countdown;    // ticks left before an armed step is done
    std::int8_t next;           // records from this step to the one it arms when done
};

constexpr std::uint32_t block_anim_step_size = 15;
constexpr std::uint16_t block_anim_end_marker = 0x6789;
constexpr std::uint32_t tile_gfxanim_buffer_size = 270000;
constexpr std::uint32_t tile_gfxanim_sheet_pictures = 1280;
constexpr std::uint32_t tile_picture_bytes = 256;

void block_anim_step_read(ByteReader& r, BlockAnimStep& s);
void block_anim_step_write(ByteWriter& w, const BlockAnimStep& s);

// The picture buffer (system heap, once per session) and whether it exists.
extern std::uint8_t* tile_gfxanim_buffer;
extern std::uint8_t tile_gfxanim_enabled;
// Bytes of the buffer holding the current set's pictures.
extern std::uint32_t tile_gfxanim_loaded;
// The level's steps (pool block), their number, and per step whether its
// rectangles and link lie inside the data: steps that do not are never run.
extern BlockAnimStep* tile_gfxanim_steps;
extern std::uint16_t tile_gfxanim_step_count;
extern std::uint8_t* tile_gfxanim_step_valid;

// Session start and end.
void tile_gfxanim_alloc();
void tile_gfxanim_free();
// Level start: reads "LV%dBAD" into the buffer and "LV%dBATB" as the steps.
void tile_gfxanim_load();
// Level end: frees the steps.
void tile_gfxanim_free_records();
// Takes a step table from its stored bytes (tile_gfxanim_load uses it): reads
// records up to the end record or the end of the bytes and checks each one.
void tile_gfxanim_set_steps(const std::uint8_t* bytes, std::uint32_t size);
// The last call of every game tick.
void tile_gfxanim_tick();
