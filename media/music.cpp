/*
 * Keeps the music volume and passes each change on to the MIDI player, so that music_play_tune can
 * set it again after opening a tune.
 */
#include "media/music.h"

#include <algorithm>

#include "media/winmidi.h"

char music_tune_name[16] = "NO CURRENT TUNE";
std::uint8_t music_tune_loop = 0;
std::uint8_t music_on = 0;
std::int32_t music_volume = 500;

int music_volume_get() { return music_volume; }

void music_volume_set(int v) {
    midi_set_volume(v);
    music_volume = v;
}

void music_volume_up() {
    // From 950 a step gives 1000; a value already above the maximum stays.
    if (music_volume < music_volume_max) music_volume = std::min(music_volume + music_volume_step, music_volume_max);
    midi_set_volume(music_volume);
}

void music_volume_down() {
    if (music_volume > 0) music_volume = std::max(music_volume - music_volume_step, 0);
    midi_set_volume(music_volume);
}

int music_on_get() { return music_on; }

void music_stop() { midi_stop(); }
