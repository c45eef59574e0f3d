#include "world/weather.h"

#include "platform/dd.h"
#include "platform/rng.h"
#include "platform/sfx.h"
#include "world/level.h"

std::int32_t weather_intensity = -1;
std::int32_t weather_countdown = -1;
std::int32_t weather_duration = -1;
std::int32_t weather_elapsed = -1;
std::uint8_t weather_channel = sfx_no_channel;

void weather_sound_start() {
    if (weather_countdown != 0 || weather_elapsed > weather_duration) return;
    std::uint8_t id = 189;
    switch (level_graphics_set) {
    case 1: id = 110; break;
    case 2: id = 111; break;
    case 3: id = 113; break;
    case 4: id = 112; break;
    case 5: id = 114; break;
    default: break;
    }
    sfx_play(id, 2, 0, 0, 0, &weather_channel);
}

std::int16_t weather_strike_left = 0;
std::int16_t weather_strike_top = 0;
std::int16_t weather_strike_right = 0;
std::int16_t weather_strike_bottom = 0;

namespace {
// Not built yet: no weather events run until the weather module lands.
void weather_tick_none() {}
}  // namespace

const std::array<void (*)(), 5> weather_tick_handlers{weather_tick_none, weather_tick_none, weather_tick_none,
                                                       weather_tick_none, weather_tick_none};

WeatherFlake weather_flakes[weather_flake_max] = {};

void weather_particles_init() {
    const int w = dd_screen_width > 0 ? dd_screen_width : 1;
    const int h = view_area_height > 0 ? view_area_height : 1;
    for (auto& f : weather_flakes) {
        f.x = static_cast<std::int16_t>(rng_next(&game_fx_seed) % w);
        f.y = static_cast<std::int16_t>(rng_next(&game_fx_seed) % h);
    }
}
