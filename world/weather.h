// Weather: events of rain (graphics sets 1, 3, 4, 5) or snow (set 2) with a
// looping sound and precipitation drawn over the play view, and, at high
// intensity, strikes that change the terrain inside a rectangle.
//
// Event timing, intensity and strikes change the world on every machine and
// draw from the simulation generator; the drawing uses the cosmetic one.
#pragma once

#include <array>
#include <cstdint>

#include "world/cloud.h"

extern std::int32_t weather_intensity;  // 5..10 when rolled; -1 after a reset
extern std::int32_t weather_countdown;  // ticks to the next event; 0 while one runs; -1 roll
extern std::int32_t weather_duration;   // ticks of the running event
extern std::int32_t weather_elapsed;    // ticks it has run (0: its sound is still to start)
extern std::uint8_t weather_channel;    // sound channel of the event's sound
extern std::uint8_t weather_colour;     // palette index of the rain

// The strike rectangle (map pixels; right and bottom exclusive) and the team
// whose terrain tool the strikes use (4 = nobody), set by invention effects.
extern std::int16_t weather_strike_left;
extern std::int16_t weather_strike_right;
extern std::int16_t weather_strike_top;
extern std::int16_t weather_strike_bottom;
extern std::uint8_t weather_strike_team;

// Snow flakes in screen coordinates; the density curve uses at most
// weather_flake_curve_max steps of three flakes.
struct WeatherFlake {
    std::int16_t x, y;
};
constexpr int weather_flake_max = 3000;
constexpr int weather_flake_curve_max = 999;
extern WeatherFlake weather_flakes[weather_flake_max];
extern std::uint16_t weather_flake_count;


// By graphics set 1..5 (index set - 1).
extern const std::array<void (*)(), 5> weather_tick_handlers;
extern const std::array<void (*)(const SkyView&), 5> weather_draw_handlers;

// Intensity, countdown, duration and elapsed := -1.
void weather_reset();
// The level's tick and draw handlers; nothing for a graphics set outside 1..5.
void weather_tick();
// Over the screen's play view, or the view given.
void weather_draw();
void weather_draw(const SkyView& view);

// Rain sets: sound and rain colour of the set.
void weather_generate(std::uint8_t sound, std::uint8_t colour);
// Snow set.
void weather_tick_set2();

void weather_draw_rain(const SkyView& view);
void weather_draw_snow(const SkyView& view);
// Draws count streaks of the given length in colour.
void weather_draw_streaks(const SkyView& view, int count, int length, std::uint8_t colour);

// Restarts the running event's sound (sound effects switched back on).
void weather_sound_start();
// Puts every flake at a random place of the play view (after a change of
// display mode), or of the view given.
void weather_particles_init();
void weather_particles_init(const SkyView& view);

// True while an event runs.
inline bool weather_event_running() { return weather_countdown == 0; }

// The density curve: the event's angle 0..180 and the amounts drawn from it.
int weather_curve_angle();
int weather_rain_count(int screen_w);
int weather_rain_length(int screen_w);
int weather_snow_count();
