/*
 * Runs one weather event after another and draws its rain or snow from the same few counters.
 * weather_tick picks the graphics set's handler, which rolls an event at countdown -1, counts down
 * to 0, then lets run_event advance the elapsed ticks until it puts the countdown back to -1. The
 * draw side does not test whether an event runs: it turns elapsed over duration into an angle
 * whose sine is zero at both ends, so the amounts swell and fade. Ticks draw from sim_rand, flakes
 * and streaks from game_fx_seed, so drawing leaves the simulation's random sequence alone.
 */
#include "world/weather.h"

#include <algorithm>
#include <array>

#include "platform/rng.h"
#include "platform/sfx.h"
#include "world/level.h"
#include "world/map.h"
#include "world/terrain.h"
#include "world/sim.h"
#include "world/session.h"
#include "world/tick.h"
#if !POG_EDITION_SOLO
#include "network/turn.h"
#endif

std::int32_t weather_intensity = -1;
std::int32_t weather_countdown = -1;
std::int32_t weather_duration = -1;
std::int32_t weather_elapsed = -1;
std::uint8_t weather_channel = sfx_no_channel;
std::uint8_t weather_colour = 0;

std::int16_t weather_strike_left = 0;
std::int16_t weather_strike_right = 0;
std::int16_t weather_strike_top = 0;
std::int16_t weather_strike_bottom = 0;
std::uint8_t weather_strike_team = 4;

WeatherFlake weather_flakes[weather_flake_max];
std::uint16_t weather_flake_count = 0;

namespace {

constexpr std::uint8_t snow_colour = 112;
constexpr std::uint8_t sound_snow = 111;
constexpr std::uint8_t team_nobody = 4;

// The view geometry the flakes were last placed for.
struct FlakeGeometry {
    std::int16_t left = -1, top = -1, right = -1, bottom = -1;
    std::uint8_t doubled = 0;
    bool operator==(const FlakeGeometry&) const = default;
};
// Starts at -1 on every side, which no usable view can equal, so the first snow draw always places
// the flakes.
FlakeGeometry flake_geometry;

// (sine x amount) >> 14 on the 16384-scaled table.
int sine_step(int angle, int amount) {
    while (angle < 0) angle += 360;
    while (angle > 360) angle -= 360;
    return (angle_sine_table[angle] * amount) >> 14;
}

// Solo builds have no network turns, so there the answer is always false and turn_waiting is not
// referenced.
bool waiting_for_turn() {
#if POG_EDITION_SOLO
    return false;
#else
    return turn_waiting != 0;
#endif
}

// One strike at a random point of the rectangle. An empty rectangle (as
// weather_reset leaves it) strikes nothing.
void strike(std::uint8_t mode) {
    const int w = weather_strike_right - weather_strike_left;
    const int h = weather_strike_bottom - weather_strike_top;
    // Returning before the draws also keeps the modulo below from dividing by zero.
    if (w <= 0 || h <= 0) return;
    const int x = weather_strike_left + sim_rand() % w;
    const int y = weather_strike_top + sim_rand() % h;
    terrain_tool_request.x = static_cast<std::int16_t>(x);
    terrain_tool_request.y = static_cast<std::int16_t>(y);
    // The request is shared, so an old refusal has to be cleared before the check or it would
    // cancel this strike.
    terrain_tool_request.refused = 0;
    terrain_tool_request.mode = mode;
    terrain_tool_check(weather_strike_team, 0, 0);
    if (terrain_tool_request.refused) return;
    if (mode == 1)
        terrain_tool_to_water(0, weather_strike_team);
    else
        terrain_tool_to_land(0, weather_strike_team);
}

bool strike_due(std::uint32_t period_unit) {
    // Rolled intensities end at 10, so strikes need a value set from elsewhere. The limit also
    // keeps the period positive, at least 3 units.
    if (weather_intensity < 15) return false;
    const std::uint32_t period = static_cast<std::uint32_t>(weather_intensity - 12) * period_unit;
    return game_tick_count % period != 0;
}

// The three draws must keep their order, since each machine has to get the same event. The
// countdown comes out at 3840..7935 ticks. The duration depends on the intensity just rolled: 640
// ticks at least, and 255 * 10 + 640 = 3190 at most.
void roll_event() {
    weather_intensity = sim_rand() % 6 + 5;
    weather_countdown = (sim_rand() & 0xFFF) + 0xF00;
    weather_duration = (sim_rand() & 0xFF) * weather_intensity + 640;
    weather_elapsed = 0;
}

// The running event: its sound starts on the first tick and stops after the
// last one.
void run_event(std::uint8_t sound) {
    if (weather_elapsed == 0) sfx_play(sound, sfx_mode_quiet, 0, 0, team_nobody, &weather_channel);
    weather_elapsed += 1;
    // The test follows the increment, so a duration of 640 ends on the 641st tick. Elapsed then
    // stays at 641 until the next roll, which the curve clamps to its end.
    if (weather_elapsed > weather_duration) {
        sfx_stop_channel(weather_channel);
        weather_countdown = -1;
    }
}

void tick_set1() { weather_generate(110, 234); }
void tick_set3() { weather_generate(113, 126); }
void tick_set4() { weather_generate(112, 124); }
void tick_set5() { weather_generate(114, 126); }

// Does no clipping; the caller must have checked the point against the view.
void put_pixel(const SkyView& v, int x, int y, std::uint8_t c) {
    v.pixels[static_cast<std::ptrdiff_t>(y) * v.pitch + x] = c;
}

bool flake_outside(const SkyView& v, const WeatherFlake& f) {
    return f.x < v.left || f.x >= v.right || f.y < v.top || f.y >= v.bottom;
}

// A flake that has left the view re-enters in the top 32 rows at a random column; a fresh
// placement spreads over the full height. The view must not be empty, because its width and height
// are divisors.
void place_flake(const SkyView& v, WeatherFlake& f, bool anywhere) {
    f.x = static_cast<std::int16_t>(v.left + rng_next(&game_fx_seed) % (v.right - v.left));
    if (anywhere)
        f.y = static_cast<std::int16_t>(v.top + rng_next(&game_fx_seed) % (v.bottom - v.top));
    else
        f.y = static_cast<std::int16_t>(v.top + (rng_next(&game_fx_seed) & 31));
}

// The drawing code writes to the pixels directly and divides by the view's size, so this check has
// to come first.
bool view_usable(const SkyView& v) {
    return v.pixels && v.left >= 0 && v.top >= 0 && v.right > v.left && v.bottom > v.top && v.right <= v.screen_w &&
           v.bottom <= v.screen_h && v.pitch >= v.screen_w;
}

}  // namespace

// Both arrays and the sound list in weather_sound_start are indexed by set - 1 and must stay in
// step; the second entry is the snow set.
const std::array<void (*)(), 5> weather_tick_handlers = {tick_set1, weather_tick_set2, tick_set3, tick_set4, tick_set5};
const std::array<void (*)(const SkyView&), 5> weather_draw_handlers = {weather_draw_rain, weather_draw_snow, weather_draw_rain,
                                                     weather_draw_rain, weather_draw_rain};

void weather_reset() {
    weather_intensity = -1;
    weather_countdown = -1;
    weather_duration = -1;
    weather_elapsed = -1;
}

void weather_tick() {
    if (level_graphics_set >= 1 && level_graphics_set <= 5) weather_tick_handlers[level_graphics_set - 1]();
}

void weather_draw() { weather_draw(sky_view_from_screen()); }

void weather_draw(const SkyView& view) {
    if (level_graphics_set >= 1 && level_graphics_set <= 5) weather_draw_handlers[level_graphics_set - 1](view);
}

void weather_generate(std::uint8_t sound, std::uint8_t colour) {
    if (!waiting_for_turn() && strike_due(2048)) strike(1);
    // A fresh roll falls through to the countdown below, so the same tick can already take one off
    // it.
    if (weather_countdown == -1) roll_event();
    if (weather_countdown == 0) {
        run_event(sound);
        weather_colour = colour;
    } else if (!waiting_for_turn()) {
        weather_countdown -= 1;
    }
}

void weather_tick_set2() {
    if (weather_event_running() && !waiting_for_turn() && strike_due(1024)) strike(2);
    if (weather_countdown == -1) roll_event();
    if (weather_countdown == 0)
        run_event(sound_snow);
    else
        weather_countdown -= 1;
}

int weather_curve_angle() {
    // After a reset the duration is -1; 180 degrees gives a sine of zero, hence no precipitation.
    if (weather_duration <= 0) return 180;
    return std::clamp(180 * weather_elapsed / weather_duration, 0, 180);
}

int weather_rain_count(int screen_w) {
    // At the peak with intensity 10, a 640 wide screen gets 2 * 240 + 200 = 680 streaks, and a 320
    // wide one (240 + 200) / 2 = 220. The division by 320 is whole, so 800 counts as 2.
    const int n = sine_step(weather_curve_angle(), (screen_w / 320) * 240 + 20 * weather_intensity);
    return std::max(0, screen_w < 640 ? n / 2 : n);
}

int weather_rain_length(int screen_w) {
    // The second sine makes the length sway by up to 5 pixels over 360 frames, independent of the
    // event's progress.
    const int n = sine_step(weather_curve_angle(), 2 * weather_intensity) + 6 +
                  sine_step(static_cast<int>(game_frame_counter % 360), 5);
    return std::max(0, screen_w < 640 ? n / 2 : n);
}

int weather_snow_count() {
    // The added 1 is taken off again by the draw loop, so a zero sine draws no flakes. The upper
    // clamp keeps the loop at 998 * 3 = 2994, inside the flake array.
    return std::clamp(sine_step(weather_curve_angle(), 40 * weather_intensity + 280) + 1, 0, weather_flake_curve_max);
}

void weather_draw_streaks(const SkyView& v, int count, int length, std::uint8_t colour) {
    if (!view_usable(v) || length <= 0) return;
    // The view's fields in locals: the pixel stores could otherwise be taken
    // to change them.
    std::uint8_t* const pixels = v.pixels;
    const std::ptrdiff_t pitch = v.pitch, step = pitch - 1;
    for (int s = 0; s < count; ++s) {
        // Positions are drawn over the whole screen and then clipped, so a smaller play view shows
        // only its share of the streaks.
        const int x = rng_next(&game_fx_seed) % (v.screen_w + length) - length;
        const int y = rng_next(&game_fx_seed) % (v.screen_h + length) - length;
        // Pixel k of the streak lies at (x - 1 - k, y + k); keep the part
        // inside the play view.
        const int first = std::max({0, v.top - y, x - v.right});
        // Clipping the range of k once spares a test per pixel. With left 0, x 3 and length 10,
        // last is at most 2, and the pixels fall in columns 2, 1 and 0.
        const int last = std::min({length - 1, v.bottom - 1 - y, x - 1 - v.left});
        if (first > last) continue;
        // Each pixel one row down and one to the left of the one before.
        std::uint8_t* out = pixels + static_cast<std::ptrdiff_t>(y + first) * pitch + (x - 1 - first);
        for (int k = first; k <= last; ++k, out += step) *out = colour;
    }
}

void weather_draw_rain(const SkyView& v) {
    weather_draw_streaks(v, weather_rain_count(v.screen_w), weather_rain_length(v.screen_w), weather_colour);
}

void weather_draw_snow(const SkyView& v) {
    if (!view_usable(v)) return;
    const FlakeGeometry now{v.left, v.top, v.right, v.bottom, v.doubled};
    // Flakes keep their positions between draws, so any change of the view's bounds or doubling
    // scatters them afresh.
    if (!(now == flake_geometry)) weather_particles_init(v);
    const int n = weather_snow_count();
    weather_flake_count = static_cast<std::uint16_t>(n);
    static constexpr int drift[3] = {-3, 0, 3};
    for (int i = 0; i < (n - 1) * 3; ++i) {
        WeatherFlake& f = weather_flakes[i];
        // The index modulo 3 fixes a flake's path for good: a third drift left, a third fall
        // straight and a third drift right. Flakes move once per draw, and those beyond the
        // current count stay where they are until the count grows again.
        f.x = static_cast<std::int16_t>(f.x + drift[i % 3]);
        f.y = static_cast<std::int16_t>(f.y + 3);
        if (flake_outside(v, f)) place_flake(v, f, false);
        if (flake_outside(v, f)) continue;  // a view lower than the drop band
        put_pixel(v, f.x, f.y, snow_colour);
    }
    // Above the rolled range, so it takes an intensity set from elsewhere; rain streaks in the
    // snow colour are then laid over the flakes.
    if (weather_intensity == 18)
        weather_draw_streaks(v, weather_rain_count(v.screen_w), weather_rain_length(v.screen_w), snow_colour);
}

void weather_sound_start() {
    if (weather_countdown != 0 || weather_elapsed > weather_duration) return;
    static constexpr std::uint8_t sounds[5] = {110, 111, 113, 112, 114};
    const std::uint8_t id = level_graphics_set >= 1 && level_graphics_set <= 5 ? sounds[level_graphics_set - 1] : 189;
    // Passes the same channel variable as run_event, which uses it to stop the sound when the
    // event ends.
    sfx_play(id, sfx_mode_quiet, 0, 0, team_nobody, &weather_channel);
}

void weather_particles_init() { weather_particles_init(sky_view_from_screen()); }

void weather_particles_init(const SkyView& v) {
    if (!view_usable(v)) return;
    // Recording the geometry here stops the next snow draw from scattering the flakes again for
    // the same view.
    flake_geometry = {v.left, v.top, v.right, v.bottom, v.doubled};
    for (WeatherFlake& f : weather_flakes) place_flake(v, f, true);
}
