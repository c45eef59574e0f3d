// The creature sheets of each graphics set: "LEV%dPLR1" (the local tribe,
// coloured by class) and "LEV%dNME" (every other tribe, coloured by team),
// 16 x 16 frames stacked in a 16-pixel-wide sheet, and the palette entries
// their team-coloured pixels are shifted into.
#pragma once

#include <cstdint>

#include "tools/pogdata/disc.h"

// Source colours of the team-coloured parts (light and dark); the team blit
// adds twice the colour number 0..3, so they land on 234..241.
constexpr int disc_unit_team_light = 234;
constexpr int disc_unit_team_dark = 235;

// A sheet of the frames of every state: the local tribe's (white bodies in a
// class-coloured tunic) or the others' (bodies in the team colour). copies
// stacks the 16 x 3520 sheet that many times.
Bytes disc_unit_sheet(int graphics_set, bool local, int copies);
// Writes the team colours into palette entries 234..241 of a 768-byte
// palette, day or night.
void disc_units_palette(Bytes& palette, int graphics_set, bool night);
// Writes "LEV%dPLR1" and "LEV%dNME" of the set.
void disc_write_unit_sheets(const Disc& disc, int graphics_set);
