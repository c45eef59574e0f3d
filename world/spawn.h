// Timed map spawns: floating bonuses on open water, walkers on runs of plain
// ground, spreading things on land and the level's two critter variants on
// runs of fitting terrain. Each spawner has an interval, a countdown, a
// maximum alive and a scan position wandering over the map; every choice
// draws from the simulation generator, so every machine spawns alike.
// Intervals count simulation steps.
#pragma once

#include <array>
#include <cstdint>

struct SpawnBonus {
    std::int16_t run = 0;  // -1 unlimited, 0 stopped, else ticks left
    std::int16_t countdown = 0;
    std::uint32_t position = 0;
    std::int16_t interval = 0;
    std::uint8_t maximum = 0;
    std::int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // cell rectangle
};

// The walker spawner: live walkers allowed, ticks left of a burst, ticks to
// the next walker, ticks between walkers and the scan position.
struct SpawnWalker {
    std::uint8_t maximum = 0;
    std::int32_t burst_time = 0;
    std::int32_t countdown = 0;
    std::int32_t interval = 0;
    std::uint32_t position = 0;
};

struct SpawnSpreader {
    std::int16_t interval = 0;
    std::uint16_t countdown = 0;
    std::uint8_t maximum = 0;
    std::uint32_t position = 0;
};

struct SpawnCritters {
    std::uint8_t variant = 0;
    std::int16_t interval = 0;
    std::int16_t countdown = 0;
    std::uint8_t maximum = 0;
    std::uint32_t position = 0;
};

extern std::array<SpawnBonus, 4> spawn_bonus;
extern SpawnWalker spawn_walker;
extern SpawnSpreader spawn_spreader;
extern std::array<SpawnCritters, 2> spawn_critters;
// Per player: 1 while the player's walker protection runs, with its ticks left.
extern std::array<std::uint8_t, 4> spawn_player_active;
extern std::array<std::int32_t, 4> spawn_player_countdown;

// Terrain rules of a critter run: 0 any, 1 land, 2 water, 3 tile 108, 4 shore.
bool spawn_tile_fits(std::uint8_t rule, std::uint16_t tile);

// Level set-up, after the map and the things exist: the spawners from the
// level settings, and the start-placed critters. False (with the message
// in spawn_init_error) when a start-placed variant finds no run on the map.
bool spawn_init();
extern const char* spawn_init_error;
// Places critters of the spawner's variant until its maximum; false when no
// fitting run turns up in a bounded number of tries.
bool spawn_place_start_critters(SpawnCritters& c);
// Once per game tick; acts on simulation steps outside the finale.
void spawn_tick();

// Starts bonus spawner slot (0..3; others are left alone) over the cell
// rectangle x0..x1, y0..y1 for run steps.
void spawn_area_start(int slot, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1, std::int16_t run);

// A free place of open water for a bonus spawner: 1 with the pixel point.
int spawn_find_water_place(SpawnBonus& s, int live, std::int16_t* x, std::int16_t* y);
void spawn_bonus_tick();
void spawn_walker_tick();
void spawn_spreader_tick();
// One try of a critter spawner for variant v; 1 when a critter was placed.
int spawn_critter(int v, SpawnCritters& s, int live);
