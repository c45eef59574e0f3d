// The sound mixer: 32 voices of the disc's sounds, each resampled, mixed into
// one second of stereo audio. The core_seconds_per_second counter is the time that takes as
// a share of one second of one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "host/host.h"
#include "host/host_sound.h"
#include "platform/sfx.h"

static void BM_MixThirtyTwoVoicesForOneSecond(benchmark::State& state) {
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
    std::vector<std::int16_t> out(2 * host_sound_mix_rate);
    for (auto _ : state) {
        host_sound_mix(out.data(), host_sound_mix_rate);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["core_seconds_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    host_sound_close();
}
BENCHMARK(BM_MixThirtyTwoVoicesForOneSecond)->Unit(benchmark::kMillisecond);
