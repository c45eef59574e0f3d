/*
 * Checks how units change state, move between the team arrays, give up their slots and choose
 * animation frames. Most tests place a unit with walker, make it unit_current, call a state
 * function that works on that global, and then read the record, the arrays or the world's things.
 * The transition matrix decides whether an entry succeeds, so the starting state matters as much
 * as the call. Tests that change unit_capacity set it back to 8 at their end. The matrix and frame
 * tests read tables only and need no world.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "creatures/lure.h"
#include "creatures/unit.h"
#include "creatures/unit_frames.h"
#include "creatures/unit_slots.h"
#include "creatures/unit_state.h"
#include "creatures/unit_walk.h"
#include "support/unit_world.h"
#include "world/rand.h"
#include "world/tick.h"

namespace {

// The matrix rows as the state machine's table gives them.
const char* const matrix_rows[51] = {
    "1-14, 17-22, 25, 28-36, 38-46, 48, 49",
    "0, 2-14, 17-22, 25, 28-36, 38-46, 48, 49",
    "0, 1, 3-22, 25, 28-36, 38-44, 46, 48, 49",
    "0-2, 4-14, 17-22, 25, 28-36, 38-46, 48-50",
    "43",
    "6, 29",
    "0-3, 29",
    "43",
    "43",
    "36, 43",
    "0-6, 8, 9, 28, 29, 36, 43, 49, 50",
    "7, 8, 11-14, 19-21, 23, 30, 35, 44, 49",
    "6-8, 11-14, 19-22, 29, 30, 35, 40, 44, 49",
    "6-8, 11-14, 19-22, 29, 30, 35, 40, 44, 49",
    "",
    "0-14, 16-22, 25, 36, 43",
    "0-15, 17-22, 25, 36, 43",
    "23, 36, 43",
    "23, 36, 43",
    "6, 29",
    "6, 29",
    "6, 29",
    "6, 29",
    "4, 8, 24, 36, 38, 43",
    "0-25, 28-36, 38, 43",
    "0-25, 28-36, 38, 43",
    "23",
    "47",
    "0-3, 5, 6, 22, 29, 30, 36, 37",
    "0-3, 30, 37, 40",
    "23, 38",
    "0-3, 6, 29, 30",
    "0-3, 6, 29, 30, 38",
    "0-3, 6, 29, 36, 38, 43",
    "0-3, 6, 29, 36, 38, 43",
    "0-3, 23",
    "",
    "",
    "43",
    "43",
    "0-3, 6, 29, 30, 49",
    "",
    "0-25, 28-36, 38-44",
    "",
    "6-8, 11-14, 19-22, 29, 30, 35, 40, 44, 49",
    "0-25, 28-36, 38-44",
    "4-25, 28-36, 38-44, 47",
    "0-25, 28-36, 38, 43",
    "5-8, 11-14, 19-21, 29-31, 35, 37, 40, 41, 44, 47-49",
    "4-25, 28, 30-36, 38-44, 47",
    "5, 22, 30, 36, 37",
};

// Turns a row such as "0-3, 29" into a mask with one bit per state, here bits 0 to 3 and 29. An
// empty row gives 0, a state that allows nothing.
std::uint64_t parse_row(const std::string& row) {
    std::uint64_t bits = 0;
    std::size_t i = 0;
    while (i < row.size()) {
        while (i < row.size() && (row[i] == ' ' || row[i] == ',')) ++i;
        // Separators at the end of a row leave nothing to read, and std::stoi would throw on an
        // empty string.
        if (i >= row.size()) break;
        std::size_t n = 0;
        // std::stoi stops at the first character that is no digit and reports how many it used. In
        // "17-22" it reads 17 and leaves i on the dash; the second read then skips the dash and
        // two digits.
        const int a = std::stoi(row.substr(i), &n);
        i += n;
        int b = a;
        if (i < row.size() && row[i] == '-') {
            b = std::stoi(row.substr(i + 1), &n);
            i += n + 1;
        }
        // The one must be 64 bits wide, because states go up to 50 and a 32-bit shift could not
        // reach them.
        for (int s = a; s <= b; ++s) bits |= std::uint64_t{1} << s;
    }
    return bits;
}

TEST(UnitMatrix, EveryRowAllowsExactlyTheStatesOfTheTable) {
    int allowed = 0;
    for (int s = 0; s < 51; ++s) {
        EXPECT_EQ(unit_state_transitions[static_cast<std::size_t>(s)], parse_row(matrix_rows[s])) << "row " << s;
        for (int t = 0; t < 51; ++t) allowed += unit_state_allowed(static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(t));
    }
    // The row comparison looks at the table alone. This total, out of 51 * 51 pairs, also holds
    // unit_state_allowed to it.
    EXPECT_EQ(allowed, 697);
    // Columns 26 and 27 are set directly, never through the matrix.
    for (int s = 0; s < 51; ++s) {
        EXPECT_FALSE(unit_state_allowed(static_cast<std::uint8_t>(s), 26));
        EXPECT_FALSE(unit_state_allowed(static_cast<std::uint8_t>(s), 27));
    }
    // Numbers outside the table are refused on either side. 200 modulo 64 is 8, which row 0
    // allows, so a shift that wrapped round would be caught here.
    EXPECT_FALSE(unit_state_allowed(51, 0));
    EXPECT_FALSE(unit_state_allowed(0, 200));
}

TEST_F(Units, ARefusedEntryChangesNothing) {
    UnitRecord& u = walker(0, 100, 100, 0);
    u.state = 14;  // a row that allows nothing
    u.frame = 123;
    u.anim_step = 9;
    unit_current = &u;
    // The whole record is kept for a byte comparison, so a refused entry that touched any field
    // would show.
    const UnitRecord before = u;
    EXPECT_FALSE(unit_enter_state(5, 153));
    unit_enter_drowning();
    unit_enter_falling();
    unit_set_class_2();
    EXPECT_EQ(std::memcmp(&before, &u, sizeof u), 0);
    // A successful drowning makes a splash thing, so a refused one must leave the pool empty too.
    for (const Thing& t : world.things()) EXPECT_EQ(t.active, 0);
}

TEST_F(Units, AnEntrySetsStateStepFacingAndFirstFrame) {
    struct Case {
        std::uint8_t state;
        std::int16_t step;
    };
    for (const Case c : {Case{15, 1}, Case{46, 0}, Case{48, 0}, Case{31, 1}}) {
        UnitRecord& u = walker(0, 100, 100, 2);
        // A facing other than 0 is set first so that the reset by the entry can be seen.
        u.facing = 3;
        unit_current = &u;
        ASSERT_TRUE(unit_enter_state(c.state, 0)) << int(c.state);
        EXPECT_EQ(u.state, c.state);
        EXPECT_EQ(u.anim_step, c.step);
        EXPECT_EQ(u.facing, 0);
        EXPECT_EQ(u.frame, unit_frame_first(c.state));
        unit_remove_current();
    }
}

TEST_F(Units, DrowningLinksItsSplashAndDeathCountsTheLoss) {
    UnitRecord& u = walker(1, 100, 100, 3);
    u.causer = 0;
    unit_current = &u;
    unit_enter_drowning();
    ASSERT_EQ(u.state, 5);
    EXPECT_EQ(u.frame, unit_frame_drown);
    // The low bits of link are an index into the things. The mask removes the flag bits, which
    // would otherwise push the index out of the pool.
    const Thing& splash = world.things()[u.link & unit_link_mask];
    EXPECT_EQ(splash.type, 16);
    EXPECT_EQ(splash.y, 107);
    unit_die();
    EXPECT_EQ(unit_dying, 1);
    // The loss is booked under the unit's own team 1, by its class 3 and then by the team that
    // caused it, 0.
    EXPECT_EQ(player_stats[1].losses[3][0], 1);
    EXPECT_EQ(player_stats[1].total_losses, 1);
}

TEST_F(Units, ClassChangesStartAWalkWithTheClassExtras) {
    UnitRecord& u = walker(0, 200, 200, 0);
    u.cooldown = 17;
    unit_current = &u;
    unit_set_class_2();
    EXPECT_EQ(u.class_byte, 0x42);
    EXPECT_EQ(u.state, 2);
    // The entry replaces the cooldown of 17 set above and does not keep or add to it.
    EXPECT_EQ(u.cooldown, 24);
    EXPECT_EQ(u.target_x, 0);
    unit_class_commands[3]();
    EXPECT_EQ(u.state, 3);
    EXPECT_GE(u.anim_step, 0);
    EXPECT_LT(u.anim_step, 50);
    // A class state may not re-enter itself: no new walk.
    const std::uint32_t seed = sim_rand_state;
    unit_set_class_3();
    EXPECT_EQ(sim_rand_state, seed);
    // Commands 4 to 13 must be callable and must leave the unit in class 3.
    for (int k = 4; k < 14; ++k) unit_class_commands[static_cast<std::size_t>(k)]();
    EXPECT_EQ(u.class_byte, 0x43);
}

TEST_F(Units, RunningNeedsAClassStateOnPlainGround) {
    UnitRecord& u = walker(0, 100, 100, 0);
    EXPECT_EQ(unit_start_running(&u, 1), 1);
    EXPECT_EQ(u.gait, 1);
    // The foot is 8 pixels right of and 15 below the unit's corner, so at (100, 100) it stands at
    // (108, 115), in cell (6, 7).
    world.map.at((100 + 8) / 16, (100 + 15) / 16) = 130;  // open ground: no run
    EXPECT_EQ(unit_check_running_ground(&u), 0);
    EXPECT_EQ(u.gait, unit_gait_walking);
    EXPECT_EQ(unit_start_running(&u, 1), 0);
    // Plain ground is put back so that state 23 alone explains the next refusal.
    world.map.fill(0);
    u.state = 23;
    EXPECT_EQ(unit_start_running(&u, 2), 0);
    UnitRecord& s = walker(0, 140, 100, 2);
    unit_current = &s;
    unit_start_running_cb();
    EXPECT_EQ(s.gait, unit_gait_walking);  // soldiers are not started
}

// ---------------------------------------------------------------- slots

TEST_F(Units, ReuseTakesAClassUnitOutsideTheViewFirst) {
    // Three slots for three walkers leave no free one, which the null unit_new confirms before a
    // slot is picked for reuse.
    unit_capacity = 3;
    unit_serial_next = 10;
    UnitRecord& a = walker(0, 100, 100, 0);  // in view, oldest
    a.serial = 0;
    UnitRecord& b = walker(0, 120, 100, 0);
    b.serial = 5;
    b.state = 23;  // outside but not in a class state
    b.x = 600;
    UnitRecord& c = walker(0, 600, 100, 1);  // outside, class state
    c.serial = 9;
    unit_alloc_array = unit_arrays[0];
    unit_find_free_slot();
    EXPECT_EQ(unit_new, nullptr);
    // c is the youngest, with age 10 - 9 = 1, yet it goes first: being out of view and in a class
    // state counts before age.
    EXPECT_EQ(unit_pick_slot_to_reuse(), &c);
    c.x = 100;
    // With c in view no unit meets both conditions, and the oldest, a with age 10, is taken, even
    // though b is out of view.
    EXPECT_EQ(unit_pick_slot_to_reuse(), &a);
    unit_capacity = 8;
}

TEST_F(Units, ReuseCountsAgeAcrossTheSerialWrapAndTiesKeepTheLowerIndex) {
    unit_capacity = 3;
    unit_reuse_view_set(0, 0, 2000, 2000);  // everything in view
    unit_serial_next = 5;                    // wrapped past 65535
    UnitRecord& a = walker(0, 100, 100, 0);
    a.serial = 2;
    UnitRecord& b = walker(0, 100, 100, 0);
    b.serial = 65534;  // older: age 7
    UnitRecord& c = walker(0, 100, 100, 0);
    c.serial = 65534;
    unit_alloc_array = unit_arrays[0];
    // Ages are taken modulo 65536: a is 5 - 2 = 3, while b and c are both 7. Choosing the smallest
    // serial would wrongly pick a.
    EXPECT_EQ(unit_pick_slot_to_reuse(), &b);
    b.serial = 65533;
    c.serial = 65533;
    EXPECT_EQ(unit_pick_slot_to_reuse(), &b);
    unit_capacity = 0;
    EXPECT_EQ(unit_pick_slot_to_reuse(), nullptr);
    unit_capacity = 8;
}

// ---------------------------------------------------------------- the team move

TEST_F(Units, ATeamMoveKeepsTheLinkedThingWithTheCopy) {
    UnitRecord& u = walker(0, 100, 100, 0);
    unit_current = &u;
    unit_enter_drowning();
    const std::uint16_t link = u.link;
    ASSERT_NE(link & unit_link_mask, thing_capacity);
    // A flag is set beside the index to show that the move carries the whole link and not just the
    // index.
    u.link = static_cast<std::uint16_t>(link | unit_pickup_pending);
    u.team = 1;
    unit_team_updating = 0;
    unit_current = &u;
    // The step sees that the record's team differs from the team being updated, copies the unit to
    // the new team's array and marks the old record as dying. Taking the old one out is a separate
    // call.
    unit_step();
    ASSERT_EQ(unit_dying, 1);
    unit_remove_current();
    const UnitRecord& moved = unit_arrays[1][0];
    EXPECT_EQ(moved.team, 1);
    EXPECT_EQ(moved.state, 5);
    EXPECT_EQ(moved.link, link | unit_pickup_pending);
    // The copy now holds the link, so removing the old record must not free the thing.
    EXPECT_EQ(world.things()[link & unit_link_mask].active, 1);
    EXPECT_EQ(unit_arrays[0][0].x, level_free_marker);
}

TEST_F(Units, ATeamWithoutAnArrayTakesNobody) {
    UnitRecord& u = walker(0, 100, 100, 0);
    u.state = 6;  // held: its handler does nothing
    u.team = 3;   // a team the two-player level has no player for
    unit_team_updating = 0;
    unit_current = &u;
    unit_step();
    EXPECT_EQ(unit_dying, 0);
    // A refused move puts the old team back, so the unit stays where it is and does not try again
    // each tick.
    EXPECT_EQ(u.team, 0);
    unit_capacity = 0;  // an array with no room and nobody to reuse
    u.team = 1;
    unit_step();
    EXPECT_EQ(u.team, 0);
    unit_capacity = 8;
}

TEST_F(Units, ThePassRemovesADyingUnitAndGoesOnWithTheNext) {
    UnitRecord& a = walker(0, 100, 100, 0);
    a.state = 36;  // blown up: dies at once
    a.anim_step = 1;
    UnitRecord& b = walker(0, 140, 100, 0);
    b.state = 6;
    b.serial = 77;
    level_player_count = 2;
    game_tick_units();
    // Removal closes the gap: b moves from slot 1 to slot 0 and the end marker follows it. The
    // pass must therefore look at the same slot again after a removal, or it would skip b.
    EXPECT_EQ(unit_arrays[0][0].serial, 77);
    EXPECT_EQ(unit_arrays[0][1].x, level_free_marker);
    EXPECT_EQ(game_team_unit_count[0], 1);
}

// ---------------------------------------------------------------- frames

TEST(UnitFrames, SequencesKeepTheirNamedFramesAndLengthsAndAvoidWalkingFrames) {
    for (std::uint8_t s = 0; s < 51; ++s)
        for (int v = 0; v < unit_seq_variants; ++v) {
            const int n = unit_frame_sequence_length(s, v);
            ASSERT_GE(n, 1);
            for (int i = 0; i < n; ++i) {
                const int f = unit_frame_at(s, v, i);
                EXPECT_LT(f, unit_sheet_frames);
                if (s >= 4) {
                    // The walking frames are 0 to 7, 20 to 27, 40 to 47 and 60 to 67. Frame 48
                    // passes, as 48 % 20 is 8. States 0 to 3 are the walking classes and are
                    // exempt.
                    EXPECT_FALSE(f % 20 < 8 && f < 80) << "state " << int(s) << " frame " << f;
                }
            }
            // An index at the length, far beyond it or below zero gives the end value, so a caller
            // may step past a sequence without checking its length.
            EXPECT_EQ(unit_frame_at(s, v, n), unit_frame_end);
            EXPECT_EQ(unit_frame_at(s, v, 5000), unit_frame_end);
            EXPECT_EQ(unit_frame_at(s, v, -1), unit_frame_end);
        }
    EXPECT_EQ(unit_frame_sequence_length(5, 0), 18);
    EXPECT_EQ(unit_frame_sequence_length(22, 0), 23);
    EXPECT_EQ(unit_frame_sequence_length(4, 0), 24);
    EXPECT_EQ(unit_frame_sequence_length(25, 0), 36);
    EXPECT_GE(unit_frame_sequence_length(30, 0), 16);
    EXPECT_GT(unit_frame_sequence_length(11, 0), 14);
    EXPECT_GT(unit_frame_sequence_length(35, 0), 12);
    int ground = 0;
    while (unit_frames_blasted_ground[static_cast<std::size_t>(ground)] != unit_frame_end) ++ground;
    EXPECT_EQ(ground, 24);
    auto holds = [](std::uint8_t s, int v, int frame) {
        for (int i = 0; i < unit_frame_sequence_length(s, v); ++i)
            if (unit_frame_at(s, v, i) == frame) return true;
        return false;
    };
    EXPECT_TRUE(holds(15, 0, 169));
    EXPECT_TRUE(holds(16, 0, 175));
    EXPECT_TRUE(holds(7, 0, 32));
    for (std::uint8_t s : {19, 20, 21})
        for (int v = 0; v < 2; ++v) EXPECT_TRUE(holds(s, v, 107) && holds(s, v, 111));
    EXPECT_EQ(unit_frame_first(22), 107);
    EXPECT_EQ(unit_frame_first(5), 48);
    bool levels = false;
    // Frame 205 must be followed at once by a different frame within the sequence. The bound i + 1
    // keeps the end value from counting as that frame.
    for (int i = 0; i + 1 < unit_frame_sequence_length(45, 0); ++i)
        levels = levels || (unit_frame_at(45, 0, i) == 205 && unit_frame_at(45, 0, i + 1) != 205);
    EXPECT_TRUE(levels);
}

}  // namespace
