// The single-player edition's front end: the player is chosen first, the
// level map shows that player's own progress, the end-of-level picture
// follows every level, and there is no results table and nothing to
// synchronise. The machine's functions are those of interface/front.h.
#pragma once

#include <cstdint>

// 1 once the player's progress holds a level among 0..99 completed in this
// edition (state 31): the level map then reads the extended level order
// "EXTCONV" and shows "LVEMINIS" for the world of graphics set 1.
extern std::uint8_t solo_extended_levels;

// The level-order file and world w's level pictures for an order.
const char* solo_level_order_name(std::uint8_t extended);
void solo_map_picture_name(int world, std::uint8_t extended, char* out, int size);
