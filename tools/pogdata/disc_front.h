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
// A world's strip of level pictures (144 x 3456), one per slot of the order,
// each labelled with its level number + shown_from.
Bytes disc_level_pictures(int world, int set, const Bytes& order, int shown_from = 0);

// The single-player front end (tools/pogdata/disc_solo_front.cpp): "WINCONV",
// "EXTCONV" (the same with more levels in world 0), the level pictures
// "LV%dMINIS" and "LVEMINIS", and the levels they name.
Bytes disc_solo_level_order(bool extended);
std::vector<int> disc_solo_levels();
void disc_write_solo_front(const Disc& disc);
