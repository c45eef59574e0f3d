// Frames of the special objects and the particle bursts, drawn in code.
//
// Headings: frame f of a machine (and 21 + f of a mover) points f x 22.5
// degrees clockwise from straight up, as the game picks frames by heading
// sector.
#include "tools/pogdata/disc_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The art's colour indices (the palette of disc_level.cpp): shade ramps are
// 8 long, the others single colours or short rows.
namespace col {
constexpr int water = 30;
constexpr int rock = 43;
constexpr int wall = 51;
constexpr int dark = 66;
constexpr int device = 76;
constexpr int skin = 81;
constexpr int roof = 85;
constexpr int white = 89;
constexpr int black = 90;
}  // namespace col

constexpr double pi = 3.14159265358979323846;

struct Frame {
    Bytes& sheet;
    int size;
    int index;
    void put(int x, int y, int c) const {
        if (x < 0 || y < 0 || x >= size || y >= size || c <= 0) return;
        sheet[static_cast<std::size_t>((index * size + y) * size + x)] = static_cast<std::uint8_t>(c);
    }
    int get(int x, int y) const {
        if (x < 0 || y < 0 || x >= size || y >= size) return 0;
        return sheet[static_cast<std::size_t>((index * size + y) * size + x)];
    }
    void clear() const {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) sheet[static_cast<std::size_t>((index * size + y) * size + x)] = 0;
    }
    // A black edge around every drawn pixel that touches an empty one.
    void outline() const {
        std::vector<int> edge;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                if (get(x, y) != 0) continue;
                const bool near = get(x - 1, y) || get(x + 1, y) || get(x, y - 1) || get(x, y + 1);
                if (near) edge.push_back(y * size + x);
            }
        for (int e : edge) put(e % size, e / size, col::black);
    }
};

// Draws a shape given in the body's own axes (u forward, v to the right) turned
// to heading angle a (radians, clockwise from up). shape returns a colour or 0.
template <class Shape>
void draw_turned(const Frame& f, double a, Shape shape) {
    const double fx = std::sin(a), fy = -std::cos(a);  // forward on the screen
    const double rx = std::cos(a), ry = std::sin(a);   // right on the screen
    const double c = (f.size - 1) / 2.0;
    for (int y = 0; y < f.size; ++y)
        for (int x = 0; x < f.size; ++x) {
            const double dx = x - c, dy = y - c;
            const double u = dx * fx + dy * fy;
            const double v = dx * rx + dy * ry;
            f.put(x, y, shape(u, v));
        }
}

// The flying machine seen from above: fuselage, wings, tail, a cockpit at the
// nose and a rotor disc over it.
int flying_machine(double u, double v) {
    const double av = std::abs(v);
    if (u > 4 && u < 9 && av < 2.2) return col::water + 6;                        // cockpit glass
    if (u * u / 130.0 + v * v / 12.0 <= 1.0) return col::device + (av < 1.5 ? 1 : 0);  // fuselage
    if (u > -3 && u < 2 && av < 14) return av > 12 ? col::wall + 3 : col::roof + 1;   // wings, red tips
    if (u > -13 && u < -9 && av < 6) return col::roof + 2;                        // tail plane
    if (u > -13 && u < -8 && av < 1.5) return col::device + 2;                    // fin
    return 0;
}

// The ground mover: tracks with treads, a hull, a cab and a blade at the front.
int ground_mover(double u, double v, int tread) {
    const double av = std::abs(v);
    if (u > 10 && u < 13.5 && av < 13) return col::rock + 6;  // blade
    if (std::abs(u) < 11 && av >= 8 && av < 12.5) {          // tracks
        const int step = static_cast<int>(std::floor(u + 20 + tread)) % 3;
        return step == 0 ? col::dark + 1 : col::dark + 4;
    }
    if (u > 2 && u < 9 && av < 5) return u > 7 ? col::water + 5 : col::roof;  // cab, windscreen
    if (std::abs(u) < 10.5 && av < 8) return (static_cast<int>(u + 20) % 6 == 0) ? col::wall + 8 : col::wall + 9;
    return 0;
}

void paint_flying(Bytes& sheet, int f) {
    const Frame fr{sheet, 32, f};
    fr.clear();
    const double a = f * pi / 8.0;
    draw_turned(fr, a, flying_machine);
    fr.outline();
}

void paint_mover(Bytes& sheet, int f) {
    const Frame fr{sheet, 32, 21 + f};
    fr.clear();
    const double a = f * pi / 8.0;
    draw_turned(fr, a, [f](double u, double v) { return ground_mover(u, v, f % 3); });
    fr.outline();
}

// The carrier: a grab on a cable, its jaws opening and closing over five
// frames.
void paint_carrier(Bytes& sheet, int k) {
    const Frame fr{sheet, 32, 16 + k};
    fr.clear();
    constexpr int openings[5] = {1, 3, 5, 3, 1};
    const int open = openings[k];
    for (int y = 0; y < 12; ++y) fr.put(15 + (y / 4 + k) % 2, y, col::dark + 5);  // swaying cable
    for (int y = 12; y < 18; ++y)
        for (int x = 10; x < 22; ++x) fr.put(x, y, y == 12 ? col::rock + 7 : col::rock + 4);  // head
    for (int i = 0; i < 10; ++i) {
        const int y = 18 + i;
        const int spread = open + i * open / 4;
        for (int w = 0; w < 3; ++w) {
            fr.put(12 - spread / 2 - w + i / 3, y, col::rock + 5);   // left jaw
            fr.put(19 + spread / 2 + w - i / 3, y, col::rock + 5);   // right jaw
        }
    }
    fr.outline();
}

// The converter area's emblem: rings and a turning star in the device colours.
void paint_converter(Bytes& sheet) {
    const Frame fr{sheet, 32, 37};
    fr.clear();
    const double c = 15.5;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double dx = x - c, dy = y - c;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double a = std::atan2(dy, dx);
            if (r > 13 && r < 15.5) fr.put(x, y, col::device + 3);
            else if (r > 9 && r < 10.5) fr.put(x, y, col::device + 1);
            else if (r < 9 && std::abs(std::sin(a * 2.5)) * 9 > r) fr.put(x, y, col::skin + 1);
            else if (r < 3) fr.put(x, y, col::white);
        }
}

// The particles: six rows of eight frames, each a small turning piece.
struct ParticleLook {
    int base;    // first colour of its ramp
    int kind;    // 0 chip, 1 clod, 2 spark, 3 puff, 4 splinter, 5 leaf
};
constexpr ParticleLook particle_looks[6] = {
    {col::rock + 2, 0}, {col::dark + 4, 1}, {col::device + 3, 2}, {col::dark + 2, 3}, {col::skin + 2, 4},
    {col::wall + 3, 5},
};

void paint_particle(Bytes& sheet, int row, int k) {
    const Frame fr{sheet, 16, 450 + row * 8 + k};
    fr.clear();
    const ParticleLook& look = particle_looks[row];
    const double a = k * pi / 4.0;
    switch (look.kind) {
        case 0:  // a chip of stone
        case 1:  // a clod of earth
            draw_turned(fr, a, [&](double u, double v) {
                const double r = look.kind == 0 ? 3.5 : 3.0;
                if (std::abs(u) + std::abs(v) * 1.4 > r + (look.kind == 0 ? 1.5 : 0.8)) return 0;
                return look.base + (u > 0 ? (look.kind == 0 ? 3 : -1) : 0);
            });
            break;
        case 2:  // a spark: a cross that twinkles
            for (int i = -3; i <= 3; ++i) {
                const int len = (k % 2) ? 3 : 2;
                if (std::abs(i) > len) continue;
                fr.put(8 + i, 8, std::abs(i) < 2 ? col::white : look.base);
                fr.put(8, 8 + i, std::abs(i) < 2 ? col::white : look.base);
            }
            break;
        case 3: {  // a puff of smoke that swells and fades
            const double r = 2.0 + (k < 4 ? k : 7 - k) * 0.8;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const double dx = x - 7.5, dy = y - 7.5;
                    if (dx * dx + dy * dy <= r * r) fr.put(x, y, look.base + (dx + dy < 0 ? 3 : 0));
                }
            break;
        }
        case 4:  // a splinter of wood
            draw_turned(fr, a, [&](double u, double v) {
                return std::abs(u) < 5 && std::abs(v) < 1.0 ? look.base + (u > 0 ? 1 : -1) : 0;
            });
            break;
        default:  // a leaf
            draw_turned(fr, a, [&](double u, double v) {
                return u * u / 16.0 + v * v / 4.0 <= 1.0 ? look.base + (std::abs(v) < 0.6 ? 1 : 0) : 0;
            });
            break;
    }
    if (look.kind != 2) fr.outline();
}

}  // namespace

void disc_objects_paint(Bytes& sheet, int size, int g) {
    (void)g;
    if (size == 32 && sheet.size() >= 38u * 32 * 32) {
        for (int f = 0; f < 16; ++f) paint_flying(sheet, f);
        for (int k = 0; k < 5; ++k) paint_carrier(sheet, k);
        for (int f = 0; f < 16; ++f) paint_mover(sheet, f);
        paint_converter(sheet);
    } else if (size == 16 && sheet.size() >= 498u * 16 * 16) {
        for (int row = 0; row < 6; ++row)
            for (int k = 0; k < 8; ++k) paint_particle(sheet, row, k);
    }
}
