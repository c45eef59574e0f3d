// The effects of inventions: one handler per kind, taking the acting team
// (4 = nobody) and reading the use point; the building routines the
// earthquake and the eviction use; bombs and the quake's amplitude; paying a
// use from a slot lives with the slots.
#pragma once

#include <array>
#include <cstdint>

// Up to 10 occupants of building_current, inside or assigned, join its
// leaving group.
void building_evict();
// Occupants of building_current (a structure), up to its kind's capacity,
// join its leave queue.
void building_muster();
// Clears the falling bombs and drops n new ones in the strike rectangle.
void invention_drop_bombs(std::int32_t n);
// The quake's amplitude in pixels at its present step.
std::uint8_t invention_event49_amplitude();
// Percent of the strength by elapsed percent of the quake.
extern const std::array<std::uint8_t, 100> game_shake_curve;

// The handlers built here (the feature-laying kinds come with the map features).
void invention_blast_unit(std::uint8_t team);      // 6
void invention_blast_near(std::uint8_t team);      // 7
void invention_blast_far(std::uint8_t team);       // 8
void invention_flying_machine(std::uint8_t team);  // 10
void invention_evict(std::uint8_t team);           // 11
void invention_strike_12(std::uint8_t team);       // 15
void invention_strike_15(std::uint8_t team);       // 16
void invention_strike_18(std::uint8_t team);       // 17
void invention_ground_mover(std::uint8_t team);    // 18
void invention_grid_26(std::uint8_t team);         // 27
void invention_speed_up(std::uint8_t team);        // 28
void invention_slow_down(std::uint8_t team);       // 29
void invention_mine_pair(std::uint8_t team);       // 30
void invention_grid_0(std::uint8_t team);          // 32
void invention_muster(std::uint8_t team);          // 35
void invention_final_mode(std::uint8_t team);      // 41
void invention_walker_guard(std::uint8_t team);    // 45
void invention_walker_burst(std::uint8_t team);    // 46
void invention_move_lure(std::uint8_t team);       // 47
void invention_converter(std::uint8_t team);       // 48
void invention_quake(std::uint8_t team);           // 49
void invention_shield(std::uint8_t team);          // 50
