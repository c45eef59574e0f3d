// The hand.
#pragma once

#include <cstdint>

// What a player's hand holds: kind 0 empty, 1 a creature (id its serial), else
// a thing or a ground tile (id its serial or the ground key).
struct HandHeld {
    std::uint8_t kind = 0;
    std::uint32_t id = 0;
};
constexpr std::uint8_t hand_kind_creature = 1;

extern HandHeld hand_held[4];

void hand_cooldown_tick();
