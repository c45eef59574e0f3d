#include "creatures/unit_walk.h"
#include "creatures/unit_walk_inline.h"

#include <cstddef>

#include "creatures/building.h"
#include "creatures/building_occupancy.h"
#include "creatures/lure.h"
#include "creatures/unit.h"
#include "creatures/unit_frames.h"
#include "creatures/unit_state.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "things/missile.h"
#include "things/thing_spawn.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/terrain.h"
#include "world/terrain_inline.h"
#include "world/tick.h"

std::array<std::uint8_t, 4> unit_wall_done{};
std::array<std::uint8_t, 4> unit_levelling_done{};
std::array<std::uint8_t, 4> unit_resting_done{};

void unit_walk_marks_clear(int team) {
    if (team < 0 || team >= 4) return;
    const auto t = static_cast<std::size_t>(team);
    unit_wall_done[t] = unit_levelling_done[t] = unit_resting_done[t] = 0;
}

void unit_turn_right() {
    if (unit_current) unit_current->facing = static_cast<std::uint8_t>((unit_current->facing + 1) % 4);
}

namespace {

// Edition forms: the single-player hand holds a unit by its record, the
// network hand by its serial.
bool held_by_hand(const UnitRecord& u) {
    const int p = control_cur_player;
    if (p < 0 || p >= 4) return false;
    const HandHeld& h = hand_held[p];
    return h.kind == hand_kind_creature && static_cast<std::uint16_t>(h.id) == u.serial;
}

bool passable(std::uint16_t c) { return c <= 39 || (c >= 94 && c <= 179); }
bool team_ok(const UnitRecord& u) { return u.team < 4; }

// The tile at the foot; false off the map.
bool probe_foot(const UnitRecord& u) {
    map_probe_x = static_cast<std::int16_t>(u.x + 8);
    map_probe_y = static_cast<std::int16_t>(u.y + 15);
    return map_probe() != 0;
}

// feature_enter at the cell the last probe found.
void enter_feature_at_probe() {
    feature_probe.cell_x = map_probe_cell_x;
    feature_probe.cell_y = map_probe_cell_y;
    feature_probe.sub_x = map_probe_sub_x;
    feature_probe.sub_y = map_probe_sub_y;
    feature_probe.tile = map_probe_tile;
    feature_enter(0);
}

void cliff_test() {
    UnitRecord* u = unit_current;
    // Cliff tiles begin at 1120.
    if (!probe_foot(*u) || map_probe_tile < 1120) {
        unit_turn_right();
        return;
    }
    unit_enter_falling();
}

void frame_advance() {
    UnitRecord* u = unit_current;
    u->counter = 0;
    if (u->frame > 7) return;
    // Only a runner has a gait to give up.
    if (u->gait != unit_gait_walking) unit_check_running_ground(u);
    u->frame = static_cast<std::uint8_t>((u->frame + (u->gait != unit_gait_walking ? 2 : 1)) % 8);
}

using unit_walk_detail::dir_dx;
using unit_walk_detail::dir_dy;
constexpr std::array<UnitStepHandler, 4> shore_steps{terrain_step_dir0, terrain_step_dir1, terrain_step_dir2,
                                                     terrain_step_dir3};

// The sideways pixel of a shift for facing f (0..3). Worked out with masks,
// not branches: the facing changes from unit to unit, and a branch on it
// would be mispredicted about every other unit.
void shift_of(const UnitRecord& u, int f, int& sx, int& sy) {
    const int across = f & 1;  // 0: up or down, the shift is sideways in x
    const int sign_x = u.shift_sign < 0 ? -1 : 1;
    sx = sign_x & (across - 1);
    sy = -sign_x & -across;
}

// a when pick is 0, b when it is 1, without a branch.
int pick_of(int pick, int a, int b) { return a + ((b - a) & -pick); }

// Shift, edge turn, move and edge turn round of a step onto open ground.
void move_on(int f, int s) {
    UnitRecord* u = unit_current;
    {
        // The step that reset the count shifts sideways; added as 0 on the
        // others, without a branch on the count.
        int sx, sy;
        shift_of(*u, f, sx, sy);
        const int on = u->shift_steps == 0;
        u->x = static_cast<std::int16_t>(u->x + sx * on);
        u->y = static_cast<std::int16_t>(u->y + sy * on);
    }
    const int right = map_width_px - 16, bottom = map_height_px - 16;
    // Walking up or down turns at the left and right edges, walking across
    // at the top and bottom ones.
    const bool vertical = (f & 1) == 0;
    const int across = pick_of(f & 1, u->x, u->y);
    const int far_edge = pick_of(f & 1, right, bottom);
    if (across < 17)
        u->facing = vertical ? 1 : 2;
    else if (across >= far_edge)
        u->facing = vertical ? 3 : 0;
    u->x = static_cast<std::int16_t>(u->x + dir_dx[static_cast<std::size_t>(f)] * s);
    u->y = static_cast<std::int16_t>(u->y + dir_dy[static_cast<std::size_t>(f)] * s);
    const std::array<bool, 4> at_edge{u->y < 17, u->x >= right, u->y >= bottom, u->x < 16};
    if (at_edge[static_cast<std::size_t>(f)]) u->facing = static_cast<std::uint8_t>((f + 2) % 4);
}

// The step onto any tile but plain ground: shore, feature, building,
// structure, cliff, or a tile that turns the unit. Kept apart from the step
// onto open ground, which is nearly every step.
[[gnu::noinline]] void step_onto(int f, int s, std::uint16_t tile) {
    if (tile_is_shore(tile)) {
        terrain_step_code = tile;
        terrain_step_sub_x = map_probe_sub_x;
        terrain_step_sub_y = map_probe_sub_y;
        shore_steps[static_cast<std::size_t>(f)]();
        frame_advance();
    } else if (tile >= tile_feature_first && tile <= tile_feature_last) {
        const std::int16_t cx = map_probe_cell_x, cy = map_probe_cell_y, sx = map_probe_sub_x, sy = map_probe_sub_y;
        move_on(f, s);
        frame_advance();
        map_probe_cell_x = cx;
        map_probe_cell_y = cy;
        map_probe_sub_x = sx;
        map_probe_sub_y = sy;
        map_probe_tile = tile;
        enter_feature_at_probe();
    } else if (tile >= 360 && tile <= 939) {
        unit_reach_building();
    } else if (tile >= 940 && tile <= 1119) {
        unit_reach_structure();
    } else if (tile >= 1120) {
        cliff_test();
    } else {
        unit_turn_right();
    }
}

// Plain ground 20 under a step becomes 21.
[[gnu::noinline]] void tread(std::int32_t index) {
    if (map_index_stored(index)) map_cells[index] = 21;
}

// Any step: a runner's, or one whose probe and move go through the shared
// blocks and the record one by one.
[[gnu::noinline]] void step_any(int f) {
    UnitRecord* u = unit_current;
    int s = unit_step_dx[static_cast<std::size_t>(f)][u->frame & 7];
    if (u->gait != unit_gait_walking) s *= 2;
    int px = u->x + 8 + dir_dx[static_cast<std::size_t>(f)] * s;
    int py = u->y + 15 + dir_dy[static_cast<std::size_t>(f)] * s;
    // The sideways shift every (shift_period & 0x7F) steps, without a branch
    // on the count.
    const std::uint8_t steps = static_cast<std::uint8_t>(u->shift_steps + 1);
    const int due = steps == (u->shift_period & 0x7F);
    u->shift_steps = due ? 0 : steps;
    int sx, sy;
    shift_of(*u, f, sx, sy);
    px += sx * due;
    py += sy * due;
    map_probe_x = static_cast<std::int16_t>(px);
    map_probe_y = static_cast<std::int16_t>(py);
    if (!map_probe()) {
        frame_advance();
        return;
    }
    const std::uint16_t tile = map_probe_tile;
    if (!passable(tile)) [[unlikely]] {
        step_onto(f, s, tile);
        return;
    }
    if (tile == 20) [[unlikely]]
        tread(map_probe_cell_index);
    move_on(f, s);
    frame_advance();
}

// A walker's step onto a tile with a step of its own (shore, building,
// structure, cliff, or one that turns it), the count and the probe's outputs
// already written as step_any leaves them before it sends the step there.
[[gnu::noinline]] void step_onto_probed(const UnitRecord* u, int f, std::uint16_t tile) {
    step_onto(f, unit_step_dx[static_cast<std::size_t>(f)][u->frame & 7], tile);
}

// The shore step of shore_step_on (below) when the shift is due: the probe
// from the unit's foot, and the frame. Out of line, so that the step that
// needs no second probe saves no registers.
[[gnu::noinline]] void shore_step_shifted(UnitRecord* u, int f) {
    terrain_step_ahead(u, f);
    u->counter = 0;
    u->frame = static_cast<std::uint8_t>((u->frame + 1) & 7);
}

// A walker's step (u = unit_current, gait walking, walking frame, within the
// band of UnitWalkBounds) in facing f probing the point at onto the shore cell
// tile when the cell lets it on (terrain_shore_lets_on), the shift count
// after the step written: the shore step straight, as step_onto makes it.
// Its test passes, and the probe it makes from the unit's foot (on the map,
// within the band) writes every output the first probe wrote. With no shift
// due that probe is the first one again: the walker moves as on open ground,
// with no edge near.
[[gnu::always_inline]] inline void shore_step_on(UnitRecord* u, int f, std::uint32_t at, std::uint16_t tile) {
    terrain_step_code = tile;
    terrain_step_sub_x = static_cast<std::int16_t>(at & 15);
    terrain_step_sub_y = static_cast<std::int16_t>((at >> 16) & 15);
    terrain_step_ok = 1;
    if (u->shift_steps != 0) [[likely]] {
        // at is the foot moved by the step: a shore cell, stepped onto.
        const UnitWalkPlan p{at, unit_walk_detail::cell_index(map_row_offsets, at), tile, u->shift_steps};
        unit_walk_write(*u, p);
        terrain_step_edge_turn(u, f);
        return;
    }
    shore_step_shifted(u, f);
}

// The same walker's step onto any other tile with a step of its own, the
// shift count after the step written: the probe's outputs as step_any leaves
// them before it sends the step to step_onto; water ahead turns the walker
// right (its whole step), anything else goes there.
[[gnu::always_inline]] inline void step_off_open_other(UnitRecord* u, int f, std::uint32_t at, std::uint16_t tile) {
    map_probe_found_at(at, unit_walk_detail::cell_index(map_row_offsets, at), tile);
    if (tile_is_water(tile)) {
        u->facing = static_cast<std::uint8_t>((u->facing + 1) % 4);
        return;
    }
    step_onto_probed(u, f, tile);
}

// The same walker's step onto any tile with a step of its own.
[[gnu::noinline]] void step_off_open(UnitRecord* u, int f, std::uint32_t at, std::uint16_t tile,
                                     std::uint8_t shift_steps) {
    u->shift_steps = shift_steps;
    const int sub_x = static_cast<int>(at & 15), sub_y = static_cast<int>((at >> 16) & 15);
    if (tile_is_shore(tile) && terrain_shore_lets_on_cell(tile, sub_x, sub_y, u->state, u->facing))
        shore_step_on(u, f, at, tile);
    else
        step_off_open_other(u, f, at, tile);
}

// The step of u in facing f as unit_walk_plan worked it out.
[[gnu::always_inline]] inline void step_planned(UnitRecord* u, int f, const UnitWalkPlan& p) {
    if (!unit_walk_open_or_feature(p.tile)) [[unlikely]] {
        step_off_open(u, f, p.at, p.tile, p.shift_steps);
        return;
    }
    unit_walk_write(*u, p);
    if (p.tile == 20) [[unlikely]]
        tread(p.index);
    else if (p.tile >= tile_feature_first) [[unlikely]]
        enter_feature_at_probe();
}

// A runner's step (u = unit_current, gait other than walking, walking frame)
// in facing f onto open ground whose corner after the shift and after the
// move lies in the band (in_band, as for the walker): worked out as step_any
// makes it, and true.
// Its foot after the move is the point it probed, so the probe that tests
// its ground (unit_check_running_ground) finds the same cell again, trodden
// to 21 if it was 20: a runner off plain ground walks again, a step of one
// frame. Else false, with nothing written.
template <class InBand>
[[gnu::noinline]] bool step_run(UnitRecord* u, int f, InBand in_band) {
    using namespace unit_walk_detail;
    const unsigned frame = u->frame;
    if (frame > 7) return false;
    const std::uint8_t counted = static_cast<std::uint8_t>(u->shift_steps + 1);
    const bool due = counted == (u->shift_period & 0x7F);
    std::uint32_t corner = unit_walk_corner(*u);
    if (due)
        corner += walk_shifts[static_cast<unsigned>(f) * 2 + (u->shift_sign < 0)];
    else if (counted == 0)
        return false;
    // A run moves up to 4 pixels: the corner after the move must lie in the
    // band too, or the run may turn at an edge.
    const std::uint32_t at = corner + run_probes[static_cast<unsigned>(f) * 8 + frame];
    if (!in_band(corner) || !in_band(at - foot_word)) return false;
    const std::int32_t index = cell_index(map_row_offsets, at);
    std::uint16_t tile = map_cells[index];
    if (!passable(tile)) return false;
    if (tile == 20) {
        map_cells[index] = 21;
        tile = 21;
    }
    u->shift_steps = due ? 0 : counted;
    map_probe_found_at(at, index, tile);
    const std::uint32_t xy = at - foot_word;
    std::memcpy(reinterpret_cast<unsigned char*>(u) + offsetof(UnitRecord, x), &xy, sizeof xy);
    u->counter = 0;
    // Plain ground is 0..39 and 94..119: of open ground, all below 120.
    if (tile <= 119) {
        u->frame = static_cast<std::uint8_t>((frame + 2) & 7);
    } else {
        u->gait = unit_gait_walking;
        u->frame = static_cast<std::uint8_t>((frame + 1) & 7);
    }
    return true;
}

// The step of unit_current in facing f. Nearly every step is a walker's onto
// open ground away from the map's edges: that step is worked out in locals
// (unit_walk_plan), and the record and the probe's outputs are written once
// at its end, with what step_any would leave in them; a feature's tile is
// touched after, and a tile with a step of its own goes there as step_any
// sends it. A runner's step onto open ground is worked out likewise
// (step_run). Every other step (a frame past the walk, a shift the count's
// wrap brings, the edge bands, a runner onto any other tile) goes to step_any
// before anything is written.
[[gnu::always_inline]] inline void step(UnitRecord* u, int f) {
    // The band of UnitWalkBounds, from the map's globals; no map, no band.
    const std::uint16_t* const cells = map_cells;
    const auto in_band = [cells](std::uint32_t corner) {
        const unsigned x1 = corner & 0xFFFFu, y1 = corner >> 16;
        return x1 - 19u <= 32680u && y1 - 19u <= 32680u && static_cast<int>(x1) < map_width_px - 18 &&
               static_cast<int>(y1) < map_height_px - 18 && cells;
    };
    UnitWalkPlan p;
    if (!unit_walk_plan(*u, unit_walk_corner(*u), f, cells, map_row_offsets, in_band, p)) [[unlikely]] {
        if (u->gait == unit_gait_walking || !step_run(u, f, in_band)) step_any(f);
        return;
    }
    step_planned(u, f, p);
}

void step_up() { step(unit_current, 0); }
void step_right() { step(unit_current, 1); }
void step_down() { step(unit_current, 2); }
void step_left() { step(unit_current, 3); }

// Idle: what lies under the foot.
void foot_check() {
    UnitRecord* u = unit_current;
    if (!probe_foot(*u)) return;
    const std::uint16_t tile = map_probe_tile;
    if (passable(tile) || tile_is_shore(tile) || tile_is_water(tile)) return;
    if (tile >= tile_feature_first && tile <= tile_feature_last)
        enter_feature_at_probe();
    else if (tile >= 940 && tile <= 1119)
        unit_reach_structure();
    else if (tile >= 360 && tile <= 939)
        unit_reach_building();
    else if (tile >= 1120)
        cliff_test();
}

[[gnu::noinline]] void levelling_at_foot(UnitRecord* u) {
    if (!team_ok(*u) || unit_levelling_done[u->team]) return;
    if (!probe_foot(*u)) return;
    if (map_probe_sub_x < 5 || map_probe_sub_x > 7 || map_probe_sub_y < 8 || map_probe_sub_y > 10) return;
    if (map_probe_tile < 117 || map_probe_tile > 119) return;
    const std::int16_t cx = map_probe_cell_x, cy = map_probe_cell_y;
    unit_enter_levelling();
    if (u->state != 45) return;
    unit_levelling_done[u->team] = 1;
    u->target_x = cx;
    u->target_y = cy;
}

void levelling_check() {
    UnitRecord* u = unit_current;
    if (unit_walk_levelling_foot(*u)) levelling_at_foot(u);
}

// Resting comes once every 512 ticks. The network edition's tick may skip
// the count that is a multiple of 512 (it advances the count by more than one
// per step), so the check fires on the step at which the count reaches or
// passes one. A count below the last one seen is a new level.
std::uint32_t rest_last_count = 0;
bool resting_due() {
    const std::uint32_t now = game_tick_count;
    const bool due = now % 512 == 0 || (now > rest_last_count && now / 512 != rest_last_count / 512);
    rest_last_count = now;
    return due;
}

void resting_check(bool due) {
    UnitRecord* u = unit_current;
    if (!due || !team_ok(*u) || unit_resting_done[u->team]) return;
    if (!probe_foot(*u) || map_probe_tile < 120 || map_probe_tile > 179) return;
    map_probe_x = static_cast<std::int16_t>(u->x + 16);
    map_probe_y = static_cast<std::int16_t>(u->y + 15);
    if (!map_probe() || map_probe_tile < 940 || map_probe_tile > 1119) return;
    unit_enter_resting();
    if (u->state == 46) unit_resting_done[u->team] = 1;
}

void wall_check() {
    UnitRecord* u = unit_current;
    if (game_tick_count % 25 != 0 || !team_ok(*u) || unit_wall_done[u->team]) return;
    for (int dy : {-16, 0, 16}) {
        map_probe_x = static_cast<std::int16_t>(u->x - 16);
        map_probe_y = static_cast<std::int16_t>(u->y + dy);
        if (!map_probe() || map_probe_tile < 360 || map_probe_tile > 939) return;
    }
    if (u->x % 16 >= 4) return;
    unit_enter_at_wall();
    if (u->state == 25) unit_wall_done[u->team] = 1;
}

}  // namespace

const std::array<UnitStepHandler, 4> unit_walk_dirs{step_up, step_right, step_down, step_left};

std::uint32_t unit_resting_tick = 0xFFFFFFFFu;
bool unit_resting_now = false;

bool unit_walk_resting_update() {
    unit_resting_tick = game_tick_count;
    unit_resting_now = resting_due();
    return unit_resting_now;
}

namespace {

// A round's start after its levelling test: a step on while the walk's
// countdown lasts. True when the round ends there.
[[gnu::always_inline]] inline bool round_on(UnitRecord* u) {
    if (u->state >= 4) return true;
    --u->walk_countdown;
    if (u->walk_countdown > 0) {
        // unit_walk_dirs[facing], called straight.
        step(u, u->facing & 3);
        return true;
    }
    return false;
}

// A round's start: the levelling test, then a step on while the walk's
// countdown lasts. True when the round ends there.
[[gnu::always_inline]] inline bool round_start(UnitRecord* u) {
    levelling_check();
    return round_on(u);
}

// The rest of a round whose countdown ran out (resting, the wall, idling or a
// new walk), then the rounds after it, up to 16 in all.
[[gnu::noinline]] void walk_rounds(UnitRecord* u) {
    for (int round = 0;;) {
        resting_check(unit_walk_resting_window(game_tick_count));
        wall_check();
        if (u->state >= 4) return;
        const bool running_soldier = unit_class_of(*u) == 2 && u->gait != unit_gait_walking;
        if (level_settings.challenge() != 1 && u->counter < 8 && !running_soldier) {
            ++u->counter;
            u->frame = unit_idle_frames[(u->counter % 16) <= 7 ? 0 : 1];
            u->facing = 0;
            foot_check();
            return;
        }
        unit_choose_walk();
        if (u->state >= 4) return;
        if (++round == 16 || !sim_step_due || round_start(u)) return;
    }
}

// The first round of a unit whose foot may level: out of line, so that the
// round of every other unit makes no call but a tail call.
[[gnu::noinline]] void walk_step_levelling(UnitRecord* u) {
    levelling_at_foot(u);
    if (!round_on(u)) walk_rounds(u);
}

}  // namespace

bool unit_walk_step_off_open(UnitRecord& u, std::uint32_t at, std::uint16_t tile, std::uint8_t shift_steps) {
    if (tile_is_shore(tile)) {
        if (!terrain_shore_lets_on_cell(tile, static_cast<int>(at & 15), static_cast<int>((at >> 16) & 15), u.state,
                                        u.facing))
            return false;
        --u.walk_countdown;
        u.shift_steps = shift_steps;
        shore_step_on(&u, u.facing & 3, at, tile);
        return true;
    }
    if (!tile_is_water(tile)) return false;
    --u.walk_countdown;
    u.shift_steps = shift_steps;
    step_off_open_other(&u, u.facing & 3, at, tile);
    return true;
}

void unit_walk_step() {
    UnitRecord* u = unit_current;
    if (!u || !sim_step_due) return;
    // The first round, which for nearly every unit is a step on: the rest
    // goes to walk_rounds.
    if (unit_walk_levelling_foot(*u)) [[unlikely]] {
        walk_step_levelling(u);
        return;
    }
    if (!round_on(u)) walk_rounds(u);
}

void unit_choose_walk() {
    UnitRecord* u = unit_current;
    if (!u) return;
    map_clamp_position(&u->x, &u->y, 16, 16);
    const std::uint8_t k = unit_class_of(*u) & 3;
    const LurePoint* lure = lure_best_for_unit(*u);
    if (lure) {
        map_dir_from_x = static_cast<std::int16_t>(u->x + 8);
        map_dir_from_y = static_cast<std::int16_t>(u->y + 15);
        map_dir_to_x = static_cast<std::int16_t>(lure->x + 8);
        map_dir_to_y = static_cast<std::int16_t>(lure->y + 8);
        map_direction_between();
        u->facing = map_dir_major;
        const int major = map_dir_major_delta < 0 ? -map_dir_major_delta : map_dir_major_delta;
        int d = major / 2;
        if (d > unit_walk_limits[k]) d = unit_walk_limits[k];
        const int least = unit_lure_min_walk[lure->type & 3];
        u->walk_countdown = static_cast<std::int16_t>(d > least ? d : least);
    } else {
        u->facing = static_cast<std::uint8_t>(sim_rand() % 4);
        u->walk_countdown = static_cast<std::int16_t>(sim_rand() % unit_walk_limits[k]);
    }
    u->frame = 0;
    u->gait = unit_gait_walking;
    u->state = k;
    u->counter = 0;
    u->anim_step = 0;
    u->altitude = 16;
    u->shift_period = static_cast<std::uint8_t>((u->shift_period & 0x80) | ((sim_rand() % 8) + 2));
    u->shift_sign = static_cast<std::int8_t>(sim_rand() % 255);
    u->shift_steps = 0;
    if (k == 2) {
        u->cooldown = 24;
        u->anim_step = 1;
    }
    if (probe_foot(*u) && tile_is_water(map_probe_tile)) {
        u->causer = u->team;
        unit_enter_drowning();
    }
}

void unit_reach_building() {
    UnitRecord* u = unit_current;
    if (!u || held_by_hand(*u)) return;
    if (map_building_at(static_cast<std::int16_t>(u->x + 8), static_cast<std::int16_t>(u->y + 15)) < 0 ||
        building_current->state != building_state_building) {
        unit_turn_right();
        return;
    }
    Building& b = *building_current;
    const std::uint8_t k = unit_class_of(*u) & 3;
    if (b.owner == u->team)
        building_add_occupant(k);
    else if (b.total == 0)
        building_hand_over(u->team, k);
    thing_spawn(31, u->x, u->y, 0, 0, 0, 4, 0, 16, 0, 0);
    unit_dying = 1;
}

void unit_reach_structure() {
    UnitRecord* u = unit_current;
    if (!u || held_by_hand(*u)) return;
    if (map_building_at(static_cast<std::int16_t>(u->x + 8), static_cast<std::int16_t>(u->y + 15)) >= 0 &&
        building_current->state == building_state_structure) {
        building_enter(u->team, unit_class_of(*u) & 3);
        thing_spawn(31, u->x, u->y, 0, 0, 0, 4, 0, 16, 0, 0);
        unit_dying = 1;
        return;
    }
    if (probe_foot(*u) && map_probe_tile >= 940 && map_probe_tile <= 1118) {
        const int px = u->x + 8, py = u->y + 15;
        unit_enter_hopping(2);
        if (level_graphics_set != 4)
            for (int i = 0; i < 4; ++i) {
                const int dx = sim_rand() & 3;
                const int dy = sim_rand() & 3;
                thing_spawn(72, px + dx, py + dy, 385, 0, 0, 4, 0, -1, 0, 0);
            }
        return;
    }
    unit_turn_right();
}

void unit_flight_pick(int range, int arc, int random) {
    UnitRecord* u = unit_current;
    if (!u) return;
    std::uint8_t kept_arc = 0;
    missile_pick_target(range, arc, u->x, u->y, &u->walk_countdown, &u->counter, &u->target_x, &u->target_y,
                        &kept_arc, &u->cooldown, random);
    u->shift_sign = static_cast<std::int8_t>(kept_arc);
}

int unit_flight_step(int speed, void (*landing)()) {
    UnitRecord* u = unit_current;
    if (!u) return 1;
    if (!missile_set_path(speed, u->walk_countdown, u->counter, u->target_x, u->target_y, &u->cooldown,
                          static_cast<std::uint8_t>(u->shift_sign), &u->x, &u->y, &u->altitude, nullptr))
        return 0;
    // A creature comes down on the flight's end point.
    u->x = u->target_x;
    u->y = u->target_y;
    if (landing) landing();
    return 1;
}
