// The building screen: the building each player has open on it, and the
// occupant tokens it shows.
#pragma once

#include <array>
#include <cstdint>

struct Building;

// Per player, the building shown on the player's building screen (null while
// closed).
extern std::array<Building*, 4> bscreen_building;

// With flag 1, a free token of the local screen becomes a token of the class.
void bscreen_token_add(std::uint8_t unit_class, std::uint8_t flag);
