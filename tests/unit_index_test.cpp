#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "creatures/unit_index.h"
#include "creatures/unit_class.h"
#include "creatures/unit_state.h"
#include "things/thing.h"
#include "things/thing_types.h"
#include "world/map.h"
#include "support/unit_world.h"
#include "world/weather.h"

namespace {

using UnitIndex = Units;

// Worlds of four teams drawn from a seed: crowds around three points (ties
// of distance, several units per cell), units anywhere on the map and a few
// off it, in class states and others.
class RandomWorld {
public:
    explicit RandomWorld(std::uint32_t seed)
        : capacity(static_cast<std::uint16_t>(20 + seed % 21)), seed_(seed), off_map_(seed % 4 == 0) {
        level_player_count = 4;
        unit_capacity = capacity;
        for (int t = 0; t < 4; ++t) {
            auto& a = arrays_[static_cast<std::size_t>(t)];
            a.assign(capacity + 1, UnitRecord{});
            for (UnitRecord& u : a) u.x = level_free_marker;
            unit_arrays[static_cast<std::size_t>(t)] = a.data();
            const int n = next() % (capacity + 1);
            for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i)] = random_unit(t);
        }
    }
    UnitRecord random_unit(int team) {
        static constexpr std::uint8_t states[] = {0, 1, 2, 3, 0, 1, 2, 3, 2, 10, 4, 9, 23, 29, 50};
        static constexpr int hot[3][2] = {{100, 100}, {300, 200}, {64, 250}};
        UnitRecord u{};
        const int k = next() % (off_map_ ? 20 : 19);
        if (k < 12) {
            const auto& h = hot[next() % 3];
            u.x = static_cast<std::int16_t>(h[0] + next() % 41 - 20);
            u.y = static_cast<std::int16_t>(h[1] + next() % 21 - 10);
        } else if (k < 19) {
            u.x = static_cast<std::int16_t>(next() % 480);
            u.y = static_cast<std::int16_t>(next() % 320);
        } else {
            u.x = static_cast<std::int16_t>(next() % 2 ? -1 - next() % 40 : 480 + next() % 40);
            u.y = static_cast<std::int16_t>(next() % 320);
        }
        u.team = static_cast<std::uint8_t>(team);
        u.state = states[next() % std::size(states)];
        u.class_byte = static_cast<std::uint8_t>(0x40 | (next() % 4));
        u.health = 10;
        u.gait = unit_gait_walking;
        u.altitude = 16;
        u.causer = 4;
        u.link = thing_capacity;
        return u;
    }
    int next() {
        seed_ = seed_ * 1103515245u + 12345u;
        return static_cast<int>((seed_ >> 16) & 0x7FFF);
    }
    // A unit in the arrays, or null when they are empty.
    UnitRecord* any() {
        for (int tries = 0; tries < 64; ++tries) {
            auto& a = arrays_[static_cast<std::size_t>(next() % 4)];
            int n = 0;
            while (a[static_cast<std::size_t>(n)].x != level_free_marker) ++n;
            if (n) return &a[static_cast<std::size_t>(next() % n)];
        }
        return nullptr;
    }
    std::array<std::vector<UnitRecord>, 4> snapshot() const { return arrays_; }
    void restore(const std::array<std::vector<UnitRecord>, 4>& s) {
        for (std::size_t t = 0; t < 4; ++t) std::copy(s[t].begin(), s[t].end(), arrays_[t].begin());
    }
    bool same(const std::array<std::vector<UnitRecord>, 4>& s) const {
        for (std::size_t t = 0; t < 4; ++t)
            if (std::memcmp(s[t].data(), arrays_[t].data(), s[t].size() * sizeof(UnitRecord)) != 0) return false;
        return true;
    }
    const std::uint16_t capacity;
    std::array<std::vector<UnitRecord>, 4> arrays_;

private:
    std::uint32_t seed_;
    bool off_map_;  // some units stand off the map
};

// Runs f once with the index answering and once scanning, from the same
// world and generator, inside the same pass: the worlds after must be alike.
// Returns the number of questions the index answered.
template <class F>
std::uint32_t compare_with_scan(RandomWorld& w, std::uint32_t rand_seed, F&& f) {
    const auto before = w.snapshot();
    const std::uint32_t answered = unit_index_answers;
    sim_srand(rand_seed);
    f();
    const std::uint32_t by_index = unit_index_answers - answered;
    const auto with_index = w.snapshot();
    const std::uint32_t index_draw = static_cast<std::uint32_t>(sim_rand());
    w.restore(before);
    unit_index_enabled = false;
    sim_srand(rand_seed);
    f();
    unit_index_enabled = true;
    const std::uint32_t scan_draw = static_cast<std::uint32_t>(sim_rand());
    EXPECT_TRUE(w.same(with_index));
    EXPECT_EQ(index_draw, scan_draw);
    // The scan's world stays; the index follows the units it touched.
    return by_index;
}

// Questions from every side of a point, for each team and first team: the
// index's answers against the scans'.
void ask_around(int x, int y) {
    for (int t = 0; t < 4; ++t)
        for (int d = 0; d < 5; ++d) {
            UnitRecord q{};
            q.team = static_cast<std::uint8_t>(t);
            q.x = static_cast<std::int16_t>(x + (d == 1 ? 9 : d == 2 ? -9 : 0));
            q.y = static_cast<std::int16_t>(y + (d == 3 ? 2 : d == 4 ? -2 : 0));
            UnitRecord* out = nullptr;
            for (int start = 0; start < 4; ++start) {
                unit_index_pick_enemy(q, start, &out);
                unit_index_melee_target(q, start, &out);
                unit_index_punch_target(q, start, &out);
            }
            // Searches bound on the way: inside the point's cell, the shot's
            // reach, and past the reach searched row by row.
            for (const int within : {20, 54, 300}) {
                bool beyond = false;
                unit_index_pick_enemy_within(q, d % 4, within, &out, &beyond);
            }
            // Lines of fire: the shot's, and a narrower, shorter one.
            unit_index_enemy_in_line(q, 8, 48, 6);
            unit_index_enemy_in_line(q, 3, 20, 1);
            // (With room for all the shot's candidates, and for two only:
            // more than fit make the index leave the answer to the scan.)
            std::array<UnitRecord*, 32> near{};
            for (const int room : {32, 2}) unit_index_shot_candidates(x + 8, y + 8, near.data(), room);
        }
    // The unit whose box holds a point on and just past the box edges of a
    // unit at (x, y), for each team, every team and none.
    for (const int dx : {-1, 0, 8, 16, 17})
        for (const int dy : {-1, 0, 16, 17})
            for (int team = 0; team <= 5; ++team) {
                UnitRecord* out = nullptr;
                unit_index_unit_at_point(x + dx, y + dy, team, &out);
            }
    // Rectangle counts about the point: lines of fire up, right and left, a
    // rectangle given right to left (a span over all of it counts), a point,
    // one given bottom up (nothing counts), in any state and in two states.
    const int rects[][4] = {{x - 6, y - 40, x + 6, y - 1},  {x + 16, y - 13, x + 64, y - 1}, {x - 50, y - 13, x - 1, y - 1},
                            {x + 12, y - 5, x - 12, y + 20}, {x, y, x, y},                   {x - 20, y + 30, x + 20, y + 10}};
    for (const auto& r : rects)
        for (int t = 0; t < 4; ++t)
            for (int state : {4, 2, 9}) unit_index_count_in_rect(t, r[0], r[1], r[2], r[3], state);
}

TEST_F(UnitIndex, AnswersAsTheScansOnRandomWorldsAndFollowsEveryChange) {
    std::uint32_t answered = 0;
    unit_index_mismatches = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        RandomWorld w(seed);
        unit_index_pass_begin();
        // A step before the pass's first question (the arrays and their
        // capacity are another world's than the last pass's).
        if (UnitRecord* first = w.any()) {
            unit_index_step_begin(*first);
            first->y = static_cast<std::int16_t>(first->y + 3);
            unit_index_step_end();
            // A step that asks the pass's first question, its unit moving
            // before and after it.
            UnitRecord* second = w.any();
            const int sx = second->x, sy = second->y;
            unit_index_step_begin(*second);
            second->x = static_cast<std::int16_t>(second->x + w.next() % 41 - 20);
            unit_index_checking = true;
            ask_around(second->x, second->y);
            second->y = static_cast<std::int16_t>(second->y + w.next() % 81 - 40);
            unit_index_step_end();
            ask_around(sx, sy);
            ask_around(second->x, second->y);
            unit_index_checking = false;
        }
        for (int q = 0; q < 40; ++q) {
            UnitRecord* u = w.any();
            if (!u) break;
            // The nearest enemy: the index's pick, then the scan's.
            std::vector<UnitRecord*> picks;
            answered += compare_with_scan(w, seed * 100 + static_cast<std::uint32_t>(q),
                                          [&] { picks.push_back(map_pick_random_enemy(*u, 4)); });
            ASSERT_EQ(picks.size(), 2u);
            EXPECT_EQ(picks[0], picks[1]) << "seed " << seed << " question " << q;
            // The same for a caller that acts only on an enemy near enough:
            // the index may tell of a farther one without naming it.
            for (const int within : {54}) {
                std::vector<std::pair<UnitRecord*, bool>> near;
                compare_with_scan(w, seed * 100 + static_cast<std::uint32_t>(q), [&] {
                    bool beyond = false;
                    UnitRecord* found = map_pick_near_enemy(*u, within, &beyond);
                    near.emplace_back(found, beyond);
                });
                ASSERT_EQ(near.size(), 2u);
                const UnitRecord* scanned = near[1].first;
                EXPECT_FALSE(near[1].second);
                const bool far = scanned && std::abs(scanned->x - u->x) + std::abs(scanned->y - u->y) > within;
                if (near[0].second)
                    EXPECT_TRUE(far && !near[0].first) << "seed " << seed << " question " << q << " within " << within;
                else
                    EXPECT_EQ(near[0].first, scanned) << "seed " << seed << " question " << q << " within " << within;
            }
            // A shooter's search: when the nearest enemy stands in its line of
            // fire (8..48 on its major axis, at most 6 on the other), the
            // same enemy; else null or one outside the line. The same draw.
            {
                std::vector<UnitRecord*> aimed;
                compare_with_scan(w, seed * 13 + static_cast<std::uint32_t>(q),
                                  [&] { aimed.push_back(map_pick_near_enemy_in_line(*u, 8, 48, 6)); });
                ASSERT_EQ(aimed.size(), 2u);
                const auto in_line = [&](const UnitRecord* v) {
                    if (!v) return false;
                    map_dir_from_x = u->x;
                    map_dir_from_y = u->y;
                    map_dir_to_x = v->x;
                    map_dir_to_y = v->y;
                    map_direction_between();
                    const int major = std::abs(map_dir_major_delta), minor = std::abs(map_dir_minor_delta);
                    return major >= 8 && major <= 48 && minor <= 6;
                };
                if (in_line(aimed[1]))
                    EXPECT_EQ(aimed[0], aimed[1]) << "seed " << seed << " question " << q;
                else
                    EXPECT_FALSE(in_line(aimed[0])) << "seed " << seed << " question " << q;
            }
            // The melee search of a soldier: the victim stops, the soldier punches.
            u->state = 2;
            u->class_byte = 0x42;
            answered += compare_with_scan(w, seed * 7 + static_cast<std::uint32_t>(q), [&] {
                unit_current = u;
                unit_soldier_find_melee();
            });
            // The unit a punch of this one reaches (other teams first, then its
            // own, never itself).
            std::vector<UnitRecord*> punched;
            answered += compare_with_scan(w, seed * 11 + static_cast<std::uint32_t>(q),
                                          [&] { punched.push_back(unit_find_punch_target(*u)); });
            ASSERT_EQ(punched.size(), 2u);
            EXPECT_EQ(punched[0], punched[1]) << "seed " << seed << " question " << q;
            // A shot's hit near the unit: the first unit it can shoot, in team
            // and slot order.
            const auto shot_x = static_cast<std::int16_t>(u->x + w.next() % 13 - 6);
            const auto shot_y = static_cast<std::int16_t>(u->y - 6 + w.next() % 13 - 6);
            answered += compare_with_scan(w, seed, [&] {
                Thing shot{};
                shot.active = 1;
                shot.count = 2;
                shot.owner = 3;
                shot.x = shot_x;
                shot.y = shot_y;
                thing_current = &shot;
                thing_handle_shot();
                thing_current = nullptr;
            });
            // The walkers' catch: the first unit whose box holds a point near
            // this one, of every team.
            std::vector<UnitRecord*> at_point;
            const auto point_x = static_cast<std::int16_t>(u->x + w.next() % 21 - 2);
            const auto point_y = static_cast<std::int16_t>(u->y + w.next() % 21 - 2);
            answered += compare_with_scan(w, seed, [&] {
                map_query_x = point_x;
                map_query_y = point_y;
                map_query_team = 4;
                map_unit_at_point();
                at_point.push_back(unit_current);
            });
            ASSERT_EQ(at_point.size(), 2u);
            EXPECT_EQ(at_point[0], at_point[1]) << "seed " << seed << " question " << q;
            // Changes between questions, each as the game makes them; then
            // questions around the units changed, every answer checked.
            unit_index_checking = true;
            switch (w.next() % 4) {
            case 0: {
                // An effect moving a unit between steps, then a step moving
                // the stepped unit and an effect moving another.
                UnitRecord* early = w.any();
                const int ex = early ? early->x : 0, ey = early ? early->y : 0;
                if (early) {
                    unit_index_touched(*early);
                    early->y = static_cast<std::int16_t>(early->y + w.next() % 65 - 32);
                }
                unit_index_step_begin(*u);
                const int from_x = u->x, from_y = u->y;
                u->x = static_cast<std::int16_t>(u->x + w.next() % 97 - 48);
                ask_around(u->x, u->y);  // in the middle of the step
                UnitRecord* v = w.any();
                int vx = 0, vy = 0;
                if (v) {
                    vx = v->x;
                    vy = v->y;
                    unit_index_touched(*v);
                    v->y = static_cast<std::int16_t>(v->y + w.next() % 65 - 32);
                }
                unit_index_step_end();
                ask_around(from_x, from_y);
                ask_around(u->x, u->y);
                if (v) {
                    ask_around(vx, vy);
                    ask_around(v->x, v->y);
                }
                if (early) {
                    ask_around(ex, ey);
                    ask_around(early->x, early->y);
                }
                break;
            }
            case 1: {
                // A removal during another unit's step: the units after it move
                // down a slot, the touched one among them keeps being followed.
                UnitRecord* stepped = w.any();
                unit_index_step_begin(*stepped);
                UnitRecord* touched = u + 1;
                const bool after = touched->x != level_free_marker;
                if (after) unit_index_touched(*touched);
                const int ux = u->x, uy = u->y;
                unit_current = u;
                unit_remove_current();
                ask_around(ux, uy);
                if (after && touched[-1].x != level_free_marker) {
                    touched[-1].x = static_cast<std::int16_t>(touched[-1].x + 40);
                    ask_around(touched[-1].x, touched[-1].y);
                }
                unit_index_step_end();
                if (after && touched[-1].x != level_free_marker) ask_around(touched[-1].x, touched[-1].y);
                break;
            }
            case 2: {
                // Steps with no question between them (a few, or many), one
                // stepped unit removed after its step as the pass removes a unit
                // that died. Then questions where the units were and are.
                const int steps = w.next() % 3 ? 6 : 300;
                std::vector<std::pair<int, int>> places;
                for (int k = 0; k < steps; ++k) {
                    UnitRecord* s = w.any();
                    if (!s) break;
                    if (k % (steps / 3) == 0) places.emplace_back(s->x, s->y);
                    unit_index_step_begin(*s);
                    // (Kept where it stood on or off the map.)
                    const bool on = s->x >= 0 && s->y >= 0 && s->x < map_width_px && s->y < map_height_px;
                    const int nx = s->x + w.next() % 81 - 40, ny = s->y + w.next() % 81 - 40;
                    if (!on || (nx >= 0 && ny >= 0 && nx < map_width_px && ny < map_height_px)) {
                        s->x = static_cast<std::int16_t>(nx);
                        s->y = static_cast<std::int16_t>(ny);
                    }
                    unit_index_step_end();
                    if (k % (steps / 3) == 0) places.emplace_back(s->x, s->y);
                    if (k == steps / 2) {
                        unit_current = s;
                        unit_remove_current();
                    }
                }
                for (const auto& [x, y] : places) ask_around(x, y);
                break;
            }
            default: {
                // A slot handed out: a free one after the last, or one given
                // over to another unit.
                const int t = w.next() % 4;
                unit_alloc_array = unit_arrays[static_cast<std::size_t>(t)];
                if (UnitRecord* slot = unit_take_slot()) {
                    const int old_x = slot->x, old_y = slot->y;
                    const bool was_end = slot->x == level_free_marker;
                    *slot = w.random_unit(t);
                    if (was_end) slot[1].x = level_free_marker;
                    ask_around(slot->x, slot->y);
                    if (!was_end) ask_around(old_x, old_y);
                }
                break;
            }
            }
            // A pass that follows another at once carries on from its
            // lists, with a unit an effect moved at the end of the first.
            if (q % 10 == 4) {
                UnitRecord* moved = w.any();
                const int mx = moved ? moved->x : 0, my = moved ? moved->y : 0;
                if (moved) {
                    unit_index_touched(*moved);
                    moved->x = static_cast<std::int16_t>(moved->x + w.next() % 97 - 48);
                }
                unit_index_pass_hold();
                unit_index_pass_resume();
                if (moved) {
                    ask_around(mx, my);
                    ask_around(moved->x, moved->y);
                }
            }
            // Between passes units move and leave unseen: the next pass
            // finds them.
            if (q % 10 == 9) {
                unit_index_pass_end();
                UnitRecord* m = w.any();
                const int mx = m ? m->x : 0, my = m ? m->y : 0;
                if (m) m->x = static_cast<std::int16_t>(m->x + 50);
                // A unit gone from the middle of its array (the records
                // after it move down), or the last one of its array.
                UnitRecord* gone = w.any();
                const int gx = gone ? gone->x : 0, gy = gone ? gone->y : 0;
                if (gone) {
                    UnitRecord* r = gone;
                    if (w.next() % 2)
                        for (; r[1].x != level_free_marker; ++r) r[0] = r[1];
                    else
                        while (r[1].x != level_free_marker) ++r;
                    r->x = level_free_marker;
                }
                unit_index_pass_begin();
                // (A pass that asked nothing has no lists to hand on.)
                if (w.next() % 2) {
                    unit_index_pass_hold();
                    unit_index_pass_resume();
                }
                if (m) {
                    ask_around(mx, my);
                    ask_around(m->x, m->y);
                }
                if (gone) ask_around(gx, gy);
            }
            unit_index_checking = false;
        }
        unit_index_pass_end();
    }
    EXPECT_EQ(unit_index_mismatches, 0u);
    EXPECT_GT(answered, 3000u);  // the index, not the scan, answered
}

TEST_F(UnitIndex, TheStrikeChargesASoldierWhoseShotUsedTheQueryRectangle) {
    // The shot sets the query rectangle to its line of fire, which leaves the
    // soldier out; the strike's own rectangle must still find it.
    stats_value_c.fill(100);
    UnitRecord& soldier = walker(0, 100, 100, 2);
    soldier.facing = 1;
    soldier.walk_countdown = 50;
    soldier.shift_period = 100;
    soldier.anim_step = 9;
    soldier.cooldown = 5;
    walker(1, 140, 100, 0);  // the prey (its team steps after the soldier's)
    weather_strike_left = 60;
    weather_strike_top = 60;
    weather_strike_right = 200;
    weather_strike_bottom = 200;
    weather_countdown = 0;
    weather_intensity = 12;
    game_tick_units();
    int shots = 0;
    for (const Thing& t : world.things()) shots += t.active && t.type == 0;
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(stats_class_strike[0][2], -1);
    weather_intensity = 0;
    weather_countdown = 1;
}

}  // namespace
