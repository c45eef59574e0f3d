// The overview map's pictures of each graphics set: the colour atlas of every
// zoom ("LEV%dPXC1".."LEV%dPXC5"), made from the set's tiles and sprites, and
// the marker strip "LEV%dSHD".
#pragma once

#include "tools/pogdata/disc.h"

// The pictures the atlas is made from, as the set's files hold them.
struct MinimapSources {
    Bytes tiles;      // 16 x 16 tiles stacked, code by code
    Bytes sprites16;  // 16 x 16 thing frames stacked
    Bytes sprites32;  // 32 x 32 special-object frames stacked
    Bytes creatures;  // 16 x 16 creature frames of the other tribes, stacked
};

// The set's sheets, read back from the files the disc holds.
MinimapSources disc_minimap_sources(const Disc& disc, int graphics_set);
// The atlas of a zoom 1..5: 2400 blocks of zoom x zoom, block c at
// c x zoom x zoom. Team-coloured parts hold 1 (light) and 2 (dark), the values
// the overview recolours per team; building tiles are team-coloured whole.
Bytes disc_minimap_atlas(const MinimapSources& sources, int zoom);
// The 32 frames of 8 x 8 side by side (256 x 8): a pulsing ring in the team
// colours the team blit moves to each team.
Bytes disc_minimap_markers();
// Writes the set's marker strip and its five atlases.
void disc_write_minimap(const Disc& disc, int graphics_set);
// Writes the overview's team colours into a 768-byte level palette whose
// tribe colours are already there: each team's light and dark tribe colour,
// and its copy a fifth darker.
void disc_overview_palette(Bytes& palette);
