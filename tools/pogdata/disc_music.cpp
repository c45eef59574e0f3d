/*
 * Composes the disc's tunes in code and turns them into Standard MIDI File bytes. The composers
 * append events to tracks at absolute ticks through the SmfTrack helpers, in whatever order suits
 * the music; sorting puts them in time order afterwards. smf_write then walks the sorted events,
 * turns absolute ticks into deltas and wraps each track in its chunk. Nothing depends on a clock
 * or global state: the level melodies come from a fixed seed per style, so the same set number
 * gives the same bytes.
 */
#include "tools/pogdata/disc_music.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "world/level.h"

// ---------------------------------------------------------------- the writer

void SmfTrack::note(std::uint32_t tick, std::uint32_t length, int channel, int key, int velocity) {
    // The masks keep data bytes below 0x80, since a set high bit would read as a status byte.
    // Values out of range wrap instead of clamping: velocity 128 becomes 0, which is a note-off.
    // The length must be above 0, because sort() puts the off before the on at an equal tick.
    const auto ch = static_cast<std::uint8_t>(channel & 0x0F);
    this->channel(tick, static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key & 0x7F),
                  static_cast<std::uint8_t>(velocity & 0x7F));
    // Note-off as a note-on of velocity 0, so that running status carries it.
    this->channel(tick + length, static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key & 0x7F), 0);
}

void SmfTrack::channel(std::uint32_t tick, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    events.push_back({tick, {status, d1, d2}});
}

void SmfTrack::channel(std::uint32_t tick, std::uint8_t status, std::uint8_t d1) {
    events.push_back({tick, {status, d1}});
}

// The tempo goes out as three bytes, high byte first, so it must fit in 24 bits. 112 bpm is 535714
// microseconds a quarter, stored as 08 2C A2.
void SmfTrack::tempo(std::uint32_t tick, std::uint32_t t) {
    meta(tick, 0x51,
         {static_cast<std::uint8_t>(t >> 16), static_cast<std::uint8_t>(t >> 8), static_cast<std::uint8_t>(t)});
}

void SmfTrack::meta(std::uint32_t tick, std::uint8_t type, const std::vector<std::uint8_t>& data) {
    SmfEvent e{tick, {0xFF, type}};
    e.bytes.insert(e.bytes.end(), data.begin(), data.end());
    events.push_back(std::move(e));
}

// The leading 0xF0 is added here, but the caller supplies the closing 0xF7 as the last byte of
// data.
void SmfTrack::sysex(std::uint32_t tick, const std::vector<std::uint8_t>& data) {
    SmfEvent e{tick, {0xF0}};
    e.bytes.insert(e.bytes.end(), data.begin(), data.end());
    events.push_back(std::move(e));
}

namespace {

// Matches both forms of note-off: status 0x8n, and 0x9n with velocity 0, the form note() writes.
// The event must hold at least its status byte.
bool is_note_off(const SmfEvent& e) {
    const std::uint8_t s = e.bytes[0] & 0xF0;
    return s == 0x80 || (s == 0x90 && e.bytes.size() > 2 && e.bytes[2] == 0);
}

// Variable-length quantity: groups of 7 bits, highest first, with the high bit set on all but the
// last byte. The groups are gathered lowest first and pushed out in reverse. 480 = 3 x 128 + 96
// becomes 83 60; 0 still gives one byte, and 32 bits need at most the five that tmp holds.
void put_vlq(Bytes& out, std::uint32_t v) {
    std::uint8_t tmp[5];
    int n = 0;
    tmp[n++] = static_cast<std::uint8_t>(v & 0x7F);
    while (v >>= 7) tmp[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    while (n) out.push_back(tmp[--n]);
}

void put_be32(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void put_be16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

void SmfTrack::sort() {
    // The sort must be stable: program and volume settings appended at tick 0 before the notes
    // have to stay ahead of them. Note-offs go first so that a key struck again at the tick its
    // last note ends is released and then sounds, instead of being cut off at once.
    std::stable_sort(events.begin(), events.end(), [](const SmfEvent& a, const SmfEvent& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        return is_note_off(a) && !is_note_off(b);
    });
}

Bytes smf_write(const SmfFile& file, bool running_status) {
    Bytes out;
    out.insert(out.end(), {'M', 'T', 'h', 'd'});
    put_be32(out, 6);
    put_be16(out, file.format);
    put_be16(out, static_cast<std::uint16_t>(file.tracks.size()));
    put_be16(out, file.division);
    // Taken by value, so that sorting leaves the caller's file untouched.
    for (SmfTrack t : file.tracks) {
        t.sort();
        Bytes data;
        std::uint32_t tick = 0;
        std::uint8_t status = 0;
        for (const SmfEvent& e : t.events) {
            // The unsigned difference relies on the sort above; an event out of order would wrap
            // to a huge delta.
            put_vlq(data, e.tick - tick);
            tick = e.tick;
            const std::uint8_t s = e.bytes[0];
            if (s < 0xF0) {
                // status starts at 0, which no channel message uses, so a track's first one has
                // its status byte written even under running status.
                if (!running_status || s != status) data.push_back(s);
                status = s;
                data.insert(data.end(), e.bytes.begin() + 1, e.bytes.end());
            } else if (s == 0xFF) {
                data.push_back(0xFF);
                data.push_back(e.bytes[1]);
                put_vlq(data, static_cast<std::uint32_t>(e.bytes.size() - 2));
                data.insert(data.end(), e.bytes.begin() + 2, e.bytes.end());
            } else {
                data.push_back(s);
                // The length counts what follows 0xF0, the closing 0xF7 included.
                put_vlq(data, static_cast<std::uint32_t>(e.bytes.size() - 1));
                data.insert(data.end(), e.bytes.begin() + 1, e.bytes.end());
            }
        }
        // The silence up to the end of the track becomes the delta of the end mark. The max keeps
        // it at 0 or more when end_tick lies before the last event. In the winning jingle the last
        // note ends at 1332 and end_tick is 1344, so the delta is 12.
        put_vlq(data, std::max(t.end_tick, tick) - tick);
        data.insert(data.end(), {0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        // The chunk states its length before its contents, which is why the track is built in its
        // own buffer first.
        put_be32(out, static_cast<std::uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

// ---------------------------------------------------------------- the tunes

namespace {

constexpr std::uint32_t quarter = 96;
constexpr std::uint32_t bar = 4 * quarter;

// A small deterministic generator for the melodies.
struct Dice {
    std::uint32_t state;
    int roll(int n) {
        // Linear congruential step, wrapping modulo 2^32. The result is taken from the upper half
        // because the low bits of such a generator repeat after short periods. n must be above 0;
        // the result is 0 to n - 1.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(n));
    }
};

constexpr std::array<int, 7> major_steps = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> minor_steps = {0, 2, 3, 5, 7, 8, 10};

struct Style {
    int key;         // MIDI key of the tonic (the bass octave)
    bool minor;
    int bpm;
    int lead, bass, pad;           // General MIDI programs
    // Counted from 0, the tonic; the eight bars are played twice.
    std::array<int, 8> chords;     // scale degree of each bar's chord
    std::uint32_t seed;
    int faster_bpm;  // a tempo change half way, 0 for none
};

// Degrees beyond 0..6 move by whole octaves, and the negative case rounds down so that d stays a
// valid index. In major, degree 9 is octave 1, step 2, so key + 16; degree -1 is octave -1, step
// 6, so key - 1.
int scale_key(const Style& s, int degree) {
    const auto& steps = s.minor ? minor_steps : major_steps;
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    const int d = degree - octave * 7;
    return s.key + 12 * octave + steps[static_cast<std::size_t>(d)];
}

// bpm must be at least 4: at 3 the result, 20000000, no longer fits the 24 bits of a tempo event.
std::uint32_t tempo_of(int bpm) { return static_cast<std::uint32_t>(60000000 / bpm); }

void header_track(SmfTrack& t, const char* name, int bpm) {
    t.tempo(0, tempo_of(bpm));
    // The denominator is stored as a power of two, so 2 means quarters; then 24 MIDI clocks a
    // metronome click and 8 thirty-second notes a quarter.
    t.meta(0, 0x58, {4, 2, 24, 8});  // 4/4
    const std::string n = name;
    t.meta(0, 0x03, std::vector<std::uint8_t>(n.begin(), n.end()));
    // General MIDI on.
    t.sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
}

// Call it before adding the channel's notes: events at tick 0 keep the order they were added in.
// Controller 7 is volume and 10 is pan, with 64 in the centre.
void setup_channel(SmfTrack& t, int channel, int program, int volume, int pan) {
    const auto ch = static_cast<std::uint8_t>(channel);
    t.channel(0, static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(program));
    t.channel(0, static_cast<std::uint8_t>(0xB0 | ch), 7, static_cast<std::uint8_t>(volume));
    t.channel(0, static_cast<std::uint8_t>(0xB0 | ch), 10, static_cast<std::uint8_t>(pan));
}

SmfFile compose_level(const Style& s, const char* name) {
    SmfFile f;
    // Sized before the references below are taken, as a later resize could leave them dangling.
    f.tracks.resize(5);
    SmfTrack& head = f.tracks[0];
    SmfTrack& lead = f.tracks[1];
    SmfTrack& bass = f.tracks[2];
    SmfTrack& pad = f.tracks[3];
    SmfTrack& drums = f.tracks[4];
    header_track(head, name, s.bpm);
    setup_channel(lead, 0, s.lead, 100, 54);
    setup_channel(bass, 1, s.bass, 110, 64);
    setup_channel(pad, 2, s.pad, 70, 74);
    drums.channel(0, 0xB9, 7, 90);
    Dice dice{s.seed};
    constexpr int bars = 16;
    for (int b = 0; b < bars; ++b) {
        const std::uint32_t at = static_cast<std::uint32_t>(b) * bar;
        const int root = s.chords[static_cast<std::size_t>(b % 8)];
        const bool second_half = b >= 8;
        // Section marks between the notes: dropped by the player, they must
        // not move the notes after them.
        if (b % 4 == 0) {
            const std::string mark = "bar " + std::to_string(b + 1);
            head.meta(at + quarter / 2 + 5, 0x06, std::vector<std::uint8_t>(mark.begin(), mark.end()));
        }
        // Pad: the chord held through the bar.
        for (int k : {0, 2, 4}) pad.note(at, bar - 8, 2, scale_key(s, root + k) + 12, 52);
        // Bass: root and fifth on the beats.
        for (int beat = 0; beat < 4; ++beat) {
            const int degree = beat % 2 == 0 ? root : root + 4;
            bass.note(at + static_cast<std::uint32_t>(beat) * quarter, quarter - 12, 1, scale_key(s, degree),
                      beat == 0 ? 100 : 84);
        }
        // Lead: eighth notes walking over the chord, a rest now and then.
        int degree = root + 7 + 2 * dice.roll(3);
        for (int e = 0; e < 8; ++e) {
            const std::uint32_t t = at + static_cast<std::uint32_t>(e) * (quarter / 2);
            // The roll comes before the test of e, so the first eighth uses up a number too,
            // though it is never a rest. Adding, removing or reordering rolls changes the rest of
            // the melody.
            if (dice.roll(6) == 0 && e != 0) continue;
            // An eighth is 48 ticks, so with the 2 taken off below a note lasts 46 or 40 and ends
            // before the next begins.
            const int len = (e == 7 || dice.roll(4) == 0) ? static_cast<int>(quarter / 2) : static_cast<int>(quarter / 2 - 6);
            lead.note(t, static_cast<std::uint32_t>(len) - 2, 0, scale_key(s, degree) + 12, second_half ? 96 : 88);
            const int step = dice.roll(5) - 2;
            // Steps of -2 to 2 wander, but the clamp holds the line between 5 and 14 degrees above
            // the bar's root.
            degree = std::clamp(degree + step, root + 5, root + 14);
        }
        // Drums: kick, snare, closed hi-hat.
        for (int e = 0; e < 8; ++e) {
            const std::uint32_t t = at + static_cast<std::uint32_t>(e) * (quarter / 2);
            drums.note(t, 20, 9, 42, e % 2 == 0 ? 70 : 50);
            if (e == 0 || e == 4 || (second_half && e == 5)) drums.note(t, 30, 9, 36, 100);
            if (e == 2 || e == 6) drums.note(t, 30, 9, 38, 90);
        }
    }
    // Added after the section marks although it falls at tick 3072, among them; the sort below
    // puts it in place.
    if (s.faster_bpm) head.tempo(8 * bar, tempo_of(s.faster_bpm));
    const std::uint32_t end = bars * bar;
    for (SmfTrack& t : f.tracks) {
        // The tracks share one end, 16 x 384 = 6144 ticks, a little after the last notes stop.
        t.sort();
        t.end_tick = end;
    }
    return f;
}

SmfFile compose_jingle(bool won) {
    SmfFile f;
    f.tracks.resize(3);
    SmfTrack& head = f.tracks[0];
    SmfTrack& lead = f.tracks[1];
    SmfTrack& low = f.tracks[2];
    header_track(head, won ? "Level won" : "Level lost", won ? 132 : 84);
    setup_channel(lead, 0, won ? 56 : 68, 110, 60);  // trumpet / oboe
    setup_channel(low, 1, won ? 61 : 42, 100, 68);   // brass section / cello
    struct Note { int key; std::uint32_t at, len; };
    std::vector<Note> melody;
    std::vector<Note> chords;
    if (won) {
        melody = {{67, 0, 40}, {67, 48, 40}, {67, 96, 40}, {72, 144, 136}, {71, 288, 40}, {72, 336, 40},
                  {74, 384, 88}, {76, 480, 88}, {79, 576, 280}, {76, 864, 40}, {79, 912, 40}, {84, 960, 372}};
        chords = {{48, 0, 136}, {55, 144, 232}, {52, 384, 184}, {48, 576, 376}, {53, 960, 180}, {48, 1152, 180}};
    } else {
        melody = {{69, 0, 88}, {68, 96, 88}, {67, 192, 88}, {66, 288, 184}, {64, 480, 88}, {63, 576, 88},
                  {62, 672, 88}, {57, 768, 372}};
        chords = {{45, 0, 184}, {44, 192, 184}, {43, 384, 184}, {38, 576, 184}, {33, 768, 372}};
    }
    for (const Note& n : melody) lead.note(n.at, n.len, 0, n.key, won ? 110 : 92);
    for (const Note& n : chords) {
        low.note(n.at, n.len, 1, n.key, 90);
        // A second voice above the root: a fifth (7 semitones) when won, a minor third (3) when
        // lost.
        low.note(n.at, n.len, 1, n.key + (won ? 7 : 3), 76);
    }
    const std::uint32_t end = won ? 1344 : 1152;
    for (SmfTrack& t : f.tracks) {
        t.sort();
        t.end_tick = end;
    }
    return f;
}

Style level_style(int g) {
    switch (g) {
        case 1: return {48, false, 112, 73, 33, 89, {0, 3, 4, 0, 5, 3, 1, 4}, 11, 0};   // flute, bass, pad
        case 2: return {45, true, 96, 71, 32, 49, {0, 5, 3, 4, 0, 5, 6, 4}, 22, 0};     // clarinet, strings
        case 3: return {50, false, 126, 80, 38, 90, {0, 4, 5, 3, 0, 4, 3, 4}, 33, 0};   // square lead
        case 4: return {43, true, 104, 46, 34, 52, {0, 6, 5, 4, 0, 3, 4, 4}, 44, 0};    // harp, choir
        // Serves set 5 and any number without its own case; the only style that changes tempo,
        // from 118 to 136 at bar 9.
        default: return {47, false, 118, 12, 36, 88, {0, 3, 1, 4, 0, 5, 3, 4}, 55, 136};  // marimba, faster
    }
}

}  // namespace

SmfFile disc_tune_win() { return compose_jingle(true); }
SmfFile disc_tune_lose() { return compose_jingle(false); }

SmfFile disc_tune_level(int g) {
    char name[32];
    std::snprintf(name, sizeof name, "Graphics set %d", g);
    return compose_level(level_style(g), name);
}

void disc_write_music(const Disc& disc) {
    disc.write("MDWIN", smf_write(disc_tune_win()));
    disc.write("MDLOSE", smf_write(disc_tune_lose()));
    for (int g = 1; g <= level_graphics_set_count; ++g) {
        char name[32];
        std::snprintf(name, sizeof name, "PGLS/LEVTUNE%d.MID", g);
        disc.write_file(name, smf_write(disc_tune_level(g)));
    }
}
