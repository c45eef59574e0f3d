/*
 * Checks the weather simulation and its drawing by setting the shared weather, tick and
 * graphics-set globals directly, then stepping weather_tick or calling the draw functions.
 * Expected values come from reseeding the same generator, or copying its seed, and repeating the
 * draws in the same order, so the order and number of draws are part of what is tested. Strike
 * tests read the outcome from terrain_tool_request and the map. Drawing tests render into an
 * in-memory screen and inspect its pixels. The state is global, so the base fixture resets it
 * around each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/rng.h"
#include "support/test_map.h"
#include "support/test_support.h"
#include "world/level.h"
#include "world/session.h"
#include "world/sim.h"
#include "world/map.h"
#include "world/terrain.h"
#include "world/tick.h"
#include "world/weather.h"
#if !POG_EDITION_SOLO
#include "network/turn.h"
#endif

namespace {

// The strike rectangle starts empty, so a test that ignores strikes sees no extra draws from the
// simulation generator. A test that wants a strike must set the rectangle itself.
struct WeatherFixture : ::testing::Test {
    WeatherFixture() {
        weather_reset();
        level_graphics_set = 1;
        game_tick_count = 1;
        weather_strike_left = weather_strike_right = weather_strike_top = weather_strike_bottom = 0;
        weather_strike_team = 4;
    }
    ~WeatherFixture() override {
        weather_reset();
        game_tick_count = 0;
    }
};

TEST_F(WeatherFixture, EventsAreRolledFromTheSimulationGenerator) {
    sim_srand(123);
    weather_tick();
    sim_srand(123);
    // Intensity has to be drawn first because the duration is scaled by it. It ranges from 5 to
    // 10, so the duration runs from 640 to 255 * 10 + 640 = 3190 ticks.
    const int intensity = sim_rand() % 6 + 5;
    const int countdown = (sim_rand() & 0xFFF) + 0xF00;
    const int duration = (sim_rand() & 0xFF) * intensity + 640;
    EXPECT_EQ(weather_intensity, intensity);
    EXPECT_EQ(weather_countdown, countdown - 1);  // counted down on the tick of the roll
    EXPECT_EQ(weather_duration, duration);
    EXPECT_EQ(weather_elapsed, 0);
    EXPECT_GE(countdown, 3840);
    EXPECT_LE(countdown, 7935);
}

TEST_F(WeatherFixture, AnEventRunsItsDurationThenANewOneIsRolled) {
    for (int set : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(set);
        level_graphics_set = static_cast<std::uint8_t>(set);
        weather_intensity = 7;
        // One tick takes the countdown from 1 to 0, and 0 with time remaining means an event is
        // running.
        weather_countdown = 1;
        weather_duration = 3;
        weather_elapsed = 0;
        // Cleared on each pass so that a colour left by the previous set cannot satisfy the check;
        // set 2 expects 0 right after set 1 has left 234.
        weather_colour = 0;
        weather_tick();
        EXPECT_EQ(weather_countdown, 0);
        EXPECT_TRUE(weather_event_running());
        for (int t = 1; t <= 3; ++t) {
            weather_tick();
            EXPECT_EQ(weather_elapsed, t);
            EXPECT_EQ(weather_countdown, 0);
        }
        // Elapsed already equals the duration of 3, so this tick ends the event and leaves -1. The
        // roll of the next event waits for the following tick.
        weather_tick();
        EXPECT_EQ(weather_countdown, -1);
        static constexpr int colours[5] = {234, 0, 126, 124, 126};
        EXPECT_EQ(weather_colour, colours[set - 1]);
        weather_tick();
        EXPECT_GT(weather_countdown, 0);
        EXPECT_EQ(weather_elapsed, 0);
    }
    // An unknown graphics set has no weather.
    level_graphics_set = 9;
    weather_reset();
    weather_tick();
    EXPECT_EQ(weather_countdown, -1);
}

TEST_F(WeatherFixture, StrikesAtIntensityFifteenInsideTheRectangle) {
    TestMap map(10, 10, 5);
    // No tile has index -1, so the later last_x and last_y checks can only pass if this strike
    // wrote them.
    terrain_tool_request.last_x = terrain_tool_request.last_y = -1;
    weather_intensity = 15;
    // The countdown is still pending, which shows that in set 1 a strike does not need a running
    // event.
    weather_countdown = 100;
    weather_strike_left = 32;
    weather_strike_right = 96;
    weather_strike_top = 48;
    weather_strike_bottom = 80;
    game_tick_count = 5;
    sim_srand(7);
    weather_tick();
    sim_srand(7);
    // x is drawn before y. The rectangle is half-open: x falls in 32..95 and y in 48..79, giving
    // tiles 2..5 by 3..4, well inside the 10 by 10 map.
    const int x = 32 + sim_rand() % 64, y = 48 + sim_rand() % 32;
    EXPECT_EQ(terrain_tool_request.x, x);
    EXPECT_EQ(terrain_tool_request.y, y);
    EXPECT_EQ(terrain_tool_request.mode, 1);
    // Team 4 passes the tool's check without energy, on plain ground.
    EXPECT_EQ(terrain_tool_request.refused, 0);
    EXPECT_EQ(terrain_tool_request.last_x, x / 16);
    EXPECT_EQ(terrain_tool_request.last_y, y / 16);
    EXPECT_TRUE(tile_is_water(map.at(x / 16, y / 16)));
    // Two generator steps from seed 7 give this state, so the tick drew for x and y and nothing
    // else.
    EXPECT_EQ(sim_rand_state, [] { std::uint32_t s = 7 * 1103515245u + 12345u; return s * 1103515245u + 12345u; }());

    // Ticks divisible by (15 - 12) x 2048 = 6144 do not strike, nor does an
    // empty rectangle: neither draws from the generator.
    for (std::uint32_t tick : {6144u, 12288u}) {
        game_tick_count = tick;
        const std::uint32_t before = sim_rand_state;
        weather_tick();
        EXPECT_EQ(sim_rand_state, before);
    }
    game_tick_count = 5;
    // Covers both sides zero, zero width, zero height and left beyond right. A zero width or
    // height would otherwise become the divisor of the remainder that picks the position.
    for (auto [l, r, t, b] : {std::array<int, 4>{0, 0, 0, 0}, {40, 40, 0, 50}, {0, 50, 60, 60}, {50, 10, 0, 50}}) {
        weather_strike_left = static_cast<std::int16_t>(l);
        weather_strike_right = static_cast<std::int16_t>(r);
        weather_strike_top = static_cast<std::int16_t>(t);
        weather_strike_bottom = static_cast<std::int16_t>(b);
        const std::uint32_t before = sim_rand_state;
        weather_tick();
        EXPECT_EQ(sim_rand_state, before);
    }
    // The valid rectangle is restored so that intensity 14 is the only reason left for not
    // striking.
    weather_intensity = 14;
    weather_strike_right = 96;
    weather_strike_bottom = 80;
    weather_strike_left = 32;
    weather_strike_top = 48;
    const std::uint32_t before = sim_rand_state;
    weather_tick();
    EXPECT_EQ(sim_rand_state, before);
}

TEST_F(WeatherFixture, SnowStrikesOnlyDuringAnEventAndMakesLand) {
    level_graphics_set = 2;
    weather_intensity = 15;
    weather_strike_left = 0;
    weather_strike_right = 16;
    weather_strike_top = 0;
    weather_strike_bottom = 16;
    weather_countdown = 50;
    // Stays valid as the reference for the next two checks, since neither of those ticks may draw.
    const std::uint32_t before = sim_rand_state;
    weather_tick();
    EXPECT_EQ(sim_rand_state, before);
    // A countdown of 0 with 1 of 100 ticks elapsed makes the event run, so only the tick number
    // can now block the strike.
    weather_countdown = 0;
    weather_duration = 100;
    weather_elapsed = 1;
    game_tick_count = 3072;  // (15 - 12) x 1024: no strike
    weather_tick();
    EXPECT_EQ(sim_rand_state, before);
    game_tick_count = 3073;
    weather_tick();
    EXPECT_NE(sim_rand_state, before);
    EXPECT_EQ(terrain_tool_request.mode, 2);
}

#if !POG_EDITION_SOLO
TEST_F(WeatherFixture, ATurnWaitHoldsTheRainCountdownButNotTheSnow) {
    turn_waiting = 1;
    weather_intensity = 7;
    weather_countdown = 10;
    weather_tick();
    EXPECT_EQ(weather_countdown, 10);
    level_graphics_set = 2;
    weather_tick();
    EXPECT_EQ(weather_countdown, 9);
    // The fixture does not reset this flag, so leaving it set would hold the countdown in later
    // tests.
    turn_waiting = 0;
}
#endif

TEST_F(WeatherFixture, DensityRisesToItsPeakAtHalfTimeAndIsZeroAtRest) {
    EXPECT_EQ(weather_rain_count(640), 0);
    EXPECT_EQ(weather_snow_count(), 1);  // no flake moves: flakes are 3 x (n - 1)
    weather_intensity = 10;
    weather_countdown = 0;
    weather_duration = 1000;
    weather_elapsed = 500;
    game_frame_counter = 0;
    // Halfway through at intensity 10 the snow count is one above the rain count of 680, matching
    // the resting values of 1 and 0.
    EXPECT_EQ(weather_snow_count(), 681);
    EXPECT_EQ(weather_rain_count(640), 680);
    EXPECT_EQ(weather_rain_length(640), 26);
    EXPECT_EQ(weather_rain_count(320), 220);
    EXPECT_EQ(weather_rain_length(320), 13);
    // Tripling the intensity does not triple the count: it stops at 999.
    weather_intensity = 30;
    EXPECT_EQ(weather_snow_count(), 999);
    weather_elapsed = 1000;
    EXPECT_EQ(weather_rain_count(640), 0);
}

struct ScreenFixture : WeatherFixture {
    std::vector<std::uint8_t> screen = std::vector<std::uint8_t>(640 * 480, 0);
    // Holds a pointer into screen, so screen must be declared first and must not be resized
    // afterwards.
    SkyView view{screen.data(), 640, 640, 480, 16, 24, 600, 400, 0};
    bool outside_view_clean() const {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // Right and bottom are exclusive, so column 600 and row 400 must stay at zero.
                const bool inside = x >= view.left && x < view.right && y >= view.top && y < view.bottom;
                if (!inside && screen[static_cast<std::size_t>(y) * 640 + x]) return false;
            }
        return true;
    }
};

TEST_F(ScreenFixture, RainStreaksStayInsideThePlayView) {
    game_fx_seed = 99;
    weather_draw_streaks(view, 4000, 40, 234);
    int drawn = 0;
    for (std::uint8_t p : screen) drawn += p == 234;
    // A lower bound is used because streaks can overlap or be clipped, and a shared pixel counts
    // once.
    EXPECT_GT(drawn, 1000);
    EXPECT_TRUE(outside_view_clean());
}

TEST_F(WeatherFixture, EachStreakRunsDownAndLeftFromItsDrawnStart) {
    // The streaks drawn against the rule itself, from a copy of the effect
    // generator: streak s starts at (x, y) from two draws, and its pixel k lies
    // at (x - 1 - k, y + k) when inside the play view. Streaks longer than the
    // view is wide or high, on a screen with a wider pitch, are cut on every
    // side.
    struct Case {
        int pitch, screen_w, screen_h, left, top, right, bottom, count, length;
    };
    static constexpr Case cases[] = {
        {640, 640, 480, 16, 24, 600, 400, 3000, 40},
        {700, 640, 480, 0, 0, 640, 480, 2000, 26},
        {320, 320, 240, 5, 3, 37, 29, 1500, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pitch);
        std::vector<std::uint8_t> drawn(static_cast<std::size_t>(c.pitch) * c.screen_h, 0);
        std::vector<std::uint8_t> expected = drawn;
        const SkyView v{drawn.data(),
                        c.pitch,
                        static_cast<std::int16_t>(c.screen_w),
                        static_cast<std::int16_t>(c.screen_h),
                        static_cast<std::int16_t>(c.left),
                        static_cast<std::int16_t>(c.top),
                        static_cast<std::int16_t>(c.right),
                        static_cast<std::int16_t>(c.bottom),
                        0};
        game_fx_seed = 4321;
        // Copied before drawing, because drawing advances game_fx_seed.
        std::uint32_t seed = game_fx_seed;
        weather_draw_streaks(v, c.count, c.length, 77);
        for (int s = 0; s < c.count; ++s) {
            // Starts may lie off screen by up to the streak length: with width 640 and length 40,
            // x runs from -40 to 639. x must be drawn before y.
            const int x = rng_next(&seed) % (c.screen_w + c.length) - c.length;
            const int y = rng_next(&seed) % (c.screen_h + c.length) - c.length;
            for (int k = 0; k < c.length; ++k) {
                // A start of (100, 50) with length 3 gives (99, 50), (98, 51) and (97, 52).
                const int px = x - 1 - k, py = y + k;
                if (px >= c.left && px < c.right && py >= c.top && py < c.bottom)
                    expected[static_cast<std::size_t>(py) * c.pitch + px] = 77;
            }
        }
        // Equal seeds show that two draws are made per streak even when it is clipped away
        // entirely.
        EXPECT_EQ(seed, game_fx_seed);
        EXPECT_EQ(drawn, expected);
    }
}

TEST_F(ScreenFixture, SnowMovesThreeFlakesPerStepOfTheCurve) {
    level_graphics_set = 2;
    weather_intensity = 10;
    weather_countdown = 0;
    weather_duration = 1000;
    weather_elapsed = 500;
    weather_draw(view);  // the first draw places the flakes for this view
    // A copy is needed because the second draw changes the flakes in place.
    const std::vector<WeatherFlake> before(weather_flakes, weather_flakes + weather_flake_max);
    weather_draw(view);
    EXPECT_EQ(weather_flake_count, 681);
    int moved = 0;
    for (int i = 0; i < weather_flake_max; ++i)
        moved += before[static_cast<std::size_t>(i)].x != weather_flakes[i].x || before[static_cast<std::size_t>(i)].y != weather_flakes[i].y;
    // A count of 681 moves 3 * (681 - 1) = 2040 flakes, indices 0 to 2039, so flake 2040 is the
    // first to stay put.
    EXPECT_EQ(moved, 2040);
    EXPECT_EQ(weather_flakes[2040].y, before[2040].y);
    EXPECT_TRUE(outside_view_clean());
    // Flakes sharing a pixel still pass, since they are expected to have the same colour.
    for (int i = 0; i < 2040; ++i) EXPECT_EQ(screen[static_cast<std::size_t>(weather_flakes[i].y) * 640 + weather_flakes[i].x], 112);
}

}  // namespace
