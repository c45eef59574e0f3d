// The MIDI stream player: plays a Standard MIDI File through a MIDI stream,
// read in 1024-byte pieces per track and converted into two 1024-byte stream
// buffers that the stream's callback refills as they come back. A hidden
// player window takes the game's commands; the callback talks back to it by
// posted messages.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host_midi.h"

struct HostWindow;

constexpr std::uint32_t midi_buffer_size = 1024;
constexpr std::uint32_t midi_track_buffer_size = 1024;
// The most tracks a file may have.
constexpr std::uint32_t midi_track_limit = 64;

// Commands of the player window (the low word of the command's parameter).
constexpr std::uint32_t midi_cmd_loop = 0x9c41;
constexpr std::uint32_t midi_cmd_exit = 0x9c42;
constexpr std::uint32_t midi_cmd_open = 0x9c44;
constexpr std::uint32_t midi_cmd_close = 0x9c45;
constexpr std::uint32_t midi_cmd_loop_box = 0x9c48;
constexpr std::uint32_t midi_cmd_play = 0x9c4a;
constexpr std::uint32_t midi_cmd_pause = 0x9c4b;
constexpr std::uint32_t midi_cmd_stop_menu = 0x9c4c;
constexpr std::uint32_t midi_cmd_play_button = 0x65;
constexpr std::uint32_t midi_cmd_stop = 0x66;  // high word 1: stop and close
constexpr std::uint32_t midi_cmd_pause_button = 0x67;

// Messages the callback posts to the player window.
constexpr std::uint32_t midi_msg_bytes_played = 0x464;
constexpr std::uint32_t midi_msg_channel_volume = 0x465;

// Callback states.
constexpr std::uint32_t midi_cb_normal = 0;
constexpr std::uint32_t midi_cb_stop = 100;
constexpr std::uint32_t midi_cb_finished = 200;
constexpr std::uint32_t midi_cb_draining = 300;

// Converter flags.
constexpr std::uint32_t midi_conv_file_done = 0x1;
constexpr std::uint32_t midi_conv_read_error = 0x2;
constexpr std::uint32_t midi_conv_held = 0x4;

constexpr std::uint32_t midi_track_ended = 0x1;

struct MidiTrack {
    std::uint32_t flags = 0;
    std::uint32_t length = 0;
    std::uint32_t bytes_left = 0;  // in the buffer
    std::array<std::uint8_t, midi_track_buffer_size> buffer{};
    std::uint32_t read = 0;  // read position in the buffer
    std::uint32_t next_tick = 0;
    std::uint8_t running_status = 0;
    std::uint32_t data_offset = 0;
    std::uint32_t refill_offset = 0;
    std::uint32_t disk_left = 0;
};

struct MidiEvent {
    std::uint32_t tick = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;  // the meta type for a meta event
    std::uint8_t data2 = 0;
    std::uint32_t length = 0;        // system-exclusive or meta data bytes
    std::vector<std::uint8_t> data;  // that data (a block while not empty)
};

struct MidiBuffer {
    HostMidiHeader header{};
    std::vector<std::uint8_t> data;  // midi_buffer_size bytes while allocated
    std::uint32_t start_offset = 0;
    std::uint32_t max_length = midi_buffer_size;
    std::uint32_t converted = 0;
    std::uint32_t start_tick = 0;
    std::uint8_t time_up = 0;
};

struct MidiStreamState {
    HostWindow* window = nullptr;
    int instance = 0;
    HostMidiStream* stream = nullptr;
    std::uint32_t device = host_midi_mapper;
    std::array<MidiBuffer, 2> buffers{};
    std::uint32_t buffer_index = 0;
    std::uint32_t buffers_out = 0;
    // Buffers handed to the stream and not yet back (the end of a tune and a
    // stop wait for exactly these).
    std::uint32_t buffers_queued = 0;
    std::uint32_t callback_state = midi_cb_normal;
    std::array<std::uint8_t, 16> channel_volume{};
    std::int32_t volume = 1000;
    std::uint32_t tempo_percent = 100;
    std::uint32_t tempo = 0;
    std::uint32_t buffer_tick_length = 0;
    std::FILE* file = nullptr;
    std::string file_name;
    std::uint32_t file_size = 0;
    std::uint16_t format = 0;
    std::uint16_t track_count = 0;
    std::uint16_t time_division = 0;
    std::vector<MidiTrack> tracks;
    std::uint32_t current_tick = 0;
    std::uint32_t converter_flags = 0;
    MidiEvent held_event;
    std::uint32_t bytes_played = 0;
    std::uint8_t file_loaded = 0, playing = 0, prepared = 0, paused = 0, loop = 0, tempo_pending = 0;
    std::uint8_t unavailable = 1;
    std::uint32_t data_blocks = 0;
    // Counts the tunes opened; a Stop the callback posts carries it, and one
    // posted for an earlier tune is dropped.
    std::uint32_t generation = 0;
};

// The player (one instance).
extern MidiStreamState midi_state;

// Starts the player: the hidden window and the stream on midi_state.device.
// 1 when it runs, else 0. The last two arguments are not used.
int midi_init(int instance, int previous_instance, const char* command_line, int show_command);
// Opens and plays a tune (a Windows-style path); 0 while one plays or when it
// cannot be opened.
int midi_play(const char* path, int loop);
void midi_stop();
void midi_set_volume(int v);
void midi_shutdown();

// ---- the reader, shared with the tools and tests ----

enum class MidiFill { ready, end_of_file, failure };

// Reads the file head and every track's first piece (state's file must be
// open). Empty on success, else the message the player shows.
std::string midi_read_file(MidiStreamState& s);
// Reads one event of a track; false on a read error.
bool midi_read_event(MidiStreamState& s, MidiTrack& t, MidiEvent& e);
// Rewinds every track to its start.
bool midi_rewind(MidiStreamState& s);
// Fills one stream buffer with the next events of the file.
MidiFill midi_fill_buffer(MidiStreamState& s, MidiBuffer& b, bool start);
// Resets a buffer's conversion info.
void midi_reset_buffer(MidiBuffer& b);
