// The 16 x 16 frames of the things on the level sprite sheet "LEV%dSP16".
#pragma once

#include "tools/pogdata/disc.h"

// Draws every thing frame of the graphics set into the 500-frame sheet; the
// frames no thing shows (frame 108 among them) are left empty, apart from
// those other writers draw (building markers 340..343, particles 450..497).
void disc_draw_things(Bytes& sheet, int graphics_set);

struct DiscLevel;
// The first level gets the level's own mines: mine pairs on open ground
// away from the bases.
void disc_place_mines(DiscLevel& level);
