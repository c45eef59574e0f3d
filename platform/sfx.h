// Sound effects: up to 32 channels playing duplicates of the sounds that the
// "SOUNDFX" table names. The sounds are "WAV" resources the program carries
// (RIFF WAVE, PCM 8 or 16 bits). A sound is positional (its volume and pan
// follow its distance and direction from the centre of the local view, every
// frame), for one player only, or quiet; some sounds loop until stopped.
// Everything here does nothing when the sound device could not be opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/bytes.h"

struct HostSoundBuffer;

constexpr int sfx_count = 189;                // sound ids 0..188
constexpr std::size_t sfx_record_size = 30;   // one stored row of "SOUNDFX"
constexpr std::size_t sfx_name_size = 16;
constexpr std::uint32_t sfx_file_size = sfx_count * sfx_record_size;  // 5670
constexpr int sfx_channel_count = 32;
constexpr std::uint8_t sfx_no_channel = 32;

constexpr std::int32_t sfx_volume_max = 2000;
constexpr std::int32_t sfx_volume_step = 200;

// Sound modes.
constexpr std::uint8_t sfx_mode_positional = 0;
constexpr std::uint8_t sfx_mode_player = 1;
constexpr std::uint8_t sfx_mode_quiet = 2;

struct SoundEffectRecord {
    char name[sfx_name_size];  // a "WAV" resource, "NOFX" (none) or "IGNORE" (none, shared)
    std::uint32_t play_count;
    HostSoundBuffer* buffer;  // made at start-up; the stored value is not used
    std::uint32_t base_frequency;  // 0 in the file: the buffer's own
    std::uint8_t state;            // 1 owns its buffer, 2 a duplicate of an earlier row's or "IGNORE"
    std::uint8_t spare;
};

struct SoundChannel {
    std::int16_t x;
    std::int16_t y;
    HostSoundBuffer* buffer;  // this channel's duplicate of the sound's buffer
    std::uint8_t active;
    std::uint8_t mode;
    std::uint8_t sound_id;
    std::uint8_t looping;
    std::int32_t last_volume;  // last volume computed for a positional sound
};

extern SoundEffectRecord sfx_table[sfx_count];
extern SoundChannel sfx_channels[sfx_channel_count];
extern std::uint8_t sfx_unavailable;  // 1 when the sound device could not be opened
extern std::uint8_t sfx_enabled;      // sound effects switched on
extern std::int32_t sfx_volume;       // 0..2000
extern std::uint8_t sfx_last_channel; // the channel being started, else 32

// ---- the stored forms

// One 30-byte row as it is once the file's inversion is undone. The buffer
// field is written as 0 and not read.
void sfx_record_read(ByteReader& r, SoundEffectRecord& rec);
void sfx_record_write(ByteWriter& w, const SoundEffectRecord& rec);
// The whole "SOUNDFX" file: the rows in order, then every byte but the last
// complemented.
std::vector<std::uint8_t> sfx_table_file(std::span<const SoundEffectRecord> rows);
// Undoes the inversion of the first size bytes in place (all but the last).
void sfx_table_uninvert(std::uint8_t* bytes, std::uint32_t size);

// A RIFF WAVE image: its PCM format and its samples.
struct SfxWave {
    std::uint16_t channels;
    std::uint32_t frequency;
    std::uint16_t bits_per_sample;
    std::span<const std::uint8_t> samples;
};
// Parses a RIFF WAVE image of PCM samples (8 or 16 bits, mono or stereo).
// Every chunk is checked against the image's size; false for anything else.
bool sfx_wave_parse(std::span<const std::uint8_t> image, SfxWave& wave);
// Writes a RIFF WAVE image with a 16-byte "fmt " chunk.
std::vector<std::uint8_t> sfx_wave_write(std::uint16_t channels, std::uint32_t frequency,
                                         std::uint16_t bits_per_sample, std::span<const std::uint8_t> samples);

// ---- the engine

void sfx_init();
void sfx_shutdown();
// 1 when the sound started; *channel (when given) receives its channel or 32.
int sfx_play(std::uint8_t id, std::uint8_t mode, std::int16_t x, std::int16_t y, std::uint8_t player,
             std::uint8_t* channel);
void sfx_stop_all();
void sfx_update_positions();
void sfx_stop_loops_at(int kind, std::int16_t x, std::int16_t y);
void sfx_move_channel(std::uint8_t channel, std::int16_t x, std::int16_t y, std::int32_t value, std::int32_t maximum);
void sfx_stop_channel(std::uint8_t channel);
void sfx_play_click_for(std::uint8_t player);
void sfx_play_error_for(std::uint8_t player);

// The volume as the sound device takes it, in hundredths of a decibel.
std::int32_t sfx_device_volume(std::int32_t volume);

// ---- options

std::int32_t sfx_volume_get();
void sfx_volume_set(std::int32_t v);
void sfx_volume_up();
void sfx_volume_down();
std::uint8_t sfx_enabled_get();
void sfx_enabled_toggle();

// ---- resources

// A static buffer filled with the samples of the "WAV" resource, or null.
HostSoundBuffer* sfx_load_wav(const char* name);
// Restores the buffer and writes the resource's samples into it again; 1 when
// done.
int sfx_refill_wav(HostSoundBuffer* buffer, const char* name);
