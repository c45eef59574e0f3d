/*
 * Drives units through their reaction states in a headless world and checks positions, frames,
 * health, sounds and the things left behind. A typical test takes a unit from walker(), puts it
 * into a state through enter(), overwrites the fields it wants to control, then calls tick() until
 * the state changes or the unit dies. The order matters, because entries write those same fields.
 * The code under test works on globals such as unit_current and unit_dying, so the helpers bind
 * the unit before stepping it. Tests that run several cases in one world remove the unit, and
 * where needed deactivate leftover things, between cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "creatures/building.h"
#include "creatures/lure.h"
#include "creatures/invention_use.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "creatures/unit_flight.h"
#include "creatures/unit_frames.h"
#include "creatures/unit_react.h"
#include "creatures/unit_state.h"
#include "host/host_sound.h"
#include "interface/advisor.h"
#include "interface/control.h"
#include "platform/data.h"
#include "platform/sfx.h"
#include "support/test_support.h"
#include "support/unit_world.h"
#include "things/thing.h"
#include "world/map.h"
#include "world/session.h"
#include "world/tick.h"
#include "world/terrain.h"
#include "world/weather.h"

namespace fs = std::filesystem;

namespace {

// The pogglets' world with the sound engine of the written disc, so that every
// sound a state starts is in the headless call log.
class Reactions : public Units {
protected:
    // The sound flags are reset before sound_start_afresh so that an earlier test's state cannot
    // keep sound off, and the assertion stops a run in which plays() would count nothing. The log
    // is cleared last, which keeps start-up calls out of the counts. A weather_countdown of -1 is
    // the resting value; the weather test sets 0 to bring a flight down.
    void SetUp() override {
        Units::SetUp();
        data_locate();
        sfx_unavailable = 0;
        sfx_enabled = 0;
        sfx_volume = sfx_volume_max;
        session_in_level = 0;
        control_local_player = 0;
        sound_start_afresh();
        ASSERT_EQ(sfx_unavailable, 0);
        host_sound_clear_calls();
        weather_countdown = -1;
        weather_intensity = 5;
    }
    // Sound is shut down while the base world still exists, and the base tear-down comes last.
    void TearDown() override {
        sfx_shutdown();
        // Later tests must not find the disc this one located.
        std::memset(data_main_folder, 0, sizeof data_main_folder);
        Units::TearDown();
    }
    // Times a sound was started since the last clear.
    static int plays(int id) {
        // A sound without a buffer has no id to search for, so it counts as not played.
        if (!sfx_table[id].buffer) return 0;
        // The trailing space is part of the match: without it buffer 1 would also count the lines
        // of buffer 12. The rfind call at position 0 is a starts-with test.
        const std::string prefix = "duplicate " + std::to_string(host_sound_buffer_id(sfx_table[id].buffer)) + " ";
        int n = 0;
        for (const std::string& c : host_sound_calls()) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    // Looks at the live channels, where plays() looks at the log. A sound that has started and
    // been stopped again counts in plays() but not here.
    static bool playing(int id) {
        for (const SoundChannel& c : sfx_channels)
            if (c.active && c.sound_id == id) return true;
        return false;
    }
    // One step of the unit's state; true when it died in it.
    static bool tick(UnitRecord& u) {
        // Short sounds are over by the next tick; loops play on.
        for (int c = 0; c < sfx_channel_count; ++c)
            if (sfx_channels[c].active && !sfx_channels[c].looping) sfx_stop_channel(static_cast<std::uint8_t>(c));
        // unit_step takes its unit from unit_current, so it is bound again on each tick; a test
        // can therefore alternate between two units without further care.
        unit_current = &u;
        unit_team_updating = u.team;
        unit_step();
        ++game_tick_count;
        // unit_dying is global and describes the unit stepped last, so it has to be read before
        // another unit is ticked.
        return unit_dying != 0;
    }
    // Steps until death or n ticks; the ticks taken (n + 1 when it lives).
    static int ticks_to_death(UnitRecord& u, int n) {
        for (int i = 1; i <= n; ++i)
            if (tick(u)) return i;
        return n + 1;
    }
    // The active flag is tested along with the type because clearing a thing in these tests resets
    // only that flag and leaves its old type in place.
    int active_things(int type) const {
        int n = 0;
        for (const Thing& t : world.things()) n += t.active && t.type == type;
        return n;
    }
    // Members are constructed before SetUp runs, so this working directory is already in force
    // when data_locate is called.
    ScopedCwd cwd{fs::path(POG_TEST_DATA_DIR) / "play"};
    ScopedPool pool;
};

// Leaves unit_current bound to u afterwards, which the unit_remove_current calls in some tests
// rely on.
void enter(UnitRecord& u, void (*op)()) {
    unit_current = &u;
    op();
}

// ---------------------------------------------------------------- entries

TEST_F(Reactions, ARefusedEntryChangesNothingAndPlaysNothing) {
    // The entries that take no argument. unit_enter_hopping needs one, so it is called separately
    // after the loop.
    void (*const ops[])() = {
        unit_enter_blasted,          unit_enter_drowning,        unit_enter_held,
        unit_enter_feature13_death,  unit_enter_area_trap_death, unit_enter_shot,
        unit_enter_stranded,         unit_enter_sprung,          unit_enter_flung_short,
        unit_enter_flung_medium,     unit_enter_feature4_death,  unit_enter_punching_left,
        unit_enter_punching_right,   unit_enter_punched_left,    unit_enter_punched_right,
        unit_enter_feature6_death,   unit_enter_feature7_death,  unit_enter_feature8_death,
        unit_enter_drowning_fall,    unit_enter_knocked_down,    unit_enter_at_wall,
        unit_enter_ordered_move,     unit_enter_carrying_invention, unit_enter_held_by_hand,
        unit_enter_falling,          unit_enter_sidestep_blocked, unit_enter_sidestep_right,
        unit_enter_sidestep_left,    unit_enter_teleporting,     unit_enter_blown_up,
        unit_enter_carried_off,      unit_enter_struck_down,     unit_enter_hit_by_thing,
        unit_enter_hopping_to,       unit_enter_absorbed,        unit_enter_healed,
        unit_enter_flung_far,        unit_enter_levelling,       unit_enter_resting,
        unit_enter_recovering,       unit_enter_launched,        unit_escape_or_die,
    };
    UnitRecord& u = walker(0, 100, 100, 0);
    u.state = 14;  // a row that allows nothing
    // Frame 123 and step 9 are recognisable leftovers: an entry that reset either one before
    // refusing would show up in the byte comparison below.
    u.frame = 123;
    u.anim_step = 9;
    const UnitRecord before = u;
    // The random state is compared too, since an entry that drew a number before refusing would
    // shift later draws in the simulation even with the unit untouched.
    const std::uint32_t seed = sim_rand_state;
    for (auto op : ops) enter(u, op);
    unit_current = &u;
    unit_enter_hopping(3);
    EXPECT_EQ(std::memcmp(&before, &u, sizeof u), 0);
    EXPECT_EQ(sim_rand_state, seed);
    for (const Thing& t : world.things()) EXPECT_EQ(t.active, 0);
    for (const std::string& c : host_sound_calls()) EXPECT_NE(c.rfind("duplicate", 0), 0u) << c;
}

// ---------------------------------------------------------------- states 4-27

TEST_F(Reactions, ABlastWithDelayTenStartsNineTicksAfterOneWithDelayOne) {
    // Runs one whole blast with the given delay and returns the tick on which sound 116 started,
    // or -1 if it did not start within 39 ticks. It clears up after itself so that the second run
    // can again expect exactly one thing of type 4.
    auto start_tick = [&](std::int16_t delay) {
        UnitRecord& u = walker(0, 100, 100, 0);
        enter(u, unit_enter_blasted);
        EXPECT_EQ(u.state, 4);
        EXPECT_EQ(u.frame, unit_frame_blasted);
        // Replaces the delay left by the entry, so the start tick depends on the argument alone.
        u.walk_countdown = delay;
        for (int i = 1; i < 40; ++i) {
            // With the log emptied before each tick, plays(116) tells whether the sound started on
            // this very tick.
            host_sound_clear_calls();
            tick(u);
            if (plays(116)) {
                EXPECT_EQ(u.anim_step, 1);
                EXPECT_TRUE(u.frame == unit_frame_blast_air || u.frame == unit_frame_blast_ground);
                const int d = ticks_to_death(u, 100);
                EXPECT_EQ(d, 24);  // the other 23 frames, then death
                EXPECT_EQ(active_things(4), 1);
                unit_remove_current();
                for (Thing& t : const_cast<std::vector<Thing>&>(world.things())) t.active = 0;
                return i;
            }
        }
        return -1;
    };
    const int one = start_tick(1);
    const int ten = start_tick(10);
    // A delay of 1 runs out on the first tick and a delay of 10 on the tenth, hence 10 - 1 = 9.
    EXPECT_EQ(one, 1);
    EXPECT_EQ(ten - one, 9);
}

TEST_F(Reactions, TheGroundBlastSinksOnPlainGroundAndTurnsToAirOffIt) {
    // Draw until the ground variant is taken.
    for (int seed = 1; seed < 40; ++seed) {
        // The variant is drawn at random when the blast starts. Reseeding with 1, 2, 3 and so on
        // makes the search repeatable.
        sim_srand(static_cast<std::uint32_t>(seed));
        UnitRecord& u = walker(0, 100, 100, 0);
        enter(u, unit_enter_blasted);
        u.walk_countdown = 1;
        tick(u);
        // A counter of 1 marks the ground variant. With the other variant the unit is removed and
        // the next seed is tried.
        if (u.counter != 1) {
            unit_remove_current();
            continue;
        }
        EXPECT_EQ(u.frame, unit_frame_blast_ground);
        // The unit sinks 3 pixels per tick: 100, 103, 106.
        EXPECT_EQ(u.y, 103);
        tick(u);
        EXPECT_EQ(u.frame, unit_frames_blasted_ground[1]);
        EXPECT_EQ(u.y, 106);
        // The tile is looked up 8 right of and 18 below the unit's position: (108 / 16, 124 / 16)
        // gives cell (6, 7). Only that cell needs to change for the unit to be off plain ground.
        world.map.at((100 + 8) / 16, (106 + 18) / 16) = 350;  // water below: the air variant
        tick(u);
        EXPECT_EQ(u.counter, 0);
        // Index 2 follows the ground frame of index 1, so the change of variant keeps the place in
        // the animation instead of restarting it.
        EXPECT_EQ(u.frame, unit_frame_at(4, 0, 2));
        return;
    }
    FAIL() << "no ground variant drawn";
}

TEST_F(Reactions, DrowningSoundsAtStepFiveAndStopsItsLoopAtDeath) {
    UnitRecord& u = walker(0, 100, 100, 0);
    enter(u, unit_enter_drowning);
    ASSERT_EQ(u.state, 5);
    EXPECT_EQ(plays(153), 1);
    // The low bits of link hold the index of the splash thing. It is noted now because the link is
    // cleared by the time the unit dies.
    const std::uint16_t splash = u.link & unit_link_mask;
    int sounded_at = -1;
    bool looped = false;
    for (int i = 0; i < 30 && !unit_dying; ++i) {
        tick(u);
        if (sounded_at < 0 && plays(117)) sounded_at = u.anim_step;
        // The loop is sampled only while the unit lives, as it has to be silent once the unit is
        // dead.
        if (!unit_dying) looped |= playing(117);
    }
    EXPECT_EQ(sounded_at, 5);
    EXPECT_TRUE(looped);
    EXPECT_EQ(unit_dying, 1);
    // thing_capacity in the masked bits means that the unit is linked to no thing.
    EXPECT_EQ(u.link & unit_link_mask, thing_capacity);  // the splash stays to play out
    EXPECT_EQ(world.things()[splash].active, 1);
    EXPECT_FALSE(playing(117));
}

// One row of the table below: how to enter the state, the state number expected, and what should
// be heard and left. A value of -1 in a sound or thing field means that nothing is checked for it.
struct DeathCase {
    void (*enter)();
    std::uint8_t state;
    int entry_sound;
    int end_sound;
    int thing;  // type left at the end, -1 none
};

TEST_F(Reactions, FeatureAndTrapDeathsPlayTheirSoundsAndLeaveTheirThings) {
    const DeathCase cases[] = {
        {unit_enter_feature13_death, 7, -1, 120, 2}, {unit_enter_area_trap_death, 8, 121, -1, 5},
        {unit_enter_feature4_death, 14, 125, -1, -1}, {unit_enter_feature6_death, 19, -1, 131, -1},
        {unit_enter_feature7_death, 20, -1, 132, -1}, {unit_enter_feature8_death, 21, -1, 133, -1},
        {unit_enter_drowning_fall, 22, 118, -1, 17},  {unit_enter_hit_by_thing, 39, -1, -1, -1},
    };
    for (const DeathCase& c : cases) {
        host_sound_clear_calls();
        UnitRecord& u = walker(0, 100, 100, 0);
        // States 19 to 21 take the depth they sink to from counter, so it is set before the entry;
        // starting at y 100, the unit must end at 111.
        u.counter = 111;
        enter(u, c.enter);
        ASSERT_EQ(u.state, c.state);
        if (c.entry_sound >= 0) { EXPECT_EQ(plays(c.entry_sound), 1) << int(c.state); }
        // The limit comes from the frame table, so it follows the sequence length. Two ticks are
        // allowed on top for starting and ending; a unit that survives returns 61.
        const int length = unit_frame_sequence_length(c.state, 0);
        EXPECT_LE(ticks_to_death(u, 60), length + 2) << int(c.state);
        if (c.end_sound >= 0) { EXPECT_EQ(plays(c.end_sound), 1) << int(c.state); }
        if (c.thing >= 0) { EXPECT_EQ(active_things(c.thing), 1) << int(c.state); }
        if (c.state == 7) { EXPECT_EQ(active_things(3), 1); }  // the flash at frame 32
        if (c.state >= 19 && c.state <= 21) { EXPECT_EQ(u.y, 111); }  // sunk to the feature's depth
        // Works on unit_current, which the last tick left bound to u. Removing the unit and its
        // things lets the next row count from an empty world.
        unit_remove_current();
        for (const Thing& t : world.things()) const_cast<Thing&>(t).active = 0;
    }
}

TEST_F(Reactions, AShotUnitLiesFiftyTicksAfterItsFrames) {
    UnitRecord& u = walker(0, 100, 100, 0);
    enter(u, unit_enter_shot);
    ASSERT_EQ(u.state, 9);
    EXPECT_EQ(plays(122), 1);
    // The sequence plays once, one frame per tick, and the unit then lies for 50 ticks before it
    // dies.
    const int frames = unit_frame_sequence_length(9, 0);
    EXPECT_EQ(ticks_to_death(u, 200), frames + 50);
}

// The punch takes 3 health, so the two starting values cover both outcomes: 2 becomes -1 and the
// unit dies after lying, 10 becomes 7 and it gets up through state 24.
TEST_F(Reactions, APunchedUnitLiesAHundredTicksThenDiesOrGetsUp) {
    for (const std::int8_t health : {std::int8_t{2}, std::int8_t{10}}) {
        host_sound_clear_calls();
        UnitRecord& u = walker(1, 100, 100, 0);
        u.health = health;
        enter(u, unit_enter_punched_left);
        ASSERT_EQ(u.state, 17);
        EXPECT_EQ(u.health, health - 3);
        int t = 0;
        while (u.state == 17 && t < 50) tick(u), ++t;
        ASSERT_EQ(u.state, 23);
        EXPECT_EQ(u.gait, 1);
        // Ticks 1 to 99 in state 23 must change nothing, whatever the health. The hundredth, taken
        // after the loop, decides between death and getting up.
        for (int i = 1; i < 100; ++i) {
            ASSERT_FALSE(tick(u)) << i;
            ASSERT_EQ(u.state, 23);
        }
        const bool died = tick(u);
        if (health == 2) {
            EXPECT_TRUE(died);
        } else {
            EXPECT_FALSE(died);
            EXPECT_EQ(u.state, 24);
            EXPECT_EQ(plays(134), 1);
            // The getting-up frames are chosen by the side the unit fell to, here gait 1, and it
            // then walks off facing that side.
            EXPECT_EQ(u.frame, unit_frame_first(24, unit_side_variant(1)));
            while (u.state == 24) tick(u);
            EXPECT_EQ(u.state, 0);
            EXPECT_EQ(u.facing, 1);
            EXPECT_EQ(u.frame, unit_frames_standing[1]);
        }
        unit_current = &u;
        unit_remove_current();
    }
}

TEST_F(Reactions, AUnitKnockedDownOnABuildingDiesAtOnce) {
    world.add_building(6, 6, 0, building_state_building);
    UnitRecord& u = walker(0, 6 * 16 + 8, 6 * 16 + 8, 0);
    // State 17 is the one a punched unit passes through before 23, so the entry is made from the
    // state that leads there in play.
    u.state = 17;
    enter(u, unit_enter_knocked_down);
    ASSERT_EQ(u.state, 23);
    EXPECT_TRUE(tick(u));
}

TEST_F(Reactions, APunchLandsAtItsContactFrameOnTheUnitBeside) {
    UnitRecord& s = walker(0, 100, 100, 2);
    // The victim stands 8 pixels to the left and 1 below, close enough for a left punch to reach.
    UnitRecord& v = walker(1, 92, 101, 0);
    enter(s, unit_enter_punching_left);
    ASSERT_EQ(s.state, 15);
    for (int i = 0; i < 20 && s.state == 15; ++i) {
        tick(s);
        // The loop leaves on the contact frame, so the checks on the victim below describe that
        // tick and not a later one.
        if (s.frame == unit_frame_punch_left_contact) break;
    }
    EXPECT_EQ(v.state, 17);
    EXPECT_EQ(v.causer, 0);
    EXPECT_EQ(v.health, 7);
    EXPECT_EQ(plays(130), 1);
    while (s.state == 15) tick(s);
    // After the punch the unit goes back to the walk it started with, state 2, while its facing
    // stays 3, the side it struck towards.
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.frame, 7);
    EXPECT_EQ(s.facing, 3);
}

TEST_F(Reactions, AStrandedUnitWithNoWayOutStaysStranded) {
    // A shore cell with water on every side has no exit.
    for (int y = 4; y < 9; ++y)
        for (int x = 4; x < 9; ++x) world.map.at(x, y) = 350;
    // Shore tiles start at 40, one per row of terrain_shore_rows, so row i is tile 40 + i. The
    // search takes the first row whose four exits are all closed.
    int code = -1;
    for (int i = 0; i < terrain_shore_count && code < 0; ++i) {
        const auto& e = terrain_shore_rows[static_cast<std::size_t>(i)].exits;
        if (!e[0] && !e[1] && !e[2] && !e[3]) code = 40 + i;
    }
    if (code < 0) GTEST_SKIP() << "every shore has a way out";
    world.map.at(6, 6) = static_cast<std::uint16_t>(code);
    // The position puts the tested point inside the shore cell: (96 + 8) / 16 = 6 and (89 + 18) /
    // 16 = 6.
    UnitRecord& u = walker(0, 6 * 16, 6 * 16 - 7, 0);
    enter(u, unit_enter_stranded);
    ASSERT_EQ(u.state, 10);
    for (int i = 0; i < 100; ++i) tick(u);
    EXPECT_EQ(u.state, 10);
    EXPECT_LT(u.facing, 4);
    // On plain ground it walks off.
    world.map.fill(0);
    for (int i = 0; i < 20 && u.state == 10; ++i) tick(u);
    EXPECT_EQ(u.state, 0);
}

TEST_F(Reactions, ASprungUnitMovesAlongItsSideAndLands) {
    UnitRecord& u = walker(0, 200, 150, 0);
    enter(u, unit_enter_sprung);
    ASSERT_EQ(u.state, 11);
    EXPECT_EQ(plays(124), 1);
    EXPECT_EQ(u.health, 5);
    // The direction is picked on entry and kept in gait. Reading it back lets the expectations
    // below hold for whichever side came up.
    const std::uint8_t side = u.gait;
    // The entry has already applied the first vertical step, so it is taken off to get the ground
    // line. The later check against ey thus also demands that the rises and falls in
    // unit_sprung_dy cancel out over the whole jump.
    const int x0 = u.x, y0 = u.y - unit_sprung_dy[0];
    for (int i = 0; i < 16; ++i) tick(u);
    int moved = -unit_sprung_dx[0];  // the first frame is shown on entry
    for (int d : unit_sprung_dx) moved += d;
    // Sides 1 and 3 move right and left, sides 2 and 0 down and up, so just one axis gets the
    // distance and the other must come out as 0.
    const int ex = side == 1 ? moved : side == 3 ? -moved : 0;
    const int ey = side == 2 ? moved : side == 0 ? -moved : 0;
    EXPECT_EQ(u.x - x0, ex);
    EXPECT_EQ(u.y - y0, ey);
    tick(u);  // the end: a landing on plain ground
    EXPECT_EQ(u.state, 49);
    while (u.state == 49) tick(u);
    EXPECT_EQ(u.state, 23);  // hurt: it lies, then gets up
}

TEST_F(Reactions, FlungUnitsFlyTheirArcAndLand) {
    UnitRecord& u = walker(0, 200, 150, 0);
    enter(u, unit_enter_flung_short);
    ASSERT_EQ(u.state, 12);
    EXPECT_EQ(u.health, 7);
    // The landing point is chosen on entry, at least 20 pixels away on both axes, and kept here
    // for comparison after the flight.
    const int tx = u.target_x, ty = u.target_y;
    EXPECT_GE(std::abs(tx - 200), 20);
    EXPECT_GE(std::abs(ty - 150), 20);
    int top = 0;
    for (int i = 0; i < 60 && u.state == 12; ++i) {
        tick(u);
        top = std::max<int>(top, u.altitude);
    }
    EXPECT_EQ(plays(127), 1);
    EXPECT_EQ(u.state, 49);
    EXPECT_EQ(u.x, tx);
    EXPECT_EQ(u.y, ty);
    // The flight starts at altitude 16 and the arc adds more than 20 and at most 32, so the peak
    // lies between 37 and 48.
    EXPECT_GT(top, 16 + 20);
    EXPECT_LE(top, 16 + 32);
    UnitRecord& f = walker(0, 200, 150, 0);
    f.facing = 2;
    enter(f, unit_enter_flung_far);
    // The far throw costs 11 health, 10 - 11 = -1, so this unit lands, lies for 100 ticks and
    // dies, unlike the short throw, which costs 3.
    EXPECT_EQ(f.health, -1);
    EXPECT_EQ(f.gait, 2);
    EXPECT_EQ(plays(129), 1);
    for (int i = 0; i < 80 && f.state == 44; ++i) tick(f);
    EXPECT_EQ(f.state, 49);
    for (int i = 0; i < 20 && f.state == 49; ++i) tick(f);
    EXPECT_EQ(f.state, 23);
    EXPECT_EQ(ticks_to_death(f, 200), 100);
}

TEST_F(Reactions, NoUnitEntersTheWallWhileThePoolIsFull) {
    for (const Thing& t : world.things()) {
        Thing& w = const_cast<Thing&>(t);
        w.active = 1;
        w.type = 1;
        w.x = 0;
    }
    // The loop also filled the entry at index thing_capacity, which lies past the ordinary ones.
    // It is made inactive and marked again, so that the pool below it is what looks full.
    const_cast<Thing&>(world.things()[thing_capacity]).x = level_free_marker;
    const_cast<Thing&>(world.things()[thing_capacity]).active = 0;
    UnitRecord& u = walker(0, 100, 100, 0);
    const UnitRecord before = u;
    enter(u, unit_enter_at_wall);
    // The whole record is compared: the refusal has to come before the state, frame or any other
    // field is written.
    EXPECT_EQ(std::memcmp(&before, &u, sizeof u), 0);
}

TEST_F(Reactions, AtAWallDustRisesUntilTheSequenceEnds) {
    UnitRecord& u = walker(0, 100, 100, 0);
    enter(u, unit_enter_at_wall);
    ASSERT_EQ(u.state, 25);
    EXPECT_EQ(u.frame, unit_frame_wall);
    // Drops whatever the entry itself created, so the thing of type 30 counted below comes from
    // the first tick.
    for (Thing& t : const_cast<std::vector<Thing>&>(world.things())) t.active = 0;
    tick(u);
    EXPECT_EQ(plays(135), 1);
    EXPECT_EQ(active_things(30), 1);
    int n = 1;
    while (u.state == 25 && n < 100) {
        // Emptying the pool before each tick keeps the dust from piling up during the long
        // sequence.
        for (Thing& t : const_cast<std::vector<Thing>&>(world.things())) t.active = 0;
        tick(u), ++n;
    }
    // The count includes the tick taken before the loop, so the state lasts 36 ticks in total.
    EXPECT_EQ(n, 36);
    EXPECT_EQ(u.state, 0);
}

TEST_F(Reactions, AThrownOutUnitDiesAndALeavingOneWalksOn) {
    for (const std::uint8_t side : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
        UnitRecord& t = walker(0, 100, 100, 0);
        t.health = 2;
        t.gait = side;
        // Both entries tested here act on unit_new, not on unit_current, so enter() cannot be used
        // for them.
        unit_new = &t;
        unit_enter_thrown_out();
        EXPECT_EQ(t.state, 26);
        const int x0 = t.x;
        int n = 0;
        while (t.state == 26 && n < 50) tick(t), ++n;
        EXPECT_EQ(t.state, 23);
        EXPECT_EQ(t.health, -1);
        // A sideways throw leaves the unit lying with its side mirrored, 1 to 3 and 3 to 1; side 2
        // stays 2.
        EXPECT_EQ(t.gait, side == 3 ? 1 : side == 1 ? 3 : 2);
        if (side == 1) { EXPECT_GT(t.x, x0); }
        if (side == 3) { EXPECT_LT(t.x, x0); }
        EXPECT_EQ(ticks_to_death(t, 200), 100);
        unit_current = &t;
        unit_remove_current();

        UnitRecord& l = walker(0, 100, 100, 0);
        l.health = 10;
        l.gait = side;
        unit_new = &l;
        unit_enter_leaving();
        // Cleared after the entry, so the single start of sound 148 is one that happened while the
        // unit was walking out.
        host_sound_clear_calls();
        n = 0;
        while (l.state == 27 && n < 50) tick(l), ++n;
        EXPECT_EQ(l.state, 47);
        EXPECT_EQ(plays(148), 1);
        while (l.state == 47 && n < 100) tick(l), ++n;
        EXPECT_EQ(l.state, 0);
        EXPECT_EQ(l.facing, side);
        unit_current = &l;
        unit_remove_current();
    }
    // Leaves no pointer to a removed unit behind for later tests.
    unit_new = nullptr;
}

// ---------------------------------------------------------------- states 28-50

TEST_F(Reactions, AnOrderedFlightRisesUnderItsTeamsRowThenFliesToItsTarget) {
    // Team 1's orders allow the rectangle (0, 0) to (400, 300) and put its pointer at (300, 100),
    // to the right of the unit.
    control_table[1] = PlayerControl{};
    control_table[1].order_x1 = 0;
    control_table[1].order_y1 = 0;
    control_table[1].order_x2 = 400;
    control_table[1].order_y2 = 300;
    control_table[1].map_x = 300;
    control_table[1].map_y = 100;
    // What the orders of team 1 told every machine (the network edition's world
    // reads this copy, the single-player edition's the row).
    control_world[1] = {300, 100, 0, 0, 400, 300};
    control_current = &control_table[0];  // the local row must not steer team 1
    UnitRecord& u = walker(1, 100, 200, 0);
    enter(u, unit_enter_ordered_move);
    ASSERT_EQ(u.state, 28);
    EXPECT_EQ(plays(138), 1);
    // A target of -1 means that none has been chosen yet; it is picked during the climb.
    EXPECT_EQ(u.target_x, -1);
    EXPECT_EQ(u.altitude, 16);
    // The unit rises one pixel per tick, from altitude 16 to 32, and y falls by the same 16, since
    // height is drawn as a smaller y.
    for (int i = 0; i < 16; ++i) tick(u);
    EXPECT_EQ(u.altitude, 32);
    EXPECT_EQ(u.target_y, 0);
    EXPECT_EQ(u.y, 200 - 16);
    // The flying frames face the team's pointer (right).
    EXPECT_NE(std::find(unit_frames_flying[1].begin(), unit_frames_flying[1].end(), u.frame),
              unit_frames_flying[1].end());
    // A far target: the flight climbs, never above 58.
    u.target_x = 420;
    u.target_y = 184;
    // Starting again from x 100 makes a flight of 320 pixels, long enough to climb to the ceiling
    // and stay there.
    u.x = 100;
    int top = 0;
    for (int i = 0; i < 60; ++i) {
        tick(u);
        top = std::max<int>(top, u.altitude);
    }
    EXPECT_EQ(top, unit_fly_ceiling);
    // It comes down near the target and arrives on it.
    int n = 0;
    while (u.state == 28 && n < 400) tick(u), ++n;
    EXPECT_EQ(u.state, 0);
    EXPECT_EQ(u.x, 420);
    EXPECT_EQ(u.y, 184);
}

TEST_F(Reactions, TheTwentiethDiversionEmptiesALureAndTheNextUnitReturnsKind47) {
    // The lure belongs to thing 2, which is filled in below and entered as the lure thing of team
    // 0. Both have to agree for the emptied lure to find its owner.
    LurePoint* lure = lure_add(2, 300, 100, 4, 0);
    ASSERT_NE(lure, nullptr);
    ASSERT_EQ(lure->charges, 20);
    Thing& owner_thing = const_cast<Thing&>(world.things()[2]);
    owner_thing = Thing{};
    owner_thing.active = 1;
    owner_thing.type = 57;
    owner_thing.owner = 0;
    owner_thing.x = 300;
    owner_thing.heading = 100;
    level_team_lure_things = {2, -1, -1, -1};
    invention_reset_all();
    invention_defs[47].initial_stock = 3;
    invention_listed[0][47] = 0;
    // Kind 47 starts unlisted. The count is kept so that the return can be recognised as exactly
    // one added entry.
    const std::uint8_t count = invention_listed_count[0];
    for (int k = 0; k < 20; ++k) {
        UnitRecord& u = walker(0, 280, 120, 0);
        enter(u, unit_enter_ordered_move);
        // A destination away from the lure, written after the entry has set its own, so that a
        // change to (300, 162) can only come from the diversion.
        u.target_x = 50;
        u.target_y = 60;
        tick(u);
        EXPECT_EQ(u.target_x, 300) << k;
        EXPECT_EQ(u.target_y, 162) << k;
        // The twentieth unit skips the second tick, so the lure can be seen with 0 charges and
        // still active before a further unit's tick retires it.
        if (k < 19) tick(u);  // already diverted: no charge
        unit_current = &u;
        unit_remove_current();
    }
    EXPECT_EQ(lure->charges, 0);
    EXPECT_EQ(lure->active, 1);
    UnitRecord& u = walker(0, 280, 120, 0);
    enter(u, unit_enter_ordered_move);
    u.target_x = 50;
    u.target_y = 60;
    tick(u);
    // The 21st unit keeps its own target: finding the lure empty, its tick retires the lure and
    // puts kind 47 back in the team's list with its initial stock of 3.
    EXPECT_EQ(u.target_x, 50);
    EXPECT_EQ(lure->active, 0);
    EXPECT_EQ(invention_listed[0][47], 1);
    EXPECT_EQ(invention_stock[0][47], 3);
    EXPECT_EQ(invention_listed_count[0], count + 1);
    EXPECT_EQ(owner_thing.frame, 108);
    level_team_lure_things = {-1, -1, -1, -1};
}

// A placement check that refuses every spot.
void refuse_check() { invention_check_ok = 0; }
UnitRecord* effect_saw = nullptr;
std::uint8_t effect_team = 9;
// Records who the effect was called for, then clears unit_current. The carrying code therefore has
// to hold on to its own unit across the call in order to let it die afterwards.
void effect_rebinding(std::uint8_t team) {
    effect_saw = unit_current;
    effect_team = team;
    unit_current = nullptr;  // an effect may act on other units
}

TEST_F(Reactions, ACarrierUsesItsInventionOrWalksOnWithoutItsThing) {
    invention_reset_all();
    // Kind 31 is put in placement class 1, so the check that decides about it is slot 1, which the
    // loop swaps between none (placement passes) and refuse_check.
    invention_defs[31].placement_class = 1;
    const InventionEffect saved_effect = invention_effects[31];
    for (const bool passes : {false, true}) {
        invention_placement_checks[1] = passes ? nullptr : refuse_check;
        invention_effects[31] = effect_rebinding;
        effect_saw = nullptr;
        UnitRecord& u = walker(1, 100, 100, 3);
        enter(u, unit_enter_carrying_invention);
        ASSERT_EQ(u.state, 50);
        // In state 50 cooldown holds the kind of invention carried, so it has to be set after the
        // entry and before the first tick.
        u.cooldown = 31;
        Thing& carried = const_cast<Thing&>(world.things()[3]);
        carried = Thing{};
        carried.active = 1;
        u.link = 3;
        invention_pending_31[1] = 1;
        u.target_x = 130;
        u.target_y = 100;
        int n = 0;
        while (u.state == 50 && !unit_dying && n < 200) tick(u), ++n;
        // The carried thing disappears on both paths, whether the invention was used or refused.
        EXPECT_EQ(carried.active, 0);
        EXPECT_EQ(unit_carry_flag[1], 1);
        if (passes) {
            EXPECT_EQ(unit_dying, 1);
            EXPECT_EQ(effect_saw, &u);
            EXPECT_EQ(effect_team, 1);
            EXPECT_EQ(invention_use_x, 130);
        } else {
            // After a refusal the carrier lives on in its earlier walk, state 3; the pending flag
            // is released so the kind can be sent again, and the team gets a message.
            EXPECT_EQ(unit_dying, 0);
            EXPECT_EQ(u.state, 3);
            EXPECT_EQ(invention_pending_31[1], 0);
            EXPECT_EQ(msg_timer[1], 1);
            EXPECT_EQ(control_table[1].tooltip_time, 1);
        }
        unit_current = &u;
        unit_remove_current();
    }
    // The check and effect tables are global, so the real entries go back in for the tests that
    // follow.
    invention_placement_checks[1] = invention_check_open_area;
    invention_effects[31] = saved_effect;
    invention_reset_all();
}

TEST_F(Reactions, ACarrierLostInFlightClearsItsPendingFlag) {
    UnitRecord& u = walker(0, 100, 100, 3);
    enter(u, unit_enter_carrying_invention);
    // Kind 37 is tracked by invention_pending_36_38 and kind 31 by a flag of its own. The two
    // halves also lose the carrier differently: through another state's entry, and through
    // unit_die directly.
    u.cooldown = 37;
    invention_pending_36_38[0] = 1;
    enter(u, unit_enter_carried_off);
    EXPECT_EQ(u.state, 37);
    EXPECT_EQ(invention_pending_36_38[0], 0);
    UnitRecord& v = walker(0, 140, 100, 3);
    enter(v, unit_enter_carrying_invention);
    v.cooldown = 31;
    invention_pending_31[0] = 1;
    unit_current = &v;
    unit_die();
    EXPECT_EQ(invention_pending_31[0], 0);
}

TEST_F(Reactions, AFlightEndingInWaterDrownsAfterAFallOnlyFromHighUp) {
    // 16 is the altitude a flight starts with, so from there the unit drowns at once in state 5;
    // from 40 it first goes through the drowning fall, state 22.
    for (const std::int8_t altitude : {std::int8_t{40}, std::int8_t{16}}) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) world.map.at(x, y) = 350;
        UnitRecord& u = walker(0, 100, 100, 0);
        enter(u, unit_enter_ordered_move);
        u.altitude = altitude;
        u.target_x = 100;
        u.target_y = 100;
        unit_current = &u;
        // Called without a tick, so unit_current has to be bound by hand just before.
        unit_arrive();
        EXPECT_EQ(u.state, altitude > 16 ? 22 : 5);
        EXPECT_EQ(u.causer, 0);
        unit_remove_current();
        world.map.fill(0);
    }
}

TEST_F(Reactions, StrongWeatherBringsAFlightDown) {
    UnitRecord& u = walker(0, 100, 100, 0);
    enter(u, unit_enter_ordered_move);
    u.target_x = 600;
    // The target is 500 pixels away, too far to be reached in the few ticks measured, so only the
    // weather can end the flight.
    u.target_y = 100;
    u.altitude = 20;
    weather_countdown = 0;
    weather_intensity = 12;
    weather_strike_left = 0;
    weather_strike_right = 480;
    weather_strike_top = 0;
    weather_strike_bottom = 320;
    int n = 0;
    while (u.state == 28 && n < 20) tick(u), ++n;
    // Four ticks bring the altitude from 20 down to 16, and the fifth lands the unit.
    EXPECT_EQ(n, 5);  // down to 16, then it lands where it is
    EXPECT_EQ(u.state, 0);
    weather_countdown = -1;
    weather_intensity = 5;
}

TEST_F(Reactions, AHopFromAStructureLandsAndWalksWithoutASecondHop) {
    UnitRecord& u = walker(0, 100, 100, 0);
    unit_current = &u;
    unit_enter_hopping(2);
    ASSERT_EQ(u.state, 40);
    EXPECT_EQ(plays(143), 1);
    // shift_steps is the number of hops left including the current one, so 1 means that a walk
    // follows.
    EXPECT_EQ(u.shift_steps, 1);
    int n = 0;
    while (u.state == 40 && n < 100) tick(u), ++n;
    EXPECT_EQ(u.state, 0);
    EXPECT_EQ(plays(143), 1);
    // A saved count hops again towards a free neighbour cell.
    unit_hops_saved = 2;
    unit_current = &u;
    unit_hop_again();
    EXPECT_EQ(u.state, 40);
    EXPECT_EQ(u.shift_steps, 2);
    n = 0;
    while (u.state == 40 && n < 100) tick(u), ++n;
    EXPECT_EQ(u.state, 0);  // two hops, then a walk
    // Sound 143 plays once per hop: one from the first part and two from the saved count.
    EXPECT_EQ(plays(143), 3);
}

TEST_F(Reactions, TheShortStatesEndAsTheirTablesSay) {
    // Healed: full health, sound 145 at the end, a new walk.
    UnitRecord& h = walker(0, 100, 100, 1);
    h.health = 3;
    enter(h, unit_enter_healed);
    EXPECT_EQ(h.health, 10);
    while (h.state == 42) tick(h);
    EXPECT_EQ(plays(145), 1);
    EXPECT_EQ(h.state, 1);
    // Struck down: 100 ticks, then death.
    UnitRecord& s = walker(0, 140, 100, 1);
    enter(s, unit_enter_struck_down);
    EXPECT_EQ(ticks_to_death(s, 200), 100);
    // Killed at once: blown up, carried off, absorbed.
    for (auto op : {unit_enter_blown_up, unit_enter_carried_off, unit_enter_absorbed}) {
        UnitRecord& k = walker(0, 180, 100, 0);
        if (op == unit_enter_carried_off) k.state = 28;  // only from flights and hands
        enter(k, op);
        // These states kill on their very first tick, so a single step is enough.
        EXPECT_TRUE(tick(k));
        unit_current = &k;
        unit_remove_current();
        for (Thing& t : const_cast<std::vector<Thing>&>(world.things())) t.active = 0;
    }
    // Falling: down the table, then a walk facing down with frame 5.
    UnitRecord& f = walker(0, 220, 100, 0);
    enter(f, unit_enter_falling);
    EXPECT_EQ(plays(140), 1);
    while (f.state == 31) tick(f);
    // The first table entry is left out of the sum because the entry shows that frame without
    // moving the unit; the sidestep below is summed the same way.
    int fall = -unit_falling_dy[0];
    for (int d : unit_falling_dy) fall += d;
    EXPECT_EQ(f.y, 100 + fall);
    EXPECT_EQ(f.facing, 2);
    EXPECT_EQ(f.frame, 5);
    // Sidesteps.
    UnitRecord& r = walker(0, 260, 100, 0);
    enter(r, unit_enter_sidestep_left);
    while (r.state == 34) tick(r);
    int side = -unit_sidestep_dx[0];
    for (int d : unit_sidestep_dx) side += d;
    EXPECT_EQ(r.x, 260 - side);
    // Resting rounds, then recovering facing right.
    UnitRecord& z = walker(1, 300, 100, 0);
    z.health = 4;
    enter(z, unit_enter_resting);
    EXPECT_EQ(plays(147), 1);
    int n = 0;
    while (z.state == 46 && n < 1000) tick(z), ++n;
    // The first round takes 9 ticks and the 49 that follow take 8 each: 9 + 392 = 401 ticks over
    // 50 rounds.
    EXPECT_EQ(n, 9 + 49 * 8);  // the first round starts at step 0
    EXPECT_EQ(z.state, 47);
    EXPECT_EQ(z.health, 10);
    while (z.state == 47) tick(z);
    EXPECT_EQ(z.facing, 1);
}

TEST_F(Reactions, LevellingTurnsItsCellToTile4) {
    world.map.at(5, 5) = 118;
    UnitRecord& u = walker(0, 5 * 16, 5 * 16, 1);
    enter(u, unit_enter_levelling);
    // For levelling, the target is a map cell and not a pixel position as in the flights: (5, 5)
    // names the cell changed above, while the unit itself stands at pixel (80, 80).
    u.target_x = 5;
    u.target_y = 5;
    while (u.state == 45) tick(u);
    EXPECT_EQ(world.map.at(5, 5), 4);
    EXPECT_EQ(u.state, 1);
}

TEST_F(Reactions, TeleportingMovesAtStep12AndAHurtUnitLiesDown) {
    UnitRecord& u = walker(0, 100, 100, 0);
    enter(u, unit_enter_teleporting);
    // Set after the entry, while the unit is still at its old place; the move itself happens
    // partway through the state.
    u.target_x = 300;
    u.target_y = 200;
    while (u.state == 35) tick(u);
    EXPECT_EQ(u.x, 300);
    EXPECT_EQ(u.y, 200);
    EXPECT_EQ(u.state, 0);
    EXPECT_EQ(plays(105), 1);  // for the unit's team, the local player
    // Negative health sends the unit to state 23 on arrival instead of back to walking. It is
    // teleported after the sound check, so its own sound does not disturb that count.
    UnitRecord& h = walker(0, 100, 100, 0);
    h.health = -1;
    enter(h, unit_enter_teleporting);
    h.target_x = 120;
    h.target_y = 120;
    while (h.state == 35) tick(h);
    EXPECT_EQ(h.state, 23);
}

TEST_F(Reactions, ALaunchFliesToItsTargetAndLands) {
    UnitRecord& u = walker(0, 100, 100, 0);
    enter(u, unit_enter_launched);
    ASSERT_EQ(u.state, 48);
    u.target_x = 200;
    u.target_y = 100;
    // The bound ends the loop if the flight never arrives, and the state check below then reports
    // it.
    int n = 0;
    while (u.state == 48 && n < 100) tick(u), ++n;
    EXPECT_EQ(plays(149), 1);
    EXPECT_EQ(u.state, 49);
    EXPECT_EQ(u.x, 200);
    while (u.state == 49) tick(u);
    EXPECT_EQ(u.state, 47);  // full health: recovering
}

// ---------------------------------------------------------------- outside input

TEST_F(Reactions, AnyStateWithAnyFieldsRunsWithoutLeavingItsTables) {
    std::uint32_t r = 12345;
    // A private generator with a fixed start gives repeatable values without using the
    // simulation's random state. The shift by 8 leaves 24 bits, so the result is never negative
    // and next() % 700 - 100 stays within -100 to 599.
    auto next = [&] { return r = r * 1103515245u + 12345u, static_cast<int>(r >> 8); };
    for (int round = 0; round < 6; ++round) {
        for (int s = 4; s <= 50; ++s) {
            UnitRecord& u = walker(next() & 1, static_cast<std::int16_t>(next() % 700 - 100),
                                   static_cast<std::int16_t>(next() % 500 - 100), next() & 3);
            u.state = static_cast<std::uint8_t>(s);
            u.target_x = static_cast<std::int16_t>(next());
            u.target_y = static_cast<std::int16_t>(next());
            u.walk_countdown = static_cast<std::int16_t>(next() % 40 - 5);
            u.counter = static_cast<std::int16_t>(next());
            u.anim_step = static_cast<std::int16_t>(next());
            u.cooldown = static_cast<std::int16_t>(next());
            u.gait = static_cast<std::uint8_t>(next());
            u.shift_sign = static_cast<std::int8_t>(next());
            u.shift_steps = static_cast<std::uint8_t>(next());
            u.altitude = static_cast<std::int8_t>(next());
            u.health = static_cast<std::int8_t>(next());
            u.link = static_cast<std::uint16_t>(next());
            // A random 16-bit step is nearly always outside the frame tables, so the odd rounds
            // use steps 0 to 3 to get into the ordinary paths with the other fields still random.
            if (round & 1) u.anim_step = static_cast<std::int16_t>(next() % 4);
            // Up to 300 ticks let a unit that survives its first state run on into those that
            // follow it.
            for (int i = 0; i < 300 && !unit_dying; ++i) tick(u);
            unit_current = &u;
            unit_remove_current();
            for (Thing& t : const_cast<std::vector<Thing>&>(world.things())) t.active = 0;
        }
    }
}

}  // namespace
