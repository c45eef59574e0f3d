// The advisor: an old pogglet in a tall hat. Body frames 0..2 raise one arm
// by degrees, 3..5 both arms, 6 is the figure at rest with its face left
// blank for the face frames (0 shut, 1..3 opening, 4 round). Props: 0..2 a
// book opening, 3 a lamp, 4..6 a pointer stick swinging, 7..11 the sparkles
// of its arrival. The bubble is white with a black rim and round corners.
#include "tools/pogdata/disc_advisor.h"

#include <cmath>
#include <cstdlib>

#include "tools/pogdata/disc_art.h"

namespace {

// Interface colours (tools/pogdata/disc_art.h); the picture is mapped to the
// levels' interface colours when it is written.
namespace col {
constexpr int robe = art::violet;
constexpr int gold = art::ramp(art::yellow, 3);
constexpr int spark = art::ramp(art::yellow, 6);
constexpr int glow = art::cyan;
constexpr int skin = art::ramp(art::orange, 6);
constexpr int sleeve = art::ramp(art::violet, -2);
constexpr int mouth = art::ramp(art::red, -2);
constexpr int book = art::brown;
constexpr int stick = art::ramp(art::brown, 3);
constexpr int tip = art::red;
constexpr int white = art::white;
constexpr int black = art::black;
}  // namespace col

struct Pen {
    Canvas& c;
    int s;  // scale
    int ox, oy;
    void px(int x, int y, int colour) const { c.fill(ox + x * s, oy + y * s, s, s, static_cast<std::uint8_t>(colour)); }
    void box(int x, int y, int w, int h, int colour) const {
        c.fill(ox + x * s, oy + y * s, w * s, h * s, static_cast<std::uint8_t>(colour));
    }
    void disc(int cx, int cy, int r, int colour) const {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r + r / 2) px(cx + x, cy + y, colour);
    }
    void line(int x0, int y0, int x1, int y1, int colour) const {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) px(n ? x0 + (x1 - x0) * i / n : x0, n ? y0 + (y1 - y0) * i / n : y0, colour);
    }
};

// An arm from the shoulder at an angle (degrees above the horizontal), with
// a hand at its end.
void arm(const Pen& p, int sx, int sy, int dir, int degrees) {
    const double a = degrees * 3.14159265 / 180.0;
    const int ex = sx + dir * static_cast<int>(std::lround(std::cos(a) * 9));
    const int ey = sy - static_cast<int>(std::lround(std::sin(a) * 9));
    p.line(sx, sy, ex, ey, col::sleeve);
    p.line(sx, sy + 1, ex, ey + 1, col::sleeve);
    p.disc(ex, ey, 1, col::skin);
}

void body(const Pen& p, const DiscAdvisorGeometry& g, int frame) {
    const int w = g.body_w, h = g.body_h, cx = w / 2;
    // Robe, widening to the feet.
    for (int y = 28; y < h - 2; ++y) {
        const int half = 7 + (y - 28) / 3;
        p.box(cx - half, y, 2 * half, 1, col::robe);
        p.px(cx - half, y, col::black);
        p.px(cx + half - 1, y, col::black);
    }
    p.box(cx - 12, h - 2, 24, 2, col::black);
    p.box(cx - 2, 30, 4, h - 33, col::gold);  // the robe's band
    // Head (the face frames draw over its middle) and the tall hat.
    p.disc(cx, 18, 9, col::skin);
    p.box(cx - 10, 9, 20, 2, col::robe);
    for (int y = 0; y < 9; ++y) p.box(cx - 6 + y / 2, y, 12 - y, 1, col::robe);
    p.px(cx, 2, col::gold);
    p.px(cx - 2, 5, col::gold);
    // Beard.
    for (int y = 22; y < 31; ++y) p.box(cx - (31 - y) / 2, y, 31 - y, 1, col::white);
    // Arms by frame.
    static const int one[3] = {-20, 20, 60};
    static const int both[3] = {0, 35, 70};
    if (frame <= 2) {
        arm(p, cx + 8, 32, 1, one[frame]);
        arm(p, cx - 8, 32, -1, -40);
    } else if (frame <= 5) {
        arm(p, cx + 8, 32, 1, both[frame - 3]);
        arm(p, cx - 8, 32, -1, both[frame - 3]);
    } else {
        arm(p, cx + 8, 32, 1, -40);
        arm(p, cx - 8, 32, -1, -40);
    }
    // Eyes on the bodies that have no face frame drawn over them.
    if (frame != 6) {
        p.box(cx - 4, 16, 2, 2, col::black);
        p.box(cx + 2, 16, 2, 2, col::black);
    }
}

void face(const Pen& p, const DiscAdvisorGeometry& g, int frame) {
    const int n = g.face_w;
    // Rows 3..13 only: the hat's brim above and the beard below stay.
    p.box(1, 3, n - 2, 11, col::skin);
    p.box(3, 4, 2, 2, col::black);
    p.box(n - 5, 4, 2, 2, col::black);
    p.box(3, 3, 3, 1, col::white);  // brows
    p.box(n - 6, 3, 3, 1, col::white);
    const int cx = n / 2;
    switch (frame) {
        case 0: p.box(cx - 3, 11, 6, 1, col::black); break;
        case 1: p.box(cx - 3, 10, 6, 2, col::black); break;
        case 2: p.box(cx - 3, 10, 6, 3, col::mouth); p.box(cx - 3, 10, 6, 1, col::black); break;
        case 3: p.box(cx - 4, 9, 8, 5, col::mouth); p.box(cx - 4, 9, 8, 1, col::black); break;
        default: p.disc(cx, 11, 2, col::black); break;
    }
}

void prop(const Pen& p, const DiscAdvisorGeometry& g, int k) {
    const int n = g.prop_size, c = n / 2;
    if (k <= 2) {  // a book opening
        const int open = k * 3;
        p.box(c - 6 - open / 2, 6, 6 + open / 2, 8, col::book);
        p.box(c, 6, 6 + open / 2, 8, col::book);
        p.box(c - 5 - open / 2, 7, 5 + open / 2, 6, col::white);
        p.box(c + 1, 7, 4 + open / 2, 6, col::white);
        p.line(c, 6, c, 13, col::black);
    } else if (k == 3) {  // a lamp
        p.disc(c, 6, 4, col::gold);
        p.box(c - 2, 10, 4, 3, col::black);
        for (int d : {-1, 1}) p.line(c + d * 6, 2, c + d * 7, 1, col::gold);
    } else if (k <= 6) {  // a pointer stick
        const int tip = (k - 4) * 5;
        p.line(2, 14, 4 + tip, 2, col::stick);
        p.disc(4 + tip, 2, 1, col::tip);
    } else {  // sparkles
        const int r = 1 + (k - 7);
        for (int i = 0; i < 4; ++i) {
            const double a = (i * 90 + k * 20) * 3.14159265 / 180.0;
            p.disc(c + static_cast<int>(std::cos(a) * r * 1.5), c + static_cast<int>(std::sin(a) * r * 1.5),
                   std::max(0, 2 - (k - 7) / 2), i % 2 ? col::spark : col::glow);
        }
    }
}

void bubble_piece(const Pen& p, int n, int piece) {
    const int col_ = piece % 3, row = piece / 3;
    p.box(0, 0, n, n, col::white);
    if (col_ == 0) p.box(0, 0, 1, n, col::black);
    if (col_ == 2) p.box(n - 1, 0, 1, n, col::black);
    if (row == 0) p.box(0, 0, n, 1, col::black);
    if (row == 2) p.box(0, n - 1, n, 1, col::black);
    // Round corners: the outer pixels of the corner pieces stay clear.
    if (piece == 0 || piece == 2 || piece == 6 || piece == 8) {
        const int x = col_ == 0 ? 0 : n - 1, y = row == 0 ? 0 : n - 1;
        const int dx = col_ == 0 ? 1 : -1, dy = row == 0 ? 1 : -1;
        p.px(x, y, 0);
        p.px(x + dx, y, 0);
        p.px(x, y + dy, 0);
        p.px(x + dx, y + dy, col::black);
        p.px(x + 2 * dx, y, col::black);
        p.px(x, y + 2 * dy, col::black);
    }
}

}  // namespace

Bytes disc_advisor_picture(int s, const DiscAdvisorGeometry& g) {
    Canvas c(320 * s, 112 * s);
    for (int k = 0; k < 7; ++k) body(Pen{c, s, g.body_w * k * s, 0}, g, k);
    for (int k = 0; k < 5; ++k) face(Pen{c, s, g.face_w * k * s, g.body_h * s}, g, k);
    for (int k = 0; k < 9; ++k)
        bubble_piece(Pen{c, s, (g.bubble_x + g.piece * (k % 3)) * s, (g.bubble_y + g.piece * (k / 3)) * s}, g.piece, k);
    for (int k = 0; k < 12; ++k) prop(Pen{c, s, (g.prop_x + g.prop_size * k) * s, g.prop_y * s}, g, k);
    return c.pixels();
}
