// What the pogglets do in a driven level: a log kept frame by frame of the
// facings each class walked in, idle frames, turns at water, chasing
// soldiers, value D, and the pull of a lure flag placed by the script; and a
// capture of the frame last presented.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "creatures/unit.h"

struct DriveUnitLog {
    std::array<std::array<std::uint32_t, 4>, 4> walked{};  // [class][facing]: unit frames seen walking
    std::array<std::uint32_t, 4> idle{};                   // [class]: unit frames seen idling
    std::uint32_t water_turns = 0;                          // turns right with water one step ahead
    std::uint32_t soldiers_running = 0;                     // soldier frames at a run (a chase)
    std::int32_t value_d_first = -1;                        // team 0's value D at the first frame
    std::int32_t value_d_last = 0;
    // The scripted flag: its team, where, the builders' mean distance to it
    // when placed, and whether a building was raised at it.
    int flag_team = -1;
    std::int16_t flag_x = 0, flag_y = 0;
    std::int32_t flag_start_distance = 0;
    std::int32_t flag_nearest = 1 << 30;  // nearest a builder of the team came
    bool flag_built = false;
    std::map<std::pair<int, std::uint16_t>, UnitRecord> last;  // by team and serial
};

// As drive_level_begin, but every team of the level gets its start units as
// if each had a player (the driver's one machine otherwise plays team 0
// alone); the turns then run for this machine alone.
void drive_units_level_begin(int level, std::uint32_t seed);
// Places player's lure flag at (x, y), as the flag order does.
void drive_units_flag(DriveUnitLog& log, int player, std::int16_t x, std::int16_t y);
// As a hand drops them: up to count units of team from in a class state set
// down on open ground beside the first soldier of team to; returns how many.
int drive_units_drop_beside(int from, int to, int count);
// As a hand sets them down: up to count units of team in a class state, from
// slot from_slot on (left one past the last unit set down), put with their
// foot in cells whose tile code lies in first..last (the map's cells in
// order, one unit a cell, starting at cell skip); returns how many.
int drive_units_drop_on(int team, int& from_slot, int count, std::uint16_t first, std::uint16_t last, int skip = 0);
// Records what the units did since the last call.
void drive_units_observe(DriveUnitLog& log);
// Points player 0's view at the middle of team's units (a look only).
void drive_units_view_team(int team);
// The frame last presented as a PNG file; false when it cannot be written.
bool drive_capture_png(const char* path);
// Fills every team's array to its capacity with units of the four classes
// (class = slot mod 4) standing on open ground, drawn from a generator of the
// driver's own seeded with seed; the arrays' end markers follow.
void drive_units_fill_arrays(std::uint32_t seed);
