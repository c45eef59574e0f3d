#include <gtest/gtest.h>

#include <cstring>

#include "creatures/lure.h"
#include "support/unit_world.h"
#include "things/thing_spawn.h"

namespace {

using Lures = Units;

TEST_F(Lures, ATypeOneBoxWeighsRangeLessDistanceTimesStrength) {
    UnitRecord& u = walker(0, 200, 100, 0);
    LurePoint* l = lure_add(1, 300, 100, 4, 1);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->range_x, 160);
    EXPECT_EQ(l->strength, 9);
    std::int32_t d = 0;
    EXPECT_EQ(lure_weight_for_unit(*l, u, &d), (160 - 100) * 9);
    EXPECT_EQ(d, 100);
    EXPECT_EQ(lure_best_for_unit(u), l);
    // Outside the box it does not act.
    u.x = 100;
    u.y = 300;
    EXPECT_EQ(lure_best_for_unit(u), nullptr);
}

TEST_F(Lures, AFlagActsOnItsPlayersBuildersAnywhereWithMinusFive) {
    UnitRecord& builder = walker(1, 20, 20, 1);
    UnitRecord& breeder = walker(1, 20, 20, 0);
    UnitRecord& other = walker(0, 20, 20, 1);
    lure_flag_move(1, 400, 280);
    ASSERT_TRUE(map_lure_flags[1].set);
    LurePoint* flag = &lure_points[0];
    EXPECT_EQ(lure_weight_for_unit(*flag, builder, nullptr), -5);
    EXPECT_EQ(lure_best_for_unit(builder), flag);
    EXPECT_EQ(lure_best_for_unit(breeder), nullptr);
    EXPECT_EQ(lure_best_for_unit(other), nullptr);
    // Moving the flag moves its lure.
    lure_flag_move(1, 100, 120);
    EXPECT_EQ(lure_points[0].x, 100);
    EXPECT_EQ(lure_points[1].active, 0);
    EXPECT_EQ(lure_remove(0, 100, 120, 1, 1), 1);
    EXPECT_EQ(lure_remove(0, 100, 120, 1, 1), 0);
}

TEST_F(Lures, EqualWeightsKeepTheLowerRow) {
    UnitRecord& u = walker(0, 200, 200, 0);
    LurePoint* first = lure_add(1, 250, 200, 4, 0);
    LurePoint* second = lure_add(1, 150, 200, 4, 0);
    EXPECT_EQ(lure_best_for_unit(u), first);
    second->x = 240;  // closer: stronger
    EXPECT_EQ(lure_best_for_unit(u), second);
}

TEST_F(Lures, TheTieRuleOfTheWeights) {
    struct Case {
        std::int32_t a, b, d, better;
    };
    const Case cases[] = {
        {-5, -9, 0, -9},    // both everywhere: the stronger
        {-9, -5, 0, -9},
        {-5, 100, 10, 100}, // |a| x d = 50 < 100
        {-5, 100, 30, -5},  // 150 >= 100
        {100, -5, 0, -5},   // a x d = 0 < 5
        {100, -5, 1, 100},
        {300, 540, 0, 540},
        {540, 540, 0, 540},
    };
    for (const Case& c : cases) EXPECT_EQ(lure_weight_better(c.a, c.b, c.d), c.better) << c.a << " " << c.b;
}

TEST_F(Lures, NoThirtyThirdLure) {
    for (int i = 0; i < 32; ++i) ASSERT_NE(lure_add(i % 4, i, i, 4, 0), nullptr);
    EXPECT_EQ(lure_add(1, 500, 500, 4, 0), nullptr);
    EXPECT_EQ(lure_points[32].active, 0);
    EXPECT_EQ(lure_points[32].x, level_free_marker);
    EXPECT_EQ(lure_add(7, 0, 0, 4, 0), nullptr);
}

TEST_F(Lures, ValidationDropsBaitLuresWhoseThingIsGone) {
    LurePoint* kept = lure_add(1, 64, 80, 4, 2);
    LurePoint* gone = lure_add(1, 96, 80, 4, 2);
    LurePoint* other = lure_add(3, 96, 80, 4, 2);
    ASSERT_TRUE(thing_spawn(45, 64, 80, 0, 0, 0, 2, 0, 16, 0, 0));
    ASSERT_TRUE(thing_spawn(45, 96, 80, 0, 0, 0, 1, 0, 16, 0, 0));  // another owner's bait
    lure_validate_all();
    EXPECT_EQ(kept->active, 1);
    EXPECT_EQ(gone->active, 0);
    EXPECT_EQ(other->active, 1);
}

// Every row is found by its active byte alone, whatever that byte holds,
// among rows that differ from it only there (one of them taken for active
// would win the tie as the lower row).
TEST_F(Lures, AnActiveRowIsFoundWhereverItStandsAmongIdleOnes) {
    UnitRecord& u = walker(0, 200, 100, 0);
    LurePoint* made = lure_add(1, 300, 100, 4, 1);
    ASSERT_NE(made, nullptr);
    const LurePoint bait = *made;
    LurePoint idle = bait;
    idle.active = 0;
    for (int k = 0; k < lure_points_used; ++k)
        for (const std::uint8_t active : {std::uint8_t{1}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            SCOPED_TRACE(k * 1000 + active);
            for (int i = 0; i < lure_points_used; ++i) lure_points[i] = idle;
            lure_points[k] = bait;
            lure_points[k].active = active;
            EXPECT_EQ(lure_best_for_unit(u), &lure_points[k]);
            // With no bait thing on the map the row is dropped, and only it.
            lure_validate_all();
            EXPECT_EQ(lure_points[k].active, 0);
            for (int i = 0; i < lure_points_used; ++i)
                EXPECT_EQ(std::memcmp(&lure_points[i], i == k ? &lure_points[k] : &idle, sizeof idle), 0) << i;
        }
}

}  // namespace
