/*
 * Plays sound buffers through a software mixer, either on an SDL audio device or, headless,
 * against a virtual clock. A sound is created, filled by writes and given a slot in the voice
 * table by play; the mixer then adds up the voices and the music source, clamps the sum and writes
 * 16-bit stereo. Device output is pulled by SDL's callback on its own thread, so the shared state
 * is guarded by one lock. Headless, calls that depend on playing time first move the voices up to
 * the clock, and calls are logged for tests. The device is shared by effects and music and closes
 * when neither needs it.
 */
#include "host/host_sound.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "host/host.h"
#include "host/host_clock.h"

namespace {

// The sample data of a sound, held through a shared pointer by the original and its duplicates,
// which keep their own position, volume, pan and frequency.
struct SampleBlock {
    std::vector<std::uint8_t> bytes;
    HostSoundFormat format{};
    std::uint32_t frames = 0;  // whole frames in bytes
};

}  // namespace

struct HostSoundBuffer {
    int id = 0;
    bool primary = false;
    // Null for the primary buffer, so code that reads samples has to turn the primary away first.
    std::shared_ptr<SampleBlock> samples;
    std::uint32_t frequency = 0;
    std::int32_t volume = 0;
    std::int32_t pan = 0;
    bool playing = false;
    bool looping = false;
    bool lost = false;
    int voice = -1;              // slot in the voice table while playing
    // The high half is the frame and the low half the fraction: frame 1 and a half is 0x180000000.
    // It counts frames of the source, not of the output.
    std::uint64_t position = 0;  // frames, 32.32 fixed point
    // Derived from volume and pan by update_gains, so that the mixer needs no powers per block.
    // The defaults fit volume 0 and pan 0.
    float gain_left = 1.0f;
    float gain_right = 1.0f;
};

namespace {

// Guards the state below against the audio thread. It is recursive, so a music source, which runs
// with the lock held, can take it again on the same thread.
std::recursive_mutex sound_mutex;
// Whether the sound effects are open. It is separate from sdl_device, which may also be open for
// the music source alone.
bool device_open = false;
SDL_AudioDeviceID sdl_device = 0;
int next_id = 1;
std::vector<HostSoundBuffer*> buffers;  // every live buffer
std::array<HostSoundBuffer*, host_sound_voices> voices{};
std::vector<std::string> call_log;
std::vector<std::string> refusals;
std::vector<float> mix_scratch;
std::uint64_t synced_frames = 0;  // headless: frames the clock has moved the voices by
HostSoundSource music_source = nullptr;

constexpr std::size_t call_log_limit = 1 << 16;

// The headless call log. A call is kept as its format and arguments and written
// out as text only when the log is read: the game's passes make many calls a
// tick and the log is read by tests alone. The log holds at most
// call_log_limit lines: the oldest half goes when it is full. Lines already
// written out (call_log) come before the calls still kept unwritten (pending).
struct LoggedCall {
    const char* format = nullptr;  // a literal: %d, %u and %s conversions only
    std::array<std::intptr_t, 5> args{};
};
std::vector<LoggedCall> pending;

inline std::intptr_t logged_arg(int v) { return v; }
inline std::intptr_t logged_arg(unsigned v) { return static_cast<std::intptr_t>(v); }
// Keeps the pointer, not the text, so a string passed to record has to live until the log is read;
// string literals do.
inline std::intptr_t logged_arg(const char* v) { return reinterpret_cast<std::intptr_t>(v); }

template <typename... Args>
void record(const char* format, Args... args) {
    static_assert(sizeof...(Args) <= 5);
    if (!host_headless()) return;
    // Written lines are the older ones, so they go first. With 10000 lines and 55536 pending
    // calls, the 32768 dropped are the 10000 lines and 22768 pending calls.
    if (call_log.size() + pending.size() >= call_log_limit) {
        const std::size_t drop = call_log_limit / 2;
        const std::size_t from_lines = std::min(drop, call_log.size());
        call_log.erase(call_log.begin(), call_log.begin() + static_cast<std::ptrdiff_t>(from_lines));
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(drop - from_lines));
    }
    pending.push_back(LoggedCall{format, {logged_arg(args)...}});
}

// The line a kept call stands for, as printf would write it.
std::string logged_line(const LoggedCall& call) {
    std::string line;
    std::size_t next = 0;
    for (const char* p = call.format; *p; ++p) {
        if (*p != '%' || !p[1]) {
            line += *p;
            continue;
        }
        const std::intptr_t arg = next < call.args.size() ? call.args[next] : 0;
        // Takes the arguments in order: "play %d%s" with 3 and " loop" gives "play 3 loop". An
        // unknown conversion is copied as it stands and uses up no argument.
        switch (*++p) {
        case 'd': line += std::to_string(static_cast<int>(arg)); ++next; break;
        case 'u': line += std::to_string(static_cast<unsigned>(arg)); ++next; break;
        case 's': line += reinterpret_cast<const char*>(arg); ++next; break;
        default: line += '%'; line += *p; break;
        }
    }
    return line;
}

// Tells whether a test asked for this call to fail, and uses up that request: one entry fails one
// call, and two entries of the same name fail two.
bool refused(const char* call) {
    for (auto it = refusals.begin(); it != refusals.end(); ++it) {
        if (*it == call) {
            refusals.erase(it);
            return true;
        }
    }
    return false;
}

std::unordered_set<const HostSoundBuffer*> live_buffers;  // the same buffers, to look up

// Looks up the address without reading through it, so a handle that was already released can be
// tested. The entry points use it before they touch a buffer's fields.
bool live(const HostSoundBuffer* b) { return b && live_buffers.count(b) != 0; }

// Converts hundredths of a decibel to a factor: 0 gives 1, -600 about 0.5 and -2000 gives 0.1. The
// minimum gives exactly 0, which lets mix_voice skip the sample work.
float db_gain(std::int32_t hundredths) {
    if (hundredths <= host_sound_volume_min) return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// Pan only weakens the far side: a pan of 600 leaves the right at full volume and halves the left,
// on top of the volume.
void update_gains(HostSoundBuffer* b) {
    const float g = db_gain(b->volume);
    b->gain_left = g * (b->pan > 0 ? db_gain(-b->pan) : 1.0f);
    b->gain_right = g * (b->pan < 0 ? db_gain(b->pan) : 1.0f);
}

// Source frames to move per output frame, in 32.32 fixed point. A sound at half the mix rate steps
// by 0x80000000, half a frame. The widening before the shift keeps the upper bits.
std::uint64_t step_of(const HostSoundBuffer* b) {
    return (static_cast<std::uint64_t>(b->frequency) << 32) / host_sound_mix_rate;
}

// Leaves position alone: a stopped sound goes on from there at the next play. Callers that have
// reached the end of a sound set position to 0 first.
void voice_end(HostSoundBuffer* b) {
    if (b->voice >= 0) voices[static_cast<std::size_t>(b->voice)] = nullptr;
    b->voice = -1;
    b->playing = false;
    b->looping = false;
}

// Moves every voice on by frames without producing output.
void advance(std::uint64_t frames) {
    for (HostSoundBuffer* v : voices) {
        if (!v) continue;
        const std::uint64_t total = static_cast<std::uint64_t>(v->samples->frames) << 32;
        // A block smaller than one frame has nothing to play, and total is the divisor of the
        // remainder below.
        if (total == 0) {
            voice_end(v);
            continue;
        }
        const std::uint64_t step = step_of(v);
        // frames x step can exceed 64 bits only after days of audio; split.
        std::uint64_t left = frames;
        while (left > 0 && v->playing) {
            const std::uint64_t n = std::min<std::uint64_t>(left, 1u << 20);
            left -= n;
            v->position += n * step;
            if (v->position >= total) {
                if (v->looping) {
                    // Keeps the overshoot so that a loop stays in time: a loop of 1000 frames at
                    // 900, moved on by 250, lands on 150. A sound that doesn't loop ends and goes
                    // back to 0.
                    v->position %= total;
                } else {
                    v->position = 0;
                    voice_end(v);
                }
            }
        }
    }
}

// Headless: the voices follow the virtual clock.
void sync_clock() {
    if (!host_headless()) return;
    // Worked out from the absolute time, not from the difference since the last call, so the
    // rounding of many small steps does not add up.
    const std::uint64_t target = host_clock_micros() * host_sound_mix_rate / 1000000;
    if (target > synced_frames) advance(target - synced_frames);
    // Also set when the clock has gone back; the voices then stay put and go on from the new time.
    synced_frames = target;
}

inline float sample_at(const SampleBlock& s, std::uint32_t frame, int channel) {
    const std::size_t i = static_cast<std::size_t>(frame) * s.format.channels + static_cast<std::size_t>(channel);
    // 8-bit samples are unsigned around 128. The scaling brings them to the 16-bit range, so 0
    // becomes -32768 and 255 becomes 32512, and both formats mix at equal loudness.
    if (s.format.bits_per_sample == 8) return (static_cast<float>(s.bytes[i]) - 128.0f) * 256.0f;
    // 16-bit samples are stored low byte first; putting them together by hand gives the same value
    // on any machine.
    const std::uint16_t u = static_cast<std::uint16_t>(s.bytes[2 * i] | (s.bytes[2 * i + 1] << 8));
    return static_cast<float>(static_cast<std::int16_t>(u));
}

// Adds one voice into acc at the output rate, blending neighbouring frames. A voice that ends part
// way returns early and leaves the rest of acc as it was.
void mix_voice(HostSoundBuffer* v, float* acc, std::size_t frames) {
    const SampleBlock& s = *v->samples;
    const std::uint32_t total = s.frames;
    if (total == 0) {
        voice_end(v);
        return;
    }
    const std::uint64_t end = static_cast<std::uint64_t>(total) << 32;
    const std::uint64_t step = step_of(v);
    const int right_channel = s.format.channels == 2 ? 1 : 0;
    const float gl = v->gain_left;
    const float gr = v->gain_right;
    // A silent voice skips the samples but still moves on, so it is at the right place when its
    // volume comes back.
    const bool silent = v->lost || (gl == 0.0f && gr == 0.0f);
    std::uint64_t pos = v->position;
    for (std::size_t f = 0; f < frames; ++f) {
        // Tested before the read, so i stays below total. A position that passes the end on a
        // block's last frame is therefore stored as it is, and the voice ends or wraps in the next
        // block.
        if (pos >= end) {
            if (v->looping) {
                pos %= end;
            } else {
                v->position = 0;
                voice_end(v);
                return;
            }
        }
        if (!silent) {
            const auto i = static_cast<std::uint32_t>(pos >> 32);
            const float t = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            std::uint32_t j = i + 1;
            // The last frame has no right neighbour: a loop blends into frame 0 so that the seam
            // doesn't click, and a single sound holds its last value. In between, position 2.25
            // takes three quarters of frame 2 and one quarter of frame 3.
            if (j >= total) j = v->looping ? 0 : i;
            const float l = sample_at(s, i, 0) + (sample_at(s, j, 0) - sample_at(s, i, 0)) * t;
            const float r = right_channel ? sample_at(s, i, 1) + (sample_at(s, j, 1) - sample_at(s, i, 1)) * t : l;
            acc[2 * f] += l * gl;
            acc[2 * f + 1] += r * gr;
        }
        pos += step;
    }
    v->position = pos;
}

// Needs the sound lock. The scratch buffer only grows, so blocks of a steady size allocate nothing
// after the first.
void mix_locked(std::int16_t* out, std::size_t frames) {
    if (mix_scratch.size() < 2 * frames) mix_scratch.resize(2 * frames);
    float* acc = mix_scratch.data();
    std::fill(acc, acc + 2 * frames, 0.0f);
    for (HostSoundBuffer* v : voices)
        if (v) mix_voice(v, acc, frames);
    // The source gets the float sum with the voices already in it, at 16-bit scale and before the
    // clamp, so the limit applies to both together.
    if (music_source) music_source(acc, frames);
    for (std::size_t i = 0; i < 2 * frames; ++i) {
        // A sum that is too loud is held at the limit: 40000 becomes 32767, where a bare
        // conversion to 16 bits could turn it negative.
        const float x = std::clamp(acc[i], -32768.0f, 32767.0f);
        out[i] = static_cast<std::int16_t>(std::lrint(x));
    }
}

// POGGLETS_AUDIO_WAV: what the sdl device plays is also written to that WAV
// file (the header's sizes follow every block, so that a run cut short leaves
// a readable file).
std::atomic<std::uint64_t> device_frames{0};
std::FILE* capture_file = nullptr;
std::uint32_t capture_bytes = 0;

// Writes the 44-byte header with both size fields zero; capture_sizes fills them in at offsets 4
// and 40. The top bytes of the rate fields are fixed at 0, which holds while rate times 4 stays
// below 2^24.
void capture_header() {
    const std::uint32_t rate = host_sound_mix_rate;
    const std::uint8_t h[44] = {
        'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0,
        static_cast<std::uint8_t>(rate), static_cast<std::uint8_t>(rate >> 8), static_cast<std::uint8_t>(rate >> 16), 0,
        static_cast<std::uint8_t>(rate * 4), static_cast<std::uint8_t>((rate * 4) >> 8),
        static_cast<std::uint8_t>((rate * 4) >> 16), 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    std::fwrite(h, 1, sizeof h, capture_file);
}

void capture_sizes() {
    // The RIFF size leaves out its own first 8 bytes: 44 less 8 is 36, so 4096 bytes of sound give
    // 4132.
    const std::uint32_t riff = 36 + capture_bytes;
    const std::uint8_t a[4] = {static_cast<std::uint8_t>(riff), static_cast<std::uint8_t>(riff >> 8),
                               static_cast<std::uint8_t>(riff >> 16), static_cast<std::uint8_t>(riff >> 24)};
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(capture_bytes), static_cast<std::uint8_t>(capture_bytes >> 8),
                               static_cast<std::uint8_t>(capture_bytes >> 16),
                               static_cast<std::uint8_t>(capture_bytes >> 24)};
    std::fseek(capture_file, 4, SEEK_SET);
    std::fwrite(a, 1, 4, capture_file);
    std::fseek(capture_file, 40, SEEK_SET);
    std::fwrite(b, 1, 4, capture_file);
    // Back to the end, because the next block is written from wherever the file position stands.
    std::fseek(capture_file, 0, SEEK_END);
    std::fflush(capture_file);
}

// Runs on SDL's audio thread. A frame is 4 bytes, two channels of 16 bits, so 4096 bytes are 1024
// frames.
void sdl_callback(void*, Uint8* stream, int len) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    mix_locked(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(len) / 4);
    device_frames += static_cast<std::uint64_t>(len) / 4;
    if (capture_file && len > 0) {
        std::fwrite(stream, 1, static_cast<std::size_t>(len), capture_file);
        capture_bytes += static_cast<std::uint32_t>(len);
        capture_sizes();
    }
}

// Puts the buffer in the list and in the lookup set, which must hold the same pointers; destroy
// takes it out of both. Ids start at 1, and host_sound_buffer_id gives 0 for null.
HostSoundBuffer* new_buffer() {
    auto* b = new HostSoundBuffer;
    b->id = next_id++;
    buffers.push_back(b);
    live_buffers.insert(b);
    return b;
}

void destroy(HostSoundBuffer* b) {
    // First clears the voice slot, or the mixer would go on reading the deleted buffer. The
    // samples are freed only when no duplicate holds them any more.
    voice_end(b);
    buffers.erase(std::find(buffers.begin(), buffers.end(), b));
    live_buffers.erase(b);
    delete b;
}

// Writes the low byte first, as WAV files need, whatever the machine's own order.
void put_u16(std::FILE* f, std::uint16_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}
void put_u32(std::FILE* f, std::uint32_t v) {
    put_u16(f, static_cast<std::uint16_t>(v));
    put_u16(f, static_cast<std::uint16_t>(v >> 16));
}

// Said once on standard error; the game then plays without sound.
void no_audio(const char* why) {
    static bool said = false;
    host_log("sound: no audio device: %s", why);
    if (said) return;
    said = true;
    std::fprintf(stderr, "pogglets: no audio device (%s); playing without sound\n", why);
}

// Opens the sdl audio device when it is not open yet (sound lock held).
int open_sdl_device() {
    if (sdl_device != 0) return host_sound_ok;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        no_audio(SDL_GetError());
        return host_sound_no_driver;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(host_sound_mix_rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = sdl_callback;
    SDL_AudioSpec have{};
    // The final 0 allows no changes to the wanted format: SDL converts if the hardware differs, so
    // the callback can count on 16-bit stereo at the mix rate. The device starts paused; playing
    // the primary buffer or setting a source starts it.
    sdl_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sdl_device == 0) {
        no_audio(SDL_GetError());
        // Balances the SDL_InitSubSystem above, since SDL counts these calls.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return host_sound_no_driver;
    }
    // The capture file stays open when the device closes, so a reopened device goes on writing to
    // the same file.
    if (const char* wav = host_setting("AUDIO_WAV"); wav && *wav && !capture_file) {
        capture_file = std::fopen(wav, "wb");
        capture_bytes = 0;
        if (capture_file) capture_header();
        else host_log("sound: cannot write %s", wav);
    }
    return host_sound_ok;
}

// Closes the sdl device once neither the sound effects nor a source use it.
// Called without the sound lock: closing waits for the device's callback.
void close_sdl_device_if_unused() {
    SDL_AudioDeviceID dev = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(sound_mutex);
        if (device_open || music_source) return;
        dev = sdl_device;
        // Cleared under the lock before the device is closed, so another thread can't pause or
        // start a device that is going away.
        sdl_device = 0;
    }
    if (dev != 0) {
        SDL_CloseAudioDevice(dev);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

}  // namespace

// Logged even when already open, in which case it succeeds and changes nothing. On failure
// device_open stays false, so the create calls fail as well.
int host_sound_open() {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    record("open");
    if (device_open) return host_sound_ok;
    if (host_headless()) {
        if (refused("open")) return host_sound_no_driver;
        device_open = true;
        // Starts counting from now, so time that passed before the open does not move the voices.
        synced_frames = host_clock_micros() * host_sound_mix_rate / 1000000;
        return host_sound_ok;
    }
    const int r = open_sdl_device();
    if (r != host_sound_ok) return r;
    device_open = true;
    return host_sound_ok;
}

int host_sound_set_exclusive() {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    record("exclusive");
    if (!device_open || refused("exclusive")) return host_sound_failed;
    return host_sound_ok;
}

// Destroys the buffers still alive, so handles the caller holds are no longer live. The device
// stays open while a music source is set.
void host_sound_close() {
    {
        std::lock_guard<std::recursive_mutex> lock(sound_mutex);
        record("close");
        while (!buffers.empty()) destroy(buffers.back());
        device_open = false;
    }
    close_sdl_device_if_unused();
}

// Needs no lock because the counter is atomic, so a reader never waits for a mix to finish.
std::uint64_t host_sound_device_frames() { return device_frames.load(); }

int host_sound_set_source(HostSoundSource source) {
    {
        std::lock_guard<std::recursive_mutex> lock(sound_mutex);
        if (source && !host_headless()) {
            const int r = open_sdl_device();
            if (r != host_sound_ok) return r;
            // The callback may wake at once, but it waits for the lock held here and so sees the
            // new source. If the device can't be opened, the old source stays.
            SDL_PauseAudioDevice(sdl_device, 0);
        }
        music_source = source;
    }
    if (!source && !host_headless()) close_sdl_device_if_unused();
    return host_sound_ok;
}

bool host_sound_is_open() {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    return device_open;
}

// The primary has no samples and takes no voice. It stands for the device: playing and stopping it
// starts and pauses SDL.
int host_sound_create_primary(HostSoundBuffer** out) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    *out = nullptr;
    if (!device_open || refused("primary")) {
        record("primary failed");
        return host_sound_failed;
    }
    HostSoundBuffer* b = new_buffer();
    b->primary = true;
    b->frequency = host_sound_mix_rate;
    record("primary %d", b->id);
    *out = b;
    return host_sound_ok;
}

int host_sound_create(const HostSoundFormat& format, std::uint32_t size, HostSoundBuffer** out) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    *out = nullptr;
    const bool valid = (format.channels == 1 || format.channels == 2) &&
                       (format.bits_per_sample == 8 || format.bits_per_sample == 16) &&
                       format.frequency >= host_sound_frequency_min && format.frequency <= host_sound_frequency_max &&
                       size > 0 && size <= (64u << 20);
    if (!device_open || !valid || refused("create")) {
        record("create failed %u %u %u %u", format.frequency, format.bits_per_sample, format.channels, size);
        return host_sound_failed;
    }
    HostSoundBuffer* b = new_buffer();
    b->samples = std::make_shared<SampleBlock>();
    b->samples->format = format;
    // Starts as silence, which is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones.
    b->samples->bytes.assign(size, format.bits_per_sample == 8 ? 0x80 : 0);
    // A trailing part of a frame isn't counted: 10 bytes of 16-bit stereo, at 4 bytes a frame,
    // give 2 frames.
    b->samples->frames = size / (format.channels * (format.bits_per_sample / 8u));
    b->frequency = format.frequency;
    record("create %d %u %u %u %u", b->id, format.frequency, format.bits_per_sample, format.channels, size);
    *out = b;
    return host_sound_ok;
}

int host_sound_duplicate(HostSoundBuffer* original, HostSoundBuffer** out) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    *out = nullptr;
    if (!live(original) || original->primary || refused("duplicate")) {
        record("duplicate %d failed", live(original) ? original->id : 0);
        return host_sound_failed;
    }
    HostSoundBuffer* b = new_buffer();
    // Shares the block, not a copy, so a write through either buffer is heard in both. The
    // duplicate starts stopped, at position 0.
    b->samples = original->samples;
    b->frequency = original->frequency;
    b->volume = original->volume;
    b->pan = original->pan;
    // Needed because volume and pan were set directly; a new buffer's gains stand for volume 0 and
    // pan 0.
    update_gains(b);
    record("duplicate %d %d", original->id, b->id);
    *out = b;
    return host_sound_ok;
}

void host_sound_release(HostSoundBuffer* buffer) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    if (!live(buffer)) return;
    record("release %d", buffer->id);
    destroy(buffer);
}

int host_sound_write(HostSoundBuffer* buffer, std::uint32_t offset, const void* data, std::uint32_t size) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    if (!live(buffer) || buffer->primary) return host_sound_failed;
    record("write %d %u %u", buffer->id, offset, size);
    if (buffer->lost) return host_sound_lost;
    std::vector<std::uint8_t>& bytes = buffer->samples->bytes;
    // Compares with the room left instead of adding: offset 10 plus size 0xFFFFFFFF would wrap to
    // 9 in 32 bits and pass, while 90 bytes left in a block of 100 refuse it.
    if (offset > bytes.size() || size > bytes.size() - offset) return host_sound_failed;
    if (size) std::memcpy(bytes.data() + offset, data, size);
    return host_sound_ok;
}

int host_sound_play(HostSoundBuffer* buffer, bool looping) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    // Done before the change, so that time already passed is counted under the old state and the
    // new sound starts at the present moment.
    sync_clock();
    if (!live(buffer)) return host_sound_failed;
    record("play %d%s", buffer->id, looping ? " loop" : "");
    if (buffer->primary) {
        if (refused("play")) return host_sound_failed;
        buffer->playing = true;
        buffer->looping = looping;
        if (sdl_device) SDL_PauseAudioDevice(sdl_device, 0);
        return host_sound_ok;
    }
    // Tested before the refusal, so a lost buffer does not use up a refusal meant for a later
    // play.
    if (buffer->lost) return host_sound_lost;
    if (refused("play")) return host_sound_failed;
    // A buffer that already plays keeps its slot and position, and only looping changes. When no
    // slot is free the call fails and the buffer stays as it was.
    if (buffer->voice < 0) {
        auto free_voice = std::find(voices.begin(), voices.end(), nullptr);
        if (free_voice == voices.end()) return host_sound_failed;
        *free_voice = buffer;
        buffer->voice = static_cast<int>(free_voice - voices.begin());
    }
    buffer->playing = true;
    buffer->looping = looping;
    return host_sound_ok;
}

int host_sound_stop(HostSoundBuffer* buffer) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    sync_clock();
    if (!live(buffer)) return host_sound_failed;
    record("stop %d", buffer->id);
    if (buffer->primary) {
        buffer->playing = false;
        // The music source keeps the device running.
        if (sdl_device && !music_source) SDL_PauseAudioDevice(sdl_device, 1);
        return host_sound_ok;
    }
    voice_end(buffer);
    return host_sound_ok;
}

int host_sound_set_volume(HostSoundBuffer* buffer, std::int32_t volume) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    if (!live(buffer)) return host_sound_failed;
    record("volume %d %d", buffer->id, volume);
    if (volume < host_sound_volume_min || volume > host_sound_volume_max) return host_sound_failed;
    // The gains follow from the volume and pan alone.
    if (buffer->volume == volume) return host_sound_ok;
    buffer->volume = volume;
    update_gains(buffer);
    return host_sound_ok;
}

int host_sound_set_pan(HostSoundBuffer* buffer, std::int32_t pan) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    if (!live(buffer)) return host_sound_failed;
    record("pan %d %d", buffer->id, pan);
    if (pan < host_sound_pan_left || pan > host_sound_pan_right) return host_sound_failed;
    if (buffer->pan == pan) return host_sound_ok;
    buffer->pan = pan;
    update_gains(buffer);
    return host_sound_ok;
}

int host_sound_set_frequency(HostSoundBuffer* buffer, std::uint32_t frequency) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    // The voices must first catch up at the old step; otherwise the new frequency would also apply
    // to time already passed.
    sync_clock();
    if (!live(buffer) || buffer->primary) return host_sound_failed;
    record("frequency %d %u", buffer->id, frequency);
    // Zero means the frequency the sound was created with. The position needs no change because it
    // counts source frames.
    if (frequency == 0) frequency = buffer->samples->format.frequency;
    if (frequency < host_sound_frequency_min || frequency > host_sound_frequency_max) return host_sound_failed;
    buffer->frequency = frequency;
    return host_sound_ok;
}

int host_sound_get_frequency(HostSoundBuffer* buffer, std::uint32_t* frequency) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    if (!live(buffer)) return host_sound_failed;
    record("get frequency %d", buffer->id);
    *frequency = buffer->frequency;
    return host_sound_ok;
}

int host_sound_status(HostSoundBuffer* buffer, std::uint32_t* status) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    // Without this, headless, a sound whose time has run out would still be reported as playing.
    sync_clock();
    *status = 0;
    if (!live(buffer)) return host_sound_failed;
    std::uint32_t s = 0;
    if (buffer->lost) s |= host_sound_was_lost;
    if (buffer->playing) s |= host_sound_playing;
    if (buffer->playing && buffer->looping) s |= host_sound_looping;
    record("status %d %u", buffer->id, s);
    *status = s;
    return host_sound_ok;
}

// Clears the mark only: the samples stay silent until written again, and the sound has to be
// played anew.
int host_sound_restore(HostSoundBuffer* buffer) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    if (!live(buffer)) return host_sound_failed;
    record("restore %d", buffer->id);
    buffer->lost = false;
    return host_sound_ok;
}

// After the catch-up, the mix itself moves the voices on by frames.
void host_sound_mix(std::int16_t* out, std::size_t frames) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    sync_clock();
    mix_locked(out, frames);
}

int host_sound_buffer_id(const HostSoundBuffer* buffer) { return buffer ? buffer->id : 0; }

// Turns the pending calls into text and returns the log itself, not a copy, so later reads,
// trimming and clearing change what the caller sees.
const std::vector<std::string>& host_sound_calls() {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    for (const LoggedCall& call : pending) call_log.push_back(logged_line(call));
    pending.clear();
    return call_log;
}

void host_sound_clear_calls() {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    call_log.clear();
    pending.clear();
}

// Takes the names that refused is asked about: open, exclusive, primary, create, duplicate and
// play. Another name stays in the list without effect.
void host_sound_refuse_next(const char* call) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    refusals.emplace_back(call);
}

void host_sound_lose(HostSoundBuffer* buffer) {
    std::lock_guard<std::recursive_mutex> lock(sound_mutex);
    if (!live(buffer) || buffer->primary) return;
    // Lost memory: what the shared samples held is gone until written again.
    buffer->lost = true;
    // Frees the slot, so the sound stays stopped after a restore. The fill below reaches the
    // duplicates too, as they share the block, while the lost mark is set on this buffer alone.
    voice_end(buffer);
    std::fill(buffer->samples->bytes.begin(), buffer->samples->bytes.end(),
              buffer->samples->format.bits_per_sample == 8 ? 0x80 : 0);
}

bool host_sound_mix_to_wav(const char* path, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * host_sound_mix_rate);
    std::vector<std::int16_t> pcm(2 * frames);
    // Mixes before the file is opened, so the voices have moved on even when the file can't be
    // written.
    host_sound_mix(pcm.data(), frames);
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const auto data_bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    put_u32(f, 36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put_u32(f, 16);
    put_u16(f, 1);
    put_u16(f, 2);
    put_u32(f, host_sound_mix_rate);
    put_u32(f, host_sound_mix_rate * 4);
    put_u16(f, 4);
    put_u16(f, 16);
    std::fwrite("data", 1, 4, f);
    put_u32(f, data_bytes);
    for (std::int16_t s : pcm) put_u16(f, static_cast<std::uint16_t>(s));
    return std::fclose(f) == 0;
}
