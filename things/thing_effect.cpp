/*
 * Supplies the frame lists of the thing types and the handlers that move thing_current on by one
 * frame. A handler usually picks a list by type, passes it to thing_use_frames_raw and lets
 * thing_animate advance it; walkers, bonuses and the mine's second half read their lists
 * themselves. A change of behaviour is a change of type inside the same record: a walker goes from
 * 24 through 25 and 26 to 48, a falling bonus turns from 51 into 53. Timed work waits for
 * sim_step_due. Map and unit queries answer through shared globals such as map_probe_tile,
 * map_query_rect and unit_current, so results are read at once and unit_current is put back
 * afterwards.
 */
#include "things/thing_effect.h"

#include <array>
#include <cstdlib>

#include "creatures/building.h"
#include "creatures/building_tick.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "creatures/unit_index.h"
#include "creatures/unit_state.h"
#include "interface/control.h"
#include "things/missile.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_edition.h"
#include "things/thing_spawn.h"
#include "things/thing_spawners.h"
#include "things/thing_types.h"
#include "things/thing_update.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/spawn.h"
#include "world/stats.h"
#include "world/terrain.h"
#include "world/tick.h"

namespace {

// Control words that stand among the frame numbers of a list. The handlers here that read a list
// themselves test only for END, so a list meant for them must close with END and not with LOOP.
constexpr std::int16_t END = thing_list_end;
constexpr std::int16_t LOOP = thing_list_loop;
constexpr std::int16_t REMAINS = thing_list_remains;

template <typename... T>
constexpr std::array<std::int16_t, sizeof...(T)> L(T... v) {
    // The cast is needed because braces refuse to narrow a run-time int parameter to int16_t, even
    // when the caller passes a small literal.
    return {static_cast<std::int16_t>(v)...};
}

// Repeats a run of frames n times, then appends the tail.
template <std::size_t R, std::size_t T>
constexpr auto repeat(const std::array<std::int16_t, R>& run, int n, const std::array<std::int16_t, T>& tail) {
    // The result has 64 words whatever the input, so n runs plus the tail must fit: list16 uses 6
    // * 3 + 4 = 22. A longer list would write past the array, which the compiler rejects in a
    // constexpr initialiser.
    std::array<std::int16_t, 64> out{};
    std::size_t k = 0;
    for (int i = 0; i < n; ++i)
        for (std::int16_t v : run) out[k++] = v;
    for (std::int16_t v : tail) out[k++] = v;
    // Unused words become END instead of staying 0, since 0 would read as a frame number.
    for (; k < out.size(); ++k) out[k] = END;
    return out;
}

constexpr auto list1 = L(56, 57, 58, 59, 60, 61, END);
constexpr auto list2 = L(13, 14, 15, 16, 17, 18, 19, END);
constexpr auto list3 = L(4, 4, 4, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8, 5, 9, 10, 11, 12, END);
// One offset for each word of list3, the closing END included, so both have 25 entries. Adding a
// frame there means adding an offset here.
constexpr std::array<std::int8_t, 25> list3_dy{-3, -2, -2, -2, -2, -3, 1, 1, 1, 2, 6, 5, 5,
                                               0,  -1, -1, -1, 1,  3,  0, -8, 0, 0, 0, 0};
// The negated y offsets, built from list3_dy so the two tables cannot drift apart: where y changes
// by -3, the altitude entry is 3.
constexpr std::array<std::int8_t, 25> list3_dalt = [] {
    std::array<std::int8_t, 25> a{};
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::int8_t>(-list3_dy[i]);
    return a;
}();
constexpr auto list4 = L(27, 28, 29, 30, 31, 32, 32, 32, 32, 32, REMAINS, 250);
constexpr auto list5 = L(20, 21, 22, 23, 24, 25, 26, 26, 26, 26, REMAINS, 250);
constexpr auto list6 = L(33, 34, 35, 36, 37, 37, 37, 36, 35, 35, 33, END);
constexpr auto list7 = L(33, 34, 35, 36, 37, 39, 39, 39, 37, 36, 35, 34, 33, END);
constexpr auto list8 = L(33, 34, 35, 36, 37, 38, 38, 38, 37, 36, 35, 34, 33, END);
constexpr auto list9 = L(33, 34, 35, 36, 37, 38, 38, 37, 37, 39, 39, 37, 36, 35, 34, 33, END);
constexpr auto list14 = L(108, 108, 43, 40, 41, 42, 43, 40, 41, 42, 43, END);
constexpr std::array<std::int8_t, 12> list14_dy{0, 0, 0, -4, -3, -2, -1, 0, 1, 2, 3, 0};
constexpr auto list15 = L(108, 108, 108, 108, 108, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, END);
constexpr auto list16 = repeat(L(302, 303, 304), 6, L(305, 306, 307, END));
// Five opening frames, then list16. The bounds test drops the last five words of list16, which are
// only END padding, so the list really uses 5 + 22 = 27 words.
constexpr auto list17 = [] {
    std::array<std::int16_t, 64> out{};
    const auto head = L(309, 310, 311, 312, 313);
    std::size_t k = 0;
    for (std::int16_t v : head) out[k++] = v;
    for (std::int16_t v : list16)
        if (k < out.size()) out[k++] = v;
    return out;
}();
// Only the first six entries are given. The rest are zero, so the thing stays in place for the
// remainder of the list.
constexpr std::array<std::int8_t, 64> list17_dy{4, 4, 0, 0, 0, -1};
constexpr auto list18 = L(61, 62, 63, 64, 65, 66, 67, 60, LOOP);
constexpr auto list19 = L(67, 66, 65, 64, 63, 62, 61, 60, LOOP);
constexpr auto list20 = L(69, 70, 71, 72, 73, 74, 75, 68, LOOP);
constexpr auto list21 = L(68, 75, 74, 73, 72, 71, 70, 69, LOOP);
constexpr auto list23 = L(302, 303, 304, 305, 306, 307, END);
constexpr auto list24 = L(272, 272, 272, 272, 273, 273, 274, 274, 275, 275, END);
constexpr auto list25 = L(276, 277, 278, END);
constexpr auto list26 = L(275, 275, 274, 274, 273, 273, 272, 272, 272, 272, END);
constexpr auto list27 = L(279, 279, 279, 279, 280, 280, 281, 281, 282, 282, END);
constexpr auto list28 = L(283, 284, 285, END);
constexpr auto list29 = L(282, 282, 281, 281, 280, 280, 279, 279, 279, 279, END);
constexpr auto list31 = L(250, 251, 252, 253, END);
constexpr auto list32 = repeat(L(254, 255, 256, 257), 3, L(258, 259, 260, 261, END));
constexpr auto list34 = L(336, 337, 338, 339, LOOP);
constexpr auto list40 = L(40, 41, 42, 43, 40, 41, 42, 43, END);
constexpr auto list41 = L(60, 61, 62, 63, 64, 65, 66, 67, END);
constexpr auto list42 = L(67, 66, 65, 64, 63, 62, 61, 60, END);
constexpr auto list43 = L(68, 69, 70, 71, 72, 73, 74, 75, END);
constexpr auto list44 = L(75, 74, 73, 72, 71, 70, 69, 68, END);
constexpr auto list46 = L(326, 328, 330, 332, 334, 334, 332, 330, 328, END);
constexpr auto list48 = L(318, 319, 320, 321, 322, 323, 324, END);
constexpr auto list49 = L(295, 296, END);
constexpr auto list50 = L(297, 298, 299, 298, 299, 298, 299, 297, 298, 299, 298, 299, 298, 299, 297, 300, 301, END);
constexpr auto list51 = L(244, 245, 246, 247, 246, 245, LOOP);
constexpr auto list56 = L(262, 263, 264, END);
constexpr auto list59 = L(108, 108, 108, 108, 108, 108, 292, 293, 294, 308, END);
constexpr auto list63 = L(388, 389, 390, 391, END);
constexpr auto list65 = L(269, 268, 379, 378, 377, END);
constexpr auto list66 = L(369, 370, 371, 372, END);
constexpr auto list67 = L(373, 374, 375, 376, END);
constexpr auto list68 = repeat(L(377, 378, 379), 3, L(268, 269, END));
constexpr auto list69 = L(269, 270, END);
constexpr auto list72 = repeat(L(385, 386, 387, 387, 386, 385), 4, L(END));
// Repeats its six offsets in step with the six-frame run of list72. Each run adds up to 3, so the
// four runs lower the thing by 12 in all.
constexpr std::array<std::int8_t, 64> list72_dy = [] {
    std::array<std::int8_t, 64> a{};
    constexpr std::int8_t run[6] = {0, 1, 0, 1, 1, 0};
    for (std::size_t i = 0; i < 24; ++i) a[i] = run[i % 6];
    return a;
}();
// The fixed part is 12 + 4 + 8 + 8 = 32 words, which puts LOOP at index 32. The END words behind
// it are padding.
constexpr auto list86 = [] {
    std::array<std::int16_t, 64> out{};
    std::size_t k = 0;
    for (int i = 0; i < 12; ++i) out[k++] = 395;
    for (int i = 0; i < 4; ++i) out[k++] = 396;
    for (int i = 0; i < 8; ++i) out[k++] = 395;
    for (std::int16_t v : L(396, 396, 397, 397, 397, 397, 396, 396)) out[k++] = v;
    out[k++] = LOOP;
    for (; k < out.size(); ++k) out[k] = END;
    return out;
}();
constexpr auto list88 = L(399, 400, 401, 402, 403, 404, 405, 406, 407, 408, END);
constexpr auto list90 = L(2, 2, 2, 3, 3, LOOP);
constexpr auto list_none = L(END);

template <std::size_t N>
constexpr ThingList as_list(const std::array<std::int16_t, N>& a) {
    // Keeps a pointer, not a copy, so the array must outlive the list; the tables here have static
    // storage. The length must fit in a byte, and the longest table has 64 words.
    return {a.data(), static_cast<std::uint8_t>(N)};
}

}  // namespace

// Types that take their frames from another table, such as the blasts 10 to 13 or the floating
// bonus 22, fall through to a list holding just END.
ThingList thing_list_of(int type) {
    switch (type) {
    case 1: return as_list(list1);
    case 2: return as_list(list2);
    case 3: return as_list(list3);
    case 4: return as_list(list4);
    case 5: return as_list(list5);
    case 6: return as_list(list6);
    case 7: return as_list(list7);
    case 8: return as_list(list8);
    case 9: return as_list(list9);
    case 14: return as_list(list14);
    case 15: return as_list(list15);
    case 16: return as_list(list16);
    case 17: return as_list(list17);
    case 18: return as_list(list18);
    case 19: return as_list(list19);
    case 20: return as_list(list20);
    case 21: return as_list(list21);
    case 23: return as_list(list23);
    case 24: return as_list(list24);
    case 25: return as_list(list25);
    case 26: return as_list(list26);
    case 27: return as_list(list27);
    case 28: return as_list(list28);
    case 29: return as_list(list29);
    case 31: return as_list(list31);
    case 32: return as_list(list32);
    case 34: return as_list(list34);
    case 40: return as_list(list40);
    case 41: return as_list(list41);
    case 42: return as_list(list42);
    case 43: return as_list(list43);
    case 44: return as_list(list44);
    case 46: return as_list(list46);
    case 48: return as_list(list48);
    case 49: return as_list(list49);
    case 50: return as_list(list50);
    case 51: return as_list(list51);
    case 56: return as_list(list56);
    case 59: return as_list(list59);
    case 63: return as_list(list63);
    case 65: return as_list(list65);
    case 66: return as_list(list66);
    case 67: return as_list(list67);
    case 68: return as_list(list68);
    case 69: return as_list(list69);
    case 72: return as_list(list72);
    case 86: return as_list(list86);
    case 88: return as_list(list88);
    case 90: return as_list(list90);
    default: return as_list(list_none);
    }
}

// The four quarters of a blast in the order upper left, upper right, lower left, lower right. All
// the blast tables share this order. Offset and altitude add up to 16 in each quarter: -16 + 32
// above, 0 + 16 below.
const std::array<std::int8_t, 4> thing_blast_dx{-16, 0, -16, 0};
const std::array<std::int8_t, 4> thing_blast_dy{-16, -16, 0, 0};
const std::array<std::uint8_t, 4> thing_blast_plain_types{10, 11, 12, 13};
const std::array<std::uint8_t, 4> thing_blast_chain_types{35, 36, 37, 38};
const std::array<std::int8_t, 4> thing_blast_altitudes{32, 32, 16, 16};
const std::array<std::array<std::int16_t, 8>, 4> thing_blast_plain_rows{{
    {56, 58, 80, 82, 84, 86, 88, END},
    {57, 59, 81, 83, 85, 87, 89, END},
    {76, 78, 100, 102, 104, 106, 108, END},
    {77, 79, 101, 103, 105, 107, 108, END},
}};
const std::array<std::array<std::int16_t, 8>, 4> thing_blast_chain_rows{{
    {56, 58, 90, 92, 94, 96, 98, END},
    {57, 59, 91, 93, 95, 97, 99, END},
    {76, 78, 110, 112, 114, 116, 118, END},
    {77, 79, 111, 113, 115, 117, 119, END},
}};

// Indexed by the low two bits of var. The variants differ in their frames only; the four offsets
// are the same in each row.
const std::array<ThingBonusVariant, 4> thing_bonus_variants{{
    {{242, 243, 244, 245, 246, 247, 248, 249, END}, {245, 246, 247, 246, END}, {247, 248, END}, 8, 10, -16, -10},
    {{173, 174, 175, 176, 177, 178, 179, 212, END}, {176, 177, 178, 177, END}, {178, 179, END}, 8, 10, -16, -10},
    {{361, 362, 363, 364, 365, 366, 367, 394, END}, {364, 365, 366, 365, END}, {366, 367, END}, 8, 10, -16, -10},
    {{213, 214, 215, 238, 239, 240, 241, 360, END}, {238, 239, 240, 239, END}, {240, 241, END}, 8, 10, -16, -10},
}};
// The row comes from the present frame, the column from a random bit, and the value is added to
// 325. All values are even and at most 8, so a frame from 325 to 333 that starts odd leads again
// to a valid row.
const std::array<std::array<std::uint8_t, 2>, 5> thing_mine_blink{{{8, 2}, {0, 4}, {2, 6}, {4, 4}, {0, 0}}};
const std::array<std::int16_t, 4> thing_piece_frames{425, 426, 427, 428};
// Indexed by type - 18, so a piece of type 21 lies for 140.
const std::array<std::uint8_t, 4> thing_piece_lie_times{120, 130, 110, 140};

// Goes up by one whenever a bonus ends in water, on landing or while hopping.
std::uint32_t thing_bonus_sunk_count = 0;
std::int16_t thing_shower_centre_51_x = 0;
std::int16_t thing_shower_centre_51_y = 0;
std::int16_t thing_shower_centre_52_x = 0;
std::int16_t thing_shower_centre_52_y = 0;

// ---------------------------------------------------------------- shared helpers
namespace {

Thing& cur() { return *thing_current; }
// Handlers are also called on frames without a simulation step. Whatever stands before this test
// runs at frame rate, whatever follows it at simulation rate.
bool step() { return sim_step_due != 0; }
// Only clears the flag. The handler runs on after it, so callers return or test active where the
// rest must not happen.
void kill() { thing_current->active = 0; }

void puff_at(int x, int y) { thing_spawn(31, x, y, list31[0], 0, 0, 4, 1, 16, 0, 0); }
void splash_at(int x, int y) { thing_spawn(23, x, y, list23[0], 0, 0, 4, 1, -16, 0, 0); }

// Every creature in the inclusive rectangle is blown up with the causer given.
void blow_up_rect(int x0, int y0, int x1, int y1, std::uint8_t causer) {
    // The rectangle's fields run top, left, right, bottom, unlike the parameters.
    map_query_rect = {static_cast<std::int16_t>(y0), static_cast<std::int16_t>(x0), static_cast<std::int16_t>(x1),
                      static_cast<std::int16_t>(y1)};
    map_for_units_in_rect(unit_enter_blown_up, causer);
}

// The terrain tool's rules, at no cost, for team: the point becomes water when
// they allow it. Nobody (team 4) pays nothing and keeps no books.
void try_to_water(int x, int y, std::uint8_t team) {
    terrain_tool_request.x = static_cast<std::int16_t>(x);
    terrain_tool_request.y = static_cast<std::int16_t>(y);
    // The verdict comes back in the same shared request, so the field is cleared first and a
    // refusal from an earlier use cannot count here.
    terrain_tool_request.refused = 0;
    terrain_tool_request.mode = terrain_tool_water;
    terrain_tool_check(team, 0, 0);
    if (!terrain_tool_request.refused) terrain_tool_to_water(0, team);
}

// For the two halves of a mine heading is no direction but the pool index of the other half. A
// slot may since hold something else, so callers must also compare the type.
Thing* partner_of(const Thing& t) {
    if (!thing_pool || t.heading < 0 || t.heading >= thing_capacity) return nullptr;
    Thing* p = &thing_pool[t.heading];
    return p->active ? p : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- generic lists
void thing_handle_list() {
    const ThingList l = thing_list_of(cur().type);
    thing_use_frames_raw(l.data, l.length);
    thing_animate();
}

void thing_handle_list_moving() {
    Thing& t = cur();
    const ThingList l = thing_list_of(t.type);
    thing_use_frames_raw(l.data, l.length);
    // Offset tables are set after the frame list and before the animation call that uses them.
    // Each table needs as many entries as its list has words.
    if (t.type == 3) {
        thing_frames_dy = list3_dy.data();
        thing_frames_dalt = list3_dalt.data();
    } else if (t.type == 14) {
        // One table serves both y and altitude, so the two change by equal amounts, unlike type 3,
        // where they run in opposite directions.
        thing_frames_dy = thing_frames_dalt = list14_dy.data();
    } else if (t.type == 17) {
        thing_frames_dy = thing_frames_dalt = list17_dy.data();
    } else if (t.type == 72) {
        thing_frames_dy = list72_dy.data();
    }
    thing_animate_moving();
}

void thing_handle_one_step() {
    // The thing stays until the first due step, so it may be seen for several frames or for just
    // one.
    if (step()) kill();
}

void thing_handle_nothing() {}

// ---------------------------------------------------------------- shot (0)
void thing_handle_shot() {
    Thing& t = cur();
    if (step()) {
        ++t.count;
        // count is the age in steps. A shot that starts at 0 moves on 39 steps and dies on the
        // 40th before moving, a reach of 39 * 6 = 234.
        if (t.count >= 40) {
            kill();
            return;
        }
    }
    // Nothing can be hit before the second step. The test itself runs on every frame and comes
    // before the move, so it looks at the place where the shot now stands.
    if (t.count >= 2) {
        const int px = t.x + 7, py = t.y + 14;
        if (!thing_probe(px, py) || map_probe_tile >= 360) {
            kill();
            return;
        }
        // unit_enter_shot works on unit_current, so the caller's unit is kept here and restored
        // after the search, hit or not.
        UnitRecord* kept = unit_current;
        bool hit = false;
        // A unit the shot reaches: hit when it takes the shot.
        const auto shoot = [&](UnitRecord& unit) {
            unit_current = &unit;
            unit_enter_shot();
            // State 9 is how a unit shows that it took the shot. If it did not, the search goes on
            // with the next unit and the shot stays alive.
            if (unit.state != 9) return false;
            unit.causer = t.owner;
            kill();
            return true;
        };
        // The units near the point, in the order of the scan below, when the
        // unit index can tell (it fills the first near_count).
        std::array<UnitRecord*, 32> near;
        // A negative count means the index cannot tell, and only then does the full scan below
        // run. Zero is a real answer: nobody is near.
        const int near_count = unit_index_shot_candidates(px, py, near.data(), static_cast<int>(near.size()));
        for (int k = 0; k < near_count && !hit; ++k) hit = shoot(*near[static_cast<std::size_t>(k)]);
        for (int team = 0; near_count < 0 && team < level_player_count && team < unit_team_count && !hit; ++team) {
            UnitRecord* u = unit_arrays[static_cast<std::size_t>(team)];
            for (int i = 0; u && i <= unit_capacity && u[i].x != level_free_marker; ++i) {
                UnitRecord& unit = u[i];
                const int dx = unit.x + 8 - px, dy = unit.y + 8 - py;
                // The box is half open around the unit's centre: a distance of -6 hits, 6 does
                // not. Units already in state 9 must be skipped, because shoot() would take that
                // state for a fresh hit.
                if (dx < -6 || dx >= 6 || dy < -6 || dy >= 6 || unit.state == 9) continue;
                if (shoot(unit)) {
                    hit = true;
                    break;
                }
            }
        }
        unit_current = kept;
        if (hit) return;
    }
    if (step()) {
        // Six map units per step, with var as direction: 0 up, 1 right, 2 down, 3 left.
        static constexpr int mx[4] = {0, 6, 0, -6};
        static constexpr int my[4] = {-6, 0, 6, 0};
        t.x = static_cast<std::int16_t>(t.x + mx[t.var & 3]);
        t.y = static_cast<std::int16_t>(t.y + my[t.var & 3]);
        thing_kill_if_off_map();
    }
}

// ---------------------------------------------------------------- blasts
void thing_handle_blast() {
    Thing& t = cur();
    // count delays the start and falls on every call, without waiting for a step; the chain blast
    // below counts its delay in steps.
    if (t.count > 0) {
        --t.count;
        return;
    }
    const auto& row = thing_blast_plain_rows[static_cast<std::size_t>((t.type - 10) & 3)];
    thing_use_frames_raw(row.data(), row.size());
    thing_animate();
}

namespace {

// The next link of a chain, made by a type-38 piece.
void chain_link(Thing& t) {
    // thing_step_heading moves the thing itself, so it is used to find the next link's place and
    // the position is then put back. The old place is still needed for the water at the end.
    const std::int16_t old_x = t.x, old_y = t.y;
    thing_step_heading(t, 32, 32);
    thing_blast_x = t.x;
    thing_blast_y = t.y;
    thing_blast_kind = 2;
    thing_burst_pieces(0, 1, t.var - 1, t.heading + 8);
    t.x = old_x;
    t.y = old_y;
    // Local copies, so the calls below all work with one position and one owner even if the shared
    // blast values change meanwhile.
    const std::int16_t bx = thing_blast_x, by = thing_blast_y;
    const std::uint8_t owner = thing_blast_owner;
    invention_use_x = bx;
    invention_use_y = by;
    map_query_rect = {static_cast<std::int16_t>(by - 16), static_cast<std::int16_t>(bx - 16),
                      static_cast<std::int16_t>(bx + 16), static_cast<std::int16_t>(by + 16)};
    unit_blast_rect(owner);
    // map_building_at also leaves the building in building_current, which is why the index is
    // tested before the pointer is used.
    if (map_building_at(bx, by) >= 0 && building_current && building_current->state == building_state_building) {
        Building& b = *building_current;
        building_eject(&b, 50, owner);
        const std::size_t type = b.type < building_type_count ? b.type : 0;
        // Health is set to a level, not reduced by an amount. An undamaged building drops to its
        // damaged threshold, one already damaged to its collapse level.
        b.health = b.damaged ? building_type_collapse_at[type] : building_damaged_threshold[type];
    }
    if (SpecialObject* o = object_find_at(bx, by, 1, nullptr)) o->state = 2;
    // The ground turns to water under the present piece, while creatures, buildings and objects
    // are struck at the new link.
    try_to_water(old_x, old_y, owner);
}

}  // namespace

void thing_handle_chain_blast() {
    Thing& t = cur();
    if (!step()) return;
    if (t.count > 0) {
        --t.count;
        return;
    }
    const auto& row = thing_blast_chain_rows[static_cast<std::size_t>((t.type - 35) & 3)];
    thing_use_frames_raw(row.data(), row.size());
    thing_animate();
    // Only the lower right quarter makes a link, otherwise each blast would start four. The test
    // on frame_index picks one moment of the row, and var must be at least 2 for the chain to go
    // on.
    if (t.active && t.type == 38 && t.param > 0 && t.frame_index == 3 && t.var - 1 > 0) chain_link(t);
}

// ---------------------------------------------------------------- thrown pieces (18..21)
void thing_handle_thrown_piece() {
    Thing& t = cur();
    if (!step()) return;
    const std::size_t k = static_cast<std::size_t>((t.type - 18) & 3);
    // A true result means the piece has landed: it turns into remains and must not be animated as
    // a flying piece any more.
    if (missile_step(&t, 3)) {
        thing_become_remains(thing_piece_lie_times[k]);
        return;
    }
    if (!t.active) return;
    const ThingList l = thing_list_of(t.type);
    thing_use_frames_raw(l.data, l.length);
    thing_animate();
}

// ---------------------------------------------------------------- floating bonus (22)
void thing_handle_float_bonus() {
    Thing& t = cur();
    const std::size_t v = t.var & 3;
    // Counted before the step test, so the tally is right on frames without a step too.
    ++thing_count_bonus[v];
    if (!step()) return;
    const auto& list = thing_bonus_variants[v].float_list;
    const std::int16_t word = t.frame_index < list.size() ? list[t.frame_index] : END;
    if (word == END) {
        kill();
        return;
    }
    t.frame = word;
    ++t.frame_index;
    // Looks one word ahead. Sound and splash come together with the last frame, and the thing
    // itself ends on the step after.
    if (t.frame_index >= list.size() || list[t.frame_index] == END) {
        thing_sound(151, t.x, t.y);
        splash_at(t.x + 2, t.y + 2);
    }
}

// ---------------------------------------------------------------- walkers (24..29, 48)
namespace {

// An index past the end reads as END, so handlers can step frame_index on without a bounds check
// of their own.
std::int16_t entry(const ThingList& l, std::size_t i) { return i < l.length ? l.data[i] : END; }

// The first walker of the pass looks for a creature at (x, y): one in a class
// state is caught.
bool walker_catch(Thing& t, int x, int y) {
    // One search is allowed until the flag is cleared elsewhere, and a search that finds nobody
    // uses it up as well.
    if (thing_walker_probe_done) return false;
    thing_walker_probe_done = 1;
    // map_unit_at_point answers through unit_current, so the caller's unit is saved around the
    // call.
    UnitRecord* kept = unit_current;
    map_query_x = static_cast<std::int16_t>(x);
    map_query_y = static_cast<std::int16_t>(y);
    map_query_team = 4;
    map_unit_at_point();
    UnitRecord* u = unit_current;
    unit_current = kept;
    if (!u || u->state >= 4) return false;
    // From here the walker's fields carry the catch: owner is the creature's team, heading its x
    // and param its y offset. They are read again when the walk ends.
    t.owner = u->team;
    t.heading = u->x;
    // The offset is a signed byte: the creature may stand above the walker.
    t.param = static_cast<std::uint8_t>(static_cast<std::int8_t>(u->y - t.y));
    // 48 marks a catch. At the end of the stopping list, any other value ends the walker.
    t.count = 48;
    u->walk_countdown = 0;
    u->counter = 0;
    return true;
}

void walker_stop(Thing& t, int stop_type, int dx) {
    t.type = static_cast<std::uint8_t>(stop_type);
    // The first word is shown at once, so the next step must go on with index 1. The move by dx
    // keeps the pace even through the change.
    t.frame_index = 1;
    t.frame = entry(thing_list_of(stop_type), 0);
    t.x = static_cast<std::int16_t>(t.x + dx);
}

}  // namespace

void thing_handle_walker() {
    Thing& t = cur();
    ++thing_count_walkers;
    if (!thing_probe_foot(t) || !thing_tile_open(map_probe_tile)) {
        kill();
        return;
    }
    if (!step()) return;
    // Types 24 to 26 walk left and 27 to 29 right. Within each group the order is starting,
    // walking, stopping, so phase is the distance from the group's first type.
    const bool left = t.type <= 26;
    const int dx = left ? -2 : 2;
    const int phase = left ? t.type - 24 : t.type - 27;
    const int start = left ? 24 : 27;
    const ThingList list = thing_list_of(t.type);
    switch (phase) {
    case 0: {
        const std::int16_t word = entry(list, t.frame_index);
        if (word == END) {
            t.type = static_cast<std::uint8_t>(start + 1);
            t.frame = entry(thing_list_of(start + 1), 0);
            t.frame_index = 1;
        } else if (!thing_probe(t.x + (left ? -16 : 16), t.y)) {
            kill();
        } else if (map_probe_tile > 39) {
            // Blocked while starting, it goes to the stopping list at the same index instead of at
            // 0. With frame_index 6 a left walker shows 272, and three frames are left.
            t.type = static_cast<std::uint8_t>(start + 2);
            t.frame = entry(thing_list_of(start + 2), t.frame_index);
            ++t.frame_index;
        } else {
            t.frame = word;
            ++t.frame_index;
        }
        t.x = static_cast<std::int16_t>(t.x + dx);
        break;
    }
    case 1: {
        // Both points lie 40 from x + 8, so the walker looks equally far ahead either way.
        const int ahead = t.x + (left ? -32 : 48);
        const bool on_map = thing_probe(ahead, t.y);
        const int edge_column = left ? 0 : map_width - 1;
        // The order matters: the tile is valid only after a successful probe, and walker_catch
        // comes last so that a walker stopped by terrain or the map edge does not use up the one
        // search.
        if (!on_map || map_probe_tile > 39 || map_probe_cell_x == edge_column || walker_catch(t, ahead, t.y + 8)) {
            walker_stop(t, start + 2, dx);
            break;
        }
        std::int16_t word = entry(list, t.frame_index);
        if (word == END) {
            t.frame_index = 0;
            word = entry(list, 0);
        }
        t.frame = word;
        ++t.frame_index;
        t.x = static_cast<std::int16_t>(t.x + dx);
        break;
    }
    default: {
        const std::int16_t word = entry(list, t.frame_index);
        t.x = static_cast<std::int16_t>(t.x + dx);
        if (word != END) {
            t.frame = word;
            ++t.frame_index;
            break;
        }
        if (t.count != 48) {
            kill();
            break;
        }
        // The end of the walk: it goes back to the caught creature.
        t.type = 48;
        // The distance becomes a wait in steps, so it must be taken before x is overwritten. A
        // left walker at 200 that catches a creature with x 168 makes 11 moves of 2 while
        // stopping, ends at 178 and waits 10 steps.
        t.count = static_cast<std::uint8_t>(std::abs(t.x - t.heading));
        t.x = t.heading;
        t.y = static_cast<std::int16_t>(t.y + static_cast<std::int8_t>(t.param));
        t.frame_index = 0;
        t.frame = 108;
        break;
    }
    }
}

void thing_handle_walker_end() {
    Thing& t = cur();
    ++thing_count_walkers;
    if (!thing_probe_foot(t) || !thing_tile_open(map_probe_tile)) {
        kill();
        return;
    }
    if (!step()) return;
    if (t.count > 0) {
        --t.count;
        return;
    }
    // An owner below 4 means the caught creature has still to be dealt with. If its team is an
    // active player, the search is skipped and the walker simply ends.
    if (t.owner < 4) {
        if (!spawn_player_active[t.owner]) {
            UnitRecord* u = unit_arrays[t.owner];
            for (int i = 0; u && i <= unit_capacity && u[i].x != level_free_marker; ++i) {
                // The creature is known again only by its exact position and a state below 4. If
                // it has moved or changed since, nobody is found and the walker ends.
                if (u[i].state >= 4 || u[i].x != t.x || u[i].y != t.y) continue;
                UnitRecord* kept = unit_current;
                unit_current = &u[i];
                u[i].causer = 4;
                unit_enter_hit_by_thing();
                u[i].anim_step = 0;
                unit_current = kept;
                // Marks the creature as dealt with, so later steps skip this block and play list48
                // to its end.
                t.owner = 4;
                break;
            }
        }
        if (t.owner < 4) {
            kill();
            return;
        }
    }
    const std::int16_t word = entry(as_list(list48), t.frame_index);
    if (word == END) {
        thing_sound(145, t.x, t.y);
        kill();
        return;
    }
    t.frame = word;
    ++t.frame_index;
    if (t.frame_index == 4) thing_sound(152, t.x, t.y);
}

// ---------------------------------------------------------------- remains (33, 70)
void thing_handle_remains() {
    Thing& t = cur();
    if (!step()) return;
    if (!thing_probe_foot(t)) {
        kill();
        return;
    }
    const std::uint16_t tile = map_probe_tile;
    if (thing_tile_land(tile)) {
        // frame_index serves as the age and count as the time to lie; the frame shown does not
        // change.
        if (t.frame_index < t.count) {
            ++t.frame_index;
            return;
        }
        kill();
        puff_at(t.x, t.y);
    } else if (thing_tile_water(tile) && t.frame_index == 0) {
        // Reached only with age 0, when the piece came down straight into water. If the ground
        // turns to water later, the remains vanish without a splash.
        kill();
        splash_at(t.x, t.y);
    } else {
        kill();
    }
}

// ---------------------------------------------------------------- bomb of a flying machine (34)
void thing_handle_machine_bomb() {
    Thing& t = cur();
    if (!step()) return;
    thing_use_frames(list34);
    thing_animate();
    thing_step_heading(t, t.count, 20);
    // What altitude loses y gains, so the bomb sinks towards its ground point. From 60 it needs
    // nine steps to reach 15 and goes off on the tenth.
    if (t.altitude > 16) {
        t.altitude = static_cast<std::int8_t>(t.altitude - 5);
        t.y = static_cast<std::int16_t>(t.y + 5);
        thing_kill_if_off_map();
        return;
    }
    kill();
    const int fx = t.x + 8, fy = t.y + 15;
    if (thing_probe(fx, fy) && thing_tile_water(map_probe_tile)) {
        thing_sound(153, t.x, t.y);
        splash_at(t.x, t.y);
    } else {
        // Looked up before the explosion and kept, so the change to water depends on the ground as
        // it was at impact.
        const bool shore = thing_probe(fx, fy) && thing_tile_shore(map_probe_tile);
        thing_blast_x = t.x;
        thing_blast_y = t.y;
        thing_explode(0);
        thing_sound(154, t.x, t.y);
        if (shore) try_to_water(fx, fy, t.owner);
    }
    if (SpecialObject* o = object_find_at(fx, fy, 1, nullptr)) {
        // A driven object is first taken from its player: steering stops and both ownership links
        // are cut. Otherwise the control row would still be tied to an object that is being
        // destroyed.
        if (o->driver != object_nobody && o->owner < 4) {
            PlayerControl& row = control_table[o->owner];
            row.steer_active = 0;
            row.steer_guard = 1;
            row.cursor = 0;
            if (object_owned[o->owner] == o) object_owned[o->owner] = nullptr;
            o->owner = object_nobody;
        }
        o->state = 2;
        object_destroy_effect(*o);
    }
    // A hit on a building absorbs the bomb. Creatures and items in the surrounding rectangle
    // suffer only when no building was struck.
    if (!thing_building_hit_msg(fx, fy, 3)) {
        blow_up_rect(t.x - 16, t.y - 16, t.x + 32, t.y + 32, t.owner);
        map_query_rect = {static_cast<std::int16_t>(t.y - 16), static_cast<std::int16_t>(t.x - 16),
                          static_cast<std::int16_t>(t.x + 32), static_cast<std::int16_t>(t.y + 32)};
        map_remove_items_in_rect();
    }
}

// ---------------------------------------------------------------- outward pieces (40..44)
void thing_handle_outward() {
    Thing& t = cur();
    if (!step()) return;
    const ThingList l = thing_list_of(t.type);
    thing_use_frames_raw(l.data, l.length);
    thing_animate();
    // The animation can end the piece when its list runs out, and a finished piece must not be
    // moved.
    if (!t.active) return;
    t.altitude = static_cast<std::int8_t>(t.altitude - 5);
    thing_step_heading(t, 18, 18);
    thing_kill_if_off_map();
}

// ---------------------------------------------------------------- mines (45, 46)
void thing_handle_mine() {
    Thing& t = cur();
    Thing* partner = partner_of(t);
    // A mine is a pair of things, 45 and 46, that cannot exist alone. Each handler checks that the
    // other half is still there and of the right type.
    if (!partner || partner->type != 46) {
        thing_mine_release_lure(t);
        kill();
        return;
    }
    if (!thing_probe_foot(t) || !thing_tile_open(map_probe_tile)) {
        // Only this half makes the puff. The handler of type 46 ends the pair silently on bad
        // ground, so there are never two puffs.
        puff_at(t.x, t.y);
        thing_mine_release_lure(t);
        kill();
        partner->active = 0;
        return;
    }
    if (step()) {
        ++t.frame_index;
        if (t.frame_index % 10 == 0) {
            const int b = sim_rand() & 1;
            // Every tenth step the frame is drawn anew from thing_mine_blink. Frame 325 gives row
            // 0 and goes to 333 or 327; frame 333 gives row 4 and goes back to 325.
            const int row = (t.frame - 325) / 2;
            if (row >= 0 && row < static_cast<int>(thing_mine_blink.size()))
                t.frame = static_cast<std::int16_t>(325 + thing_mine_blink[static_cast<std::size_t>(row)][b]);
        }
    }
    if (t.var != 1 || !(step() || thing_mine_test_every_frame)) return;
    ++t.count;
    // The costly count of creatures is made on every 25th step only, and only for a mine whose var
    // is 1.
    if (t.count <= 24) return;
    t.count = 0;
    map_query_rect = {static_cast<std::int16_t>(t.y - 32), static_cast<std::int16_t>(t.x - 32),
                      static_cast<std::int16_t>(t.x + 64), static_cast<std::int16_t>(t.y + 48)};
    // Without a callback the call only counts. The later call with unit_enter_blown_up uses the
    // same rectangle, so map_query_rect must not change between the two.
    const int near = map_for_units_in_rect(nullptr, t.owner);
    // Fewer than eight creatures, or too many live things, leaves the mine in place. count is
    // already back at 0, so the next try comes 25 steps later.
    if (near < 8 || thing_live_count_last >= 256) return;
    thing_sound(155, t.x, t.y);
    map_for_units_in_rect(unit_enter_blown_up, t.owner);
    thing_explode_ring(t.x, t.y, t.owner);
    thing_mine_release_lure(t);
    kill();
    partner->active = 0;
}

void thing_handle_mine_half() {
    Thing& t = cur();
    Thing* partner = partner_of(t);
    if (!partner || partner->type != 45) {
        thing_mine_release_lure(t);
        kill();
        return;
    }
    if (!thing_probe_foot(t) || !thing_tile_open(map_probe_tile)) {
        thing_mine_release_lure(*partner);
        kill();
        partner->active = 0;
        return;
    }
    if (!step()) return;
    if (t.count > 0) {
        --t.count;
        return;
    }
    const std::int16_t word = entry(as_list(list46), t.frame_index);
    if (word == END) {
        // The first frame is shown during the pause of 20 to 39 steps, so the next run starts with
        // index 1.
        t.frame_index = 1;
        t.frame = list46[0];
        t.count = static_cast<std::uint8_t>(20 + sim_rand() % 20);
        return;
    }
    t.frame = word;
    ++t.frame_index;
}

// ---------------------------------------------------------------- falling bonus and rock (51, 52)
namespace {
// One flag for type 51 and one for type 52. The remaining count falls once per reset, however many
// things are falling: ten rocks lower it by 1, not by 10.
std::array<std::uint8_t, 2> shower_lowered{};
}

void thing_reset_showers() { shower_lowered.fill(0); }

void thing_handle_falling() {
    Thing& t = cur();
    const bool rock = t.type == 52;
    std::int32_t& left = rock ? thing_count_type52 : thing_count_type51;
    // When the count runs out, things still in the air vanish at once without landing.
    if (left <= 0) {
        kill();
        return;
    }
    std::uint8_t& lowered = shower_lowered[rock ? 1 : 0];
    if (lowered != 1) {
        lowered = 1;
        --left;
    }
    if (!(step() || thing_shower_every_frame)) return;
    if (t.count > 0) {
        --t.count;
        return;
    }
    // var is the speed and grows by one each step. Integer division makes the first step 0, then
    // 1, 1, 2. From altitude 120 and var 0 the fall adds up to 100 after 20 steps and 110 after
    // 21, which brings it to 10 and ends it.
    ++t.var;
    t.altitude = static_cast<std::int8_t>(t.altitude - t.var / 2);
    t.y = static_cast<std::int16_t>(t.y + t.var / 2);
    t.x = static_cast<std::int16_t>(t.x - t.var / 4);
    if (t.altitude > 16) {
        if (rock) {
            t.frame = 291;
        } else {
            thing_use_frames(list51);
            thing_animate();
        }
        return;
    }
    // During the fall var was the speed, but thing_bonus_land reads it as the variant. Clearing it
    // makes a fallen bonus variant 0.
    if (!rock) t.var = 0;
    thing_kill_if_off_map();
    if (t.active) {
        if (rock)
            missile_land(&t);
        else
            thing_bonus_land();
    }
    const int c = sim_rand() & 15;
    // Offsets of 0 to 199 down and 0 to 319 across, later shifted by -100 and -160 so that they
    // spread around the shower's centre.
    int dy = sim_rand() % 200;
    int dx = sim_rand() % 320;
    if (rock) {
        // Rounds a rock's offsets down to multiples of 16, so 319 becomes 304. The centre is added
        // afterwards and is not rounded.
        dx &= ~15;
        dy &= ~15;
    }
    const int cx = rock ? thing_shower_centre_52_x : thing_shower_centre_51_x;
    const int cy = rock ? thing_shower_centre_52_y : thing_shower_centre_51_y;
    thing_spawn(t.type, cx - 160 + dx, cy - 100 + dy, 108, 0, c, 4, 1, 120, 0, 0);
}

void thing_bonus_land() {
    Thing& t = cur();
    const ThingBonusVariant& v = thing_bonus_variants[t.var & 3];
    // A point off the map fails the probe and does not count as water, so the bonus starts hopping
    // and the hop handler then ends it.
    if (thing_probe(t.x + v.probe_dx, t.y + v.probe_dy) && thing_tile_water(map_probe_tile)) {
        splash_at(t.x, t.y);
        kill();
        ++thing_bonus_sunk_count;
        return;
    }
    t.altitude = -1;
    t.type = 53;
    t.frame = v.hop_list[0];
    t.frame_index = 1;
    // The hop handler uses count as its number of hops, so it has to start from zero.
    t.count = 0;
}

// ---------------------------------------------------------------- hopping bonus (53)
void thing_handle_hop_bonus() {
    Thing& t = cur();
    if (!step()) return;
    const ThingBonusVariant& v = thing_bonus_variants[t.var & 3];
    const std::int16_t word = t.frame_index < v.hop_list.size() ? v.hop_list[t.frame_index] : END;
    if (word != END) {
        t.frame = word;
        ++t.frame_index;
        return;
    }
    // Each time the list runs out the bonus makes one hop of 4 in a random direction. The tenth
    // hop is the last.
    ++t.count;
    constexpr int mx[4] = {0, 1, 0, -1};
    constexpr int my[4] = {-1, 0, 1, 0};
    const int k = sim_rand() % 4;
    t.x = static_cast<std::int16_t>(t.x + 4 * mx[k]);
    t.y = static_cast<std::int16_t>(t.y + 4 * my[k]);
    if (!thing_probe(t.x + v.probe_dx, t.y + v.probe_dy)) {
        puff_at(t.x, t.y);
        kill();
        return;
    }
    const std::uint16_t tile = map_probe_tile;
    if (thing_tile_water(tile) && t.count < 10) {
        splash_at(t.x, t.y);
        kill();
        ++thing_bonus_sunk_count;
        return;
    }
    // On a shore tile the bonus is pushed 8 further in the first direction whose exits entry is 0.
    // The row index is tile - 40, so the shore test must come first.
    if (thing_tile_shore(tile)) {
        const TerrainShoreRow& row = terrain_shore_rows[tile - 40];
        for (int d = 0; d < 4; ++d) {
            if (row.exits[static_cast<std::size_t>(d)] != 0) continue;
            t.x = static_cast<std::int16_t>(t.x + 8 * mx[d]);
            t.y = static_cast<std::int16_t>(t.y + 8 * my[d]);
            break;
        }
    }
    // tile is the value from before the push, since the new place is not probed until the next
    // hop. Tiles above 179 end the bonus early.
    if (tile <= 179 && t.count < 10) {
        t.frame_index = 1;
        t.frame = v.hop_list[0];
        return;
    }
    puff_at(t.x, t.y);
    kill();
}

// ---------------------------------------------------------------- crater glow (55)
void thing_handle_crater_glow() {
    Thing& t = cur();
    if (!thing_probe(t.x, t.y) || map_probe_tile != 1219) {
        kill();
        return;
    }
    if (!step()) return;
    // frame_index is used as a countdown in steps, so the glow lasts as many steps as the value it
    // was given. With 0 it ends on the first step.
    if (t.frame_index > 0) --t.frame_index;
    if (t.frame_index == 0) kill();
}

// ---------------------------------------------------------------- held forms
void thing_handle_held() {
    Thing& t = cur();
    switch (t.type) {
    case 39: thing_follow_hand(-14, -5, nullptr, 0, 0, 0); break;
    case 47: thing_follow_hand(-12, -3, nullptr, 0, 1, 8); break;
    case 49: thing_follow_hand(-14, -5, list49.data(), list49.size(), 1, 3); break;
    case 54: {
        const ThingBonusVariant& v = thing_bonus_variants[t.var & 3];
        // These are the offsets thing_hold_bonus uses to place the bonus, so it does not jump when
        // it starts to follow the hand.
        thing_follow_hand(v.hold_dx, v.hold_dy, v.held_list.data(), v.held_list.size(), 0, 0);
        break;
    }
    case 61: thing_follow_hand(-12, -17, nullptr, 0, 0, 0); break;
    case 69: thing_follow_hand(-14, -6, list69.data(), list69.size(), 1, 3); break;
    case 87: thing_follow_hand(-12, -6, nullptr, 0, 1, 5); break;
    case 89: thing_follow_hand(-15, -7, nullptr, 0, 0, 0); break;
    default: break;
    }
}

void thing_hold_bonus() {
    Thing& t = cur();
    const ThingBonusVariant& v = thing_bonus_variants[t.var & 3];
    t.type = 54;
    // Without a current control the bonus changes its form but keeps its position.
    if (control_current) {
        t.x = static_cast<std::int16_t>(control_current->map_x + v.hold_dx);
        t.y = static_cast<std::int16_t>(control_current->map_y + v.hold_dy);
    }
    t.frame = v.held_list[0];
    t.altitude = -64;
    t.frame_index = 1;
}

void thing_become_type50() {
    Thing& t = cur();
    t.type = 50;
    t.altitude = -1;
    t.frame = list50[0];
    // The first word is already on show, so the animation goes on with the second.
    t.frame_index = 1;
}
