// Thrown objects: the flight slots of things thrown in an arc. A thrown thing
// flies along a straight line on the ground while its drawn position rises
// and falls on a half sine; creatures' flights use the same path rule on
// their own fields.
#pragma once

#include <array>
#include <cstdint>

struct Thing;

struct Missile {
    std::int16_t start_x;
    std::int16_t start_y;
    std::int16_t target_x;
    std::int16_t target_y;
    std::int16_t progress;  // line steps travelled
    std::uint8_t arc;       // arc height
    std::uint8_t free;      // 1 free, 0 in use
};

constexpr int missile_slot_count = 256;
// Highest arc a flight rises to.
constexpr int missile_arc_max = 48;
// Random targets lie at least this far from the start on both axes.
constexpr int missile_min_offset = 20;
// Draws a random target may take before the flight gives up and lands where
// it started (a range below 20 gives up at once: no draw can reach 20).
constexpr int missile_target_draws = 4096;

extern std::array<Missile, missile_slot_count> missile_slots;
// The team whose rock shower is falling, credited with the rocks' victims; set
// with the shower by its invention effect (4 = nobody).
extern std::uint8_t missile_rock_team;

// The landing routine a flight calls when it arrives.
using MissileLanding = void (*)();

// Throws the thing: the first free slot gets its flight (toward the target,
// or a random one within range when random is set) and the thing keeps the
// slot's index in var. With every slot taken the thing is freed.
void missile_launch(Thing* thing, int range, int arc, int target_x, int target_y, int random);
// The start, target, arc and progress of a flight from (x, y): with random
// set, a target drawn within range, at least 20 px away on both axes and
// inside the map; without it the target given in *target_x, *target_y.
void missile_pick_target(int range, int arc, int x, int y, std::int16_t* start_x, std::int16_t* start_y,
                         std::int16_t* target_x, std::int16_t* target_y, std::uint8_t* arc_out,
                         std::int16_t* progress, int random);
// One step of speed along a flight: writes the point and its height; on
// arrival calls landing (when given) and returns 1, else 0.
int missile_set_path(int speed, int start_x, int start_y, int target_x, int target_y, std::int16_t* progress,
                     int arc, std::int16_t* x, std::int16_t* y, std::int8_t* altitude, MissileLanding landing);
// One step of the thing's flight; its slot is freed on arrival (1).
int missile_step(Thing* thing, int speed, MissileLanding landing = nullptr);
// A falling rock lands: a crater on open ground, a splash on water, a burst
// of particles on hard ground, a puff off the map.
void missile_land(Thing* thing);
