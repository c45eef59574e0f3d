// The thing pool, its update pass and the type handlers.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "creatures/lure.h"
#include "creatures/research.h"
#include "interface/orderrect.h"
#include "support/issue_world.h"
#include "things/thing.h"
#include "things/thing_critter.h"
#include "things/thing_effect.h"
#include "things/thing_spawn.h"
#include "things/thing_spawners.h"
#include "things/thing_types.h"
#include "things/thing_update.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/tick.h"
#include "world/weather.h"

namespace {

// A world of plain ground with a thing pool of the capacity given.
class ThingWorld {
public:
    // The pool has one slot more than the capacity, so index capacity is valid too: with a pool of
    // 8, slot 8 can be read through at() and is expected to hold the end marker.
    ThingWorld(int w, int h, int capacity) : world(w, h), pool_(static_cast<std::size_t>(capacity) + 1) {
        for (Thing& t : pool_) t = Thing{}, t.x = level_free_marker;
        thing_pool = pool_.data();
        thing_capacity = static_cast<std::uint16_t>(capacity);
        thing_reset_level();
        // A fixed seed makes every random choice in the simulation repeat from run to run.
        sim_srand(1);
        // The step stays due for the life of the world, so each pass is a simulation step until a
        // test sets this to 0.
        sim_step_due = 1;
        for (LurePoint& l : lures_) l = LurePoint{}, l.x = level_free_marker;
        lure_points = lures_.data();
    }
    // The globals point into this object's own vectors, so they are cleared before those are
    // destroyed. They are not put back to earlier values, so two of these worlds must not be alive
    // at once.
    ~ThingWorld() {
        lure_points = nullptr;
        sim_step_due = 0;
        thing_pool = nullptr;
        thing_capacity = 0;
    }
    Thing& at(int i) { return pool_[static_cast<std::size_t>(i)]; }
    // Both tests of a slot are needed: a dead thing keeps its x, and a slot with the end marker
    // may still have its active byte set.
    int live(int type) const {
        int n = 0;
        for (const Thing& t : pool_)
            if (t.x != level_free_marker && t.active && t.type == type) ++n;
        return n;
    }
    void passes(int n) {
        for (int i = 0; i < n; ++i) thing_update_all();
    }

    IssueWorld world;

private:
    std::vector<Thing> pool_;
    std::array<LurePoint, lure_point_rows> lures_{};
};

}  // namespace

TEST(OrderRectLineStep, StepsAlongTheMajorAxisAndArrives) {
    std::int16_t x = 0, y = 0;
    // x has the longer way to go, so the 4 steps are taken along x, and y follows in proportion: 4
    // * 5 / 10 = 2.
    EXPECT_EQ(orderrect_line_step(0, 0, 10, 5, &x, &y, 4), 1);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 2);
    // Five steps of the 20 along y give y = 15. The share of x is 5 * 10 / 20 = 2.5, cut to 2, so
    // x is 10 - 2 = 8.
    EXPECT_EQ(orderrect_line_step(10, 10, 0, 30, &x, &y, 5), 1);  // y major, toward smaller x
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 15);
    // A step count equal to the longer distance lands exactly on the target, and the result 0
    // reports the arrival.
    EXPECT_EQ(orderrect_line_step(0, 0, 10, 5, &x, &y, 10), 0);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(orderrect_line_step(3, 3, 3, 3, &x, &y, 0), 0);  // no distance: arrived at once
}

TEST(ThingPool, FullPoolOverwritesTheLowestReusableThingOrGivesNothing) {
    ThingWorld w(20, 20, 6);
    for (int i = 0; i < 6; ++i) ASSERT_EQ(thing_spawn(31, 16 * i, 16, 250, 0, 0, 4, 1, 16, 0, 0), 1);
    // With all six slots held by type 31 nothing may be overwritten: the spawn returns 0 and
    // leaves no stale pointer in thing_spawned.
    EXPECT_EQ(thing_spawn(31, 0, 0, 250, 0, 0, 4, 1, 16, 0, 0), 0);
    EXPECT_EQ(thing_spawned, nullptr);
    // Two slots now hold things that may be overwritten. The higher one is set first, and the
    // lower index, 2, is still the one that must be chosen.
    w.at(4).type = 70;
    w.at(2).type = 71;
#if !POG_EDITION_SOLO
    w.at(2).taken = 1;
#endif
    ASSERT_EQ(thing_spawn(23, 5, 6, 302, 0, 0, 4, 1, -16, 0, 0), 1);
    EXPECT_EQ(thing_spawned, &w.at(2));
    EXPECT_EQ(w.at(2).type, 23);
    EXPECT_EQ(w.at(4).type, 70);
#if !POG_EDITION_SOLO
    // Overwriting a live thing leaves its taken flag as it was, whereas taking a free slot through
    // thing_alloc clears the flag.
    EXPECT_EQ(w.at(2).taken, 1);
#endif
}

TEST(ThingPool, SlotsFoundFreeStartBehindTheThingBeingUpdated) {
    ThingWorld w(20, 20, 8);
    for (int i = 0; i < 6; ++i) thing_spawn(31, 16 * i, 16, 250, 0, 0, 4, 1, 16, 0, 0);
    w.at(1).active = 0;
    w.at(4).active = 0;
#if !POG_EDITION_SOLO
    w.at(4).taken = 1;
#endif
    // With thing 2 being updated the search begins at 3 and meets the dead slot 4 first. Slot 1,
    // though lower, would be reached only after the wrap to the start.
    thing_update_index = 2;
    thing_alloc();
    EXPECT_EQ(thing_spawned, &w.at(4));
#if !POG_EDITION_SOLO
    EXPECT_EQ(w.at(4).taken, 0);
#endif
    Thing* many[3] = {};
    EXPECT_EQ(thing_alloc_many(many, 3), 1);
    // Slot 4 is found again because thing_alloc only points at a free slot and does not mark it
    // active. The caller has to fill it before the next search.
    EXPECT_EQ(many[0], &w.at(4));
    EXPECT_EQ(many[1], &w.at(6));
    EXPECT_EQ(many[2], &w.at(7));
    Thing* too_many[5] = {};
    // Only slots 1, 4, 6 and 7 are free, so five cannot be had. The extra slot behind the capacity
    // is not handed out.
    EXPECT_EQ(thing_alloc_many(too_many, 5), 0);
    EXPECT_EQ(w.at(1).active, 0);  // found slots stay free
    // The destructor of the world does not touch this index, so a test that moves it puts it back
    // itself.
    thing_update_index = 0;
}

// A pool of 40 live things with a few slots free (dead, or the end marker
// with its active byte still set), searched from behind various things.
TEST(ThingPool, TheSearchInALargePoolTakesTheFirstFreeSlotInItsOrder) {
    struct Case {
        int update_index;
        std::vector<int> dead, markers;
        std::vector<int> want;  // slots thing_alloc_many(out, 3) takes, -1 past the last found
    };
    // In the row for index 31 the search runs through 32 to 39 and finds 35, then wraps to the
    // start for 1 and 9. Slot 30 is free as well but would be the fourth, so it does not appear.
    const Case cases[] = {
        {0, {}, {}, {-1}},
        {0, {39}, {}, {39, -1}},
        {0, {7, 8, 16}, {}, {7, 8, 16}},
        {5, {3, 15, 31}, {}, {15, 31, 3}},  // from behind the thing, then from the start
        {14, {15}, {}, {15, -1}},
        {15, {15, 2}, {}, {2, -1}},         // the thing being updated is never its own slot
        {20, {}, {33}, {33, -1}},           // the end marker counts as free even with its active byte set
        {31, {1, 9, 30}, {35}, {35, 1, 9}},
        {38, {}, {}, {-1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.update_index * 1000 + static_cast<int>(k.dead.size()));
        ThingWorld w(40, 40, 40);
        for (int i = 0; i < 40; ++i) ASSERT_EQ(thing_spawn(31, 16 * (i % 20), 16, 250, 0, 0, 4, 1, 16, 0, 0), 1);
        // Slots are freed only after the whole pool is filled, or the later spawns would go into
        // the holes.
        for (int i : k.dead) w.at(i).active = 0;
        for (int i : k.markers) w.at(i).x = level_free_marker;
        thing_update_index = k.update_index;
        // The nulls mark where the results end: when too few slots are free, the ones found are
        // still written and the rest of the array stays null.
        Thing* out[3] = {};
        const int all = thing_alloc_many(out, 3);
        std::vector<int> got;
        for (Thing* t : out) {
            if (!t) break;
            got.push_back(static_cast<int>(t - &w.at(0)));
        }
        // A short result is closed with -1 to match the table, so a list without -1 means that all
        // three were found, which is also when the return value must be 1.
        if (got.size() < 3) got.push_back(-1);
        EXPECT_EQ(got, k.want);
        EXPECT_EQ(all, got.back() != -1 ? 1 : 0);
        thing_alloc();
        // Since the search above left its slots free, the single allocation must come to the same
        // first slot, or to null when there is none.
        EXPECT_EQ(thing_spawned, k.want[0] >= 0 ? &w.at(k.want[0]) : nullptr);
        thing_update_index = 0;
    }
}

TEST(ThingPass, SpawnIntoTheMarkerSlotIsUpdatedInThatPassAndDeadTailsTrim) {
    ThingWorld w(20, 20, 8);
    // A leaper about to splash: its splash takes the marker slot behind it.
    ASSERT_EQ(thing_spawn(88, 80, 80, 407, 0, 0, 4, 8, 16, 0, 0), 1);
    thing_update_all();
    ASSERT_EQ(w.at(1).type, 23);
    EXPECT_EQ(w.at(1).frame_index, 2);  // spawned at 1, stepped once in the same pass
    EXPECT_EQ(w.at(2).x, level_free_marker);
    // The count takes in the leaper and the splash that was added while the pass was running.
    EXPECT_EQ(thing_live_count_last, 2);
    w.passes(12);
    // Once both things are dead, the slots at the tail turn back into end markers, up to and
    // including the extra slot 8.
    for (int i = 0; i <= 8; ++i) EXPECT_EQ(w.at(i).x, level_free_marker) << i;
}

TEST(ThingFrames, ControlWordsEndLoopAndLeaveRemains) {
    ThingWorld w(20, 20, 4);
    // Type 4's list ends in remains that lie 250 steps.
    ASSERT_EQ(thing_spawn(4, 64, 64, 27, 0, 0, 4, 1, 16, 0, 0), 1);
    w.passes(10);
    // The remains take over the slot of the thing that ended, so slot 0 changes its type instead
    // of becoming free. That is why the next spawn lands in slot 1.
    EXPECT_EQ(w.at(0).type, 33);
    EXPECT_EQ(w.at(0).count, 250);
    EXPECT_EQ(w.at(0).frame_index, 0);
    // The assembly effect loops its list.
    ASSERT_EQ(thing_spawn(90, 96, 96, 2, 0, 0, 4, 1, -1, 0, 0), 1);
    w.passes(5);
    EXPECT_EQ(w.at(1).frame_index, 1);
    EXPECT_EQ(w.at(1).count, 1);
    // Nothing steps without a simulation step.
    sim_step_due = 0;
    // This has to be a copy, since a reference would change along with the slot and the comparison
    // would prove nothing.
    const Thing before = w.at(1);
    w.passes(3);
    EXPECT_EQ(w.at(1).frame_index, before.frame_index);
}

TEST(ThingBlast, RingMakesTwelveChainsOf23FurtherBurstsSixteenApartTurningEightDegrees) {
    ThingWorld w(80, 80, 1500);
    thing_explode_ring(640, 640, 4);
    ASSERT_EQ(w.live(38), 12);
    // Every burst's type-38 piece, keyed by its heading and link count.
    std::map<std::pair<int, int>, std::pair<int, int>> bursts;
    // The pool is scanned before each pass, so the first twelve bursts are recorded too. emplace
    // keeps the first entry for a key, so a burst that lives for several passes keeps the position
    // where it was first seen.
    for (int pass = 0; pass < 200; ++pass) {
        for (int i = 0; i <= 1500; ++i) {
            const Thing& t = w.at(i);
            if (t.x != level_free_marker && t.active && t.type == 38)
                bursts.emplace(std::make_pair(t.heading, t.var), std::make_pair(t.x, t.y));
        }
        thing_update_all();
    }
    ASSERT_EQ(bursts.size(), 12u * 24u);
    std::set<int> first_headings;
    for (const auto& [key, pos] : bursts) {
        const auto [heading, links] = key;
        // A link count of 24 marks the first burst of a chain, which has no burst before it to
        // measure from.
        if (links == 24) {
            first_headings.insert(heading);
            continue;
        }
        // The count goes down along a chain while the heading grows: the burst with 22 links left
        // at heading h + 8 follows the one with 23 at h. The key is compared without wrapping at a
        // full turn.
        const auto prev = bursts.find({heading - 8, links + 1});
        ASSERT_NE(prev, bursts.end()) << heading << " " << links;
        const double d = std::hypot(pos.first - prev->second.first, pos.second - prev->second.second);
        // The bursts lie 16 apart, but their positions are whole pixels, so the measured distance
        // may differ a little.
        EXPECT_GE(d, 14.0);
        EXPECT_LE(d, 17.5);
    }
    EXPECT_EQ(first_headings.size(), 12u);
}

TEST(ThingBlast, ChainLinkOfNobodyChangesTerrainAndChargesNobody) {
    ThingWorld w(20, 20, 40);
    // Owner 4 stands for nobody: the players are 0 to 3, and none of their energy may change.
    thing_blast_owner = 4;
    thing_blast_x = 160;
    thing_blast_y = 160;
    stats_energy.fill(500);
    thing_explode_chain(0, 1, 2, 0);
    w.passes(3);
    // The probe goes to the middle of the blast's cell: 168 / 16 = 10, the same cell as 160 / 16.
    map_probe_x = 168;
    map_probe_y = 168;
    ASSERT_EQ(map_probe(), 1);
    EXPECT_TRUE(tile_is_water(map_probe_tile)) << map_probe_tile;
    for (int p = 0; p < 4; ++p) EXPECT_EQ(stats_energy[static_cast<std::size_t>(p)], 500);
}

#if !POG_EDITION_SOLO
TEST(ThingBlast, GroupSpawnedPiecesCarryNoSerialAndAreNotTaken) {
    ThingWorld w(20, 20, 8);
    // The free slot gets leftover values first, so the checks below show that a group spawn clears
    // them.
    w.at(0).taken = 1;
    w.at(0).serial = 7;
    thing_blast_x = 100;
    thing_blast_y = 100;
    thing_explode(3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w.at(i).active, 1);
        EXPECT_EQ(w.at(i).taken, 0);
        EXPECT_EQ(w.at(i).serial, 0xFFFFFFFFu);
        EXPECT_EQ(w.at(i).frame, 108);
    }
    EXPECT_EQ(thing_group_spawned, 1);
}
#endif

TEST(ThingShot, HitsAtMostOneCreatureAndNeverOneAlreadyShot) {
    ThingWorld w(20, 20, 8);
    // Both creatures stand on the same spot, so a shot that reaches one reaches the other as well.
    UnitRecord& a = w.world.add_unit(0, 100, 60, 0);
    UnitRecord& b = w.world.add_unit(1, 100, 60, 0);
    // A shot of team 1 flying up toward both.
    ASSERT_EQ(thing_spawn(0, 101, 100, 0, 0, 0, 1, 0, 16, 0, 0), 1);
    w.passes(12);
    EXPECT_EQ(w.live(0), 0);
    // The comparisons add up as 0 or 1 each, so exactly one creature was hit. Which one is left
    // open.
    EXPECT_EQ((a.state == 9) + (b.state == 9), 1);
    UnitRecord& hit = a.state == 9 ? a : b;
    EXPECT_EQ(hit.causer, 1);
    // A second shot passes the shot creature and hits the other one.
    ASSERT_EQ(thing_spawn(0, 101, 100, 0, 0, 0, 2, 0, 16, 0, 0), 1);
    w.passes(12);
    EXPECT_EQ(a.state, 9);
    EXPECT_EQ(b.state, 9);
}

TEST(ThingMine, LevelMineNeverGoesOffPlayerMineDoesInACrowd) {
    for (int by_player : {0, 1}) {
        ThingWorld w(40, 30, 1500);
        thing_blast_x = 160;
        thing_blast_y = 160;
        // Team 4 is nobody's, as for a mine that belongs to the level; the other round uses a
        // player's team.
        thing_spawn_team = by_player ? 1 : 4;
        thing_spawn_by_player = static_cast<std::uint8_t>(by_player);
        thing_spawn_mine_pair();
        ASSERT_EQ(thing_group_spawned, 1);
        for (int i = 0; i < 10; ++i) w.world.add_unit(i % 2, static_cast<std::int16_t>(150 + 3 * i), 165, 0);
        w.passes(300);
        if (by_player) {
            EXPECT_EQ(w.live(45), 0);
            EXPECT_EQ(w.live(46), 0);
        } else {
            EXPECT_EQ(w.live(45), 1);
            EXPECT_EQ(w.live(46), 1);
            // Besides the mine pair still being there, no thing of the blast types may be live.
            for (int t = 35; t <= 38; ++t) EXPECT_EQ(w.live(t), 0);
        }
        // These globals feed later spawns and outlive the world, so they are put back in each
        // round.
        thing_spawn_by_player = 0;
        thing_spawn_team = 4;
    }
}

TEST(ThingWalker, EndOfAWalkHitsTheCaughtCreatureStandingAbove) {
    ThingWorld w(40, 20, 16);
    UnitRecord& u = w.world.add_unit(0, 200, 156, 0);
    // A walker walking left, level with the creature's feet but 4 px lower.
    ASSERT_EQ(thing_spawn(25, 240, 160, 276, 3, 0, 4, 1, -16, 0, 0), 1);
    w.passes(80);
    EXPECT_EQ(u.state, 39);
    // The creature is charged to the walker's own team value, 4, so no player is named as the
    // cause.
    EXPECT_EQ(u.causer, 4);
}

TEST(ThingPieces, AssembleOnceOnlyAllInOneCellOnAssemblyTiles) {
    ThingWorld w(20, 20, 40);
    w.world.map.at(5, 5) = 117;
    // The pieces lie at x 72 to 75, and 75 / 16 is only 4. They count as lying in cell 5 because
    // the cell is taken from a point inside the piece, not from its corner.
    for (int v = 0; v < 4; ++v) ASSERT_EQ(thing_spawn(83, 72 + v, 72, 425 + v, v, 0, 4, 0, -1, 0, 0), 1);
    w.passes(3);
    EXPECT_EQ(w.live(90), 1);
    w.passes(200);
    EXPECT_EQ(w.live(90), 0);  // the effect ended and does not repeat in the same cell
    // The cell is remembered as row * width + column, here 105, and this is what keeps the effect
    // from starting there again.
    EXPECT_EQ(thing_assembly_cell_last, 5 * 20 + 5);

    // One piece in another cell: nothing.
    thing_assembly_cell_last = -1;
    // With the remembered cell cleared, only the piece's new place can hold the effect back.
    w.at(0).x = 40;
    w.passes(3);
    EXPECT_EQ(w.live(90), 0);
    // Back together, but a piece was lost this level: nothing, ever.
    w.at(0).x = 72;
    thing_piece_lost = 1;
    w.passes(3);
    EXPECT_EQ(w.live(90), 0);
    // Clearing the flag alone lets the assembly start in the very next pass, so nothing else was
    // blocking it.
    thing_piece_lost = 0;
    w.passes(1);
    EXPECT_EQ(w.live(90), 1);
}

TEST(ThingPieces, PieceOnWaterIsLostForTheLevel) {
    ThingWorld w(20, 20, 8);
    w.world.map.at(3, 3) = 345;
    ASSERT_EQ(thing_spawn(83, 48, 48, 425, 0, 0, 4, 0, -1, 0, 0), 1);
    w.passes(1);
    EXPECT_EQ(w.live(83), 0);
    EXPECT_EQ(thing_piece_lost, 1);
}

namespace {

// Runs the critters for n passes and reports, for every new cycle, the state
// and direction taken and those it left.
struct CritterMove {
    int from_state, from_dir, to_state, to_dir, cell_x, cell_y;
};
std::vector<CritterMove> run_critter(ThingWorld& w, int n) {
    std::vector<CritterMove> moves;
    for (int i = 0; i < n; ++i) {
        // The update changes slot 0 in place, so the state before the pass has to be copied.
        const Thing before = w.at(0);
        thing_update_all();
        const Thing& after = w.at(0);
        if (!after.active) break;
        // A new cycle that keeps both state and direction adds no entry, so walking straight on is
        // not seen in the list.
        if (after.type != before.type || after.var != before.var)
            moves.push_back({before.type - 73, before.var, after.type - 73, after.var, (before.x + 8) / 16,
                             (before.y + 15) / 16});
    }
    return moves;
}

}  // namespace

TEST(ThingCritter, NeverTakesADirectionWithoutFramesAndTurnsBackOnlyWhenForced) {
    for (int variant : {0, 1}) {
        ThingWorld w(30, 30, 8);
        thing_critter_spawn(variant, 15, 15, 1);
        const auto moves = run_critter(w, 3000);
        // Without enough moves the loop below would check next to nothing and still pass.
        ASSERT_GT(moves.size(), 20u) << variant;
        for (const CritterMove& m : moves) {
            const auto& st = thing_critter_variants[static_cast<std::size_t>(variant)]
                                 .states[static_cast<std::size_t>(m.to_state)];
            EXPECT_NE(st.frames[static_cast<std::size_t>(m.to_dir)][0], thing_list_end);
            // Away from the edges every direction is open: walking never turns back.
            const bool inside = m.cell_x > 3 && m.cell_y > 3 && m.cell_x < 26 && m.cell_y < 26;
            if (inside && m.to_state == 2 && m.from_state == 2) {
                // The directions go round in a circle of four, so two further on is the opposite
                // one: 3 becomes (3 + 2) % 4 = 1.
                EXPECT_NE(m.to_dir, (m.from_dir + 2) % 4) << variant;
            }
        }
    }
    // A dead end of a corridor one cell wide: the only way on is back.
    ThingWorld w(30, 30, 8);
    w.world.map.fill(345);
    // The open strip is row 10 from column 5 to 20. The critter starts at column 19 in direction
    // 1, toward larger x, with one open cell ahead of it.
    for (int x = 5; x <= 20; ++x) w.world.map.at(x, 10) = 0;
    thing_critter_spawn(0, 19, 10, 1);
    w.at(0).type = 75;  // walking
    w.at(0).count = 1;
    const auto moves = run_critter(w, 400);
    bool reversed = false;
    for (const CritterMove& m : moves) {
        EXPECT_TRUE(m.to_dir == 1 || m.to_dir == 3 || m.to_state == 4 || m.to_state == 3);
        reversed = reversed || (m.to_state == 2 && m.from_dir == 1 && m.to_dir == 3);
    }
    EXPECT_TRUE(reversed);
    EXPECT_EQ(w.at(0).active, 1);
}

TEST(ThingAmbient, PlacementGivesUpOnAMapWithoutOpenGround) {
    ThingWorld w(20, 20, 64);
    // With no open cell anywhere the search for a place has to end by itself, and it places
    // nothing.
    w.world.map.fill(345);
    thing_spawn_ambient();
    EXPECT_EQ(w.live(83), 0);
    EXPECT_EQ(w.live(86), 0);
    w.world.map.fill(0);
    thing_spawn_ambient();
    EXPECT_EQ(w.live(83), 24);
    EXPECT_EQ(w.live(86), 8);
}

TEST(ThingMarker, WavesAndMovesWithItsLurePoint) {
    ThingWorld w(30, 30, 8);
    thing_blast_x = 100;
    thing_blast_y = 100;
    thing_spawn_team = 2;
    thing_spawn_team_marker();
    level_team_marker_things[2] = 0;
    w.passes(3);
    EXPECT_EQ(w.at(0).frame, 346);
    EXPECT_EQ(w.at(0).count, 1);  // on ground
    // The current thing is set to another slot, so the move has to find the marker through the
    // team's table entry.
    thing_current = &w.at(1);
    thing_team_marker_move(200, 120, 2);
    EXPECT_EQ(w.at(0).x, 200);
    EXPECT_EQ(w.at(0).y, 120);
    EXPECT_EQ(w.at(0).count, 0);
    // The lure point moved with it.
    EXPECT_EQ(lure_remove(3, 100, 100, 2, 2), 0);
    EXPECT_EQ(lure_remove(3, 200, 120, 2, 2), 1);
    thing_team_marker_move(10, 10, 4);  // a team past 3 does nothing
    EXPECT_EQ(w.at(0).x, 200);
    thing_spawn_team = 4;
    level_team_marker_things[2] = -1;
}

TEST(ThingEventBomb, BombOfNobodysEventChangesTerrainChargesNobodyAndFallsAgain) {
    ThingWorld w(30, 30, 64);
    stats_energy.fill(700);
    weather_countdown = 0;
    weather_intensity = 18;
    weather_strike_team = 4;
    weather_strike_left = 64;
    weather_strike_right = 256;
    weather_strike_top = 64;
    weather_strike_bottom = 256;
    ASSERT_EQ(thing_spawn(81, 200, 100, 108, 0, 0, 4, 0, 120, 0, 0), 1);
    int steps = 0;
    const auto blasts = [&] { return w.live(10) + w.live(11) + w.live(12) + w.live(13); };
    while (blasts() == 0 && steps++ < 40) thing_update_all();
    // It landed: a blast, water where it fell, and a new bomb over the strike area.
    EXPECT_LT(steps, 40);
    EXPECT_EQ(w.at(0).type, 81);
    EXPECT_EQ(w.at(0).altitude, 120);
    int water = 0;
    for (int i = 0; i < map_width * map_height; ++i) water += tile_is_water(map_cells[i]);
    EXPECT_GE(water, 1);
    EXPECT_EQ(w.live(81), 1);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(stats_energy[static_cast<std::size_t>(p)], 700);
    weather_countdown = -1;
    weather_intensity = -1;
}

TEST(UnitBlastRect, BlastsThePoggletsInTheRectangleTheFartherTheLater) {
    ThingWorld w(30, 30, 8);
    UnitRecord& near = w.world.add_unit(0, 100, 100, 0);
    UnitRecord& far = w.world.add_unit(1, 164, 120, 1);
    UnitRecord& outside = w.world.add_unit(1, 300, 300, 0);
    invention_use_x = 100;
    invention_use_y = 100;
    map_query_rect = {80, 80, 200, 160};
    unit_blast_rect(3);
    EXPECT_EQ(near.state, 4);
    // The creature stands on the blast point, so its distance gives 0 and is raised to the
    // minimum.
    EXPECT_EQ(near.walk_countdown, 1);  // at least 1
    EXPECT_EQ(near.causer, 3);
    EXPECT_EQ(far.state, 4);
    // The delay is the sum of both axis distances divided by 8: 84 / 8, cut to 10.
    EXPECT_EQ(far.walk_countdown, (64 + 20) / 8);
    EXPECT_EQ(outside.state, 0);
    // Already blasted: left alone.
    far.walk_countdown = 77;
    // Another team is passed this time, so a second blast would show in the cause as well as in
    // the countdown.
    unit_blast_rect(2);
    EXPECT_EQ(far.walk_countdown, 77);
    EXPECT_EQ(far.causer, 3);
}

TEST(ThingCritter, StepsAheadPassWhereAnyOfTheStatesRulesTakesEveryCell) {
    // Columns of each terrain class the rules name (and one none names),
    // crossed by critters of every variant, state and direction.
    ThingWorld w(14, 14, 8);
    // By the rules below, 5 and 120 pass rule 1, 345 rule 2, 50 rule 4, and 108 both 1 and 3. 400
    // and 1200 pass only rule 0.
    const std::array<std::uint16_t, 7> columns{5, 345, 50, 108, 400, 120, 1200};
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) w.world.map.at(x, y) = columns[static_cast<std::size_t>((x + y / 5) % 7)];
    const auto accepts = [](std::uint8_t rule, std::uint16_t tile) {
        switch (rule) {
        case 0: return true;
        case 1: return tile <= 39 || (tile >= 94 && tile <= 179);
        case 2: return tile >= 340 && tile <= 359;
        case 3: return tile == 108;
        case 4: return tile >= 40 && tile <= 93;
        default: return false;
        }
    };
    int passed = 0, refused = 0;
    for (int v = 0; v < 2; ++v)
        for (int st = 0; st < 8; ++st) {
            const ThingCritterState& s = thing_critter_variants[static_cast<std::size_t>(v)].states[static_cast<std::size_t>(st)];
            for (int dir = 0; dir < 4; ++dir)
                for (int cy = 0; cy < 14; cy += 3)
                    for (int cx = 0; cx < 14; ++cx) {
                        thing_critter_cell_x = static_cast<std::int16_t>(cx);
                        thing_critter_cell_y = static_cast<std::int16_t>(cy);
                        bool want = true;
                        // Counting starts at 0, so the critter's own cell is tested too, and a
                        // state with no steps passes everywhere.
                        for (int i = 0; i < s.steps && want; ++i) {
                            const int x = cx + i * thing_dir_dx[static_cast<std::size_t>(dir)];
                            const int y = cy + i * thing_dir_dy[static_cast<std::size_t>(dir)];
                            // The edge is tested before the tile is read, because a cell off the
                            // map has no tile to look up.
                            if (x < 0 || y < 0 || x >= 14 || y >= 14) {
                                want = false;
                                break;
                            }
                            const std::uint16_t tile = w.world.map.at(x, y);
                            // Each cell needs just one fitting rule, and different cells on the
                            // way may pass by different rules.
                            want = std::any_of(s.rules.begin(), s.rules.end(), [&](std::uint8_t r) { return accepts(r, tile); });
                        }
                        ASSERT_EQ(thing_critter_can_step(v, st, dir), want ? 1 : 0)
                            << "variant " << v << " state " << st << " dir " << dir << " cell " << cx << "," << cy;
                        ++(want ? passed : refused);
                    }
        }
    // Both outcomes must occur often, or a function that gave one constant answer could pass.
    EXPECT_GT(passed, 100);
    EXPECT_GT(refused, 100);
}

TEST(ThingCritter, PairingMeetsTheFirstCritterOfTheOtherVariantAndHeadsForANearOne) {
    // A walking critter of variant 0 at (100, 100), and one other thing.
    struct Case {
        int type, active, param, dx, dy;
        enum { none, merged, headed } result;
    };
    // A param of 3 counts as the other variant just as 1 does. Nearness is judged on each axis by
    // itself: (-10, 64) still draws the critter, while 65 along x does not.
    const Case cases[] = {
        {75, 1, 1, 3, 0, Case::merged},   {73, 1, 1, 0, -4, Case::merged}, {80, 1, 3, -2, 2, Case::merged},
        {76, 1, 1, 3, 0, Case::none},     {72, 1, 1, 3, 0, Case::none},    {81, 1, 1, 3, 0, Case::none},
        {75, 1, 0, 3, 0, Case::none},     {75, 0, 1, 3, 0, Case::none},    {74, 1, 1, 30, 0, Case::headed},
        {78, 1, 1, -10, 64, Case::headed}, {75, 1, 1, 65, 0, Case::none},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type * 1000 + k.dx);
        ThingWorld w(30, 30, 8);
        Thing& t = w.at(0);
        t = Thing{};
        t.active = 1, t.type = 75, t.x = 100, t.y = 100, t.var = 1, t.count = 7, t.param = 0;
        Thing& o = w.at(1);
        o = Thing{};
        o.active = static_cast<std::uint8_t>(k.active), o.type = static_cast<std::uint8_t>(k.type);
        o.x = static_cast<std::int16_t>(100 + k.dx), o.y = static_cast<std::int16_t>(100 + k.dy);
        o.param = static_cast<std::uint8_t>(k.param);
        thing_current = &t;
        thing_critter_pairing();
        // In a meeting the other critter's slot is freed, and the current one carries on as type
        // 79.
        EXPECT_EQ(o.active, k.result == Case::merged ? 0 : k.active);
        EXPECT_EQ(t.type, k.result == Case::merged ? 79 : 75);
        if (k.result == Case::headed) {
            map_dir_from_x = 108, map_dir_from_y = 108;
            map_dir_to_x = static_cast<std::int16_t>(o.x + 8), map_dir_to_y = static_cast<std::int16_t>(o.y + 8);
            map_direction_between();
            EXPECT_EQ(t.var, map_dir_major);
            // Heading for the other restarts the walking countdown, where states[2] belongs to
            // type 75.
            EXPECT_EQ(t.count, thing_critter_variants[0].states[2].countdown);
        } else if (k.result == Case::none) {
            EXPECT_EQ(t.var, 1);
            EXPECT_EQ(t.count, 7);
        }
    }
    // The first critter close enough to meet wins over a near one before it.
    ThingWorld w(30, 30, 8);
    for (int i = 0; i < 3; ++i) w.at(i) = Thing{};
    w.at(0).active = 1, w.at(0).type = 75, w.at(0).x = 100, w.at(0).y = 100, w.at(0).param = 0;
    w.at(1).active = 1, w.at(1).type = 75, w.at(1).x = 130, w.at(1).y = 100, w.at(1).param = 1;
    w.at(2).active = 1, w.at(2).type = 75, w.at(2).x = 102, w.at(2).y = 100, w.at(2).param = 1;
    thing_current = &w.at(0);
    thing_critter_pairing();
    // Slot 1 is 30 pixels away and only near, but slot 2 at 2 pixels is close enough to meet. The
    // search therefore may not stop at the first near critter.
    EXPECT_EQ(w.at(0).type, 79);
    EXPECT_EQ(w.at(1).active, 1);
    EXPECT_EQ(w.at(2).active, 0);
}
