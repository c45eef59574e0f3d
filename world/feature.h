// Map features: traps, mines, launchers, portals and the like, one 16-byte
// record each over a small cell rectangle.
#pragma once

#include <cstdint>

#include "platform/bytes.h"

struct MapFeature {
    std::int16_t cell_x;         // left cell; 0x6789 = free, end of array
    std::int16_t cell_y;         // top cell
    std::uint8_t w;              // covers cells x..x + w
    std::uint8_t h;              // covers cells y..y + h
    std::uint8_t type;           // 0..20
    std::uint8_t uses;           // uses left
    std::int16_t animation;      // index of its tile animation, -1 none
    std::uint8_t param;          // owner team, 4 = nobody
    std::int16_t linked_cell_x;  // target cell, -1 none
    std::int16_t linked_cell_y;
};

// Stored form: the fields in order, a pad byte after param so that the linked
// cell sits on a word boundary.
constexpr std::uint32_t feature_record_size = 16;
constexpr std::uint8_t feature_type_count = 21;

void feature_read(ByteReader& r, MapFeature& f);
void feature_write(ByteWriter& w, const MapFeature& f);

// The array of the running level: feature_capacity + 1 records.
extern MapFeature* feature_array;
extern std::uint16_t feature_capacity;
