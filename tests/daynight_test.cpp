#include <gtest/gtest.h>

#include <array>

#include "platform/pal.h"
#include "support/test_support.h"
#include "world/daynight.h"
#include "world/level.h"
#include "world/tick.h"

namespace {

using Palette = std::array<std::uint8_t, 768>;

// Day: every byte 200. Night: every byte 0 (colour 0 is black anyway).
struct DayNightFixture : ::testing::Test {
    ScopedPool pool;
    Palette current{};
    Palette night{};
    DayNightFixture() {
        current.fill(200);
        pal_current = current.data();
        level_graphics_set = 1;
        game_alt_mode = 0;
        daynight_init_with(night.data());
    }
    ~DayNightFixture() override {
        daynight_free();
        pal_current = nullptr;
        game_tick_count = 0;
        game_alt_mode = 0;
    }
    void at(std::uint32_t t) {
        game_tick_count = t;
        daynight_tick();
    }
    int colour(int index, int k = 0) const { return current[static_cast<std::size_t>(index) * 3 + k]; }
};

TEST_F(DayNightFixture, DuskBlendsCumulativelyNightJumpsAndDawnBlendsBack) {
    at(14999);
    EXPECT_EQ(colour(50), 200);
    at(15000);  // p = 0: blends by nothing
    EXPECT_EQ(colour(50), 200);
    at(15025);  // 1 % toward night
    EXPECT_EQ(colour(50), 198);
    at(15049);  // p still 1: no further step
    EXPECT_EQ(colour(50), 198);
    at(15050);  // 2 % of what is left
    EXPECT_EQ(colour(50), 198 - 198 * 2 / 100);
    at(17500);  // the night palette, with the set's night colours
    EXPECT_EQ(colour(50), 0);
    EXPECT_EQ(colour(26, 0), 241);
    EXPECT_EQ(colour(26, 2), 53);
    EXPECT_EQ(colour(29, 1), 241);
    EXPECT_EQ(colour(26 + 128, 0), 241 * 4 / 5);  // the shaded half follows
    at(20000);  // dawn starts from the night palette with the day colours
    EXPECT_EQ(colour(26, 0), 177);
    EXPECT_EQ(colour(50), 0);
    at(21250);  // 50 % of the way from night to day
    EXPECT_EQ(colour(50), 100);
    at(22499);
    EXPECT_EQ(colour(50), 198);
    EXPECT_EQ(colour(26, 2), 201);  // from its day value 220 in the night palette: 220 - 20 x 99 / 100
    at(22500);  // t = 0: uploaded unchanged, the day keeps the 99 % blend
    EXPECT_EQ(colour(50), 198);
}

TEST_F(DayNightFixture, PhasePointsFireWhenTheCountStepsOverThem) {
    // Counts that advance by two and never land on 17500.
    for (std::uint32_t t = 15001; t < 17500; t += 2) at(t);
    at(17501);
    EXPECT_EQ(colour(50), 0);
    EXPECT_EQ(colour(27, 0), 146);
    for (std::uint32_t t = 17503; t < 20000; t += 2) at(t);
    EXPECT_EQ(colour(27, 0), 146);
    at(20001);
    EXPECT_EQ(colour(27, 0), 82);
}

TEST_F(DayNightFixture, SetsWithoutColourRowsAndTheFinaleChangeOnlyByBlends) {
    level_graphics_set = 7;  // no rows
    at(17500);
    EXPECT_EQ(colour(26, 0), 0);
    current.fill(200);
    game_alt_mode = 1;
    at(15025);
    at(17500);
    EXPECT_EQ(colour(50), 200);
}

}  // namespace
