#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "creatures/unit_index.h"
#include "creatures/unit_state.h"
#include "creatures/unit_state_inline.h"
#include "support/unit_world.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/feature.h"
#include "world/session.h"
#include "world/terrain.h"
#if !POG_EDITION_SOLO
#include "network/turn.h"
#endif

namespace {

using Walking = Units;

// A lure row placed by hand, acting in a box of the given half-size.
LurePoint& lure_row(int row, int type, int x, int y, int range) {
    LurePoint& l = lure_points[row];
    l = LurePoint{};
    l.x = static_cast<std::int16_t>(x);
    l.y = static_cast<std::int16_t>(y);
    l.class_mask = 15;
    l.strength = 9;
    l.range_x = l.range_y = static_cast<std::int16_t>(range);
    l.type = static_cast<std::uint8_t>(type);
    l.active = 1;
    l.team = 4;
    return l;
}

TEST_F(Walking, ALureSetsTheWalkLengthWithinTheClassLimitAndTheTypesMinimum) {
    UnitRecord& breeder = walker(0, 100, 200, 0);
    lure_row(0, 1, 400, 207, 400);  // 300 pixels to the right of the foot
    unit_current = &breeder;
    unit_choose_walk();
    EXPECT_EQ(breeder.facing, 1);
    EXPECT_EQ(breeder.walk_countdown, 150);
    EXPECT_EQ(breeder.state, 0);
    UnitRecord& scientist = walker(0, 300, 200, 3);
    lure_row(0, 1, 300, 211, 400);  // 4 pixels below the foot's (y + 15)
    unit_current = &scientist;
    unit_choose_walk();
    EXPECT_EQ(scientist.facing, 2);
    EXPECT_EQ(scientist.walk_countdown, 10);
    // Without a lure: a random walk below the class limit.
    lure_points[0].active = 0;
    for (int i = 0; i < 50; ++i) {
        unit_choose_walk();
        EXPECT_GE(scientist.walk_countdown, 0);
        EXPECT_LT(scientist.walk_countdown, 400);
        EXPECT_LT(scientist.facing, 4);
        EXPECT_GE(scientist.shift_period & 0x7F, 2);
        EXPECT_LE(scientist.shift_period & 0x7F, 9);
    }
}

TEST_F(Walking, UnitsTurnAtTheMapsEdges) {
    struct Case {
        std::int16_t x, y;
        std::uint8_t facing, turned;
        std::int16_t to_x, to_y;
    };
    const Case cases[] = {
        {200, 17, 0, 2, 200, 16},   // up below y 17: round
        {200, 18, 0, 0, 200, 17},
        {16, 200, 3, 1, 14, 200},   // left below x 16: round
        {18, 200, 3, 3, 16, 200},
        {10, 200, 0, 1, 10, 199},   // walking up near the left side: away from it
        {200, 10, 1, 2, 202, 10},   // walking right near the top: away from it
    };
    for (const Case& c : cases) {
        UnitRecord& u = walker(0, c.x, c.y, 0);
        u.facing = c.facing;
        u.walk_countdown = 10;
        u.shift_period = 100;
        unit_current = &u;
        unit_walk_step();
        EXPECT_EQ(u.facing, c.turned) << c.x << "," << c.y;
        EXPECT_EQ(u.x, c.to_x) << c.x << "," << c.y;
        EXPECT_EQ(u.y, c.to_y) << c.x << "," << c.y;
        EXPECT_EQ(u.frame, 1);
        unit_remove_current();
    }
}

TEST_F(Walking, WaterAheadTurnsAUnitRightAndOnlyAWalkStartingOnWaterDrowns) {
    UnitRecord& u = walker(0, 102, 100, 0);  // foot at (110, 115), cell (6, 7)
    world.map.at(7, 7) = 345;
    u.facing = 1;
    u.walk_countdown = 10;
    u.shift_period = 100;
    unit_current = &u;
    unit_walk_step();
    EXPECT_EQ(u.facing, 2);
    EXPECT_EQ(u.x, 102);
    EXPECT_EQ(u.state, 0);
    world.map.at(6, 7) = 345;
    unit_choose_walk();
    EXPECT_EQ(u.state, 5);
    EXPECT_EQ(u.causer, 0);
}

TEST_F(Walking, AWalkIdlesBetweenWalksExceptInAChallengeLevel) {
    UnitRecord& u = walker(0, 100, 100, 0);
    u.walk_countdown = 1;
    u.facing = 2;
    unit_current = &u;
    unit_walk_step();
    EXPECT_EQ(u.frame, 38);
    EXPECT_EQ(u.facing, 0);
    EXPECT_EQ(u.counter, 1);
    level_settings.put_u8(lsd::challenge, 1);
    u.counter = 0;
    u.walk_countdown = 1;
    unit_walk_step();
    EXPECT_NE(u.frame, 38);
    level_settings = LevelSettings{};
}

TEST_F(Walking, OneUnitPerTeamAndTickLevels) {
    // Foot on tile 117 at sub-cell (6, 9).
    for (int cx = 2; cx <= 4; ++cx) world.map.at(cx, 3) = 117;
    UnitRecord& a = walker(0, 2 * 16 - 2, 3 * 16 - 6, 0);
    UnitRecord& b = walker(0, 3 * 16 - 2, 3 * 16 - 6, 0);
    UnitRecord& c = walker(1, 4 * 16 - 2, 3 * 16 - 6, 0);
    for (UnitRecord* u : {&a, &b, &c}) {
        u->walk_countdown = 10;
        unit_current = u;
        unit_walk_step();
    }
    EXPECT_EQ(a.state, 45);
    EXPECT_EQ(a.target_x, 2);
    EXPECT_EQ(a.target_y, 3);
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(c.state, 45);
    unit_walk_marks_clear(0);
    unit_current = &b;
    unit_walk_step();
    EXPECT_EQ(b.state, 45);
}

TEST_F(Walking, OneUnitPerTeamAndTickRestsWhenTheCountPassesAMultipleOf512) {
    // Open ground under the foot, a structure tile 16 pixels to the right.
    for (int cy = 2; cy <= 4; ++cy) {
        world.map.at(6, cy) = 130;
        world.map.at(7, cy) = 950;
    }
    UnitRecord& a = walker(0, 6 * 16, 2 * 16, 0);
    UnitRecord& b = walker(0, 6 * 16, 3 * 16, 0);
    auto end_walks = [&] {
        for (UnitRecord* u : {&a, &b}) {
            if (u->state != 0) continue;
            u->walk_countdown = 1;
            unit_current = u;
            unit_walk_step();
        }
    };
    game_tick_count = 511;
    end_walks();
    EXPECT_EQ(a.state, 0);
    game_tick_count = 513;  // the step that passed 512
    end_walks();
    EXPECT_EQ(a.state, 46);
    EXPECT_EQ(a.counter, 50);
    EXPECT_EQ(b.state, 0);
    unit_walk_marks_clear(0);
    game_tick_count = 515;
    end_walks();
    EXPECT_EQ(b.state, 0);
    game_tick_count = 1024;
    end_walks();
    EXPECT_EQ(b.state, 46);
}

TEST_F(Walking, OneUnitPerTeamAndTickStandsAtAWallWhileADustThingIsFree) {
    for (int cy = 0; cy <= 6; ++cy) world.map.at(5, cy) = 400;
    UnitRecord& a = walker(0, 6 * 16 + 2, 2 * 16, 0);
    UnitRecord& b = walker(0, 6 * 16 + 1, 4 * 16, 0);
    UnitRecord& c = walker(0, 6 * 16 + 5, 4 * 16, 0);  // x mod 16 not below 4
    game_tick_count = 50;
    for (UnitRecord* u : {&a, &b, &c}) {
        u->walk_countdown = 1;
        unit_current = u;
        unit_walk_step();
    }
    EXPECT_EQ(a.state, 25);
    EXPECT_EQ(a.frame, 198);
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(c.state, 0);
    // With the thing pool full nobody stands at the wall.
    unit_walk_marks_clear(0);
    while (thing_spawn(1, 0, 0, 0, 0, 0, 4, 0, 16, 0, 0)) {
    }
    b.walk_countdown = 1;
    unit_current = &b;
    unit_walk_step();
    EXPECT_EQ(b.state, 0);
}

TEST_F(Walking, RunningStepsTwiceAsFarAndStopsOffPlainGround) {
    UnitRecord& u = walker(0, 100, 100, 0);
    u.facing = 1;
    u.walk_countdown = 10;
    u.gait = 1;
    u.shift_period = 100;
    unit_current = &u;
    unit_walk_step();
    EXPECT_EQ(u.x, 104);
    EXPECT_EQ(u.frame, 2);
    world.map.fill(130);  // open ground: passable, but no running
    unit_walk_step();
    EXPECT_EQ(u.x, 108);
    EXPECT_EQ(u.gait, unit_gait_walking);
    EXPECT_EQ(u.frame, 3);
}

TEST_F(Walking, CliffsAndStructuresUnderTheFoot) {
    UnitRecord& u = walker(0, 102, 100, 0);
    world.map.at(7, 7) = 1130;  // a cliff ahead while the foot is on ground: turn
    u.facing = 1;
    u.walk_countdown = 10;
    unit_current = &u;
    unit_walk_step();
    EXPECT_EQ(u.facing, 2);
    world.map.at(6, 7) = 1130;  // standing on one: fall
    u.facing = 1;
    unit_walk_step();
    EXPECT_EQ(u.state, 31);
}

// The walking step as the rules give it, for the test below: the sideways
// shift, the probe ahead of the foot (plain ground 20 trodden to 21), the
// turn away from the side edges, the move, the turn round at the edge ahead,
// the frame; a runner moves twice as far, probes its foot after the move and
// walks again off plain ground, a step of one frame.
struct StepSeen {
    UnitRecord u;
    std::int16_t probe_x, probe_y, cell_x, cell_y, sub_x, sub_y;
    std::int32_t index;
    std::uint16_t tile;
    bool on_map;
    bool trodden;  // the cell at (trodden_x, trodden_y), plain ground 20, was trodden
    int trodden_x, trodden_y;
};

StepSeen walking_step_by_the_rules(UnitRecord u, TestMap& map) {
    constexpr int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    const int f = u.facing & 3;
    const bool running = u.gait != unit_gait_walking;
    const int s = unit_step_dx[static_cast<std::size_t>(f)][u.frame & 7] * (running ? 2 : 1);
    const std::uint8_t counted = static_cast<std::uint8_t>(u.shift_steps + 1);
    const bool due = counted == (u.shift_period & 0x7F);
    u.shift_steps = due ? 0 : counted;
    const int sign = u.shift_sign < 0 ? -1 : 1;
    const int sx = f % 2 == 0 ? sign : 0, sy = f % 2 == 1 ? -sign : 0;
    StepSeen seen{};
    const int w = map_width_px, h = map_height_px;
    // The probe at (x, y): its outputs when on the map (a trodden cell
    // reads 21).
    const auto probe = [&](int x, int y) {
        seen.probe_x = static_cast<std::int16_t>(x);
        seen.probe_y = static_cast<std::int16_t>(y);
        if (x < 0 || x >= w || y < 0 || y >= h) return false;
        const bool again = seen.trodden && seen.trodden_x == x / 16 && seen.trodden_y == y / 16;
        seen.cell_x = static_cast<std::int16_t>(x / 16);
        seen.cell_y = static_cast<std::int16_t>(y / 16);
        seen.sub_x = static_cast<std::int16_t>(x % 16);
        seen.sub_y = static_cast<std::int16_t>(y % 16);
        seen.index = map.index(seen.cell_x, seen.cell_y);
        seen.on_map = true;
        seen.tile = again ? std::uint16_t{21} : map.at(seen.cell_x, seen.cell_y);
        return true;
    };
    if (probe(u.x + 8 + dx[f] * s + (due ? sx : 0), u.y + 15 + dy[f] * s + (due ? sy : 0))) {
        seen.trodden = seen.tile == 20;
        seen.trodden_x = seen.cell_x;
        seen.trodden_y = seen.cell_y;
        if (u.shift_steps == 0) {
            u.x = static_cast<std::int16_t>(u.x + sx);
            u.y = static_cast<std::int16_t>(u.y + sy);
        }
        const int right = w - 16, bottom = h - 16;
        if (f % 2 == 0 && u.x < 17) u.facing = 1;
        if (f % 2 == 0 && u.x >= right) u.facing = 3;
        if (f % 2 == 1 && u.y < 17) u.facing = 2;
        if (f % 2 == 1 && u.y >= bottom) u.facing = 0;
        u.x = static_cast<std::int16_t>(u.x + dx[f] * s);
        u.y = static_cast<std::int16_t>(u.y + dy[f] * s);
        if ((f == 0 && u.y < 17) || (f == 1 && u.x >= right) || (f == 2 && u.y >= bottom) ||
            (f == 3 && u.x < 16))
            u.facing = static_cast<std::uint8_t>((f + 2) % 4);
    }
    u.counter = 0;
    if (u.frame <= 7) {
        if (running) {
            // Off plain ground (0..39, 94..119) or off the map a runner walks.
            const bool on = probe(u.x + 8, u.y + 15);
            if (!on || !(seen.tile <= 39 || (seen.tile >= 94 && seen.tile <= 119))) u.gait = unit_gait_walking;
        }
        u.frame = static_cast<std::uint8_t>((u.frame + (u.gait != unit_gait_walking ? 2 : 1)) % 8);
    }
    seen.u = u;
    return seen;
}

TEST_F(Walking, AStepNearAndAwayFromTheEdgesMovesTurnsAndProbesAsTheRulesSay) {
    // Every facing, at and about each edge's turning band and off the map's
    // far side, with the shift due, not due, or brought by the count's wrap,
    // both shift signs, walking frames and one past the walk, walking and
    // running; a trodden tile, and open ground where no runner runs.
    const int right = map_width_px - 16, bottom = map_height_px - 16;
    std::vector<int> xs{0, 1, 200, right + 14, right + 15}, ys{0, 1, 150, bottom + 14, bottom + 15};
    for (int d = -4; d <= 6; ++d) {
        for (int edge : {16, 17, 19}) xs.push_back(edge + d), ys.push_back(edge + d);
        xs.push_back(right + d);
        xs.push_back(right - 2 + d);
        ys.push_back(bottom + d);
        ys.push_back(bottom - 2 + d);
    }
    struct Shift {
        std::uint8_t steps, period;
    };
    const Shift shifts[] = {{0, 9}, {8, 9}, {255, 0}, {255, 0x85}, {3, 0x84}};
    // Plain ground 20 where the middle place's foot steps; open ground that
    // is no plain ground beside it.
    world.map.at(12, 10) = world.map.at(13, 10) = 20;
    world.map.at(12, 9) = world.map.at(13, 9) = 130;
    // Each axis's bands with the other axis inside, at its low band and at its high one.
    std::vector<std::pair<int, int>> places;
    for (int x : xs)
        for (int y : {150, 17, bottom}) places.emplace_back(x, y);
    for (int y : ys)
        for (int x : {200, 17, right}) places.emplace_back(x, y);
    // A foot on that open ground.
    places.emplace_back(200, 134);
    for (int f = 0; f < 4; ++f)
        for (const auto& [x, y] : places)
            for (const Shift& sh : shifts)
                for (std::int8_t sign : {std::int8_t{-3}, std::int8_t{5}})
                    for (std::uint8_t frame : {0, 7, 9})
                        for (std::uint8_t gait : {unit_gait_walking, std::uint8_t{1}}) {
                        UnitRecord& u =
                            walker(0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
                        u.facing = static_cast<std::uint8_t>(f);
                        u.gait = gait;
                        u.frame = frame;
                        u.counter = 5;
                        u.shift_steps = sh.steps;
                        u.shift_period = sh.period;
                        u.shift_sign = sign;
                        const StepSeen want = walking_step_by_the_rules(u, world.map);
                        map_probe_tile = 0xFFFF;
                        unit_current = &u;
                        unit_walk_dirs[static_cast<std::size_t>(f)]();
                        const auto at = ::testing::Message() << "facing " << f << " at " << x << "," << y
                                                             << " count " << int{sh.steps} << " period "
                                                             << int{sh.period} << " sign " << int{sign}
                                                             << " frame " << int{frame} << " gait " << int{gait};
                        ASSERT_EQ(std::memcmp(&u, &want.u, sizeof u), 0) << at;
                        ASSERT_EQ(map_probe_x, want.probe_x) << at;
                        ASSERT_EQ(map_probe_y, want.probe_y) << at;
                        if (!want.on_map) {
                            ASSERT_EQ(map_probe_tile, 0xFFFF) << at;
                        } else {
                            ASSERT_EQ(map_probe_cell_x, want.cell_x) << at;
                            ASSERT_EQ(map_probe_cell_y, want.cell_y) << at;
                            ASSERT_EQ(map_probe_sub_x, want.sub_x) << at;
                            ASSERT_EQ(map_probe_sub_y, want.sub_y) << at;
                            ASSERT_EQ(map_probe_cell_index, want.index) << at;
                            ASSERT_EQ(map_probe_tile, want.tile) << at;
                        }
                        if (want.trodden) {
                            ASSERT_EQ(world.map.at(want.trodden_x, want.trodden_y), 21) << at;
                            world.map.at(want.trodden_x, want.trodden_y) = 20;
                        }
                        unit_remove_current();
                    }
}


// The probe's outputs, to tell what a tick left in them.
struct ProbeSeen {
    std::int16_t x, y, cell_x, cell_y, sub_x, sub_y;
    std::int32_t index;
    std::uint16_t tile;
    bool operator==(const ProbeSeen&) const = default;
};
ProbeSeen probe_seen() {
    return {map_probe_x,      map_probe_y,      map_probe_cell_x,     map_probe_cell_y,
            map_probe_sub_x,  map_probe_sub_y,  map_probe_cell_index, map_probe_tile};
}
void probe_set(const ProbeSeen& p) {
    map_probe_x = p.x;
    map_probe_y = p.y;
    map_probe_cell_x = p.cell_x;
    map_probe_cell_y = p.cell_y;
    map_probe_sub_x = p.sub_x;
    map_probe_sub_y = p.sub_y;
    map_probe_cell_index = p.index;
    map_probe_tile = p.tile;
}

TEST_F(Walking, AWalkersStepOntoAShoreOrWaterIsTheShoresOwnStep) {
    // Every shore code in the cell ahead, its sub-cells, each facing, the
    // shift due either way or not; around the cell water, shore, ground and
    // a building where a shifted step's second probe may land. The walk's
    // step against the probe the walk makes followed by the shore's own step
    // (terrain_step_dir0..3) and the frame's advance, or water's turn right.
    constexpr int cx = 10, cy = 8;
    world.map.at(cx - 1, cy) = 345;
    world.map.at(cx + 1, cy) = 47;
    world.map.at(cx, cy - 1) = 3;
    world.map.at(cx, cy + 1) = 400;
    constexpr UnitStepHandler shore_steps[4] = {terrain_step_dir0, terrain_step_dir1, terrain_step_dir2,
                                                terrain_step_dir3};
    constexpr int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    struct Shift {
        std::uint8_t steps, period;
        std::int8_t sign;
    };
    const Shift shifts[] = {{2, 9, 1}, {8, 9, 1}, {8, 9, -1}};
    int n = 0;
    for (int code = tile_shore_first; code <= tile_water_first; ++code) {
        if (code > tile_shore_last) code = tile_water_first;
        world.map.at(cx, cy) = static_cast<std::uint16_t>(code);
        for (int f = 0; f < 4; ++f)
            for (int sub_y = 0; sub_y < 16; sub_y += 3)
                for (int sub_x = 0; sub_x < 16; sub_x += 3)
                    for (const Shift& sh : shifts)
                        for (std::uint8_t frame : {0, 1}) {
                            const bool due = sh.steps + 1 == sh.period;
                            const int s = unit_step_dx[static_cast<std::size_t>(f)][frame];
                            const int sx = due && f % 2 == 0 ? sh.sign : 0, sy = due && f % 2 == 1 ? -sh.sign : 0;
                            const int px = cx * 16 + sub_x, py = cy * 16 + sub_y;
                            const auto k = static_cast<std::uint8_t>(n++ % 4);
                            UnitRecord& u = walker(0, static_cast<std::int16_t>(px - 8 - dx[f] * s - sx),
                                                   static_cast<std::int16_t>(py - 15 - dy[f] * s - sy), k);
                            u.facing = static_cast<std::uint8_t>(f);
                            u.frame = frame;
                            u.counter = 3;
                            u.walk_countdown = 10;
                            u.shift_steps = sh.steps;
                            u.shift_period = sh.period;
                            u.shift_sign = sh.sign;
                            // By the shore's own step.
                            UnitRecord want = u;
                            --want.walk_countdown;
                            want.shift_steps = due ? 0 : static_cast<std::uint8_t>(sh.steps + 1);
                            map_probe_x = static_cast<std::int16_t>(px);
                            map_probe_y = static_cast<std::int16_t>(py);
                            ASSERT_TRUE(map_probe());
                            const std::uint32_t draws = sim_rand_state;
                            unit_current = &want;
                            if (tile_is_water(static_cast<std::uint16_t>(code))) {
                                unit_turn_right();
                            } else {
                                terrain_step_code = static_cast<std::uint16_t>(code);
                                terrain_step_sub_x = map_probe_sub_x;
                                terrain_step_sub_y = map_probe_sub_y;
                                shore_steps[f]();
                                want.counter = 0;
                                if (want.frame <= 7) want.frame = static_cast<std::uint8_t>((want.frame + 1) % 8);
                            }
                            const ProbeSeen want_probe = probe_seen();
                            const std::uint8_t want_ok = terrain_step_ok;
                            const std::uint32_t want_draws = sim_rand_state;
                            // By the walk.
                            sim_rand_state = draws;
                            probe_set({-7, -7, -7, -7, -7, -7, -7, 0xFFFF});
                            terrain_step_ok = 7;
                            unit_current = &u;
                            unit_walk_step();
                            const auto at = ::testing::Message() << "code " << code << " facing " << f << " at "
                                                                 << sub_x << "," << sub_y << " count "
                                                                 << int{sh.steps} << " sign " << int{sh.sign}
                                                                 << " frame " << int{frame};
                            ASSERT_EQ(std::memcmp(&u, &want, sizeof u), 0) << at;
                            ASSERT_TRUE(probe_seen() == want_probe) << at;
                            ASSERT_EQ(sim_rand_state, want_draws) << at;
                            if (!tile_is_water(static_cast<std::uint16_t>(code))) {
                                ASSERT_EQ(terrain_step_ok, want_ok) << at;
                            }
                            unit_current = &u;
                            unit_remove_current();
                        }
    }
}

TEST_F(Walking, TheUnitPassesOwnTickOfAWalkerIsTheStepsTickOrLeavesEverythingAsItWas) {
    // Cells of every kind a walk meets: ground, plain ground 20, shore,
    // variants, levelling ground, special ground, a feature, water, a
    // building, a structure, a cliff.
    constexpr std::uint16_t kinds[] = {0, 5, 20, 21, 39, 50, 100, 118, 150, 200, 345, 400, 1000, 1200};
    std::mt19937 rng(11);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int cy = 0; cy < 20; ++cy)
        for (int cx = 0; cx < 30; ++cx) world.map.at(cx, cy) = pick(3) ? kinds[pick(2)] : kinds[pick(14)];
    // Rows where a foot on special ground has a structure to its right (a
    // unit may rest there).
    for (int cx = 2; cx < 28; ++cx) world.map.at(cx, 5) = world.map.at(cx, 6) = cx % 2 ? 1000 : 150;
    const int w = map_width_px, h = map_height_px;
    // Corners near the edges' bands, where a foot may level, and anywhere.
    // (A foot levels at 5..7 of its cell across, 8..10 down.)
    auto coordinate = [&](int extent, int levelling) {
        switch (pick(5)) {
        case 4: return 70 + pick(30);
        case 0: return pick(24);
        case 1: return extent - 24 + pick(26);
        case 2: return 16 * (1 + pick(extent / 16 - 2)) + levelling + pick(3);
        default: return pick(extent);
        }
    };
    constexpr std::uint32_t ticks[] = {3, 25, 511, 512, 700};
    int quiet = 0, not_quiet = 0;  // the pass's own tick, unit_step_inline
    const ProbeSeen mark{-7, -7, -7, -7, -7, -7, -7, 0xFFFF};
    std::vector<std::uint16_t> cells;
    for (int cy = 0; cy < 20; ++cy)
        for (int cx = 0; cx < 30; ++cx) cells.push_back(world.map.at(cx, cy));
    // A marker in its building mode for the soldiers' siege of a building
    // in the middle, named by the team now and then.
    world.add_building(13, 9, 1, building_state_building);
    const std::size_t marker = thing_capacity - 1;
    const auto markers_before = level_team_marker_things;
    thing_pool[marker] = Thing{};
    thing_pool[marker].active = 1;
    thing_pool[marker].count = 3;
    thing_pool[marker].heading = 0;
    const std::vector<Thing> things(thing_pool, thing_pool + thing_capacity);
    const std::uint32_t draws = sim_rand_state;
    // The map, the things and the generator as the test began.
    auto restore = [&] {
        for (int cy = 0; cy < 20; ++cy)
            for (int cx = 0; cx < 30; ++cx) world.map.at(cx, cy) = cells[static_cast<std::size_t>(cy * 30 + cx)];
        std::copy(things.begin(), things.end(), thing_pool);
        sim_rand_state = draws;
    };
    // The live things by type (the pool's free slot is the pool's own).
    auto things_made = [](const std::vector<Thing>& pool) {
        std::vector<int> made;
        for (const Thing& t : pool)
            if (t.active) made.push_back(t.type);
        std::sort(made.begin(), made.end());
        return made;
    };
    auto cells_now = [&] {
        std::vector<std::uint16_t> now;
        for (int cy = 0; cy < 20; ++cy)
            for (int cx = 0; cx < 30; ++cx) now.push_back(world.map.at(cx, cy));
        return now;
    };
    for (int n = 0; n < 40000; ++n) {
        game_tick_count = ticks[pick(5)];
        const std::uint8_t k = static_cast<std::uint8_t>(pick(4));
        UnitRecord& u =
            walker(0, static_cast<std::int16_t>(coordinate(w, 13)), static_cast<std::int16_t>(coordinate(h, 9)), k);
        // A class state (once in a while another state or class).
        u.state = pick(10) ? k : static_cast<std::uint8_t>(pick(6));
        u.facing = static_cast<std::uint8_t>(pick(4));
        u.frame = static_cast<std::uint8_t>(pick(9) == 0 ? 9 : pick(8));
        u.gait = pick(8) ? unit_gait_walking : 0;
        const std::int16_t countdowns[] = {-1, 0, 1, 2, 40};
        u.walk_countdown = countdowns[pick(5)];
        u.counter = static_cast<std::int16_t>(pick(2) ? 7 : pick(10));
        u.shift_steps = pick(5) ? static_cast<std::uint8_t>(pick(9)) : 255;
        u.shift_period = static_cast<std::uint8_t>(pick(5) ? 2 + pick(8) : pick(2) * 0x80);
        u.shift_sign = static_cast<std::int8_t>(pick(255) - 127);
        u.anim_step = static_cast<std::int16_t>(pick(3) ? pick(48) : 48 + pick(2));
        if (k == 2) {
            // A soldier's choice: chase, shoot, melee, throw, walk or siege
            // by its counts, countdown, facing and the turn period.
            constexpr std::int16_t steps[] = {0, 3, 8, 9, 19, 39, 98, 99, 200};
            constexpr std::int16_t walks[] = {-20, -16, -15, -1, 0, 1, 2, 3, 5, 6, 19, 20, 40};
            constexpr std::int16_t cooldowns[] = {0, 1, 2, 7};
            u.anim_step = pick(3) ? steps[pick(9)] : static_cast<std::int16_t>(pick(48));
            u.walk_countdown = walks[pick(13)];
            u.cooldown = cooldowns[pick(4)];
        }
#if !POG_EDITION_SOLO
        constexpr std::int16_t periods[] = {0, 1, 18, 20, 25, 40, 50};
        turn_period = periods[pick(7)];
#endif
        level_team_marker_things[0] = pick(3) ? -1 : static_cast<std::int32_t>(marker);
        map_lure_flags[0].set = static_cast<std::uint8_t>(pick(2));
        stats_value_b[0] = pick(2) ? unit_building_price : 0;
        unit_levelling_done[0] = static_cast<std::uint8_t>(pick(2));
        unit_team_updating = static_cast<std::uint8_t>(pick(10) == 0);
        unit_index_calm = pick(10) != 0;
        const UnitRecord before = u;
        const auto at = ::testing::Message() << "case " << n;

        probe_set(mark);
        feature_probe = {};
        unit_index_step = {};
        unit_dying = 1;
        unit_current = &u;
        if (unit_step_quiet(u, unit_team_updating, unit_quiet_pass()) == 0) {
            ++not_quiet;
            ASSERT_EQ(std::memcmp(&u, &before, sizeof u), 0) << at;
            ASSERT_TRUE(probe_seen() == mark) << at;
            ASSERT_TRUE(unit_index_step.unit == nullptr && !unit_index_step.quiet) << at;
            ASSERT_EQ(unit_dying, 1) << at;
        } else {
            // The same world and unit through unit_step_inline: the same
            // record, probe, index step, map, things and draws.
            ++quiet;
            const UnitRecord fast = u;
            const ProbeSeen fast_probe = probe_seen();
            const UnitIndexStep fast_step = unit_index_step;
            const std::uint8_t fast_dying = unit_dying;
            const std::vector<std::uint16_t> fast_cells = cells_now();
            const std::uint32_t fast_draws = sim_rand_state;
            const FeatureProbe fast_feature = feature_probe;
            const std::vector<Thing> fast_things(thing_pool, thing_pool + thing_capacity);
            u = before;
            restore();
            probe_set(mark);
            feature_probe = {};
            unit_index_step = {};
            unit_dying = 1;
            unit_current = &u;
            unit_step_inline();
            ASSERT_EQ(std::memcmp(&u, &fast, sizeof u), 0) << at;
            ASSERT_TRUE(probe_seen() == fast_probe) << at;
            ASSERT_EQ(unit_index_step.unit, fast_step.unit) << at;
            ASSERT_EQ(unit_index_step.quiet, fast_step.quiet) << at;
            if (fast_step.quiet) {
                ASSERT_EQ(unit_index_step.xy, fast_step.xy) << at;
            }
            ASSERT_EQ(unit_dying, fast_dying) << at;
            ASSERT_TRUE(cells_now() == fast_cells) << at;
            ASSERT_EQ(sim_rand_state, fast_draws) << at;
            ASSERT_TRUE(feature_probe.cell_x == fast_feature.cell_x && feature_probe.cell_y == fast_feature.cell_y &&
                        feature_probe.tile == fast_feature.tile && feature_probe.sub_x == fast_feature.sub_x &&
                        feature_probe.sub_y == fast_feature.sub_y)
                << at;
            ASSERT_EQ(things_made(fast_things), things_made(std::vector<Thing>(thing_pool, thing_pool + thing_capacity)))
                << at;
            restore();
        }
        unit_current = &u;
        unit_remove_current();
    }
    unit_index_calm = false;
    unit_index_step = {};
    unit_team_updating = 0;
    level_team_marker_things = markers_before;
    thing_pool[marker] = Thing{};
#if !POG_EDITION_SOLO
    turn_period = 1;
#endif
    unit_walk_marks_clear(0);
    stats_value_b.fill(0);
    feature_probe = {};
    // Both ways are taken often.
    EXPECT_GT(quiet, 2000);
    EXPECT_GT(not_quiet, 10000);
}

}  // namespace
