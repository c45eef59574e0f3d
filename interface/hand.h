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

// Bursts the current thing into min(count, 8) burst things at its position;
// with flag 0 only over a carrier of the player's own under the pointer.
// 1 when it burst.
int hand_drop_burst(int count, int flag);
