// The special objects' and particle bursts' frames on the level sprite sheets.
#pragma once

#include "tools/pogdata/disc.h"

// Draws into a sheet of the given frame size (32 or 16) of graphics set g:
// the 32 x 32 sheet gets the flying machine in 16 headings (frames 0..15),
// the carrier's five frames (16..20), the ground mover in 16 headings
// (21..36) and the converter area (37); the 16 x 16 sheet the six particle
// rows (frames 450..497).
void disc_objects_paint(Bytes& sheet, int size, int g);
