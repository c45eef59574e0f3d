// The reaction states 4 to 27 of the unit state machine: blasts, drowning,
// feature and trap deaths, being shot, stranded, sprung or flung, punches and
// their victims, lying and getting up, standing at a wall, and units put out
// of structures. Their enter operations are declared with the state machine
// (creatures/unit_state.h); these are their tick handlers, on unit_current.
#pragma once

#include <cstdint>

struct UnitRecord;

void unit_tick_blasted();       // 4
void unit_tick_drowning();      // 5
void unit_tick_held();          // 6
void unit_tick_feature13();     // 7
void unit_tick_dying_anim();    // 8, 14: frames, then death
void unit_tick_shot();          // 9
void unit_tick_stranded();      // 10
void unit_tick_sprung();        // 11
void unit_tick_flung();         // 12, 13, 44
void unit_tick_punching();      // 15, 16
void unit_tick_punched();       // 17, 18
void unit_tick_sinking();       // 19, 20, 21
void unit_tick_drowning_fall(); // 22
void unit_tick_knocked_down();  // 23
void unit_tick_getting_up();    // 24
void unit_tick_at_wall();       // 25
void unit_tick_thrown_out();    // 26
void unit_tick_leaving();       // 27

// Shared by the handlers of both ranges.
// Shows the next frame of the unit's sequence in the variant; false (nothing
// shown) when the sequence is over.
bool unit_anim_next(UnitRecord& u, int variant = 0);
// Plain ground: 0..39 and 94..119.
constexpr bool unit_tile_plain(std::uint16_t code) { return code <= 39 || (code >= 94 && code <= 119); }
constexpr bool unit_tile_water(std::uint16_t code) { return code >= 340 && code <= 359; }
// The tile under the unit's foot (x + 8, y + 15) into map_probe_*; false
// outside the map.
bool unit_probe_foot(const UnitRecord& u);
// A new walk ending a state, then the frame and facing given (facing 4 and
// frame 255 keep what the walk chose).
void unit_end_in_walk(std::uint8_t frame = 255, std::uint8_t facing = 4);
// Lying (state 23, counter 0) with the side given, set without the matrix by
// the states whose end is the lie.
void unit_set_lying(UnitRecord& u, std::uint8_t side);
