// An ordered flight's end: the unit walks on from where it came down.
#pragma once

// unit_current starts a new walk; a unit back in its class state faces its
// gait byte's direction (a random one when the gait is 4, walking).
void orderrect_unit_turn();
