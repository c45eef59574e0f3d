// The map features of the free data disc: the tiles of every feature and of
// every frame its animation shows, and the levels that put them to use (a
// level of features in the start units' ways, a level of spawners, a timed
// challenge).
#pragma once

#include <vector>

#include "tools/pogdata/disc.h"
#include "tools/pogdata/disc_level.h"

// File numbers of the three levels.
constexpr int disc_features_level = 8;
constexpr int disc_spawners_level = 9;
constexpr int disc_challenge_level = 10;

// Paints the feature tiles (the cells beside the flingers 138..179, the
// features 180..339 and the blocks 1276..1279) into a tile sheet.
void disc_paint_feature_tiles(Bytes& sheet, int graphics_set);
std::vector<DiscLevel> disc_feature_levels();
