// A world for the pogglets' own tests: the tools' small world of plain
// ground (30 x 20 cells, two teams) with a lure table, every tick a
// simulation step, and a helper that places a walking unit.
#pragma once

#include <array>
#include <gtest/gtest.h>

#include "creatures/lure.h"
#include "creatures/unit.h"
#include "creatures/unit_slots.h"
#include "creatures/unit_walk.h"
#include "support/issue_world.h"
#include "world/rand.h"
#include "world/stats.h"
#include "world/tick.h"

// A world of plain ground 30 x 20 cells, two teams, a lure table, every tick a step.
class Units : public ::testing::Test {
protected:
    Units() : world(30, 20) {}
    void SetUp() override {
        for (LurePoint& l : lures) l = LurePoint{};
        for (LurePoint& l : lures) l.x = level_free_marker;
        lure_points = lures.data();
        for (auto& f : map_lure_flags) f = MapLureFlag{};
        sim_step_due = 0xFF;
        game_tick_count = 1;
        sim_srand(7);
        unit_serial_next = 0;
        unit_reuse_view_set(0, 0, 320, 240);
        for (int t = 0; t < 4; ++t) unit_walk_marks_clear(t);
        player_stats = {};
        stats_value_b.fill(0);
        stats_value_c.fill(0);
        stats_value_d.fill(0);
        level_player_present.fill(1);
    }
    void TearDown() override {
        lure_points = nullptr;
        sim_step_due = 0;
        game_tick_count = 0;
        unit_serial_next = 0;
        for (auto& f : map_lure_flags) f = MapLureFlag{};
        level_player_present.fill(0);
    }
    UnitRecord& walker(int team, std::int16_t x, std::int16_t y, std::uint8_t cls) {
        UnitRecord& u = world.add_unit(team, x, y, cls);
        u.state = cls;
        u.gait = unit_gait_walking;
        u.altitude = 16;
        u.health = 10;
        u.causer = 4;
        u.link = thing_capacity;
        return u;
    }
    IssueWorld world;
    std::array<LurePoint, lure_point_rows> lures{};
};
