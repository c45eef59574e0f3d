// The FLC animation player: the logo animations at session start.
#pragma once

#include <cstdint>

// Opens the animation file (name with its extension, in the main data
// folder). 1 when it can be played, else 0.
int flc_open(const char* name, int loop);
// Decodes the next frame into the frame buffer and the current palette; 0 at
// the end of the animation.
int flc_next_frame();
// Copies the frame buffer to the screen at (0, 0).
void flc_show_frame();
void flc_close();
