/*
 * Plays buffers of timed MIDI events through FluidSynth. host_midi_stream_out queues a prepared
 * buffer, play_due walks its events up to a given stream time, emit passes each message on, and
 * deliver runs the callbacks left waiting. With an audio device each stream has its own thread,
 * timed by the frames the device has taken; headless, headless_pump does the same work on
 * whichever thread moves the virtual clock or makes a call, and messages also go to a log. Where
 * locks nest, the stream's lock comes before the log's or the synthesizer's, and callbacks run
 * with the stream's lock released.
 */
#include "host/host_midi.h"

#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "host/host.h"
#include "host/host_clock.h"
#include "host/host_sound.h"

namespace {

// ---------------------------------------------------------------- synthesizer

struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
};

std::mutex synth_mutex;  // guards making the synthesizer and the render state
Synth* synth_made = nullptr;
// Also set after a failure, so a missing soundfont is looked for and logged only once.
bool synth_tried = false;
std::vector<float> render_left, render_right;

// Headless rendering: audio rendered in step with the virtual clock, waiting
// to be mixed.
std::deque<float> render_fifo;  // interleaved stereo
// Position on the virtual timeline, in frames since clock zero, up to which audio has been
// rendered; later rendering starts here.
std::uint64_t rendered_frames = 0;
constexpr std::size_t render_fifo_limit = 2 * 30 * host_sound_mix_rate;

void fluid_to_log(int level, const char* message, void*) {
    if (level <= FLUID_WARN) host_log("midi: fluidsynth: %s", message);
}

std::string soundfont_path() {
    if (const char* v = host_setting("SOUNDFONT"); v && *v) return v;
    for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                          "/usr/share/soundfonts/default.sf2"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

// The synthesizer, made on first use; null when none can be made (logged once).
Synth* synth_get_locked() {
    if (synth_tried) return synth_made;
    synth_tried = true;
    const std::string font = soundfont_path();
    if (font.empty()) {
        host_log("midi: no General MIDI soundfont found; music off");
        return nullptr;
    }
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, fluid_to_log, nullptr);
    auto* s = new Synth;
    s->settings = new_fluid_settings();
    // The rates must agree because synth_render_locked adds the frames to the mix without
    // resampling. FluidSynth takes these settings when the synthesizer is made, so they come
    // before new_fluid_synth.
    fluid_settings_setnum(s->settings, "synth.sample-rate", host_sound_mix_rate);
    fluid_settings_setnum(s->settings, "synth.gain", 0.5);
    fluid_settings_setint(s->settings, "synth.cpu-cores", 1);
    s->synth = s->settings ? new_fluid_synth(s->settings) : nullptr;
    if (!s->synth || fluid_synth_sfload(s->synth, font.c_str(), 1) == FLUID_FAILED) {
        host_log("midi: cannot load the soundfont %s; music off", font.c_str());
        if (s->synth) delete_fluid_synth(s->synth);
        if (s->settings) delete_fluid_settings(s->settings);
        delete s;
        return nullptr;
    }
    host_log("midi: synthesizer with %s", font.c_str());
    synth_made = s;
    return s;
}

Synth* synth_get() {
    std::lock_guard<std::mutex> lock(synth_mutex);
    return synth_get_locked();
}

// Unpacks a message with the status in the lowest byte: 0x643C90 is a note-on for channel 0, key
// 0x3C (60), velocity 0x64 (100).
void synth_send(fluid_synth_t* s, std::uint32_t msg) {
    const int status = static_cast<int>(msg & 0xFF);
    const int d1 = static_cast<int>((msg >> 8) & 0x7F);
    const int d2 = static_cast<int>((msg >> 16) & 0x7F);
    const int ch = status & 0x0F;
    switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(s, ch, d1); break;
        case 0x90:
            // By the MIDI standard a note-on with velocity 0 ends the note.
            if (d2) fluid_synth_noteon(s, ch, d1, d2);
            else fluid_synth_noteoff(s, ch, d1);
            break;
        case 0xA0: fluid_synth_key_pressure(s, ch, d1, d2); break;
        case 0xB0: fluid_synth_cc(s, ch, d1, d2); break;
        case 0xC0: fluid_synth_program_change(s, ch, d1); break;
        case 0xD0: fluid_synth_channel_pressure(s, ch, d1); break;
        // The bend has 14 bits, low seven first: d1 = 0 and d2 = 64 give 8192, the centre.
        case 0xE0: fluid_synth_pitch_bend(s, ch, d1 | (d2 << 7)); break;
        default: break;  // system messages play as nothing
    }
}

// Renders frames into acc (render lock held).
void synth_render_locked(Synth* s, float* acc, std::size_t frames) {
    constexpr std::size_t chunk = 1024;
    if (render_left.size() < chunk) {
        render_left.resize(chunk);
        render_right.resize(chunk);
    }
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(chunk, frames - done);
        fluid_synth_write_float(s->synth, static_cast<int>(n), render_left.data(), 0, 1, render_right.data(), 0, 1);
        for (std::size_t i = 0; i < n; ++i) {
            // Added, not stored, since acc may already hold other sound. The synthesizer's range
            // of about -1 to 1 is scaled to that of 16-bit samples.
            acc[2 * (done + i)] += render_left[i] * 32767.0f;
            acc[2 * (done + i) + 1] += render_right[i] * 32767.0f;
        }
        done += n;
    }
}

// The mixer's source with the sdl backend: the synthesizer as it plays.
void sdl_source(float* acc, std::size_t frames) {
    std::lock_guard<std::mutex> lock(synth_mutex);
    if (synth_made) synth_render_locked(synth_made, acc, frames);
}

// Headless rendering: the synthesizer's output up to the virtual time
// micros goes into the waiting audio (render lock held).
void render_until_locked(std::uint64_t micros) {
    if (!synth_made) return;
    // Counted from clock zero each time, so rounding down does not add up over many calls.
    const std::uint64_t target = micros * host_sound_mix_rate / 1000000;
    if (target <= rendered_frames) return;
    std::vector<float> block(2 * static_cast<std::size_t>(std::min<std::uint64_t>(target - rendered_frames, 1 << 22)),
                             0.0f);
    const std::size_t frames = block.size() / 2;
    synth_render_locked(synth_made, block.data(), frames);
    rendered_frames += frames;
    render_fifo.insert(render_fifo.end(), block.begin(), block.end());
    // The oldest audio goes when nothing mixes it. The limit and the size are both even, so left
    // and right stay paired.
    if (render_fifo.size() > render_fifo_limit)
        render_fifo.erase(render_fifo.begin(),
                          render_fifo.begin() + static_cast<std::ptrdiff_t>(render_fifo.size() - render_fifo_limit));
}

// The mixer's source headless: the rendered audio, then (when the mixer asks
// for more than the clock has reached) the synthesizer straight on.
void headless_source(float* acc, std::size_t frames) {
    std::lock_guard<std::mutex> lock(synth_mutex);
    std::size_t f = 0;
    for (; f < frames && render_fifo.size() >= 2; ++f) {
        acc[2 * f] += render_fifo.front();
        render_fifo.pop_front();
        acc[2 * f + 1] += render_fifo.front();
        render_fifo.pop_front();
    }
    if (f < frames && synth_made) {
        synth_render_locked(synth_made, acc + 2 * f, frames - f);
        // Counts these frames as well, so that render_until_locked does not render the same
        // stretch of time again.
        rendered_frames += frames - f;
    }
}

bool render_source_set = false;  // headless: the rendered audio is mixed

bool headless_render_on() {
    const char* v = host_setting("MIDI_RENDER");
    return v && std::strcmp(v, "1") == 0;
}

// ---------------------------------------------------------------- event log

std::mutex log_mutex;
std::vector<HostMidiEvent> event_log;
bool refuse_open = false;
constexpr std::size_t event_log_limit = 1 << 16;

void record(std::uint64_t micros, std::uint32_t message) {
    std::lock_guard<std::mutex> lock(log_mutex);
    if (event_log.size() >= event_log_limit)
        event_log.erase(event_log.begin(), event_log.begin() + event_log_limit / 2);
    event_log.push_back({micros, message});
}

// A callback waiting for deliver. offset matters for position messages only; a close message has
// no header.
struct Pending {
    std::uint32_t msg;
    HostMidiHeader* header;
    std::uint32_t offset;
};

// Builds the value byte by byte, lowest first, so it works at any alignment and byte order: the
// bytes 60 00 00 00 (hex) give 96.
std::uint32_t read_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

// One open stream: its queue of buffers, its place in them and its clock. m guards the playing
// state; callback, instance and headless are set before the stream is registered and stay as they
// are. Queued headers belong to the caller, who must keep them and their data alive until they are
// handed back as done.
struct HostMidiStream {
    HostMidiCallback callback = nullptr;
    std::uintptr_t instance = 0;
    bool headless = true;

    std::mutex m;
    std::deque<HostMidiHeader*> queue;
    std::deque<Pending> pending;  // callbacks to run, in order
    std::uint32_t offset = 0;     // byte offset of the next event in queue.front()
    std::uint32_t division = 96;
    std::uint32_t tempo = 500000;
    std::uint64_t last_scaled = 0;  // time of the last event played, microseconds x division
    std::uint64_t stream_us = 0;    // stream time at base (headless) or at run_start (sdl)
    bool running = false;

    // headless: the virtual time that stream_us stands at
    std::uint64_t base_clock = 0;
    bool delivering = false;

    // sdl: the sequencer thread
    std::uint64_t run_start_device = 0;  // device time at the restart
    std::thread thread;
    std::condition_variable cv;
    bool quit = false;
};

namespace {

std::mutex registry_mutex;
std::vector<HostMidiStream*> streams;
bool exit_hook_set = false;

// Compares the pointer without following it, so null and closed handles are simply not found.
bool live(HostMidiStream* s) {
    std::lock_guard<std::mutex> lock(registry_mutex);
    return s && std::find(streams.begin(), streams.end(), s) != streams.end();
}

// Sends one message at once. Headless, the audio is first rendered up to at, so the message is
// heard from its own time on; the log gets it even without a synthesizer. Tempo messages do not
// reach the synthesizer, since play_due has already applied them. With an audio device at is
// unused.
void emit(HostMidiStream* s, std::uint64_t at, std::uint32_t message) {
    if (s->headless) {
        record(at, message);
        std::lock_guard<std::mutex> lock(synth_mutex);
        if (synth_made && !(message & host_midi_event_tempo)) {
            render_until_locked(at);
            synth_send(synth_made->synth, message);
        }
        return;
    }
    if (message & host_midi_event_tempo) return;
    std::lock_guard<std::mutex> lock(synth_mutex);
    if (synth_made) synth_send(synth_made->synth, message);
}

// The clock of what is heard: the frames the audio device has been given.
// Following it rather than the wall clock keeps the notes in step with the
// audio whatever the device's own pace.
std::uint64_t device_micros() { return host_sound_device_frames() * 1000000 / host_sound_mix_rate; }

// Stream time now (sdl; stream lock held).
std::uint64_t sdl_stream_now(const HostMidiStream* s) {
    if (!s->running) return s->stream_us;
    const std::uint64_t now = device_micros();
    return s->stream_us + (now > s->run_start_device ? now - s->run_start_device : 0);
}

// Headless, moves stream time and virtual time forward together to the event, so it is stamped
// with its own due time however late the pump runs. With stream_us 0 and base_clock 1000000, an
// event due at 5208 is stamped 1005208. An event due before stream_us takes the present stamp.
std::uint64_t event_time(HostMidiStream* s, std::uint64_t due_us) {
    if (!s->headless) return 0;
    if (due_us > s->stream_us) {
        s->base_clock += due_us - s->stream_us;
        s->stream_us = due_us;
    }
    return s->base_clock;
}

// Sends all notes off (controller 123) on each of the 16 channels, on request followed by reset
// all controllers (121); for channel 0 the first message is 0x7BB0. Expects the stream lock to be
// held.
void notes_off(HostMidiStream* s, std::uint64_t at, bool reset_controllers) {
    for (std::uint32_t ch = 0; ch < 16; ++ch) {
        emit(s, at, 0xB0 | ch | (123u << 8));
        if (reset_controllers) emit(s, at, 0xB0 | ch | (121u << 8));
    }
}

// Hands every queued buffer back (stream lock held).
void return_all(HostMidiStream* s) {
    while (!s->queue.empty()) {
        HostMidiHeader* h = s->queue.front();
        s->queue.pop_front();
        // The flags change before the callback runs, so the callback may queue the same header
        // again.
        h->flags = (h->flags & ~host_midi_header_queued) | host_midi_header_done;
        s->pending.push_back({host_midi_msg_done, h, 0});
    }
    s->offset = 0;
}

// Plays the events due by stream time until (stream lock held). Returns the
// stream time of the next event, or UINT64_MAX when nothing waits.
std::uint64_t play_due(HostMidiStream* s, std::uint64_t until) {
    while (s->running && !s->queue.empty()) {
        HostMidiHeader* h = s->queue.front();
        // Less than one whole event is left, so the buffer is finished. last_scaled stays, so the
        // first delta of the next buffer counts from the last event of this one.
        if (s->offset + host_midi_event_size > h->bytes_recorded) {
            s->queue.pop_front();
            s->offset = 0;
            h->flags = (h->flags & ~host_midi_header_queued) | host_midi_header_done;
            s->pending.push_back({host_midi_msg_done, h, 0});
            continue;
        }
        const std::uint8_t* e = h->data + s->offset;
        const std::uint32_t delta = read_u32(e);
        const std::uint32_t ev = read_u32(e + 8);
        // Times are kept multiplied by division so that no fraction is lost. At division 96 and
        // tempo 500000, one tick adds 500000 and is due at 5208 us; after 96 ticks 48000000 / 96
        // is exactly 500000.
        const std::uint64_t due = s->last_scaled + static_cast<std::uint64_t>(delta) * s->tempo;
        const std::uint64_t due_us = due / s->division;
        // Nothing has been changed for this event yet, so the next call reads it afresh.
        if (due_us > until) return due_us;
        s->last_scaled = due;
        const std::uint32_t at_offset = s->offset;
        s->offset += host_midi_event_size;
        const std::uint64_t at = event_time(s, due_us);
        const std::uint32_t type = (ev >> 24) & 0x3F;
        if (type == 0) {
            emit(s, at, ev & 0xFFFFFF);
        } else if (type == 1) {
            const std::uint32_t t = ev & 0xFFFFFF;
            // A zero tempo is ignored, as it would make later deltas last no time. A new tempo
            // applies from the next delta on, this event's own due time being settled already.
            if (t) {
                s->tempo = t;
                emit(s, at, host_midi_event_tempo | t);
            }
        }
        if (ev & 0x80000000u) {
            // A long event: its parameter bytes follow, padded to 4.
            const std::uint64_t skip = ((ev & 0xFFFFFFu) + 3u) & ~3u;
            // A length of 5 skips 8 bytes. The cap at bytes_recorded makes a length that runs past
            // the end finish the buffer on the next pass.
            s->offset = static_cast<std::uint32_t>(std::min<std::uint64_t>(s->offset + skip, h->bytes_recorded));
        }
        if (ev & host_midi_event_callback) s->pending.push_back({host_midi_msg_position, h, at_offset});
    }
    return UINT64_MAX;
}

// Runs the waiting callbacks without the stream lock (lock held on entry and
// on return).
void deliver(HostMidiStream* s, std::unique_lock<std::mutex>& lock) {
    while (!s->pending.empty()) {
        const Pending p = s->pending.front();
        s->pending.pop_front();
        // m is not recursive: a callback that calls host_midi_stream_out would lock up if it were
        // still held.
        lock.unlock();
        if (p.msg == host_midi_msg_position) p.header->offset = p.offset;
        if (s->callback) s->callback(s, p.msg, s->instance, p.header);
        lock.lock();
    }
}

// Headless: plays what the virtual clock has reached, with its callbacks,
// until nothing more is due.
void headless_pump(HostMidiStream* s) {
    std::unique_lock<std::mutex> lock(s->m);
    if (s->delivering) return;  // a callback's own call: the outer pump goes on
    s->delivering = true;
    for (;;) {
        const std::uint64_t now = host_clock_micros();
        if (now < s->base_clock) s->base_clock = now;  // the clock was set back
        // The stream stands at its last event while that event's callbacks
        // run, so that what they queue plays on from there without a gap.
        const std::uint64_t target = s->stream_us + (now - s->base_clock);
        if (s->running) play_due(s, target);
        if (s->pending.empty()) {
            // Only a running stream takes up the elapsed time. base_clock moves on either way, so
            // time spent paused is dropped rather than caught up later.
            if (s->running) s->stream_us = target;
            s->base_clock = now;
            break;
        }
        deliver(s, lock);
    }
    s->delivering = false;
}

void sdl_thread(HostMidiStream* s) {
    std::unique_lock<std::mutex> lock(s->m);
    for (;;) {
        const std::uint64_t now = sdl_stream_now(s);
        const std::uint64_t next = play_due(s, now);
        if (!s->pending.empty()) {
            deliver(s, lock);
            continue;
        }
        // Tested after the callbacks are done, so a closing stream still delivers its last
        // messages before the thread ends.
        if (s->quit) break;
        if (s->running && next != UINT64_MAX) {
            // The device's clock moves a block at a time: no need to look
            // more often than every 2 ms.
            const std::uint64_t wait = std::max<std::uint64_t>(next > now ? next - now : 0, 2000);
            s->cv.wait_for(lock, std::chrono::microseconds(wait));
        } else {
            s->cv.wait(lock);
        }
    }
}

// After a call that may have made something due or handed buffers back.
void after_call(HostMidiStream* s) {
    if (s->headless) {
        headless_pump(s);
        return;
    }
    s->cv.notify_all();
}

// Asks the sequencer thread to end and waits for it; must not run on that thread, which cannot
// join itself. Without run_callbacks the waiting ones are dropped first.
void end_thread(HostMidiStream* s, bool run_callbacks) {
    {
        std::lock_guard<std::mutex> lock(s->m);
        s->quit = true;
        if (!run_callbacks) s->pending.clear();
    }
    s->cv.notify_all();
    if (s->thread.joinable()) s->thread.join();
}

// At process exit: every sequencer still running ends without callbacks, then
// the mixer lets go of the synthesizer.
void at_exit() {
    std::vector<HostMidiStream*> left;
    {
        std::lock_guard<std::mutex> lock(registry_mutex);
        left = streams;
    }
    for (HostMidiStream* s : left)
        if (!s->headless && s->thread.joinable() && s->thread.get_id() != std::this_thread::get_id())
            end_thread(s, false);
    host_sound_set_source(nullptr);
    host_clock_set_listener(nullptr);
}

// The clock listener. Works on a copy and checks each stream again, because a callback may close
// another stream and needs the registry lock to do so.
void poll_all() {
    std::vector<HostMidiStream*> now;
    {
        std::lock_guard<std::mutex> lock(registry_mutex);
        now = streams;
    }
    for (HostMidiStream* s : now)
        if (live(s) && s->headless) headless_pump(s);
}

}  // namespace

int host_midi_stream_open(HostMidiStream** out, std::uint32_t device, HostMidiCallback callback,
                          std::uintptr_t instance) {
    if (!out) return host_midi_bad_param;
    *out = nullptr;
    if (device != host_midi_mapper && device != 0) return host_midi_bad_device;
    const bool headless = host_headless();
    if (refuse_open) {
        refuse_open = false;
        return host_midi_no_device;
    }
    if (headless) {
        if (headless_render_on() && synth_get() && !render_source_set) {
            {
                // The rendered audio starts at the virtual time now.
                std::lock_guard<std::mutex> lock(synth_mutex);
                render_fifo.clear();
                // Time before now counts as rendered, so that the first event does not bring out
                // the silence since clock zero.
                rendered_frames = host_clock_micros() * host_sound_mix_rate / 1000000;
                fluid_synth_system_reset(synth_made->synth);
            }
            host_sound_set_source(headless_source);
            render_source_set = true;
        }
    } else {
        if (!synth_get()) return host_midi_no_device;
        if (host_sound_set_source(sdl_source) != host_sound_ok) {
            host_log("midi: no audio device; music off");
            return host_midi_no_device;
        }
    }
    auto* s = new HostMidiStream;
    s->callback = callback;
    s->instance = instance;
    s->headless = headless;
    s->base_clock = headless ? host_clock_micros() : 0;
    {
        std::lock_guard<std::mutex> lock(registry_mutex);
        streams.push_back(s);
        if (!exit_hook_set) {
            exit_hook_set = true;
            std::atexit(at_exit);
        }
    }
    if (headless) host_clock_set_listener(poll_all);
    else s->thread = std::thread(sdl_thread, s);
    *out = s;
    // Runs on the caller's thread with no lock held, after *out is set, so the callback can
    // already use the handle.
    if (callback) callback(s, host_midi_msg_open, instance, nullptr);
    return host_midi_ok;
}

int host_midi_stream_set_time_division(HostMidiStream* s, std::uint32_t division) {
    if (!live(s)) return host_midi_invalid_handle;
    // Zero would be a division by zero in play_due; above 0x7fff the MIDI file format means
    // time-code units, which are refused.
    if (division == 0 || division > 0x7fff) return host_midi_bad_param;
    std::lock_guard<std::mutex> lock(s->m);
    // Keep the time reached when the units change.
    s->last_scaled = s->last_scaled / s->division * division;
    // Set last, as the rescaling needs the old value: 48000000 at 96 is 500000 us and becomes
    // 60000000 at 120.
    s->division = division;
    return host_midi_ok;
}

int host_midi_prepare_header(HostMidiStream* s, HostMidiHeader* h) {
    if (!live(s)) return host_midi_invalid_handle;
    if (!h || !h->data || h->buffer_length == 0) return host_midi_bad_param;
    std::lock_guard<std::mutex> lock(s->m);
    h->flags |= host_midi_header_prepared;
    return host_midi_ok;
}

int host_midi_unprepare_header(HostMidiStream* s, HostMidiHeader* h) {
    if (!live(s)) return host_midi_invalid_handle;
    if (!h) return host_midi_bad_param;
    std::lock_guard<std::mutex> lock(s->m);
    if (h->flags & host_midi_header_queued) return host_midi_still_playing;
    h->flags &= ~host_midi_header_prepared;
    return host_midi_ok;
}

int host_midi_stream_out(HostMidiStream* s, HostMidiHeader* h) {
    if (!live(s)) return host_midi_invalid_handle;
    // play_due takes bytes_recorded as its bound, so it must lie within the buffer.
    if (!h || !h->data || h->bytes_recorded > h->buffer_length) return host_midi_bad_param;
    {
        std::lock_guard<std::mutex> lock(s->m);
        if (!(h->flags & host_midi_header_prepared)) return host_midi_unprepared;
        if (h->flags & host_midi_header_queued) return host_midi_still_playing;
        h->flags = (h->flags & ~host_midi_header_done) | host_midi_header_queued;
        s->queue.push_back(h);
    }
    // Outside the block, because headless_pump takes the same lock. From within a headless
    // callback it returns at once and the outer pump plays the buffer.
    after_call(s);
    return host_midi_ok;
}

int host_midi_stream_restart(HostMidiStream* s) {
    if (!live(s)) return host_midi_invalid_handle;
    if (s->headless) headless_pump(s);  // time up to now passed paused
    {
        std::lock_guard<std::mutex> lock(s->m);
        if (!s->running) {
            s->running = true;
            s->run_start_device = s->headless ? 0 : device_micros();
            s->base_clock = s->headless ? host_clock_micros() : 0;
        }
    }
    // What falls due now plays when the caller next lets time pass, as on a
    // sequencer thread of its own.
    if (!s->headless) s->cv.notify_all();
    return host_midi_ok;
}

int host_midi_stream_pause(HostMidiStream* s) {
    if (!live(s)) return host_midi_invalid_handle;
    if (s->headless) headless_pump(s);
    {
        std::lock_guard<std::mutex> lock(s->m);
        if (s->running) {
            // Must come before running is cleared, since sdl_stream_now then answers with the old
            // stream_us.
            if (!s->headless) s->stream_us = sdl_stream_now(s);
            s->running = false;
        }
        // Silences sounding notes only; queue, offset and times stay, so a restart carries on at
        // the same event.
        notes_off(s, s->headless ? host_clock_micros() : 0, false);
    }
    after_call(s);
    return host_midi_ok;
}

int host_midi_stream_stop(HostMidiStream* s) {
    if (!live(s)) return host_midi_invalid_handle;
    if (s->headless) headless_pump(s);
    {
        std::lock_guard<std::mutex> lock(s->m);
        s->running = false;
        notes_off(s, s->headless ? host_clock_micros() : 0, false);
        return_all(s);
        // Time starts again at zero for the next buffers; tempo and division stay.
        s->last_scaled = 0;
        s->stream_us = 0;
    }
    after_call(s);
    return host_midi_ok;
}

// Unlike stop, leaves the stream running if it was, keeps its time, and also resets the
// controllers.
int host_midi_reset(HostMidiStream* s) {
    if (!live(s)) return host_midi_invalid_handle;
    if (s->headless) headless_pump(s);
    {
        std::lock_guard<std::mutex> lock(s->m);
        notes_off(s, s->headless ? host_clock_micros() : 0, true);
        return_all(s);
    }
    after_call(s);
    return host_midi_ok;
}

int host_midi_short_msg(HostMidiStream* s, std::uint32_t message) {
    if (!live(s)) return host_midi_invalid_handle;
    if ((message & 0x80) == 0) return host_midi_bad_param;
    std::lock_guard<std::mutex> lock(s->m);
    emit(s, s->headless ? host_clock_micros() : 0, message & 0xFFFFFF);
    return host_midi_ok;
}

int host_midi_stream_close(HostMidiStream* s) {
    if (!live(s)) return host_midi_invalid_handle;
    // Closing joins the thread, which is impossible from one of that thread's own callbacks.
    if (!s->headless && std::this_thread::get_id() == s->thread.get_id()) return host_midi_error;
    {
        std::lock_guard<std::mutex> lock(s->m);
        s->running = false;
        notes_off(s, s->headless ? host_clock_micros() : 0, false);
        return_all(s);
        // Queued after the done messages of return_all, so the close callback comes last and
        // carries no header.
        s->pending.push_back({host_midi_msg_close, nullptr, 0});
    }
    if (s->headless) {
        std::unique_lock<std::mutex> lock(s->m);
        deliver(s, lock);
    } else {
        end_thread(s, true);
    }
    {
        std::lock_guard<std::mutex> lock(registry_mutex);
        // The handle stops being known only after the last callbacks; until here they could pass
        // it to other calls.
        std::erase(streams, s);
    }
    delete s;
    return host_midi_ok;
}

std::vector<HostMidiEvent> host_midi_events() {
    std::lock_guard<std::mutex> lock(log_mutex);
    return event_log;
}

void host_midi_clear_events() {
    std::lock_guard<std::mutex> lock(log_mutex);
    event_log.clear();
}

void host_midi_refuse_next_open() { refuse_open = true; }

void host_midi_poll() { poll_all(); }

void host_midi_render_end() {
    if (!render_source_set) return;
    host_sound_set_source(nullptr);
    render_source_set = false;
    std::lock_guard<std::mutex> lock(synth_mutex);
    render_fifo.clear();
}

// Looked up once, so the pointer stays valid and a later change of the setting is not seen; empty
// when no font was found.
const char* host_midi_soundfont() {
    static const std::string path = soundfont_path();
    return path.c_str();
}

// Needs no open stream: makes the synthesizer if necessary and sends the message at once, without
// logging it.
bool host_midi_synth_message(std::uint32_t message) {
    std::lock_guard<std::mutex> lock(synth_mutex);
    Synth* s = synth_get_locked();
    if (!s) return false;
    synth_send(s->synth, message);
    return true;
}

bool host_midi_synth_render(float* acc, std::size_t frames) {
    std::lock_guard<std::mutex> lock(synth_mutex);
    Synth* s = synth_get_locked();
    if (!s) return false;
    synth_render_locked(s, acc, frames);
    return true;
}
