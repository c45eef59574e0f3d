// The screen-size layout tables as the disc holds them.
#pragma once

#include "platform/screen.h"
#include "tools/pogdata/disc.h"

// The stored bytes of a layout table for display mode 1 (320 x 240) or 2
// (640 x 480).
Bytes disc_layout_table(LayoutTable table, int mode);

// The name a class box of the building screen's page shows in display mode 1
// or 2 (drawn at its left, one pixel below its top, in the art's font).
const char* disc_class_name(int mode, int class_index);

// The loading screen's picture "LOAD" (320 x 256): picture, animation frames
// and corner icon at their fixed places.
Bytes disc_loading_picture();
