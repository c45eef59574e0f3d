// The per-frame pass over the special moving objects and their kind handlers.
#pragma once

#include <array>
#include <cstdint>

// Update handler by kind (kind 0 has none).
using ObjectHandler = void (*)();
extern const std::array<ObjectHandler, 5> object_kind_handlers;

// Every active object runs its kind's handler as object_current, on every
// frame of a running level.
void object_update_all();

// The kind handlers, on object_current.
void object_ground_update();
void object_flying_update();
void object_carrier_update();
void object_converter_update();

// Turns object_current's heading toward its target heading at up to
// max_turn degrees a frame, and its trail angle toward the opposite of the
// heading at up to max_trail.
void object_turn(int max_turn);
void object_trail_turn(int max_trail, int distance);
