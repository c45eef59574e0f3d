// The hand: picking up own pogglets, things lying on the map and loose pieces
// of ground, carrying them while the left button is held, and putting them
// down where the button comes up.
#pragma once

#include <array>
#include <cstdint>

struct Thing;
struct UnitRecord;

// What a player's hand holds: kind 0 empty, else a held kind below; id the
// creature's serial, the thing's serial or the ground key.
struct HandHeld {
    std::uint8_t kind = 0;
    std::uint32_t id = 0;
};
constexpr std::uint8_t hand_kind_creature = 1;
constexpr std::uint8_t hand_kind_critter = 2;
constexpr std::uint8_t hand_kind_crater = 3;
constexpr std::uint8_t hand_kind_mine = 4;
constexpr std::uint8_t hand_kind_special_tile = 5;
constexpr std::uint8_t hand_kind_bonus = 6;
constexpr std::uint8_t hand_kind_team_marker = 8;
constexpr std::uint8_t hand_kind_lure = 9;
constexpr std::uint8_t hand_kind_spreader = 10;
constexpr std::uint8_t hand_kind_piece = 12;
constexpr std::uint8_t hand_kind_ambient = 13;
constexpr std::uint8_t hand_kind_leaper = 14;
constexpr int hand_kind_count = 15;

// Tiles the hand lifts and the tile a lifted cell shows until its order runs.
constexpr std::uint16_t hand_tile_crater = 1219;
constexpr std::uint16_t hand_tile_lifted = 1218;
constexpr std::uint16_t hand_tile_special = 1199;

extern HandHeld hand_held[4];
// Minimum energy by held kind for a pick-up (only kinds 8 and 9 are consulted).
extern const std::array<std::uint8_t, hand_kind_count> hand_hold_costs;
// Frames the left button has been held with an empty hand, per player.
extern std::array<std::uint8_t, 4> hand_press_frames;
// The next ground key; every ground pick-up takes one.
extern std::uint32_t hand_ground_key;

// Empties the hands of all four players.
void hand_reset();
// Counts down the processed player's hand cool-down on frames with a
// simulation step.
void hand_cooldown_tick();

#if !POG_EDITION_SOLO
// The hand tool of the processed player for one frame.
void hand_tick();
// The pick-ups: 1 taken (or already on its way), 0 refused.
int hand_pick_creature(std::int16_t x, std::int16_t y, UnitRecord& unit, int player);
int hand_pick_thing(Thing& thing, int player);
int hand_pick_ground(std::int16_t x, std::int16_t y, int player);
// Lets go of what the player holds, by held kind (null where nothing is held).
using HandReleaseHandler = void (*)(int player);
extern const std::array<HandReleaseHandler, hand_kind_count> hand_release_handlers;
#endif

// Bursts the current thing into min(count, 8) burst things at its position;
// with flag 0 only over a carrier of the player's own under the pointer.
// 1 when it burst.
int hand_drop_burst(int count, int flag);
// 1 when the pointer is over an active carrier whose machine is off the ground.
int hand_find_own_object();

// Where a held thing is drawn relative to the pointer: the top-left of its
// 16 x 16 box sits up-left of the pointer so that the closed hand's grip
// covers it. The same pairs place the held forms of these things.
struct HandOffset {
    std::int8_t dx, dy;
};
constexpr HandOffset hand_hold_offset_mine{-12, -3};         // types 45, 46
constexpr HandOffset hand_hold_offset_team_marker{-12, -4};  // type 57
constexpr HandOffset hand_hold_offset_lure{-12, -17};        // type 60
constexpr HandOffset hand_hold_offset_spreader{-14, -6};     // types 65..68
// 1 and the offset (dx, dy) for a thing the hand can hold and draw: mines,
// bonuses (by sub-type), team markers, lure objects, spreading things and
// critters (by variant); 0 with (0, 0) for any other type.
int hand_hold_offset(const Thing& thing, int& dx, int& dy);
