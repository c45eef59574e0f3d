// The parts of the play field's pointer that both editions run: the latch,
// the right-click information, the screens' input and the steered object.
#pragma once

#include <cstdint>

// 1 when only the right button is down over the play field (none of the bar,
// a steered object, the overview window or an open screen or panel): the
// click is latched and the information about what lies under the pointer is
// shown.
bool pointer_right_click_info();
// Clears the click latch on a frame with input enabled and no button down.
void pointer_release_latch();
// The invention bar, the control panel, the exit panel, the options panel,
// the building screen (or the type or invention screen over it) or the
// steered object takes the frame; true when one did.
bool pointer_screens_input();

