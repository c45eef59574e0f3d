// Checks a capture of the game's audio against a tune: the capture must hold
// the tune as the player and the synthesizer play it. The reference is the
// tune played headless on the virtual clock and rendered in step with it (its
// notes exactly at their times); the two loudness curves (20 ms steps) must
// match closely at the best start and time scale, which places every note of
// the first eight seconds where it belongs.
//   music_wav_check <capture.wav> <tune.mid>
// Exit code 0 when the tune is heard; the findings go to standard output.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/host.h"
#include "host/host_clock.h"
#include "host/host_midi.h"
#include "host/host_sound.h"
#include "host/host_window.h"
#include "media/winmidi.h"

namespace {

constexpr double step_seconds = 0.02;
constexpr std::size_t step_frames = 882;  // 20 ms at 44100
constexpr double reference_seconds = 8.0;

// The loudness curve of interleaved stereo samples: the log of the mean
// square of each step.
std::vector<double> curve(const std::vector<std::int16_t>& pcm) {
    std::vector<double> out;
    for (std::size_t at = 0; at + 2 * step_frames <= pcm.size(); at += 2 * step_frames) {
        double e = 0;
        for (std::size_t i = 0; i < step_frames; ++i) {
            const double m = (pcm[at + 2 * i] + pcm[at + 2 * i + 1]) / 2.0;
            e += m * m;
        }
        out.push_back(std::log(e / step_frames + 1e4));
    }
    return out;
}

std::vector<std::int16_t> read_wav(const char* path) {
    std::vector<std::int16_t> pcm;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return pcm;
    std::fseek(f, 44, SEEK_SET);
    std::int16_t block[4096];
    std::size_t n = 0;
    while ((n = std::fread(block, 2, 4096, f)) > 0) pcm.insert(pcm.end(), block, block + n);
    std::fclose(f);
    return pcm;
}

// The tune's first seconds as the headless player renders them.
std::vector<std::int16_t> reference(const char* tune) {
    setenv("POGGLETS_MIDI_RENDER", "1", 1);
    host_set_backend(HostBackend::headless);
    std::vector<std::int16_t> pcm;
    if (host_sound_open() != host_sound_ok || midi_init(1, 0, "", 1) != 1 || midi_play(tune, 1) != 1) return pcm;
    const auto end = static_cast<std::uint64_t>(reference_seconds * 1e6);
    while (host_clock_micros() < end) {
        host_clock_advance(16667);
        HostMessage m;
        while (host_peek_message(m, true))
            if (m.message != host_msg_quit) host_dispatch_message(m);
    }
    pcm.resize(2 * static_cast<std::size_t>(reference_seconds * host_sound_mix_rate));
    host_sound_mix(pcm.data(), pcm.size() / 2);
    return pcm;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: music_wav_check <capture.wav> <tune.mid>\n");
        return 2;
    }
    const std::vector<double> heard = curve(read_wav(argv[1]));
    const std::vector<double> want = curve(reference(argv[2]));
    if (want.size() < 100 || heard.size() < want.size()) {
        std::printf("capture of %.1f s, reference of %.1f s: nothing to compare\n", heard.size() * step_seconds,
                    want.size() * step_seconds);
        return 1;
    }
    double mw = 0;
    for (double v : want) mw += v;
    mw /= static_cast<double>(want.size());
    // Pearson correlation of the reference against the capture from lag on,
    // the reference's time stretched by scale.
    auto match = [&](long lag, double scale) {
        double sh = 0, shh = 0, swh = 0, sww = 0;
        std::size_t n = 0;
        for (std::size_t k = 0; k < want.size(); ++k) {
            const long j = lag + std::lround(static_cast<double>(k) * scale);
            if (j < 0 || j >= static_cast<long>(heard.size())) return -1.0;
            const double w = want[k] - mw, h = heard[static_cast<std::size_t>(j)];
            sh += h;
            shh += h * h;
            swh += w * h;
            sww += w * w;
            ++n;
        }
        const double varh = shh - sh * sh / static_cast<double>(n);
        if (varh <= 1e-9 || sww <= 1e-9) return -1.0;
        return swh / std::sqrt(varh * sww);
    };
    double best = -1, best_scale = 1;
    long best_lag = 0;
    for (double scale = 0.97; scale <= 1.03 + 1e-9; scale += 0.0025)
        for (long lag = 0; lag + static_cast<long>(want.size() * scale) < static_cast<long>(heard.size()); ++lag) {
            const double r = match(lag, scale);
            if (r > best) {
                best = r;
                best_lag = lag;
                best_scale = scale;
            }
        }
    std::printf("capture %.1f s: the tune starts at %.2f s (time scale %.4f); its loudness matches the "
                "reference by r = %.3f\n",
                heard.size() * step_seconds, best_lag * step_seconds, best_scale, best);
    return best >= 0.8 ? 0 : 1;
}
