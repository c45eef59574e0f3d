// Tooltips and the advisor: topping a tooltip up, a text posted to a hidden
// advisor, idle chatter, and who starts with the advisor on show.
#include <gtest/gtest.h>

#include "interface/advisor.h"
#include "interface/advisor_layout.h"
#include "interface/advisor_tick.h"
#include "interface/control.h"
#include "interface/msg.h"
#include "platform/rng.h"
#include "world/level.h"
#include "world/session.h"
#include "world/tick.h"
#include "support/test_support.h"

#include <filesystem>
#include <tuple>

namespace {

// Gives each test player 0 with known tooltip times, level 0 and a reset advisor, and puts the
// player's control entry back afterwards. A test that needs another level sets level_number and
// calls advisor_reset again, because the reset decides from the level whether the advisor starts
// on show.
class Advisor : public ::testing::Test {
protected:
    void SetUp() override {
        control_local_player = 0;
        control_cur_player = 0;
        control_current = &control_table[0];
        // Copied before the fields below are changed, so TearDown restores the entry as it was.
        saved_ = control_table[0];
        PlayerControl& c = control_table[0];
        c.tooltip_duration = 60;
        c.tooltip_top_up = 45;
        c.tooltip_top_up_half = 30;
        c.tooltip_text = c.tooltip_request = c.tooltip_time = 0;
        sim_step_due = 1;
        game_alt_mode = 0;
        level_timed_mode = 0;
        level_number = 0;
        // A fixed seed keeps the random draws the same from run to run.
        game_fx_seed = 33;
        advisor_reset();
    }
    void TearDown() override {
        control_table[0] = saved_;
        level_number = 0;
        advisor_reset();
    }
    PlayerControl saved_{};
};

}  // namespace

TEST_F(Advisor, TheSameTooltipIsToppedUpAndAnotherReplacesIt) {
    PlayerControl& c = control_table[0];
    struct Case {
        int time, want;
    };
    // The times lie around the two limits. 44 is just under 45 and gains 30, giving 74; 29 is just
    // under 30 and goes to the full duration of 60, where adding 30 would give 59; 50 is above
    // both and stays.
    for (const Case k : {Case{44, 74}, Case{29, 60}, Case{50, 50}}) {
        c.tooltip_text = 7;
        c.tooltip_time = static_cast<std::int16_t>(k.time);
        c.tooltip_request = 7;
        msg_tooltip_update();
        EXPECT_EQ(c.tooltip_time, k.want) << k.time;
        EXPECT_EQ(c.tooltip_request, 0);
    }
    // With the same text a time of 50 would stay; a different text takes over at once and starts
    // at the full 60.
    c.tooltip_time = 50;
    c.tooltip_request = 8;
    msg_tooltip_update();
    EXPECT_EQ(c.tooltip_text, 8);
    EXPECT_EQ(c.tooltip_time, 60);

    // It runs down while the advisor is hidden and goes at once while shown.
    advisor_state[0] = 0;
    msg_tooltip_countdown();
    EXPECT_EQ(c.tooltip_time, 59);
    advisor_state[0] = 10;
    msg_tooltip_countdown();
    EXPECT_EQ(c.tooltip_text, 0);
}

TEST_F(Advisor, ATextPostedToAHiddenAdvisorArrivesThenShowsTheBubble) {
    level_number = 5;
    advisor_reset();
    EXPECT_EQ(advisor_state[0], 0);  // level 5 starts hidden
    EXPECT_EQ(msg_enabled[0], 0);
    msg_post(61, 3, 0);
    advisor_tick();
    EXPECT_EQ(advisor_state[0], 1);
    int ticks = 0;
    // The limit of 40 ends the loop if the arrival never finishes; the count checked below then
    // fails.
    while (advisor_state[0] == 1 && ticks < 40) {
        EXPECT_EQ(advisor_bubble, 0);
        EXPECT_GE(msg_timer[0], 199);  // the text's time waits for the arrival
        advisor_tick();
        ++ticks;
    }
    // The loop sees 13 ticks, and the one that took up the post makes 14, the length of animation
    // 1 in the table of EveryAnimationEndsWhereItsRoleSays.
    EXPECT_EQ(ticks + 1, 14);  // the posting tick took the first step
    EXPECT_EQ(advisor_state[0], 10);
    // The bubble comes one tick after the arrival ends, and only then does the text's time run
    // down.
    advisor_tick();
    EXPECT_EQ(advisor_bubble, 61);
    EXPECT_EQ(advisor_state[0], 10);  // no gesture after the arrival
    EXPECT_LT(msg_timer[0], 199);
    EXPECT_EQ(msg_enabled[0], 1);
}

TEST_F(Advisor, AnIdleAdvisorSpeaksAfter300QuietTicks) {
    EXPECT_EQ(advisor_state[0], 10);  // levels 0..4: on show
    EXPECT_EQ(advisor_state[1], 0);
    // Short gestures come and go; the quiet ticks of the idle figure count.
    int before = 0, ticks = 0;
    // before holds the idle count from ahead of the latest tick, so on leaving the loop it is the
    // count that led to speech: 299, making the next quiet tick the 300th.
    while (msg_timer[0] == 0 && ticks < 3000) {
        before = advisor_idle[0];
        advisor_tick();
        ++ticks;
    }
    EXPECT_EQ(before, 299);
    EXPECT_EQ(msg_timer[0], 200);
    EXPECT_GE(msg_text[0], 428);
    EXPECT_LE(msg_text[0], 436);
    EXPECT_EQ(advisor_gesture[0], 5);
    // The gesture chosen with the text is only pending until this tick, which turns it into the
    // advisor's state and opens the bubble.
    advisor_tick();
    EXPECT_EQ(advisor_state[0], 5);
    EXPECT_EQ(advisor_bubble, msg_text[0]);

    // Off in the finale.
    game_alt_mode = 1;
    // An unchanged timer shows that the tick neither counts the text down nor posts a new one.
    const std::int16_t timer = msg_timer[0];
    advisor_tick();
    EXPECT_EQ(msg_timer[0], timer);
    game_alt_mode = 0;
}

TEST_F(Advisor, EveryAnimationEndsWhereItsRoleSays) {
    // Both tables are indexed by state. Animations 1 to 10 end in the idle state 10, and 11 ends
    // hidden in 0; state 0 has nothing to play and is skipped.
    const int ends[advisor_states] = {0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 0};
    const int lengths[advisor_states] = {0, 14, 12, 12, 7, 6, 4, 12, 12, 12, 1, 6};
    for (int s = 1; s < advisor_states; ++s) {
        advisor_state[0] = static_cast<std::uint8_t>(s);
        advisor_step[0] = 0;
        int n = 0;
        while (advisor_state[0] == s && advisor_step[0] < advisor_steps && n < 20) {
            advisor_anim_step();
            ++n;
            // State 10 leads back to itself, so a change of state would never end the loop; one
            // step is taken and its length counts as 1.
            if (s == 10) break;
        }
        EXPECT_EQ(n, lengths[s]) << s;
        EXPECT_EQ(advisor_state[0], ends[s]) << s;
    }
    EXPECT_EQ(advisor_anim[1][5].body, 2);
    EXPECT_EQ(advisor_anim[1][5].body_y, 40);
    EXPECT_EQ(advisor_anim[11][5].body_y, 40);
}

TEST(AdvisorLayoutFile, TheDiscsLayoutsLoadAndBadOnesAreRefused) {
    const std::filesystem::path pgls = std::filesystem::path(POG_TEST_DATA_DIR) / "disc" / "PGLS";
    for (const auto& [name, w, h] : {std::tuple{"ASIZE320.PGL", 320, 112}, std::tuple{"ASIZE640.PGL", 640, 224}}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = read_file(pgls / name);
        AdvisorLayout l{};
        std::string why;
        ASSERT_TRUE(advisor_read_layout(bytes, w, h, l, &why)) << why;
        EXPECT_GT(l.piece_w, 0);

        struct Case {
            const char* what;
            std::size_t offset;
            std::uint8_t value;
        };
        // Each case spoils one field of a good file. 0x7F in the upper byte of a 16-bit position
        // makes it at least 32512, far beyond a picture 640 wide.
        for (const Case c : {Case{"piece width 0", 48, 0}, Case{"body frame off the picture", 58 + 1, 0x7F},
                             Case{"prop off the picture", 106 + 5, 0x7F}}) {
            std::vector<std::uint8_t> bad = bytes;
            bad[c.offset] = c.value;
            // The piece width takes two bytes, so both must be 0 for the width to be 0.
            if (c.offset == 48) bad[49] = 0;
            AdvisorLayout kept{};
            // A marker value: finding 99 afterwards shows that a refused file leaves the caller's
            // layout untouched.
            kept.width = 99;
            EXPECT_FALSE(advisor_read_layout(bad, w, h, kept, &why)) << c.what;
            EXPECT_EQ(kept.width, 99) << c.what;
        }
        // A single byte too many is enough for refusal, even though the rest of the file is good.
        std::vector<std::uint8_t> longer = bytes;
        longer.push_back(0);
        EXPECT_FALSE(advisor_read_layout(longer, w, h, l, &why));
    }
}
