// Putting down what a hand held. Each effect takes the thing as it lies at
// the release point (the top-left of its 16 x 16 box; its foot point is
// x + 8, y + 15).
#pragma once

#include <cstdint>

#include "interface/hand.h"

struct Thing;

// Shared tests, 1 when they dealt with the thing.
// Water: a splash, the thing goes.
int hand_drop_splash(std::uint16_t tile, Thing& t);
// A map-feature tile under the last probe: the feature acts for the owner.
int hand_drop_feature(Thing& t);
// A building at the foot point; type 2 hands out the invention kind (0xFF none).
int hand_drop_hit_building(Thing& t, std::uint8_t kind);
// A structure, building or shore tile under the last probe.
int hand_drop_hit_wall(Thing& t);

// The effects by dropped kind.
void hand_drop_critter(Thing& t);
// The ground kinds work from the probe point of the release (map_probe_x, _y).
void hand_drop_crater(int player);
void hand_drop_tile1199(int player);
void hand_drop_thing45(Thing& t, int player);
void hand_drop_thing22(Thing& t);
void hand_drop_thing65(Thing& t);
void hand_drop_thing83(Thing& t);
void hand_drop_thing86(Thing& t);
void hand_drop_thing88(Thing& t);
// A bonus's effect on unit_current by its sub-type.
void hand_drop_subtype_effects(int sub_type);

// The feature at the probe cell acting for the owner, and a timed spawner's
// area (5 x 5 cells from one cell up-left, for 125 steps) by slot.
void hand_feature_apply(std::uint8_t owner);
void hand_spawn_area_set(int slot, std::int16_t cell_x, std::int16_t cell_y);
