// Where the units stand, cell by cell, while the unit pass runs: a count per
// team and 64-pixel cell that the soldiers' searches ask whether any unit of
// another team could stand within a box, so that they skip the scans that
// must come up empty. The counts follow every unit the pass steps and are
// rebuilt whenever a slot is handed out or a record removed; outside the
// pass there is no index and every search scans.
#pragma once

#include <cstdint>

struct UnitRecord;

// Bumped whenever a unit slot is handed out or a unit record removed.
extern std::uint32_t unit_slots_generation;
// Set to false to make every search scan (a check that the index changes
// nothing).
extern bool unit_index_enabled;

void unit_index_pass_begin();
void unit_index_pass_end();

// Where a unit stood before its step, to move its count after it.
struct UnitIndexMark {
    std::uint32_t build = 0;
    std::uint8_t team = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
};
UnitIndexMark unit_index_mark(const UnitRecord& u);
void unit_index_moved(const UnitIndexMark& before, const UnitRecord& u);

// A unit record about to be removed: its count goes (when the counts are
// current; else they are rebuilt at the next question).
void unit_index_removed(const UnitRecord& u);

// False only when no unit of a team other than team stands within the box
// (x0..x1, y0..y1, inclusive); true whenever it cannot tell.
bool unit_index_maybe_other(int team, int x0, int y0, int x1, int y1);
