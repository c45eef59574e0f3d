// The music: FluidSynth playing a level tune of the disc (its events sent as
// they fall due) and the sound mixer with eight sounds playing, for one second
// of stereo audio. The core_seconds_per_second counter is the time that takes
// as a share of one second of one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_midi.h"
#include "host/host_sound.h"
#include "media/winmidi.h"
#include "platform/sfx.h"

namespace {

struct Timed {
    double seconds;
    std::uint32_t message;
};

// The tune's short messages with their times, through the player's reader.
std::vector<Timed> tune_events(const std::string& path) {
    std::vector<Timed> out;
    MidiStreamState s;
    s.file = std::fopen(path.c_str(), "rb");
    if (!s.file || !midi_read_file(s).empty()) return out;
    MidiBuffer b;
    b.data.assign(midi_buffer_size, 0);
    std::uint64_t scaled = 0;
    std::uint32_t tempo = 500000;
    for (bool first = true; midi_reset_buffer(b), midi_fill_buffer(s, b, first) == MidiFill::ready; first = false) {
        for (std::uint32_t at = 0; at + 12 <= b.converted; at += 12) {
            const std::uint8_t* e = b.data.data() + at;
            const std::uint32_t delta = e[0] | e[1] << 8 | e[2] << 16 | static_cast<std::uint32_t>(e[3]) << 24;
            const std::uint32_t ev = e[8] | e[9] << 8 | e[10] << 16 | static_cast<std::uint32_t>(e[11]) << 24;
            scaled += static_cast<std::uint64_t>(delta) * tempo;
            if (ev & host_midi_event_tempo) tempo = ev & 0xFFFFFF;
            else out.push_back({static_cast<double>(scaled) / s.time_division / 1e6, ev & 0xFFFFFF});
        }
        if (b.converted == 0) break;
    }
    std::fclose(s.file);
    s.held_event = MidiEvent{};
    return out;
}

}  // namespace

static void BM_SynthesizerAndMixerForOneSecond(benchmark::State& state) {
    host_set_backend(HostBackend::headless);
    const std::vector<Timed> events = tune_events(std::string(POG_TEST_DATA_DIR) + "/disc/PGLS/LEVTUNE3.MID");
    std::vector<float> acc(2 * 1024);
    if (events.empty() || !host_midi_synth_render(acc.data(), 1)) {
        state.SkipWithError("no tune or no soundfont");
        return;
    }
    if (host_sound_open() != host_sound_ok) {
        state.SkipWithError("no sound device");
        return;
    }
    for (int v = 0; v < 8; ++v) {
        char name[16];
        std::snprintf(name, sizeof name, "SD%03d", 47 + v);
        if (HostSoundBuffer* b = sfx_load_wav(name)) host_sound_play(b, true);
    }
    const double length = events.back().seconds;
    std::vector<std::int16_t> out(2 * 1024);
    double now = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        // One second in blocks the size of the audio device's.
        for (std::uint32_t done = 0; done < host_sound_mix_rate; done += 1024) {
            const std::uint32_t n = std::min<std::uint32_t>(1024, host_sound_mix_rate - done);
            while (next < events.size() && events[next].seconds <= now) host_midi_synth_message(events[next++].message);
            if (next == events.size()) {
                next = 0;
                now -= length;
            }
            host_sound_mix(out.data(), n);
            std::fill(acc.begin(), acc.end(), 0.0f);
            host_midi_synth_render(acc.data(), n);
            benchmark::DoNotOptimize(acc.data());
            now += static_cast<double>(n) / host_sound_mix_rate;
        }
    }
    state.counters["core_seconds_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    host_sound_close();
}
BENCHMARK(BM_SynthesizerAndMixerForOneSecond)->Unit(benchmark::kMillisecond);
