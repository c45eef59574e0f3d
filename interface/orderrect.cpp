/*
 * Steps a point along a straight line, and keeps two rectangles that a player drags out on the
 * map, one for orders and one for the class fields. Both live in the current player's control and
 * go through the same stages: start stores the first corner, normalise sorts it against the
 * pointer's map position, and draw marks the area on screen. Normalise has to run between start
 * and the first draw, because start does not set the sorted corners that draw uses.
 */
#include "interface/orderrect.h"

#include <algorithm>
#include <cstdlib>

#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"

// Moves step units along the longer axis and a proportional amount along the other. From (0, 0) to
// (100, 50) with step 10 the ratio is 50 * 1024 / 100 = 512, and 512 * 10 >> 10 = 5, so the result
// is (10, 5) and 1. A return of 0 means the end point was reached.
int orderrect_line_step(int x0, int y0, int x1, int y1, std::int16_t* out_x, std::int16_t* out_y, int step) {
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    const bool y_major = std::abs(dy) >= std::abs(dx);
    const int major = y_major ? std::abs(dy) : std::abs(dx);
    const int minor = y_major ? std::abs(dx) : std::abs(dy);
    // The minor step in 1/1024 units; the product is kept in 64 bits so that a
    // long step cannot overflow.
    const long long m =
        major == 0 ? 0 : (static_cast<long long>(minor) * 1024 / major) * static_cast<long long>(step) >> 10;
    const int sx = dx >= 0 ? 1 : -1;
    const int sy = dy >= 0 ? 1 : -1;
    long long nx = x0, ny = y0;
    if (y_major) {
        ny += static_cast<long long>(sy) * step;
        nx += sx * m;
    } else {
        nx += static_cast<long long>(sx) * step;
        ny += sy * m;
    }
    // A step as long as the remaining distance gives the exact end point instead of passing it.
    // Compared as unsigned, a negative step counts as very long and ends the line too, as does a
    // line of length 0.
    if (static_cast<unsigned>(step) >= static_cast<unsigned>(major)) {
        *out_x = static_cast<std::int16_t>(x1);
        *out_y = static_cast<std::int16_t>(y1);
        return 0;
    }
    *out_x = static_cast<std::int16_t>(nx);
    *out_y = static_cast<std::int16_t>(ny);
    return 1;
}

namespace {

// Sorted corners of a drag from (sx, sy) to the pointer: at least 1 x 1.
void sort_corners(std::int16_t sx, std::int16_t sy, std::int16_t px, std::int16_t py, std::int16_t& x1,
                  std::int16_t& y1, std::int16_t& x2, std::int16_t& y2) {
    x1 = std::min(sx, px);
    y1 = std::min(sy, py);
    // A start of (50, 20) and a pointer at (30, 60) give the corners (30, 20) and (50, 60).
    // Without the minimum, a click with no movement would give an empty rectangle.
    const int w = std::max(std::abs(px - sx), 1);
    const int h = std::max(std::abs(py - sy), 1);
    x2 = static_cast<std::int16_t>(x1 + w);
    y2 = static_cast<std::int16_t>(y1 + h);
}

// Colour 128 ORed into a map rectangle, in view coordinates.
void or_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    if (!gfx_screen) return;
    gfx_blit.destination = gfx_screen;
    gfx_blit.destination_stride = gfx_screen->width;
    gfx_blit.world_x = x1;
    gfx_blit.world_y = y1;
    gfx_blit.width = static_cast<std::uint16_t>(x2 - x1);
    gfx_blit.height = static_cast<std::uint16_t>(y2 - y1);
    if (!gfx_clip_blit()) return;
    // Doubling comes after clipping, which works on map units. A clipped 20 x 10 area at (5, 8)
    // becomes 40 x 20 at (10, 16) on screen.
    if (view_double) {
        gfx_blit.destination_x = static_cast<std::int16_t>(gfx_blit.destination_x * 2);
        gfx_blit.destination_y = static_cast<std::int16_t>(gfx_blit.destination_y * 2);
        gfx_blit.width = static_cast<std::uint16_t>(gfx_blit.width * 2);
        gfx_blit.height = static_cast<std::uint16_t>(gfx_blit.height * 2);
    }
    gfx_blit.colour = 128;
    gfx_or_rect();
}

}  // namespace

void orderrect_start() {
    PlayerControl& c = *control_current;
    c.order_start_x = c.map_x;
    c.order_start_y = c.map_y;
    // An end of -1 marks the drag as still open. orderrect_draw tests end x and stops drawing once
    // it holds another value.
    c.order_end_x = -1;
    c.order_end_y = -1;
    c.order_active = 1;
}

void orderrect_normalise() {
    PlayerControl& c = *control_current;
    // The first corner stays as stored and the pointer supplies the other, so this has to be
    // called again whenever the pointer moves.
    sort_corners(c.order_start_x, c.order_start_y, c.map_x, c.map_y, c.order_x1, c.order_y1, c.order_x2, c.order_y2);
}

void orderrect_class_start() {
    PlayerControl& c = *control_current;
    c.class_start_x = c.map_x;
    c.class_start_y = c.map_y;
    c.class_end_x = -1;
    c.class_end_y = -1;
    // Uses its own set of fields, so starting this drag leaves an order drag untouched.
    c.class_active = 1;
}

void orderrect_class_normalise() {
    PlayerControl& c = *control_current;
    sort_corners(c.class_start_x, c.class_start_y, c.map_x, c.map_y, c.class_x1, c.class_y1, c.class_x2, c.class_y2);
}

void orderrect_draw() {
    const PlayerControl& c = *control_current;
    if (!c.order_active || c.order_end_x != -1) return;
    or_rect(c.order_x1, c.order_y1, c.order_x2, c.order_y2);
}

void orderrect_class_draw() {
    const PlayerControl& c = *control_current;
    if (!c.class_active || c.class_end_x != -1) return;
    or_rect(c.class_x1, c.class_y1, c.class_x2, c.class_y2);
}
