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

// The three handler tables, indexed by type, each run with feature_current
// set: a unit touching the feature (unit_current), a direct use, and a
// special object over it (object_current).
using FeatureHandler = void (*)();
extern const std::array<FeatureHandler, feature_type_count> feature_touch_handlers;
extern const std::array<FeatureHandler, feature_type_count> feature_use_handlers;
extern const std::array<FeatureHandler, feature_type_count> feature_object_handlers;

// The first free record below the capacity (null when none).
extern MapFeature* feature_free_slot;
void feature_find_free();
// Stores a feature in the free slot: cell rectangle, type, uses, animation
// and owner; the linked cell becomes -1, -1. 1 stored, 0 when full.
int feature_add(std::int16_t x, std::int16_t y, std::uint8_t w, std::uint8_t h, std::uint8_t type,
                std::uint8_t uses, std::int16_t animation, std::uint8_t param);
// A direct use of the feature at the probe cell on behalf of player; a
// used-up feature is removed.
void feature_apply(std::uint8_t player);
// Starts (or restarts a held) tile animation of the kind given on
// feature_current; 0 when one is already running or none is free.
int feature_start_anim(std::uint8_t kind);
// Steps of the countdown animation after which a used-up trap's cell turns to
// ground.
constexpr std::int16_t feature_countdown_steps = 19;
// Where a unit caught by a type-4 trap is held, from the feature's top-left
// pixel: over the middle of its 2 x 2 cells, where its frames are drawn.
constexpr std::int16_t feature4_unit_dx = 8;
constexpr std::int16_t feature4_unit_dy = 8;
// Damage of a mine's strike on a building beside it.
constexpr std::uint8_t feature_strike_damage = 20;
// A mine of type 2 has gone off: the buildings and hidden blocks around it.
void feature_use_type2();
// Opens the 2 x 2 block of tiles 1276..1279 whose top-left cell is given: a
// portal, or plain ground while a timed challenge of mode 4 counts blocks down.
void feature_open_block(std::int16_t cell_x, std::int16_t cell_y);
// The single-player edition's hit of building_current by a mine's strike on
// behalf of player (its network form queues the building-hit order).
void feature_strike_building_solo(std::uint8_t player);

// Units sent on to another level through portals in this level, and whether
// any was; reset at level start.
constexpr int feature_portal_level_limit = 40;
extern std::uint16_t level_units_sent;
extern std::uint8_t level_unit_sent_on;
void feature_level_reset();

// unit_current touches the feature at the probe cell; with skip non-zero the
// type's position window is not tested.
void feature_enter(std::uint8_t skip_position_test);

// A special object (object_current) at the probe cell: the feature's object
// handler runs, and a used-up feature is removed.
void feature_object_check();
