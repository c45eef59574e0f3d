#include "media/music_play.h"

// Not built yet: the tunes come with the MIDI player.
void music_play_tune(const char*, int) {}
