// The per-tick update of buildings and structures: breeding, the release of
// leaving occupants, the send-out against an attack, and once per turn the
// health: decay, damage, repair, growth and collapse.
#pragma once

#include <array>
#include <cstdint>

struct Building;

// Set by building_tick when it removed building_current from the array.
extern std::uint8_t building_just_removed;

// The send-out's class order (soldier, breeder, builder, scientist).
constexpr std::array<std::uint8_t, 4> building_send_order{2, 0, 1, 3};
// Breeders counted per output period.
constexpr std::uint8_t building_breeders_counted = 20;
// Below its collapse threshold by this much, an empty building collapses.
constexpr std::int16_t building_collapse_margin = 16;

// The earthquake's shake as the simulation counts it: 150 when it starts,
// lowered every second tick; muster (structures) and evict (buildings) run
// when it reads 130 and 100.
constexpr std::uint16_t building_shake_start_value = 150;
extern std::uint8_t building_shake_running;
extern std::uint32_t building_shake_start_tick;
// Starts the count at this tick.
void building_shake_begin();
// The count at this tick (0 once it has run out).
std::uint16_t building_shake_ticks_left();

// Updates building_current.
void building_tick();
// Breeding of building_current.
void building_output();
// The release pacing of building_current's leaving group.
void building_release_step();
// The send-out of building_current's occupants against its attack pressure.
void building_send_out();
// Decay, damage, collapse, repair and growth of building_current, once per
// turn period.
void building_health_tick();
// The invention event timer of building_current, run after its health tick
// (and not when that removed it).
void building_event_timer();
// Health tick and event timer of every building in state 0 that no player
// has open on a building screen, in array order.
void building_turn_timers();
// Removes up to n occupants, class by class, as deaths credited to causer;
// returns the occupants left.
int building_eject(Building* b, int n, std::uint8_t causer);
// Smoke and a particle burst over the footprint.
void building_smoke(Building* b);
// Deletes building_current by shifting the following records, end marker
// included, one place down.
void building_delete();
