/*
 * Drives the palette through the day and night cycle from the tick count. Set-up keeps two private
 * palettes, day and night, copied from the current palette and from the night palette handed in.
 * Each tick then refreshes the special colours in the night palette, handles the phase points
 * passed since the last tick, and blends during dusk and dawn. The special colours must be written
 * before the copy and the blends, which read that palette.
 */
#include "world/daynight.h"

#include <cstring>

#include "platform/data.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "platform/win.h"
#include "world/level.h"
#include "world/tick.h"

namespace {
// Each set fills five of its eight rows, and the rest are zero; without this stop the loop in
// daynight_tick would go on to write black into colour 0.
constexpr DayNightColourRow end_row{0xFF, {0, 0, 0}, {0, 0, 0}};
constexpr std::uint32_t palette_bytes = 768;
}  // namespace

const DayNightColourRow daynight_colour_rows[5][daynight_rows_per_set] = {
    {{26, {177, 177, 220}, {241, 241, 53}},
     {27, {82, 82, 133}, {146, 146, 33}},
     {28, {246, 146, 33}, {212, 113, 26}},
     {29, {0, 0, 0}, {241, 241, 54}},
     end_row},
    {{26, {35, 35, 35}, {225, 220, 0}},
     {27, {56, 49, 49}, {179, 177, 0}},
     {28, {77, 77, 77}, {143, 141, 0}},
     {29, {113, 113, 113}, {120, 115, 0}},
     end_row},
    {{26, {0, 0, 0}, {243, 243, 49}},
     {27, {82, 18, 0}, {207, 207, 41}},
     {28, {174, 64, 0}, {172, 172, 33}},
     {29, {210, 120, 36}, {143, 143, 23}},
     end_row},
    {{26, {13, 13, 13}, {255, 33, 0}},
     {27, {46, 46, 46}, {212, 23, 0}},
     {28, {61, 61, 61}, {164, 13, 0}},
     {29, {77, 77, 77}, {120, 8, 0}},
     end_row},
    {{42, {0, 0, 0}, {239, 199, 55}},
     {65, {23, 23, 23}, {135, 123, 31}},
     {75, {255, 0, 0}, {255, 0, 0}},
     {80, {255, 239, 67}, {255, 239, 67}},
     end_row},
};

std::uint8_t* daynight_day_palette = nullptr;
std::uint8_t* daynight_night_palette = nullptr;
std::int16_t daynight_percent = 150;
std::uint32_t daynight_last_count = daynight_no_count;

void daynight_init_with(const std::uint8_t* night) {
    daynight_free();
    daynight_day_palette = pool_alloc(palette_bytes, 1);
    daynight_night_palette = pool_alloc(palette_bytes, 1);
    if (pal_current) std::memcpy(daynight_day_palette, pal_current, palette_bytes);
    std::memcpy(daynight_night_palette, night, palette_bytes);
    daynight_night_palette[0] = daynight_night_palette[1] = daynight_night_palette[2] = 0;
    pal_make_shade_half(daynight_night_palette);
    // Outside the 0..99 that the blends compute, so the first blend step of a level always differs
    // and runs.
    daynight_percent = 150;
    daynight_last_count = daynight_no_count;
}

void daynight_init() {
    char name[17];
    std::memcpy(name, level_graphics_index.slot[gfx_slot::night_palette].data(), 16);
    name[16] = 0;
    std::uint32_t size = 0;
    std::uint8_t* night = data_load_file(name, &size, 0);
    if (size != palette_bytes) win_fatal_exitf("Night palette %s: %u bytes, not 768\n", name, static_cast<unsigned>(size));
    daynight_init_with(night);
    pool_free(&night);
}

void daynight_free() {
    pool_free(&daynight_day_palette);
    pool_free(&daynight_night_palette);
}

namespace {

// True when a count in (prev, now] lies on the phase point; with no earlier
// count, when now is on it.
bool passed(std::uint32_t prev, std::uint32_t now, std::uint32_t point) {
    // A count that stood still or went back gives no usable interval, so only an exact hit fires.
    if (prev == daynight_no_count || now <= prev) return now % daynight_cycle == point;
    // Distance from prev + 1 forward to the point, wrapped into one cycle. With prev 17498, now
    // 17500 and point 17500 it is 1, below the step of 2, so the point fires although 17499 was
    // stepped over.
    const std::uint32_t to_point = (point + daynight_cycle - (prev + 1) % daynight_cycle) % daynight_cycle;
    return to_point < now - prev;
}

}  // namespace

void daynight_tick() {
    if (game_alt_mode == 1 || !daynight_night_palette || !daynight_day_palette || !pal_current) return;
    const std::uint32_t now = game_tick_count;
    const std::uint32_t prev = daynight_last_count;
    // Stored only after the early return above, so points passed while the tick was idle still
    // fire on the next full one.
    daynight_last_count = now;
    const std::uint32_t t = now % daynight_cycle;
    const bool night = t >= daynight_night && t < daynight_dawn;
    if (level_graphics_set >= 1 && level_graphics_set <= 5) {
        for (const DayNightColourRow& row : daynight_colour_rows[level_graphics_set - 1]) {
            if (row.index == 0xFF) break;
            std::memcpy(daynight_night_palette + row.index * 3, night ? row.night : row.day, 3);
        }
    }
    pal_make_shade_half(daynight_night_palette);
    if (passed(prev, now, 0)) pal_upload();
    if (passed(prev, now, daynight_night) || passed(prev, now, daynight_dawn)) {
        // The dusk blend ends at 99 percent, so the full night palette is copied here. At dawn the
        // copy brings in the special colours' day values.
        std::memcpy(pal_current, daynight_night_palette, palette_bytes);
        pal_upload();
    }
    if (t >= daynight_dusk && t < daynight_night) {
        // One percent lasts 25 ticks: t = 16250 gives 1250 * 100 / 2500 = 50. Blending is skipped
        // while the percentage is unchanged.
        const auto p = static_cast<std::int16_t>((t - daynight_dusk) * 100 / 2500);
        if (p != daynight_percent) {
            daynight_percent = p;
            pal_blend(daynight_night_palette, pal_current, p);
        }
    } else if (t >= daynight_dawn) {
        const auto p = static_cast<std::int16_t>((t - daynight_dawn) * 100 / 2500);
        if (p != daynight_percent) {
            daynight_percent = p;
            pal_blend(daynight_day_palette, daynight_night_palette, p);
        }
    }
}
