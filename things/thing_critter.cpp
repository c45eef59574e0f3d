/*
 * Runs the handlers of many thing types between 57 and 90, each working on thing_current. A
 * handler typically probes the tile under the thing, then moves it, animates it, switches its type
 * or clears its active flag. The type doubles as state: critters use 73 to 80 for states 0 to 7,
 * driven by tables that make_variant builds, and the hold functions switch a thing to its in-hand
 * type. Results pass through globals such as map_probe_tile, so a probe must come before the code
 * that reads them.
 */
#include "things/thing_critter.h"

#include <cstdlib>

#include "creatures/lure.h"
#include "creatures/research.h"
#include "creatures/unit_state.h"
#include "interface/control.h"
#include "interface/orderrect.h"
#include "things/missile.h"
#include "things/thing.h"
#include "things/thing_effect.h"
#include "things/thing_spawn.h"
#include "things/thing_spawners.h"
#include "things/thing_types.h"
#include "things/thing_update.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/stats.h"
#include "world/tick.h"
#include "world/weather.h"

namespace {

constexpr std::int16_t END = thing_list_end;

// What governs a state besides its frames. next flags the states that may follow and rules lists
// tile codes, any one of which is enough. steps is the number of cells checked and countdown the
// number of passes over the frame list. water is the state taken on water, where 8 means no change
// and 9 means the critter ends. With turn 0 the state can only be entered in the direction already
// faced.
struct StateControl {
    std::array<std::uint8_t, 8> next;
    std::array<std::uint8_t, 4> rules;
    std::uint8_t steps, countdown, water, turn;
};

// next_of({1, 2, 4}) gives {0, 1, 1, 0, 1, 0, 0, 0}.
constexpr std::array<std::uint8_t, 8> next_of(std::initializer_list<int> states) {
    std::array<std::uint8_t, 8> n{};
    for (int s : states) n[static_cast<std::size_t>(s)] = 1;
    return n;
}

// One row per state. State 1 has no successor, so a critter ends after it. States 5 to 7 have no
// frames in this variant, so critter_choose cannot pick them.
constexpr std::array<StateControl, 8> control_v0{{
    {next_of({4}), {1, 1, 1, 1}, 0, 1, 9, 1},
    {next_of({}), {3, 3, 3, 3}, 1, 1, 9, 1},
    {next_of({1, 2, 4}), {1, 4, 1, 1}, 2, 6, 9, 1},
    {next_of({3}), {1, 1, 1, 1}, 0, 1, 9, 1},
    {next_of({1, 2, 4}), {1, 1, 1, 1}, 1, 3, 9, 0},
    {next_of({1, 2, 3, 4, 5, 6, 7}), {1, 1, 1, 1}, 0, 1, 9, 1},
    {next_of({1, 2, 3, 4, 5, 6, 7}), {1, 1, 1, 1}, 0, 1, 9, 1},
    {next_of({1, 2, 3, 4, 5, 6, 7}), {1, 1, 1, 1}, 0, 1, 9, 1},
}};
// No state from 0 to 4 leads to 5, 6 or 7 here; thing_critter_pairing opens that group by setting
// type 79, which is state 6.
constexpr std::array<StateControl, 8> control_v1{{
    {next_of({2}), {1, 1, 1, 1}, 0, 1, 9, 0},
    {next_of({}), {3, 3, 3, 3}, 1, 1, 9, 1},
    {next_of({1, 2, 4}), {1, 1, 1, 1}, 2, 8, 9, 1},
    {next_of({3}), {1, 1, 1, 1}, 0, 1, 9, 1},
    {next_of({1, 2, 4}), {1, 1, 1, 1}, 1, 5, 9, 0},
    {next_of({1, 2, 4, 5}), {1, 1, 1, 1}, 0, 2, 9, 0},
    {next_of({1, 2, 4, 5, 6, 7}), {1, 1, 1, 1}, 0, 5, 9, 1},
    {next_of({1, 2, 4, 5, 6, 7}), {1, 1, 1, 1}, 0, 5, 9, 0},
}};

// A direction's list: frames with their steps, the rest ended.
struct DirList {
    std::array<std::int16_t, 16> f;
    std::array<std::int8_t, 16> dx, dy;
    int n = 0;
    constexpr DirList() : f{}, dx{}, dy{} {
        // Frame 0 is a real frame, so unused entries need the end value rather than zero.
        for (auto& v : f) v = END;
    }
    // Callers must stay within 16 entries. The longest list built here is variant 0's run, 4 + 2 *
    // 4 = 12.
    constexpr void add(int frame, int sx, int sy) {
        f[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(frame);
        dx[static_cast<std::size_t>(n)] = static_cast<std::int8_t>(sx);
        dy[static_cast<std::size_t>(n)] = static_cast<std::int8_t>(sy);
        ++n;
    }
};

constexpr void put(ThingCritterState& s, int dir, const DirList& l) {
    s.frames[static_cast<std::size_t>(dir)] = l.f;
    s.dx[static_cast<std::size_t>(dir)] = l.dx;
    s.dy[static_cast<std::size_t>(dir)] = l.dy;
}

constexpr ThingCritterVariant make_variant(int v) {
    ThingCritterVariant c{};
    const auto& control = v == 0 ? control_v0 : control_v1;
    for (int s = 0; s < 8; ++s) {
        ThingCritterState& st = c.states[static_cast<std::size_t>(s)];
        // Directions not filled in below keep an ended list, which critter_choose reads as not
        // possible.
        for (int d = 0; d < 4; ++d) put(st, d, DirList{});
        const StateControl& k = control[static_cast<std::size_t>(s)];
        st.next = k.next;
        st.rules = k.rules;
        st.steps = k.steps;
        st.countdown = k.countdown;
        st.water = k.water;
        st.turn = k.turn;
    }
    // State 2 walks four frames per direction at 2 pixels a frame; state 4
    // stands two frames per direction.
    for (int d = 0; d < 4; ++d) {
        DirList walk, stand;
        // Direction 1 uses frames 4 to 7, and one pass over the list moves the critter 8 pixels.
        for (int i = 0; i < 4; ++i) walk.add(4 * d + i, 2 * thing_dir_dx[static_cast<std::size_t>(d)],
                                             2 * thing_dir_dy[static_cast<std::size_t>(d)]);
        stand.add(16 + 2 * d, 0, 0);
        stand.add(17 + 2 * d, 0, 0);
        put(c.states[2], d, walk);
        put(c.states[4], d, stand);
    }
    // State 3, carried: two frames, the first step holding the hand offset.
    DirList carried;
    carried.add(48, v == 0 ? -12 : -14, v == 0 ? -1 : -6);
    carried.add(49, 0, 0);
    // Filed under direction 0 only; the critter handler reads that entry whatever way the critter
    // faces.
    put(c.states[3], 0, carried);
    // State 0 runs right or left; variant 0 runs on at the walking pace.
    for (int side = 0; side < 2; ++side) {
        const int dir = side == 0 ? 1 : 3;
        const int sx = side == 0 ? 1 : -1;
        DirList run;
        // Frames 40 to 43 or 44 to 47 go at 1 pixel each. Variant 0 then adds the walk frames of
        // the same direction twice at 2 pixels, so its whole list covers 4 + 16 = 20 pixels.
        for (int i = 0; i < 4; ++i) run.add(40 + 4 * side + i, sx, 0);
        if (v == 0)
            for (int rep = 0; rep < 2; ++rep)
                for (int i = 0; i < 4; ++i) run.add((side == 0 ? 4 : 12) + i, 2 * sx, 0);
        put(c.states[0], dir, run);
        DirList turn;
        // Variant 0 plays eight frames, 24 to 31 or 32 to 39; variant 1 only the last four of
        // each.
        const int first = v == 0 ? (side == 0 ? 24 : 32) : (side == 0 ? 28 : 36);
        const int last = side == 0 ? 31 : 39;
        for (int f = first; f <= last; ++f) turn.add(f, 0, 0);
        put(c.states[1], dir, turn);
    }
    if (v == 1) {
        DirList s5;
        for (int f : {53, 54, 55, 54, 55, 54, 55}) s5.add(f, 0, 0);
        // Only direction 1 has frames, and the state does not allow turning, so it can be chosen
        // only by a critter already facing that way.
        put(c.states[5], 1, s5);
        DirList s6, s7;
        for (int f : {24, 25, 26, 27, 26, 25}) s6.add(f, 0, 0);
        for (int f : {56, 57}) s7.add(f, 0, 0);
        // The same list in all four directions lets pairing enter state 6 without changing the
        // direction.
        for (int d = 0; d < 4; ++d) {
            put(c.states[6], d, s6);
            put(c.states[7], d, s7);
        }
    }
    if (v == 0) {
        c.spawn_rules_a = c.spawn_rules_b = {1, 1, 1, 1, 1, 0, 0, 0};
        c.spawn_offset_a = 0;
        c.spawn_offset_b = 4;
    } else {
        c.spawn_rules_a = c.spawn_rules_b = {1, 3, 1, 0, 0, 0, 0, 0};
        c.spawn_offset_a = 1;
        c.spawn_offset_b = 1;
    }
    // The lists hold frames relative to this: carried frame 48 is shown as 168 in variant 0 and as
    // 228 in variant 1.
    c.base_frame = static_cast<std::int16_t>(v == 0 ? 120 : 180);
    c.hand_kind = static_cast<std::uint8_t>(v == 0 ? 28 : 29);
    c.burst_count = static_cast<std::uint8_t>(v == 0 ? 3 : 4);
    c.pairing = static_cast<std::uint8_t>(v);
    c.start_flag = 0;
    c.water_spawn_slot = static_cast<std::uint8_t>(v == 0 ? 3 : 1);
    return c;
}

}  // namespace

const std::array<ThingCritterVariant, 2> thing_critter_variants{make_variant(0), make_variant(1)};

// The cell from which thing_critter_can_step starts. The critter handler sets it from the foot
// probe, so it must be current before any choice of state.
std::int16_t thing_critter_cell_x = 0;
std::int16_t thing_critter_cell_y = 0;

// The two ends of one line shared by every traveller; each keeps its own progress along it in
// heading. The count goes down as travellers arrive.
std::int16_t thing_flight_x0 = 0;
std::int16_t thing_flight_y0 = 0;
std::int16_t thing_flight_x1 = 0;
std::int16_t thing_flight_y1 = 0;
std::int32_t thing_flight_count = 0;

namespace {

Thing& cur() { return *thing_current; }
// Gates motion and countdowns, so that a handler called while no simulation step is due leaves
// them alone.
bool step() { return sim_step_due != 0; }
void kill() { thing_current->active = 0; }

void puff_at(int x, int y) {
    const ThingList l = thing_list_of(31);
    // After the position the arguments follow the record's order: frame, var, count, owner, frame
    // index, altitude, param, heading. The index is 1 because entry 0 is already showing.
    thing_spawn(31, x, y, l.data[0], 0, 0, 4, 1, 16, 0, 0);
}
void splash_at(int x, int y) {
    const ThingList l = thing_list_of(23);
    thing_spawn(23, x, y, l.data[0], 0, 0, 4, 1, -16, 0, 0);
}

// Every creature in the inclusive rectangle is blown up with the causer given.
void blow_up_rect(int x0, int y0, int x1, int y1, std::uint8_t causer) {
    // The rectangle is given as top, left, right, bottom, not in the order of the parameters.
    map_query_rect = {static_cast<std::int16_t>(y0), static_cast<std::int16_t>(x0), static_cast<std::int16_t>(x1),
                      static_cast<std::int16_t>(y1)};
    map_for_units_in_rect(unit_enter_blown_up, causer);
}

// Reading past the length yields the end value, so callers need only one test for the end of a
// list.
std::int16_t list_entry(const ThingList& l, std::size_t i) { return i < l.length ? l.data[i] : END; }

int sine(int degrees) {
    int a = degrees % 360;
    // The remainder of a negative angle is negative in C++; -90 becomes 270. Callers divide the
    // table value by 16384.
    if (a < 0) a += 360;
    return angle_sine_table[static_cast<std::size_t>(a)];
}

}  // namespace

// ---------------------------------------------------------------- team markers (57, 58)
void thing_handle_team_marker() {
    Thing& t = cur();
    if (t.type == 58) thing_follow_hand(-12, -4, nullptr, 0, 0, 0);
    if (!thing_probe(t.x + 8, t.y + 8)) return;
    const std::uint16_t tile = map_probe_tile;
    // Frames 344 to 351 repeat every eight steps. A marker showing frame 108 is not animated.
    if (step() && t.frame != 108) {
        t.frame = static_cast<std::int16_t>(344 + t.frame_index % 8);
        t.frame_index = static_cast<std::uint8_t>((t.frame_index + 1) % 8);
    }
    // count ends up as the kind of ground: 1 for tiles up to 93, 2 for water, 3 for another team's
    // building with its index in heading, 4 for the rest. A building of the marker's own team
    // falls through to the tests below.
    if (tile >= 360 && tile <= 939) {
        const int b = map_building_at(static_cast<std::int16_t>(t.x + 8), static_cast<std::int16_t>(t.y + 8));
        if (b >= 0 && building_current && building_current->owner != t.owner) {
            t.count = 3;
            t.heading = static_cast<std::int16_t>(b);
            return;
        }
    }
    if (thing_tile_water(tile))
        t.count = 2;
    else if (tile <= 93)
        t.count = 1;
    else
        t.count = 4;
}

void thing_team_marker_move(int x, int y, int team) {
    if (team < 0 || team > 3 || !thing_pool) return;
    const std::int32_t slot = level_team_marker_things[static_cast<std::size_t>(team)];
    if (slot < 0 || slot >= thing_capacity) return;
    Thing& t = thing_pool[slot];
    // The old lure must go while x and y still hold the place it was added at. Only a marker of
    // type 57 has its lure removed.
    if (t.type == 57) lure_remove(3, t.x, t.y, t.owner, team);
    t.count = 0;
    std::int16_t cx = static_cast<std::int16_t>(x), cy = static_cast<std::int16_t>(y);
    // The clamped position goes to both the record and the lure, so the next removal finds
    // matching coordinates.
    map_clamp_view(&cx, &cy);
    t.x = cx;
    t.y = cy;
    lure_add(3, cx, cy, team, team);
}

void thing_freeze() {
#if !POG_EDITION_SOLO
    Thing& t = cur();
    // The type has to be kept before it is overwritten. The single-player record has no field for
    // it, so there both functions do nothing.
    t.saved_type = t.type;
    t.type = 82;
#endif
}

void thing_unfreeze() {
#if !POG_EDITION_SOLO
    Thing& t = cur();
    // A kept type above 90 is not restored and the thing stays at its present type.
    if (t.saved_type < thing_type_count) t.type = t.saved_type;
#endif
}

// ---------------------------------------------------------------- lure object (60)
namespace {
// Each table adds up to zero over its 20 entries, so the lure bobs 5 pixels down and back without
// drifting; 127 marks the end. The altitude table swings by 3 in the same rhythm.
constexpr std::array<std::int8_t, 21> lure_dy{1, 0, 1, 1, 0, 1, 0, 0, 1, 0, -1, 0, -1, -1, 0, -1, 0, 0, -1, 0, 127};
constexpr std::array<std::int8_t, 21> lure_dalt{1, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, -1, 0, 0, 0, 0, -1, 0, 127};
}  // namespace

void thing_handle_lure_object() {
    Thing& t = cur();
    if (!step() || t.frame == 108) return;
    // The end mark at index 20 restarts the cycle within the same step, so no step is lost.
    if (t.frame_index >= lure_dy.size() || lure_dy[t.frame_index] == 127) t.frame_index = 0;
    t.y = static_cast<std::int16_t>(t.y + lure_dy[t.frame_index]);
    t.altitude = static_cast<std::int8_t>(t.altitude - lure_dalt[t.frame_index]);
    ++t.frame_index;
}

// ---------------------------------------------------------------- thrown bomb (62)
void thing_handle_thrown_bomb() {
    Thing& t = cur();
    if (!step()) return;
    // A result of zero means the bomb is still under way, and nothing below may run yet.
    if (!missile_step(&t, 4)) return;
    kill();
    // The middle of the sprite's bottom row, which decides what the bomb hits.
    const int fx = t.x + 8, fy = t.y + 15;
    if (!thing_probe(fx, fy)) return;
    const std::uint16_t tile = map_probe_tile;
    if (thing_tile_water(tile)) {
        thing_sound(153, t.x, t.y);
        splash_at(t.x, t.y);
        return;
    }
    thing_blast_x = t.x;
    thing_blast_y = t.y;
    thing_explode(0);
    thing_sound(156, t.x, t.y);
    // Creatures are hit only when the tile is at most 93. For a bomb at (100, 200) the rectangle
    // runs from (100, 208) to (116, 224).
    if (tile <= 93) blow_up_rect(t.x, t.y + 8, t.x + 16, t.y + 24, t.owner);
    thing_building_hit_msg(fx, fy, 2);
}

// ---------------------------------------------------------------- spreading things (65..68)
namespace {

// Type 66 drifts up and to the left, type 67 up and to the right; the other types stay in place.
constexpr int spread_mx(int type) { return type == 66 ? -1 : type == 67 ? 1 : 0; }
constexpr int spread_my(int type) { return type == 66 || type == 67 ? -1 : 0; }

bool spread_try(Thing& t, int type) {
    // Looks 4 pixels ahead of the centre: at (100, 100) type 66 tests (104, 104). On failure the
    // thing is left untouched, so the caller can try the other direction.
    if (!thing_cell_is_open(t.x + 8 + 4 * spread_mx(type), t.y + 8 + 4 * spread_my(type))) return false;
    t.type = static_cast<std::uint8_t>(type);
    t.frame = thing_list_of(type).data[0];
    t.frame_index = 1;
    t.x = static_cast<std::int16_t>(t.x + spread_mx(type));
    t.y = static_cast<std::int16_t>(t.y + spread_my(type));
    return true;
}

void spread_end(Thing& t) {
    t.type = 68;
    t.frame = 377;
    t.frame_index = 1;
}

}  // namespace

void thing_handle_spreader() {
    Thing& t = cur();
    // Counted before any return, so a spreader that ends in this call is still included.
    ++thing_count_spreaders;
    if (!thing_probe(t.x + 8, t.y + 8)) return;
    const std::uint16_t tile = map_probe_tile;
    if (thing_tile_water(tile)) {
        kill();
        return;
    }
    if (!thing_tile_open(tile)) {
        // A thing already of type 68 is not switched again, which would set its list back to the
        // start.
        if (t.type != 68) spread_end(t);
        return;
    }
    if (!step()) return;
    const ThingList list = thing_list_of(t.type);
    const std::int16_t word = list_entry(list, t.frame_index);
    if (word != END) {
        t.frame = word;
        ++t.frame_index;
        t.x = static_cast<std::int16_t>(t.x + spread_mx(t.type));
        t.y = static_cast<std::int16_t>(t.y + spread_my(t.type));
        return;
    }
    // Type 68 plays its list once and ends; the others look for a new direction when their list
    // runs out.
    if (t.type == 68) {
        kill();
        return;
    }
    // Type 66 tries to go on as 66 and then as 67; the other types try 67 first. With both ways
    // closed the thing turns into type 68.
    const int first = t.type == 66 ? 66 : 67;
    const int second = t.type == 66 ? 67 : 66;
    if (!spread_try(t, first) && !spread_try(t, second)) spread_end(t);
}

void thing_handle_held_spreader() { thing_handle_held(); }

// ---------------------------------------------------------------- moving animation (72)
void thing_handle_moving_anim() { thing_handle_list_moving(); }

// ---------------------------------------------------------------- critters (73..80)
namespace {

bool rule_accepts(std::uint8_t rule, std::uint16_t tile) {
    switch (rule) {
    case 0: return true;
    case 1: return thing_tile_land(tile);
    case 2: return thing_tile_water(tile);
    case 3: return tile == 108;
    case 4: return thing_tile_shore(tile);
    default: return false;
    }
}

const ThingCritterState& critter_state(int variant, int state) {
    // The masks keep both indexes inside the tables for any argument.
    return thing_critter_variants[static_cast<std::size_t>(variant & 1)].states[static_cast<std::size_t>(state & 7)];
}

// The critter enters state n facing dir and takes its first frame step.
void critter_enter(Thing& t, int n, int dir) {
    // t has to be thing_current, because the frame step at the end works on that. Type, direction
    // and index must be set before it, as they select the entry it shows.
    t.type = static_cast<std::uint8_t>(73 + n);
    t.var = static_cast<std::uint8_t>(dir);
    t.frame_index = 0;
    t.count = critter_state(t.param, n).countdown;
    thing_critter_reset_frames();
}

// Chooses the next state and direction; false when none is possible.
bool critter_choose(Thing& t) {
    const int v = t.param & 1;
    const int d = t.var & 3;
    // All eight states are tried from a random start, and the first one that is allowed and has a
    // possible direction wins.
    const int k = sim_rand() % 8;
    for (int i = 0; i < 8; ++i) {
        const int n = (k + i) % 8;
        const ThingCritterState& s = critter_state(v, n);
        if (!critter_state(v, t.type - 73).next[static_cast<std::size_t>(n)]) continue;
        std::array<bool, 4> possible{};
        for (int e = 0; e < 4; ++e)
            possible[static_cast<std::size_t>(e)] = s.frames[static_cast<std::size_t>(e)][0] != END &&
                                                    (e == d || s.turn) && thing_critter_can_step(v, n, e);
        const int j = sim_rand() % 4;
        // Turning straight back is the last resort. Facing 1 with j = 2, the order is 2, 0, 1 and
        // only then 3.
        const int back = (d + 2) % 4;
        int chosen = -1;
        for (int m = 0; m < 4 && chosen < 0; ++m) {
            const int e = (j + m) % 4;
            if (e != back && possible[static_cast<std::size_t>(e)]) chosen = e;
        }
        if (chosen < 0 && possible[static_cast<std::size_t>(back)]) chosen = back;
        if (chosen < 0) continue;
        critter_enter(t, n, chosen);
        return true;
    }
    return false;
}

}  // namespace

void thing_critter_spawn(int variant, int cell_x, int cell_y, int dir) {
    const ThingCritterVariant& c = thing_critter_variants[static_cast<std::size_t>(variant & 1)];
    const ThingCritterState& s0 = c.states[0];
    // dir should be 1 or 3, the directions in which state 0 has frames. The index starts at 1, so
    // the first entry is shown but its one-pixel step is not applied.
    thing_spawn(73, cell_x * 16, cell_y * 16, c.base_frame + s0.frames[static_cast<std::size_t>(dir & 3)][0], dir & 3,
                s0.countdown, 4, 1, 16, variant & 1, 0);
}

void thing_critter_reset_frames() {
    Thing& t = cur();
    // Despite the name this takes one step: it shows the entry at frame_index, moves the critter
    // by that entry's offset and advances the index. To restart a list, callers set frame_index to
    // 0 first. At the end of a list it changes nothing.
    const int v = t.param & 1;
    const ThingCritterState& s = critter_state(v, t.type - 73);
    const std::size_t d = t.var & 3;
    const std::size_t i = t.frame_index;
    if (i >= 16 || s.frames[d][i] == END) return;
    t.frame = static_cast<std::int16_t>(thing_critter_variants[static_cast<std::size_t>(v)].base_frame + s.frames[d][i]);
    t.x = static_cast<std::int16_t>(t.x + s.dx[d][i]);
    t.y = static_cast<std::int16_t>(t.y + s.dy[d][i]);
    ++t.frame_index;
}

std::uint8_t thing_critter_can_step(int variant, int state, int dir) {
    const ThingCritterState& s = critter_state(variant, state);
    const int mx = thing_dir_dx[static_cast<std::size_t>(dir & 3)];
    const int my = thing_dir_dy[static_cast<std::size_t>(dir & 3)];
    // The first cell checked is the critter's own. With steps 2, a critter at (5, 5) heading by
    // (1, 0) checks (5, 5) and (6, 5); with steps 0 every direction passes.
    for (int i = 0; i < s.steps; ++i) {
        const int cx = thing_critter_cell_x + i * mx;
        const int cy = thing_critter_cell_y + i * my;
        if (cx < 0 || cy < 0 || cx >= map_width || cy >= map_height || !map_cells) return 0;
        const std::uint16_t tile = map_cells[map_row_offsets[cy] + cx];
        bool passes = false;
        // One matching rule is enough: {1, 4, 1, 1} accepts land or shore, the repeats only fill
        // the array.
        for (std::uint8_t rule : s.rules) passes = passes || rule_accepts(rule, tile);
        if (!passes) return 0;
    }
    return 1;
}

void thing_critter_pairing() {
    Thing& t = cur();
    if (!thing_pool) return;
    Thing* near = nullptr;
    // The free marker in x ends the used part of the pool, so the walk can stop before the
    // capacity.
    for (std::int32_t i = 0; i < thing_capacity && thing_pool[i].x != level_free_marker; ++i) {
        Thing& o = thing_pool[i];
        // The type first: most things are no critter.
        if (static_cast<unsigned>(o.type - 73) > 7 || o.type == 76 || !o.active || &o == &t || (o.param & 1) == (t.param & 1))
            continue;
        map_dir_from_x = static_cast<std::int16_t>(t.x + 8);
        map_dir_from_y = static_cast<std::int16_t>(t.y + 8);
        map_dir_to_x = static_cast<std::int16_t>(o.x + 8);
        map_dir_to_y = static_cast<std::int16_t>(o.y + 8);
        map_direction_between();
        const int dist = std::abs(map_dir_major_delta);
        if (dist <= 4) {
            // The partner leaves the pool and this critter goes on as state 6. It keeps its
            // direction, and the handler shows the first frame of the new list in the same call.
            o.active = 0;
            t.type = 79;
            t.count = critter_state(t.param, 6).countdown;
            t.frame_index = 0;
            return;
        }
        // This keeps the first candidate within 64 in pool order, not the closest. The walk goes
        // on because a later one may be within 4.
        if (!near && dist <= 64) near = &o;
    }
    if (!near) return;
    // The loop has since reused these globals for other candidates, so the direction to the chosen
    // one is worked out again.
    map_dir_from_x = static_cast<std::int16_t>(t.x + 8);
    map_dir_from_y = static_cast<std::int16_t>(t.y + 8);
    map_dir_to_x = static_cast<std::int16_t>(near->x + 8);
    map_dir_to_y = static_cast<std::int16_t>(near->y + 8);
    map_direction_between();
    t.var = map_dir_major;
    // A full walking countdown gives the critter time to move toward the other before it chooses
    // anew.
    t.count = critter_state(t.param, 2).countdown;
}

void thing_handle_critter() {
    Thing& t = cur();
    const int v = t.param & 1;
    int s = t.type - 73;
    const ThingCritterVariant& c = thing_critter_variants[static_cast<std::size_t>(v)];
    // Carried critters are counted too, as this comes before the return for state 3.
    if (v == level_settings.critter_variant(0))
        ++thing_count_critters_main;
    else
        ++thing_count_critters_other;
    if (s == 3) {
        // Absolute frames, which must equal each variant's base frame plus entries 48 and 49 of
        // its carried list.
        static const std::array<std::array<std::int16_t, 3>, 2> carried{{
            {static_cast<std::int16_t>(120 + 48), static_cast<std::int16_t>(120 + 49), END},
            {static_cast<std::int16_t>(180 + 48), static_cast<std::int16_t>(180 + 49), END},
        }};
        const ThingCritterState& st = c.states[3];
        thing_follow_hand(st.dx[0][0], st.dy[0][0], carried[static_cast<std::size_t>(v)].data(), 3, 1, c.burst_count);
        return;
    }
    if (!thing_probe_foot(t)) {
        kill();
        return;
    }
    // Must be set before any call to critter_choose or thing_critter_can_step, which start from
    // this cell.
    thing_critter_cell_x = map_probe_cell_x;
    thing_critter_cell_y = map_probe_cell_y;
    const bool on_water = thing_tile_water(map_probe_tile);
    // Tested on every call, not just when a step is due. Every row of both tables holds 9, so as
    // they stand a critter on water ends here.
    if (on_water && c.states[static_cast<std::size_t>(s)].water != 8) {
        const int w = c.states[static_cast<std::size_t>(s)].water;
        if (w > 7) {
            kill();
            return;
        }
        t.type = static_cast<std::uint8_t>(73 + w);
        t.frame_index = 0;
        t.count = c.states[static_cast<std::size_t>(w)].countdown;
        thing_critter_reset_frames();
        return;
    }
    if (!step()) return;
    const std::size_t d = t.var & 3;
    if (t.frame_index < 16 && c.states[static_cast<std::size_t>(s)].frames[d][t.frame_index] != END) {
        thing_critter_reset_frames();
        return;
    }
    if (s == 2 && c.pairing) {
        thing_critter_pairing();
        // Pairing may have changed the type, and the checks below must use the new state.
        s = t.type - 73;
    }
    // One is taken off at each end of the list, so a countdown of 6 gives six passes; for variant
    // 0's walk that is 6 * 8 = 48 pixels. A blocked way ends the count early and leads straight to
    // a new choice.
    if (t.count > 0) --t.count;
    if (t.count > 0) {
        if (thing_critter_can_step(v, s, t.var & 3)) {
            t.frame_index = 0;
            thing_critter_reset_frames();
            return;
        }
        t.count = 0;
    }
    // When no state can follow, which is always so after state 1, the critter ends.
    if (critter_choose(t)) return;
    if (s == 1 && on_water) splash_at(t.x, t.y);
    kill();
}

// ---------------------------------------------------------------- bomb event (81)
void thing_handle_event_bomb() {
    Thing& t = cur();
    if (!step()) return;
    // count is the delay in steps before the fall begins.
    if (t.count > 0) {
        --t.count;
        return;
    }
    // The fall speeds up from 8 pixels a step at altitude 120 to 12 at altitude 60 and 14 at
    // altitude 17.
    const int v = ((120 - t.altitude) * 128 / 120 * 8) / 128 + 8;
    t.altitude = static_cast<std::int8_t>(t.altitude - v);
    // y grows by what the altitude loses, while x goes 8 to the left, so the bomb comes down at a
    // slant.
    t.y = static_cast<std::int16_t>(t.y + v);
    t.x = static_cast<std::int16_t>(t.x - 8);
    t.frame = static_cast<std::int16_t>(385 + t.frame_index % 3);
    t.frame_index = static_cast<std::uint8_t>((t.frame_index + 1) % 3);
    if (t.altitude >= 17) return;
    thing_kill_if_off_map();
    if (t.active) {
        const int fx = t.x + 8, fy = t.y + 15;
        // A foot point below the map's edge: it goes on falling.
        if (!thing_probe(fx, fy)) return;
        const std::uint16_t tile = map_probe_tile;
        if (!thing_tile_water(tile)) {
            thing_blast_x = t.x;
            thing_blast_y = t.y;
            thing_explode(0);
            thing_sound(157, t.x, t.y);
            if (tile <= 93) blow_up_rect(t.x, t.y + 8, t.x + 16, t.y + 24, t.owner);
            if (weather_countdown == 0 && weather_intensity == 18) {
                terrain_tool_request.x = static_cast<std::int16_t>(fx);
                terrain_tool_request.y = static_cast<std::int16_t>(fy);
                // Cleared before the check so that an old refusal cannot block this request.
                terrain_tool_request.refused = 0;
                terrain_tool_request.mode = terrain_tool_water;
                terrain_tool_check(weather_strike_team, 0, 0);
                if (!terrain_tool_request.refused) terrain_tool_to_water(0, weather_strike_team);
                // A 48 by 48 area centred on (t.x + 8, t.y + 16), the same point that is handed on
                // as the place of use.
                map_query_rect = {static_cast<std::int16_t>(t.y - 8), static_cast<std::int16_t>(t.x - 16),
                                  static_cast<std::int16_t>(t.x + 32), static_cast<std::int16_t>(t.y + 40)};
                invention_use_x = static_cast<std::int16_t>(t.x + 8);
                invention_use_y = static_cast<std::int16_t>(t.y + 16);
                unit_blast_rect(weather_strike_team);
            }
        } else {
            thing_sound(153, t.x, t.y);
            splash_at(t.x, t.y);
        }
    }
    kill();
    // While weather_countdown is 0 each bomb that ends starts the next one, even if it left the
    // map or fell on water.
    if (weather_countdown != 0) return;
    const int w = weather_strike_right - weather_strike_left;
    const int h = weather_strike_bottom - weather_strike_top;
    // An empty strike area would make the remainders below divide by zero.
    if (w <= 0 || h <= 0) return;
    // A delay of 0 to 15 steps keeps the bombs from falling in an even rhythm.
    const int c = sim_rand() & 15;
    const int y = weather_strike_top + sim_rand() % h;
    const int x = weather_strike_left + sim_rand() % w;
    thing_spawn(81, x, y, 108, 0, c, 4, 0, 120, 0, 0);
}

// ---------------------------------------------------------------- pieces (83, 84) and assembly (90)
void thing_handle_piece() {
    Thing& t = cur();
    ++thing_piece_count;
    if (!thing_probe(t.x + 8, t.y + 8)) {
        kill();
        ++thing_piece_lost;
        return;
    }
    const std::uint16_t tile = map_probe_tile;
    // On tiles 340 to 939 the piece goes up in a puff and counts as lost.
    if (tile >= 340 && tile <= 939) {
        puff_at(t.x, t.y);
        kill();
        ++thing_piece_lost;
        return;
    }
    // A negative cell means no piece has been placed in this round yet. The first one sets the
    // cell and tile to compare with and counts itself, so three pieces on one cell give 3.
    if (thing_piece_cell < 0) {
        thing_piece_cell = map_probe_cell_index;
        thing_piece_tile = tile;
    }
    if (map_probe_cell_index == thing_piece_cell) ++thing_piece_same_cell;
}

namespace {
// Hand offsets by the piece's var, used both on pick-up and while held, so the piece does not jump
// between the two.
constexpr std::array<std::int8_t, 4> piece_hold_dx{-17, -13, -18, -16};
constexpr std::array<std::int8_t, 4> piece_hold_dy{-9, -16, -15, -10};
}  // namespace

void thing_handle_held_piece() {
    Thing& t = cur();
    // A held piece counts toward the total but never toward those sharing a cell.
    ++thing_piece_count;
    thing_follow_hand(piece_hold_dx[t.var & 3], piece_hold_dy[t.var & 3], nullptr, 0, 0, 0);
}

void thing_handle_assembly() {
    Thing& t = cur();
    ++thing_assembly_count;
    const ThingList l = thing_list_of(90);
    thing_use_frames_raw(l.data, l.length);
    // Taken before thing_animate, which may move the index on.
    const std::uint8_t before = t.frame_index;
    thing_animate();
    // An index that has come to 1 from anything but 0 means the list has started over. After 20
    // such passes the assembly ends in a puff.
    if (step() && t.frame_index == 1 && before != 0) {
        ++t.count;
        if (t.count >= 20) {
            puff_at(t.x, t.y);
            kill();
        }
    }
}

// ---------------------------------------------------------------- path traveller (85)
void thing_flight_finished() {}

void thing_handle_traveller() {
    Thing& t = cur();
    std::int16_t px = 0, py = 0;
    // heading is the distance gone along the line; a zero result means the line is used up.
    if (!orderrect_line_step(thing_flight_x0, thing_flight_y0, thing_flight_x1, thing_flight_y1, &px, &py,
                             t.heading)) {
        --thing_flight_count;
        kill();
        if (level_graphics_set != 4) {
            // The animation appears up to 12 pixels off the arrival point, at offsets of -12 to 11
            // on each axis.
            const int dy = sim_rand() % 24 - 12;
            const int dx = sim_rand() % 24 - 12;
            thing_spawn(72, t.x + dx, t.y + dy, 385, 0, 0, 4, 1, -1, 0, 0);
        }
        if (thing_flight_count == 0) thing_flight_finished();
        return;
    }
    const int ldx = thing_flight_x1 - thing_flight_x0;
    const int ldy = thing_flight_y1 - thing_flight_y0;
    const bool x_major = std::abs(ldx) > std::abs(ldy);
    const int major = x_major ? std::abs(ldx) : std::abs(ldy);
    // A sway across the line plus a random pixel. With count 8 it is 8 pixels wide each way, and
    // as heading grows by 2 a call the phase moves 4 degrees. frame_index shifts the phase, so
    // travellers with different values do not sway together.
    const int wobble = (t.count / 2 + 4) * sine((t.frame_index + 2 * t.heading) % 360) / 16384 + (sim_rand() & 1);
    if (x_major)
        py = static_cast<std::int16_t>(py + wobble);
    else
        px = static_cast<std::int16_t>(px + wobble);
    const int base = x_major ? (ldx < 0 ? 421 : 413) : (ldy < 0 ? 409 : 417);
    // Two frames for each of the four directions alternate from call to call, since heading / 2
    // grows by 1.
    t.frame = static_cast<std::int16_t>(base + ((t.heading / 2 + t.frame_index) & 1));
    // A half-sine arch 64 high over the whole line: with a length of 200 it peaks at heading 100,
    // where the altitude is 80 and y is raised by 64. A line of zero length stays flat.
    const int a = major > 0 ? 64 * sine(180 * t.heading / major) / 16384 : 0;
    t.altitude = static_cast<std::int8_t>(16 + a);
    t.x = px;
    t.y = static_cast<std::int16_t>(py - a);
    t.heading = static_cast<std::int16_t>(t.heading + 2);
}

// ---------------------------------------------------------------- ambient object (86), leaper (88)
void thing_handle_ambient() {
    Thing& t = cur();
    const ThingList l = thing_list_of(86);
    thing_use_frames_raw(l.data, l.length);
    thing_animate();
    // Lives only on tiles up to 93; anywhere else, or off the map, it goes up in a puff.
    if (!thing_probe_foot(t) || map_probe_tile > 93) {
        puff_at(t.x, t.y);
        kill();
    }
}

void thing_handle_leaper() {
    Thing& t = cur();
    ++thing_count_leapers;
    // Static because the globals set below keep pointers to these arrays. Taken together, the
    // steps carry the leaper 10 pixels left and back to its starting height.
    static constexpr std::array<std::int8_t, 11> dx{0, -1, -1, 1, -2, -5, 0, 0, -1, -1, 0};
    static constexpr std::array<std::int8_t, 11> dy{0, 0, -4, -5, -3, 5, 3, -1, 4, 1, 0};
    const ThingList l = thing_list_of(88);
    thing_use_frames_raw(l.data, l.length);
    thing_frames_dx = dx.data();
    thing_frames_dy = dy.data();
    thing_frame_step();
    // The frame step has ended the thing, which is the moment for the closing sound.
    if (!t.active) {
        thing_sound(151, t.x, t.y);
        return;
    }
    // The step test keeps the splash from repeating while the index rests at 9.
    if (step() && t.frame_index == 9) splash_at(t.x - 4, t.y + 4);
}

// ---------------------------------------------------------------- hand forms
namespace {

void hold_as(int type, int dx, int dy) {
    Thing& t = cur();
    t.type = static_cast<std::uint8_t>(type);
    // Without a current control the thing changes type but keeps its place.
    if (control_current) {
        t.x = static_cast<std::int16_t>(control_current->map_x + dx);
        t.y = static_cast<std::int16_t>(control_current->map_y + dy);
    }
    t.altitude = -64;
}

}  // namespace

void thing_hold_marker() { hold_as(58, -12, -4); }
void thing_hold_lure() { hold_as(61, -12, -17); }
void thing_hold_spreader() {
    hold_as(69, -14, -6);
    // The frame and index are set outright because the ones from the type it had on the ground
    // belong to another list.
    cur().frame = 270;
    cur().frame_index = 1;
}
void thing_hold_piece() {
    // The same var picks the offset here and in thing_handle_held_piece.
    const std::size_t v = cur().var & 3;
    hold_as(84, piece_hold_dx[v], piece_hold_dy[v]);
}
void thing_hold_ambient() {
    hold_as(87, -12, -6);
    cur().frame = 398;
}
void thing_hold_leaper() {
    hold_as(89, -15, -7);
    cur().frame = 406;
}
