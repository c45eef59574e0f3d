// The single-player edition's forms of the thing functions.
#pragma once

struct Building;

// A thing's hit on a standing building, acted on at once.
void thing_building_hit_solo(Building& building, int damage);
