#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "interface/control.h"
#include "platform/gfx.h"
#include "platform/rng.h"
#include "support/test_map.h"
#include "support/test_support.h"
#include "world/level.h"
#include "world/sim.h"
#include "world/tick.h"
#include "world/tileanim.h"
#include "world/weather.h"

namespace {

struct TileAnimFixture : ::testing::Test {
    ScopedPool pool;
    TestMap map{12, 10, 5};
    TileAnimFixture() {
        tile_anim_alloc(4);
        sim_step_due = 0xFF;
        weather_reset();
    }
    ~TileAnimFixture() override {
        tile_anim_free();
        sim_step_due = 0;
    }
    TileAnimation& start(int kind, int x, int y, int frame, std::uint8_t after) {
        tile_anim_find_free();
        TileAnimation& a = *tile_anim_current;
        a = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint8_t>(kind), tile_anim_running,
             static_cast<std::int16_t>(frame), after, 1, 1};
        return a;
    }
};

// Expands frames into the codes each cell of the kind's shape shows.
std::vector<std::vector<int>> cells_of(const std::vector<int>& firsts, int shape) {
    std::vector<std::vector<int>> out;
    for (int c : firsts) {
        if (shape == 1) out.push_back({c});
        if (shape == 2) out.push_back({c, c + 1});
        if (shape == 4) out.push_back({c, c + 1, c + 20, c + 21});
    }
    return out;
}

std::vector<int> repeat(std::vector<int> v, int code, int n) {
    v.insert(v.end(), static_cast<std::size_t>(n), code);
    return v;
}

struct KindCase {
    int kind;
    int shape;  // cells written per frame
    std::vector<int> frames;
    std::vector<int> extra;
};

const std::vector<KindCase>& kind_cases() {
    static const std::vector<KindCase> cases = {
        {0, 1, repeat({213, 214, 215, 216, 217}, 212, 7), {}},
        {1, 1, {201, 202, 203, 204, 203, 204, 203, 204, 203, 204, 201, 200}, {}},
        {2, 4, {266, 268, 270, 272, 274, 276, 274, 276, 274, 274, 268, 264},
         {138, 138, 158, 178, 139, 159, 139, 159, 139, 139, 138, 138}},
        {3, 4, repeat({220, 222, 224, 226, 228, 230}, 220, 12), {}},
        {4, 1, repeat(repeat(repeat({181, 182}, 183, 9), 181, 1), 180, 4), {}},
        {5, 2, repeat(repeat(repeat({186, 188}, 190, 9), 186, 1), 184, 4), {}},
        {6, 2, repeat(repeat(repeat({194, 196}, 198, 9), 194, 1), 192, 4), {}},
        {8, 4, {232, 234, 236, 238, 260, 262, 232}, {}},
        {9, 4, {300, 302, 304, 306, 308, 310, 308, 310, 308, 308, 302, 278},
         {138, 139, 158, 178, 179, 159, 179, 159, 179, 179, 139, 138}},
        {10, 1, repeat({316, 317, 317, 318, 318, 319, 319}, 316, 7), {}},
    };
    return cases;
}

TEST_F(TileAnimFixture, EveryKindStepsThroughItsFramesAndIsHeldOnTheLast) {
    for (const KindCase& k : kind_cases()) {
        SCOPED_TRACE(k.kind);
        map.fill(5);
        const int x = 4, y = 3;
        TileAnimation& a = start(k.kind, x, y, 0, tile_anim_held);
        const auto expect = cells_of(k.frames, k.shape);
        const int cells[4][2] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
        for (std::size_t f = 0; f < expect.size(); ++f) {
            SCOPED_TRACE(f);
            EXPECT_EQ(a.state, tile_anim_running);
            tile_anim_update();
            for (std::size_t c = 0; c < expect[f].size(); ++c)
                EXPECT_EQ(map.at(cells[c][0], cells[c][1]), expect[f][c]);
            if (!k.extra.empty()) {
                EXPECT_EQ(map.at(x - 1, y + 1), k.extra[f]);
            }
        }
        EXPECT_EQ(a.state, tile_anim_held);
        const std::uint16_t last = map.at(x, y);
        tile_anim_update();  // a held record no longer runs
        EXPECT_EQ(map.at(x, y), last);
        a.state = tile_anim_idle;
    }
}

TEST_F(TileAnimFixture, FreedAnimationsLeaveRandomGroundAndStartAtFrameOneSkipsEntryZero) {
    // Kind 1 from frame 1: its first write is entry 1, never entry 0.
    TileAnimation& a = start(1, 2, 2, 1, tile_anim_idle);
    tile_anim_update();
    EXPECT_EQ(map.at(2, 2), 202);
    for (int i = 0; i < 10; ++i) tile_anim_update();
    EXPECT_EQ(a.state, tile_anim_idle);
    EXPECT_LT(map.at(2, 2), 20);

    // A block kind clears its block (water and shore kept), kinds 2 and 9 only
    // their extra cell.
    map.fill(5);
    TileAnimation& b = start(8, 6, 5, 6, tile_anim_idle);
    tile_anim_update();
    EXPECT_EQ(b.state, tile_anim_idle);
    for (int c : {map.at(6, 5), map.at(7, 5), map.at(6, 6), map.at(7, 6)}) EXPECT_LT(c, 20);

    map.fill(5);
    TileAnimation& e = start(9, 6, 5, 11, tile_anim_idle);
    tile_anim_update();
    EXPECT_EQ(e.state, tile_anim_idle);
    EXPECT_EQ(map.at(6, 5), 278);  // the block keeps its last frame
    EXPECT_LT(map.at(5, 6), 20);
}

TEST_F(TileAnimFixture, StepsOnlyOnSimulationStepsAndStaysOnTheMap) {
    TileAnimation& a = start(0, 1, 1, 0, tile_anim_held);
    sim_step_due = 0;
    tile_anim_update();
    EXPECT_EQ(map.at(1, 1), 5);
    EXPECT_EQ(a.frame, 0);
    sim_step_due = 0xFF;
    tile_anim_update();
    EXPECT_EQ(map.at(1, 1), 213);

    // A block whose shape would leave the map, and a kind past the table, do
    // nothing to the map.
    a.state = tile_anim_idle;
    map.fill(5);
    start(8, 11, 9, 0, tile_anim_held);
    TileAnimation& bad = start(0, 3, 3, 0, tile_anim_held);
    bad.kind = 40;
    tile_anim_update();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) EXPECT_EQ(map.at(x, y), 5);
}

TEST_F(TileAnimFixture, CountdownAndAFullArray) {
    ASSERT_EQ(tile_anim_start_at(3, 4, 3), 1);
    TileAnimation& a = *tile_anim_current;
    map.at(3, 4) = 1219;
    tile_anim_update();
    tile_anim_update();
    EXPECT_EQ(a.state, tile_anim_running);
    EXPECT_EQ(map.at(3, 4), 1219);
    tile_anim_update();
    EXPECT_EQ(a.state, tile_anim_idle);
    EXPECT_LT(map.at(3, 4), 20);

    for (int i = 0; i < 4; ++i) ASSERT_EQ(tile_anim_start_at(static_cast<std::int16_t>(i), 0, 50), 1);
    const TileAnimation before = tile_anim_array[4];
    EXPECT_EQ(tile_anim_start_at(9, 9, 5), 0);
    EXPECT_EQ(tile_anim_current, nullptr);
    EXPECT_EQ(tile_anim_current_index, -1);
    EXPECT_EQ(tile_anim_array[4].cell_x, before.cell_x);
}

TEST_F(TileAnimFixture, RandomisedWaterFollowsTheSimulationGenerator) {
    map.at(0, 0) = 340;
    map.at(5, 2) = 359;
    map.at(11, 9) = 351;
    map.at(6, 2) = 60;  // shore stays
    sim_srand(77);
    tile_randomise_water();
    sim_srand(77);
    const int a = 340 + sim_rand() % 10, b = 340 + sim_rand() % 10, c = 340 + sim_rand() % 10;
    EXPECT_EQ(map.at(0, 0), a);
    EXPECT_EQ(map.at(5, 2), b);
    EXPECT_EQ(map.at(11, 9), c);
    EXPECT_EQ(map.at(6, 2), 60);
}

struct VisibleFixture : TileAnimFixture {
    VisibleFixture() {
        control_local_player = 0;
        control_table[0].view_x = 0;
        control_table[0].view_y = 0;
        gfx_view_cols = 3;  // cells 0..3 across, 0..2 down
        gfx_view_rows = 2;
        level_graphics_set = 1;
        tile_randomise_water();
    }
    ~VisibleFixture() override {
        gfx_view_cols = 40;
        gfx_view_rows = 28;
    }
};

TEST_F(VisibleFixture, WaterFlickerAndRiseAnimateOnlyInsideTheLocalView) {
    map.at(1, 1) = 349;   // inside: wraps to 340
    map.at(3, 2) = 355;   // inside: wave frame 355 is calm 345, steps to 346
    map.at(8, 8) = 341;   // outside
    map.at(2, 0) = 1274;  // flickers
    map.at(0, 2) = 117;   // rises
    map.at(9, 9) = 117;   // outside
    for (int t = 1; t <= 5; ++t) tile_animate_visible();
    EXPECT_EQ(map.at(1, 1), 349);
    tile_animate_visible();  // the sixth tick is the water step
    EXPECT_EQ(map.at(1, 1), 340);
    EXPECT_EQ(map.at(3, 2), 346);
    EXPECT_EQ(map.at(8, 8), 341);
    for (int t = 7; t <= 12; ++t) tile_animate_visible();
    EXPECT_TRUE(map.at(2, 0) == 1199 || map.at(2, 0) == 1275);
    for (int t = 13; t <= 120; ++t) tile_animate_visible();
    EXPECT_EQ(map.at(0, 2), 118);
    EXPECT_EQ(map.at(9, 9), 117);
    // Ten rise steps up, then they fall.
    for (int t = 121; t <= 1200; ++t) tile_animate_visible();
    EXPECT_EQ(map.at(0, 2), 119);
    EXPECT_EQ(tile_rise_direction, -1);
    for (int t = 1201; t <= 1320; ++t) tile_animate_visible();
    EXPECT_EQ(map.at(0, 2), 118);
}

TEST_F(VisibleFixture, StormWaterStepsSoonerAndShowsWavesOnTheCosmeticGenerator) {
    map.at(1, 1) = 342;
    weather_countdown = 0;
    weather_intensity = 8;  // water step every 2 ticks, waves where r < 8
    const std::uint32_t sim_before = sim_rand_state;
    game_fx_seed = 33;
    tile_animate_visible();
    EXPECT_EQ(map.at(1, 1), 342);
    tile_animate_visible();
    std::uint32_t seed = 33;
    const int r = rng_next(&seed) % 10;
    EXPECT_EQ(map.at(1, 1), r < 8 ? 353 : 343);
    EXPECT_EQ(sim_rand_state, sim_before);
    weather_reset();
}

TEST_F(VisibleFixture, GraphicsSetFiveDrawsWaterFromItsPattern) {
    level_graphics_set = 5;
    map.at(2, 1) = 340;
    tile_water_pattern[1][2] = 358;
    tile_animate_visible();
    tile_animate_visible();
    EXPECT_EQ(map.at(2, 1), 358);
    tile_animate_visible();  // third beat: the pattern grows by 4, wrapping
    EXPECT_EQ(tile_water_pattern[1][2], 342);
    EXPECT_EQ(map.at(2, 1), 342);
    level_graphics_set = 1;
}

}  // namespace

// The view's animation cell by cell, as the rules read: inside the view every
// water cell takes the set-5 pattern by its row and column modulo 10, or on a
// water step its next frame and a wave drawn from the cosmetic generator in
// row order; flickers and rises on their own steps.
struct ViewPassFixture : ::testing::Test {
    ScopedPool pool;
    TestMap map{45, 33};
    ViewPassFixture() {
        tile_anim_alloc(4);
        sim_step_due = 0xFF;
        weather_reset();
        control_local_player = 0;
        std::uint32_t seed = 3;
        const std::uint16_t others[] = {0, 12, 60, 117, 118, 119, 1199, 1274, 1275, 339, 360};
        for (int y = 0; y < 33; ++y)
            for (int x = 0; x < 45; ++x)
                map.at(x, y) = rng_next(&seed) % 3 ? static_cast<std::uint16_t>(340 + rng_next(&seed) % 20)
                                                   : others[rng_next(&seed) % 11];
    }
    ~ViewPassFixture() override {
        tile_anim_free();
        sim_step_due = 0;
        gfx_view_cols = 40;
        gfx_view_rows = 28;
        level_graphics_set = 1;
        weather_reset();
    }
    std::vector<std::uint16_t> cells() {
        std::vector<std::uint16_t> v;
        for (int y = 0; y < 33; ++y)
            for (int x = 0; x < 45; ++x) v.push_back(map.at(x, y));
        return v;
    }
};

TEST_F(ViewPassFixture, EveryCellOfTheViewAnimatesAsTheRulesReadOneByOne) {
    struct Case {
        int graphics_set;
        int view_x, view_y, cols, rows;
        int storm_intensity;  // 0: no storm
    };
    const Case cases[] = {
        {5, 3 * 16 + 5, 2 * 16, 37, 26, 0},   // the view off the pattern's grid
        {5, 0, 0, 44, 32, 0},                 // the whole map, a longer run than before
        {5, 16 * 40, 16 * 30, 40, 28, 0},     // cut by the map's right and bottom edges
        {5, -20, -40, 9, 5, 0},               // a view before the map starts at its first cell
        {5, 2 * 16, 16, 15, 10, 0},           // runs of exactly sixteen cells
        {5, 16, 0, 31, 12, 0},                // and of thirty-two
        {2, 7 * 16, 16, 30, 20, 0},
        {2, 7 * 16, 16, 30, 20, 6},           // waves in a storm
        {2, 7 * 16, 16, 30, 20, 5},           // water steps every 5 ticks: flickers on ticks of their own
        {2, 0, 0, 44, 32, 6},                 // two whole runs of sixteen and the rest, in a storm
        {2, 16, 0, 31, 12, 0},                // runs of exactly thirty-two
        {2, 16, 16, 15, 10, 6},               // and of sixteen, in a storm
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.graphics_set * 100000 + k.view_x * 100 + k.storm_intensity);
        level_graphics_set = static_cast<std::uint8_t>(k.graphics_set);
        tile_randomise_water();
        if (k.storm_intensity) {
            weather_countdown = 0;
            weather_intensity = static_cast<std::int16_t>(k.storm_intensity);
        }
        control_table[0].view_x = static_cast<std::int16_t>(k.view_x);
        control_table[0].view_y = static_cast<std::int16_t>(k.view_y);
        gfx_view_cols = static_cast<std::int16_t>(k.cols);
        gfx_view_rows = static_cast<std::int16_t>(k.rows);
        game_fx_seed = 19;
        std::uint32_t seed = 19;
        const int x0 = std::max(0, k.view_x >> 4), y0 = std::max(0, k.view_y >> 4);
        const int x1 = std::min(x0 + k.cols + 1, 45), y1 = std::min(y0 + k.rows + 1, 33);
        const bool storm = weather_event_running();
        int changed = 0;
        for (int t = 1; t <= 250; ++t) {
            // The counters as the pass keeps them (the pattern set on every beat).
            const bool water = k.graphics_set != 5 && t % (storm ? std::min(6, 10 - k.storm_intensity) : 6) == 0;
            const bool special = t % 12 == 0;
            const bool rise = t % 120 == 0;
            const bool rising = tile_rise_direction > 0;
            if (t == 100) tile_water_pattern[4][7] = 355;  // a pattern changed from outside
            std::vector<std::uint16_t> want = cells();
            std::uint16_t pattern[10][10];
            std::copy(&tile_water_pattern[0][0], &tile_water_pattern[0][0] + 100, &pattern[0][0]);
            if (k.graphics_set == 5 && t % 3 == 0)
                for (auto& row : pattern)
                    for (auto& c : row) c = static_cast<std::uint16_t>(c + 4 > 359 ? c + 4 - 20 : c + 4);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    std::uint16_t& c = want[static_cast<std::size_t>(y * 45 + x)];
                    if (c >= 340 && c <= 359) {
                        if (k.graphics_set == 5) {
                            c = pattern[y % 10][x % 10];
                        } else if (water) {
                            int v = c >= 350 ? c - 10 : c;
                            if (++v >= 350) v = 340;
                            const int r = rng_next(&seed) % 10;
                            c = static_cast<std::uint16_t>(storm && r < k.storm_intensity ? v + 10 : v);
                        }
                    } else if (special && (c == 1199 || c == 1275)) {
                        c = 1274;
                    } else if (special && c == 1274) {
                        c = rng_next(&seed) % 10 < 9 ? 1199 : 1275;
                    } else if (rise && rising && (c == 117 || c == 118)) {
                        ++c;
                    } else if (rise && !rising && (c == 118 || c == 119)) {
                        --c;
                    }
                }
            const std::vector<std::uint16_t> before = cells();
            tile_animate_visible();
            const std::vector<std::uint16_t> got = cells();
            ASSERT_EQ(got, want) << "tick " << t;
            ASSERT_EQ(game_fx_seed, seed) << "tick " << t;
            changed += got != before;
        }
        EXPECT_GT(changed, 20);
        weather_reset();
    }
}
