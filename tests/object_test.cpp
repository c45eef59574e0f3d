// Special moving objects: creation and slots, the flying machine's take-off,
// fuel and fall, the carrier, the ground mover's probes, creatures and
// destruction, the converter area, the steering rule and the shared
// destruction routine.
#include "things/object.h"

#include <gtest/gtest.h>

#include <vector>

#include "creatures/building.h"
#include "creatures/research.h"
#include "support/issue_world.h"
#include "things/object_control.h"
#include "platform/sfx.h"
#include "things/object_update.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/hash.h"
#include "world/rand.h"
#include "world/tick.h"
#include "world/weather.h"

namespace {

// A map cell value that the ground mover's probes count as water.
constexpr std::uint16_t water = 345;

// Gives each test an empty object pool, a fixed random seed, idle weather and no owned objects.
// Tests place objects by hand, call object_update_all through frames() and read the pool slots
// directly.
struct Objects : ::testing::Test {
    IssueWorld world{40, 30};
    // One entry more than object_max: creation stops at eight objects, and the ninth stays free.
    std::vector<SpecialObject> pool = std::vector<SpecialObject>(9);
    std::array<PlayerControl, 4> saved_rows{};

    void SetUp() override {
        for (SpecialObject& o : pool) {
            o = SpecialObject{};
            // A free slot carries the marker in x as well as a zero active flag, so clearing the
            // struct alone is not enough.
            o.x = level_free_marker;
        }
        object_pool = pool.data();
        object_max = 8;
        object_owned.fill(nullptr);
        object_serial_next = 0;
        object_steer_box = 40;
        level_graphics_index.level_carrier_flag = 0;
        level_graphics_set = 1;
        // Nonzero makes every frame count as a simulation step. Tests of work done only on steps,
        // such as burning fuel, set it to 0 to get frames without one.
        sim_step_due = 0xFF;
        sim_srand(1);
        level_player_count = 4;
        // With both at -1 no strike is under way; the strike test sets them to 0 and 18.
        weather_countdown = -1;
        weather_intensity = -1;
        // take() and the steering write into these global rows, so they are kept here and put back
        // in TearDown.
        for (int p = 0; p < 4; ++p) saved_rows[p] = control_table[p];
    }
    void TearDown() override {
        // The pool belongs to the fixture, so the global pointer must not outlive it.
        object_pool = nullptr;
        object_max = 0;
        object_owned.fill(nullptr);
        level_graphics_index.level_carrier_flag = 0;
        sim_step_due = 0;
        for (int p = 0; p < 4; ++p) control_table[p] = saved_rows[p];
    }

    // The player takes the object as command kind 25 does.
    static void take(SpecialObject& o, int player) {
        // Ownership is recorded in three places that have to agree: the object_owned slot, the
        // player's control row and the object's own owner and driver. A ground mover gets steer
        // kind 1 and cursor 7, a machine 2 and 3.
        object_owned[static_cast<std::size_t>(player)] = &o;
        control_table[player].steer_kind = o.kind == object_kind_ground ? 1 : 2;
        control_table[player].steer_active = 1;
        control_table[player].steer_guard = 1;
        control_table[player].cursor = o.kind == object_kind_ground ? 7 : 3;
        o.owner = o.driver = static_cast<std::uint8_t>(player);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) object_update_all();
    }
    static int count_things(int type) {
        int n = 0;
        for (std::uint32_t i = 0; i < thing_capacity; ++i) n += thing_pool[i].active && thing_pool[i].type == type;
        return n;
    }
    // The state after an owned object is gone: its slot and sound channel are released, and the
    // player's row has lost the steering and the cursor. steer_guard is still the 1 that take()
    // set; ending the steering does not clear it.
    static void expect_steering_ended(const SpecialObject& o, int player) {
        EXPECT_EQ(o.active, 0);
        EXPECT_EQ(o.channel, sfx_no_channel);
        EXPECT_EQ(object_owned[static_cast<std::size_t>(player)], nullptr);
        EXPECT_EQ(control_table[player].steer_active, 0);
        EXPECT_EQ(control_table[player].steer_guard, 1);
        EXPECT_EQ(control_table[player].cursor, 0);
    }
};

TEST_F(Objects, AFlyingMachineTakesOneSlotWithoutCarriersAndTwoWithThem) {
    SpecialObject* m = object_create_flying(100, 100, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, &pool[0]);
    EXPECT_EQ(m->kind, object_kind_flying);
    EXPECT_EQ(m->countdown, 5);
    EXPECT_EQ(m->altitude, 32);
    EXPECT_EQ(m->fuel, object_fuel_full);
    EXPECT_EQ(m->frame, 4);  // heading 90
    EXPECT_EQ(pool[1].active, 0);
    // The next object takes the slot the carrier would have had.
    ASSERT_EQ(object_create_ground(200, 100, 1), &pool[1]);

    // The flag is read when a machine is made: the one in pool[0] was made without a carrier and
    // gets none now, while the new one takes pool[2] and its carrier pool[3].
    level_graphics_index.level_carrier_flag = 1;
    SpecialObject* m2 = object_create_flying(300, 200, 2);
    ASSERT_EQ(m2, &pool[2]);
    const SpecialObject& c = pool[3];
    EXPECT_EQ(c.active, 1);
    EXPECT_EQ(c.kind, object_kind_carrier);
    EXPECT_EQ(c.countdown, 2);
    EXPECT_EQ(c.frame, 16);
#if !POG_EDITION_SOLO
    EXPECT_NE(c.serial, m2->serial);
#endif
}

TEST_F(Objects, AMachineWithoutRoomForItsSecondSlotIsNotMade) {
    // Seven movers fill slots 0 to 6 and leave only slot 7 free.
    for (int i = 0; i < 7; ++i) ASSERT_NE(object_create_ground(static_cast<std::int16_t>(i * 40), 0, 0), nullptr);
    const SpecialObject last = pool[7];
    // The carrier flag is 0 here, and still one free slot is not enough for a machine. The refusal
    // must leave slot 7 untouched, which the ground mover made next proves by taking it.
    EXPECT_EQ(object_create_flying(100, 100, 0), nullptr);
    EXPECT_EQ(pool[7].active, 0);
    EXPECT_EQ(pool[7].x, last.x);
    EXPECT_NE(object_create_ground(0, 100, 0), nullptr);
    EXPECT_EQ(object_create_ground(0, 100, 0), nullptr);  // object_max reached
}

TEST_F(Objects, ADrivenMachineLeavesTheGroundAfterFiveFramesAndClimbsAfterThirty) {
    SpecialObject& m = *object_create_flying(300, 200, 0);
    // Without a driver the countdown does not run, so it still stands at 5 after three frames.
    frames(3);
    EXPECT_EQ(m.state, object_state_ground);  // nobody drives it
    EXPECT_EQ(m.countdown, 5);
    take(m, 0);
    frames(4);
    EXPECT_EQ(m.state, object_state_ground);
    frames(1);
    EXPECT_EQ(m.state, object_state_take_off);
    EXPECT_EQ(m.countdown, 30);
    // The thirty frames of the take-off countdown change neither altitude nor y. After them each
    // frame adds 1 to the altitude and takes 1 from y, so 22 frames lead from 32 to 54, where the
    // state becomes flying, and from y 200 to 178.
    frames(30);
    EXPECT_EQ(m.altitude, 32);
    EXPECT_EQ(m.y, 200);
    frames(21);
    EXPECT_EQ(m.altitude, 53);
    EXPECT_EQ(m.state, object_state_take_off);
    frames(1);
    EXPECT_EQ(m.altitude, 54);
    EXPECT_EQ(m.y, 200 - 22);
    EXPECT_EQ(m.state, object_state_flying);
}

TEST_F(Objects, FuelCountsStepsNotFrames) {
    SpecialObject& m = *object_create_flying(300, 200, 0);
    take(m, 0);
    m.state = object_state_flying;
    m.altitude = 54;
    m.fuel = 3;
    // Frames without a step burn nothing, however many pass.
    sim_step_due = 0;
    frames(50);
    EXPECT_EQ(m.fuel, 3);
    EXPECT_EQ(m.state, object_state_flying);
    sim_step_due = 0xFF;
    // Three steps use up the fuel, but reaching 0 does not end the flight yet; the next step
    // starts the fall.
    frames(3);
    EXPECT_EQ(m.fuel, 0);
    EXPECT_EQ(m.state, object_state_flying);
    frames(1);
    EXPECT_EQ(m.state, object_state_falling);
    EXPECT_EQ(m.countdown, 4);
    // The fall ends the steering at once; the machine comes down and is gone.
    EXPECT_EQ(object_owned[0], nullptr);
    EXPECT_EQ(control_table[0].steer_active, 0);
    // More than enough frames for the fall to end and the slot to be freed.
    frames(200);
    EXPECT_EQ(m.active, 0);
}

TEST_F(Objects, AnIntensity18StrikeOverTheMachineBringsItDown) {
    SpecialObject& m = *object_create_flying(300, 200, 0);
    m.state = object_state_flying;
    weather_countdown = 0;
    weather_intensity = 18;
    weather_strike_left = 100;
    weather_strike_right = 300 + 32;  // x must lie below right - 32
    weather_strike_top = 100;
    weather_strike_bottom = 400;
    // The bound is strict: 300 < 332 - 32 = 300 fails, so this strike misses. One pixel more on
    // the right edge gives 300 < 301, and the machine falls.
    frames(1);
    EXPECT_EQ(m.state, object_state_flying);
    weather_strike_right = 300 + 33;
    frames(1);
    EXPECT_EQ(m.state, object_state_falling);
    weather_countdown = -1;
}

TEST_F(Objects, TheCarrierCatchesNothingWhileItsMachineStandsAndGoesWithIt) {
    level_graphics_index.level_carrier_flag = 1;
    SpecialObject& m = *object_create_flying(160, 160, 0);
    SpecialObject& c = pool[1];
    UnitRecord& flyer = world.add_unit(1, 165, 160, 1);
    flyer.state = 28;
    flyer.altitude = 50;
    // Nobody drives the machine, so it stays on the ground. The carrier rides at a fixed offset
    // from it, 1 px left, 8 px up and 10 higher: (159, 152) at altitude 32 + 10 = 42. The creature
    // is close by at altitude 50 but is left alone.
    frames(10);
    EXPECT_EQ(c.x, 159);
    EXPECT_EQ(c.y, 152);
    EXPECT_EQ(c.altitude, 42);
    EXPECT_EQ(flyer.state, 28);
    EXPECT_EQ(c.frame, 16);
    // Flying, it snatches the creature.
    m.state = object_state_flying;
    m.altitude = 54;
    // At altitude 54 the carrier hangs at 64. State 37 is the caught creature, and the carrier's
    // frame changes from 16 to 17 with the catch.
    frames(1);
    EXPECT_EQ(c.altitude, 64);
    EXPECT_EQ(flyer.state, 37);
    EXPECT_EQ(flyer.causer, 0);
    EXPECT_EQ(c.frame, 17);
    // Freed at its update after the machine's.
    m.active = 0;
    frames(1);
    EXPECT_EQ(c.active, 0);
}

TEST_F(Objects, TheCarrierTakesOnlyCreaturesAtItsHeightThatMayBeCarriedOff) {
    level_graphics_index.level_carrier_flag = 1;
    SpecialObject& m = *object_create_flying(160, 160, 0);
    m.state = object_state_flying;
    m.altitude = 54;  // carrier at 64
    struct Case {
        std::uint8_t state;
        std::int8_t altitude;
        std::uint8_t after;
    };
    // The first two rows fix the reach downwards: 64 - 39 = 25 is caught, 64 - 38 = 26 is not. The
    // other three are at 60, well within reach, so the state alone decides: 29 and 50 are carried
    // off, 1 is not.
    const Case cases[] = {{28, 39, 37}, {28, 38, 28}, {29, 60, 37}, {1, 60, 1}, {50, 60, 37}};
    std::vector<UnitRecord*> units;
    for (const Case& k : cases) {
        UnitRecord& u = world.add_unit(1, 165, 160, 1);
        u.state = k.state;
        u.altitude = k.altitude;
        units.push_back(&u);
    }
    frames(1);
    for (std::size_t i = 0; i < units.size(); ++i) EXPECT_EQ(units[i]->state, cases[i].after) << i;
}

TEST_F(Objects, TheCarrierBurstsTravellersAtItsHeight) {
    level_graphics_index.level_carrier_flag = 1;
    SpecialObject& m = *object_create_flying(160, 160, 3);
    m.state = object_state_flying;
    m.altitude = 54;
    // The first of the three is within reach of the carrier, which hangs at 54 + 10 = 64. The
    // other two each miss by one measure only, height or x.
    thing_spawn(85, 170, 160, 0, 0, 0, 4, 0, 60, 0, 0);
    thing_spawn(85, 170, 160, 0, 0, 0, 4, 0, 20, 0, 0);  // too low
    thing_spawn(85, 230, 160, 0, 0, 0, 4, 0, 60, 0, 0);  // beside it
    frames(1);
    EXPECT_EQ(count_things(85), 2);
    ASSERT_EQ(count_things(56), 1);
    // The burst, a thing of type 56, takes over the x and altitude of the traveller that is gone.
    for (std::uint32_t i = 0; i < thing_capacity; ++i)
        if (thing_pool[i].active && thing_pool[i].type == 56) {
            EXPECT_EQ(thing_pool[i].frame, 262);
            EXPECT_EQ(thing_pool[i].altitude, 60);
            EXPECT_EQ(thing_pool[i].x, 170);
        }
}

// A thing pool with room for the debris: eight chain blasts of four pieces.
struct ObjectsWithDebris : Objects {
    // Again one entry more than the capacity. The 32 pieces of eight blasts have to fit, or the
    // counts below would come out short.
    std::vector<Thing> things = std::vector<Thing>(65);
    void SetUp() override {
        Objects::SetUp();
        for (Thing& t : things) t = Thing{}, t.x = level_free_marker;
        thing_pool = things.data();
        thing_capacity = 64;
    }
    // The four pieces of a blast have types 35 to 38, so each complete blast adds four to this
    // count.
    int debris() const {
        int n = 0;
        for (const Thing& t : things) n += t.active && t.type >= 35 && t.type <= 38;
        return n;
    }
};

TEST_F(ObjectsWithDebris, AGroundMoverDrivenOffTheMapIsDestroyedWithEightDebrisBlasts) {
    // Starts at 598. The first frame brings it to 608, where its 32 px box just ends at the map's
    // edge, 640, and it lives. The second would take it 10 px beyond, and it is destroyed and
    // freed within that frame.
    SpecialObject& g = *object_create_ground(40 * 16 - 42, 100, 0);
    take(g, 0);
    g.throttle = 90;  // 10 px a frame to the right
    frames(1);
    EXPECT_EQ(g.active, 1);
    EXPECT_EQ(debris(), 0);
    frames(1);
    expect_steering_ended(g, 0);
    EXPECT_EQ(debris(), 8 * 4);
}

TEST_F(ObjectsWithDebris, AGroundMoverOnWaterOnItsFourSidesSinksInEightDebrisBlasts) {
    world.map.fill(water);
    world.map.at(11, 10) = 0;  // the front still on land
    SpecialObject& g = *object_create_ground(145, 150, 0);
    take(g, 0);
    // Sinking takes two frames: the first only sets the destroyed state, and the next update makes
    // the debris and frees the slot.
    frames(1);
    EXPECT_EQ(g.state, object_state_destroyed);
    frames(1);
    EXPECT_EQ(g.active, 0);
    EXPECT_EQ(debris(), 8 * 4);
}

TEST_F(Objects, AGroundMoverWithItsFourSideProbesOnWaterSinks) {
    // Heading 90: probes 0, 2, 3, 4 in cells (10, 10), (10, 11), (9, 10) and
    // (9, 10); the front in cell (11, 10).
    world.map.at(10, 10) = water;
    world.map.at(10, 11) = water;
    SpecialObject& g = *object_create_ground(145, 150, 0);
    take(g, 0);
    frames(1);
    EXPECT_EQ(g.state, 0);  // three of four
    // Cell (9, 10) completes the water under the four side probes, so the next frame sinks the
    // mover. It stays active for that frame, and the steering ends with the update after it.
    world.map.at(9, 10) = water;
    frames(1);
    EXPECT_EQ(g.state, object_state_destroyed);
    EXPECT_EQ(g.active, 1);
    frames(1);
    expect_steering_ended(g, 0);
}

TEST_F(Objects, AGroundMoverStopsAtTilesThatDoNotLetItOnAndAtOtherMovers) {
    SpecialObject& g = *object_create_ground(100, 100, 0);
    take(g, 0);
    g.throttle = 90;
    world.map.at(8, 7) = 600;  // a tile it may not drive on, in front: (100 + 31 + 10, 116)
    frames(1);
    EXPECT_EQ(g.x, 100);
    world.map.at(8, 7) = 0;
    // At 100 the mover's box ends at 131 and does not touch the other's, which starts at 140. A
    // step of 10 px would reach 141, so the way is tested before moving and the mover stays where
    // it is.
    SpecialObject& other = *object_create_ground(140, 100, 1);
    frames(1);
    EXPECT_EQ(g.x, 100);
    other.x = 300;
    // Being blocked did not cost it any throttle: with the way clear it moves the full 10 px at
    // once.
    frames(1);
    EXPECT_EQ(g.x, 110);
}

TEST_F(Objects, ADrivenGroundMoverKnocksCreaturesAsideAndStrikesDownTheWeak) {
    struct Case {
        std::uint8_t facing;
        std::int16_t heading;
        std::int8_t health;
        std::uint8_t state;
        std::uint8_t after;
    };
    // State 17 and 18 are the two directions of the knock. Facing decides where it can, otherwise
    // the parity of the mover's heading does. The blow costs 6 health, so a creature with 6 is
    // left with 0 and goes to 38, as does one already in state 23.
    const Case cases[] = {
        {3, 91, 10, 1, 17},  // facing left
        {1, 90, 10, 1, 18},  // facing right
        {0, 90, 10, 1, 17},  // neither, even heading
        {0, 91, 10, 1, 18},  // neither, odd heading
        {0, 90, 6, 1, 38},   // no health left
        {0, 90, 10, 23, 38}, // already knocked down
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int{k.facing} << " " << k.heading << " " << int{k.health});
        // Empties the pool so that the last case's mover does not stand in the way of the new one.
        for (SpecialObject& o : pool) o = SpecialObject{}, o.x = level_free_marker;
        SpecialObject& g = *object_create_ground(100, 100, 0);
        take(g, 0);
        // Heading and target are equal, so the mover does not turn during the frame and the parity
        // under test holds.
        g.heading = g.target_heading = k.heading;
        // The smallest throttle is enough; a standing mover hurts nobody.
        g.throttle = 1;
        UnitRecord& u = world.add_unit(1, 108, 104, 1);
        u.facing = k.facing;
        u.health = k.health;
        u.state = k.state;
        // Set to a value other than the driver's, so the 0 expected below has to come from the
        // blow.
        u.causer = 4;
        frames(1);
        EXPECT_EQ(u.state, k.after);
        EXPECT_EQ(u.causer, 0);
        u.x = level_free_marker;  // the next case's unit takes its row
    }
}

TEST_F(Objects, AGroundMoverCrushesThingsAndLeavesCreaturesAloneWhenStanding) {
    SpecialObject& g = *object_create_ground(100, 100, 0);
    take(g, 0);
    UnitRecord& u = world.add_unit(1, 108, 104, 1);
    u.health = 10;
    thing_spawn(22, 108, 104, 0, 0, 0, 4, 0, 16, 0, 0);  // an area-hittable bonus
    // At throttle 0 both the creature and the bonus lie inside the mover's box and neither is
    // touched.
    frames(1);
    EXPECT_EQ(u.health, 10);  // throttle 0
    EXPECT_EQ(count_things(22), 1);
    g.throttle = 1;
    frames(1);
    EXPECT_LE(u.health, 4);  // 6 from the mover (the punch takes its own)
    EXPECT_TRUE(u.state == 17 || u.state == 18);
    // The crushed bonus is gone and one thing of type 70 has appeared.
    EXPECT_EQ(count_things(22), 0);
    EXPECT_EQ(count_things(70), 1);
}

TEST_F(Objects, EveryWayAMoverOrMachineIsDestroyedEndsItsDriversSteering) {
    struct Case {
        const char* what;
        std::uint8_t kind;
        void (*destroy)(SpecialObject&, IssueWorld&);
    };
    // Each row brings about one kind of end, and the same check must hold after all of them. Some
    // only set the state or place the object and leave the rest to the updates that follow.
    const Case cases[] = {
        {"a bomb, chain link or feature", object_kind_ground,
         [](SpecialObject& o, IssueWorld&) { o.state = object_state_destroyed; }},
        {"sinking", object_kind_ground,
         [](SpecialObject&, IssueWorld& w) { w.map.fill(water), w.map.at(11, 10) = 0; }},
        {"a hit building", object_kind_ground,
         [](SpecialObject& o, IssueWorld& w) {
             // The building stands at cell (2, 7) and the mover seven cells right of and two below
             // it, at (144, 144), where the shot finds it as the parked vehicle. The flag has to
             // be set first, and the shot clears it.
             Building& b = w.add_building(2, 7, 0, 0);
             b.vehicle = 1;
             o.x = (2 + 7) * 16;
             o.y = (7 + 2) * 16;
             object_hit_by_shot(&b);
             EXPECT_EQ(b.vehicle, 0);
         }},
        {"the map edge", object_kind_ground,
         [](SpecialObject& o, IssueWorld&) { o.x = 40 * 16 - 40, o.throttle = 90; }},
        {"the fall", object_kind_flying, [](SpecialObject& o, IssueWorld&) { o.fuel = -1; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The sinking case floods the map, so the ground is restored for the next.
        world.map.fill(0);
        for (SpecialObject& o : pool) o = SpecialObject{}, o.x = level_free_marker;
        SpecialObject& o = k.kind == object_kind_ground ? *object_create_ground(145, 150, 2)
                                                        : *object_create_flying(145, 150, 2);
        take(o, 2);
        // Only a flying machine runs out of fuel, so the take-off is skipped.
        if (k.kind == object_kind_flying) o.state = object_state_flying, o.altitude = 54;
        // Without a channel of its own the object could pass the check for sfx_no_channel without
        // having released anything.
        o.channel = 5;  // an engine channel of its own
        k.destroy(o, world);
        // Long enough for the slowest of these ends, the fall.
        frames(300);
        expect_steering_ended(o, 2);
    }
}

TEST_F(Objects, EndingTheSteeringOfAMachineNobodyOwnsTouchesNoRow) {
    SpecialObject& m = *object_create_flying(300, 200, 0);
    m.state = object_state_flying;
    // There is no control row for this owner, so ending the steering has to skip the rows
    // altogether.
    m.owner = m.driver = object_nobody;  // left while flying
    m.fuel = 0;
    // Every row is marked as steering and player 1 owns another object, so a write to the wrong
    // row or a cleared slot would show.
    for (int p = 0; p < 4; ++p) control_table[p].steer_active = 1;
    SpecialObject& other = *object_create_ground(50, 50, 1);
    object_owned[1] = &other;
    frames(1);
    EXPECT_EQ(m.state, object_state_falling);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(control_table[p].steer_active, 1);
    EXPECT_EQ(object_owned[1], &other);
}

TEST_F(Objects, AnUnownedMachineTurnsBackFromTheEdgeOnItsOwnBox) {
    SpecialObject& m = *object_create_flying(10, 220, 4);
    m.state = object_state_flying;
    m.altitude = 54;
    // Both steering box sizes must give the same heading, because an unowned machine uses its own
    // 32 px box: from (10, 220) its centre is (26, 236). The map centre is (320, 240).
    for (std::int16_t box : {40, 200}) {
        object_steer_box = box;
        m.x = 10;
        m.y = 220;
        m.throttle = 0;
        frames(1);
        // Toward the centre (320, 240) from the box centre (26, 236).
        angle_dx = 320 - 26;
        angle_dy = 240 - 236;
        // angle_direction_from_delta reads the delta from the two globals just set. The expected
        // heading therefore goes through the same direction table as the machine's.
        EXPECT_EQ(m.target_heading, angle_direction_headings[static_cast<std::size_t>(angle_direction_from_delta())]);
        EXPECT_EQ(m.throttle, 1);
    }
    // Near the edge the throttle rose from 0 to 1, but at 20 it rises no further. Away from the
    // edge it drops by 1 a frame.
    m.throttle = 20;
    m.x = 10;
    frames(1);
    EXPECT_EQ(m.throttle, 20);
    m.x = 300;
    m.y = 200;
    frames(1);
    EXPECT_EQ(m.throttle, 19);
}

TEST_F(Objects, AShotAtABuildingBringsDownOnlyTheVehicleParkedBesideIt) {
    Building& b = world.add_building(5, 5, 0, 0);
    b.vehicle = 1;
    SpecialObject& far_mover = *object_create_ground(500, 400, 0);  // lower right, not parked here
    // This is the parking place of a flying machine for a building at cell (5, 5): 32 px right and
    // 8 px up, at (112, 72).
    SpecialObject& parked = *object_create_flying(5 * 16 + 32, 5 * 16 - 8, 0);
    object_hit_by_shot(&b);
    EXPECT_EQ(far_mover.state, 0);
    EXPECT_EQ(parked.state, object_state_falling);
    EXPECT_EQ(b.vehicle, 0);
    // The machine is stood up again in the same place, but the first shot cleared the building's
    // vehicle flag, so the second finds nothing to bring down.
    parked.state = 0;
    object_hit_by_shot(&b);
    EXPECT_EQ(parked.state, 0);
}

TEST_F(Objects, AConverterAreaConvertsTenThenVanishes) {
    invention_use_x = 200;
    invention_use_y = 200;
    // The area is centred on the point of use: x starts at 200 - 48 = 152 and ends at 152 + 96 =
    // 248.
    SpecialObject& a = *object_create_converter(0);
    EXPECT_EQ(object_converter_made, 1);
    EXPECT_EQ(a.x, 152);
    EXPECT_EQ(a.box_x2, 248);
    EXPECT_EQ(a.frame, 37);
    unit_capacity = 8;
    std::vector<UnitRecord*> flyers;
    // Twelve candidates from two teams, two more than the area converts. All have a walk target
    // and lie inside the box, at x 160 to 210.
    for (int t = 1; t <= 2; ++t)
        for (int i = 0; i < 6; ++i) {
            UnitRecord& u = world.add_unit(t, static_cast<std::int16_t>(160 + i * 10), 190, 1);
            u.state = i == 0 ? 50 : 28;
            u.altitude = 40;
            u.target_x = 10;
            flyers.push_back(&u);
        }
    UnitRecord& walker = world.add_unit(1, 200, 200, 1);  // no walk target
    walker.target_x = -1;
    walker.altitude = 60;
    // Already on the area's side. It must not use up one of the ten, or fewer than ten of the
    // others would have joined.
    UnitRecord& own = world.add_unit(0, 200, 200, 1);
    own.state = 28;
    own.target_x = 5;
    frames(1);
    int joined = 0;
    for (UnitRecord* u : flyers) joined += u->team == 0;
    EXPECT_EQ(joined, 10);
    EXPECT_EQ(flyers[0]->state, 28);  // was carrying an invention
    EXPECT_EQ(walker.team, 1);
    // Freeing the area only clears its active flag, so the count can still be read from the slot.
    EXPECT_EQ(a.converted, 10);
    EXPECT_EQ(a.active, 0);
    EXPECT_EQ(count_things(63), 4);  // the sparks of the step
}

TEST_F(Objects, AConverterAreaSparksOnlyOnSteps) {
    invention_use_x = 200;
    invention_use_y = 200;
    SpecialObject& a = *object_create_converter(1);
    sim_step_due = 0;
    frames(3);
    EXPECT_EQ(count_things(63), 0);
    sim_step_due = 0xFF;
    frames(1);
    EXPECT_EQ(count_things(63), 4);
    // Where a spark appears varies, so only the ranges are checked, each 80 px wide. The area
    // makes no other things, so every active one must be a spark.
    for (std::uint32_t i = 0; i < thing_capacity; ++i) {
        const Thing& t = thing_pool[i];
        if (!t.active) continue;
        EXPECT_GE(t.x, a.x);
        EXPECT_LT(t.x, a.x + 80);
        EXPECT_GE(t.y, a.y + 8);
        EXPECT_LT(t.y, a.y + 88);
        EXPECT_EQ(t.frame, 388);
        EXPECT_EQ(t.altitude, 64);
    }
}

TEST_F(Objects, FramesFollowTheHeadingBySector) {
    SpecialObject& m = *object_create_flying(0, 0, 0);
    SpecialObject& g = *object_create_ground(100, 0, 0);
    struct Case {
        std::int16_t heading;
        std::int16_t frame;
    };
    // Frames count down as the heading grows, four to a quarter turn: 180 gives 0, 90 gives 4, 0
    // gives 8 and 270 gives 12. The last rows sit close to sector borders: 100 still shows 4 and
    // 103 already 3, 350 shows 8 and 349 shows 9.
    for (const Case k : {Case{90, 4}, Case{180, 0}, Case{0, 8}, Case{270, 12}, Case{135, 2}, Case{100, 4},
                         Case{103, 3}, Case{350, 8}, Case{349, 9}}) {
        for (SpecialObject* o : {&m, &g}) {
            o->heading = k.heading;
            object_current = o;
            object_frame_from_heading();
            // Ground movers use the same order 21 frames further on, so heading 180 shows 21.
            EXPECT_EQ(o->frame, k.frame + (o == &g ? 21 : 0)) << k.heading;
        }
    }
}

TEST_F(Objects, FindAtTestsTheBoxKindAndException) {
    SpecialObject& a = *object_create_ground(100, 100, 0);
    SpecialObject& b = *object_create_ground(110, 100, 0);
    EXPECT_EQ(object_find_at(100, 100, object_kind_ground, nullptr), &a);
    // This point lies in both boxes, x 100 to 131 and 110 to 141; the object in the lower slot is
    // returned.
    EXPECT_EQ(object_find_at(131, 131, object_kind_ground, nullptr), &a);
    EXPECT_EQ(object_find_at(132, 100, object_kind_ground, &a), &b);
    // Just past the second box: 110 + 32 = 142 is outside.
    EXPECT_EQ(object_find_at(142, 100, object_kind_ground, nullptr), nullptr);
    EXPECT_EQ(object_find_at(100, 100, object_kind_ground, &a), nullptr);
    EXPECT_EQ(object_find_at(100, 100, object_kind_flying, nullptr), nullptr);
}

TEST_F(Objects, TheSteeringRuleTurnsTowardThePointerAndSetsTheThrottle) {
    // The steering box follows the zoom: 320 gives 40, and its middle is then 20 px from the
    // object's corner, at (220, 220).
    control_table[0].zoom = 320;
    object_steer_box_update();
    EXPECT_EQ(object_steer_box, 40);
    SpecialObject& m = *object_create_flying(200, 200, 0);
    take(m, 0);
    // The steering rule works for the current player, so the index and the row pointer are set
    // together.
    control_cur_player = 0;
    control_current = &control_table[0];
    control_current->map_x = 400;  // far to the right
    control_current->map_y = 220;
    object_steer_owned();
    EXPECT_EQ(m.target_heading, 90);
    EXPECT_EQ(m.throttle, 1);
    // The throttle moves by 1 a call toward its goal, so 200 calls are enough for it to settle at
    // 72 and stay there.
    for (int i = 0; i < 200; ++i) object_steer_owned();
    EXPECT_EQ(m.throttle, 72);  // (400 - 220) x 10 / 25
    control_current->map_x = 230;  // inside the box, ahead
    control_current->map_y = 225;
    object_steer_owned();
    EXPECT_EQ(m.throttle, 71);
    // By distance alone the goal would be 220 x 10 / 25 = 88, above the present 71. The throttle
    // still drops, because the pointer is behind the machine. Its heading stays 90, as no update
    // runs in this test; only the target changes.
    control_current->map_x = 0;  // behind: 90 -> 270
    object_steer_owned();
    EXPECT_EQ(m.target_heading, 270);
    EXPECT_EQ(m.throttle, 70);
    control_current->map_x = 5000;  // far away: the throttle tops out at 90
    // The formula gives far more than 90 here. From 70 the limit is reached after 20 calls, and
    // the rest must not pass it.
    for (int i = 0; i < 100; ++i) object_steer_owned();
    EXPECT_EQ(m.throttle, 90);
}

TEST_F(Objects, ChannelsStayOutOfTheWorldHash) {
    SpecialObject& m = *object_create_flying(300, 200, 0);
    const std::uint64_t before = world_hash();
    m.channel = 7;
    EXPECT_EQ(world_hash(), before);
    // The counter-check: a change of position in the same slot does alter the hash, so the
    // equality above is not due to the object being left out.
    m.x = 301;
    EXPECT_NE(world_hash(), before);
}

TEST_F(Objects, TheSameSceneFromTheSameSeedGivesTheSameWorld) {
    level_graphics_index.level_carrier_flag = 1;
    // Plays the scene from a clean start: both pools, both serial counters and the random seed are
    // reset, since a remnant of any of them could change the hash. The thing loop includes the
    // spare entry at thing_capacity.
    auto run = [&](std::uint32_t seed) {
        for (SpecialObject& o : pool) o = SpecialObject{}, o.x = level_free_marker;
        for (std::uint32_t i = 0; i <= thing_capacity; ++i) thing_pool[i] = Thing{}, thing_pool[i].x = level_free_marker;
        object_serial_next = thing_serial_next = 0;
        sim_srand(seed);
        SpecialObject& m = *object_create_flying(160, 160, 0);
        take(m, 0);
        SpecialObject& g = *object_create_ground(100, 300, 1);
        take(g, 1);
        g.throttle = 30;
        UnitRecord& flyer = world.add_unit(2, 165, 160, 1);
        for (int f = 0; f < 120; ++f) {
            // Every second frame is a step, so the 120 frames mix the work done on steps with the
            // work done on each frame.
            sim_step_due = f % 2 ? 0xFF : 0;
            // Holds the creature in place and at a height the carrier can reach once the machine
            // flies, until it is caught.
            if (flyer.state != 37) flyer.state = 28, flyer.altitude = 45, flyer.x = 165, flyer.y = 160;
            // The target stays 15 degrees ahead of the heading, so the mover keeps turning.
            g.target_heading = static_cast<std::int16_t>((g.heading + 15) % 360);
            object_update_all();
        }
        const std::uint64_t h = world_hash();
        // Done after the hash is taken: it frees the creature's row, so the next run gets the same
        // one.
        flyer.x = level_free_marker;
        object_owned.fill(nullptr);
        return h;
    };
    const std::uint64_t a = run(7);
    EXPECT_EQ(run(7), a);
}

}  // namespace
