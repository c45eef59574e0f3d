// The disc's tunes and animations against outside readers: every MIDI file as
// python3-mido reads it, every FLC file as ffmpeg decodes it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/flc.h"
#include "media/winmidi.h"
#include "platform/pal.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path disc_main = fs::path(POG_TEST_DATA_DIR) / "disc" / "PGLS";

// Collects whatever the command writes to stdout, binary included. The exit status is dropped and
// a failed popen gives an empty string, so callers notice a failing tool only through missing or
// short output.
std::string run(const std::string& command) {
    std::string out;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

bool have(const std::string& check) { return std::system(check.c_str()) == 0; }

// Debian's Python, which has Debian's python3-mido, before any other on the path.
std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

// One note event in a form both readers can fill: micros counts from the start of the tune, on is
// 1 or 0, and velocity is forced to 0 for note-offs so that the two lists compare field by field.
struct Note {
    double micros;
    int on, channel, key, velocity;
};

// The note events as the player's reader and converter produce them, timed
// through the stream's tempo events.
std::vector<Note> our_notes(const fs::path& path) {
    std::vector<Note> out;
    MidiStreamState s;
    s.file = std::fopen(path.c_str(), "rb");
    if (!s.file || !midi_read_file(s).empty()) return out;
    MidiBuffer b;
    b.data.assign(midi_buffer_size, 0);
    // Sum of ticks times microseconds per quarter note. Dividing by time_division only when a note
    // is stored keeps rounding from piling up: with a division of 480, 240 ticks at tempo 500000
    // add 120000000, which is 250000 microseconds.
    std::uint64_t scaled = 0;
    // The MIDI default of 120 beats a minute, in force until the first tempo event.
    std::uint32_t tempo = 500000;
    for (bool first = true;; first = false) {
        midi_reset_buffer(b);
        if (midi_fill_buffer(s, b, first) != MidiFill::ready) break;
        // Each event takes 12 bytes, little-endian: the delta in bytes 0 to 3 and the event word
        // in bytes 8 to 11. Bytes 4 to 7 are not needed here.
        for (std::uint32_t at = 0; at + 12 <= b.converted; at += 12) {
            const std::uint8_t* e = b.data.data() + at;
            const std::uint32_t delta = e[0] | e[1] << 8 | e[2] << 16 | static_cast<std::uint32_t>(e[3]) << 24;
            const std::uint32_t ev = e[8] | e[9] << 8 | e[10] << 16 | static_cast<std::uint32_t>(e[11]) << 24;
            // The delta leads up to this event, so it is charged at the old tempo before a tempo
            // event changes it. Events skipped further down still move the clock.
            scaled += static_cast<std::uint64_t>(delta) * tempo;
            if (ev & host_midi_event_tempo) {
                tempo = ev & 0xFFFFFF;
                continue;
            }
            // For example 0x00403C90 gives status 0x90, channel 0, key 60 and velocity 64.
            const int status = ev & 0xF0, key = (ev >> 8) & 0x7F, vel = (ev >> 16) & 0x7F;
            if (status != 0x80 && status != 0x90) continue;
            const bool on = status == 0x90 && vel > 0;
            out.push_back({static_cast<double>(scaled) / s.time_division, on ? 1 : 0, static_cast<int>(ev & 0x0F), key,
                           on ? vel : 0});
        }
        // An empty buffer ends the tune only once the converter has flagged the end of the file; a
        // buffer that still held events is followed by another fill.
        if (b.converted == 0 && (s.converter_flags & midi_conv_file_done)) break;
    }
    std::fclose(s.file);
    s.held_event = MidiEvent{};
    return out;
}

// Iterating a MidiFile yields delta times in seconds with tempo already applied, hence the factor
// of 1e6. A note_on with velocity 0 is printed as a note-off, matching our_notes.
constexpr const char* mido_script =
    "import sys, mido\n"
    "t = 0.0\n"
    "for m in mido.MidiFile(sys.argv[1]):\n"
    "    t += m.time\n"
    "    if m.type == 'note_on' and m.velocity > 0:\n"
    "        print('%.3f 1 %d %d %d' % (t * 1e6, m.channel, m.note, m.velocity))\n"
    "    elif m.type in ('note_on', 'note_off'):\n"
    "        print('%.3f 0 %d %d 0' % (t * 1e6, m.channel, m.note))\n";

std::vector<Note> mido_notes(const fs::path& script, const fs::path& path) {
    std::vector<Note> out;
    const std::string text = run(python() + " '" + script.string() + "' '" + path.string() + "'");
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        const std::string line = text.substr(pos, end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        Note n{};
        // A line that does not give all five fields is dropped, which later shows up as a
        // difference in list size.
        if (std::sscanf(line.c_str(), "%lf %d %d %d %d", &n.micros, &n.on, &n.channel, &n.key, &n.velocity) == 5)
            out.push_back(n);
    }
    return out;
}

}  // namespace

TEST(MediaOracle, EveryTuneOnTheDiscReadsAsMidoReadsIt) {
    if (!have(python() + " -c 'import mido' >/dev/null 2>&1"))
        GTEST_SKIP() << "python3-mido is not installed (apt-get install python3-mido)";
    TempDir dir;
    const fs::path script = dir.path() / "notes.py";
    write_text(script, mido_script);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(disc_main)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("MD", 0) != 0 && name.find("TUNE") == std::string::npos) continue;
        ++files;
        const std::vector<Note> ours = our_notes(entry.path());
        const std::vector<Note> theirs = mido_notes(script, entry.path());
        // Without a minimum, two readers that both failed would agree on empty lists.
        ASSERT_GT(ours.size(), 20u) << name;
        ASSERT_EQ(ours.size(), theirs.size()) << name;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const Note& a = ours[i];
            const Note& b = theirs[i];
            // Events are paired by index, so notes sounding at the same moment must also come in
            // the same order.
            ASSERT_TRUE(a.on == b.on && a.channel == b.channel && a.key == b.key && a.velocity == b.velocity)
                << name << " event " << i;
            // Times may differ by less than one millisecond.
            ASSERT_LT(std::fabs(a.micros - b.micros), 1000.0) << name << " event " << i;
        }
    }
    // Guards against a name filter that matches too little and lets the loop pass unnoticed.
    EXPECT_EQ(files, 7);
}

TEST(MediaOracle, EveryAnimationOnTheDiscDecodesAsFfmpegDecodesIt) {
    if (!have("ffmpeg -version >/dev/null 2>&1")) GTEST_SKIP() << "ffmpeg is not installed (apt-get install ffmpeg)";
    ScopedPool pool{4 << 20};
    for (const char* name : {"PUBLISH.PGL", "ZQLOGO.PGL", "CONGRATS.PGL"}) {
        const fs::path path = disc_main / name;
        // Passthrough keeps ffmpeg from repeating or dropping frames to hold a rate, so frame n
        // starts at byte n * area * 3 of the output.
        const std::string rgb = run("ffmpeg -v error -f flic -i '" + path.string() +
                                    "' -f rawvideo -pix_fmt rgb24 -fps_mode passthrough -");
        // Lives outside the frame loop, so colours set by one frame stay in force for the next,
        // and starts black again for each file.
        std::uint8_t palette[768] = {};
        ASSERT_EQ(flc_open_file(std::fopen(path.c_str(), "rb")), 1) << name;
        const std::size_t area = static_cast<std::size_t>(flc_width) * flc_height;
        std::size_t frame = 0;
        // The frame from the call that returns 0 is still compared before the loop ends.
        for (int more = 1; more;) {
            more = flc_next_frame(nullptr, palette);
            // Must come before the pointer below is used, as it proves that the whole frame lies
            // inside rgb.
            ASSERT_LE((frame + 1) * area * 3, rgb.size()) << name << ": ffmpeg gave fewer frames";
            const auto* theirs = reinterpret_cast<const std::uint8_t*>(rgb.data()) + frame * area * 3;
            std::size_t differ = 0;
            for (std::size_t i = 0; i < area; ++i)
                for (int c = 0; c < 3; ++c)
                    if (palette[3 * flc_frame_buffer[i] + c] != theirs[3 * i + c]) ++differ;
            ASSERT_EQ(differ, 0u) << name << " frame " << frame;
            ++frame;
        }
        flc_close();
        // The palette array goes out of scope with this pass, so pal_current must not carry a
        // pointer to it into the next file.
        pal_current = nullptr;
        EXPECT_GE(frame, 60u) << name;
        // ffmpeg also decodes the ring frame.
        EXPECT_EQ(rgb.size(), (frame + 1) * area * 3) << name;
    }
}
