// Thrown objects: the flight slots of things thrown in an arc.
#pragma once

#include <array>
#include <cstdint>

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

extern std::array<Missile, missile_slot_count> missile_slots;

struct Thing;
// Throws thing in an arc to (target_x, target_y), or to a random point range
// pixels away when random is set. Not built yet: the thing stays where it is.
void missile_launch(Thing* thing, int range, int arc, std::int16_t target_x, std::int16_t target_y, int random);
// One step of thing's flight at speed; 1 when it arrived (landed).
int missile_step(Thing* thing, int speed);
// The landing of a falling rock.
void missile_land(Thing* thing);
