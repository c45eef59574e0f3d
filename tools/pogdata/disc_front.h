// The front end's data on the disc.
#pragma once

#include <vector>

#include "tools/pogdata/disc.h"

// "WNETCONV": 5 worlds x 25 entries, level numbers, 255 gaps, 200 ends.
Bytes disc_net_level_order();
// The level numbers it names (each with its level, settings and map files).
std::vector<int> disc_net_levels();
void disc_write_front(const Disc& disc);
// The front end's pictures, fonts and palettes (tools/pogdata/disc_front_art.cpp).
void disc_write_front_art(const Disc& disc);
