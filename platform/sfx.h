// Sound effects: the switches and the volume the options and the settings file
// work on.
#pragma once

#include <cstdint>

// 1 when sound could not be set up; every sound operation then does nothing.
extern std::uint8_t sfx_unavailable;
// 1 while sound effects are switched on.
extern std::uint8_t sfx_enabled;
// Volume 0..2000.
extern std::int32_t sfx_volume;

// The volume (0 when sound is unavailable).
int sfx_volume_get();
// Sets the volume, clamped to 0..2000.
void sfx_volume_set(int v);
int sfx_enabled_get();
void sfx_enabled_toggle();
