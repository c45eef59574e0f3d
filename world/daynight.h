// Day and night: a day of 22500 ticks in which the palette darkens toward the
// level's night palette at dusk, holds it through the night and blends back to
// the day palette at dawn; a few colours of each graphics set have their own
// day and night values. Only the palette changes.
//
// Phases of game_tick_count modulo 22500: day 0..14999, dusk 15000..17499,
// night 17500..19999, dawn 20000..22499. The network edition counts two per
// frame, so a day is 11250 of its frames.
#pragma once

#include <cstdint>

constexpr std::uint32_t daynight_cycle = 22500;
constexpr std::uint32_t daynight_dusk = 15000;
constexpr std::uint32_t daynight_night = 17500;
constexpr std::uint32_t daynight_dawn = 20000;

// One special colour: index (0xFF ends a set) and its day and night RGB.
struct DayNightColourRow {
    std::uint8_t index;
    std::uint8_t day[3];
    std::uint8_t night[3];
};
constexpr int daynight_rows_per_set = 8;
extern const DayNightColourRow daynight_colour_rows[5][daynight_rows_per_set];

extern std::uint8_t* daynight_day_palette;
extern std::uint8_t* daynight_night_palette;
extern std::int16_t daynight_percent;
// The tick count seen last (daynight_no_count before the first tick): phase
// points fire when the count passes them, whatever step it advances by.
extern std::uint32_t daynight_last_count;
constexpr std::uint32_t daynight_no_count = 0xFFFFFFFFu;

// Level start, after the level palette is current: copies it as the day and
// loads the night palette named by the graphics index.
void daynight_init();
// Sets the cycle up from a night palette already in memory (768 bytes).
void daynight_init_with(const std::uint8_t* night);
void daynight_free();
void daynight_tick();
void daynight_init();
void daynight_free();
