#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "interface/control.h"
#include "platform/rng.h"
#include "support/test_map.h"
#include "support/test_support.h"
#include "platform/cfg.h"
#include "world/cloud.h"
#include "world/level.h"
#include "world/sim.h"
#include "world/tick.h"

namespace {

// A cloud picture whose shape s is a (s + 4) x 3 block at row 10 s.
struct CloudFixture : ::testing::Test {
    ScopedPool pool;
    TestMap map{20, 10};  // 320 x 160 pixels
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(cloud_image_w * cloud_image_h, 0);

    CloudFixture() {
        for (int s = 0; s < cloud_shape_count; ++s) {
            level_graphics_index.cloud_shape_offsets[s] = 10 * s * cloud_image_w;
            level_graphics_index.cloud_shape_widths[s] = static_cast<std::int16_t>(s + 4);
            level_graphics_index.cloud_shape_heights[s] = 3;
        }
        pixels[0] = 1;  // shape 0: only its top-left pixel is cloud
        sky_clouds_load_with(pixels.data());
        sim_step_due = 0xFF;
    }
    ~CloudFixture() override {
        sky_clouds_unload();
        sim_step_due = 0;
    }
    Cloud& put(int i, int x, int y, int shape = 0, int channel = 5) {
        Cloud& c = cloud_rows[i];
        c = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint8_t>(shape), 1,
             static_cast<std::uint8_t>(channel), 0, 0, 0};
        return c;
    }
};

TEST_F(CloudFixture, WindFollowsTheSimulationGeneratorAndItsSpeeds) {
    sim_srand(9);
    wind_init();
    sim_srand(9);
    const int base = sim_rand() % 12 * 30;
    EXPECT_EQ(wind_base_heading, base);
    for (int c = 0; c < wind_channels; ++c) EXPECT_EQ(wind_heading[c], base + sim_rand() % 10);

    // Channel 7 (speed 3) steps on 3 of every 16 ticks, channel 0 on 1.
    int steps7 = 0, steps0 = 0;
    for (int t = 0; t < 16; ++t) {
        wind_tick();
        steps7 += wind_step[7];
        steps0 += wind_step[0];
    }
    EXPECT_EQ(steps7, 3);
    EXPECT_EQ(steps0, 1);
    sim_step_due = 0;
    wind_tick();
    EXPECT_EQ(wind_accum[7], 0);  // no step, no change: 16 x 3 = 48 = 3 x 16
}

TEST_F(CloudFixture, MovesTwoPixelsPerStepAlongItsHeading) {
    struct Case {
        int heading, dx, dy;
    };
    // Heading 0 moves toward growing y, 90 toward growing x.
    for (const Case& k : {Case{0, 0, 2}, Case{90, 2, 0}, Case{180, 0, -2}, Case{270, -2, 0}}) {
        SCOPED_TRACE(k.heading);
        wind_heading[5] = static_cast<std::int16_t>(k.heading);
        wind_step[5] = 1;
        cloud_current = &put(0, 100, 50);
        sky_cloud_move();
        EXPECT_EQ(cloud_current->x, 100 + k.dx);
        EXPECT_EQ(cloud_current->y, 50 + k.dy);
    }
    // Fractions carry: at 15 degrees x gains 16/32 pixel per step.
    wind_heading[5] = 15;
    cloud_current = &put(0, 0, 0);
    for (int i = 0; i < 5; ++i) sky_cloud_move();
    EXPECT_EQ(cloud_current->x, 2);
    EXPECT_EQ(cloud_current->frac_x, 16);
    wind_step[5] = 0;
    sky_cloud_move();
    EXPECT_EQ(cloud_current->x, 2);
}

TEST_F(CloudFixture, WrapsWhileTheDensityIsMetAndRetiresAboveIt) {
    cloud_density = 3;  // 64 clouds
    struct Case {
        int x, y;
        int moved_last;
        bool active;
        int wx, wy;
    };
    const int w = 4, h = 3;  // shape 0
    const Case cases[] = {
        {320, 50, 64, true, -w, 50},       // right edge, exactly 64: wraps to the left
        {320, 50, 65, false, 0, 0},        // 65: retired
        {-w - 1, 50, 10, true, 319, 50},   // wholly past the left edge
        {-w, 50, 10, true, -w, 50},        // still touching the map
        {30, -h - 1, 10, true, 30, 159},   // past the top
        {30, 160, 64, true, 30, -h},       // past the bottom
        {30, 160, 100, false, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x * 1000 + k.y);
        cloud_current = &put(0, k.x, k.y);
        clouds_moved_last = static_cast<std::int16_t>(k.moved_last);
        sky_cloud_bounds();
        EXPECT_EQ(cloud_current->active != 0, k.active);
        if (k.active) {
            EXPECT_EQ(cloud_current->x, k.wx);
            EXPECT_EQ(cloud_current->y, k.wy);
        }
    }
}

// The tick's pass against the steps it is made of, one cloud at a time.
void clouds_tick_one_by_one() {
    if (!sim_beat_due()) return;
    clouds_moved_last = clouds_moved;
    clouds_moved = 0;
    for (int i = 0; i < cloud_row_count && cloud_rows[i].x != cloud_free_marker; ++i) {
        cloud_current = &cloud_rows[i];
        if (!cloud_current->active) continue;
        sky_cloud_bounds();
        if (!cloud_current->active) continue;
        ++clouds_moved;
        sky_cloud_move();
    }
    if (clouds_moved < cloud_counts[cloud_density & 3] && ++cloud_spawn_delay >= 20) {
        cloud_spawn_delay = 0;
        sky_cloud_free_row();
        if (cloud_current) sky_cloud_spawn();
    }
}

TEST_F(CloudFixture, TheTickMovesEveryCloudAsItsStepsDo) {
    for (int ch = 0; ch < wind_channels; ++ch) {
        wind_heading[ch] = static_cast<std::int16_t>(37 * ch + 200);  // past 270 the cross heading wraps
        wind_speed[ch] = wind_speeds[ch];
        wind_accum[ch] = 0;
    }
    std::uint32_t seed = 5;
    const int count = 100;
    for (int i = 0; i < count; ++i) {
        const int x = rng_next(&seed) % 400 - 40, y = rng_next(&seed) % 220 - 30;
        Cloud& c = put(i, x, y, rng_next(&seed) % 14, rng_next(&seed) % 9);  // shapes past 11, a channel past 7
        c.active = rng_next(&seed) % 5 != 0;
        c.frac_x = static_cast<std::uint8_t>(rng_next(&seed) % 32);
        c.frac_y = static_cast<std::uint8_t>(rng_next(&seed) % 32);
    }
    cloud_density = 2;  // 32: the clouds retire, then wrap once few are left
    clouds_moved = 90;
    cloud_spawn_delay = 0;
    std::vector<Cloud> start(cloud_rows, cloud_rows + cloud_row_count);
    game_fx_seed = 71;
    const auto run = [&](void (*tick)()) {
        std::copy(start.begin(), start.end(), cloud_rows);
        clouds_moved = 90;
        cloud_spawn_delay = 0;
        for (int ch = 0; ch < wind_channels; ++ch) wind_accum[ch] = 0;
        game_fx_seed = 71;
        std::vector<int> trace;
        for (int t = 0; t < 300; ++t) {
            wind_tick();
            tick();
            trace.push_back(clouds_moved);
            trace.push_back(static_cast<int>(cloud_current ? cloud_current - cloud_rows : -1));
        }
        for (int i = 0; i < cloud_row_count; ++i) {
            const Cloud& c = cloud_rows[i];
            for (int v : {int{c.x}, int{c.y}, int{c.shape}, int{c.active}, int{c.channel}, int{c.frac_x}, int{c.frac_y}})
                trace.push_back(v);
        }
        trace.push_back(static_cast<int>(game_fx_seed));
        return trace;
    };
    const std::vector<int> one_by_one = run(clouds_tick_one_by_one);
    const std::vector<int> pass = run(sky_clouds_tick);
    EXPECT_EQ(pass, one_by_one);
    // The run both retired clouds and moved the others on.
    int retired = 0, moved = 0;
    for (int i = 0; i < count; ++i) {
        const Cloud& was = start[static_cast<std::size_t>(i)];
        retired += was.active && !cloud_rows[i].active;
        moved += cloud_rows[i].active && (cloud_rows[i].x != was.x || cloud_rows[i].y != was.y);
    }
    EXPECT_GE(retired, 10);
    EXPECT_GE(moved, 10);
}

TEST_F(CloudFixture, RetiredCloudsAreReplacedEveryTwentySteps) {
    put(0, 50, 50);
    put(1, 500, 50);  // off to the right, retired on the first step
    clouds_moved = 65;
    cloud_density = 3;
    cloud_spawn_delay = 0;
    for (int t = 1; t <= 19; ++t) sky_clouds_tick();
    EXPECT_EQ(cloud_rows[1].active, 0);
    EXPECT_EQ(cloud_rows[2].x, cloud_free_marker);
    EXPECT_EQ(clouds_moved, 1);
    sky_clouds_tick();
    EXPECT_EQ(cloud_rows[1].active, 1);  // the first inactive record is reused
    EXPECT_EQ(cloud_rows[2].x, cloud_free_marker);

    // The free-row search never hands out the last record.
    for (int i = 0; i < cloud_row_count - 1; ++i) put(i, 10, 10);
    sky_cloud_free_row();
    EXPECT_EQ(cloud_current, nullptr);
}

TEST_F(CloudFixture, StartSpreadsSixtyFourCloudsFromTheEdgesOverTheMap) {
    game_fx_seed = 40;
    const std::uint32_t sim_before = sim_rand_state;
    sky_clouds_start();
    int count = 0;
    for (int i = 0; i < cloud_row_count && cloud_rows[i].x != cloud_free_marker; ++i) {
        const Cloud& c = cloud_rows[i];
        ++count;
        EXPECT_EQ(c.active, 1);
        EXPECT_GE(c.channel, 5);
        EXPECT_LE(c.channel, 7);
        EXPECT_LT(c.shape, 12);
        const int w = cloud_shape_widths[c.shape], h = cloud_shape_heights[c.shape];
        EXPECT_GE(c.x, -w);
        EXPECT_LE(c.x, 319);
        EXPECT_GE(c.y, -h);
        EXPECT_LE(c.y, 159);
    }
    EXPECT_EQ(count, 64);
    // Netgame clouds are cosmetic; the single-player edition draws them from
    // the simulation generator.
    EXPECT_EQ(sim_rand_state == sim_before, !POG_EDITION_SOLO);
}

TEST_F(CloudFixture, ShadowsDarkenOnlyUnderCloudPixelsInsideTheView) {
    // The view origin is the screen's top-left; the play field is (8, 4)..(40, 20).
    std::vector<std::uint8_t> screen(64 * 32, 5);
    const SkyView view{screen.data(), 64, 64, 32, 8, 4, 40, 20, 0};
    control_local_player = 0;
    control_table[0].view_x = 100;
    control_table[0].view_y = 200;
    put(0, 110, 205);  // its cloud pixel lands at screen (10, 5)
    put(1, 104, 200);  // pixel at (4, 0): outside the play field
    opt_clouds = 1;
    sky_clouds_draw(view);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) EXPECT_EQ(screen[y * 64 + x], (x == 10 && y == 5) ? 0x85 : 5) << x << "," << y;

    // Doubled: the pixel covers 2 x 2 screen pixels.
    screen.assign(screen.size(), 5);
    const SkyView doubled{screen.data(), 64, 64, 32, 8, 4, 40, 20, 1};
    sky_clouds_draw(doubled);
    for (auto [x, y] : {std::pair{20, 10}, {21, 10}, {20, 11}, {21, 11}}) EXPECT_EQ(screen[y * 64 + x], 0x85);
    EXPECT_EQ(screen[9 * 64 + 20], 5);

    screen.assign(screen.size(), 5);
    opt_clouds = 0;
    sky_clouds_draw(view);
    EXPECT_EQ(screen[5 * 64 + 10], 5);
    opt_clouds = 1;
}

TEST_F(CloudFixture, ShadowsAreCutAtEveryEdgeOfThePlayField) {
    // Shape 5 (9 x 3) gets a pattern; clouds straddle each edge of an odd play
    // field, in both scales. Every screen pixel is darkened exactly when the
    // cloud pixel over it is set and it lies inside the field.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x) pixels[static_cast<std::size_t>((50 + y) * cloud_image_w + x)] = (x + y) % 3 != 0;
    sky_clouds_load_with(pixels.data());
    control_local_player = 0;
    control_table[0].view_x = 0;
    control_table[0].view_y = 0;
    opt_clouds = 1;
    const int left = 7, top = 5, right = 51, bottom = 27;
    for (std::uint8_t doubled : {0, 1}) {
        const int scale = doubled ? 2 : 1;
        for (auto [cx, cy] : {std::pair{-5, 10}, {20, -2}, {45, 12}, {18, 25}, {1, 2}, {23, 11}}) {
            const int x = cx / scale, y = cy / scale;
            std::vector<std::uint8_t> screen(64 * 32, 3);
            const SkyView view{screen.data(), 64, 64, 32, left, top, right, bottom, doubled};
            for (int i = 0; i < cloud_row_count; ++i) cloud_rows[i].x = cloud_free_marker;
            put(0, x, y, 5);
            sky_clouds_draw(view);
            for (int sy = 0; sy < 32; ++sy)
                for (int sx = 0; sx < 64; ++sx) {
                    const int px = sx / scale - x, py = sy / scale - y;
                    const bool cloud = px >= 0 && px < 9 && py >= 0 && py < 3 && (px + py) % 3 != 0;
                    const bool in_field = sx >= left && sx < right && sy >= top && sy < bottom;
                    ASSERT_EQ(screen[static_cast<std::size_t>(sy * 64 + sx)], cloud && in_field ? 0x83 : 3)
                        << "cloud at " << x << "," << y << " scale " << scale << " pixel " << sx << "," << sy;
                }
        }
    }
}

TEST_F(CloudFixture, ShapesOutsideThePictureAreRefused) {
    level_graphics_index.cloud_shape_offsets[3] = 142 * cloud_image_w;  // 3 rows from row 142 run past 144
    EXPECT_EXIT(sky_clouds_load_with(pixels.data()), ::testing::ExitedWithCode(0), "cloud shape 3 lies outside CLOUDS");
}

}  // namespace
