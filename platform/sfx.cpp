#include "platform/sfx.h"

std::uint8_t sfx_unavailable = 0;
std::uint8_t sfx_enabled = 1;
std::int32_t sfx_volume = 2000;

int sfx_volume_get() { return sfx_unavailable ? 0 : sfx_volume; }

void sfx_volume_set(int v) {
    if (v < 0) v = 0;
    if (v > 2000) v = 2000;
    sfx_volume = v;
}

int sfx_enabled_get() { return sfx_enabled; }

// Switching on and off; stopping the channels and restarting the looping
// sounds belong to the channel code.
void sfx_enabled_toggle() { sfx_enabled = sfx_enabled ? 0 : 1; }
