/*
 * Calls the hand's drop functions directly in a small world and checks what becomes of the thing,
 * the tile under it and the building, feature or flying object it meets. A test puts a thing into
 * the pool, sets the tile at its foot, makes the drop and then counts live things by type, with 23
 * for splashes and 31 for puffs. The pool, map, probe, feature and object tables are globals, so
 * cases either start a fresh world or clear up by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "creatures/research.h"
#include "interface/hand_drop.h"
#include "support/issue_world.h"
#include "things/thing.h"
#include "world/feature.h"
#include "world/map.h"
#include "things/thing_update.h"
#include "things/thing_spawners.h"
#include "world/spawn.h"

namespace {

class HandDrop : public ::testing::Test {
protected:
    IssueWorld w{16, 16};
    Thing& add_thing(std::uint8_t type, std::int16_t x, std::int16_t y) {
        // Takes the first inactive slot, or else the one at the free marker that ends the used
        // part. A slot is used again once its thing has ended, so an older reference may then name
        // the new thing.
        Thing* t = thing_pool;
        while (t->x != level_free_marker && t->active) ++t;
        *t = Thing{};
        t->active = 1;
        t->type = type;
        t->x = x;
        t->y = y;
        t->owner = 0;
        t->heading = 0;
        return *t;
    }
    static int live(std::uint8_t type) {
        int n = 0;
        for (std::uint16_t i = 0; i < thing_capacity; ++i) {
            const Thing& t = thing_pool[i];
            // The marker ends the used part of the pool, so nothing behind it is counted.
            if (t.x == level_free_marker) break;
            n += t.active && t.type == type;
        }
        return n;
    }
    // Sets the probe's point to the cell's top left corner in pixels, without running the probe.
    static void probe_cell(int cx, int cy) {
        map_probe_x = static_cast<std::int16_t>(cx * 16);
        map_probe_y = static_cast<std::int16_t>(cy * 16);
    }
};

// The foot point of a thing at (64, 50) lies in cell (4, 4).
TEST_F(HandDrop, SharedTestsByTileUnderTheFoot) {
    struct Case {
        std::uint16_t tile;
        bool building;
        bool gone;
        int splashes, puffs;
    };
    const Case cases[] = {
        {340, false, true, 1, 0},   // water
        {200, false, true, 0, 0},   // a map feature acts
        {0, true, true, 0, 0},      // a building takes it
        {50, false, true, 0, 1},    // shore: a wall, with a puff
        {500, false, true, 0, 0},   // building tiles: no puff
        {0, false, false, 0, 0},    // plain ground: a piece stays
    };
    for (const Case& c : cases) {
        // A new world for each case hides the fixture's w, so no tile or building of the case
        // before is left.
        IssueWorld fresh{16, 16};
        fresh.map.at(4, 4) = c.tile;
        if (c.building) fresh.add_building(3, 3, 1, 0).type = 4;
        Thing& t = add_thing(83, 64, 50);
        const int before_splash = live(23), before_puff = live(31);
        hand_drop_thing83(t);
        // A thing left active by hand_drop_thing83 is put through the shared tests here: feature,
        // building, then wall, each tried only if the one before did nothing. On plain ground it
        // must survive all three.
        if (t.active) {
            map_probe_x = 72;
            map_probe_y = 65;
            map_probe();
            if (!hand_drop_feature(t) && !hand_drop_hit_building(t, 0xFF)) hand_drop_hit_wall(t);
        }
        SCOPED_TRACE(c.tile);
        EXPECT_EQ(!t.active, c.gone);
        EXPECT_EQ(live(23) - before_splash, c.splashes);
        EXPECT_EQ(live(31) - before_puff, c.puffs);
        // The feature's probe must hold the foot point itself, (64 + 8, 50 + 15), whose cell is 72
        // / 16 = 4.
        if (c.tile == 200) {
            EXPECT_EQ(feature_probe.point_x, 72);
            EXPECT_EQ(feature_probe.point_y, 65);
            EXPECT_EQ(feature_probe.cell_x, 4);
        }
    }
}

TEST_F(HandDrop, ALabGivesItsOwnerTheKindItsLevelAllows) {
    level_settings.bytes[lsd::invention_enabled + 19] = 1;
    invention_stock[1][19] = 0;
    invention_listed[1][19] = 0;
    Building& b = w.add_building(3, 3, 1, 0);
    b.type = 2;
    Thing& t = add_thing(22, 64, 50);
    // add_thing gives the thing owner 0, while the stock of team 1 goes up: the building decides
    // who gains the kind.
    EXPECT_EQ(hand_drop_hit_building(t, 19), 1);
    EXPECT_EQ(t.active, 0);
    EXPECT_EQ(invention_stock[1][19], 1);
    EXPECT_EQ(invention_listed[1][19], 1);
    EXPECT_EQ(live(31), 1);
    // Kind 30 enabled: any other building leaves the thing lying.
    level_settings.bytes[lsd::invention_enabled + 30] = 1;
    // Kind 30 is enabled beforehand, so the refusal comes from the building's type and not from
    // the level's settings.
    b.type = 5;
    Thing& m = add_thing(45, 64, 50);
    EXPECT_EQ(hand_drop_hit_building(m, 30), 0);
    EXPECT_EQ(m.active, 1);
    invention_stock[1][19] = 0;
    invention_listed[1][19] = 0;
}

TEST_F(HandDrop, CraterRockMakesACraterOnlyOnPlainGround) {
    struct Case {
        std::uint16_t tile;
        std::uint16_t after;
        int splashes, puffs;
    };
    // Tiles 0 and 105 become craters. 95 and 102 keep their code and give a puff, so the second
    // run of plain codes starts after 102. Water at 345 splashes and stays water.
    const Case cases[] = {{0, 1219, 0, 0}, {105, 1219, 0, 0}, {95, 95, 0, 1}, {102, 102, 0, 1}, {345, 345, 1, 0}};
    for (const Case& c : cases) {
        IssueWorld fresh{16, 16};
        fresh.map.at(5, 6) = c.tile;
        // hand_drop_crater is given no cell, so the probe's point must be set first.
        probe_cell(5, 6);
        hand_drop_crater(0);
        SCOPED_TRACE(c.tile);
        EXPECT_EQ(fresh.map.at(5, 6), c.after);
        EXPECT_EQ(live(39), 0);
        EXPECT_EQ(live(23), c.splashes);
        EXPECT_EQ(live(31), c.puffs);
    }
}

TEST_F(HandDrop, AMineIsLaidAgainOnlyWhereItsRightNeighbourIsPlain) {
    struct Case {
        std::uint16_t under, right;
        int pairs, splashes, puffs;
    };
    // Water under the mine splashes, but water to its right only gives a puff, like any other
    // ground there that is not plain.
    const Case cases[] = {{0, 0, 1, 0, 0}, {0, 95, 0, 0, 1}, {0, 340, 0, 0, 1}, {340, 0, 0, 1, 0}, {60, 0, 0, 0, 1}};
    for (const Case& c : cases) {
        IssueWorld fresh{16, 16};
        fresh.map.at(4, 4) = c.under;
        fresh.map.at(5, 4) = c.right;
        Thing& a = add_thing(45, 64, 50);
        // The second half lies 16 pixels, one cell, right of the first.
        Thing& b = add_thing(46, 80, 50);
        a.heading = 1;
        b.heading = 0;
        hand_drop_thing45(a, 0);
        SCOPED_TRACE(c.right);
        EXPECT_EQ(live(45), c.pairs);
        // Both halves share one fate: a pair laid again counts one of each type, and a refused one
        // leaves neither.
        EXPECT_EQ(live(46), c.pairs);
        EXPECT_EQ(live(23), c.splashes);
        EXPECT_EQ(live(31), c.puffs);
    }
}

TEST_F(HandDrop, ACritterOnOpenGroundWalksOnAndOnWaterSplashes) {
    Thing& t = add_thing(74, 64, 50);
    t.param = 0;
    hand_drop_critter(t);
    EXPECT_EQ(t.active, 1);
    // The critter may walk on as either type, so the test accepts both.
    EXPECT_TRUE(t.type == 75 || t.type == 77);
    EXPECT_EQ(t.altitude, 16);
    w.map.at(4, 4) = 350;
    Thing& s = add_thing(74, 64, 50);
    hand_drop_critter(s);
    EXPECT_EQ(s.active, 0);
    EXPECT_EQ(live(23), 1);
}

TEST_F(HandDrop, LeapersDeliveredToBuildingsAreCounted) {
    // The count is a global, so it is compared with its value before the drop and set back
    // afterwards.
    const auto before = thing_count_leapers;
    w.add_building(3, 3, 1, 0);
    Thing& t = add_thing(88, 64, 50);
    hand_drop_thing88(t);
    EXPECT_EQ(t.active, 0);
    EXPECT_EQ(thing_count_leapers, before + 1);
    thing_count_leapers = before;
}

}  // namespace

#include "things/object.h"

namespace {

TEST_F(HandDrop, AHeldThingBurstsOverAnAirborneCarrierOnly) {
    std::vector<SpecialObject> objects(3);
    // All entries start out free. With object_max at 2, the third stays as the marker that ends
    // the list.
    for (SpecialObject& o : objects) o = SpecialObject{}, o.x = level_free_marker;
    objects[0].x = 200;
    objects[0].y = 200;
    objects[0].active = 1;
    objects[0].kind = object_kind_flying;
    objects[1].x = 199;
    objects[1].y = 192;
    objects[1].active = 1;
    objects[1].kind = object_kind_carrier;
    // The carrier lies at (199, 192), one pixel left of the flying object and eight above it.
    objects[1].countdown = 0;
    object_pool = objects.data();
    object_max = 2;
    // The flying object's state alone decides: the same pointer position bursts the thing in state
    // 2 and not in state 0.
    for (std::uint8_t state : {std::uint8_t{0}, std::uint8_t{2}}) {
        objects[0].state = state;
        Thing& t = add_thing(83, 64, 50);
        thing_current = &t;
        w.point(210, 200, 1);
        const int burst = hand_drop_burst(3, 0);
        EXPECT_EQ(burst, state != 0);
        EXPECT_EQ(live(83), state == 0 ? 1 : 0);
        // The burst replaces the held thing with as many things of type 56 as its first argument
        // asks for.
        EXPECT_EQ(live(56), state != 0 ? 3 : 0);
        // Away from both objects, the hand must find nothing.
        w.point(300, 300, 1);
        EXPECT_EQ(hand_find_own_object(), 0);
        // Empties the pool so that the second state counts from zero.
        for (std::uint16_t i = 0; i < thing_capacity; ++i) thing_pool[i].active = 0;
    }
    thing_current = nullptr;
    // The vector ends with the test, so the global must not keep pointing into it.
    object_pool = nullptr;
    object_max = 0;
}

}  // namespace

namespace {

TEST_F(HandDrop, ACritterSplashingDownStartsItsSpawnerAroundTheCell) {
    spawn_bonus = {};
    w.map.at(4, 4) = 350;
    Thing& t = add_thing(74, 64, 50);
    t.param = 0;
    hand_drop_critter(t);
    const SpawnBonus& s = spawn_bonus[3];
    EXPECT_EQ(s.run, 125);
    // The area runs from one cell before the splash to three after it, on both axes: 4 - 1 = 3 to
    // 4 + 3 = 7.
    EXPECT_EQ(s.x0, 3);
    EXPECT_EQ(s.y0, 3);
    EXPECT_EQ(s.x1, 7);
    EXPECT_EQ(s.y1, 7);
    // A critter with param 0 starts slot 3, and the first slot must stay idle.
    EXPECT_EQ(spawn_bonus[0].run, 0);
    spawn_bonus = {};
}

TEST_F(HandDrop, AThingDroppedOnAFeatureUsesIt) {
    std::vector<MapFeature> features(3, MapFeature{});
    // Three entries for a capacity of two leave a last one that keeps the free marker and ends the
    // list.
    for (MapFeature& f : features) f.cell_x = level_free_marker;
    feature_array = features.data();
    feature_capacity = 2;
    ASSERT_EQ(feature_add(4, 4, 0, 0, 0, 1, -1, 1), 1);
    w.map.at(4, 4) = 200;
    Thing& t = add_thing(83, 64, 50);
    // A value that differs from the feature's owner, so the change to 1 proves that the blast was
    // set.
    thing_blast_owner = 9;
    map_probe_x = 72;
    map_probe_y = 65;
    // The probe has to run on the foot point before hand_drop_feature, which is given the thing
    // but no cell.
    map_probe();
    EXPECT_EQ(hand_drop_feature(t), 1);
    // The blast of the feature went off at its point, for its owner.
    EXPECT_EQ(thing_blast_owner, 1);
    EXPECT_EQ(thing_blast_x, feature_probe.point_x);
    feature_array = nullptr;
    feature_capacity = 0;
}

}  // namespace
