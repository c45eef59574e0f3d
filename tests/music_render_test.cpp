// The music as it is heard: the synthesizer rendering the player's stream in
// step with the virtual clock, mixed by the sound mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host_clock.h"
#include "host/host_midi.h"
#include "host/host_sound.h"
#include "host/host_window.h"
#include "media/winmidi.h"
#include "support/test_support.h"
#include "tools/pogdata/disc_music.h"

namespace {

// The player with the synthesizer switched on, on a fresh clock.
struct Rendering {
    TempDir dir;
    bool ok = false;
    Rendering() {
        if (!*host_midi_soundfont()) return;
        setenv("POGGLETS_MIDI_RENDER", "1", 1);
        host_window_reset();
        host_clock_reset();
        midi_state = MidiStreamState{};
        ok = host_sound_open() == host_sound_ok && midi_init(1, 0, "", 1) == 1;
    }
    ~Rendering() {
        if (midi_state.window) host_window_destroy(midi_state.window);
        midi_state = MidiStreamState{};
        host_window_reset();
        host_midi_render_end();
        host_sound_close();
        unsetenv("POGGLETS_MIDI_RENDER");
    }
    static void run_ms(std::uint64_t ms) {
        const std::uint64_t end = host_clock_micros() + ms * 1000;
        while (host_clock_micros() < end) {
            host_clock_advance(std::min<std::uint64_t>(16667, end - host_clock_micros()));
            HostMessage m;
            while (host_peek_message(m, true))
                if (m.message != host_msg_quit) host_dispatch_message(m);
        }
    }
    // The mixer's output from the start of the clock, left channel.
    static std::vector<float> mix(double seconds) {
        const auto frames = static_cast<std::size_t>(seconds * host_sound_mix_rate);
        std::vector<std::int16_t> pcm(2 * frames);
        host_sound_mix(pcm.data(), frames);
        std::vector<float> left(frames);
        for (std::size_t i = 0; i < frames; ++i) left[i] = std::abs(static_cast<float>(pcm[2 * i]));
        return left;
    }
};

std::size_t at(double seconds) { return static_cast<std::size_t>(seconds * host_sound_mix_rate); }

float peak(const std::vector<float>& s, double from, double to) {
    float p = 0;
    for (std::size_t i = at(from); i < std::min(at(to), s.size()); ++i) p = std::max(p, s[i]);
    return p;
}

}  // namespace

TEST(MusicRender, ClicksSoundAtTheirNotesTimes) {
    Rendering r;
    if (!*host_midi_soundfont()) GTEST_SKIP() << "no General MIDI soundfont (apt-get install timgm6mb-soundfont)";
    ASSERT_TRUE(r.ok);
    // Claves on the drum channel at uneven times, at 120 beats a minute
    // (96 ticks a quarter, 0.5 s).
    SmfFile f;
    f.tracks.resize(1);
    f.tracks[0].tempo(0, 500000);
    const std::vector<std::uint32_t> ticks = {96, 192, 336, 432, 624};
    for (std::uint32_t t : ticks) f.tracks[0].note(t, 8, 9, 75, 127);
    f.tracks[0].end_tick = 768;
    write_file(r.dir.path() / "clicks.mid", smf_write(f));
    ASSERT_EQ(midi_play((r.dir.path() / "clicks.mid").c_str(), 0), 1);
    r.run_ms(4000);
    const std::vector<float> s = r.mix(4.0);
    const float loud = peak(s, 0, 4);
    ASSERT_GT(loud, 1000.0f) << "silence";
    EXPECT_LT(peak(s, 0, 0.49), loud / 100) << "sound before the first note";
    const float threshold = loud / 10;
    for (std::uint32_t t : ticks) {
        const double when = t * 0.5 / 96;
        std::size_t i = at(when - 0.05);
        while (i < s.size() && s[i] < threshold) ++i;
        const double onset = static_cast<double>(i) / host_sound_mix_rate;
        EXPECT_NEAR(onset, when + 0.004, 0.006) << "note at " << when << " s";
    }
    EXPECT_LT(peak(s, 3.75, 4.0), loud / 20) << "sound long after the tune ended";
}

TEST(MusicRender, ALevelTunePlaysAndStopsOnTheMixer) {
    Rendering r;
    if (!*host_midi_soundfont()) GTEST_SKIP() << "no General MIDI soundfont (apt-get install timgm6mb-soundfont)";
    ASSERT_TRUE(r.ok);
    const std::string tune = std::string(POG_TEST_DATA_DIR) + "/disc/PGLS/LEVTUNE1.MID";
    ASSERT_EQ(midi_play(tune.c_str(), 1), 1);
    r.run_ms(3000);
    midi_stop();
    r.run_ms(2000);
    const std::vector<float> s = r.mix(5.0);
    // Every quarter second of the tune has sound in it; a second after the
    // stop it has died away.
    for (double t = 0; t < 3.0; t += 0.25) EXPECT_GT(peak(s, t, t + 0.25), 500.0f) << t;
    EXPECT_LT(peak(s, 4.2, 5.0), 50.0f);
}
