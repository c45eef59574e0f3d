// Map features: traps, mines, launchers, portals and the like, one 16-byte
// record each over a small cell rectangle.
#pragma once

#include <array>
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

// The shared in/out block of a feature lookup.
struct FeatureProbe {
    std::int16_t cell_x = 0;
    std::int16_t cell_y = 0;
    std::uint16_t tile = 0;
    std::int16_t point_x = 0;  // feature point, set by the handlers
    std::int16_t point_y = 0;
    std::int16_t sub_x = 0;  // 0..15
    std::int16_t sub_y = 0;
    std::uint8_t player = 0;  // the team on whose behalf the feature acts
    std::uint8_t used_up = 0;
    std::uint8_t skip_position_test = 0;
    std::uint8_t effect_happened = 0;
};
extern FeatureProbe feature_probe;
// The feature the last lookup found (null when none).
extern MapFeature* feature_current;

// feature_current := the first feature whose rectangle (edges inclusive)
// holds the probe cell, looking at no more than feature_capacity records.
void feature_find_at();
// Removes feature_current: the following records, end marker included, move
// down one place.
void feature_delete_current();

// What a unit touching a feature of each type does; run with unit_current and
// feature_current set.
using FeatureHandler = void (*)();
extern const std::array<FeatureHandler, feature_type_count> feature_touch_handlers;

// unit_current touches the feature at the probe cell; with skip non-zero the
// type's position window is not tested.
void feature_enter(std::uint8_t skip_position_test);

// A special object (object_current) at the probe cell: the feature's object
// handler runs, and a used-up feature is removed.
void feature_object_check();
