#include "platform/pal.h"

#include <algorithm>
#include <cstring>

#include "platform/dd.h"
#include "platform/win.h"

std::uint8_t* pal_current = nullptr;
std::uint8_t pal_system_saved[256][4] = {};
std::uint8_t pal_fade_from[768] = {};
std::uint8_t pal_fade_to[768] = {};
std::int16_t pal_fade_percent = 0;

void pal_save_system_palette() { host_system_palette(pal_system_saved); }

void pal_upload() {
    if (!pal_current) return;
    for (int i = 10; i <= 245; ++i) {
        pal_system_saved[i][0] = pal_current[3 * i];
        pal_system_saved[i][1] = pal_current[3 * i + 1];
        pal_system_saved[i][2] = pal_current[3 * i + 2];
        pal_system_saved[i][3] = pal_flag_reserved;
    }
    if (dd_palette) host_palette_set_entries(dd_palette, 0, 256, pal_system_saved);
}

void pal_blend(const std::uint8_t* to, const std::uint8_t* from, std::int8_t percent) {
    if (!pal_current || !to || !from) return;
    for (int i = 0; i < 768; ++i) {
        // Integer arithmetic; C++ division truncates toward zero.
        const int v = from[i] + (to[i] - from[i]) * percent / 100;
        pal_current[i] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    }
    pal_upload();
}

int pal_fade_step(std::int8_t step) {
    if (step == -1) {
        pal_fade_percent = 0;
        return 0;
    }
    if (pal_fade_percent > 100) return 1;
    pal_blend(pal_fade_to, pal_fade_from, static_cast<std::int8_t>(pal_fade_percent));
    pal_fade_percent = static_cast<std::int16_t>(pal_fade_percent + step);
    return pal_fade_percent > 100 ? 1 : 0;
}

void pal_fade_out(std::int8_t step) {
    if (!pal_current) return;
    std::memset(pal_fade_to, 0, sizeof pal_fade_to);
    std::memcpy(pal_fade_from, pal_current, sizeof pal_fade_from);
    pal_fade_step(-1);
    // A step that never reaches 100 % would fade for ever.
    if (step <= 0) step = 1;
    while (pal_fade_step(step) == 0) dd_wait_vblank();
    dd_wait_vblank();
}

void pal_make_shade_half(std::uint8_t* palette) {
    if (!palette) return;
    // Colours 10..95 and 138..223 are each one run of bytes, apart.
    constexpr int first = 3 * 10, count = 3 * (95 - 10 + 1), shift = 3 * 128;
    const std::uint8_t* __restrict from = palette + first;
    std::uint8_t* __restrict to = palette + first + shift;
    // The day and night cycle asks every tick, mostly of colours that have not
    // changed: when both runs hold what the last call read and wrote, the
    // darker run is already what it would become.
    static std::uint8_t last_from[count], last_to[count];
    static bool last_known = false;
    if (last_known && std::memcmp(from, last_from, count) == 0 && std::memcmp(to, last_to, count) == 0) return;
    for (int i = 0; i < count; ++i) to[i] = static_cast<std::uint8_t>(from[i] * 4 / 5);
    std::memcpy(last_from, from, count);
    std::memcpy(last_to, to, count);
    last_known = true;
}
