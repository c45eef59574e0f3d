// Lure points: points on the map that draw pogglets towards them when they
// choose their next walk or flight step.
#pragma once

#include <array>
#include <cstdint>

struct UnitRecord;

struct LurePoint {
    std::int16_t x;            // map pixel x (0x6789 in a row never used)
    std::int16_t y;
    std::uint16_t class_mask;  // states it acts on, as bits
    std::uint8_t strength;
    std::uint8_t owner_id;
    std::int16_t range_x;      // half-width of the box it acts in (0 and 0: everywhere)
    std::int16_t range_y;
    std::uint8_t type;         // 0..3
    std::uint8_t active;       // 1 = in use
    std::uint8_t team;         // team whose units it acts on; 4 = every team
    std::uint8_t charges;
};

constexpr int lure_point_rows = 33;  // only the first 32 are used
constexpr int lure_points_used = 32;
constexpr int lure_type_count = 4;

// What a lure of each type is made with.
struct LureType {
    std::uint16_t class_mask;
    std::uint8_t strength;
    std::int16_t range_x;
    std::int16_t range_y;
    std::uint8_t charges;
};
// 0 a player's lure flag (builders, everywhere); 1 a bait for every class
// state; 2 a diversion of flying units; 3 a team marker drawing soldiers.
constexpr std::array<LureType, lure_type_count> lure_types{{
    {2, 5, 0, 0, 0},
    {15, 9, 160, 160, 0},
    {16, 9, 240, 150, 20},
    {4, 9, 320, 200, 0},
}};
// The bit a unit's state shows to the lures' class masks.
std::uint16_t lure_class_mask(std::uint8_t state);

extern LurePoint* lure_points;

// Level start: takes the rows from the pool, each marked and inactive.
void lure_init_all();
// Level end: gives the rows back.
void lure_free_all();

// Activates the first inactive row of the first 32 as a lure of the type at
// (x, y) acting on the team's units (4: every team); null when all are in use.
LurePoint* lure_add(int type, int x, int y, int team, int owner);
// Deactivates the first active row matching all five values; 1 when one did.
int lure_remove(int type, int x, int y, int team, int owner);
// How strongly a lure acts on the unit (0 when it does not), with the
// distance along the major axis from the unit to it in *distance.
std::int32_t lure_weight_for_unit(const LurePoint& lure, const UnitRecord& unit, std::int32_t* distance);
// The lure acting most strongly on the unit, or null.
LurePoint* lure_best_for_unit(const UnitRecord& unit);
// The tie rule between the best weight so far (a) and a new one (b), with d
// the distance to the new lure along the major axis.
std::int32_t lure_weight_better(std::int32_t a, std::int32_t b, std::int32_t d);
// Drops every type-1 lure whose bait thing is gone.
void lure_validate_all();

// Each player's lure flag: the point its builders are drawn to.
struct MapLureFlag {
    std::int16_t x;
    std::int16_t y;
    std::uint8_t set;
};
extern MapLureFlag map_lure_flags[4];

// Moves the player's lure flag to (x, y): the flag's sound for the player,
// the old flag's lure removed, the flag set there with a new type-0 lure.
void lure_flag_move(int player, std::int16_t x, std::int16_t y);
