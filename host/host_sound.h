// Sound output: a primary buffer and static sample buffers played by a 32-voice
// software mixer.
//
// A static buffer holds PCM samples (8-bit unsigned or 16-bit signed, mono or
// stereo, any rate). Duplicates share their original's samples but play, stop
// and take volume, pan and frequency on their own. Volume and pan are in
// hundredths of a decibel: volume 0 is full level and -10000 silence; a pan
// above 0 attenuates the left side by that much, below 0 the right side.
//
// Backends: sdl mixes into the audio device on the device's callback;
// headless opens no device, records every call in order (host_sound_calls) and
// mixes on demand (host_sound_mix) or as the virtual clock moves, so that
// sounds end in step with the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct HostSoundBuffer;

// Results.
constexpr int host_sound_ok = 0;
constexpr int host_sound_failed = 1;     // bad argument, no device, no voice free
constexpr int host_sound_lost = 2;       // the buffer's memory was lost; restore it
constexpr int host_sound_no_driver = 3;  // no audio device can be opened

// Status flags (host_sound_status).
constexpr std::uint32_t host_sound_playing = 0x1;
constexpr std::uint32_t host_sound_was_lost = 0x2;
constexpr std::uint32_t host_sound_looping = 0x4;

// Volume and pan limits.
constexpr std::int32_t host_sound_volume_min = -10000;
constexpr std::int32_t host_sound_volume_max = 0;
constexpr std::int32_t host_sound_pan_left = -10000;
constexpr std::int32_t host_sound_pan_right = 10000;

// Frequency limits of a static buffer.
constexpr std::uint32_t host_sound_frequency_min = 100;
constexpr std::uint32_t host_sound_frequency_max = 100000;

// The voices the mixer plays at once (the primary buffer takes none).
constexpr int host_sound_voices = 32;

// The rate the mixer produces, stereo 16-bit.
constexpr std::uint32_t host_sound_mix_rate = 44100;

struct HostSoundFormat {
    std::uint16_t channels;         // 1 or 2
    std::uint32_t frequency;        // samples per second
    std::uint16_t bits_per_sample;  // 8 or 16
};

// Opens the sound device. host_sound_no_driver when none can be opened.
int host_sound_open();
// Asks for the device for this program alone (always granted here).
int host_sound_set_exclusive();
// Stops every voice, releases every buffer and closes the device.
void host_sound_close();
bool host_sound_is_open();

// The primary buffer: what the device plays; playing it (looping) starts the
// device.
int host_sound_create_primary(HostSoundBuffer** out);
// A static buffer of size bytes of samples in the given format, silent.
int host_sound_create(const HostSoundFormat& format, std::uint32_t size, HostSoundBuffer** out);
// A new buffer that shares the samples of original.
int host_sound_duplicate(HostSoundBuffer* original, HostSoundBuffer** out);
// Releases a buffer (a playing one stops). Shared samples live on while any
// buffer uses them.
void host_sound_release(HostSoundBuffer* buffer);

// Copies size bytes into the buffer's samples from offset on (the buffer's
// lock, copy and unlock in one).
int host_sound_write(HostSoundBuffer* buffer, std::uint32_t offset, const void* data, std::uint32_t size);

int host_sound_play(HostSoundBuffer* buffer, bool looping);
// Stops a buffer where it is; play starts it again from there.
int host_sound_stop(HostSoundBuffer* buffer);
int host_sound_set_volume(HostSoundBuffer* buffer, std::int32_t volume);
int host_sound_set_pan(HostSoundBuffer* buffer, std::int32_t pan);
int host_sound_set_frequency(HostSoundBuffer* buffer, std::uint32_t frequency);
int host_sound_get_frequency(HostSoundBuffer* buffer, std::uint32_t* frequency);
int host_sound_status(HostSoundBuffer* buffer, std::uint32_t* status);
// Makes a lost buffer usable again; its samples must be written anew.
int host_sound_restore(HostSoundBuffer* buffer);

// Mixes the next frames frames of every playing voice into out (interleaved
// stereo, 2 x frames samples) at host_sound_mix_rate, advancing the voices.
// The sdl backend's device callback runs this; tests and benchmarks call it.
void host_sound_mix(std::int16_t* out, std::size_t frames);

// A source mixed beside the voices (the music synthesizer): adds frames
// interleaved stereo frames into acc, in 16-bit range. It runs with the sound
// lock held, on the device's thread with the sdl backend. While a source is
// set the sdl backend keeps the audio device open and running, whether or not
// the sound effects have it open. Null removes it. host_sound_no_driver when
// no device can be opened for it.
using HostSoundSource = void (*)(float* acc, std::size_t frames);
int host_sound_set_source(HostSoundSource source);
// Frames the sdl device has been given since the program started: the clock
// of what is heard (the music's sequencer follows it).
std::uint64_t host_sound_device_frames();

// The buffer's number in the call log (1 for the first buffer created).
int host_sound_buffer_id(const HostSoundBuffer* buffer);

// ---- headless backend: call log and fault injection (tests) ----

// Every call so far, in order, one line each, e.g. "create 3 22050 16 1 4410",
// "duplicate 3 4", "volume 4 -32", "pan 4 1000", "play 4 loop", "stop 4",
// "frequency 4 11025", "status 4 1", "restore 4", "write 3 0 4410",
// "release 4". The log keeps the newest 65,536 lines at most: when full, its
// oldest half goes.
const std::vector<std::string>& host_sound_calls();
void host_sound_clear_calls();
// Makes the next call named call ("open", "exclusive", "primary", "play",
// "create", "duplicate") fail.
void host_sound_refuse_next(const char* call);
// Marks a buffer's memory lost, as when another program takes the device.
void host_sound_lose(HostSoundBuffer* buffer);
// Mixes seconds of audio into a 16-bit stereo WAV file. False when it cannot
// be written.
bool host_sound_mix_to_wav(const char* path, double seconds);
