// The local player's controls while steering a special object: the bomb
// button and leaving the object, the ground mover's button edges, the
// steering box and the steering rule of the own object.
#pragma once

#include <cstdint>

// While the local player steers a flying machine: the right button drops a
// bomb (when the player may), the left button leaves the machine. The network
// edition orders both through commands.
void object_control_owned();
// The local player leaves its own object.
void object_leave();
// While the local player steers a ground mover: a left click leaves it.
void object_button_edge();
// object_steer_box from the local zoom.
void object_steer_box_update();
// Steers the own object of the player being processed toward its pointer.
void object_steer_owned();

// The buttons' latches of object_control_owned and object_button_edge.
extern std::uint8_t object_fire_latch;
extern std::uint8_t object_edge_latch;
