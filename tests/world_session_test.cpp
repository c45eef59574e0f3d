/*
 * Drives session_frame_checks one frame at a time against hand-set globals to pin down when a
 * level ends and how the challenge clock runs down, then runs level_start_world once over arrays
 * that the test owns. The Flow cases change the team counts, the clock or a request and count the
 * calls until one returns nonzero. Time moves only through host_clock_advance, so a case decides
 * exactly how many seconds a frame takes. The start test needs its pointers, settings and progress
 * row in place before its single call, and takes them out again afterwards.
 */
#include <gtest/gtest.h>

#include "creatures/research.h"
#include "creatures/unit.h"
#include "host/host_clock.h"
#include "interface/control.h"
#include "interface/panel.h"
#include "interface/progress.h"
#include "network/net.h"
#include "things/thing.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/score.h"
#include "world/frame.h"
#include "world/session.h"
#include "world/tick.h"
#if !POG_EDITION_SOLO
#include "network/cmd_issue.h"
#endif

namespace {

// What the cases write is global and outlives them, so SetUp puts it back before each one. The
// starting point is three teams in play out of three at the start, with no end pending and no
// challenge clock running.
struct Flow : ::testing::Test {
    void SetUp() override {
        level_settings = LevelSettings{};
        level_player_present = {1, 1, 1, 0};
        net_player_active = {1, 1, 1, 0};
        net_local_player = 0;
        level_teams_at_start = 3;
        game_team_unit_count = {5, 5, 5, 0};
        session_end_pending = 0;
        session_frontend_request = 0;
        level_timed_mode = 0;
        level_time_left = 0;
        score_time_up = 0;
        score_end_frames = 0;
        score_briefing_pending = 0;
        session_clock_second = 0;
        game_alt_mode = 0;
        host_clock_reset();
    }
    // Leaves only the first player active for whatever test runs next in the same program.
    void TearDown() override { net_player_active = {1, 0, 0, 0}; }

    // Frames until the checks end the level (limit when they never do).
    static int frames_to_end(int limit) {
        // The result is the number of calls that returned 0 before the one that ended the level: 0
        // means the first call ended it, and 99 means the hundredth did. A result equal to limit
        // means that none did.
        for (int f = 0; f < limit; ++f)
            if (session_frame_checks()) return f;
        return limit;
    }
};

}  // namespace

TEST_F(Flow, LevelEndsOnTheHundredthFrameAfterTheSecondToLastTeamLeaves) {
    EXPECT_EQ(frames_to_end(10), 10);  // three teams: nothing happens
    level_player_present[2] = 0;
    // Two teams are already fewer than the three at the start, so a fall alone is not enough to
    // begin the end delay.
    EXPECT_EQ(frames_to_end(10), 10);  // two teams are still in play
    level_player_present[1] = 0;       // emptied on frame F = 0 of the next count
    EXPECT_EQ(frames_to_end(500), 99);
}

TEST_F(Flow, EndDelayNeedsAFallBelowTheStartAndNeverEndsAChallenge) {
    level_player_present = {1, 0, 0, 0};
    net_player_active = {1, 0, 0, 0};
    level_teams_at_start = 1;  // a level that starts with one team
    // One team is left, but the level also began with one. Nothing has fallen below the start, so
    // the delay does not even become pending.
    EXPECT_EQ(frames_to_end(500), 500);
    EXPECT_EQ(session_end_pending, 0);

    // The same single team now counts as a fall from two to one, which sets session_end_pending.
    // The challenge flag still keeps the return value at 0.
    level_teams_at_start = 2;
    level_settings.put_u8(lsd::challenge, 1);
    EXPECT_EQ(frames_to_end(500), 500);  // the delay runs out but a challenge ends by its clock
    EXPECT_EQ(session_end_pending, 1);
    // A front-end request does end a challenge, and on the very next call, so no frames come
    // before it.
    session_frontend_request = 1;
    EXPECT_EQ(frames_to_end(5), 0);
}

TEST_F(Flow, ChallengeClockTakesAtMostOneSecondAFrame) {
    level_timed_mode = 1;
    level_time_left = 30;
    session_frame_checks();  // the first frame only reads the clock
    EXPECT_EQ(level_time_left, 30);
    // The two seconds beyond the first are dropped, not owed: the count goes from 30 to 29, and
    // the next call without any advance leaves it at 29.
    host_clock_advance(3'000'000);  // a frame that lasts three seconds
    session_frame_checks();
    EXPECT_EQ(level_time_left, 29);
    session_frame_checks();  // the next second counts from the end of that frame
    EXPECT_EQ(level_time_left, 29);
    host_clock_advance(1'000'000);
    session_frame_checks();
    EXPECT_EQ(level_time_left, 28);
    // The advance that follows is a full second, which would otherwise have taken the count from
    // 28 to 27.
    score_briefing_pending = 1;  // the clock stands while the briefing holds the level
    host_clock_advance(1'000'000);
    session_frame_checks();
    EXPECT_EQ(level_time_left, 28);
}

TEST_F(Flow, ClockRunsOutThenFiveFramesEndTheLevel) {
    level_timed_mode = 1;
    level_settings.put_u8(lsd::challenge, 1);
    level_time_left = 1;
    // Set to the present second so that the first call already sees a whole second pass. Otherwise
    // that call would only read the clock and the countdown would start a frame later.
    session_clock_second = static_cast<std::uint32_t>(host_time_seconds());
    host_clock_advance(1'000'000);
    // The call that takes the last second sets score_time_up but does not end the level itself.
    EXPECT_EQ(session_frame_checks(), 0);
    EXPECT_EQ(level_time_left, 0);
    EXPECT_EQ(score_time_up, 1);
    EXPECT_EQ(frames_to_end(20), 4);  // the fifth frame after the last second ends it
}

TEST_F(Flow, NoLocalUnitsCutTheChallengeToFiveSeconds) {
    level_timed_mode = 1;
    // The cut needs an empty local team, a mode other than 8 and more than five seconds left. 60
    // falls to 5, but 4 stays 4, so the cut can only shorten the time.
    const struct {
        std::int32_t local_units;
        std::uint8_t mode;
        std::uint16_t before, after;
    } cases[] = {{0, 0, 60, 5}, {3, 0, 60, 60}, {0, 8, 60, 60}, {0, 0, 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        game_team_unit_count[0] = c.local_units;
        level_settings.put_u8(lsd::game_mode, c.mode);
        level_time_left = c.before;
        // No second has passed since this value, so a change in level_time_left can come only from
        // the cut.
        session_clock_second = static_cast<std::uint32_t>(host_time_seconds());
        session_frame_checks();
        EXPECT_EQ(level_time_left, c.after);
    }
}

TEST(LevelStart, CarriesInUnitsAndInventionsAndResetsTheControlRowsAndThePause) {
    // Four rows for a unit_capacity of three: the last row is the end mark and must still be free
    // after the start.
    std::array<std::array<UnitRecord, 4>, 2> units{};
    for (auto& a : units)
        for (UnitRecord& u : a) u.x = level_free_marker;
    std::array<std::array<InventionSlot, 7>, 2> slots{};
    for (auto& team : slots)
        for (InventionSlot& s : team) s.kind = invention_kind_none;
    unit_arrays = {units[0].data(), units[1].data(), nullptr, nullptr};
    invention_slot_lists = {slots[0].data(), slots[1].data(), nullptr, nullptr};
    unit_capacity = 3;
    unit_serial_next = 7;
    level_player_count = 2;
    level_number = 4;
    level_settings = LevelSettings{};
    // The units are expected at 48, 80, which is cell 3, 5 times the 16 pixels of a cell.
    level_settings.put_i16(lsd::challenge_x, 3);
    level_settings.put_i16(lsd::challenge_y, 5);
    level_settings.put_i16(lsd::mine_x, -1);
    level_start_view_x = {16, 32, 48, 64};
    level_start_view_y = {1, 2, 3, 4};
    // The carried-in slot takes its progress of 400 and its charge per use of 3 from this
    // definition.
    invention_defs[9].research_target = 400;
    invention_defs[9].charge_per_use = 3;
    // The row is picked by level_number, which is 4 here.
    LevelProgress& row = progress_table[4];
    row.extra_units[1] = {1, 2, 0, 0};
    row.extra_class0[1] = 2;  // four units asked for, room for three
    row.inventions[0] = {9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Row 2 belongs to no team of this two-team level, yet its tool must come back as 13, since
    // the start resets all four rows.
    control_table[2].tool = 3;
    // A map wider than the overview window may be and lower than its least
    // height.
    const std::uint16_t saved_w = map_width, saved_h = map_height;
    map_width = 400;
    map_height = 10;
    sim_srand(1);
    // The last level ended paused, with the quit prompt up.
    game_paused_shown = 1;
    game_quit_prompt_open = 1;
#if !POG_EDITION_SOLO
    cmd_pause_holder = 1;
#endif

    level_start_world();

    EXPECT_EQ(game_paused_shown, 0);
    EXPECT_EQ(game_quit_prompt_open, 0);
#if !POG_EDITION_SOLO
    // 4 lies past the player numbers 0 to 3, so no player holds the pause.
    EXPECT_EQ(cmd_pause_holder, 4);
#endif

    EXPECT_EQ(units[0][0].x, level_free_marker);
    int classes[4] = {};
    for (int i = 0; i < 3; ++i) {
        const UnitRecord& u = units[1][static_cast<std::size_t>(i)];
        EXPECT_EQ(u.x, 48);
        EXPECT_EQ(u.y, 80);
        EXPECT_EQ(u.team, 1);
        EXPECT_EQ(u.serial, 7 + i);
        EXPECT_EQ(u.state, unit_class_of(u));
        EXPECT_EQ(u.health, 10);
        ++classes[unit_class_of(u)];
    }
    EXPECT_EQ(classes[0], 3);  // the class-0 units come first and fill the array
    EXPECT_EQ(units[1][3].x, level_free_marker);
    EXPECT_EQ(slots[0][0].kind, 9);
    EXPECT_EQ(slots[0][0].ready, 1);
    EXPECT_EQ(slots[0][0].charge, 16);
    EXPECT_EQ(slots[0][0].progress, 400);
    EXPECT_EQ(slots[0][0].charge_per_use, 3);
    EXPECT_EQ(slots[1][0].state, 0);
    for (int p = 0; p < 4; ++p) {
        const PlayerControl& c = control_table[static_cast<std::size_t>(p)];
        EXPECT_EQ(c.view_x, level_start_view_x[static_cast<std::size_t>(p)]);
        EXPECT_EQ(c.tool, 13);
        EXPECT_EQ(c.selected_slot, 6);
        EXPECT_EQ(c.tooltip_top_up, 45);
        EXPECT_EQ(c.inv_assign_kind, 0xFF);
        EXPECT_EQ(c.overview_active, 1);
        // The width of 400 is cut to 320, and the height of 10 is raised to 20.
        EXPECT_EQ(c.overview_w, 320);
        EXPECT_EQ(c.overview_h, 20);
    }
    map_width = saved_w;
    map_height = saved_h;
    EXPECT_EQ(control_current, &control_table[0]);

    // row refers to the shared table, and the pointers lead into local arrays that end with this
    // test, so both must be cleared for later tests.
    row = LevelProgress{};
    unit_arrays.fill(nullptr);
    invention_slot_lists.fill(nullptr);
}
