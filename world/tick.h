// The game tick: one step of the world, in a fixed order of passes, with the
// per-tick unit and building passes, the team tallies they make, the incomes
// of the four per-player values and the alternate path of the finale.
#pragma once

#include <array>
#include <cstdint>

// Simulation steps of the level.
extern std::uint32_t game_tick_count;

// 0xFF on frames that carry a simulation step, else 0. Set by the turn engine
// in the network edition and by the game-speed counter in the single-player
// edition; world code acts on the shared world only while it is set.
extern std::uint8_t sim_step_due;
// The frames on which the world's animations move on: those that carry a
// simulation step and, in the network edition, the beats of a turn wait.
bool sim_beat_due();

// Finale state: the alternate tick path, on once invention 41 has been used.
extern std::uint8_t game_alt_mode;
extern std::uint8_t game_debug_mode;
extern std::int16_t game_finale_step;
extern std::uint8_t game_finale_started;
extern std::uint8_t game_finale_flooded;
extern std::uint8_t game_finale_restored;
extern std::uint8_t game_finale_land_done;
extern std::uint8_t game_finale_march;
extern std::uint8_t game_finale_fight;
// Each team's quarter of the map.
constexpr std::array<std::uint8_t, 4> team_side_x{0, 1, 0, 1};
constexpr std::array<std::uint8_t, 4> team_side_y{0, 0, 1, 1};

// One tick.
void game_tick();
// The turn work at the head of the tick (network edition).
void game_tick_turn();
void game_tick_units();
void stats_tick_buildings();
void stats_tick_totals();
void game_finale_units();
void game_finale_sequence();
void game_finale_buildings();
void game_finale_check();
// Clears the finale state (level start).
void game_finale_reset();

// The passes of a tick, run in table order. A test may set game_tick_trace to
// see the name of every pass as it starts.
struct TickStep {
    const char* name;
    void (*run)();
};
extern void (*game_tick_trace)(const char* step);
