// The unit states 28 to 50: the raised flights (an ordered move, a scientist
// carrying an invention to its point of use), being held by a hand, ejection,
// falling, sidesteps, teleporting, the sudden deaths, hopping, healing,
// levelling, resting, recovering, launches and landings. The enter
// operations are declared with the state machine (creatures/unit_state.h).
#pragma once

#include <array>
#include <cstdint>

// Flight tables of states 28 and 50 by direction (up, right, down, left).
constexpr std::array<std::int8_t, 4> unit_fly_major_dx{0, 3, 0, -3};
constexpr std::array<std::int8_t, 4> unit_fly_major_dy{-3, 0, 3, 0};
constexpr std::array<std::int8_t, 4> unit_fly_minor_dx{0, 1, 0, -1};
constexpr std::array<std::int8_t, 4> unit_fly_minor_dy{-1, 0, 1, 0};
constexpr std::array<std::int8_t, 20> unit_fly_wobble{1, 2, 1, 1, 2, 1, 1, 0, 0, 1, -1, -2, -1, -1, -2, -1, -1, 0, 0, -1};
constexpr std::array<std::int8_t, 20> unit_fly_altitude_wobble{};
// The highest a flight climbs.
constexpr std::int8_t unit_fly_ceiling = 58;

// Handlers (on unit_current).
void unit_move_to_target();     // 28, 50
void unit_tick_in_hand();       // 29
void unit_tick_ejected();       // 30
void unit_tick_falling();       // 31
void unit_tick_sidestep();      // 32, 33, 34
void unit_tick_teleporting();   // 35
void unit_tick_blown_up();      // 36
void unit_tick_carried_off();   // 37
void unit_tick_struck_down();   // 38
void unit_tick_hit();           // 39
void unit_tick_hopping();       // 40
void unit_tick_absorbed();      // 41
void unit_tick_healed();        // 42
void unit_tick_killed();        // 43
void unit_tick_levelling();     // 45
void unit_tick_resting();       // 46
void unit_tick_recovering();    // 47
void unit_tick_launched();      // 48
void unit_tick_landing();       // 49

// The end of a flight of state 28 or 50 at its target: a carrier's invention
// is checked and used there; otherwise the unit walks on, hops off a ground
// mover, touches a feature, drowns or enters a building under its foot.
void unit_arrive();
// The landing of flung, sprung and launched units.
void unit_land();
// After a landing hop: another hop towards a free neighbour cell with the
// saved count of hops, or a new walk.
void unit_hop_again();
// The hops a landing hop left (for unit_hop_again).
extern std::uint8_t unit_hops_saved;
// Sound of picking the unit up, by x mod 3 (1: 119, 2: 146, 0: none).
void unit_play_pickup_sound(const struct UnitRecord& unit);
// A unit in state 50 leaves it other than by arriving (death, or another
// state): its team's pending flag of the carried kind is cleared.
void unit_carrier_lost(const struct UnitRecord& unit);
// Whether a carried kind holds its team's pending flag (31, 36, 37, 38).
constexpr bool unit_carried_kind_pending(int kind) { return kind == 31 || (kind >= 36 && kind <= 38); }
