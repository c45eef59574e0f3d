// Standard MIDI files: a writer, and the tunes of the free data disc.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pogdata/disc.h"

// One event of a track at an absolute tick: the status byte and its data, as
// they stand in the file (a meta event: 0xFF, type, data; system exclusive:
// 0xF0, data).
struct SmfEvent {
    std::uint32_t tick = 0;
    std::vector<std::uint8_t> bytes;
};

struct SmfTrack {
    std::vector<SmfEvent> events;  // in tick order; the writer adds the end of track
    std::uint32_t end_tick = 0;    // the end of track: at least the last event's tick

    void note(std::uint32_t tick, std::uint32_t length, int channel, int key, int velocity);
    void channel(std::uint32_t tick, std::uint8_t status, std::uint8_t d1, std::uint8_t d2);
    void channel(std::uint32_t tick, std::uint8_t status, std::uint8_t d1);
    void tempo(std::uint32_t tick, std::uint32_t micros_per_quarter);
    void meta(std::uint32_t tick, std::uint8_t type, const std::vector<std::uint8_t>& data);
    void sysex(std::uint32_t tick, const std::vector<std::uint8_t>& data);
    // Sorts the events by tick, keeping the order of events at the same tick
    // with note-offs first.
    void sort();
};

struct SmfFile {
    std::uint16_t format = 1;
    std::uint16_t division = 96;  // ticks per quarter note
    std::vector<SmfTrack> tracks;
};

// The file's bytes. With running status, channel messages that repeat the
// previous status leave it out.
Bytes smf_write(const SmfFile& file, bool running_status = true);

// The disc's tunes: "MDWIN.PGL", "MDLOSE.PGL" and the tune of each graphics
// set (1..level_graphics_set_count) under the name its graphics index gives.
SmfFile disc_tune_win();
SmfFile disc_tune_lose();
SmfFile disc_tune_level(int graphics_set);
void disc_write_music(const Disc& disc);
