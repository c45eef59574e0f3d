// The feedback markers' bank of each graphics set, "LEV%dPREP": 100 cells of
// 16 x 16 pixels in a strip 16 wide, each drawn as the marker state that
// shows it looks: flags and targets, the hand holding a creature, a thing or
// a lifted tile, the refusals that shake their item off, the idle hand and
// the invention use point. Team-coloured cells use the team ramp's source
// colours, which the team blit moves to each team's colours.
#include "tools/pogdata/disc_markers.h"

#include <cmath>

#include "network/marker.h"
#include "tools/pogdata/disc_units.h"
#include "world/level.h"

namespace {

// Level palette entries (as the things' sheet uses them).
constexpr int skin = 81, white = 89, black = 90, red = 52, blue = 53, green = 54, gold = 55, purple = 56, pink = 57,
              water = 30, ground = 10, rock = 43, yellow = 79, cyan = 78, orange = 77;
constexpr int team_light = disc_unit_team_light, team_dark = disc_unit_team_dark;

class Cell {
public:
    Cell(Bytes& bank, int n) : bank_(bank), n_(n) {}
    void put(int x, int y, int c) {
        if (x < 0 || y < 0 || x > 15 || y > 15) return;
        bank_[static_cast<std::size_t>((n_ * 16 + y) * 16 + x)] = static_cast<std::uint8_t>(c);
    }
    void rect(int x0, int y0, int x1, int y1, int c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) put(x, y, c);
    }
    void disc(double cx, double cy, double r, int c) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) put(x, y, c);
    }
    void line(int x0, int y0, int x1, int y1, int c) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i)
            put(x0 + (n ? (x1 - x0) * i / n : 0), y0 + (n ? (y1 - y0) * i / n : 0), c);
    }

private:
    Bytes& bank_;
    int n_;
};

// The hand from below, fingers up, its top at row top.
void hand(Cell c, int top) {
    for (int f = 0; f < 4; ++f) c.rect(4 + 2 * f, top, 4 + 2 * f, top + 3, skin);
    c.rect(4, top + 3, 11, 15, skin);
    c.rect(12, top + 5, 13, top + 7, skin);  // thumb
    c.line(4, 15, 11, 15, black);
}

// A creature held by the hand, lifted by lift pixels, in team colours.
void held_creature(Cell c, int lift) {
    c.disc(8, 3 - lift, 2.5, team_light);
    c.rect(6, 5 - lift, 10, 9 - lift, team_dark);
    hand(c, 10 - lift / 2);
}

// A red cross over a cell, growing by step.
void cross(Cell c, int step) {
    const int r = 3 + step;
    c.line(8 - r, 8 - r, 8 + r, 8 + r, red);
    c.line(8 - r, 8 + r, 8 + r, 8 - r, red);
}

// An item glyph above the hand.
void item(Cell c, int colour, int shape) {
    switch (shape) {
    case 0: c.disc(8, 5, 3.5, colour); break;
    case 1: c.rect(5, 2, 11, 7, colour); break;
    case 2:
        for (int y = 0; y < 6; ++y) c.rect(8 - y, 2 + y, 8 + y, 2 + y, colour);
        break;
    default: c.disc(6, 5, 2.5, colour); c.disc(11, 5, 2.5, colour); break;
    }
}

void held_item(Cell c, int colour, int shape, int bob = 0) {
    item(c, colour, shape);
    if (bob) c.put(8, 1, white);
    hand(c, 9);
}

void refused_item(Cell c, int colour, int shape, int step) {
    // The item slides off to the side as it is refused.
    item(c, colour, shape);
    hand(c, 9 + step);
    cross(c, step);
}

}  // namespace

Bytes disc_marker_bank(int graphics_set) {
    Bytes bank(static_cast<std::size_t>(16 * 16 * marker_bank_cells), 0);
    auto at = [&](int n) { return Cell(bank, n); };
    // 0..2: a creature being picked up or put down, bobbing.
    for (int i = 0; i < 3; ++i) held_creature(at(i), i);
    // 3..6: a put-down or pick-up refused.
    for (int i = 0; i < 4; ++i) {
        held_creature(at(3 + i), 0);
        cross(at(3 + i), i);
    }
    // 11..14: the lure flag waving.
    for (int i = 0; i < 4; ++i) {
        Cell c = at(11 + i);
        c.rect(3, 1, 3, 15, black);
        for (int x = 4; x < 13; ++x) {
            const int dy = static_cast<int>(std::lround(std::sin((x + i * 2) * 0.8)));
            c.rect(x, 2 + dy, x, 7 + dy, x < 8 ? team_light : team_dark);
        }
    }
    // 16: where an invention will be carried to; 17, 18: land to water and
    // water to land.
    at(16).disc(8, 8, 6, yellow);
    at(16).disc(8, 8, 4, 0);
    at(17).disc(8, 8, 6, water);
    at(17).line(3, 8, 13, 8, white);
    at(18).disc(8, 8, 6, ground + 4);
    at(18).line(3, 8, 13, 8, rock);
    // 20..23: a critter held, two variants of two frames.
    for (int v = 0; v < 2; ++v)
        for (int f = 0; f < 2; ++f) held_item(at(20 + 2 * v + f), v ? green : orange, 3, f);
    // 24..31: a bonus held, four kinds of two frames.
    static constexpr int bonus[4] = {gold, blue, pink, cyan};
    for (int v = 0; v < 4; ++v)
        for (int f = 0; f < 2; ++f) held_item(at(24 + 2 * v + f), bonus[v], 2, f);
    // 32, 33: a special tile lifted; 34: a spreader; 36..39: a piece by var;
    // 40: the lure object; 41: a crater; 42: a mine; 43, 44: the others.
    for (int f = 0; f < 2; ++f) held_item(at(32 + f), purple, 1, f);
    held_item(at(34), green, 0);
    for (int v = 0; v < 4; ++v) held_item(at(36 + v), bonus[v], 1);
    held_item(at(40), yellow, 0);
    held_item(at(41), black, 0);
    held_item(at(42), red, 3);
    held_item(at(43), cyan, 2);
    held_item(at(44), pink, 0);
    // 45..48: a critter refused; 49..52: a bonus refused; 53..76: the
    // refusals of the other held things, two or four steps each.
    for (int v = 0; v < 2; ++v)
        for (int s = 0; s < 2; ++s) refused_item(at(45 + 2 * v + s), v ? green : orange, 3, s);
    for (int v = 0; v < 4; ++v) refused_item(at(49 + v), bonus[v], 2, 1);
    for (int s = 0; s < 2; ++s) refused_item(at(53 + s), purple, 1, s);
    for (int s = 0; s < 2; ++s) refused_item(at(55 + s), green, 0, s);
    for (int v = 0; v < 4; ++v)
        for (int s = 0; s < 2; ++s) refused_item(at(57 + 2 * v + s), bonus[v], 1, s);
    for (int s = 0; s < 4; ++s) refused_item(at(65 + s), black, 0, s);
    for (int s = 0; s < 4; ++s) refused_item(at(69 + s), red, 3, s);
    for (int s = 0; s < 2; ++s) refused_item(at(73 + s), cyan, 2, s);
    for (int s = 0; s < 2; ++s) refused_item(at(75 + s), pink, 0, s);
    // 77..79: the empty hand fading out.
    for (int s = 0; s < 3; ++s) hand(at(77 + s), 6 + 2 * s);
    // 80: a launcher's target; 81..88: the invention use point turning.
    at(80).disc(8, 8, 6, red);
    at(80).disc(8, 8, 3, white);
    for (int s = 0; s < 8; ++s) {
        Cell c = at(81 + s);
        const double a = s * 3.14159265358979 / 4;
        c.disc(8, 8, 6, yellow);
        c.disc(8, 8, 4.5, 0);
        c.disc(8 + 4.5 * std::cos(a), 8 + 4.5 * std::sin(a), 1.6, white);
    }
    // 89..96: the team marker held, turning; 97..99: a creature held by
    // another player's hand.
    for (int s = 0; s < 8; ++s) {
        Cell c = at(89 + s);
        c.rect(7, 1, 8, 8, black);
        c.rect(9, 1 + (s & 1), 12, 4 + (s & 1), s < 4 ? team_light : team_dark);
        hand(c, 9);
    }
    for (int i = 0; i < 3; ++i) {
        held_creature(at(97 + i), i);
        at(97 + i).line(0, 15, 15, 15, white);
    }
    (void)graphics_set;
    return bank;
}

