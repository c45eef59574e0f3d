// Block animations of the tile sheet.
#pragma once

void tile_gfxanim_tick();
