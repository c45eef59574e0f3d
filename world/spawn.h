// Timed map spawns.
#pragma once

void spawn_tick();
