// Occupants of buildings and structures: entering, attacks and capture, and
// the occupants who come out again as units.
#pragma once

#include <array>
#include <cstdint>

struct Building;
struct UnitRecord;

// Defence weights and attack gains by class (breeder, builder, soldier,
// scientist) of buildings, and the structures' own copy of the two.
constexpr std::array<std::uint8_t, 4> building_class_weight{2, 2, 3, 2};
constexpr std::array<std::uint8_t, 4> building_class_gain{1, 1, 2, 1};
constexpr std::array<std::uint8_t, 4> structure_class_weight{2, 2, 3, 2};
constexpr std::array<std::uint8_t, 4> structure_class_gain{1, 1, 2, 1};

// The three structure kinds.
struct StructureKind {
    std::uint8_t spots;       // activity spots
    std::uint8_t capacity;
    std::uint8_t first_spot;  // into structure_spots
    std::array<std::int16_t, 3> door_x;  // doors of sides 1, 2, 3, in pixels from the top-left
    std::array<std::int16_t, 3> door_y;
    std::uint8_t unread_byte;
    std::int16_t unread_word;
};
constexpr std::array<StructureKind, 3> structure_kinds{{
    {4, 15, 0, {40, 24, 8}, {16, 20, 16}, 4, 0},
    {4, 15, 4, {40, 24, 8}, {16, 20, 16}, 4, 16},
    {4, 15, 8, {40, 24, 8}, {16, 20, 16}, 4, 32},
}};
// Rectangles of the activity puffs, in pixels from the top-left; x0 = x1 = 0
// makes no puff.
struct StructureSpot {
    std::int16_t x0, x1, y0, y1;
};
constexpr std::array<StructureSpot, 12> structure_spots{{
    {23, 27, 10, 15}, {16, 33, 5, 15}, {13, 43, 0, 4}, {0, 0, 0, 0},
    {23, 27, 10, 15}, {16, 33, 5, 15}, {13, 43, 0, 4}, {0, 0, 0, 0},
    {27, 33, 10, 15}, {15, 41, 5, 12}, {0, 0, 0, 0}, {0, 0, 0, 0},
}};

// 1 when the last building_attack took the building.
extern std::uint8_t building_attack_won;
// The class building_release_unit last turned into a unit (4 = none).
extern std::uint8_t building_released_class;

// What the structure operations put out, set by their callers.
extern Building* structure_out_building;
extern std::uint8_t structure_out_team;
extern std::uint8_t structure_out_class;
extern std::uint8_t structure_out_causer;
extern std::uint8_t structure_last_sent_class;    // 4 = none
extern std::uint8_t structure_last_thrown_class;  // 4 = none

// A slot for a new unit of the team (free, else one to reuse) in unit_new;
// a team without a unit array has none.
UnitRecord* building_take_unit_slot(std::uint8_t team);

// ---- buildings (state 0), on building_current

void building_add_occupant(std::uint8_t unit_class);
void building_attack(std::uint8_t team, std::uint8_t unit_class);
void building_hand_over(std::uint8_t team, std::uint8_t unit_class);
// One leaving occupant becomes a unit (unit_new; null when none was made).
void building_release_unit();
// Fills unit_new as an occupant coming out of building_current's door.
void unit_init_from_building();

// ---- structures (state 1), on building_current

void building_enter(std::uint8_t team, std::uint8_t unit_class);
void building_fight(std::uint8_t team, std::uint8_t unit_class);
void building_capture(std::uint8_t team, std::uint8_t unit_class);
// The per-tick work of a structure: its puffs, the leave queue, the
// throw-out queue and the attack pressure, in that order.
void building_occupancy_tick();
void structure_activity();
void building_release_leavers();
void building_release_leaver();
void structure_throw_out_step();
void building_throw_out_one();
void structure_pressure_spend();
// A unit of structure_out_team at a random door of structure_out_building
// (unit_new; null when the team has no slot).
void building_spawn_at_door();
// The same unit leaving alive (state 27) or thrown out (state 26).
void building_send_out_unit();
void building_throw_out_unit();
