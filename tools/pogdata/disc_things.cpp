// The things' 16 x 16 frames, drawn in code: shots and flashes, blasts and
// fire, puffs and splashes, critters, walkers, bonuses, mines, bombs, team
// flags, pieces and the rest, for the frame numbers the thing handlers use.
#include "tools/pogdata/disc_things.h"

#include <cmath>
#include <cstdint>

#include "things/thing_critter.h"
#include "tools/pogdata/disc_colours.h"
#include "tools/pogdata/disc_level.h"
#include "tools/pogdata/disc_units.h"

#include <cstdlib>

namespace {

// Palette entries of the disc's level palettes.
namespace pal {
constexpr int flag_dark = disc_unit_team_dark;  // team-coloured, as the creatures' bodies
constexpr int flag_light = disc_unit_team_light;
constexpr int sand = 18;
constexpr int water = 30;
constexpr int rock = 43;
constexpr int wall = 51;  // 10 colours
constexpr int dark = 66;  // 8 shades of soot
constexpr int magenta = 76;
constexpr int orange = 77;
constexpr int cyan = 78;
constexpr int yellow = 79;
constexpr int skin = 81;
constexpr int roof = 85;
constexpr int white = 89;
constexpr int black = 90;
// The named colours from here to fire are single entries of the ten wall colours, 52 to 60, so
// changing that part of the palette changes these sprites too.
constexpr int red = wall + 1;
constexpr int blue = wall + 2;
constexpr int green = wall + 3;
constexpr int gold = wall + 4;
constexpr int purple = wall + 5;
constexpr int pink = wall + 6;
constexpr int fire = wall + 9;
}  // namespace pal

// Canvas::put uses this as its frame limit and disc_draw_things as its size check, so the two must
// agree: 500 frames of 256 bytes are 128000 bytes.
constexpr int frame_count = 500;
constexpr double pi = 3.14159265358979;

// A view of one 16 x 16 frame inside the sheet. It keeps a reference, so the sheet must outlive it
// and must not be replaced meanwhile. The shapes all write through put, which is the only place
// that clips.
class Canvas {
public:
    Canvas(Bytes& sheet, int frame) : sheet_(sheet), frame_(frame) {}
    void put(int x, int y, int c) {
        // Pixels outside the frame are dropped here, so shapes may hang over an edge without
        // spilling into the neighbouring frame.
        if (x < 0 || y < 0 || x > 15 || y > 15 || frame_ < 0 || frame_ >= frame_count) return;
        // Frames lie one after another, row by row: frame 2, y 1, x 3 is byte (2 * 16 + 1) * 16 +
        // 3 = 531.
        sheet_[static_cast<std::size_t>((frame_ * 16 + y) * 16 + x)] = static_cast<std::uint8_t>(c);
    }
    void disc(double cx, double cy, double r, int c) {
        // Distances are taken from pixel centres, hence the 0.5. A disc at (8, 8) is therefore
        // symmetric about the middle of the frame, and radius 1.2 there gives a block of 2 x 2
        // pixels.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) put(x, y, c);
    }
    void ellipse(double cx, double cy, double rx, double ry, int c) {
        // Guards the divisions below; an ellipse that has shrunk to nothing draws nothing.
        if (rx <= 0 || ry <= 0) return;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) put(x, y, c);
            }
    }
    void ring(double cx, double cy, double r, double w, int c) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                // The width is measured inwards from r: radius 3 with width 1.5 fills distances
                // 1.5 to 3.
                if (d <= r && d >= r - w) put(x, y, c);
            }
    }
    void rect(int x0, int y0, int x1, int y1, int c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) put(x, y, c);
    }
    void line(double x0, double y0, double x1, double y1, int c) {
        // One more step than the longer side needs keeps neighbouring samples less than a pixel
        // apart, so the line has no gaps. A length of 4 gives n = 5 and a spacing of 0.8. A line
        // of no length still gets n = 1, which avoids a division by zero.
        const int n = static_cast<int>(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)))) + 1;
        for (int i = 0; i <= n; ++i) {
            const double t = static_cast<double>(i) / n;
            // Unlike the filled shapes, lines round to whole pixel coordinates and do not use
            // pixel centres.
            put(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)),
                c);
        }
    }
    void clear() { rect(0, 0, 15, 15, 0); }

private:
    Bytes& sheet_;
    int frame_;
};

Canvas at(Bytes& s, int f) { return Canvas(s, f); }

// A small rng for the looks of puffs and sparks, the same every run.
struct Jitter {
    std::uint32_t state;
    int below(int n) {
        // The unsigned product wraps, which is well defined, so the sequence is the same on every
        // platform. The result uses bits 16 to 30 and lies in 0..n-1; n must be above zero.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) & 0x7fff) % n;
    }
};

// ---------------------------------------------------------------- blasts
// A 32 x 32 fireball at step k of 7, cut into four quarters; chain fire keeps
// burning where a plain blast turns to smoke.
void draw_blast(Bytes& s, int k, bool chain, const int frames[4], int g) {
    // The ball is drawn whole first, so noise and colour bands run across the seams when the four
    // frames are shown side by side.
    std::uint8_t big[32][32] = {};
    // Step, kind and g all enter the seed, so the same arguments give the same picture.
    Jitter j{static_cast<std::uint32_t>(k * 977 + (chain ? 13 : 0) + g)};
    auto put = [&](int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < 32 && y < 32) big[y][x] = static_cast<std::uint8_t>(c);
    };
    // A plain blast grows 5, 9, 12 and then shrinks by one a step to 8 at k = 6. A chain blast
    // stays at 14 from k = 2 on.
    const double r = k < 2 ? 5 + 4 * k : 14 - (chain ? 0 : k);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Noise of -1, 0 or 1 frays both the rim and the borders between the colours. It is
            // drawn for every pixel before the radius test, so a change of radius does not shift
            // the noise of later pixels.
            const double d = std::hypot(x + 0.5 - 16, y + 0.5 - 16) + j.below(3) - 1;
            if (d > r) continue;
            int c;
            if (!chain && k >= 4) {
                // The shade climbs with k and ends at dark + 5 + 2 = dark + 7, the last of the
                // eight soot shades; a later step would run past them.
                c = pal::dark + (d < r / 2 ? 3 : 5) + (k - 4);  // smoke
                // Matches the last plain row of the frame table, which has no frames for the lower
                // quarters.
                if (k == 6 && y >= 16) continue;               // the lower half has cleared
                // Leaves out every third diagonal, shifted by one each step, so that the smoke
                // looks thin.
                if ((x + y + k) % 3 == 0) continue;
            } else if (chain && k >= 2) {
                // Flames licking upward.
                const bool tongue = (x * 7 + k * 5) % 6 < 3;
                // The outer part of the upper half keeps three columns of every six. The pattern
                // moves one column right per step: k = 2 keeps x 2..4 and 8..10, k = 3 keeps 3..5
                // and 9..11.
                if (d > r * 0.6 && !tongue && y < 16) continue;
                c = d < r * 0.35 ? pal::yellow : d < r * 0.7 ? pal::fire : pal::red;
            } else {
                c = d < r * 0.3 ? pal::white : d < r * 0.6 ? pal::yellow : d < r * 0.85 ? pal::fire : pal::red;
            }
            put(x, y, c);
        }
    for (int q = 0; q < 4; ++q) {
        // 108 in the table means that this quarter has no frame.
        if (frames[q] == 108) continue;
        Canvas c = at(s, frames[q]);
        // Bit 0 of q picks the column and bit 1 the row, so frames must be listed top left, top
        // right, bottom left, bottom right.
        const int ox = (q & 1) * 16, oy = (q >> 1) * 16;
        // Zeros are copied as well, so each target frame is replaced completely.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) c.put(x, y, big[oy + y][ox + x]);
    }
}

// ---------------------------------------------------------------- small effects
void draw_puff(Canvas c, int step, int steps, int base, int seed) {
    Jitter j{static_cast<std::uint32_t>(seed)};
    // Grows from 2.5 at the first step to 7 at the last. The max keeps a puff of a single step
    // from dividing by zero.
    const double r = 2.5 + 4.5 * step / std::max(1, steps - 1);
    const int n = 5;
    // Five overlapping discs on a flattened circle, which turns by 0.3 radians and rises half a
    // pixel each step.
    for (int i = 0; i < n; ++i) {
        const double a = 2 * pi * i / n + step * 0.3;
        const double cx = 8 + std::cos(a) * r * 0.6, cy = 9 + std::sin(a) * r * 0.5 - step * 0.5;
        // The shade starts at base + 3 and stops at base + 7, so base must have eight entries
        // after one another.
        c.disc(cx, cy, r * 0.55, base + std::min(7, 3 + step));
    }
    // Punches step * 3 random holes so the cloud breaks up as it ages. The holes hit whatever the
    // frame already holds, and some may coincide.
    for (int i = 0; i < step * 3; ++i) c.put(j.below(16), j.below(16), 0);
}

void draw_splash(Canvas c, int step, int steps) {
    const double r = 2 + 5.0 * step / std::max(1, steps - 1);
    c.ellipse(8, 12, r, r * 0.45, pal::water + 6);
    c.ellipse(8, 12, r * 0.6, r * 0.25, pal::water + 2);
    // The jets rise and fall again: with six steps the heights are 2, 4, 6, 6, 4, 2.
    const int h = step < steps / 2 ? step * 2 + 2 : (steps - step) * 2;
    // Three jets lean further apart with each step, each with a drop just above its tip.
    for (int i = -1; i <= 1; ++i) {
        c.line(8 + i * 2, 12, 8 + i * (2 + step), 12 - h, pal::white);
        c.put(8 + i * (3 + step), 11 - h, pal::water + 7);
    }
}

void draw_spark(Canvas c, int step, int colour, int core) {
    // The arms are 2 to 5 pixels long and the length repeats every four steps.
    const int r = 2 + step % 4;
    c.line(8 - r, 8, 8 + r, 8, colour);
    c.line(8, 8 - r, 8, 8 + r, colour);
    // Odd steps add diagonals one pixel shorter than the arms, which makes a run of frames
    // twinkle.
    if (step % 2) {
        c.line(8 - r + 1, 8 - r + 1, 8 + r - 1, 8 + r - 1, colour);
        c.line(8 - r + 1, 8 + r - 1, 8 + r - 1, 8 - r + 1, colour);
    }
    // Drawn last so that the core lies over the crossing lines.
    c.disc(8, 8, 1.2, core);
}

void draw_debris(Canvas c, int angle_step, int colour, int edge) {
    // One step is an eighth of a turn.
    const double a = angle_step * pi / 4;
    // (ux, uy) is half the length of the piece and (vx, vy) half its width, at right angles to it.
    // At step 2 the piece stands upright.
    const double ux = std::cos(a) * 4, uy = std::sin(a) * 4;
    const double vx = -std::sin(a) * 2, vy = std::cos(a) * 2;
    // Samples are at most 0.4 pixel apart, dense enough that a turned piece gets no holes after
    // rounding.
    for (double t = -1; t <= 1; t += 0.1)
        for (double u = -1; u <= 1; u += 0.1)
            c.put(static_cast<int>(std::lround(8 + ux * t + vx * u)), static_cast<int>(std::lround(9 + uy * t + vy * u)),
                  colour);
    c.line(8 - ux, 9 - uy, 8 + ux, 9 + uy, edge);
}

// ---------------------------------------------------------------- creatures of the things
// A critter of the variant: a beetle (0) or a hopping long-ear (1), facing
// dir (0 up .. 3 left), with the leg phase given; lying flat when squashed.
void draw_critter(Canvas c, int variant, int dir, int phase, double lift = 0) {
    // dir indexes the tables unchecked and must be 0..3. Body, head and legs are all placed from
    // this one heading.
    const double dx = thing_dir_dx[static_cast<std::size_t>(dir)], dy = thing_dir_dy[static_cast<std::size_t>(dir)];
    const double cy = 9 - lift;
    if (variant == 0) {
        const int shell = pal::green, dark_shell = pal::dark + 2;
        // Odd directions are the sideways ones, so the longer radius changes axis with them.
        c.ellipse(8, cy, dir % 2 ? 5 : 4, dir % 2 ? 4 : 5, shell);
        c.line(8 - 4 * dx, cy - 4 * dy, 8 + 3 * dx, cy + 3 * dy, dark_shell);
        c.disc(8 + 4.5 * dx, cy + 4.5 * dy, 1.8, pal::black);
        for (int side : {-1, 1})
            for (int leg = -1; leg <= 1; ++leg) {
                // Middle legs step against the outer ones and phase swaps them: offsets are -1.3,
                // -0.7, 2.7 at phase 0 and -2.7, 0.7, 1.3 at phase 1. For leg -1 the remainder can
                // be -1, which still counts as true.
                const double along = leg * 2 + ((phase + leg) % 2 ? 1 : -1) * 0.7;
                // The legs stick out 5 pixels across the heading: in x when facing up or down, in
                // y when facing sideways.
                const double px = 8 + along * dx + side * 5 * (dir % 2 ? 0 : 1);
                const double py = cy + along * dy + side * 5 * (dir % 2 ? 1 : 0);
                c.put(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)), pal::black);
            }
    } else {
        const int fur = pal::sand + 6;
        c.ellipse(8, cy + 1, 4, 3.5, fur);
        c.disc(8 + 3 * dx, cy - 1 + 2 * dy, 2.5, fur);
        const double ex = 8 + 3 * dx, ey = cy - 3 + 2 * dy;
        // The ears take turns being one row shorter as the phase changes, and their tips trail
        // behind the heading.
        c.line(ex - 1, ey, ex - 1 - dx, ey - 4 + (phase % 2), pal::pink);
        c.line(ex + 1, ey, ex + 1 - dx, ey - 4 + ((phase + 1) % 2), pal::pink);
        c.put(static_cast<int>(std::lround(8 + 4 * dx)), static_cast<int>(std::lround(cy - 1 + 2 * dy)), pal::black);
        c.disc(8 - 4 * dx, cy + 1 - 3 * dy, 1.2, pal::white);
        // The feet move together and apart by one pixel each with the phase.
        c.put(6 + phase % 2, static_cast<int>(cy + 4), pal::roof + 2);
        c.put(10 - phase % 2, static_cast<int>(cy + 4), pal::roof + 2);
    }
}

// A big rock walker seen from the side, facing left or right, its stride
// given; rising out of or sinking into the ground by sink rows.
void draw_walker(Canvas c, bool left, int stride, int sink) {
    // Mirrors the eye; the body is symmetric and the same for both sides.
    const int s = left ? -1 : 1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double d = std::hypot((x + 0.5 - 8) / 6.0, (y + 0.5 - 8) / 5.5);
            // The body is shifted down and cut at the frame's bottom edge, so the ground seems to
            // hide it. At sink 12 only a sliver shows.
            if (d <= 1 && y + sink < 16) c.put(x, y + sink, pal::rock + 2 + (x + y) % 2);
        }
    c.disc(8 + 4 * s, 6 + sink, 1.3, pal::fire);
    c.put(8 + 2 * s, 6 + sink, pal::black);
    // Legs show only when the body is nearly or fully out; of the sinks 12, 8, 4 and 0 passed in,
    // just 0 draws them.
    if (sink < 4) {
        // The legs swing against each other: stride 1 puts them at x 5 and 9, stride -1 at 3 and
        // 11.
        c.rect(4 + stride, 13, 5 + stride, 15, pal::rock);
        c.rect(10 - stride, 13, 11 - stride, 15, pal::rock);
    }
}

// cy is the centre row, so callers bob, sink or lift the same picture by changing it. Any variant
// outside 0..2 is drawn as the apple.
void draw_bonus(Canvas c, int variant, double cy) {
    switch (variant) {
    case 0:  // a gold star
        for (int i = 0; i < 5; ++i) {
            // The first ray points straight up, since y grows downwards; the others follow at 72
            // degrees.
            const double a = -pi / 2 + 2 * pi * i / 5;
            c.line(8, cy, 8 + std::cos(a) * 5, cy + std::sin(a) * 5, pal::gold);
        }
        c.disc(8, cy, 2.2, pal::yellow);
        break;
    case 1:  // a fish
        c.ellipse(8, cy, 4.5, 2.5, pal::cyan);
        c.line(12, cy, 14, cy - 2, pal::blue);
        c.line(12, cy, 14, cy + 2, pal::blue);
        c.put(6, static_cast<int>(cy), pal::black);
        break;
    case 2:  // a gem
        for (int y = -4; y <= 4; ++y) {
            // The row width shrinks by one on each side per row from the middle, from 9 pixels to
            // a single one at the tips.
            const int w = 4 - std::abs(y);
            c.line(8 - w, cy + y, 8 + w, cy + y, y < 0 ? pal::purple : pal::magenta);
        }
        c.put(7, static_cast<int>(cy) - 2, pal::white);
        break;
    default:  // an apple
        c.disc(8, cy + 1, 3.8, pal::red);
        c.line(8, cy - 3, 9, cy - 5, pal::roof + 2);
        c.put(10, static_cast<int>(cy) - 4, pal::green);
        c.put(7, static_cast<int>(cy), pal::white);
        break;
    }
}

// A bonus bobbing on water: step of steps, sinking in the last ones.
void draw_floating_bonus(Canvas c, int variant, int step, int steps) {
    // Zero until the last two steps; with eight steps, step 6 sinks by 2 and step 7 by 4.
    const double sink = step >= steps - 2 ? (step - (steps - 3)) * 2.0 : 0;
    draw_bonus(c, variant, 7 + (step % 2) + sink);
    // Wipes what is below the waterline. This has to come after the bonus and before the ripple,
    // or the ripple would be wiped too.
    if (sink > 0) c.rect(0, 13, 15, 15, 0);
    c.ellipse(8, 13, 6 - step % 2 + sink, 1.5, pal::water + 7);
}

// The team flag: pole and cloth of team-coloured pixels waving by phase.
void draw_flag(Canvas c, int phase) {
    c.line(3, 1, 3, 15, pal::black);
    for (int x = 4; x <= 13; ++x) {
        // The swing grows away from the pole, from 0.15 pixel at x = 4 to 1.5 at x = 13, so the
        // cloth looks fastened there. Eight phases make one full wave.
        const double wave = std::sin((x - 4) * 0.7 + phase * pi / 4) * 1.5 * (x - 3) / 10.0;
        const int top = static_cast<int>(std::lround(2 + wave));
        for (int y = top; y < top + 6; ++y) c.put(x, y, (x + y + phase) % 3 == 0 ? pal::flag_dark : pal::flag_light);
    }
    c.put(3, 0, pal::gold);
}

}  // namespace

// Draws the whole set into the sheet. g only enters the noise of the blasts. Blocks that touch the
// same frame depend on their order, as the land bonuses do on the floating ones.
void disc_draw_things(Bytes& sheet, int g) {
    // A sheet that is too small is left untouched.
    if (sheet.size() < static_cast<std::size_t>(frame_count) * 256) return;
    // Shapes paint only their own pixels, so old contents must be wiped first. Frames 340..343 and
    // those from 450 up are neither cleared nor drawn here.
    for (int f = 0; f < 450; ++f)
        if (f < 340 || f > 343) at(sheet, f).clear();

    // Shot, thrown bomb, muzzle flash.
    {
        Canvas c = at(sheet, 0);
        c.disc(8, 10, 2.2, pal::fire);
        c.disc(8, 10, 1.2, pal::white);
        Canvas b = at(sheet, 1);
        b.disc(8, 10, 3.5, pal::black);
        b.put(9, 8, pal::dark + 4);
        b.line(10, 7, 12, 5, pal::roof + 2);
        b.put(13, 4, pal::yellow);
        Canvas m = at(sheet, 109);
        // Step 3 gives the longest arms, 5 pixels, along with the diagonals; the larger disc then
        // widens the core.
        draw_spark(m, 3, pal::yellow, pal::white);
        m.disc(8, 8, 2.5, pal::white);
    }
    // Assembly sparkle.
    draw_spark(at(sheet, 2), 1, pal::gold, pal::white);
    draw_spark(at(sheet, 3), 2, pal::yellow, pal::white);
    // Rising soul (4..12) and its sparkle (13..19).
    for (int f = 4; f <= 12; ++f) {
        Canvas c = at(sheet, f);
        const int k = f - 4;
        // Over nine frames the centre rises from row 12 to 5.6 while the radii shrink from 3 x 4
        // to 1.4 x 2.
        c.ellipse(8, 12 - k * 0.8, 3 - k * 0.2, 4 - k * 0.25, pal::white);
        c.put(7, static_cast<int>(11 - k * 0.8), pal::blue);
        c.put(9, static_cast<int>(11 - k * 0.8), pal::blue);
    }
    for (int f = 13; f <= 19; ++f) draw_spark(at(sheet, f), f - 13, pal::white, pal::cyan);
    // Pogglet deaths: squashed into a flat blob (20..26, 27..32).
    for (int f = 20; f <= 32; ++f) {
        Canvas c = at(sheet, f);
        // Both runs restart at k = 0 and share the same motion; the second has one frame fewer and
        // a soot colour.
        const int k = f <= 26 ? f - 20 : f - 27;
        // The blob widens from 4 to 7 as it flattens. At k = 6 the height would be 0.8, so the max
        // holds it at 1.
        c.ellipse(8, 10 + k * 0.6, 4 + k * 0.5, std::max(1.0, 5 - k * 0.7), f <= 26 ? pal::skin + 1 : pal::dark + 4);
        c.put(6, static_cast<int>(10 + k * 0.6), pal::black);
        c.put(10, static_cast<int>(10 + k * 0.6), pal::black);
    }
    // Building activity puffs.
    for (int f = 33; f <= 39; ++f) draw_puff(at(sheet, f), f - 33, 7, pal::dark, f);
    // Spinning debris (40..43), thrown pieces (60..67 stone, 68..75 wood).
    for (int f = 40; f <= 43; ++f) draw_debris(at(sheet, f), f - 40, pal::rock + 4, pal::rock);
    // Eight steps make a full turn. The spinning debris above needs only four, because the piece
    // looks the same after half a turn.
    for (int f = 60; f <= 67; ++f) draw_debris(at(sheet, f), f - 60, pal::rock + 5, pal::rock + 1);
    for (int f = 68; f <= 75; ++f) draw_debris(at(sheet, f), f - 68, pal::roof + 2, pal::roof);
    // Fountain of a feature (44..55).
    for (int f = 44; f <= 55; ++f) {
        Canvas c = at(sheet, f);
        const int k = f - 44;
        // The column grows from 2 to 14 rows at k = 6 and falls back to 4 at k = 11.
        const int h = k < 6 ? 2 + k * 2 : 14 - (k - 6) * 2;
        c.rect(7, 15 - h, 8, 15, pal::water + 6);
        c.disc(8, 15 - h, 2, pal::white);
    }
    // Blasts: plain rows and chain rows, step by step.
    {
        // Each row holds one step's four quarters in the order that draw_blast expects.
        const int plain[7][4] = {{56, 57, 76, 77},     {58, 59, 78, 79},     {80, 81, 100, 101}, {82, 83, 102, 103},
                                 {84, 85, 104, 105},   {86, 87, 106, 107},   {88, 89, 108, 108}};
        const int chain[5][4] = {{90, 91, 110, 111}, {92, 93, 112, 113}, {94, 95, 114, 115}, {96, 97, 116, 117},
                                 {98, 99, 118, 119}};
        for (int k = 0; k < 7; ++k) draw_blast(sheet, k, false, plain[k], g);
        // Chain blasts start at k = 2, where the flame branch begins and the radius is already
        // full, so they skip the small white-hot ball.
        for (int k = 0; k < 5; ++k) draw_blast(sheet, k + 2, true, chain[k], g);
    }
    // Critters: both variants, every state's frames by direction.
    for (int v = 0; v < 2; ++v) {
        // The offsets below are the same for both variants; only this base differs.
        const int base = v == 0 ? 120 : 180;
        for (int d = 0; d < 4; ++d) {
            // Offsets 0..15 hold four leg phases for each direction.
            for (int i = 0; i < 4; ++i) draw_critter(at(sheet, base + 4 * d + i), v, d, i);
            // Offsets 16..23 hold two frames for each direction with still legs, the second half a
            // pixel higher.
            for (int i = 0; i < 2; ++i) draw_critter(at(sheet, base + 16 + 2 * d + i), v, d, 0, i * 0.5);
        }
        // Turning (24..39): from facing the side round to the front and back.
        for (int i = 0; i < 16; ++i) {
            const int dirs[8] = {1, 1, 2, 2, 3, 3, 2, 1};
            // The second half repeats the first with right and left swapped: 1, 1, 2, 2, 3, 3, 2,
            // 1 becomes 3, 3, 2, 2, 1, 1, 2, 3. The frame index also serves as the leg phase.
            draw_critter(at(sheet, base + 24 + i), v, i < 8 ? dirs[i] : dirs[(i - 8)] == 1 ? 3 : dirs[i - 8] == 3 ? 1 : 2,
                         i);
        }
        // Running (40..47).
        for (int i = 0; i < 8; ++i) draw_critter(at(sheet, base + 40 + i), v, i < 4 ? 1 : 3, i, (i % 2) * 1.0);
        // Carried (48, 49): legs up.
        for (int i = 0; i < 2; ++i) {
            Canvas c = at(sheet, base + 48 + i);
            // The lift of 2 makes room for the carried pose and keeps the body below the two lines
            // added above it.
            draw_critter(c, v, 2, i, 2);
            c.line(4, 3, 6 + i, 1, pal::black);
            c.line(12, 3, 10 - i, 1, pal::black);
        }
        if (v == 1) {
            // The long-ear alone has these frames; it rises by 0.67, 1.33 and 2 pixels.
            for (int i = 0; i < 3; ++i) draw_critter(at(sheet, base + 53 + i), v, 1, i, 2.0 * (i + 1) / 3);
            for (int i = 0; i < 2; ++i) {
                Canvas c = at(sheet, base + 56 + i);
                draw_critter(c, v, 2, i);
                c.disc(12, 3 + i, 1.5, pal::pink);  // a heart over the pair
                c.disc(14, 3 + i, 1.5, pal::pink);
                c.put(13, 5 + i, pal::pink);
            }
        }
    }
    // Bonuses: floating, hopping and held frames of the four variants.
    {
        // The runs are not contiguous, so the frame of each step is looked up: step 3 of the last
        // variant is 238, not 216.
        const int floats[4][8] = {{242, 243, 244, 245, 246, 247, 248, 249},
                                  {173, 174, 175, 176, 177, 178, 179, 212},
                                  {361, 362, 363, 364, 365, 366, 367, 394},
                                  {213, 214, 215, 238, 239, 240, 241, 360}};
        for (int v = 0; v < 4; ++v)
            for (int i = 0; i < 8; ++i) draw_floating_bonus(at(sheet, floats[v][i]), v, i, 8);
        // The hop and held frames lie inside the float runs; the hopping ones
        // are redrawn on land: high, low, landing.
        const int hops[4][3] = {{245, 246, 247}, {176, 177, 178}, {364, 365, 366}, {238, 239, 240}};
        // These frames are steps 3 to 5 of each float run, so this loop must come after the one
        // that draws the floats.
        for (int v = 0; v < 4; ++v)
            for (int i = 0; i < 3; ++i) {
                Canvas c = at(sheet, hops[v][i]);
                // Without this the water ripple of the floating version would remain under the
                // bonus.
                c.clear();
                // The centre rows are 8, 5, 8, so the middle frame is the highest; the soot
                // ellipse below stays put as a shadow.
                draw_bonus(c, v, 8 - (i == 1 ? 3 : 0));
                c.ellipse(8, 14, 3, 1, pal::dark + 1);
            }
    }
    // Dust puff, flashing animation, burst.
    for (int f = 250; f <= 253; ++f) draw_puff(at(sheet, f), f - 250, 4, disc_ground(7), f);
    for (int f = 254; f <= 261; ++f) draw_spark(at(sheet, f), f - 254, f % 2 ? pal::white : pal::cyan, pal::yellow);
    for (int f = 262; f <= 264; ++f) {
        Canvas c = at(sheet, f);
        // The rings have radii 3, 5 and 7, growing around a spark whose arms grow from 2 to 4.
        c.ring(8, 8, 3 + 2 * (f - 262), 1.5, pal::white);
        draw_spark(c, f - 262, pal::pink, pal::white);
    }
    // Spreading creeper: start, climbing left and right, withering.
    auto creeper = [&](int f, int size, int lean, int colour) {
        Canvas c = at(sheet, f);
        // The stem is rooted at the bottom centre and lean moves only its tip; size sets both its
        // height and how thick the bud is.
        c.line(8, 15, 8 + lean, 15 - size, pal::green);
        c.disc(8 + lean, 15 - size, 1.5 + size / 4.0, colour);
        // The leaf goes to the side opposite the lean.
        c.put(7 - lean, 12, pal::green);
    };
    creeper(269, 3, 0, pal::green);
    creeper(268, 5, 0, pal::green);
    creeper(270, 5, 0, pal::green);
    creeper(271, 6, 0, pal::green);
    // Negative lean climbs left, positive right, each growing from size 4 to 7.
    for (int i = 0; i < 4; ++i) creeper(369 + i, 4 + i, -2, pal::green);
    for (int i = 0; i < 4; ++i) creeper(373 + i, 4 + i, 2, pal::green);
    for (int i = 0; i < 3; ++i) creeper(377 + i, 2 + i, 0, pal::roof + 2);
    // Walkers: rising, walking and sinking, left (272..278) and right (279..285).
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        const int b = left ? 272 : 279;
        // Sinks of 12, 8, 4 and 0 bring the walker up in four frames; the three frames after them
        // use strides -1, 0 and 1.
        for (int i = 0; i < 4; ++i) draw_walker(at(sheet, b + i), left, 0, 12 - 4 * i);
        for (int i = 0; i < 3; ++i) draw_walker(at(sheet, b + 4 + i), left, i - 1, 0);
    }
    // Falling rock, delayed animation, held tile, hand-release animation.
    {
        Canvas r = at(sheet, 291);
        r.disc(8, 8, 5, pal::rock + 3);
        r.disc(6, 6, 1.5, pal::rock + 6);
        // The step comes from the frame number: 292, 293 and 294 give 0, 1 and 2, and 308 gives 0
        // again, so it looks like 292.
        for (int f : {292, 293, 294, 308}) draw_spark(at(sheet, f), f % 4, pal::fire, pal::yellow);
        for (int f : {295, 296}) {
            Canvas c = at(sheet, f);
            c.rect(2, 2 + (f - 295), 13, 13 + (f - 295), disc_ground(3));
            c.rect(4, 5, 6, 6, disc_ground(6));
            c.rect(9, 9, 11, 10, disc_ground(1));
        }
        for (int f = 297; f <= 301; ++f) {
            Canvas c = at(sheet, f);
            // The top edge drops one row per frame while the bottom stays at row 12, so the tile
            // seems to shrink away.
            c.rect(3, 3 + (f - 297), 12, 12, disc_ground(3));
            // The last two frames use steps 1 and 2 of a three-step puff, drawn over the tile; its
            // holes pierce the tile as well.
            if (f >= 300) draw_puff(c, f - 299, 3, disc_ground(7), f);
        }
    }
    // Splashes: a splash (302..307) and a fall into water (309..313).
    for (int f = 302; f <= 307; ++f) draw_splash(at(sheet, f), f - 302, 6);
    for (int f = 309; f <= 313; ++f) {
        Canvas c = at(sheet, f);
        c.ellipse(8, 4 + 2 * (f - 309), 2, 3, pal::skin + 1);
        // Painted after the body, so the widening water covers it as it comes down to row 12.
        c.ellipse(8, 13, 2 + (f - 309), 1.2, pal::water + 6);
    }
    // End of a walk: the walker's fist coming down (318..324).
    for (int f = 318; f <= 324; ++f) {
        Canvas c = at(sheet, f);
        const int k = f - 318;
        // The top row goes 0, 3, 6, 9, 6, 3, 0. At k = 3 the fist reaches row 15, and only then is
        // the ground mark drawn.
        const int y = k < 4 ? k * 3 : 9 - (k - 4) * 3;
        c.rect(4, y, 11, y + 5, pal::rock + 3);
        c.rect(4, y + 5, 11, y + 6, pal::rock);
        if (k == 3) c.ellipse(8, 14, 7, 1.5, pal::sand + 2);
    }
    // Mines: the dome's left half with its light (325 + 2k) and right half
    // with its turning aerial (326 + 2k).
    for (int k = 0; k < 5; ++k) {
        Canvas a = at(sheet, 325 + 2 * k), b = at(sheet, 326 + 2 * k);
        // Both halves draw the same dome centred on their shared edge, x = 16 in the left frame
        // and x = 0 in the right, so they join when placed side by side.
        a.ellipse(16, 12, 12, 6, pal::rock + 1);
        b.ellipse(0, 12, 12, 6, pal::rock + 1);
        a.rect(0, 12, 15, 13, pal::dark + 2);
        b.rect(0, 12, 15, 13, pal::dark + 2);
        const int light = k == 0 ? pal::red : k == 1 ? pal::fire : k == 2 ? pal::yellow : k == 3 ? pal::white : pal::dark + 3;
        a.disc(10, 9, 1.8, light);
        // The tip swings through x 1, 4, 7, 1, 4 over the five steps.
        b.line(4, 9, 4 + (k % 3 - 1) * 3, 2, pal::black);
        b.put(4 + (k % 3 - 1) * 3, 1, pal::fire);
    }
    // Bomb of a flying machine (336..339): falling, turning.
    for (int f = 336; f <= 339; ++f) {
        Canvas c = at(sheet, f);
        c.ellipse(8, 8, 2.5, 4.5, pal::dark + 1);
        const int k = f - 336;
        // The tail line alternates between five and three pixels wide, which suggests turning.
        c.line(6 + k % 2, 3, 10 - k % 2, 3, pal::rock + 4);
        c.put(8, 13, pal::fire);
    }
    // The team flag (344..351).
    for (int k = 0; k < 8; ++k) draw_flag(at(sheet, 344 + k), k);
    // Crushed remains: critters (356, 357), mine (359), creeper (368), walker
    // and bonus (393); 358 a crushed piece of the ambient kind.
    {
        // Remains are flat ellipses near the ground in the colours of the living things, such as
        // green for the beetle and the fur shade for the long-ear.
        Canvas a = at(sheet, 356);
        a.ellipse(8, 12, 6, 2, pal::green);
        a.put(5, 12, pal::black);
        Canvas b = at(sheet, 357);
        b.ellipse(8, 12, 6, 2, pal::sand + 6);
        b.put(11, 11, pal::pink);
        Canvas c = at(sheet, 358);
        c.ellipse(8, 12, 5, 2, pal::magenta);
        Canvas m = at(sheet, 359);
        m.ellipse(8, 12, 7, 2.5, pal::rock + 1);
        m.put(8, 11, pal::red);
        Canvas s = at(sheet, 368);
        s.ellipse(8, 13, 5, 1.5, pal::roof + 2);
        Canvas w = at(sheet, 393);
        w.ellipse(8, 12, 7, 2.5, pal::rock + 2);
        w.put(4, 11, pal::rock + 5);
        w.put(12, 12, pal::rock + 5);
    }
    // Lure object: a floating bait balloon (380).
    {
        Canvas c = at(sheet, 380);
        c.disc(8, 6, 4, pal::pink);
        c.put(7, 4, pal::white);
        c.line(8, 10, 8, 15, pal::black);
    }
    // Bomb of the bomb event and moving animation (385..387).
    for (int f = 385; f <= 387; ++f) {
        Canvas c = at(sheet, f);
        c.disc(9, 9, 3, pal::black);
        // The fuse tip moves down one row per frame while the spark moves one pixel left.
        c.line(12, 6, 15, 3 + (f - 385), pal::fire);
        c.put(13 - (f - 385), 4, pal::yellow);
    }
    // Converter sparks (388..391).
    for (int f = 388; f <= 391; ++f) draw_spark(at(sheet, f), f - 388, pal::magenta, pal::white);
    // Ambient object: a flower swaying (395..397), held (398).
    for (int f = 395; f <= 398; ++f) {
        Canvas c = at(sheet, f);
        // Only the top moves, by 0, 1 and 2 pixels; the held frame 398 has no sway and equals 395.
        const int sway = f == 396 ? 1 : f == 397 ? 2 : 0;
        c.line(8, 15, 8 + sway, 8, pal::green);
        c.put(7, 12, pal::green);
        for (int i = 0; i < 5; ++i) {
            const double a = 2 * pi * i / 5;
            c.disc(8 + sway + std::cos(a) * 2.5, 6 + std::sin(a) * 2.5, 1.3, pal::purple);
        }
        // Drawn after the petals so that the heart covers their inner ends.
        c.disc(8 + sway, 6, 1.2, pal::yellow);
    }
    // Leaping fish (399..408).
    for (int f = 399; f <= 408; ++f) {
        Canvas c = at(sheet, f);
        const int k = f - 399;
        // Half a sine wave over ten frames: the fish starts at row 11, peaks near row 5 at k = 4
        // and 5, and returns to 11.
        const double y = 11 - std::sin(k * pi / 9) * 6;
        const double tilt = (k - 4.5) * 0.35;
        c.ellipse(8, y, 4, 2, pal::cyan);
        c.line(12, y + tilt, 14, y - 2 + tilt, pal::blue);
        c.line(12, y + tilt, 14, y + 2 + tilt, pal::blue);
        c.put(5, static_cast<int>(y), pal::black);
        // The ripple appears only where the fish is near the water, in the first frame and the
        // last two.
        if (k == 0 || k >= 8) c.ellipse(8, 14, 5, 1, pal::water + 7);
    }
    // Traveller: a bird flying up, right, down, left, two wing beats each.
    for (int d = 0; d < 4; ++d)
        for (int i = 0; i < 4; ++i) {
            Canvas c = at(sheet, 409 + 4 * d + i);
            const int dir = d == 0 ? 0 : d == 1 ? 1 : d == 2 ? 2 : 3;
            const double dx = thing_dir_dx[static_cast<std::size_t>(dir)], dy = thing_dir_dy[static_cast<std::size_t>(dir)];
            c.ellipse(8, 8, dir % 2 ? 3 : 2, dir % 2 ? 2 : 3, pal::white);
            const double wing = i % 2 ? 4 : 2;
            // (-dy, dx) is at right angles to the heading, so the wings spread to both sides and
            // sweep back a little. Facing sideways, the tips are also raised by the wing value to
            // show the beat.
            c.line(8, 8, 8 - dy * 6 - dx * wing * 0.3, 8 + dx * 6 - dy * wing * 0.3 - (dir % 2 ? wing : 0), pal::white);
            c.line(8, 8, 8 + dy * 6 - dx * wing * 0.3, 8 - dx * 6 - dy * wing * 0.3 - (dir % 2 ? wing : 0), pal::white);
            c.put(static_cast<int>(8 + 3 * dx), static_cast<int>(8 + 3 * dy), pal::orange);
        }
    // Collectible pieces: the four quarters of a round emblem (425..428).
    for (int v = 0; v < 4; ++v) {
        Canvas c = at(sheet, 425 + v);
        // The emblem's centre is the corner where the four frames meet: piece 0 is the top left
        // with its centre at (16, 16), piece 3 the bottom right with its centre at (0, 0).
        const int ox = (v & 1) ? 0 : 16, oy = (v & 2) ? 0 : 16;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const double d = std::hypot(x + 0.5 - ox, y + 0.5 - oy);
                // Distances 9 to 11 form the gold rim; inside it every fourth diagonal is yellow.
                if (d <= 11) c.put(x, y, d > 9 ? pal::gold : (x + y) % 4 == 0 ? pal::yellow : pal::fire);
            }
    }
}

// Writes up to three mine positions into the settings of level 1 and leaves other levels alone. It
// reads the cells and start units, so both must be filled in before the call.
void disc_place_mines(DiscLevel& L) {
    if (L.number != 1) return;
    // Cells of plain ground for both halves and a free border around them,
    // far from every start unit.
    auto open = [&](int x, int y) {
        // Stays one cell away from the map edge; this also keeps the cell index below in range.
        if (x < 1 || y < 1 || x >= L.width - 1 || y >= L.height - 1) return false;
        return L.cells[static_cast<std::size_t>(y * L.width + x)] <= 19;
    };
    auto far_from_units = [&](int x, int y) {
        // Unit positions are in pixels, 16 to a cell. A place is too near only when both distances
        // are under 8 cells: with a unit in column 10 on the same row, column 17 fails and 18
        // passes.
        for (const auto& team : L.units)
            for (const UnitRecord& u : team)
                if (std::abs(u.x / 16 - x) < 8 && std::abs(u.y / 16 - y) < 8) return false;
        return true;
    };
    // If fewer than three places fit, the remaining entries keep the values they had.
    int placed = 0;
    // The search starts a third of the way down and tries every fifth row, so areas checked on
    // different rows never overlap.
    for (int y = L.height / 3; y < L.height - 2 && placed < 3; y += 5)
        for (int x = 4; x < L.width - 4 && placed < 3; x += 3) {
            bool ok = far_from_units(x, y);
            // Checks four columns by three rows: the two cells of the mine, x and x + 1, with one
            // free cell all round.
            for (int dy = -1; dy <= 1 && ok; ++dy)
                for (int dx = -1; dx <= 2 && ok; ++dx) ok = open(x + dx, y + dy);
            if (!ok) continue;
            // The x and y values are separate arrays of 16-bit numbers, hence two bytes per mine.
            L.settings.put_i16(lsd::mine_x + 2 * placed, static_cast<std::int16_t>(x));
            L.settings.put_i16(lsd::mine_y + 2 * placed, static_cast<std::int16_t>(y));
            ++placed;
            // With the loop's own 3 this moves the next try 9 columns on, keeping mines of one row
            // apart.
            x += 6;
        }
}
