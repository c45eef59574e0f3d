#include "interface/hand.h"

#include "platform/sfx.h"
#include "things/thing.h"
#include "things/thing_spawn.h"

HandHeld hand_held[4];

// Not built yet: the pass has nothing to run until its module lands.
void hand_cooldown_tick() {}

namespace {
constexpr int burst_dx[8] = {0, -8, -16, 8, -4, -12, 4, 12};
constexpr int burst_dy[8] = {4, 0, -4, 0, 4, 0, -4, 0};
}  // namespace

int hand_drop_burst(int count, int flag) {
    Thing* t = thing_current;
    // The carrier test of the player's own hand comes with the hand's module.
    if (!t || flag != 1) return 0;
    t->active = 0;
    const int n = count < 8 ? count : 8;
    for (int i = 0; i < n; ++i) thing_spawn(56, t->x + burst_dx[i], t->y + burst_dy[i], 262, 0, 0, 4, 1, -64, 0, 0);
    sfx_play(159, 0, t->x, t->y, 4, nullptr);
    return 1;
}
