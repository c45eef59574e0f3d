// Order rectangles and the straight-line stepper that movers share.
#pragma once

#include <cstdint>

// Moves a point from (x0, y0) toward (x1, y1) by step along the major axis and
// the matching fraction (1/1024 fixed point) along the minor one; the major
// axis is y when |dy| >= |dx|. The new point goes to (*out_x, *out_y). Returns
// 0 when step reaches the target (the point is then the target), else 1.
int orderrect_line_step(int x0, int y0, int x1, int y1, std::int16_t* out_x, std::int16_t* out_y, int step);
