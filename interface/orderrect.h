// Order rectangles and the straight-line stepper that movers share.
//
// The order rectangle (tool 4) gathers own pogglets and then waits for a
// target click; the class rectangle (tools 0..3) gives the pogglets in it the
// tool's class. Both work on the row control_current points at, in map pixels.
#pragma once

#include <cstdint>

// Moves a point from (x0, y0) toward (x1, y1) by step along the major axis and
// the matching fraction (1/1024 fixed point) along the minor one; the major
// axis is y when |dy| >= |dx|. The new point goes to (*out_x, *out_y). Returns
// 0 when step reaches the target (the point is then the target), else 1.
int orderrect_line_step(int x0, int y0, int x1, int y1, std::int16_t* out_x, std::int16_t* out_y, int step);

// The order rectangle starts at the pointer; its end is -1 while dragged.
void orderrect_start();
// Sorted corners from the start to the pointer, at least 1 x 1.
void orderrect_normalise();
void orderrect_class_start();
void orderrect_class_normalise();
// Colour 128 ORed into the rectangle while it is dragged.
void orderrect_draw();
void orderrect_class_draw();
#if !POG_EDITION_SOLO
// Every frame while a rectangle is in progress: the drag, its end (the
// rectangle goes out) and, for the order rectangle, the target click.
void orderrect_release();
void orderrect_class_release();
#endif
