// The per-tick update of one building and the removal of buildings.
#pragma once

#include <cstdint>

struct Building;

// Set by building_tick when it removed building_current from the array.
extern std::uint8_t building_just_removed;

// Updates building_current.
void building_tick();
// Deletes building_current by shifting the following records, end marker
// included, one place down.
void building_delete();
