// Weather events and their sounds.
#pragma once

#include <array>
#include <cstdint>

// 5..10 when rolled, higher from inventions; -1 after a reset.
extern std::int32_t weather_intensity;
// Ticks until the next event; 0 while an event runs; -1 = roll one next tick.
extern std::int32_t weather_countdown;
// Length of the running event and the ticks it has run (0: sound not started).
extern std::int32_t weather_duration;
extern std::int32_t weather_elapsed;
// The sound channel of the event's sound.
extern std::uint8_t weather_channel;

// Starts the running event's sound again (when sound effects are switched
// back on).
void weather_sound_start();

// The rectangle the running event's strikes hit, in map pixels.
extern std::int16_t weather_strike_left;
extern std::int16_t weather_strike_top;
extern std::int16_t weather_strike_right;
extern std::int16_t weather_strike_bottom;

// The weather tick of each graphics set 1..5 (index set - 1).
extern const std::array<void (*)(), 5> weather_tick_handlers;

// Precipitation particles in screen coordinates.
struct WeatherFlake {
    std::int16_t x, y;
};
constexpr int weather_flake_max = 3000;
extern WeatherFlake weather_flakes[weather_flake_max];

// Places all flakes at random positions of the play view (after a change of
// display mode).
void weather_particles_init();
