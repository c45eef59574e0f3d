// Draw list: everything that stands on the map and must overlap correctly,
// rebuilt every frame, sorted and drawn in order.
#pragma once

#include <cstdint>

struct Image;

struct DrawEntry {
    Image* image;                // the sprite sheet, frames stacked vertically
    std::uint16_t source_row;    // first row of the frame in the sheet
    std::int16_t x;              // world position of the top-left corner
    std::int16_t y;
    std::uint16_t tie_break;     // a creature's serial, 0 for things and objects
    std::uint8_t width;          // 16 or 32
    std::uint8_t height;
    std::int8_t depth;           // height above the ground
    std::uint8_t kind;           // blit kind
};
