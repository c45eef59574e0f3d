// The benchmarks' way into the game: the data disc the build wrote, opened
// through the headless level driver (the display, the pool, the session's
// resources), its levels started as the session starts them with every team of
// the level in play, and the unit arrays filled through the unit slot search.
#pragma once

namespace bench {

// Opens the session on the disc; closes it again when it goes.
class Disc {
public:
    Disc();
    ~Disc();
    Disc(const Disc&) = delete;
    Disc& operator=(const Disc&) = delete;
};

// The number of levels on the disc (its LEVELnnn files).
int disc_level_count();
// The level with the most map cells (first of equals).
int disc_largest_level();
// The level whose whole 640 x 480 frame costs most, measured once over a short
// run of every level, with a Disc open; with unit_room, among the levels whose
// unit arrays hold at least that many units (-1 when none does).
int disc_dearest_level(int unit_room = 0);

// Starts level number level (0-based) at 640 x 480 with pixel doubling off.
void level_begin(int level);
void level_end();

// Fills every team's unit array of the running level to its maximum through
// the unit slot search, with units of the four classes as a level start
// places carried-in ones. With in_view set every unit, old or new, is put
// inside the local play view; else the new ones are spread over the map.
// Returns the number of units in the arrays.
int fill_unit_arrays(bool in_view);

}  // namespace bench
