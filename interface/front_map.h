// Front end: the level map's buttons and the level order it walks.
#pragma once

#include <array>
#include <cstdint>

constexpr int front_worlds = 5;
constexpr int front_world_slots = 25;
constexpr std::size_t front_level_order_size = front_worlds * front_world_slots;  // 125

// Level-order entries that are no level.
constexpr std::uint8_t front_entry_end = 200;   // the world ends here
constexpr std::uint8_t front_entry_gap = 255;   // an empty place

// The level order: per world its 25 entries, a level number each, 200 where
// the world ends and 255 for an empty place.
extern std::array<std::uint8_t, front_level_order_size> front_level_order;
