// The front end's pictures: the page of backgrounds and buttons, the creature
// buttons, the fonts, the palettes, each world's globe and level pictures, the
// end-of-level pictures and the results table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/pogdata/disc_art.h"
#include "tools/pogdata/disc_front.h"

namespace {

using namespace art;

// World colours: 160..245 of each world's palette (the rest is the front
// end's own). Five ramps of 16 shades, named by shade 8.
constexpr std::uint8_t w_sea = 168, w_land = 184, w_sky = 200, w_rock = 216, w_glow = 232;
std::uint8_t wr(std::uint8_t named, int shade) { return static_cast<std::uint8_t>(named + std::clamp(shade, -8, 7)); }

struct Rgb {
    int r, g, b;
};

// Per graphics set 1..5: sea, land, sky, rock and glow hues.
const Rgb world_hues[5][5] = {
    {{40, 90, 200}, {60, 170, 50}, {120, 180, 240}, {130, 110, 80}, {250, 220, 90}},   // meadows
    {{30, 120, 170}, {210, 170, 80}, {240, 190, 120}, {170, 110, 60}, {255, 150, 40}},  // desert
    {{50, 60, 140}, {200, 60, 40}, {90, 40, 60}, {70, 60, 60}, {255, 120, 20}},         // fire
    {{60, 140, 200}, {200, 230, 240}, {150, 200, 240}, {110, 130, 160}, {120, 240, 255}},  // ice
    {{60, 40, 120}, {110, 70, 160}, {30, 30, 70}, {90, 80, 110}, {230, 120, 240}},     // night
};

void put(Bytes& p, int i, Rgb c) {
    p[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(std::clamp(c.r, 0, 255));
    p[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(std::clamp(c.g, 0, 255));
    p[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>(std::clamp(c.b, 0, 255));
}

// The front end's palette with the world colours of a graphics set.
Bytes world_palette(int set) {
    Bytes p = disc_interface_palette();
    for (int h = 0; h < 5; ++h) {
        const Rgb c = world_hues[set - 1][h];
        for (int k = 0; k < 16; ++k) {
            auto shade = [k](int v) { return k <= 8 ? v * (k + 4) / 12 : v + (255 - v) * (k - 8) / 10; };
            put(p, 160 + 16 * h + k, {shade(c.r), shade(c.g), shade(c.b)});
        }
    }
    return p;
}

// ---------------------------------------------------------------- drawing helpers

void ellipse(Canvas& c, int cx, int cy, int rx, int ry, std::uint8_t col) {
    for (int y = -ry; y <= ry; ++y)
        for (int x = -rx; x <= rx; ++x)
            if (x * x * ry * ry + y * y * rx * rx <= rx * rx * ry * ry) c.set(cx + x, cy + y, col);
}

// A ball shaded from its top left: shade -6 at the far edge to +6 at the light.
void ball(Canvas& c, int cx, int cy, int r, std::uint8_t named) {
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            const int d2 = x * x + y * y;
            if (d2 > r * r) continue;
            const int lx = x + r / 3, ly = y + r / 3;
            const int light = 6 - 12 * (lx * lx + ly * ly) / (4 * r * r);
            c.set(cx + x, cy + y, ramp(named, std::clamp(light, -7, 7)));
        }
}

void line(Canvas& c, int x0, int y0, int x1, int y1, int thick, std::uint8_t col) {
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) {
        const int x = n ? x0 + (x1 - x0) * i / n : x0, y = n ? y0 + (y1 - y0) * i / n : y0;
        c.fill(x - thick / 2, y - thick / 2, thick, thick, col);
    }
}

// Vertical gradient over a ramp: shade `from` at the top to `to` at the bottom.
void gradient(Canvas& c, int x, int y, int w, int h, std::uint8_t named, int from, int to) {
    for (int r = 0; r < h; ++r) c.fill(x, y + r, w, 1, static_cast<std::uint8_t>(named + from + (to - from) * r / std::max(1, h - 1)));
}

void copy(Canvas& to, const Canvas& from, int x, int y) {
    for (int r = 0; r < from.height(); ++r)
        for (int q = 0; q < from.width(); ++q) to.set(x + q, y + r, from.at(q, r));
}

// A pogglet: round body, big eyes, feet and arms; `arm` -1 down, 0 out, 1 up;
// `happy` smiles, else frowns.
void pogglet(Canvas& c, int cx, int cy, int r, std::uint8_t body, int arm, bool happy) {
    const int foot = r / 2;
    ellipse(c, cx - r / 2, cy + r - 1, foot, foot / 2 + 1, ramp(body, -5));
    ellipse(c, cx + r / 2, cy + r - 1, foot, foot / 2 + 1, ramp(body, -5));
    const int ay = arm > 0 ? -r : (arm == 0 ? -r / 4 : r / 2);
    line(c, cx - r + 2, cy, cx - r - r / 2, cy + ay, std::max(2, r / 4), ramp(body, -3));
    line(c, cx + r - 2, cy, cx + r + r / 2, cy + ay, std::max(2, r / 4), ramp(body, -3));
    ball(c, cx, cy, r, body);
    const int er = std::max(2, r / 4);
    ellipse(c, cx - r / 3, cy - r / 4, er, er + 1, white);
    ellipse(c, cx + r / 3, cy - r / 4, er, er + 1, white);
    ellipse(c, cx - r / 3 + 1, cy - r / 4 + 1, er / 2, er / 2 + 1, black);
    ellipse(c, cx + r / 3 + 1, cy - r / 4 + 1, er / 2, er / 2 + 1, black);
    const int mw = r / 2, my = cy + r / 3;
    for (int x = -mw; x <= mw; ++x) {
        const int bend = (x * x * 3) / std::max(1, mw * mw);
        c.fill(cx + x, happy ? my + 3 - bend : my + bend, 1, std::max(1, r / 8), black);
    }
}

// ---------------------------------------------------------------- the page

// A chunky arrow pointing left (dir -1) or right (1) in a 72 x 80 cell.
void arrow(Canvas& c, int x, int y, int dir, std::uint8_t named) {
    for (int r = 0; r < 56; ++r) {
        const int half = r < 28 ? r : 55 - r;
        for (int q = 0; q <= half; ++q) {
            // The head: its flat back at x + 36, its point 28 pixels further on.
            const int px = dir > 0 ? x + 36 + q : x + 36 - q;
            const bool edge = q == half || r == 0 || r == 55;
            c.set(px, y + 12 + r, edge ? ramp(named, -6) : ramp(named, 3 - r / 14));
        }
    }
    const int bx = dir > 0 ? x + 8 : x + 37;
    c.fill(bx, y + 28, 28, 24, ramp(named, 1));
    c.frame(bx, y + 28, 28, 24, ramp(named, -6));
}

// The front-end pointer: a slanted arrow with a dark outline; pressed shows it
// smaller and darker.
void pointer(Canvas& c, int x, int y, bool pressed) {
    const int s = pressed ? 2 : 0;
    for (int r = 0; r < 28 - s; ++r)
        for (int q = 0; q <= r / 2 + r / 4 && q < 20; ++q) c.set(x + 6 + s + q, y + 4 + s + r, pressed ? yellow : white);
    line(c, x + 14, y + 22, x + 24, y + 32, 5, pressed ? yellow : white);
    for (int r = 0; r < 30 - s; ++r) {
        c.set(x + 5 + s, y + 4 + s + r, black);
        c.set(x + 7 + s + r / 2 + r / 4, y + 4 + s + r, black);
    }
}

void badge_completed(Canvas& c, int x, int y) {
    // A ribbon across the corner and a large tick.
    for (int i = 0; i < 144; ++i)
        for (int t = -12; t <= 12; ++t) {
            const int px = x + i, py = y + 143 - i + t;
            if (py >= y && py < y + 144) c.set(px, py, std::abs(t) > 10 ? ramp(green, -6) : ramp(green, 1));
        }
    line(c, x + 36, y + 76, x + 62, y + 104, 12, white);
    line(c, x + 62, y + 104, x + 112, y + 40, 12, white);
    c.text_centred(x + 20, y + 112, 104, 20, "DONE", yellow, 2, 2);
}

void badge_locked(Canvas& c, int x, int y) {
    // A veil of dots over the picture and a padlock.
    for (int r = 0; r < 144; ++r)
        for (int q = (r & 1); q < 144; q += 2) c.set(x + q, y + r, shadow);
    ellipse(c, x + 72, y + 58, 26, 28, ramp(yellow, -4));
    ellipse(c, x + 72, y + 58, 16, 18, 0);
    c.fill(x + 56, y + 58, 32, 4, 0);
    c.fill(x + 40, y + 62, 64, 52, ramp(yellow, -2));
    c.bevel(x + 40, y + 62, 64, 52, ramp(yellow, 0));
    ellipse(c, x + 72, y + 82, 7, 7, black);
    c.fill(x + 69, y + 84, 7, 18, black);
    c.text_centred(x + 10, y + 120, 124, 20, "LOCKED", white, 2, 2);
}

void plate(Canvas& c, int x, int y, int w, int h, std::uint8_t face) {
    c.bevel(x, y, w, h, face);
    c.frame(x + 3, y + 3, w - 6, h - 6, ramp(face, -4));
}

void button_face(Canvas& c, int x, int y, int w, int h, std::uint8_t named, const char* label, bool lit) {
    const std::uint8_t face = ramp(named, lit ? 3 : 0);
    for (int r = 0; r < h; ++r)
        for (int q = 0; q < w; ++q) {
            const int dx = std::min(q, w - 1 - q), dy = std::min(r, h - 1 - r);
            if (dx + dy < 6) continue;  // cut corners stay transparent
            c.set(x + q, y + r, dx < 3 || dy < 3 ? ramp(named, -6) : face);
        }
    c.text_centred(x, y, w, h, label, lit ? yellow : white, 2, 3);
}

Canvas page() {
    Canvas c(640, 1208);
    // Player selection (0, 0).
    gradient(c, 0, 0, 640, 480, blue, -6, 2);
    for (int i = 0; i < 40; ++i) ball(c, (i * 97) % 640, 20 + (i * 53) % 440, 3 + i % 4, blue);
    c.fill(0, 0, 640, 100, ramp(blue, -7));
    c.text_centred(0, 14, 640, 60, "CHOOSE A PLAYER", yellow, 4, 4);
    c.text_centred(0, 74, 640, 20, "CLICK A FREE SLOT AND TYPE A NAME", light, 2, 2);
    for (int s = 0; s < 6; ++s) {
        const int x = s < 3 ? 24 : 336, y = 136 + 80 * (s % 3);
        plate(c, x, y, 300, 68, ramp(violet, -3));
        c.fill(x + 10, y + 8, 280, 52, ramp(violet, -6));
    }
    c.text_centred(130, 440, 380, 30, "QUIT            DELETE            PLAY ON", light, 2, 2);
    // Level selection (0, 480).
    gradient(c, 0, 480, 640, 480, w_sky, -7, 4);
    for (int x = 0; x < 640; ++x) {
        const int hill = 400 + static_cast<int>(22 * std::sin(x / 60.0) + 12 * std::sin(x / 23.0));
        for (int y = hill; y < 480; ++y) c.set(x, 480 + y, wr(w_land, -2 - (y - hill) / 12));
    }
    c.fill(0, 480, 640, 24, ramp(brown, -6));
    c.text_centred(0, 484, 640, 20, "CHOOSE A LEVEL", yellow, 2, 2);
    ellipse(c, 320, 480 + 134, 62, 12, wr(w_rock, -5));
    plate(c, 236, 480 + 164, 168, 168, ramp(brown, -2));
    c.fill(248, 480 + 176, 144, 144, black);
    c.text_centred(144, 480 + 134, 72, 16, "WORLD", white);
    c.text_centred(424, 480 + 134, 72, 16, "WORLD", white);
    c.text_centred(144, 480 + 296, 72, 16, "LEVEL", white);
    c.text_centred(424, 480 + 296, 72, 16, "LEVEL", white);
    // Arrows, normal then lit.
    arrow(c, 0, 960, -1, green);
    arrow(c, 72, 960, 1, green);
    arrow(c, 144, 960, -1, yellow);
    arrow(c, 216, 960, 1, yellow);
    // The pointer, up and pressed.
    pointer(c, 288, 960, false);
    pointer(c, 288, 996, true);
    badge_completed(c, 352, 960);
    badge_locked(c, 496, 960);
    // The selection frame round a player slot: its border only.
    for (int t = 0; t < 6; ++t) c.frame(t, 1040 + t, 300 - 2 * t, 68 - 2 * t, t < 2 ? ramp(yellow, -5) : ramp(yellow, 2));
    button_face(c, 0, 1108, 104, 84, red, "DELETE", false);
    button_face(c, 104, 1108, 104, 84, red, "DELETE", true);
    button_face(c, 296, 1108, 86, 90, green, "YES", false);
    button_face(c, 382, 1108, 86, 90, green, "YES", true);
    button_face(c, 468, 1108, 86, 90, red, "NO", false);
    button_face(c, 554, 1108, 86, 90, red, "NO", true);
    return c;
}

// ---------------------------------------------------------------- the creature buttons

// Six 128 x 128 frames each: quit (a red pogglet waving goodbye from a door)
// from y 0, play (a green pogglet jumping) from y 768. The first 4 rows of a
// frame are the same as its neighbours' last, so a picture taken 4 rows
// lower shows a whole button too.
Canvas creatures() {
    Canvas c(128, 1536);
    for (int f = 0; f < 6; ++f) {
        const int y = f * 128;
        gradient(c, 0, y, 128, 128, brown, -6, -2);
        c.bevel(18, y + 14, 56, 90, ramp(brown, 2));
        c.fill(26, y + 22, 40, 82, black);
        const int arm = f % 3 - 1;
        pogglet(c, 78, y + 70, 22, red, arm == 0 ? 1 : arm, f % 2 == 0);
        c.text_centred(0, y + 104, 128, 22, "QUIT", white, 2, 2);
    }
    for (int f = 0; f < 6; ++f) {
        const int y = 768 + f * 128;
        gradient(c, 0, y, 128, 128, green, -6, -1);
        const int hop = f < 3 ? f * 8 : (5 - f) * 8;
        ellipse(c, 64, y + 98, 30 - hop / 2, 6, ramp(green, -8));
        pogglet(c, 64, y + 66 - hop, 26, green, f % 2 ? 1 : 0, true);
        c.text_centred(0, y + 104, 128, 22, "PLAY", yellow, 2, 2);
    }
    return c;
}

// ---------------------------------------------------------------- each world

// Land where a few waves add up: continents that turn with the globe.
bool is_land(double lon, double lat, int set) {
    const double v = std::sin(lon * 2 + set) * std::cos(lat * 3) + 0.6 * std::sin(lon * 5 - lat * 4 + set * 2) +
                     0.3 * std::cos(lat * 9 + lon * 3);
    return v > 0.35;
}

// 36 frames of 96 x 96: a globe turning by 10 degrees a frame.
Canvas globes(int set) {
    Canvas c(96, 3456);
    const double pi = 3.14159265358979;
    for (int f = 0; f < 36; ++f) {
        const int y0 = f * 96;
        for (int y = -44; y <= 44; ++y)
            for (int x = -44; x <= 44; ++x) {
                const int d2 = x * x + y * y;
                if (d2 > 44 * 44) continue;
                const double z = std::sqrt(44.0 * 44 - d2);
                const double lat = std::asin(y / 44.0);
                const double lon = std::atan2(x, z) + f * pi / 18;
                const int light = 5 - (((x + 18) * (x + 18) + (y + 18) * (y + 18)) * 12) / (4 * 44 * 44);
                const std::uint8_t col = d2 > 42 * 42 ? wr(w_sea, -7)
                                          : is_land(lon, lat, set) ? wr(w_land, light)
                                                                   : wr(w_sea, light);
                c.set(48 + x, y0 + 48 + y, col);
            }
    }
    return c;
}

// 24 pictures of 144 x 144, one per slot of the world's level order: a
// little island map seeded by the level, its number and name.
Canvas level_pictures(int world, int set, const Bytes& order, int shown_from) {
    Canvas c(144, 3456);
    for (int s = 0; s < 24; ++s) {
        const int y0 = s * 144;
        const int level = order[static_cast<std::size_t>(world * 25 + s)];
        c.fill(0, y0, 144, 144, wr(w_sea, -2));
        if (level >= 200) {
            c.text_centred(0, y0, 144, 144, "-", white, 4, 4);
            continue;
        }
        for (int y = 0; y < 112; ++y)
            for (int x = 0; x < 144; ++x) {
                const double lon = x / 23.0 + level * 0.7, lat = y / 31.0 - 1.7 + level * 0.3;
                if (is_land(lon, lat, set + level)) c.set(x, y0 + 8 + y, wr(w_land, 2 - (x + y + level) % 5));
                else if (((x + y * 3 + level) % 29) == 0) c.set(x, y0 + 8 + y, wr(w_sea, 5));
            }
        for (int t = 0; t < 3; ++t) ball(c, 20 + (level * 37 + t * 41) % 104, y0 + 24 + (level * 13 + t * 29) % 70, 4, t == 0 ? w_glow : red);
        c.fill(0, y0 + 116, 144, 28, ramp(brown, -6));
        char label[16];
        std::snprintf(label, sizeof label, level >= 120 && level < 130 ? "EXTRA %d" : "LEVEL %d", level + shown_from);
        c.text_centred(0, y0 + 116, 144, 28, label, yellow, 2, 2);
        c.frame(0, y0, 144, 144, ramp(brown, -3));
    }
    return c;
}

// ---------------------------------------------------------------- after a level

Canvas outcome_picture(int set, bool won) {
    Canvas c(640, 480);
    gradient(c, 0, 0, 640, 300, w_sky, won ? -2 : -8, won ? 6 : -4);
    if (won) {
        ball(c, 520, 80, 44, yellow);
        for (int i = 0; i < 12; ++i) {
            const double a = i * 3.14159265 / 6;
            line(c, 520 + static_cast<int>(56 * std::cos(a)), 80 + static_cast<int>(56 * std::sin(a)),
                 520 + static_cast<int>(76 * std::cos(a)), 80 + static_cast<int>(76 * std::sin(a)), 4, yellow);
        }
    } else {
        for (int i = 0; i < 160; ++i) {
            const int x = (i * 151) % 640, y = (i * 83) % 300;
            line(c, x, y, x - 6, y + 18, 1, wr(w_sky, 2));
        }
        ellipse(c, 200, 60, 120, 36, shadow);
        ellipse(c, 420, 90, 140, 40, dark);
    }
    for (int x = 0; x < 640; ++x) {
        const int hill = 250 + static_cast<int>(30 * std::sin(x / 70.0 + set) + 14 * std::sin(x / 19.0));
        for (int y = hill; y < 360; ++y) c.set(x, y, wr(w_land, (won ? 1 : -4) - (y - hill) / 20));
    }
    c.fill(0, 360, 640, 120, ramp(brown, -7));
    c.frame(0, 360, 640, 120, ramp(brown, -4));
    if (won) {
        for (int i = 0; i < 5; ++i) pogglet(c, 110 + i * 105, 262 - (i % 2) * 18, 26, i % 2 ? green : cyan, 1, true);
        c.fill(170, 30, 300, 60, ramp(red, -2));
        c.frame(170, 30, 300, 60, ramp(yellow, 0));
        c.text_centred(170, 30, 300, 60, "VICTORY", yellow, 4, 4);
    } else {
        line(c, 300, 250, 360, 190, 4, ramp(brown, -2));
        c.fill(350, 196, 46, 26, dark);
        for (int i = 0; i < 3; ++i) pogglet(c, 160 + i * 160, 300, 22, brown, -1, false);
        c.text_centred(170, 30, 300, 60, "DEFEAT", light, 4, 4);
    }
    return c;
}

// The results table: the top 640 x 480 with the grid, below it the portraits
// (lost from x 0, survived from x 256, 64 each) and four column headings
// (88 x 16 at x 512).
Canvas results_picture() {
    Canvas c(640, 544);
    gradient(c, 0, 0, 640, 480, violet, -7, -3);
    c.text_centred(0, 30, 640, 60, "RESULTS", yellow, 4, 4);
    c.text_centred(136, 104, 480, 20, "POGGLETS LOST TO EACH PLAYER", light, 2, 2);
    for (int r = 0; r < 4; ++r) {
        plate(c, 24, 168 + 72 * r, 600, 80, ramp(violet, -1));
        c.fill(32, 176 + 72 * r, 64, 64, black);
        for (int col = 0; col < 4; ++col) c.fill(136 + 128 * col, 184 + 72 * r, 88, 48, ramp(violet, -5));
    }
    static const std::uint8_t team[4] = {red, blue, green, yellow};
    for (int p = 0; p < 4; ++p) {
        Canvas lost(64, 64), won(64, 64);
        lost.fill(0, 0, 64, 64, dark);
        pogglet(lost, 32, 30, 18, brown, -1, false);
        won.fill(0, 0, 64, 64, ramp(team[p], -5));
        pogglet(won, 32, 30, 18, team[p], 1, true);
        copy(c, lost, 64 * p, 480);
        copy(c, won, 256 + 64 * p, 480);
        c.fill(512, 480 + 16 * p, 88, 16, ramp(team[p], -3));
        char name[12];
        std::snprintf(name, sizeof name, "PLAYER %d", p + 1);
        c.text_centred(512, 480 + 16 * p, 88, 16, name, white);
    }
    return c;
}

}  // namespace

void disc_write_front_art(const Disc& disc) {
    disc.write("FRNTPAGE", page().pixels());
    disc.write("FRNTPOGG", creatures().pixels());
    // The fonts: the front end's, the end-of-level pictures' and the results
    // table's, each in the glyph layout of FSIZE640.
    disc.write("FRNTFONT", art_make_font(640, 160, 4, 4, yellow, ramp(brown, -6)).image.pixels());
    disc.write("WINLOSFT", art_make_font(640, 160, 4, 4, white, black).image.pixels());
    disc.write("BACKFONT", art_make_font(640, 160, 4, 4, light, ramp(violet, -7)).image.pixels());
    disc.write("FENDP", disc_interface_palette());

    const Bytes order = disc_net_level_order();
    static const int sets[5] = {1, 2, 5, 3, 4};
    for (int w = 0; w < 5; ++w) {
        const int set = sets[w];
        char name[16];
        std::snprintf(name, sizeof name, "LV%dFENDP", set);
        disc.write(name, world_palette(set));
        std::snprintf(name, sizeof name, "LV%dGLOBS", set);
        disc.write(name, globes(set).pixels());
        std::snprintf(name, sizeof name, "LV%dNETMP", set);
        disc.write(name, disc_level_pictures(w, set, order));
    }
    for (int set = 1; set <= 5; ++set) {
        for (const bool won : {true, false}) {
            char name[16];
            std::snprintf(name, sizeof name, "LEV%d%s", set, won ? "WIN" : "LOS");
            disc.write(name, outcome_picture(set, won).pixels());
            std::snprintf(name, sizeof name, "LEV%d%sP", set, won ? "WIN" : "LOS");
            disc.write(name, world_palette(set));
        }
    }
    disc.write("BACKEND", results_picture().pixels());
    disc.write("BACKENDP", disc_interface_palette());
}

Bytes disc_level_pictures(int world, int set, const Bytes& order, int shown_from) {
    return level_pictures(world, set, order, shown_from).pixels();
}
