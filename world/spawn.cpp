/*
 * Keeps the map stocked with bonuses, walkers, spreaders and critters. spawn_init fills one record
 * per spawner from the level's settings, and spawn_tick then runs them on each simulation step. A
 * record holds a countdown, a maximum and a position that wanders over the map as one running cell
 * number; a spawner that has waited out its countdown tests the ground there, spawns if it fits,
 * and moves the position on. Critters whose variant has start_flag 1 are instead placed in full by
 * spawn_init. The random numbers come from the simulation's generator, so the number and order of
 * draws are part of the game's state.
 */
#include "world/spawn.h"

#include <cstdlib>

#include "things/thing_critter.h"
#include "things/thing_effect.h"
#include "things/thing_spawn.h"
#include "things/thing_spawners.h"
#include "things/thing_update.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/tick.h"

std::array<SpawnBonus, 4> spawn_bonus{};
SpawnWalker spawn_walker{};
SpawnSpreader spawn_spreader{};
std::array<SpawnCritters, 2> spawn_critters{};
std::array<std::uint8_t, 4> spawn_player_active{};
std::array<std::int32_t, 4> spawn_player_countdown{};
const char* spawn_init_error = nullptr;

namespace {

// The walker's run of plain ground.
constexpr std::uint32_t walker_run = 9;

std::uint32_t cells() { return map_cell_count; }
std::uint32_t draw() { return static_cast<std::uint32_t>(std::abs(sim_rand())); }
// n counts cells row by row: on a map 128 wide, 300 is row 2, column 44. The row's start is looked
// up in map_row_offsets, not computed, and n must be below cells().
std::uint16_t tile_at(std::uint32_t n) {
    return map_cells[map_row_offsets[n / map_width] + static_cast<std::int32_t>(n % map_width)];
}
bool plain_ground(std::uint16_t t) { return t <= 39; }
bool open_land(std::uint16_t t) { return t <= 39 || (t >= 94 && t <= 119); }

// The cell and its eight neighbours all exist and pass test.
template <typename Test>
bool cell_and_neighbours(std::uint32_t n, Test test) {
    if (!test(tile_at(n))) return false;
    // The neighbour helpers work on shared globals, so centre and row are set first and the
    // indices are computed before their validity. A cell at the map's edge fails wherever a
    // neighbour is marked invalid.
    map_neighbour_centre = static_cast<std::int32_t>(n);
    map_neighbour_row = static_cast<std::int16_t>(n / map_width);
    map_neighbours_index();
    map_neighbours_valid();
    for (int k = 0; k < 8; ++k) {
        const std::int32_t i = map_neighbour_index[static_cast<std::size_t>(k)];
        if (!map_neighbour_valid[static_cast<std::size_t>(k)] || i < 0 || static_cast<std::uint32_t>(i) >= cells())
            return false;
        if (!test(map_cells[i])) return false;
    }
    return true;
}

// The wait grows with the number alive: with interval 100 and maximum 10 it is 10 at none alive,
// 50 at four and 100 at nine. A maximum of 0 or less returns the plain interval and avoids the
// division by zero.
std::int16_t countdown_after(std::int32_t interval, int live, int maximum) {
    if (maximum <= 0) return static_cast<std::int16_t>(interval);
    return static_cast<std::int16_t>(interval * (live + 1) / maximum);
}

// A number between lo and hi for the rectangle's column or row: lo itself
// when the range is empty or a single line.
int pick_between(int lo, int hi) {
    if (hi <= lo) return lo;
    // hi itself is never drawn: 3 and 7 give 3 to 6.
    return lo + static_cast<int>(draw() % static_cast<std::uint32_t>(hi - lo));
}

bool map_ready() { return map_cells && map_row_offsets && map_width > 0 && cells() > 0; }

}  // namespace

// Rules 1 to 4 are ranges of tile numbers, bounds included; an unknown rule fits nothing.
// spawn_critter also looks for rule 2 by its number, so renumbering the cases affects it too.
bool spawn_tile_fits(std::uint8_t rule, std::uint16_t t) {
    switch (rule) {
    case 0: return true;
    case 1: return t <= 39 || (t >= 94 && t <= 179);
    case 2: return t >= 340 && t <= 359;
    case 3: return t == 108;
    case 4: return t >= 40 && t <= 93;
    default: return false;
    }
}

// Moves a bonus spawner to a new rectangle without touching its interval, maximum or countdown. A
// run of -1 has no end, 0 switches the spawner off, and a positive run counts down. The bounds are
// taken as given, since spawn_find_water_place trims them to the map.
void spawn_area_start(int slot, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1, std::int16_t run) {
    if (slot < 0 || slot > 3) return;
    SpawnBonus& s = spawn_bonus[static_cast<std::size_t>(slot)];
    s.x0 = x0;
    s.y0 = y0;
    s.x1 = x1;
    s.y1 = y1;
    s.run = run;
}

// Returns false, with spawn_init_error set, only when starting critters could not be placed.
// Without a usable map the records are still filled and the result is true.
bool spawn_init() {
    spawn_init_error = nullptr;
    for (SpawnBonus& s : spawn_bonus) {
        s = SpawnBonus{};
        s.interval = 100;
        s.maximum = 10;
        s.x1 = static_cast<std::int16_t>(map_width);
        s.y1 = static_cast<std::int16_t>(map_height);
    }
    const LevelSettings& ls = level_settings;
    spawn_bonus[0].interval = spawn_bonus[0].countdown = ls.spawn_interval(0);
    spawn_bonus[0].maximum = ls.spawn_max(0);
    spawn_bonus[0].run = -1;
    spawn_walker = SpawnWalker{};
    spawn_walker.interval = spawn_walker.countdown = ls.spawn_interval(1);
    spawn_walker.maximum = ls.spawn_max(1);
    spawn_spreader = SpawnSpreader{};
    spawn_spreader.interval = ls.spawn_interval_spreaders();
    spawn_spreader.countdown = static_cast<std::uint16_t>(ls.spawn_interval_spreaders());
    spawn_spreader.maximum = ls.spreaders_max();
    for (int k = 0; k < 2; ++k) {
        SpawnCritters& c = spawn_critters[static_cast<std::size_t>(k)];
        c = SpawnCritters{};
        // The mask keeps the variant at 0 or 1, as it indexes thing_critter_variants.
        c.variant = static_cast<std::uint8_t>(ls.critter_variant(k) & 1);
        c.interval = c.countdown = ls.spawn_interval(2 + k);
        c.maximum = ls.spawn_max(2 + k);
    }
    spawn_player_active.fill(0);
    spawn_player_countdown.fill(0);
    if (!map_ready()) return true;
    for (SpawnCritters& c : spawn_critters) {
        if (thing_critter_variants[c.variant].start_flag != 1) continue;
        if (!spawn_place_start_critters(c)) {
            spawn_init_error = "The level's critters found no place to start on its map.";
            return false;
        }
    }
    return true;
}

bool spawn_place_start_critters(SpawnCritters& c) {
    if (!map_ready()) return c.maximum == 0;
    // Every critter of the variant is placed now; a map without a fitting run
    // (each cell tried several times, in both directions) refuses the level
    // rather than searching for ever.
    const std::uint64_t limit = std::uint64_t{cells()} * 8 + 64;
    std::uint64_t failures = 0;
    for (int placed = 0; placed < c.maximum;) {
        // Both are set again before each try, because a success writes a new countdown: with
        // interval 1, maximum 5 and four placed it would be 1 and waste a try.
        c.countdown = 0;
        c.interval = 1;
        if (spawn_critter(c.variant, c, placed)) {
            ++placed;
            failures = 0;
        } else if (++failures > limit) {
            return false;
        }
    }
    return true;
}

// Returns 1 with the place in x and y, or 0 when there is nothing to spawn on this call. It makes
// up to eight tries, each at a new random position.
int spawn_find_water_place(SpawnBonus& s, int live, std::int16_t* x, std::int16_t* y) {
    if (s.interval == 0 || live >= s.maximum) return 0;
    if (s.run == 0) return 0;
    // The run shrinks even while the countdown is waiting, so it measures time and not bonuses.
    // The call that takes it from 1 to 0 can still place one.
    if (s.run != -1) --s.run;
    if (s.countdown > 0) {
        --s.countdown;
        return 0;
    }
    if (!map_ready()) return 0;
    if (s.x0 < 0) s.x0 = 0;
    if (s.y0 < 0) s.y0 = 0;
    if (s.x1 > map_width) s.x1 = static_cast<std::int16_t>(map_width);
    if (s.y1 > map_height) s.y1 = static_cast<std::int16_t>(map_height);
    const std::uint32_t w = map_width;
    for (std::uint32_t i = 0; i < 8; ++i) {
        s.position %= cells();
        std::uint32_t n = (s.position + i) % cells();
        // Column x1 itself counts as inside. A position outside keeps its row and gets a new
        // column: width 128, position 300 and a drawn column of 55 give 2 * 128 + 55 = 311. The
        // row test below does the same with the column kept.
        if (static_cast<int>(n % w) < s.x0 || static_cast<int>(n % w) > s.x1) {
            s.position = (s.position / w) * w + static_cast<std::uint32_t>(pick_between(s.x0, s.x1));
            s.position %= cells();
            n = (s.position + i) % cells();
        }
        if (static_cast<int>(n / w) < s.y0 || static_cast<int>(n / w) > s.y1) {
            s.position = static_cast<std::uint32_t>(pick_between(s.y0, s.y1)) * w + s.position % w;
            s.position %= cells();
            n = (s.position + i) % cells();
        }
        const bool found = cell_and_neighbours(n, tile_is_water);
        if (found) {
            *x = static_cast<std::int16_t>((n % w) * map_cell_px);
            *y = static_cast<std::int16_t>((n / w) * map_cell_px);
            s.countdown = countdown_after(s.interval, live, s.maximum);
        }
        // Moved on after a hit as well, so the next bonus does not start its search at the same
        // cell. The modulo at the top of the loop brings the position back onto the map.
        s.position += draw();
        if (found) return 1;
    }
    return 0;
}

void spawn_bonus_tick() {
    for (int k = 0; k < 4; ++k) {
        std::int16_t x = 0, y = 0;
        if (!spawn_find_water_place(spawn_bonus[static_cast<std::size_t>(k)], thing_count_bonus[static_cast<std::size_t>(k)],
                                    &x, &y))
            continue;
        thing_spawn(22, x, y, thing_bonus_variants[static_cast<std::size_t>(k)].float_list[0], k, 0, 4, 1, 16, 0, 0);
    }
}

void spawn_walker_tick() {
    SpawnWalker& s = spawn_walker;
    // A map narrower than a walker's run, or smaller, has no place for one.
    if (!map_ready() || map_width < walker_run || cells() < walker_run) return;
    if (s.countdown > 0) {
        --s.countdown;
        return;
    }
    const std::uint32_t w = map_width;
    bool all = true;
    // Reads nine cells without a bounds check. That relies on the position left by the end of this
    // function, from which a whole run fits within one row.
    for (std::uint32_t k = 0; k < walker_run && all; ++k) all = plain_ground(tile_at(s.position + k));
    if (all) {
        // The walker appears on the sixth of the nine cells.
        const std::uint32_t n = s.position + 5;
        thing_blast_x = static_cast<std::int16_t>((n % w) * map_cell_px);
        thing_blast_y = static_cast<std::int16_t>((n / w) * map_cell_px);
        thing_spawn_walker();
        s.countdown = countdown_after(s.interval, thing_count_walkers, s.maximum);
    }
    s.position += draw() % cells();
    // The divisor lets the last possible start through: with 16384 cells it is 16376, so the
    // highest result is 16375 and the run ends exactly on the last cell.
    if (s.position + walker_run > cells()) s.position %= cells() - walker_run + 1;
    // A run that would cross the end of its row starts the next row instead.
    if (s.position % w + walker_run > w) {
        // On a map 128 wide, position 250 is column 122, and 122 + 9 passes 128, so the run starts
        // at 256. If that row lies beyond the map, it starts at 0.
        s.position = (s.position / w + 1) * w;
        if (s.position + walker_run > cells()) s.position = 0;
    }
}

// Looks at eight cells in a row from one position, wrapping at the map's end, and only then jumps
// at random. A success waits the full interval, however many are alive; a failure leaves the
// countdown at 0, so the next step tries again.
void spawn_spreader_tick() {
    SpawnSpreader& s = spawn_spreader;
    if (!map_ready()) return;
    if (s.countdown > 0) {
        --s.countdown;
        return;
    }
    const std::uint32_t w = map_width;
    for (std::uint32_t i = 0; i < 8; ++i) {
        s.position %= cells();
        const std::uint32_t n = (s.position + i) % cells();
        if (cell_and_neighbours(n, open_land)) {
            thing_spawn(65, static_cast<int>((n % w) * map_cell_px), static_cast<int>((n / w) * map_cell_px),
                        thing_list_of(65).data[0], 0, 0, 4, 1, -1, 0, 0);
            s.countdown = static_cast<std::uint16_t>(s.interval);
            break;
        }
    }
    s.position += draw();
}

// Makes one try at the current position and returns 1 if a critter was placed. The countdown holds
// it back only while at least one is alive, so an empty map is tried at once.
int spawn_critter(int v, SpawnCritters& s, int live) {
    if (!map_ready()) return 0;
    if (s.countdown > 0 && live >= 1) {
        --s.countdown;
        return 0;
    }
    const ThingCritterVariant& cv = thing_critter_variants[static_cast<std::size_t>(v & 1)];
    s.position %= cells();
    int col = static_cast<int>(s.position % map_width);
    const int row = static_cast<int>(s.position / map_width);
    // The lowest bit of the draw picks the direction together with its rule set and offset: even
    // gives direction 1 and the a set, odd gives 3 and the b set. The draw is made on failed tries
    // too.
    const std::uint32_t r = draw() & 0xFF;
    const bool even = (r & 1) == 0;
    const int dir = even ? 1 : 3;
    const auto& rules = even ? cv.spawn_rules_a : cv.spawn_rules_b;
    bool fits = row < map_height;
    for (int k = 0; k < 8 && fits; ++k) {
        // The eight cells must all lie in the same row, so a run reaching past the right edge does
        // not fit.
        const int c = col + k;
        fits = c < map_width && spawn_tile_fits(rules[static_cast<std::size_t>(k)],
                                                map_cells[map_row_offsets[row] + c]);
    }
    if (fits) {
        // The mask keeps the offset within the eight cells just tested, so the critter stands on a
        // cell that passed its rule.
        const int offset = (even ? cv.spawn_offset_a : cv.spawn_offset_b) & 7;
        col += offset;
        thing_critter_spawn(v, col, row, dir);
        if (rules[static_cast<std::size_t>(offset)] == 2)
            thing_spawn(23, col * map_cell_px, row * map_cell_px, thing_list_of(23).data[0], 0, 0, 4, 1, -16, 0, 0);
        s.countdown = countdown_after(s.interval, live, s.maximum);
        s.position += draw();
        s.position %= cells();
        return 1;
    }
    // A failure steps on by a single cell, so that repeated tries sweep the whole map, while a
    // success jumps by a random amount.
    s.position += 1;
    s.position %= cells();
    return 0;
}

void spawn_tick() {
    if (!sim_step_due || game_alt_mode == 1) return;
    for (std::size_t p = 0; p < 4; ++p) {
        if (!spawn_player_active[p]) continue;
        if (--spawn_player_countdown[p] <= 0) {
            spawn_player_countdown[p] = 0;
            spawn_player_active[p] = 0;
        }
    }
    // When a burst runs out, the walker's maximum and interval go back to the level's own values
    // and the countdown starts afresh.
    if (spawn_walker.burst_time > 0 && --spawn_walker.burst_time == 0) {
        spawn_walker.maximum = level_settings.spawn_max(1);
        spawn_walker.interval = spawn_walker.countdown = level_settings.spawn_interval(1);
    }
    spawn_bonus_tick();
    // Walkers, spreaders and critters are held to their interval and maximum here, whereas the
    // bonuses check theirs in spawn_find_water_place.
    if (spawn_walker.interval > 0 && thing_count_walkers < spawn_walker.maximum) spawn_walker_tick();
    if (spawn_spreader.interval > 0 && thing_count_spreaders < spawn_spreader.maximum) spawn_spreader_tick();
    const std::int32_t live[2] = {thing_count_critters_main, thing_count_critters_other};
    for (std::size_t k = 0; k < 2; ++k) {
        SpawnCritters& c = spawn_critters[k];
        // Variants with start_flag 1 were placed in full by spawn_init and are not refilled here.
        if (c.interval > 0 && live[k] < c.maximum && thing_critter_variants[c.variant].start_flag == 0)
            spawn_critter(c.variant, c, live[k]);
    }
}
