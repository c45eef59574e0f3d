// The per-tick pass of the tile animations and the cosmetic water of the view.
#pragma once

void tile_anim_update();
void tile_animate_visible();
