// MIDI streams: a queue of prepared buffers of stream events played in order on
// a sequencer, with done and position callbacks, pause, restart, stop, reset
// and short messages.
//
// A stream event is 12 bytes, little-endian: delta ticks (from the previous
// event of the whole stream, so buffers join without a gap), a stream id (not
// used) and the event word. The event word's high byte holds the type in its
// low six bits (0 short message, 1 tempo: the low 24 bits are microseconds per
// quarter note, effective at once; other types are played as nothing) and the
// flag host_midi_event_callback (0x40): after the event is played the callback
// gets host_midi_msg_position with the header, whose offset field then holds
// the event's byte offset. A short message sits in the low three bytes (status,
// data 1, data 2). After a buffer's last event (at once for an empty buffer)
// the buffer is marked done and handed back through host_midi_msg_done, strictly
// in queue order.
//
// A new stream is stopped (paused at position 0); restart runs it. The tempo
// is 500,000 microseconds per quarter note until a tempo event plays.
//
// Callbacks never run with a lock of this layer held, so a callback may queue
// buffers again (host_midi_stream_out) and send short messages. After
// host_midi_stream_close returns no callback of that stream runs any more.
//
// Backends:
//   sdl: the sequencer is a thread of its own that follows real time; the
//        events drive a FluidSynth synthesizer with a General MIDI soundfont
//        (POGGLETS_SOUNDFONT, else Debian's TimGM6mb or the default GM font),
//        mixed into the sound device beside the sound effects. Callbacks run on
//        the sequencer thread. Without a soundfont or an audio device no stream
//        can be opened (host_midi_no_device) and the reason is logged.
//   headless: no thread; the sequencer follows the virtual clock and plays
//        what falls due whenever the clock moves or a stream call is made, on
//        the calling thread. Every message sent is recorded with the virtual
//        time it was played at (host_midi_events). With POGGLETS_MIDI_RENDER=1
//        the events also drive the synthesizer in step with the virtual clock,
//        and its output is mixed by host_sound_mix (captures of the music).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct HostMidiStream;

// A stream buffer's header.
struct HostMidiHeader {
    std::uint8_t* data = nullptr;
    std::uint32_t buffer_length = 0;
    std::uint32_t bytes_recorded = 0;  // bytes of stream events in data
    std::uint32_t flags = 0;           // host_midi_header_*
    std::uint32_t offset = 0;          // byte offset of the event of the last position callback
};

constexpr std::uint32_t host_midi_header_done = 0x01;
constexpr std::uint32_t host_midi_header_prepared = 0x02;
constexpr std::uint32_t host_midi_header_queued = 0x10;

// Event word flags and types.
constexpr std::uint32_t host_midi_event_callback = 0x40000000;
constexpr std::uint32_t host_midi_event_tempo = 0x01000000;
constexpr std::uint32_t host_midi_event_size = 12;

// Device number of the default synthesizer.
constexpr std::uint32_t host_midi_mapper = 0xFFFFFFFF;

// Callback messages.
constexpr std::uint32_t host_midi_msg_open = 0x3C7;
constexpr std::uint32_t host_midi_msg_close = 0x3C8;
constexpr std::uint32_t host_midi_msg_done = 0x3C9;
constexpr std::uint32_t host_midi_msg_position = 0x3CA;

// Results.
constexpr int host_midi_ok = 0;
constexpr int host_midi_error = 1;
constexpr int host_midi_bad_device = 2;
constexpr int host_midi_invalid_handle = 5;
constexpr int host_midi_no_device = 6;
constexpr int host_midi_bad_param = 11;
constexpr int host_midi_unprepared = 64;
constexpr int host_midi_still_playing = 65;

// msg is host_midi_msg_*; header is the buffer for done and position.
using HostMidiCallback = void (*)(HostMidiStream* stream, std::uint32_t msg, std::uintptr_t instance,
                                  HostMidiHeader* header);

int host_midi_stream_open(HostMidiStream** out, std::uint32_t device, HostMidiCallback callback,
                          std::uintptr_t instance);
// Ticks per quarter note (1..0x7fff).
int host_midi_stream_set_time_division(HostMidiStream* stream, std::uint32_t division);
int host_midi_prepare_header(HostMidiStream* stream, HostMidiHeader* header);
// Fails (host_midi_still_playing) for a queued buffer.
int host_midi_unprepare_header(HostMidiStream* stream, HostMidiHeader* header);
// Appends a prepared buffer to the queue.
int host_midi_stream_out(HostMidiStream* stream, HostMidiHeader* header);
int host_midi_stream_restart(HostMidiStream* stream);
// Freezes the clock and silences sounding notes; queue and position are kept.
int host_midi_stream_pause(HostMidiStream* stream);
// Silences every note, sets the position to 0 and hands back every queued
// buffer (done callbacks in queue order). The stream is left paused.
int host_midi_stream_stop(HostMidiStream* stream);
// Notes off and controllers reset on all 16 channels; hands back what is
// still queued.
int host_midi_reset(HostMidiStream* stream);
// Sends a short message at once.
int host_midi_short_msg(HostMidiStream* stream, std::uint32_t message);
// Stops, hands back every buffer and ends the sequencer.
int host_midi_stream_close(HostMidiStream* stream);

// ---- headless backend: the played messages (tests) ----

struct HostMidiEvent {
    std::uint64_t micros;   // virtual time it was played at
    std::uint32_t message;  // short message, or host_midi_event_tempo | tempo
};
std::vector<HostMidiEvent> host_midi_events();
void host_midi_clear_events();
// Makes the next host_midi_stream_open fail.
void host_midi_refuse_next_open();
// Headless rendering: the mixer lets go of the rendered audio, which is
// dropped (the next stream opened with POGGLETS_MIDI_RENDER=1 starts anew).
void host_midi_render_end();
// Plays whatever has fallen due by the virtual clock (the clock's own moves
// do this too).
void host_midi_poll();

// ---- the synthesizer (sdl backend; headless with POGGLETS_MIDI_RENDER=1) ----

// The soundfont the synthesizer loads, or empty when none is found.
const char* host_midi_soundfont();
// Sends a short message straight to the synthesizer and renders frames of
// stereo audio (added into acc, scaled to 16-bit range) (benchmarks). False
// when no synthesizer can be made.
bool host_midi_synth_message(std::uint32_t message);
bool host_midi_synth_render(float* acc, std::size_t frames);
