// Shores of the disc's maps, tiled by the game's own auto-tiling.
#pragma once

#include <cstdint>
#include <vector>

// Turns every cell marked in water (height x width, row by row) into water
// through the game's terrain_set_water, so that the shores around the water
// are exactly those the game makes. The cells to turn must hold ground or
// shore codes (0..93); other cells keep their codes. The game's map state and
// its generator are left as they were; the draws come from seed.
void disc_autotile_water(std::vector<std::uint16_t>& cells, int width, int height,
                         const std::vector<std::uint8_t>& water, std::uint32_t seed);
