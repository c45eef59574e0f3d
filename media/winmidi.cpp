/*
 * Plays MIDI files through a stream fed by two buffers in turn. The public calls send commands to
 * a message-only window; opening reads the track headers, fills the buffers and queues them, and
 * playing starts the stream. When a buffer comes back, midi_callback fills it with the next events
 * of the merged tracks and queues it again. Both threads share midi_state under player_lock. Code
 * that waits for the callback or closes the stream must first let go of that lock, or the callback
 * could not get in.
 */
#include "media/winmidi.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "host/host.h"
#include "host/host_box.h"
#include "host/host_clock.h"
#include "host/host_file.h"
#include "host/host_window.h"

MidiStreamState midi_state;

namespace {

// The callback runs on the sequencer's thread; the window's commands on the
// main thread. Both hold this lock while they touch the player's state.
std::recursive_mutex player_lock;
// Kept per thread, so the main thread still reads false while a callback runs elsewhere.
thread_local bool in_callback = false;

// The event "Wait For Buffer Return" (auto-reset).
struct DoneEvent {
    // A mutex of its own, so that the callback can set the event while it holds player_lock.
    std::mutex m;
    std::condition_variable cv;
    bool set = false;
    bool exists = false;
} done_event;

void event_set() {
    {
        // Changing the flag under the mutex keeps a waiter from missing it between its test and
        // its sleep.
        std::lock_guard<std::mutex> lock(done_event.m);
        done_event.set = true;
    }
    done_event.cv.notify_all();
}

void event_reset() {
    std::lock_guard<std::mutex> lock(done_event.m);
    done_event.set = false;
}

// True when the event was set within ms milliseconds (and resets it).
bool event_wait(std::uint32_t ms) {
    // Without a window's real time the wait is done by moving the clock: 2000 ms advance it by
    // 2000000 microseconds. The mutex is free during the advance, because a callback run by it
    // needs the mutex to set the event.
    if (host_headless()) {
        {
            std::lock_guard<std::mutex> lock(done_event.m);
            if (done_event.set) {
                done_event.set = false;
                return true;
            }
        }
        // The sequencer follows the virtual clock: let the time pass.
        host_clock_advance(static_cast<std::uint64_t>(ms) * 1000);
        std::lock_guard<std::mutex> lock(done_event.m);
        const bool was = done_event.set;
        done_event.set = false;
        return was;
    }
    std::unique_lock<std::mutex> lock(done_event.m);
    // The condition covers both an event set before the wait began and a wake-up without one.
    const bool was = done_event.cv.wait_for(lock, std::chrono::milliseconds(ms), [] { return done_event.set; });
    done_event.set = false;
    return was;
}

// A file problem: a message box on the main thread, a log line from the
// callback's thread.
void report(const std::string& text) {
    // The trailing line break is cut for the log only; the box gets the text as it is.
    std::string line = text;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    host_log("midi: %s", line.c_str());
    if (!in_callback) host_message_box(text.c_str(), "", host_box_icon_exclamation);
}

std::string label_bytes_played;  // the hidden label's text

// ---------------------------------------------------------------- reading the file

std::uint32_t be32(const std::uint8_t* p) {
    // MIDI files store the highest byte first: 00 00 01 E0 is 480.
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

const char* const text_corrupt = "Read error on input file or file is corrupt.\n";
const char* const text_fs_error = "File system error on input file.\n";

// Loads the track's next piece once its buffer is used up. The tracks share one file, so each
// keeps its own offset and seeks before reading. disk_left stops the read at the end of the
// track's chunk, and the counters change only after a full read.
bool refill(MidiStreamState& s, MidiTrack& t) {
    if (t.disk_left == 0) {
        report(text_corrupt);
        return false;
    }
    const std::uint32_t n = std::min(t.disk_left, midi_track_buffer_size);
    if (!s.file || std::fseek(s.file, static_cast<long>(t.refill_offset), SEEK_SET) != 0) {
        report("Unable to seek to track buffer location in RefillTrackBuffer()!!");
        return false;
    }
    if (std::fread(t.buffer.data(), 1, n, s.file) != n) {
        report("Read operation failed prematurely!!");
        return false;
    }
    t.refill_offset += n;
    t.disk_left -= n;
    t.bytes_left = n;
    t.read = 0;
    return true;
}

bool track_byte(MidiStreamState& s, MidiTrack& t, std::uint8_t& b) {
    if (t.bytes_left == 0 && !refill(s, t)) return false;
    b = t.buffer[t.read++];
    --t.bytes_left;
    return true;
}

// Unread bytes in memory and on disk together, which is what an event's length is checked against.
std::uint32_t track_remaining(const MidiTrack& t) { return t.bytes_left + t.disk_left; }

// A variable-length quantity of at most four bytes.
bool track_vlq(MidiStreamState& s, MidiTrack& t, std::uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t b = 0;
        if (!track_byte(s, t, b)) return false;
        // Seven bits a byte, highest first, with the top bit set on all but the last: 81 48 gives
        // 1 x 128 + 72 = 200.
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    // Four bytes have been read and the last still announces another.
    report(text_corrupt);
    return false;
}

// Reads the delta time before the track's next event; a track whose data ends
// after an event ends there.
bool track_next_delta(MidiStreamState& s, MidiTrack& t) {
    if (track_remaining(t) == 0) {
        t.flags |= midi_track_ended;
        return true;
    }
    std::uint32_t delta = 0;
    if (!track_vlq(s, t, delta)) return false;
    // next_tick counts from the start of the tune, so the ticks of different tracks can be
    // compared directly.
    t.next_tick += delta;
    return true;
}

// Serves both the first pass and a rewind. The first delta is read at once, because lowest_track
// needs a valid next_tick before any event is read.
bool track_start(MidiStreamState& s, MidiTrack& t) {
    t.flags = 0;
    t.running_status = 0;
    t.next_tick = 0;
    t.bytes_left = 0;
    t.read = 0;
    t.refill_offset = t.data_offset;
    t.disk_left = t.length;
    if (t.length == 0) {
        t.flags |= midi_track_ended;
        return true;
    }
    return track_next_delta(s, t);
}

void free_event_data(MidiStreamState& s, MidiEvent& e) {
    // data_blocks counts the events that hold data. A second call finds the data empty and leaves
    // the count alone.
    if (!e.data.empty()) --s.data_blocks;
    e.data.clear();
    e.data.shrink_to_fit();
    e.length = 0;
}

// ---------------------------------------------------------------- converting

void put_u32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Writes three words, lowest byte first: the delta, a zero and the event. The caller must have
// tested room() before.
void write_event(MidiBuffer& b, std::uint32_t delta, std::uint32_t event) {
    std::uint8_t* p = b.data.data() + b.start_offset + b.converted;
    put_u32(p, delta);
    put_u32(p + 4, 0);
    put_u32(p + 8, event);
    b.converted += host_midi_event_size;
}

enum class Conv { ok, full, held };

// Each write is preceded by this test, so converted stays within max_length and the subtraction
// cannot wrap.
bool room(const MidiBuffer& b) { return b.max_length - b.converted >= host_midi_event_size; }

// An event read from its track cannot be put back, so it waits here and goes first into the next
// buffer.
void hold(MidiStreamState& s, MidiEvent& e) {
    s.held_event = std::move(e);
    s.converter_flags |= midi_conv_held;
}

// Writes one event into the buffer. Only an event that is written moves the
// current tick on, so the events after a dropped one keep their times.
Conv convert(MidiStreamState& s, MidiBuffer& b, MidiEvent& e) {
    auto first = [&] {
        // The buffer's time is measured from the last event written before it, as this runs before
        // current_tick moves.
        if (b.converted == 0) b.start_tick = s.current_tick;
    };
    if (s.tempo_pending) {
        s.tempo_pending = 0;
        if (s.tempo) {
            if (!room(b)) {
                hold(s, e);
                return Conv::held;
            }
            first();
            // tempo_percent scales the speed: at 200 a tempo of 500000 microseconds a quarter note
            // becomes 250000, twice as fast.
            write_event(b, 0, host_midi_event_tempo | (s.tempo * 100 / s.tempo_percent));
        }
    }
    std::uint32_t event = 0;
    if (e.status < 0xF0) {
        // The status goes in the lowest byte: 90 3C 40 becomes 0x00403C90.
        event = static_cast<std::uint32_t>(e.status) | static_cast<std::uint32_t>(e.data1) << 8 |
                static_cast<std::uint32_t>(e.data2) << 16;
        // Controller 7 is the channel volume. The flag makes the stream report the event when it
        // is reached, so that the player can put its own volume on top.
        if ((e.status & 0xF0) == 0xB0 && e.data1 == 7) event |= host_midi_event_callback;
    } else if (e.status == 0xFF && e.data1 == 0x51 && e.length == 3) {
        // The microseconds of a quarter note, highest byte first: 07 A1 20 is 500000, or 120 beats
        // a minute.
        const std::uint32_t t = static_cast<std::uint32_t>(e.data[0]) << 16 |
                                static_cast<std::uint32_t>(e.data[1]) << 8 | e.data[2];
        // A tempo of 0 would become a divisor below, so it is dropped.
        if (t == 0) {
            free_event_data(s, e);
            return Conv::ok;
        }
        // The largest 24-bit tempo times 100 is 1677721500, which still fits 32 bits.
        event = host_midi_event_tempo | (t * 100 / s.tempo_percent);
    } else {
        // System exclusive and other meta events are dropped.
        free_event_data(s, e);
        return Conv::ok;
    }
    // Tested before current_tick moves, so that a held event gets its right delta in the next
    // buffer.
    if (!room(b)) {
        hold(s, e);
        return Conv::held;
    }
    first();
    // With events written at ticks 0 and 192 and a dropped one at 96 between them, the second
    // delta is 192.
    const std::uint32_t delta = e.tick - s.current_tick;
    s.current_tick = e.tick;
    write_event(b, delta, event);
    if (event & host_midi_event_tempo) {
        s.tempo = event & 0xFFFFFF;
        // The ticks in 60 milliseconds: with 480 ticks a quarter note and a tempo of 500000 it is
        // 480 x 60000 / 500000 = 57. The division is at most 0x7FFF, so the product fits 32 bits.
        s.buffer_tick_length = static_cast<std::uint32_t>(s.time_division) * 60000u / s.tempo;
    }
    free_event_data(s, e);
    // The event that passes the limit is already in the buffer, so nothing has to be held back
    // here.
    if (s.current_tick - b.start_tick > s.buffer_tick_length) {
        b.time_up = 1;
        return Conv::full;
    }
    return Conv::ok;
}

// Merges the tracks by time. On equal ticks the earlier track in the file goes first; null means
// that all tracks have ended.
MidiTrack* lowest_track(MidiStreamState& s) {
    MidiTrack* best = nullptr;
    for (MidiTrack& t : s.tracks)
        if (!(t.flags & midi_track_ended) && (!best || t.next_tick < best->next_tick)) best = &t;
    return best;
}

// ---------------------------------------------------------------- the stream

void send_channel_volume(std::uint32_t c) {
    MidiStreamState& s = midi_state;
    if (!s.playing || !s.stream || c > 15) return;
    // A channel at 100 with a volume of 500 is sent as 50. The 64-bit product and the limits cover
    // volumes outside 0..1000, since callers' values are taken as they are.
    const std::int64_t v = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(s.channel_volume[c]) * s.volume / 1000, 0, 127);
    host_midi_short_msg(s.stream, 0xB0u | c | (7u << 8) | (static_cast<std::uint32_t>(v) << 16));
}

void send_volume() {
    for (std::uint32_t c = 0; c < 16; ++c) send_channel_volume(c);
}

void free_buffers(MidiStreamState& s) {
    for (MidiBuffer& b : s.buffers) {
        b.data.clear();
        b.data.shrink_to_fit();
        // The header points into the block just freed, so it is cleared with it.
        b.header = {};
    }
}

void close_file(MidiStreamState& s) {
    if (s.file) std::fclose(s.file);
    // With no file the callback fills no more buffers.
    s.file = nullptr;
    free_event_data(s, s.held_event);
    s.tracks.clear();
}

// Posted rather than called: stop waits for callbacks, which run on this very thread. The
// generation tells window_command which tune the message is for.
void post_stop(MidiStreamState& s) {
    if (s.window)
        host_post_message_threadsafe(s.window, host_msg_command, midi_cmd_stop,
                                     static_cast<std::intptr_t>(s.generation));
}

void tune_finished(MidiStreamState& s) {
    // Set first, so that a buffer coming back later is ignored.
    s.callback_state = midi_cb_finished;
    post_stop(s);
    event_set();
}

void queue_buffer(MidiStreamState& s, MidiBuffer& b) {
    b.header.bytes_recorded = b.converted;
    // Counts only buffers the stream has accepted, because stop waits for as many to come back.
    if (host_midi_stream_out(s.stream, &b.header) == host_midi_ok) ++s.buffers_queued;
}

// Handles two messages: an event marked for callback has been reached, or a buffer has been
// played. What happens to a played buffer depends on callback_state: normal refills it, draining
// and stop count down to the last one, finished ignores it.
void midi_callback(HostMidiStream*, std::uint32_t msg, std::uintptr_t, HostMidiHeader* header) {
    if (msg != host_midi_msg_done && msg != host_midi_msg_position) return;
    std::lock_guard<std::recursive_mutex> lock(player_lock);
    const bool was = in_callback;
    in_callback = true;
    MidiStreamState& s = midi_state;
    if (msg == host_midi_msg_position) {
        // The whole event must lie within the recorded bytes before it is read.
        if (header && header->data && header->offset + host_midi_event_size <= header->bytes_recorded) {
            // Skips the delta and the zero word in front of the event.
            const std::uint8_t* p = header->data + header->offset + 8;
            const std::uint32_t ev = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16;
            if ((ev & 0xF0) == 0xB0 && ((ev >> 8) & 0xFF) == 7) {
                const std::uint32_t c = ev & 0x0F;
                s.channel_volume[c] = static_cast<std::uint8_t>((ev >> 16) & 0x7F);
                // The channel's value is noted here and the scaled volume is sent later, on the
                // window's thread.
                if (s.window) host_post_message_threadsafe(s.window, midi_msg_channel_volume, c, 0);
            }
        }
        in_callback = was;
        return;
    }
    if (s.callback_state == midi_cb_finished) {
        in_callback = was;
        return;
    }
    ++s.buffers_out;
    if (s.buffers_queued) --s.buffers_queued;
    if (s.callback_state == midi_cb_draining) {
        if (s.buffers_queued == 0) tune_finished(s);
    } else if (s.callback_state == midi_cb_stop) {
        // The last buffer handed back releases the wait in stop.
        if (s.buffers_queued == 0) {
            s.callback_state = midi_cb_finished;
            event_set();
        }
    } else {
        if (header) s.bytes_played += header->bytes_recorded;
        if (s.window) host_post_message_threadsafe(s.window, midi_msg_bytes_played, 0, 0);
        if (s.playing && s.stream) {
            // Buffers come back in the order they were queued, so the one at buffer_index is the
            // one just played; the index then changes between 0 and 1.
            MidiBuffer& b = s.buffers[s.buffer_index];
            midi_reset_buffer(b);
            const MidiFill r = s.file ? midi_fill_buffer(s, b, false) : MidiFill::failure;
            if (r == MidiFill::ready) {
                queue_buffer(s, b);
                s.buffer_index ^= 1;
                --s.buffers_out;
            } else if (r == MidiFill::end_of_file) {
                // The tune ends once what is queued has played.
                s.callback_state = midi_cb_draining;
                // With nothing else queued no further callback would come to end the tune, so it
                // ends here.
                if (s.buffers_queued == 0) tune_finished(s);
            } else if (s.file) {
                close_file(s);
            }
        }
    }
    in_callback = was;
}

// Open and prepare (player lock held).
bool open_and_prepare() {
    MidiStreamState& s = midi_state;
    // A Stop posted for an earlier tune no longer matches from here on.
    ++s.generation;
    s.buffers_out = 0;
    s.buffers_queued = 0;
    s.callback_state = midi_cb_normal;
    // 1.
    if (!s.stream && host_midi_stream_open(&s.stream, s.device, midi_callback, 0) != host_midi_ok) {
        s.stream = nullptr;
        s.unavailable = 1;
        return false;
    }
    // 2.
    for (MidiBuffer& b : s.buffers) {
        // Allocated before the header is set, since the header keeps the address of the data.
        b.data.assign(midi_buffer_size, 0);
        b.header = {};
        b.header.data = b.data.data();
        b.header.buffer_length = midi_buffer_size;
    }
    // 3.
    s.file = host_fopen(s.file_name, "rb");
    // unavailable makes midi_play report failure and turns midi_stop and midi_set_volume into
    // no-ops until an open succeeds.
    if (!s.file) {
        char text[600];
        std::snprintf(text, sizeof text, "Could not open \"%s\" for read.\n", s.file_name.c_str());
        report(text);
        s.unavailable = 1;
        return false;
    }
    if (const std::string err = midi_read_file(s); !err.empty()) {
        report(err);
        close_file(s);
        s.unavailable = 1;
        return false;
    }
    // 4.
    s.channel_volume.fill(100);
    // The deltas in the buffers are counted in these ticks, so the stream must know the file's
    // division before it plays them.
    if (host_midi_stream_set_time_division(s.stream, s.time_division) != host_midi_ok) {
        close_file(s);
        s.unavailable = 1;
        return false;
    }
    // 5.
    for (int i = 0; i < 2; ++i) {
        MidiBuffer& b = s.buffers[static_cast<std::size_t>(i)];
        midi_reset_buffer(b);
        // The first fill clears what the previous tune left in the converter; the second carries
        // on from it.
        const MidiFill r = midi_fill_buffer(s, b, i == 0);
        if (r == MidiFill::failure) {
            close_file(s);
            s.unavailable = 1;
            return false;
        }
        if (r == MidiFill::end_of_file) break;
        host_midi_prepare_header(s.stream, &b.header);
        queue_buffer(s, b);
        // A tune that fits into the first buffer leaves the second empty; the callback then loops
        // it or ends it.
        if (s.converter_flags & midi_conv_file_done) break;
    }
    // 6. The hidden controls: volume slider at 1000, tempo 100.
    s.prepared = 1;
    s.buffer_index = 0;
    s.volume = 1000;
    send_volume();
    // The next event converted is preceded by the current tempo, if the file has set one.
    s.tempo_pending = 1;
    s.unavailable = 0;
    return true;
}

// Stop; with close_after the file is not opened again.
void stop(bool close_after) {
    // Runs in steps: mark the state, stop and reset the stream, wait for the buffers, then close
    // and free. The lock is taken for each step that touches the state and released for the calls
    // that can run callbacks.
    MidiStreamState& s = midi_state;
    HostMidiStream* stream = nullptr;
    bool reopen = false;
    {
        std::lock_guard<std::recursive_mutex> lock(player_lock);
        if (!(s.file || s.playing || s.callback_state != midi_cb_finished)) return;
        // Opening the file again leaves the tune ready at its start, which command_play relies on
        // to restart a playing tune.
        reopen = !close_after && s.file_loaded;
        s.paused = 0;
        s.playing = 0;
        // A draining tune keeps its state; its last buffer sets the event as well.
        if (s.callback_state != midi_cb_finished && s.callback_state != midi_cb_draining)
            s.callback_state = midi_cb_stop;
        // Nothing queued: nothing to wait for.
        if (s.buffers_queued == 0) s.callback_state = midi_cb_finished;
        // Cleared before the stream is stopped, so that an old signal cannot end the wait early
        // and a new one is not lost.
        event_reset();
        stream = s.stream;
    }
    // The callbacks that hand the buffers back run without the player lock
    // held here, on the sequencer's thread.
    if (host_midi_stream_stop(stream) != host_midi_ok) return;
    // The reset makes the stream hand back the buffers that are still queued.
    if (host_midi_reset(stream) != host_midi_ok) return;
    bool finished = false;
    {
        std::lock_guard<std::recursive_mutex> lock(player_lock);
        finished = s.callback_state == midi_cb_finished;
    }
    // The wait is limited to two seconds; after that the state is forced to finished, so that
    // closing can go on.
    if (!finished && !event_wait(2000)) {
        std::lock_guard<std::recursive_mutex> lock(player_lock);
        host_log("midi: the stream's buffers did not come back in time");
        s.callback_state = midi_cb_finished;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(player_lock);
        if (s.callback_state != midi_cb_finished) return;
        s.callback_state = midi_cb_normal;
        if (!s.file) return;
        close_file(s);
        for (MidiBuffer& b : s.buffers) host_midi_unprepare_header(s.stream, &b.header);
        stream = s.stream;
        // Taken out of the shared state under the lock and closed without it, so that a callback
        // still running can finish.
        s.stream = nullptr;
        s.file_loaded = 0;
        s.prepared = 0;
        s.buffers_queued = 0;
    }
    // Closed before the buffers go, so that nothing of the stream can still
    // reach them.
    if (stream) host_midi_stream_close(stream);
    {
        std::lock_guard<std::recursive_mutex> lock(player_lock);
        free_buffers(s);
        if (reopen && open_and_prepare()) s.file_loaded = 1;
    }
}

void command_open() {
    MidiStreamState& s = midi_state;
    // Must come before the lock is taken, because stop waits for callbacks that need it. The file
    // is not opened again here, as the new one follows at once.
    if (s.file) stop(true);
    std::lock_guard<std::recursive_mutex> lock(player_lock);
    if (open_and_prepare()) s.file_loaded = 1;
}

// Works as a switch between pause and play; paused changes only when the stream has done as asked.
void command_pause() {
    MidiStreamState& s = midi_state;
    std::lock_guard<std::recursive_mutex> lock(player_lock);
    if (!s.stream) return;
    if (s.paused) {
        if (host_midi_stream_restart(s.stream) == host_midi_ok) s.paused = 0;
    } else if (host_midi_stream_pause(s.stream) == host_midi_ok) {
        s.paused = 1;
    }
}

void command_play() {
    MidiStreamState& s = midi_state;
    {
        std::lock_guard<std::recursive_mutex> lock(player_lock);
        if (s.paused) {
            // command_pause takes the lock a second time, which the recursive mutex allows.
            command_pause();
            return;
        }
    }
    bool was_playing = false;
    {
        std::lock_guard<std::recursive_mutex> lock(player_lock);
        // Copied under the lock so that stop can be called without holding it.
        was_playing = s.playing;
    }
    if (was_playing) stop(false);
    std::lock_guard<std::recursive_mutex> lock(player_lock);
    if (!s.file || !s.stream) {
        s.playing = 0;
        return;
    }
    // From now on a buffer that comes back is filled again.
    s.callback_state = midi_cb_normal;
    if (host_midi_stream_restart(s.stream) == host_midi_ok) s.playing = 1;
}

void window_command(std::uint32_t id, std::uint32_t high, std::intptr_t tag) {
    MidiStreamState& s = midi_state;
    switch (id) {
        case midi_cmd_open: command_open(); break;
        case midi_cmd_close: stop(true); break;
        case midi_cmd_play:
        case midi_cmd_play_button: command_play(); break;
        case midi_cmd_pause:
        case midi_cmd_pause_button: command_pause(); break;
        case midi_cmd_stop:
        case midi_cmd_stop_menu:
            // A Stop the callback posted at the end of an earlier tune is
            // left alone: the tune it was for is gone.
            if (tag != 0 && static_cast<std::uint32_t>(tag) != s.generation) {
                host_log("midi: stop of an earlier tune dropped");
                break;
            }
            // Only a Stop with 1 in the high word closes the tune for good. The one posted at a
            // tune's end has 0 there, so the file is opened again and can be played once more.
            stop(id == midi_cmd_stop && high == 1);
            break;
        case midi_cmd_loop:
        case midi_cmd_loop_box: {
            std::lock_guard<std::recursive_mutex> lock(player_lock);
            // Read when the tracks have run out, so a change during play takes effect at the
            // tune's end.
            s.loop = s.loop ? 0 : 1;
            break;
        }
        case midi_cmd_exit: host_window_destroy(s.window); break;
        default: break;
    }
}

void window_destroyed() {
    MidiStreamState& s = midi_state;
    stop(true);
    HostMidiStream* stream = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(player_lock);
        stream = s.stream;
        s.stream = nullptr;
    }
    // stop returns early when there is nothing to stop and may leave the stream open, so it is
    // closed here.
    if (stream) host_midi_stream_close(stream);
    std::lock_guard<std::recursive_mutex> lock(player_lock);
    free_buffers(s);
    done_event.exists = false;
    // Without a window the callback posts nothing more.
    s.window = nullptr;
    host_post_quit(0);
}

std::intptr_t midi_window_proc(HostWindow* window, std::uint32_t message, std::uintptr_t wparam,
                               std::intptr_t lparam) {
    switch (message) {
        case host_msg_command:
            window_command(static_cast<std::uint32_t>(wparam & 0xFFFF), static_cast<std::uint32_t>(wparam >> 16),
                           lparam);
            return 0;
        case midi_msg_bytes_played: {
            // The callback changes bytes_played on its own thread.
            std::lock_guard<std::recursive_mutex> lock(player_lock);
            label_bytes_played = std::to_string(midi_state.bytes_played);
            return 0;
        }
        case midi_msg_channel_volume: {
            std::lock_guard<std::recursive_mutex> lock(player_lock);
            send_channel_volume(static_cast<std::uint32_t>(wparam));
            return 0;
        }
        case host_msg_destroy: window_destroyed(); return 0;
        default: break;
    }
    return host_window_default_proc(window, message, wparam, lparam);
}

// The commands go with a tag of 0, so they pass the generation test. midi_play reads the result
// right after sending, so the command must have run by the time this returns.
void send_command(std::uint32_t id, std::uint32_t high = 0) {
    if (midi_state.window)
        host_window_send(midi_state.window, host_msg_command, (static_cast<std::uintptr_t>(high) << 16) | id, 0);
}

}  // namespace

// ---------------------------------------------------------------- the reader

std::string midi_read_file(MidiStreamState& s) {
    std::FILE* f = s.file;
    if (!f || std::fseek(f, 0, SEEK_END) != 0) return text_fs_error;
    const long end = std::ftell(f);
    if (end < 0 || std::fseek(f, 0, SEEK_SET) != 0) return text_fs_error;
    // Keeps each offset within a 32-bit long for the seeks.
    if (static_cast<unsigned long>(end) > 0x7FFFFFFFul) return text_corrupt;
    s.file_size = static_cast<std::uint32_t>(end);
    std::uint8_t head[14];
    if (s.file_size < 14 || std::fread(head, 1, 14, f) != 14) return text_corrupt;
    const std::uint32_t head_len = be32(head + 4);
    // A header longer than 6 bytes is accepted; the tracks are looked for after its stated length.
    if (std::memcmp(head, "MThd", 4) != 0 || head_len < 6 || head_len > s.file_size - 8) return text_corrupt;
    s.format = be16(head + 8);
    s.track_count = be16(head + 10);
    s.time_division = be16(head + 12);
    // A set top bit means a division by time code instead of ticks a quarter note, which the tempo
    // arithmetic here does not cover.
    if (s.time_division == 0 || (s.time_division & 0x8000) || s.track_count == 0 ||
        s.track_count > midi_track_limit)
        return text_corrupt;
    s.tracks.assign(s.track_count, MidiTrack{});
    std::uint32_t pos = 8 + head_len;
    for (MidiTrack& t : s.tracks) {
        std::uint8_t chunk[8];
        // The file has at least 14 bytes, so the subtraction cannot wrap, and passing this test
        // keeps the one for the track length from wrapping too.
        if (pos > s.file_size - 8 || std::fseek(f, static_cast<long>(pos), SEEK_SET) != 0 ||
            std::fread(chunk, 1, 8, f) != 8)
            return text_corrupt;
        t.length = be32(chunk + 4);
        if (std::memcmp(chunk, "MTrk", 4) != 0 || t.length > s.file_size - pos - 8) return text_corrupt;
        t.data_offset = pos + 8;
        // Reading the first delta moves the file position, which is why each track header is
        // sought anew.
        if (!track_start(s, t)) return text_corrupt;
        pos = t.data_offset + t.length;
    }
    s.tempo = 0;
    // Until a tempo event comes, the MIDI default of 500000 microseconds a quarter note is
    // assumed: a division of 96 gives 11 ticks.
    s.buffer_tick_length = static_cast<std::uint32_t>(s.time_division) * 60000u / 500000u;
    s.current_tick = 0;
    s.converter_flags = 0;
    return {};
}

bool midi_read_event(MidiStreamState& s, MidiTrack& t, MidiEvent& e) {
    e = MidiEvent{};
    // Taken before the next delta is read at the end, which moves next_tick on to the following
    // event.
    e.tick = t.next_tick;
    std::uint8_t b = 0;
    if (!track_byte(s, t, b)) return false;
    bool have_data1 = false;
    // A byte below 0x80 is data, and the status of the last channel event is used again: after 90
    // 3C 40, the bytes 3E 40 are another note-on.
    if (b < 0x80) {
        if (t.running_status == 0) {
            report(text_corrupt);
            return false;
        }
        e.status = t.running_status;
        e.data1 = b;
        have_data1 = true;
    } else {
        e.status = b;
    }
    if (e.status < 0xF0) {
        t.running_status = e.status;
        if (!have_data1 && !track_byte(s, t, e.data1)) return false;
        const std::uint8_t kind = e.status & 0xF0;
        // Program change and channel pressure have a single data byte.
        if (kind != 0xC0 && kind != 0xD0 && !track_byte(s, t, e.data2)) return false;
        if ((e.data1 | e.data2) & 0x80) {
            report(text_corrupt);
            return false;
        }
    } else if (e.status == 0xF0 || e.status == 0xF7 || e.status == 0xFF) {
        if (e.status == 0xFF && !track_byte(s, t, e.data1)) return false;
        std::uint32_t len = 0;
        if (!track_vlq(s, t, len)) return false;
        // Checked before the block is allocated, so that a false length cannot ask for more than
        // the track holds.
        if (len > track_remaining(t)) {
            report(text_corrupt);
            return false;
        }
        e.length = len;
        if (len) {
            e.data.resize(len);
            ++s.data_blocks;
            for (std::uint32_t i = 0; i < len; ++i)
                if (!track_byte(s, t, e.data[i])) return false;
        }
        // The track ends here even if bytes of its chunk remain.
        if (e.status == 0xFF && e.data1 == 0x2F) t.flags |= midi_track_ended;
    } else {
        report(text_corrupt);
        return false;
    }
    if (!(t.flags & midi_track_ended)) return track_next_delta(s, t);
    return true;
}

bool midi_rewind(MidiStreamState& s) {
    for (MidiTrack& t : s.tracks)
        if (!track_start(s, t)) return false;
    return true;
}

void midi_reset_buffer(MidiBuffer& b) {
    b.start_offset = 0;
    b.max_length = midi_buffer_size;
    b.converted = 0;
    b.start_tick = 0;
    b.time_up = 0;
}

// Writes events until the buffer is full in bytes or time, or the tracks run out. When they run
// out, the buffer still goes out as ready, and the next call either rewinds the tune or reports
// its end.
MidiFill midi_fill_buffer(MidiStreamState& s, MidiBuffer& b, bool start) {
    // The buffer's block has been freed or not yet allocated.
    if (b.data.size() < midi_buffer_size) return MidiFill::failure;
    // 1.
    if (start) {
        s.bytes_played = 0;
        s.converter_flags = 0;
        free_event_data(s, s.held_event);
    }
    // 2.
    bool rewound = false;
    if (s.converter_flags & midi_conv_file_done) {
        if (!s.loop) return MidiFill::end_of_file;
        if (!midi_rewind(s)) {
            s.converter_flags |= midi_conv_read_error;
            return MidiFill::failure;
        }
        // The tracks start again at tick 0; with the old value the first delta would be negative
        // and wrap.
        s.current_tick = 0;
        s.converter_flags = 0;
        rewound = true;
    }
    // 3.
    if (s.converter_flags & midi_conv_read_error) return MidiFill::failure;
    // 4.
    if (s.converter_flags & midi_conv_held) {
        s.converter_flags &= ~midi_conv_held;
        MidiEvent e = std::move(s.held_event);
        s.held_event = MidiEvent{};
        if (!(e.status == 0xFF && e.data1 == 0x2F)) {
            // The held event is older than anything still in the tracks, so it must be written
            // before them.
            if (convert(s, b, e) != Conv::ok) return MidiFill::ready;
        } else {
            free_event_data(s, e);
        }
    }
    // 5.
    for (;;) {
        MidiTrack* t = lowest_track(s);
        if (!t) {
            s.converter_flags |= midi_conv_file_done;
            // A looping file that gives no event at all would be rewound
            // for ever without time passing: it ends instead.
            if (rewound && b.converted == 0) return MidiFill::end_of_file;
            return MidiFill::ready;
        }
        MidiEvent e;
        if (!midi_read_event(s, *t, e)) {
            free_event_data(s, e);
            s.converter_flags |= midi_conv_read_error;
            return MidiFill::failure;
        }
        // midi_read_event has already marked the track as ended, so the loop goes on with the
        // others.
        if (e.status == 0xFF && e.data1 == 0x2F) {
            free_event_data(s, e);
            continue;
        }
        // Both a full and a held result end the buffer; a held event is kept for the next call.
        if (convert(s, b, e) != Conv::ok) return MidiFill::ready;
    }
}

// ---------------------------------------------------------------- the game's operations

int midi_init(int instance, int, const char*, int) {
    MidiStreamState& s = midi_state;
    s.instance = instance;
    // A second call keeps the window and the stream it finds.
    if (!s.window) s.window = host_window_create_message_only("MStreamWndClass", midi_window_proc);
    if (!s.window) return 0;
    done_event.exists = true;
    event_reset();
    std::lock_guard<std::recursive_mutex> lock(player_lock);
    if (!s.stream && host_midi_stream_open(&s.stream, s.device, midi_callback, 0) != host_midi_ok) {
        s.stream = nullptr;
        host_log("midi: no MIDI output; music off");
        return 0;
    }
    return 1;
}

int midi_play(const char* path, int loop) {
    MidiStreamState& s = midi_state;
    if (!s.window || !path) return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(player_lock);
        if (s.playing) return 0;
        s.file_name = path;
        s.loop = loop ? 1 : 0;
    }
    send_command(midi_cmd_open);
    // Set by the open command just sent, so a file that cannot be played stops here.
    if (midi_state.unavailable) return 0;
    send_command(midi_cmd_play);
    return 1;
}

void midi_stop() {
    if (midi_state.unavailable) return;
    // The 1 in the high word closes the file without opening it again.
    send_command(midi_cmd_stop, 1);
}

void midi_set_volume(int v) {
    MidiStreamState& s = midi_state;
    if (s.unavailable) return;
    std::lock_guard<std::recursive_mutex> lock(player_lock);
    // Lasts until the next open, which sets 1000 again; music_play_tune therefore sets the volume
    // after midi_play.
    s.volume = v;
    if (s.stream) send_volume();
}

void midi_shutdown() {
    if (midi_state.unavailable) return;
    // Destroying the window leads to window_destroyed, which stops the tune and closes the stream.
    if (midi_state.window) host_window_destroy(midi_state.window);
}
