#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/issue_world.h"
#include "things/thing_effect.h"
#include "world/feature.h"
#include "world/rand.h"
#include "world/score.h"
#include "world/session.h"

namespace {

LevelSettings scoring(std::uint8_t mode, std::int16_t base, std::int16_t scale, std::int16_t w0, std::int16_t w1) {
    LevelSettings s{};
    s.bytes[lsd::game_mode] = mode;
    s.put_i16(lsd::score_base, base);
    s.put_i16(lsd::score_scale, scale);
    s.put_i16(lsd::score_weight, w0);
    s.put_i16(lsd::score_weight + 2, w1);
    return s;
}

TEST(Score, ScaleWeightsAndTheFloorAtZero) {
    control_local_player = 0;
    for (PlayerStats& p : player_stats) p = PlayerStats{};
    game_team_unit_count = {7, 0, 0, 0};
    struct Case {
        std::uint8_t mode;
        std::int16_t base, scale, w0, w1;
        std::int32_t want;
        const char* what;
    };
    player_stats[1].total_losses = 4;
    player_stats[2].total_losses = 2;
    player_stats[0].total_losses = 3;
    const Case cases[] = {
        {0, 5, 1, 3, 0, 16, "units x W0 - base"},
        {0, 5, 0, 3, 0, 0, "scale 0"},
        {0, 5, -3, 3, 0, 48, "scale -3 triples"},
        {0, 5, 2, 3, 0, 8, "scale 2 halves"},
        {3, 26, 1, 3, 0, 0, "a raw -5 shows 0"},
        {2, 0, 1, 0, 10, 60, "others' losses x W1"},
        {7, 0, 1, 5, 10, 45, "others' losses x W1 - own x W0"},
    };
    for (const Case& c : cases) {
        level_settings = scoring(c.mode, c.base, c.scale, c.w0, c.w1);
        score_for_mode();
        EXPECT_EQ(score_value, c.want) << c.what;
    }
    level_settings = scoring(1, 0, 1, 0, 0);
    level_units_sent = 12;
    score_for_mode();
    EXPECT_EQ(score_value, 12);
    level_settings = scoring(8, 3, 1, 0, 0);
    thing_bonus_sunk_count = 10;
    score_for_mode();
    EXPECT_EQ(score_value, 7);
    level_units_sent = 0;
    thing_bonus_sunk_count = 0;
    for (PlayerStats& p : player_stats) p = PlayerStats{};
    game_team_unit_count = {0, 0, 0, 0};
}

TEST(Score, ModeSixCountsDamagedBuildingsOfNobodyLikeOthers) {
    IssueWorld world(20, 20);
    control_local_player = 0;
    for (PlayerStats& p : player_stats) p = PlayerStats{};
    level_settings = scoring(6, 0, 1, 0, 0);
    level_settings.put_i16(lsd::score_weight + 4, 2);
    level_settings.put_i16(lsd::score_weight + 6, 5);
    Building& mine = world.add_building(1, 1, 0, building_state_building);
    Building& nobody = world.add_building(6, 1, 4, building_state_building);
    Building& fine = world.add_building(11, 1, 1, building_state_building);
    mine.type = nobody.type = fine.type = 0;
    mine.health = nobody.health = building_damaged_threshold[0];
    fine.health = 100;
    player_stats[1].buildings_lost = 2;
    score_for_mode();
    EXPECT_EQ(score_other_count, 3);
    EXPECT_EQ(score_own_count, 1);
    EXPECT_EQ(score_value, 5 + 2 * 5 - 2);
    for (PlayerStats& p : player_stats) p = PlayerStats{};
}

TEST(Score, TheSetUpSetsOffEveryMineEvenTwoInARow) {
    IssueWorld world(16, 16);
    std::vector<MapFeature> features(6, MapFeature{level_free_marker, 0, 0, 0, 0, 0, -1, 4, -1, -1});
    feature_array = features.data();
    feature_capacity = 5;
    std::vector<Thing> things(41, Thing{});
    for (Thing& t : things) t.x = level_free_marker;
    thing_pool = things.data();
    thing_capacity = 40;
    level_settings = LevelSettings{};
    level_settings.bytes[lsd::challenge_blast_all] = 1;
    level_timed_mode = 1;
    feature_add(2, 2, 1, 0, 2, 1, -1, 4);
    feature_add(2, 6, 1, 0, 2, 1, -1, 4);
    feature_add(9, 9, 0, 0, 3, 1, -1, 4);
    feature_add(2, 10, 1, 0, 2, 1, -1, 4);
    score_challenge_setup();
    EXPECT_EQ(features[0].type, 3) << "every mine gone, the trap kept";
    EXPECT_EQ(features[1].cell_x, level_free_marker);
    EXPECT_EQ(score_briefing_pending, 1);
    EXPECT_EQ(game_running, 0);
    game_challenge_screens();
    EXPECT_EQ(score_briefing_pending, 0) << "headless: the briefing does not hold the clock for ever";
    level_timed_mode = 0;
    feature_array = nullptr;
    feature_capacity = 0;
}

TEST(Score, ModeTwoKeepsTenUnitsAndNeverReadsPastTheArray) {
    IssueWorld world(16, 16);
    level_settings = LevelSettings{};
    level_settings.bytes[lsd::game_mode] = 2;
    level_timed_mode = 1;
    control_local_player = 0;
    for (int i = 0; i < 8; ++i) world.add_unit(1, static_cast<std::int16_t>(i * 16), 0, 0);
    score_challenge_setup();
    int kept = 0;
    while (kept < 8 && unit_arrays[1][kept].x != level_free_marker) ++kept;
    EXPECT_EQ(kept, 8) << "fewer than ten: all stay";
    for (int i = 0; i < kept; ++i) EXPECT_EQ(unit_arrays[1][i].x % 16, 0);
    level_timed_mode = 0;
}

TEST(Score, TheModeEightShowerStartsOverTheChallengePoint) {
    IssueWorld world(32, 32);
    std::vector<Thing> things(41, Thing{});
    for (Thing& t : things) t.x = level_free_marker;
    thing_pool = things.data();
    thing_capacity = 40;
    level_settings = LevelSettings{};
    level_settings.bytes[lsd::game_mode] = 8;
    level_settings.put_i16(lsd::challenge_x, 10);
    level_settings.put_i16(lsd::challenge_y, 12);
    thing_bonus_sunk_count = 5;
    score_challenge_setup();
    int falling = 0;
    for (const Thing& t : things) falling += t.active && t.x != level_free_marker && t.type == 51 ? 1 : 0;
    EXPECT_EQ(falling, 20);
    EXPECT_EQ(thing_count_type51, 2000);
    EXPECT_EQ(thing_bonus_sunk_count, 0u);
    EXPECT_EQ(thing_shower_centre_51_x, 160 + 80);
    EXPECT_EQ(thing_shower_centre_51_y, 192 - 120);
    thing_count_type51 = 0;
}

}  // namespace
