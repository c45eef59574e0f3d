// Taking slots of the thing pool and spawning things.
#pragma once

#include <cstdint>

struct Thing;

// The record last taken by thing_alloc or thing_spawn (null when none).
extern Thing* thing_spawned;
// Index of the thing the update pass is at (0 outside the pass).
extern std::int32_t thing_update_index;

// Finds a free slot into thing_spawned, searching from behind the thing being
// updated and then from the start.
void thing_alloc();
// Takes a slot and fills it; 0 when the pool is full.
int thing_spawn(int type, int x, int y, int frame, int var, int count, int owner, int frame_index, int altitude,
                int param, int heading);
// Collects n free slots into out by the same search (no overwriting); 1 when
// all were found. The slots stay free: callers mark them live.
int thing_alloc_many(Thing** out, int n);
