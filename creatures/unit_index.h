// Where the units stand, cell by cell, while the unit and thing passes run:
// per team, a list of the unit slots in every 32-pixel cell of the map. The
// soldiers' nearest-enemy pick, melee search and line-of-fire count, the
// punch and the shots' hit test ask it for the few units near a point
// instead of scanning every array, and answer exactly as the scans do: the
// same unit, the same tie-break (teams in the scan's order, slots in array
// order).
//
// The lists follow the unit being stepped and every unit an effect touches
// (a state entered, a unit visited by a rectangle callback): those are looked
// at again after the step and before every question. A slot handed out makes
// its team's lists be built again at the next question; a record removed
// moves the entries after it down a slot. Outside the passes there is no
// index and every search scans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "creatures/unit.h"


// Set to false to make every search scan (a check that the index changes
// nothing); the index still follows the units while a pass runs.
extern bool unit_index_enabled;
// When true, every answer of the index is compared with the plain scan's;
// a difference is counted and the scan's answer is used.
extern bool unit_index_checking;
extern std::uint32_t unit_index_mismatches;
// Questions the index has answered (the scan was spared).
extern std::uint32_t unit_index_answers;

void unit_index_pass_begin();
void unit_index_pass_end();
// A pass ends keeping its lists for a pass that follows it at once, with no
// unit moved in between; that pass resumes from them (else it begins as any
// pass). Letting them go makes the next pass begin afresh.
void unit_index_pass_hold();
void unit_index_pass_resume();
void unit_index_hold_release();
bool unit_index_active();

extern bool unit_index_pass_active;
// The lists are the 32-pixel cells of the map.
constexpr int unit_index_cell_shift = 5;
// A record's column and row of cells, of its coordinates as 16-bit words: a
// negative coordinate makes a column or row past any grid. Records in one
// place stand in one cell.
inline std::uint32_t unit_index_place(const UnitRecord& u) {
    const std::uint32_t xy = static_cast<std::uint16_t>(u.x) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(u.y)) << 16;
    constexpr std::uint32_t column = 0xFFFFu >> unit_index_cell_shift;
    return (xy >> unit_index_cell_shift) & (column | column << 16);
}
// A record's coordinates as one word, x in the low half: two records stand
// in one place when their words differ in no bit of unit_index_place_bits.
inline std::uint32_t unit_index_xy(const UnitRecord& u) {
    static_assert(offsetof(UnitRecord, y) == offsetof(UnitRecord, x) + 2);
    std::uint32_t xy;
    std::memcpy(&xy, &u.x, sizeof xy);
    return xy;
}
constexpr std::uint32_t unit_index_place_bits = ~((1u << unit_index_cell_shift) - 1) & 0xFFFFu;
inline bool unit_index_same_place(std::uint32_t a, std::uint32_t b) {
    return ((a ^ b) & (unit_index_place_bits | unit_index_place_bits << 16)) == 0;
}
// The unit being stepped and its coordinates' word when it began its step;
// quiet while nothing but its own moves happened since (then a step that
// leaves it in its place leaves the index as it was).
struct UnitIndexStep {
    const UnitRecord* unit = nullptr;
    std::uint32_t xy = 0;
    bool quiet = false;
};
extern UnitIndexStep unit_index_step;
// The lists are up to date and nothing but the next step is to follow (only
// while a pass is active).
extern bool unit_index_calm;
void unit_index_step_begin_active(const UnitRecord& u);
void unit_index_step_end_active();
// The end of a quiet step that took its unit into another place.
void unit_index_step_end_moved();
// The unit pass steps u: it is followed until its step ends.
inline void unit_index_step_begin(const UnitRecord& u) {
    if (unit_index_calm)
        unit_index_step = {&u, unit_index_xy(u), true};
    else if (unit_index_pass_active)
        unit_index_step_begin_active(u);
}
inline void unit_index_step_end() {
    // A quiet step is one of an active pass.
    UnitIndexStep& s = unit_index_step;
    if (s.quiet) {
        if (unit_index_same_place(unit_index_xy(*s.unit), s.xy)) {
            s.unit = nullptr;
            s.quiet = false;
        } else {
            unit_index_step_end_moved();
        }
    } else if (unit_index_pass_active) {
        unit_index_step_end_active();
    }
}
// A unit other than the stepped one may have moved (an effect reached it).
void unit_index_touched_while_active(const UnitRecord& u);
inline void unit_index_touched(const UnitRecord& u) {
    if (unit_index_pass_active) unit_index_touched_while_active(u);
}
// A unit slot was handed out (before its record is written).
void unit_index_slot_taken(const UnitRecord* slot);
// A unit record is about to be removed (the records after it move down).
void unit_index_removed(const UnitRecord& u);

// The nearest unit in a class state (0..3) of any team but unit's own, by
// |dx| + |dy|, the way map_pick_random_enemy scans with team 4 from team
// start: first the scan's first unit in a class state or in state 10, then
// any class-state unit strictly nearer. False when the index cannot answer
// (the caller scans); else *out holds the answer (null: none).
bool unit_index_pick_enemy(const UnitRecord& unit, int start, UnitRecord** out);
// The same for a caller that acts on the answer only when it stands at most
// within (|dx| + |dy|) from unit: *out is null and *beyond set when the answer
// stands farther (the search stops sooner).
bool unit_index_pick_enemy_within(const UnitRecord& unit, int start, int within, UnitRecord** out, bool* beyond);
// Whether a unit of a team other than unit's own (teams below the players)
// in a class state (0..3) or in state 10, the units the nearest-enemy search
// may answer with, stands in a line from unit: the larger of |dx| and |dy|
// in near..far and the smaller at most side (side below near). 1 yes, 0 no,
// -1 when the index cannot answer.
int unit_index_enemy_in_line(const UnitRecord& unit, int near, int far, int side);
// The first unit in the scan order of the melee search (teams from start,
// unit's own left out; slots below the capacity) standing 5..13 pixels to
// either side and less than 4 above or below, in a class state. False when
// the index cannot answer.
bool unit_index_melee_target(const UnitRecord& unit, int start, UnitRecord** out);
// The unit a punch reaches, as the punch's scan finds it (teams from start,
// the puncher's own team left out and asked last; slots below the capacity;
// 5..13 pixels aside, less than 4 up or down, a state that can be punched;
// never the puncher). False when the index cannot answer.
bool unit_index_punch_target(const UnitRecord& puncher, int start, UnitRecord** out);
// How many units of the team stand with their 16-pixel span in the
// rectangle (their foot row y + 15 inside, x .. x + 15 over a part of it),
// in the given state (4: any), as the rectangle count scans them; -1 when
// the index cannot answer.
int unit_index_count_in_rect(int team, int x0, int y0, int x1, int y1, int state);
// The units a shot at the point (px, py) may hit (centre within 6 pixels,
// the shot's box), not in state 9, in scan order (team 0 first, slot order),
// up to max; returns how many, or -1 when the index cannot answer.
int unit_index_shot_candidates(int px, int py, UnitRecord** out, int max);
// The first unit, of team team (4: every team), whose box x .. x + 16,
// y .. y + 16 holds the point (px, py), as the point search scans (teams from
// 0, slots up to the capacity in order). False when the index cannot answer;
// else *out holds the answer (null: none).
bool unit_index_unit_at_point(int px, int py, int team, UnitRecord** out);
