// Lure points: points on the map that draw pogglets towards them.
#pragma once

#include <cstdint>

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

extern LurePoint* lure_points;

// Level start: takes the rows from the pool, each marked and inactive.
void lure_init_all();
// Level end: gives the rows back.
void lure_free_all();

void lure_validate_all();
// Activates a lure point of the type at (x, y) for the team, owned by owner.
void lure_add(int type, int x, int y, int team, int owner);
// Removes the lure point of the type at (x, y) of the team and owner; 1 when
// one was removed.
int lure_remove(int type, int x, int y, int team, int owner);

// Each player's lure flag: the point its builders are drawn to.
struct MapLureFlag {
    std::int16_t x;
    std::int16_t y;
    std::uint8_t set;
};
extern MapLureFlag map_lure_flags[4];
