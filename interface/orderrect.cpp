#include "interface/orderrect.h"

#include <cstdlib>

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
    if (static_cast<unsigned>(step) >= static_cast<unsigned>(major)) {
        *out_x = static_cast<std::int16_t>(x1);
        *out_y = static_cast<std::int16_t>(y1);
        return 0;
    }
    *out_x = static_cast<std::int16_t>(nx);
    *out_y = static_cast<std::int16_t>(ny);
    return 1;
}
