// The pictures the programs carry: the splash picture shown while the game
// starts, and the program icon.
#include <array>
#include <cmath>
#include <cstring>

#include "platform/dib.h"
#include "tools/pogdata/disc.h"

namespace {

// Colours of the pictures.
constexpr std::uint8_t c_black = 0, c_sky = 1 /* 1..48 */, c_hill = 64 /* 64..79 */, c_white = 96,
                       c_yellow = 97, c_red = 98, c_dark = 99, c_eye = 100, c_blue = 101, c_green = 102,
                       c_shadow = 103;

// Clearing first leaves c_black, and the gaps between the ramps, black. Entries are stored red,
// green, blue.
void set_palette(Dib& d) {
    std::memset(d.palette, 0, sizeof d.palette);
    for (int i = 0; i < 48; ++i) {  // dawn sky: deep blue to pale gold
        d.palette[c_sky + i][0] = static_cast<std::uint8_t>(40 + i * 4);
        d.palette[c_sky + i][1] = static_cast<std::uint8_t>(60 + i * 3);
        d.palette[c_sky + i][2] = static_cast<std::uint8_t>(150 + i / 2);
    }
    for (int i = 0; i < 16; ++i) {  // hills
        d.palette[c_hill + i][0] = static_cast<std::uint8_t>(30 + i * 3);
        d.palette[c_hill + i][1] = static_cast<std::uint8_t>(110 + i * 6);
        d.palette[c_hill + i][2] = static_cast<std::uint8_t>(30 + i * 2);
    }
    // Listed in index order from c_white to c_shadow, because the loop below copies them to
    // consecutive entries. Reordering either side alone swaps colours.
    const std::array<std::array<std::uint8_t, 3>, 8> named = {{{255, 255, 255},
                                                               {250, 210, 40},
                                                               {215, 50, 40},
                                                               {40, 25, 30},
                                                               {20, 20, 20},
                                                               {60, 110, 230},
                                                               {70, 190, 80},
                                                               {20, 60, 20}}};
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) d.palette[c_white + i][k] = named[i][k];
}

// Drops points outside the picture, so shapes may overhang its edges. Without the x test a point
// past the right edge would land on the next row. The pixels must be allocated before the first
// call.
void put(Dib& d, int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < d.width && y < d.height)
        d.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(d.width) + static_cast<std::size_t>(x)] = c;
}

// Fills a circle 2r + 1 pixels across; a radius of 0 still sets one pixel.
void disc(Dib& d, int cx, int cy, int r, std::uint8_t c) {
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r) put(d, cx + x, cy + y, c);
}

// A round pogglet with feet and eyes looking up at the title.
void pogglet(Dib& d, int cx, int cy, int r, std::uint8_t body) {
    // Painted back to front: shadow, feet, rim, body, eyes. Moving a step changes what covers
    // what.
    disc(d, cx + r / 3, cy + r + 2, r, c_shadow);
    disc(d, cx - r / 2, cy + r, r / 3, c_dark);
    disc(d, cx + r / 2, cy + r, r / 3, c_dark);
    // One pixel larger than the body drawn next, so a thin dark rim remains; together they hide
    // the upper part of the feet.
    disc(d, cx, cy, r + 1, c_dark);
    disc(d, cx, cy, r, body);
    disc(d, cx - r / 3, cy - r / 4, r / 4, c_white);
    disc(d, cx + r / 3, cy - r / 4, r / 4, c_white);
    // The pupil's centre uses r / 3 where the white uses r / 4, which lifts it. For r = 22 that is
    // 7 rows against 5. The added 1 keeps pupils visible at small radii.
    disc(d, cx - r / 3, cy - r / 3, r / 8 + 1, c_eye);
    disc(d, cx + r / 3, cy - r / 3, r / 8 + 1, c_eye);
}

// Letters of the title, 5 x 7.
constexpr const char* letter_order = "POGLETS";
// Indexed by a letter's position in letter_order, so both must keep the same order and length.
constexpr std::array<std::array<const char*, 7>, 7> letters = {{
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},  // P
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},  // O
    {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."},  // G
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"},  // L
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"},  // E
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},  // T
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},  // S
}};

void title(Dib& d, const char* text, int x0, int y0, int scale) {
    // Five columns and a blank one make the step, 48 pixels at scale 8. It is taken in the loop
    // header, so a character without a letter still leaves a gap.
    for (const char* p = text; *p; ++p, x0 += 6 * scale) {
        const char* at = std::strchr(letter_order, *p);
        if (!at) continue;
        const auto& l = letters[static_cast<std::size_t>(at - letter_order)];
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (l[row][col] != '#') continue;
                for (int yy = 0; yy < scale; ++yy)
                    for (int xx = 0; xx < scale; ++xx) {
                        // The shadow falls down and to the right, on places the loops have yet to
                        // reach, so yellow painted later covers it wherever the letter continues.
                        put(d, x0 + col * scale + xx + 3, y0 + row * scale + yy + 3, c_dark);
                        put(d, x0 + col * scale + xx, y0 + row * scale + yy, c_yellow);
                    }
            }
    }
}

Dib splash_picture() {
    Dib d;
    d.width = 480;
    d.height = 300;
    set_palette(d);
    d.pixels.assign(480 * 300, c_black);
    // Sky fills the whole picture, since the crest varies and is drawn over it afterwards. The
    // colour moves one step about every four rows, and the clamp stops it leaving the ramp below
    // row 199.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 480; ++x) put(d, x, y, static_cast<std::uint8_t>(c_sky + std::min(47, y * 48 / 200)));
    // Rolling hills.
    for (int x = 0; x < 480; ++x) {
        // At x = 0 this gives 200 + 7 = 207.
        const int top = 200 + static_cast<int>(18 * std::sin(x / 53.0) + 9 * std::sin(x / 17.0 + 1.0));
        // Shade deepens every four rows, and alternate 7 x 5 blocks are one step further on, for
        // texture. At x = 0, row 227, that is 20 / 4 + 1 = 6; the clamp holds the last hill
        // colour.
        for (int y = top; y < 300; ++y)
            put(d, x, y, static_cast<std::uint8_t>(c_hill + std::min(15, (y - top) / 4 + ((x / 7 + y / 5) & 1))));
    }
    title(d, "POGGLETS", 48, 40, 8);
    const std::uint8_t bodies[4] = {c_red, c_blue, c_green, c_yellow};
    // Centres are 100 pixels apart, with every second pogglet 14 rows lower.
    for (int i = 0; i < 4; ++i) pogglet(d, 90 + i * 100, 220 + (i % 2) * 14, 22, bodies[i]);
    return d;
}

Dib icon_picture() {
    Dib d;
    d.width = 32;
    d.height = 32;
    set_palette(d);
    d.pixels.assign(32 * 32, c_black);
    // The shadow reaches row 37 of a 32-row icon; put cuts off the rest.
    pogglet(d, 15, 13, 11, c_red);
    return d;
}

Bytes encode(const Dib& d) {
    ByteWriter w;
    dib_write(w, d);
    return w.take();
}

}  // namespace

void disc_write_shell(const Disc& disc) {
    disc.add_resource("BITMAP", "SPLASH", encode(splash_picture()));
    disc.add_resource("ICON", "APPLICON", encode(icon_picture()));
}
