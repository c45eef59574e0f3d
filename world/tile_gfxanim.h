// Block animations of the tile sheet.
#pragma once

void tile_gfxanim_tick();
// The session's buffer, the level's chains and their release.
void tile_gfxanim_alloc();
void tile_gfxanim_load();
void tile_gfxanim_free_records();
