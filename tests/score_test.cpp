/*
 * Checks how the score is worked out from a level's settings and the play counters, how the timed
 * challenges are set up, and how the summary and briefing present the result. The code under test
 * works on globals, so a test fills level_settings and the counters, calls a scoring function and
 * reads globals such as score_value back. The settings must be in place before the call, and
 * values left behind would reach later tests in the same process, which is why the tests end by
 * clearing many of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_clock.h"
#include "interface/control.h"
#include "interface/msg_text.h"
#include "platform/dd.h"
#include "support/issue_world.h"
#include "support/test_support.h"
#include "world/level.h"
#include "world/stats.h"
#include "things/thing_effect.h"
#include "world/feature.h"
#include "world/rand.h"
#include "world/score.h"
#include "world/session.h"

namespace {

// Builds the settings from a fresh value, so a test sees nothing of the level set up before it.
// The weights are 16-bit values side by side, hence the step of two bytes from W0 to W1; mode 6
// uses two more, at offsets 4 and 6.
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
    // Seven units for player 0, the local player. In mode 0 with W0 = 3 and base 5 they give 7 * 3
    // - 5 = 16, the figure the scale cases start from.
    game_team_unit_count = {7, 0, 0, 0};
    struct Case {
        std::uint8_t mode;
        std::int16_t base, scale, w0, w1;
        std::int32_t want;
        const char* what;
    };
    // The others lost 4 + 2 = 6 and the local player 3, all different, so a sum that takes in the
    // wrong player shows. Mode 2 gives 6 * 10 = 60, mode 7 gives 6 * 10 - 3 * 5 = 45.
    player_stats[1].total_losses = 4;
    player_stats[2].total_losses = 2;
    player_stats[0].total_losses = 3;
    // The scale acts after the base is taken off: a positive scale divides (16 / 2 = 8), a
    // negative one multiplies (16 * 3 = 48), and 0 gives 0 without a division. The floor shows in
    // mode 3, where 7 * 3 - 26 = -5 becomes 0.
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
    // Modes 1 and 8 read counters of their own and need no weight: 12 - 0 = 12 for the units sent,
    // then 10 - 3 = 7 for the sunk count, so the base still applies.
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
    // Mode 6 takes its weights from the third and fourth slots: 2 for the local player's count and
    // 5 for the others'. The first two stay 0, so reading the wrong pair would give 0.
    level_settings.put_i16(lsd::score_weight + 4, 2);
    level_settings.put_i16(lsd::score_weight + 6, 5);
    Building& mine = world.add_building(1, 1, 0, building_state_building);
    Building& nobody = world.add_building(6, 1, 4, building_state_building);
    Building& fine = world.add_building(11, 1, 1, building_state_building);
    mine.type = nobody.type = fine.type = 0;
    // Health exactly at the threshold must already count as damaged, so these two buildings sit on
    // the boundary while the third, at 100, stays out of both counts.
    mine.health = nobody.health = building_damaged_threshold[0];
    fine.health = 100;
    player_stats[1].buildings_lost = 2;
    score_for_mode();
    // One damaged building of owner 4 plus the two that player 1 lost: 1 + 2 = 3. Owner 4 is no
    // player, yet counts with the others.
    EXPECT_EQ(score_other_count, 3);
    EXPECT_EQ(score_own_count, 1);
    EXPECT_EQ(score_value, 5 + 2 * 5 - 2);
    for (PlayerStats& p : player_stats) p = PlayerStats{};
}

TEST(Score, TheSetUpSetsOffEveryMineEvenTwoInARow) {
    IssueWorld world(16, 16);
    // Slots start out free, and the vector is one longer than the capacity set below, so the last
    // slot is marked free as well.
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
    // The fifth argument is the type: 2 for the mines, 3 for the trap. Two mines come first, in
    // neighbouring slots, because removing one moves later features down; a loop that then stepped
    // on would skip the second.
    feature_add(2, 2, 1, 0, 2, 1, -1, 4);
    feature_add(2, 6, 1, 0, 2, 1, -1, 4);
    feature_add(9, 9, 0, 0, 3, 1, -1, 4);
    feature_add(2, 10, 1, 0, 2, 1, -1, 4);
    score_challenge_setup();
    // The trap was added third and is now in slot 0 with a free slot behind it, so all three mines
    // are gone and the list has closed up.
    EXPECT_EQ(features[0].type, 3) << "every mine gone, the trap kept";
    EXPECT_EQ(features[1].cell_x, level_free_marker);
    EXPECT_EQ(score_briefing_pending, 1);
    EXPECT_EQ(game_running, 0);
    // The screens read the click from the current control row. Without a button the pending flag
    // must survive the call, and the game stays stopped until the flag is cleared.
    control_current = &control_table[0];
    control_table[0].buttons = 0;
    game_challenge_screens();
    EXPECT_EQ(score_briefing_pending, 1) << "no click: the briefing stays";
    control_table[0].buttons = 1;
    game_challenge_screens();
    EXPECT_EQ(score_briefing_pending, 0) << "a click closes it";
    EXPECT_EQ(game_running, 1);
    control_table[0].buttons = 0;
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
    // The x positions are multiples of 16, so the check below can tell a unit that was placed here
    // from stray data copied in from beyond the eight.
    for (int i = 0; i < 8; ++i) world.add_unit(1, static_cast<std::int16_t>(i * 16), 0, 0);
    score_challenge_setup();
    // A free marker in x ends the list; the bound of 8 stops the count at the units that were
    // added.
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
    // The challenge point is given in cells of 16 pixels. The shower centre lies 80 right of it
    // and 120 above: 10 * 16 + 80 = 240 and 12 * 16 - 120 = 72.
    level_settings.put_i16(lsd::challenge_x, 10);
    level_settings.put_i16(lsd::challenge_y, 12);
    // A count left from earlier play; the set-up must bring it back to 0, since mode 8 scores from
    // it.
    thing_bonus_sunk_count = 5;
    score_challenge_setup();
    int falling = 0;
    // && binds tighter than ?:, so a slot adds 1 when all three conditions hold. The pool's 40
    // slots leave room for the 20 expected.
    for (const Thing& t : things) falling += t.active && t.x != level_free_marker && t.type == 51 ? 1 : 0;
    EXPECT_EQ(falling, 20);
    EXPECT_EQ(thing_count_type51, 2000);
    EXPECT_EQ(thing_bonus_sunk_count, 0u);
    EXPECT_EQ(thing_shower_centre_51_x, 160 + 80);
    EXPECT_EQ(thing_shower_centre_51_y, 192 - 120);
    thing_count_type51 = 0;
}

}  // namespace

namespace {

// The disc's message texts as the session's table.
struct DiscTexts {
    std::vector<std::uint8_t> rows =
        read_file(std::filesystem::path(POG_TEST_DATA_DIR) / "disc" / "PGLS" / "NEWMSG.PGL");
    // The rows member is read before this body runs. A failed restore leaves a table of no rows,
    // and the pointer is taken after the restore so that it fits the vector as it then stands.
    DiscTexts() {
        std::uint32_t n = 0;
        if (msg_text_table_restore(rows, &n)) n = 0;
        session_text_table = rows.data();
        session_text_rows = n;
    }
    // The session's pointer leads into this object's vector, so it is cleared before the vector is
    // freed. A DiscTexts must therefore outlive the calls that look up texts.
    ~DiscTexts() {
        session_text_table = nullptr;
        session_text_rows = 0;
    }
};

}  // namespace

TEST(ScoreSummary, TitleLinesAndRowsOfIcons) {
    IssueWorld world(16, 16);
    control_table[0].panel_mode = 0;  // the whole screen is free
    dd_display_mode = 2;
    dd_screen_width = 640;
    dd_screen_height = 480;
    view_area_height = 448;
    for (PlayerStats& p : player_stats) p = PlayerStats{};
    struct Case {
        std::int32_t score;
        std::int16_t title;
        std::vector<int> rows;  // icons per row
    };
    const Case cases[] = {
        {0, 286, {}},
        {1, 285, {1}},
        {18, 285, {18}},
        {40, 285, {18, 18, 4}},
        // Icons from y 288: ten rows fit above the view's bottom (448).
        {1000, 285, std::vector<int>(10, 18)},
    };
    // The layout takes the score from score_value, which the loop sets directly; score_for_mode is
    // not called until the last part.
    level_settings = scoring(0, 0, 1, 1, 0);
    for (const Case& c : cases) {
        score_value = c.score;
        const ScoreSummary s = score_summary_layout();
        EXPECT_EQ(s.title, c.title) << c.score;
        std::vector<int> rows;
        for (std::size_t i = 0; i < s.icons.size(); ++i) {
            const ScoreSummary::Icon& icon = s.icons[i];
            // Icons come as one flat list, so an index divisible by the row length opens a new
            // row: 40 icons give 18, 18 and 4.
            if (i % score_icons_per_row == 0) rows.push_back(0);
            ++rows.back();
            EXPECT_LE(icon.y + 16, 448);
            // A row's x positions run in steps of 16 from its own first icon, whatever that row's
            // start is.
            EXPECT_EQ(icon.x, s.icons[i - i % score_icons_per_row].x + static_cast<int>(i % score_icons_per_row) * 16);
        }
        EXPECT_EQ(rows, c.rows) << c.score;
        if (!s.icons.empty()) {
            // A full row is 18 * 16 = 288 wide and starts at (640 - 288) / 2 = 176; a single icon
            // starts at 312.
            const int shown = std::min(c.score, 18);
            EXPECT_EQ(s.icons[0].x, (640 - shown * 16) / 2) << "the first row centred";
            EXPECT_EQ(s.icons[0].y, s.lines[static_cast<std::size_t>(s.line_count - 1)].y + 64);
        }
    }
    // A raw -5 shows 0: title 286 and no icons; mode 0's lines and values.
    game_team_unit_count = {3, 0, 0, 0};
    level_settings = scoring(0, 8, 1, 1, 0);
    score_for_mode();
    EXPECT_EQ(score_value, 0);
    const ScoreSummary s = score_summary_layout();
    EXPECT_EQ(s.title, 286);
    EXPECT_TRUE(s.icons.empty());
    ASSERT_EQ(s.line_count, 3);
    EXPECT_EQ(s.lines[0].text, 275);
    EXPECT_EQ(s.lines[0].value, 3);
    EXPECT_EQ(s.lines[1].value, 8);
    EXPECT_EQ(s.lines[2].value, 0);
    EXPECT_EQ(s.title_y, 32);
    EXPECT_EQ(s.lines[0].y, 96);
    EXPECT_EQ(s.lines[2].y, 224);
    dd_display_mode = 1;
    EXPECT_EQ(score_summary_layout().lines[0].y, 48) << "halved on the small screen";
    dd_display_mode = 2;
    game_team_unit_count = {0, 0, 0, 0};
    score_value = 0;
}

TEST(ScoreBriefing, ObjectivesTakeTheBaseAndAPendingBriefingHoldsTheClock) {
    IssueWorld world(16, 16);
    DiscTexts texts;
    level_settings = scoring(0, 5, 1, 1, 0);
    // The base is set in two columns, which is why a one-digit 5 has two spaces before it.
    EXPECT_EQ(std::string(score_briefing_compose()),
              std::string(msg_text_of(256)) + "The first  5 of them score nothing.");
    level_settings = scoring(1, 0, 1, 1, 0);
    EXPECT_EQ(std::string(score_briefing_compose()),
              std::string(msg_text_of(258)) + msg_text_of(259) + msg_text_of(260));
    level_settings.bytes[lsd::game_mode] = 200;  // out of range: mode 0's lines
    // rfind with position 0 can match at the start alone, so this asks whether the text begins
    // with message 256.
    EXPECT_EQ(std::string(score_briefing_compose()).rfind(msg_text_of(256), 0), 0u);

    // Pending: the clock stands however long the player waits; a click starts it.
    level_settings = scoring(1, 0, 1, 1, 0);
    level_settings.put_u16(lsd::time_limit, 90);
    level_settings.bytes[lsd::challenge] = 1;
    level_timed_mode = 1;
    level_time_left = 90;
    score_time_up = 0;
    score_briefing_pending = 1;
    session_clock_second = 0;
    game_team_unit_count = {5, 0, 0, 0};
    level_player_present = {1, 1, 0, 0};
    // 600 steps of a sixth of a second make about 100 seconds, longer than the limit of 90, so a
    // running clock would have run out.
    for (int f = 0; f < 600; ++f) {
        session_frame_checks();
        host_clock_advance(1000000 / 6);
    }
    EXPECT_EQ(level_time_left, 90);
    control_table[0].buttons = 1;
    score_challenge_briefing();
    EXPECT_EQ(score_briefing_pending, 0);
    EXPECT_EQ(game_running, 1);
    EXPECT_EQ(view_scroll_enabled, 1);
    control_table[0].buttons = 0;
    // The last check comes before the last advance, so it sees 29 steps, about 4.8 seconds. That
    // crosses four or five whole seconds depending on where the clock stood, hence 86 or 85.
    for (int f = 0; f < 30; ++f) {
        session_frame_checks();
        host_clock_advance(1000000 / 6);
    }
    EXPECT_GE(level_time_left, 85);
    EXPECT_LE(level_time_left, 86);
    level_timed_mode = 0;
    level_time_left = 0;
    session_clock_second = 0;
    game_team_unit_count = {0, 0, 0, 0};
    level_player_present = {0, 0, 0, 0};
}
