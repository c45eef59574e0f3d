// The sound mixer: 32 voices of the disc's sounds, each resampled, mixed into
// one 60 Hz frame's worth of stereo audio (735 sample frames); pct_60hz is the
// time that takes as a share of that frame, so of one core's time while
// playing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "host/host.h"
#include "host/host_sound.h"
#include "platform/sfx.h"

static void BM_mix_32_voices_one_frame(benchmark::State& state) {
    host_set_backend(HostBackend::headless);
    if (host_sound_open() != host_sound_ok) {
        state.SkipWithError("no sound device");
        return;
    }
    for (int v = 0; v < host_sound_voices; ++v) {
        char name[16];
        std::snprintf(name, sizeof name, "SD%03d", 47 + v % 22);  // the looping sounds
        HostSoundBuffer* b = sfx_load_wav(name);
        if (!b) {
            state.SkipWithError("sound resource missing");
            host_sound_close();
            return;
        }
        std::uint32_t f = 0;
        host_sound_get_frequency(b, &f);
        host_sound_set_frequency(b, f / 2 + f * static_cast<std::uint32_t>(v) / 32);
        host_sound_set_volume(b, -50 * v);
        host_sound_set_pan(b, (v % 5 - 2) * 1000);
        host_sound_play(b, true);
    }
    constexpr std::size_t frame_samples = host_sound_mix_rate / 60;
    std::vector<std::int16_t> out(2 * frame_samples);
    bench::per_frame(state, [&] {
        host_sound_mix(out.data(), frame_samples);
        benchmark::DoNotOptimize(out.data());
    });
    host_sound_close();
}
BENCHMARK(BM_mix_32_voices_one_frame)->UseManualTime()->Unit(benchmark::kMicrosecond);
