// Music control: the remembered tune, the music switch and the music volume
// over the MIDI player.
#pragma once

#include <cstdint>

// Name of the last tune asked for (at most 15 characters) and its loop flag.
extern char music_tune_name[16];
extern std::uint8_t music_tune_loop;
// Music switched on: 1 at start exactly when the MIDI player started, then as
// the settings file gives it.
extern std::uint8_t music_on;
extern std::int32_t music_volume;          // 0..music_volume_max, 500 at start
constexpr std::int32_t music_volume_max = 1000;
constexpr std::int32_t music_volume_step = 100;

int music_volume_get();
// Takes the value as it is.
void music_volume_set(int v);
// One step up or down, within 0..music_volume_max.
void music_volume_up();
void music_volume_down();
int music_on_get();
// Stops the tune (the remembered tune stays).
void music_stop();
