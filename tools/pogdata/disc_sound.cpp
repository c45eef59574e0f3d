// Sounds of the disc: the "SOUNDFX" table and the 68 sounds SD001..SD068 the
// programs carry as their "WAV" resources, all made here in code.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "platform/sfx.h"
#include "tools/pogdata/disc.h"

namespace {

constexpr std::uint32_t rate_short = 22050;  // one-shot sounds
constexpr std::uint32_t rate_loop = 11025;   // looping sounds
constexpr double pi = std::numbers::pi;

// A small generator of its own, so that the sounds are the same on every run.
struct Noise {
    std::uint32_t state;
    double next() {  // -1..1
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

enum class Kind { click, pop, thud, splash, chime, blast, buzz, squeak, boing, rain, wind, crackle, gurgle, engine, hum };

struct Recipe {
    Kind kind;
    double pitch;    // Hz, the sound's main frequency
    double seconds;  // length
};

// SD001..SD046 are one-shot sounds, SD047..SD068 loops.
constexpr int sound_count = 68;
constexpr int first_loop = 46;

Recipe recipe_of(int k) {
    if (k < first_loop) {
        static constexpr Kind kinds[] = {Kind::click,  Kind::buzz,  Kind::pop,  Kind::thud,   Kind::splash,
                                         Kind::chime,  Kind::blast, Kind::squeak, Kind::boing};
        const Kind kind = kinds[k % 9];
        const double v = 1.0 + 0.12 * (k / 9);  // each round a little higher
        switch (kind) {
        case Kind::click: return {kind, 2000 * v, 0.04};
        case Kind::buzz: return {kind, 140 * v, 0.25};
        case Kind::pop: return {kind, 700 * v, 0.09};
        case Kind::thud: return {kind, 70 * v, 0.3};
        case Kind::splash: return {kind, 1200 * v, 0.45};
        case Kind::chime: return {kind, 660 * v, 0.6};
        case Kind::blast: return {kind, 300 * v, 0.7};
        case Kind::squeak: return {kind, 1100 * v, 0.12};
        default: return {kind, 260 * v, 0.4};
        }
    }
    // Loops, in the order of the looping ids: 110..114 (weather of the five
    // graphics sets: rain, snow wind, rain, rain, rain), 117, 118, then
    // 162..176 (a hum per set, the flying machines' and the ground movers'
    // engines per set).
    const int l = k - first_loop;
    static constexpr Recipe loops[7] = {{Kind::rain, 900, 1.0},   {Kind::wind, 300, 1.0},    {Kind::rain, 1400, 1.0},
                                        {Kind::rain, 700, 1.0},   {Kind::rain, 1100, 1.0},   {Kind::crackle, 0, 1.0},
                                        {Kind::gurgle, 400, 1.0}};
    if (l < 7) return loops[l];
    const int set = (l - 7) % 5;
    const int group = (l - 7) / 5;
    if (group == 0) return {Kind::hum, 110.25 + 22.05 * set, 1.0};
    if (group == 1) return {Kind::engine, 55.125 + 11.025 * set, 1.0};  // flying machines: a fast buzz
    return {Kind::engine, 36.75 + 7.35 * set, 1.0};                     // ground movers: a low rumble
}

// Samples -1..1 of one sound.
std::vector<double> synthesise(const Recipe& r, std::uint32_t rate, std::uint32_t seed) {
    const auto n = static_cast<std::size_t>(r.seconds * rate);
    std::vector<double> out(n);
    Noise noise{seed};
    double low = 0.0;
    double low2 = 0.0;
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double u = t / r.seconds;  // 0..1 through the sound
        double s = 0.0;
        switch (r.kind) {
        case Kind::click:
            s = noise.next() * std::exp(-t * 180.0) + std::sin(2 * pi * r.pitch * t) * std::exp(-t * 120.0);
            break;
        case Kind::pop:
            phase += 2 * pi * r.pitch * (1.0 - 0.7 * u) / rate;
            s = std::sin(phase) * std::sin(pi * u);
            break;
        case Kind::thud:
            phase += 2 * pi * r.pitch * (1.2 - 0.4 * u) / rate;
            low += 0.1 * (noise.next() - low);
            s = (0.8 * std::sin(phase) + 0.6 * low) * std::exp(-t * 14.0);
            break;
        case Kind::splash: {
            const double a = 2 * pi * r.pitch / rate;
            low += (a / (1 + a)) * (noise.next() - low);
            s = 1.6 * low * std::exp(-t * 7.0) * std::min(1.0, t * 80.0);
            break;
        }
        case Kind::chime:
            s = (0.6 * std::sin(2 * pi * r.pitch * t) + 0.3 * std::sin(2 * pi * r.pitch * 1.5 * t) +
                 0.15 * std::sin(2 * pi * r.pitch * 2.01 * t)) *
                std::exp(-t * 6.0) * std::min(1.0, t * 400.0);
            break;
        case Kind::blast: {
            const double a = 2 * pi * r.pitch * (1.0 - 0.6 * u) / rate;
            low += (a / (1 + a)) * (noise.next() - low);
            s = 2.2 * low * std::exp(-t * 5.0) * std::min(1.0, t * 200.0);
            break;
        }
        case Kind::buzz:
            phase += r.pitch / rate;
            s = 0.5 * ((phase - std::floor(phase)) < 0.5 ? 1.0 : -1.0) * std::sin(pi * u);
            break;
        case Kind::squeak:
            phase += 2 * pi * r.pitch * (1.0 + u) / rate;
            s = std::sin(phase) * std::sin(pi * u);
            break;
        case Kind::boing:
            phase += 2 * pi * r.pitch * (1.0 - 0.5 * u) * (1.0 + 0.05 * std::sin(2 * pi * 18 * t)) / rate;
            s = std::sin(phase) * std::exp(-t * 5.0) * std::min(1.0, t * 300.0);
            break;
        case Kind::rain: {
            const double a = 2 * pi * r.pitch / rate;
            low += (a / (1 + a)) * (noise.next() - low);
            s = 1.5 * low;
            if ((noise.state >> 9) % 900 == 0) s += 0.3 * noise.next();  // a drop now and then
            break;
        }
        case Kind::wind: {
            const double a = 2 * pi * r.pitch / rate;
            low += (a / (1 + a)) * (noise.next() - low);
            low2 += (a / (1 + a)) * (low - low2);
            s = 3.0 * low2 * (0.6 + 0.4 * std::sin(2 * pi * 2 * u));  // two gusts a loop
            break;
        }
        case Kind::crackle:
            low *= 0.9;
            if ((noise.state >> 7) % 300 == 0) low = noise.next();
            noise.next();
            s = 0.8 * low;
            break;
        case Kind::gurgle: {
            // Bubbles: a rising tone restarted eight times a loop.
            const double b = std::fmod(u * 8.0, 1.0);
            phase += 2 * pi * r.pitch * (1.0 + 1.5 * b) / rate;
            s = 0.5 * std::sin(phase) * (1.0 - b);
            break;
        }
        case Kind::engine: {
            // A pulse with whole periods in the loop, so the loop has no seam.
            const double p = std::fmod(t * r.pitch, 1.0);
            s = 0.45 * (p < 0.3 ? 1.0 : -0.4) + 0.1 * std::sin(2 * pi * 3 * r.pitch * t);
            break;
        }
        case Kind::hum:
            s = 0.35 * std::sin(2 * pi * r.pitch * t) + 0.15 * std::sin(2 * pi * 2 * r.pitch * t);
            break;
        }
        out[i] = s;
    }
    return out;
}

Bytes pcm16(const std::vector<double>& samples) {
    Bytes bytes;
    bytes.reserve(samples.size() * 2);
    for (double s : samples) {
        const long v = std::lround(std::clamp(s, -1.0, 1.0) * 0.7 * 32767.0);
        const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(u));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return bytes;
}

std::string sound_name(int k) {
    char name[16];
    std::snprintf(name, sizeof name, "SD%03d", k + 1);
    return name;
}

bool is_looping_id(int id) { return (id >= 110 && id <= 114) || id == 117 || id == 118 || (id >= 162 && id <= 176); }

// The resource (0..67) a sound id uses, or -1 for none.
int sound_of_id(int id) {
    if (is_looping_id(id)) {
        if (id <= 114) return first_loop + (id - 110);
        if (id <= 118) return first_loop + 5 + (id - 117);
        return first_loop + 7 + (id - 162);
    }
    switch (id) {
    case 0: return 0;   // click
    case 8: return 1;   // error buzz
    case 43: return 2;  // pop
    case 77: return 5;  // chime
    case 151: return 4;  // splash
    case 153: return 13; // splash
    case 157: return 6;  // blast
    case 179:
    case 180:
    case 181:
    case 188: return -1;
    default: break;
    }
    return (id * 7 + 3) % first_loop;
}

}  // namespace

void disc_write_sound(const Disc& disc) {
    for (int k = 0; k < sound_count; ++k) {
        const Recipe r = recipe_of(k);
        const std::uint32_t rate = k < first_loop ? rate_short : rate_loop;
        const Bytes samples = pcm16(synthesise(r, rate, 0x5EED0000u + static_cast<std::uint32_t>(k)));
        disc.add_resource("WAV", sound_name(k), sfx_wave_write(1, rate, 16, samples));
    }

    std::vector<SoundEffectRecord> rows(sfx_count);
    for (int id = 0; id < sfx_count; ++id) {
        SoundEffectRecord& rec = rows[static_cast<std::size_t>(id)];
        rec = SoundEffectRecord{};
        const int k = sound_of_id(id);
        std::string name = k < 0 ? "NOFX" : sound_name(k);
        if (id == 180) name = "IGNORE";
        std::snprintf(rec.name, sizeof rec.name, "%s", name.c_str());
        rec.state = k < 0 ? 0 : 1;
        // The flying machines' engines run a little above their recorded
        // pitch; every other row plays at the sound's own rate.
        rec.base_frequency = (id >= 167 && id <= 171) ? rate_loop * 5 / 4 : 0;
    }
    disc.write("SOUNDFX", sfx_table_file(rows));
}
