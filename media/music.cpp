#include "media/music.h"

#include "media/winmidi.h"

std::uint8_t music_on = 0;
std::int32_t music_volume = 500;

int music_volume_get() { return music_volume; }

// The MIDI player's volume follows once the player exists.
void music_volume_set(int v) { music_volume = v; }

int music_on_get() { return music_on; }

void music_stop() { midi_stop(); }
