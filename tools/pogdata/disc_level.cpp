// Levels of the free data disc.
#include "tools/pogdata/disc_features.h"
#include "tools/pogdata/disc_level.h"
#include "tools/pogdata/disc_colours.h"
#include "tools/pogdata/disc_hand.h"
#include "tools/pogdata/disc_hand_drops.h"
#include "tools/pogdata/disc_markers.h"
#include "tools/pogdata/disc_meeting.h"
#include "tools/pogdata/disc_minimap.h"
#include "tools/pogdata/disc_objects.h"
#include "tools/pogdata/disc_panel.h"
#include "tools/pogdata/disc_units.h"
#include "tools/pogdata/disc_terrain.h"
#include "tools/pogdata/disc_buildings.h"
#include "tools/pogdata/disc_things.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// ------------------------------------------------------------------ small helpers

// A deterministic generator for the art and the maps (not the game's).
struct DiscRng {
    // The whole state is this one word, so equal seeds give equal sequences and the disc comes out
    // the same on each build.
    std::uint32_t state;
    std::uint32_t next() {
        // Unsigned arithmetic wraps at 32 bits, which is the modulus of this linear congruential
        // step. The low eight bits are dropped because they repeat with short periods; 24 bits
        // remain.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Gives 0 to n - 1. For n of zero or less it returns 0 and leaves the state alone, so such a
    // call does not shift the later draws.
    int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<std::uint32_t>(n)) : 0; }
};

// Fills a fixed-size name field. A name of N characters or more is cut to N - 1 so that the
// terminator fits.
template <std::size_t N>
void set_name(std::array<char, N>& field, const std::string& s) {
    // Clears the bytes after the terminator too, so the written files hold no leftovers.
    field.fill(0);
    std::snprintf(field.data(), N, "%s", s.c_str());
}

// f must contain exactly one int conversion. The result is cut at 31 characters; "MAP%03d" with 7
// gives MAP007.
std::string fmt(const char* f, int a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

// ------------------------------------------------------------------ palette

// Colour indices of the art. 0..9 and 246..255 are kept by the system; the
// art uses 10..95 so that its shaded half (128 + index) exists.
namespace col {
// The ramps must not run into each other or into the light indices of set_lights(). Sand takes 18
// to 25 and water 30 to 37, which leaves 26 to 29 for the lights of sets 1 to 4; set 5 uses the
// gaps at 42, 65, 75 and 80.
constexpr int sand = 18;     // 8 shades
constexpr int water = 30;    // 8 shades
constexpr int rock = 43;     // 8 shades
// Indexed as wall + type, so building types must stay in 0 to 9; an eleventh type would take index
// 61.
constexpr int wall = 51;     // 10, one per building type
constexpr int dark = 66;     // 8 shades of soot and shadow
constexpr int device = 76;   // 4
constexpr int skin = 81;     // 4
constexpr int roof = 85;     // 4
constexpr int white = 89;
constexpr int black = 90;
constexpr int path = 91;     // 4
}  // namespace col

// Plain ints, so mixing and dimming can work without overflow; disc_palette() clamps to bytes at
// the end.
struct Rgb {
    int r, g, b;
};

// Integer blend that gives a at num 0 and exactly b at num equal to den; den must not be zero. Red
// from 40 to 110 at 3 of 7 is 40 + 70 * 3 / 7 = 70.
Rgb mix(Rgb a, Rgb b, int num, int den) {
    return {a.r + (b.r - a.r) * num / den, a.g + (b.g - a.g) * num / den, a.b + (b.b - a.b) * num / den};
}

struct SetLook {
    Rgb ground_lo, ground_hi, sand_lo, sand_hi, water_lo, water_hi, rock_lo, rock_hi;
};

// Sets count from 1 and wrap after five, so g = 6 gives the first look again. g must be at least
// 1, since the remainder of a negative number would index before the array.
const SetLook& set_look(int g) {
    static const SetLook looks[5] = {
        // 1: meadows
        {{40, 110, 30}, {110, 180, 60}, {170, 150, 90}, {235, 215, 150}, {20, 50, 140}, {70, 130, 220},
         {80, 70, 60}, {170, 160, 140}},
        // 2: snow fields
        {{170, 175, 185}, {245, 245, 250}, {130, 125, 120}, {190, 185, 175}, {20, 40, 90}, {60, 100, 160},
         {60, 60, 70}, {130, 130, 145}},
        // 3: desert
        {{190, 140, 70}, {240, 200, 120}, {220, 190, 120}, {250, 235, 180}, {20, 90, 120}, {60, 170, 190},
         {120, 70, 40}, {200, 130, 80}},
        // 4: volcanic
        {{60, 45, 40}, {120, 95, 80}, {90, 80, 75}, {150, 140, 130}, {150, 30, 0}, {250, 140, 20},
         {30, 25, 25}, {90, 80, 80}},
        // 5: crystal
        {{70, 40, 110}, {150, 110, 190}, {120, 150, 160}, {190, 220, 225}, {10, 80, 80}, {40, 190, 170},
         {50, 50, 90}, {130, 140, 200}},
    };
    return looks[(g - 1) % 5];
}

// Day and night colours of the lights of each set: {index, day RGB, night RGB}.
struct Light {
    int index;
    Rgb day, night;
};
// Holds four lights per set, a count window_colour() relies on. The returned reference stays valid
// because the table is static.
const std::vector<Light>& set_lights(int g) {
    static const std::vector<Light> lights[5] = {
        {{26, {177, 177, 220}, {241, 241, 53}}, {27, {82, 82, 133}, {146, 146, 33}},
         {28, {246, 146, 33}, {212, 113, 26}}, {29, {0, 0, 0}, {241, 241, 54}}},
        {{26, {35, 35, 35}, {225, 220, 0}}, {27, {56, 49, 49}, {179, 177, 0}}, {28, {77, 77, 77}, {143, 141, 0}},
         {29, {113, 113, 113}, {120, 115, 0}}},
        {{26, {0, 0, 0}, {243, 243, 49}}, {27, {82, 18, 0}, {207, 207, 41}}, {28, {174, 64, 0}, {172, 172, 33}},
         {29, {210, 120, 36}, {143, 143, 23}}},
        {{26, {13, 13, 13}, {255, 33, 0}}, {27, {46, 46, 46}, {212, 23, 0}}, {28, {61, 61, 61}, {164, 13, 0}},
         {29, {77, 77, 77}, {120, 8, 0}}},
        {{42, {0, 0, 0}, {239, 199, 55}}, {65, {23, 23, 23}, {135, 123, 31}}, {75, {255, 0, 0}, {255, 0, 0}},
         {80, {255, 239, 67}, {255, 239, 67}}},
    };
    return lights[(g - 1) % 5];
}

// Window colours (the lights) of a set's buildings.
int window_colour(int g, int i) { return set_lights(g)[static_cast<std::size_t>(i) % 4].index; }

// Builds the colours in layers: ramps first, then the lights over them, then the night dimming.
// The shaded half comes last because it takes four fifths of the finished colours, so at night it
// follows the dimmed ones.
std::array<Rgb, 256> palette_colours(int g, bool night) {
    const SetLook& L = set_look(g);
    std::array<Rgb, 256> p{};
    // System colours: black, white and greys at both ends.
    for (int i = 0; i < 10; ++i) p[i] = {i * 28, i * 28, i * 28};
    for (int i = 246; i < 256; ++i) p[i] = {(i - 246) * 28, (i - 246) * 28, (i - 246) * 28};
    // The grey formula reaches only 9 * 28 = 252 here, so full white is set by hand.
    p[255] = {255, 255, 255};
    // Dividing by 7 makes shade 0 the exact low colour and shade 7 the exact high colour of each
    // ramp.
    for (int i = 0; i < 8; ++i) {
        p[disc_ground(i)] = mix(L.ground_lo, L.ground_hi, i, 7);
        p[col::sand + i] = mix(L.sand_lo, L.sand_hi, i, 7);
        p[col::water + i] = mix(L.water_lo, L.water_hi, i, 7);
        p[col::rock + i] = mix(L.rock_lo, L.rock_hi, i, 7);
        p[col::dark + i] = {10 + i * 12, 8 + i * 10, 6 + i * 9};
    }
    const Rgb walls[10] = {{200, 170, 120}, {190, 90, 60},  {120, 150, 200}, {150, 190, 110}, {210, 200, 90},
                           {170, 120, 200}, {220, 130, 160}, {110, 200, 190}, {230, 230, 230}, {240, 160, 40}};
    for (int i = 0; i < 10; ++i) p[col::wall + i] = walls[i];
    const Rgb devices[4] = {{200, 40, 200}, {250, 120, 0}, {40, 220, 220}, {250, 250, 120}};
    for (int i = 0; i < 4; ++i) p[col::device + i] = devices[i];
    const Rgb skins[4] = {{250, 200, 160}, {220, 160, 120}, {170, 110, 80}, {110, 70, 50}};
    for (int i = 0; i < 4; ++i) p[col::skin + i] = skins[i];
    const Rgb roofs[4] = {{150, 50, 40}, {110, 35, 30}, {90, 60, 40}, {60, 40, 30}};
    for (int i = 0; i < 4; ++i) p[col::roof + i] = roofs[i];
    p[col::white] = {250, 250, 250};
    p[col::black] = {12, 12, 12};
    for (int i = 0; i < 4; ++i) p[col::path + i] = mix(L.rock_hi, L.sand_hi, i, 3);
    // Written after the ramps so that a light keeps its own colour. Tiles store just the index,
    // and windows light up at night by swapping the palette rather than the tiles.
    for (const Light& l : set_lights(g)) p[l.index] = night ? l.night : l.day;
    if (night)
        for (int i = 10; i < 96; ++i) {
            // Lights are found by index because those of set 5 are scattered. They were already
            // given their night colour and must not be dimmed again.
            bool light = false;
            for (const Light& l : set_lights(g)) light = light || l.index == i;
            // Blue loses less and gains 20, which tints the night: 100, 100, 100 becomes 40, 40,
            // 80.
            if (!light) p[i] = {p[i].r * 2 / 5, p[i].g * 2 / 5, p[i].b * 3 / 5 + 20};
        }
    // The shaded half as the game builds it.
    for (int i = 10; i < 96; ++i) p[128 + i] = {p[i].r * 4 / 5, p[i].g * 4 / 5, p[i].b * 4 / 5};
    return p;
}

// ------------------------------------------------------------------ tile sheet

constexpr int tile_px = 16;

struct TileCanvas {
    // Borrowed, not owned: the sheet must outlive the canvas and already have its full size.
    Bytes* sheet;
    int code;
    // Writes one pixel of this tile and drops coordinates outside it, so a painter that overshoots
    // cannot spill into the next tile. Tiles lie one after another, 256 bytes each: tile 3 at x 5,
    // y 2 is byte 768 + 32 + 5 = 805.
    void put(int x, int y, int c) {
        if (x < 0 || y < 0 || x >= tile_px || y >= tile_px) return;
        (*sheet)[static_cast<std::size_t>(code * tile_px * tile_px + y * tile_px + x)] = static_cast<std::uint8_t>(c);
    }
    // The right and lower bounds are exclusive, and an empty or reversed range paints nothing.
    void fill(int x0, int y0, int x1, int y1, int c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) put(x, y, c);
    }
};

// Speckled ground of one of the eight shades around base.
void paint_ground(TileCanvas& t, DiscRng& rng, int base, int spread) {
    for (int y = 0; y < tile_px; ++y)
        for (int x = 0; x < tile_px; ++x) {
            // Centres the random spread on base: base 4 with spread 3 gives shades 3 to 5.
            int shade = base + rng.below(spread) - spread / 2;
            t.put(x, y, disc_ground(std::clamp(shade, 0, 7)));
        }
}

// The normalised shore masks in the game's order, plus the straight edges
// again.
std::vector<int> shore_list() {
    // Reduces the 255 non-empty neighbour masks to 46 distinct ones, then adds eight repeats. The
    // resulting 54 entries exactly fill tile codes 40 to 93 in disc_tile_sheet(), which indexes
    // this list by code - 40.
    std::vector<int> list;
    for (int m = 1; m < 256; ++m) {
        // A side bit brings in the two corners next to it, since water along a whole side covers
        // them anyway. Mask 2 becomes 2 + 1 + 4 = 7, the same as masks 3 and 6.
        int n = m;
        if (m & 0x40) n |= 0x20 | 0x80;
        if (m & 0x08) n |= 0x01 | 0x20;
        if (m & 0x02) n |= 0x01 | 0x04;
        if (m & 0x10) n |= 0x04 | 0x80;
        if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
    }
    // The search does not find the masks in order: m = 2 adds 7 before m = 4 adds 4. Position
    // decides the tile code, so the list has to be sorted.
    std::sort(list.begin(), list.end());
    // The four masks of a single straight side, each added twice after the sorted part.
    for (int e : {7, 224, 148, 41}) {
        list.push_back(e);
        list.push_back(e);
    }
    return list;
}

// Shore: the mask bits say where the cell lies from the water, so the water
// is on the opposite side.
void paint_shore(TileCanvas& t, DiscRng& rng, int mask) {
    paint_ground(t, rng, 4, 3);
    // Tells whether a pixel is water. Both limits give a band five pixels deep: rows 0 to 4 at one
    // end and 11 to 15 at the other.
    auto water_at = [&](int x, int y) {
        const int b = 11;  // band edge
        const int a = 4;
        bool w = false;
        if (mask & 0x02) w = w || y >= b;  // north of water: water below
        if (mask & 0x40) w = w || y <= a;
        if (mask & 0x08) w = w || x >= b;
        if (mask & 0x10) w = w || x <= a;
        // Corner bits add a five by five square. They show where the neighbouring sides are dry;
        // beside a wet side the square already lies inside that side's band.
        if (mask & 0x01) w = w || (x >= b && y >= b);
        if (mask & 0x04) w = w || (x <= a && y >= b);
        if (mask & 0x20) w = w || (x >= b && y <= a);
        if (mask & 0x80) w = w || (x <= a && y <= a);
        return w;
    };
    for (int y = 0; y < tile_px; ++y)
        for (int x = 0; x < tile_px; ++x) {
            if (water_at(x, y)) {
                t.put(x, y, col::water + 2 + ((x + y) % 3 == 0));
                // Skips the sand test, which would otherwise paint the beach over the water.
                continue;
            }
            // Looks for water within three steps, counted as horizontal plus vertical distance and
            // inside this tile, and so draws a sand strip along the waterline.
            bool near = false;
            for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx)
                    if (std::abs(dx) + std::abs(dy) <= 3 && x + dx >= 0 && x + dx < 16 && y + dy >= 0 && y + dy < 16 &&
                        water_at(x + dx, y + dy))
                        near = true;
            if (near) t.put(x, y, col::sand + 4 + rng.below(3));
        }
}

// Takes no random numbers, so the frames differ by phase alone. A phase step moves the crests by
// three pixels, and because x and 2 * y both repeat over 16 pixels, the waves join up between
// neighbouring tiles of the same phase.
void paint_water(TileCanvas& t, int phase) {
    for (int y = 0; y < tile_px; ++y)
        for (int x = 0; x < tile_px; ++x) {
            const int wave = ((x + 2 * y + phase * 3) % 16) < 2 ? 3 : 0;
            // The largest sum is 1 + 3 + 1 = 5, which stays inside the eight water shades.
            t.put(x, y, col::water + 1 + wave + ((x * 7 + y * 3 + phase) % 11 == 0 ? 1 : 0));
        }
}

void paint_rock(TileCanvas& t, DiscRng& rng, int variant) {
    for (int y = 0; y < tile_px; ++y)
        for (int x = 0; x < tile_px; ++x) {
            // Lights the top three rows and darkens the bottom four, giving the block some relief.
            int shade = 3 + rng.below(3) - (y > 11 ? 2 : 0) + (y < 3 ? 1 : 0);
            // Can bring the shade down to 3 - 2 - 2 = -1, so the clamp below is needed to stay out
            // of the colours before the rock ramp.
            if ((x + y + variant) % 7 == 0) shade -= 2;
            t.put(x, y, col::rock + std::clamp(shade, 0, 7));
        }
    for (int x = 0; x < 16; ++x) t.put(x, 15, col::dark + 1);
}

// A building cell: walls in the type's colour, a roof on the top row, windows
// lit at night, cracks and soot when damaged; the outline follows the
// footprint's edges.
void paint_building(TileCanvas& t, DiscRng& rng, int g, int type, int dx, int dy, bool damaged) {
    // The footprint in cells; dx and dy say which cell of it this tile shows, so edges, roof and
    // door land on the right tiles.
    const int w = building_type_width[type];
    const int h = building_type_height[type];
    const int wall = col::wall + type;
    for (int y = 0; y < tile_px; ++y)
        for (int x = 0; x < tile_px; ++x) {
            int c = wall;
            if (dy == 0 && y < 8) c = col::roof + ((x + y) % 4 == 0 ? 1 : 0);
            // Comes after the general roof rule because row 7 meets that one too and must end as
            // the darker eave.
            if (dy == 0 && y == 7) c = col::roof + 3;
            t.put(x, y, c);
        }
    // Windows, a door in the middle of the bottom row.
    if (!(dy == 0)) {
        // Windows go on the cells below the top row, in a light index chosen by type, so the
        // palette swap lights them.
        const int lit = window_colour(g, type);
        t.fill(3, 4, 7, 8, lit);
        t.fill(9, 4, 13, 8, lit);
        // A black line over the top row of each window, so it has to follow the fills above.
        t.fill(3, 4, 7, 5, col::black);
        t.fill(9, 4, 13, 5, col::black);
    }
    // Drawn after the windows, whose lower parts it covers. w / 2 rounds down: width 3 puts the
    // door in cell 1, width 2 also in cell 1.
    if (dy == h - 1 && dx == w / 2) t.fill(4, 6, 12, 16, col::dark + 1);
    // The type as pips on the top-left cell's roof: type + 1 dots.
    if (dx == 0 && dy == 0)
        for (int i = 0; i <= type; ++i) t.put(2 + (i % 5) * 3, 2 + (i / 5) * 3, col::white);
    // Outline of the footprint.
    for (int i = 0; i < 16; ++i) {
        // Lines are drawn just on the footprint's outer edges, so the tiles of one building join
        // without seams.
        if (dx == 0) t.put(0, i, col::black);
        if (dx == w - 1) t.put(15, i, col::black);
        if (dy == 0) t.put(i, 0, col::black);
        if (dy == h - 1) t.put(i, 15, col::black);
    }
    // Damage goes on last so that soot and cracks also break up the roof, windows and outline.
    if (damaged) {
        for (int i = 0; i < 40; ++i) t.put(rng.below(16), rng.below(16), col::dark + rng.below(3));
        // Steps of 5 modulo 16 visit each row once, giving a scattered crack; dx * 3 shifts it
        // from cell to cell.
        for (int i = 0; i < 16; ++i) t.put(i, (i * 5 + dx * 3) % 16, col::black);
    }
}

// The code's remainder by 4 picks the shape and the next base-4 digit the colour, so the look
// repeats every 16 codes. Code 186 gives shape 2, the plus, and colour 46 % 4 = 2.
void paint_feature(TileCanvas& t, int code) {
    // Devices: a dark plate with a coloured mark; the mark's shape varies.
    t.fill(0, 0, 16, 16, disc_ground(3));
    t.fill(2, 2, 14, 14, col::dark + 2);
    const int c = col::device + (code / 4) % 4;
    switch (code % 4) {
        case 0: t.fill(5, 5, 11, 11, c); break;
        case 1:
            for (int i = 3; i < 13; ++i) {
                t.put(i, i, c);
                t.put(15 - i, i, c);
            }
            break;
        case 2: t.fill(4, 7, 12, 9, c), t.fill(7, 4, 9, 12, c); break;
        // A filled circle of radius 4 around pixel 8, 8.
        default:
            for (int i = 0; i < 16; ++i)
                for (int j = 0; j < 16; ++j)
                    if ((i - 8) * (i - 8) + (j - 8) * (j - 8) <= 16) t.put(i, j, c);
    }
}

void paint_structure(TileCanvas& t, DiscRng& rng, int code) {
    // A checker of four-pixel squares whose phase flips with the code. With the random step, the
    // colours stay within rock + 4 to rock + 6.
    for (int y = 0; y < tile_px; ++y)
        for (int x = 0; x < tile_px; ++x) t.put(x, y, col::rock + 5 + ((x / 4 + y / 4 + code) % 2) - rng.below(2));
    for (int i = 0; i < 16; ++i) {
        t.put(i, 0, col::black);
        t.put(i, 8, col::rock + 1);
    }
    t.fill(6, 10, 10, 16, col::dark);
}

void paint_path(TileCanvas& t, DiscRng& rng, int code) {
    // Every fifth diagonal takes the first path shade and the rest a random one of the other
    // three; the code shifts the stripes.
    for (int y = 0; y < tile_px; ++y)
        for (int x = 0; x < tile_px; ++x) t.put(x, y, col::path + ((x + y + code) % 5 == 0 ? 0 : 1 + rng.below(3)));
}

}  // namespace

// Paints the tiles of one graphics set in code order. One generator serves the whole sheet, so
// changing how many numbers a painter draws alters the grain of the random tiles after it.
Bytes disc_tile_sheet(int g) {
    Bytes sheet(static_cast<std::size_t>(level_tile_count) * tile_px * tile_px, 0);
    DiscRng rng{static_cast<std::uint32_t>(0x5EED0000u + g)};
    const std::vector<int> shores = shore_list();
    // Building tiles by code, first one wins.
    std::vector<int> building_of(level_tile_count, -1);
    for (int type = 0; type < building_type_count; ++type)
        for (int damaged = 0; damaged < 2; ++damaged)
            for (int dy = 0; dy < building_type_height[type]; ++dy)
                for (int dx = 0; dx < building_type_width[type]; ++dx) {
                    const int first = damaged ? building_type_first_damaged_tile[type] : building_type_first_tile[type];
                    // Building pictures are laid out on a grid 20 codes wide, so the cell below is
                    // 20 codes further on. The map writes its building codes by the same rule.
                    const int code = first + dx + 20 * dy;
                    // Packs the cell into one int: type in bits 0 to 3, damaged in bit 4, dx in
                    // bits 5 to 8, dy from bit 9. Type 3, damaged, dx 2, dy 1 is 3 + 16 + 64 + 512
                    // = 595. Each part must stay below 16 to be unpacked correctly.
                    if (code < level_tile_count && building_of[code] < 0)
                        building_of[code] = type | (damaged << 4) | (dx << 5) | (dy << 9);
                }
    for (int code = 0; code < level_tile_count; ++code) {
        TileCanvas t{&sheet, code};
        if (code < 40) {
            paint_ground(t, rng, 3 + (code % 3) - 1, 3);
        } else if (code < 94) {
            paint_shore(t, rng, shores[static_cast<std::size_t>(code - 40)]);
        } else if (code < 103) {
            paint_ground(t, rng, 2, 3);  // stony ground
            for (int i = 0; i < 6; ++i) t.fill(rng.below(13), rng.below(13), 0, 0, 0);
            // Five stones, three by two pixels; the start is at most 12, so they stay inside the
            // tile.
            for (int i = 0; i < 5; ++i) {
                const int x = rng.below(13), y = rng.below(13);
                t.fill(x, y, x + 3, y + 2, col::rock + 4 + rng.below(3));
            }
        } else if (code < 120) {
            paint_ground(t, rng, 5, 3);
        } else if (code < 180) {
            paint_path(t, rng, code);
        } else if (code < 340) {
            paint_feature(t, code);
        } else if (code < 360) {
            paint_water(t, code - 340);
        } else if (code < 940) {
            // Codes in the building range that no footprint claims hold -1 and get a plain dark
            // tile.
            const int b = building_of[code];
            if (b >= 0)
                paint_building(t, rng, g, b & 15, (b >> 5) & 15, (b >> 9) & 15, (b >> 4) & 1);
            else
                t.fill(0, 0, 16, 16, col::dark + 3);
        } else if (code < 1120) {
            paint_structure(t, rng, code);
        } else {
            paint_rock(t, rng, code);
        }
    }
    // These passes must follow the loop, which fills every tile from edge to edge and would cover
    // their work.
    disc_paint_building_tiles(sheet, g);
    disc_paint_feature_tiles(sheet, g);
    return sheet;
}

// Turns the colours into three bytes per index, 768 in all, before the passes below receive the
// table.
Bytes disc_palette(int g, bool night) {
    const auto p = palette_colours(g, night);
    Bytes out;
    for (const Rgb& c : p) {
        out.push_back(static_cast<std::uint8_t>(std::clamp(c.r, 0, 255)));
        out.push_back(static_cast<std::uint8_t>(std::clamp(c.g, 0, 255)));
        out.push_back(static_cast<std::uint8_t>(std::clamp(c.b, 0, 255)));
    }
    disc_units_palette(out, g, night);
    disc_overview_palette(out);
    disc_panel_palette(out);
    return out;
}

namespace {

// ------------------------------------------------------------------ sprites

Bytes sprite_sheet(int size, int count, int g) {
    // Frames are stacked downwards in a picture one frame wide, so pixel x, y of frame f lies at
    // (f * size + y) * size + x.
    Bytes sheet(static_cast<std::size_t>(size) * size * count, 0);
    DiscRng rng{static_cast<std::uint32_t>(0xA11CE + g * 31 + size)};
    for (int f = 0; f < count; ++f) {
        // Sixteen directions, 22.5 degrees apart, counted anticlockwise from the right: frame 4
        // points up.
        const double a = (f % 16) * 3.14159265358979 / 8.0;
        const int body = size == 32 ? (f < 16 ? col::wall + 2 : f < 21 ? col::rock + 5 : col::wall + 9)
                                    : col::device + (f % 4);
        const int r = size / 3;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const int dx = x - size / 2, dy = y - size / 2;
                // Small sprites shrink a little every four frames: the squared radius 25 drops to
                // 22, then 19, and starts again. Large ones keep radius 10.
                if (dx * dx + dy * dy <= r * r - (size == 16 ? (f / 4) % 3 * 3 : 0))
                    sheet[static_cast<std::size_t>((f * size + y) * size + x)] = static_cast<std::uint8_t>(body);
            }
        // A nose pointing along the frame's direction and an outline pixel ring.
        for (int i = 0; i < size / 2; ++i) {
            // The nose runs from the centre to one pixel short of half the frame, beyond the
            // body's third. The sine is subtracted because rows count downwards.
            const int x = size / 2 + static_cast<int>(std::lround(std::cos(a) * i));
            const int y = size / 2 - static_cast<int>(std::lround(std::sin(a) * i));
            if (x >= 0 && y >= 0 && x < size && y < size)
                sheet[static_cast<std::size_t>((f * size + y) * size + x)] = col::black;
        }
        (void)rng;
    }
    // Works on the filled sheet, so it has to come after the frame loop.
    disc_objects_paint(sheet, size, g);
    return sheet;
}

}  // namespace

// ------------------------------------------------------------------ graphics index

std::string disc_tileset_name(int g) { return fmt("SET%dTILE", g); }
std::string disc_map_name(int number) { return fmt("MAP%03d", number); }

// Lists the resources of a set by name. The palette and sprite names repeat the patterns in
// disc_write_graphics_set(), and a change on one side has to be made on the other. The panel name
// carries no set number and is shared by the sets.
Bytes disc_graphics_index(int g) {
    LevelGraphicsIndex x{};
    set_name(x.slot[gfx_slot::sprites32], fmt("LEV%dSP32", g));
    set_name(x.slot[gfx_slot::sprites16], fmt("LEV%dSP16", g));
    set_name(x.slot[gfx_slot::palette], fmt("LEV%dPAL", g));
    set_name(x.slot[gfx_slot::night_palette], fmt("LEV%dNITE", g));
    set_name(x.slot[gfx_slot::panel], "HPAN640");
    set_name(x.slot[gfx_slot::tile_hints], fmt("LEV%dHINT", g));
    disc_fill_building_index(x);
    // Cloud shapes inside the 320 x 144 cloud picture: three rows of four.
    for (int i = 0; i < level_cloud_shape_count; ++i) {
        const int row = i / 4, c = i % 4;
        // Byte offset of a cell 80 wide and 48 high: shape 5 is row 1, column 1, so 48 * 320 + 80
        // = 15440.
        x.cloud_shape_offsets[i] = row * 48 * 320 + c * 80;
        // Widths cycle through 80, 64 and 48 and heights through 48 and 32, so no shape reaches
        // out of its cell.
        x.cloud_shape_widths[i] = static_cast<std::int16_t>(80 - (i % 3) * 16);
        x.cloud_shape_heights[i] = static_cast<std::int16_t>(48 - (i % 2) * 16);
    }
    // The index that palette_colours() sets to full white.
    x.level_text_colour = 255;
    set_name(x.session_level_tune, fmt("LEVTUNE%d.MID", g));
    x.level_carrier_flag = g == 3 ? 1 : 0;
    ByteWriter w;
    level_gfx_write(w, x);
    return w.take();
}

// ------------------------------------------------------------------ inventions

// disc_inventions() is in disc_inventions.cpp.

Bytes disc_invention_table() {
    // Records are written back to back in kind order, so a record's position is its kind number.
    ByteWriter w;
    for (const Invention& inv : disc_inventions()) invention_write(w, inv);
    return w.take();
}

Bytes disc_invention_carry_table() {
    // Each kind carries itself into the next level.
    Bytes out(invention_kind_count);
    // The value stored at k is k itself; the 51 kinds fit easily in a byte.
    for (int k = 0; k < invention_kind_count; ++k) out[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
    return out;
}

// ------------------------------------------------------------------ maps

namespace {

// This and the next constant must match the code ranges in disc_tile_sheet(), where rock begins at
// 1120 and stony ground takes 94 to 102.
constexpr std::uint16_t tile_cliff_first = 1120;
constexpr std::uint16_t tile_stony_first = 94;

// The draft works with these classes, which are turned into tile codes once the shape of the
// island is final.
enum class Cell : std::uint8_t { land, water, cliff, stony, building };

struct MapDraft {
    int w, h;
    std::vector<Cell> kind;
    // Stays empty until the bases are cleared; only then is it sized for the building codes.
    std::vector<std::uint16_t> code;
    // Unchecked access, so callers test inside() first or loop within the map.
    Cell& at(int x, int y) { return kind[static_cast<std::size_t>(y * w + x)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // Cells beyond the map count as water, which lets the neighbour searches run over the edge and
    // treats the border as shore.
    Cell get(int x, int y) const { return inside(x, y) ? kind[static_cast<std::size_t>(y * w + x)] : Cell::water; }
};

// Corner bases of the players: two face each other across the map.
std::array<std::pair<int, int>, 4> base_points(int w, int h) {
    // The order matters: players 0 and 1 take opposite corners, so a two-player level has them
    // diagonally apart. On 64 by 48 they start at 9, 9 and 54, 38.
    return {{{9, 9}, {w - 10, h - 10}, {w - 10, 9}, {9, h - 10}}};
}

// Overwrites whatever lies inside the ellipse and clips at the map's edge. Both radii must be
// above zero because they are divisors.
void carve_ellipse(MapDraft& m, int cx, int cy, int rx, int ry, Cell c) {
    for (int y = cy - ry; y <= cy + ry; ++y)
        for (int x = cx - rx; x <= cx + rx; ++x)
            if (m.inside(x, y)) {
                const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) m.at(x, y) = c;
            }
}

}  // namespace

// Shapes the land first, then clears bases over it, places buildings and units, picks tile codes
// and fills the settings. Later steps overwrite earlier ones, so their order is part of the
// result. The same arguments give the same level.
DiscLevel disc_make_level(int number, int g, int players, int width, int height) {
    DiscLevel L;
    L.number = number;
    L.graphics_set = g;
    L.players = players;
    L.width = width;
    L.height = height;
    L.title = fmt("Isle %d", number);
    DiscRng rng{static_cast<std::uint32_t>(number * 7919 + g)};
    MapDraft m{width, height, std::vector<Cell>(static_cast<std::size_t>(width * height), Cell::land), {}};

    // The sea around the island, with a wobbling coast.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
            // The sine term adds 0 to 3 cells, so the coast is at least two cells of water before
            // the bases are cleared.
            const int coast = 2 + static_cast<int>(1.5 + 1.5 * std::sin(x * 0.31 + y * 0.17 + number));
            if (edge < coast) m.at(x, y) = Cell::water;
        }
    // A lake in the middle and a river from it to the sea.
    carve_ellipse(m, width / 2, height / 2, width / 9 + 2, height / 9 + 2, Cell::water);
    for (int x = width / 2; x < width; ++x) {
        // The river winds up to three rows either side of the middle and is two cells high,
        // running from the lake's centre to the right edge.
        const int y = height / 2 + static_cast<int>(3 * std::sin(x * 0.25));
        for (int d = 0; d < 2; ++d)
            if (m.inside(x, y + d)) m.at(x, y + d) = Cell::water;
    }
    // Two ridges of cliffs with stony feet, away from the water.
    const int ridges[2][4] = {{width / 4, height / 2 - 2, width / 4, height / 5},
                              {width / 2 - 4, height * 3 / 4, width / 5, 2}};
    // A row holds start x, start y, length and a direction switch: above 2 the ridge climbs,
    // otherwise it runs right. On 64 by 48 the first goes up from 16, 22 for 16 cells and the
    // second right from 28, 36 for 12.
    for (const auto& r : ridges) {
        for (int i = 0; i < r[2]; ++i) {
            const int x = r[0] + (r[3] > 2 ? 0 : i);
            const int y = r[1] - (r[3] > 2 ? i : 0);
            for (int d = 0; d < 2; ++d) {
                // Makes the ridge two cells thick, across its direction.
                const int cx = x + (r[3] > 2 ? d : 0), cy = y + (r[3] > 2 ? 0 : d);
                if (m.inside(cx, cy)) m.at(cx, cy) = Cell::cliff;
            }
        }
    }
    // Keep cliffs off the shore: a cliff with water within two cells goes.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (m.at(x, y) == Cell::cliff) {
                bool wet = false;
                // Water is only read here and cliffs turn to land, so the scan order does not
                // affect the outcome.
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) wet = wet || m.get(x + dx, y + dy) == Cell::water;
                if (wet) m.at(x, y) = Cell::land;
            }
    // Runs after the pruning so that removed cliffs leave no stony feet behind.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (m.at(x, y) == Cell::land) {
                bool foot = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) foot = foot || m.get(x + dx, y + dy) == Cell::cliff;
                bool wet = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) wet = wet || m.get(x + dx, y + dy) == Cell::water;
                // Land touching water is left as it is, for the shore tiles that are laid there
                // later.
                if (foot && !wet) m.at(x, y) = Cell::stony;
            }

    // Bases: clear land around each player's corner, a small building and,
    // for the first two players, a builders' hall beside it.
    const auto bases = base_points(width, height);
    // Clears every base before any building is placed; in a single loop, a later player's clearing
    // could erase an earlier player's building cells on a small map.
    for (int p = 0; p < players; ++p) {
        const auto [bx, by] = bases[p];
        carve_ellipse(m, bx, by, 8, 8, Cell::land);
    }
    // Must come before the building loop, which writes into this array.
    m.code.assign(static_cast<std::size_t>(width * height), 0);
    for (int p = 0; p < players; ++p) {
        const auto [bx, by] = bases[p];
        const int types[2] = {0, p < 2 ? 1 : 3};
        const int count = 2;
        for (int i = 0; i < count; ++i) {
            const int type = types[i];
            Building b{};
            // The second building stands five columns right of the first and one row lower: for a
            // base at 9, 9 they begin at 5, 6 and 10, 7.
            b.cell_x = static_cast<std::int16_t>(bx - 4 + i * 5);
            b.cell_y = static_cast<std::int16_t>(by - 3 + (i == 0 ? 0 : 1));
            b.width = building_type_width[type];
            b.height = building_type_height[type];
            b.target_type = type == 0 ? 1 : (type == 1 ? 5 : 4);
            b.owner = static_cast<std::uint8_t>(p);
            // The four counts have to add up to total below: 2 + 2 + 1 + 1 = 6.
            b.inside = {2, 2, 1, 1};
            b.total = 6;
            b.type = static_cast<std::uint8_t>(type);
            b.state = building_state_building;
            b.bob_step = 1;
            b.invention = 0xFF;
            b.health = building_type_max_health[type];
            b.capacity = building_type_capacity[type];
            b.output_period = 4;
            b.causer = 4;
            b.planned_type = building_type_none;
            for (int dy = 0; dy < b.height; ++dy)
                for (int dx = 0; dx < b.width; ++dx) {
                    // Marks the cell so that the tile pass further down keeps the code written
                    // here.
                    m.at(b.cell_x + dx, b.cell_y + dy) = Cell::building;
                    m.code[static_cast<std::size_t>((b.cell_y + dy) * width + b.cell_x + dx)] =
                        static_cast<std::uint16_t>(building_type_first_tile[type] + dx + 20 * dy);
                }
            L.buildings.push_back(b);
        }
        // Start units on plain land below the buildings.
        for (int i = 0; i < 10; ++i) {
            UnitRecord u{};
            // Two rows of five units, two cells apart; for a base at 9, 9 they stand in columns 5
            // to 13 of rows 12 and 14.
            const int cx = bx - 4 + (i % 5) * 2;
            const int cy = by + 3 + (i / 5) * 2;
            // Unit positions are in pixels, 16 to a cell, while buildings use cells.
            u.x = static_cast<std::int16_t>(cx * 16);
            u.y = static_cast<std::int16_t>(cy * 16);
            u.facing = static_cast<std::uint8_t>(i % 4);
            u.target_x = -1;
            u.target_y = -1;
            u.altitude = 16;
            // Ten units split into three, three, two and two of classes 0 to 3.
            const int cls = i < 3 ? 0 : i < 6 ? 1 : i < 8 ? 2 : 3;
            u.state = static_cast<std::uint8_t>(cls);
            u.team = static_cast<std::uint8_t>(p);
            u.class_byte = static_cast<std::uint8_t>(unit_class_high | cls);
            u.anim_step = 1;
            u.causer = 4;
            u.gait = 4;
            u.health = 10;
            // Random periods from 2 to 9, so the units do not move in step.
            u.shift_period = static_cast<std::uint8_t>(2 + rng.below(8));
            L.units[p].push_back(u);
        }
        // Puts the base 160 pixels from the left and 120 from the top of the view, held at 0 near
        // the map's edge: 9 * 16 - 160 is negative and becomes 0, while column 54 gives 704.
        L.view_x[p] = static_cast<std::int16_t>(std::max(0, bx * 16 - 160));
        L.view_y[p] = static_cast<std::int16_t>(std::max(0, by * 16 - 120));
    }

    // Tile codes: cliffs, stony feet, ground variants; then the water, with
    // the shores around it tiled by the game's own auto-tiling.
    std::vector<std::uint8_t> water(static_cast<std::size_t>(width * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint16_t& code = m.code[static_cast<std::size_t>(y * width + x)];
            switch (m.at(x, y)) {
                case Cell::building: break;
                case Cell::water:
                    water[static_cast<std::size_t>(y * width + x)] = 1;
                    // A placeholder; the water mask tells the auto-tiling which cells to replace.
                    code = 0;
                    break;
                case Cell::cliff: code = static_cast<std::uint16_t>(tile_cliff_first + rng.below(20)); break;
                // Nine variants, 94 to 102, the full stony range; one more would run into the next
                // kind of ground.
                case Cell::stony: code = static_cast<std::uint16_t>(tile_stony_first + rng.below(9)); break;
                case Cell::land: code = static_cast<std::uint16_t>(rng.below(20)); break;
            }
        }
    // Needs the complete water mask and the land codes, and has to finish before the codes are
    // copied into the level.
    disc_autotile_water(m.code, width, height, water, static_cast<std::uint32_t>(number * 31 + g));
    L.cells = m.code;
    disc_add_level_buildings(L);

    // Settings.
    LevelSettings& s = L.settings;
    // Settings not written below stay zero.
    s.bytes.fill(0);
    s.put_u32(lsd::energy_cap, 5000);
    s.put_u32(lsd::value_b_cap, 2000);
    s.put_u32(lsd::value_c_cap, 3000);
    s.put_u32(lsd::value_d_cap, 4000);
    s.put_u16(lsd::energy_buildings, 4);
    const int intervals[4] = {900, 600, 1200, 1500};
    for (int i = 0; i < 4; ++i) s.put_i16(lsd::spawn_interval + 2 * i, static_cast<std::int16_t>(intervals[i]));
    // Thresholds rise by 150 per tool from 0, so the first tool has none to reach.
    for (int t = 0; t < level_tool_count; ++t) s.put_u32(lsd::tool_thresholds + 4 * t, static_cast<std::uint32_t>(t * 150));
    // Fills the slots of four players even when the level has fewer.
    for (int p = 0; p < 4; ++p) {
        // Each player has a row of four 32-bit weights, hence 16 bytes; the entry for the player
        // itself is 0.
        for (int k = 0; k < 4; ++k) s.put_u32(lsd::ai_start_weight + 16 * p + 4 * k, p == k ? 0 : 10);
        s.put_u32(lsd::ai_hand_speed + 4 * p, 6);
        const int plan[6] = {1, 3, 5, 4, 7, 10};
        // After the six listed types the plan repeats type 10. The 25-byte stride means a plan may
        // not be longer than 25 entries.
        for (int i = 0; i < level_build_plan_length; ++i) s.put_u8(lsd::ai_build_plan + 25 * p + i, i < 6 ? plan[i] : 10);
        s.put_u16(lsd::ai_unit_loss_grudge + 2 * p, 2);
        s.put_u16(lsd::ai_building_grudge + 2 * p, 5);
        // The stride of 51 is the number of invention kinds and must change along with it, or the
        // players' rows would overlap.
        for (int k = 0; k < invention_kind_count; ++k) s.put_u8(lsd::ai_retire_uses + 51 * p + k, 4);
        s.put_u16(lsd::ai_drop_interval + 2 * p, 600);
        s.put_u16(lsd::ai_attack_start + 2 * p, 6000);
        s.put_u16(lsd::ai_build_countdown + 2 * p, 100);
        s.put_u16(lsd::ai_invention_start + 2 * p, 3000);
        s.put_u16(lsd::ai_invention_period + 2 * p, 200);
        s.put_u16(lsd::ai_drop_value + 2 * p, 0);
        s.put_u16(lsd::ai_hand_pause + 2 * p, 32);
        s.put_u16(lsd::ai_crater_start + 2 * p, 8000);
        s.put_u16(lsd::ai_carry_start + 2 * p, 0);
        s.put_u16(lsd::ai_kind41_from + 2 * p, 0);
        // Player 0 gets the number of the following level; the other slots get 255.
        s.put_u8(lsd::opened_levels + p, p == 0 ? static_cast<std::uint8_t>(number + 1) : 255);
    }
    s.put_u16(lsd::time_limit, 0);
    s.put_i16(lsd::spawn_interval_spreaders, 2000);
    s.put_u8(lsd::critter_variant, 0);
    s.put_u8(lsd::critter_variant + 1, 1);
    s.put_u16(lsd::soldier_buildings, 2);
    const int maxima[4] = {4, 6, 5, 5};
    for (int i = 0; i < 4; ++i) s.put_u8(lsd::spawn_max + i, static_cast<std::uint8_t>(maxima[i]));
    s.put_u16(lsd::shot_cost, 2);
    s.put_u16(lsd::bomb_cost, 10);
    s.put_u16(lsd::second_attack_cost, 3);
    s.put_i16(lsd::to_land_cost, 30);
    s.put_i16(lsd::to_water_cost, 20);
    s.put_u16(lsd::objects_max, 16);
    s.put_u16(lsd::things_max, 400);
    s.put_u16(lsd::tile_anims_max, 64);
    s.put_u16(lsd::added_buildings_max, 40);
    s.put_u16(lsd::features_max, 64);
    s.put_u16(lsd::units_max, 150);
    // Capped so that the last level does not name one beyond the progress table.
    s.put_u8(lsd::portal_level, static_cast<std::uint8_t>(std::min(number + 1, level_progress_levels)));
    s.put_u8(lsd::spreaders_max, 4);
    s.put_i16(lsd::challenge_x, static_cast<std::int16_t>(width / 2));
    s.put_i16(lsd::challenge_y, static_cast<std::int16_t>(height / 2));
    // Clears every mine slot to -1, so this must come before disc_place_mines().
    for (int i = 0; i < level_mine_count; ++i) {
        s.put_i16(lsd::mine_x + 2 * i, -1);
        s.put_i16(lsd::mine_y + 2 * i, -1);
    }
    for (int k = 0; k < invention_kind_count; ++k) s.put_u8(lsd::invention_enabled + k, 1);
    s.put_u8(lsd::challenge, 0);
    s.put_i16(lsd::score_base, 0);
    s.put_i16(lsd::score_scale, 1);
    const int weights[4] = {10, 5, -20, 10};
    // Written as signed values because one weight is negative.
    for (int i = 0; i < 4; ++i) s.put_i16(lsd::score_weight + 2 * i, static_cast<std::int16_t>(weights[i]));
    s.put_u8(lsd::game_mode, 0);
    // Follows the settings block, whose clearing would wipe out whatever was placed earlier.
    disc_place_mines(L);
    // Applied to the finished level, and to number 1 alone.
    if (number == 1) disc_hand_first_level(L);
    return L;
}

// The first five use their own number as graphics set, so each set appears once among them, with
// two to four players on maps from 64 by 48 to 128 by 96.
std::vector<DiscLevel> disc_levels() {
    return {disc_make_level(1, 1, 2, 64, 48), disc_make_level(2, 2, 3, 72, 56), disc_make_level(3, 3, 4, 80, 64),
            disc_make_level(4, 4, 2, 64, 64), disc_make_level(5, 5, 4, 128, 96), disc_yard_level(6),
            disc_meeting_level(7)};
}

Bytes disc_level_file(const DiscLevel& L) {
    LevelFile f{};
    set_name(f.title, L.title);
    set_name(f.tileset_name, disc_tileset_name(L.graphics_set));
    set_name(f.map_name, disc_map_name(L.number));
    f.map_height = static_cast<std::int16_t>(L.height);
    f.map_width = static_cast<std::int16_t>(L.width);
    f.player_count = static_cast<std::int8_t>(L.players);
    // The file record takes pointers into these local copies, so they must live, unchanged in
    // size, until level_file_write() has run.
    std::array<std::vector<UnitRecord>, level_max_players> rows = L.units;
    // Blocks of absent players keep the zero count they got from the initialiser.
    for (int p = 0; p < L.players; ++p) {
        f.blocks[p].count = static_cast<std::int16_t>(rows[p].size());
        f.blocks[p].rows = rows[p].data();
    }
    std::vector<Building> buildings = L.buildings;
    f.building_count = static_cast<std::int16_t>(buildings.size());
    f.buildings = buildings.data();
    f.start_view_x = L.view_x;
    f.start_view_y = L.view_y;
    ByteWriter w;
    level_file_write(w, f);
    return w.take();
}

Bytes disc_level_map(const DiscLevel& L) {
    ByteWriter w;
    // Row by row without a header, so the reader needs the width and height from the level file. A
    // 64 by 48 map is 3072 codes.
    for (std::uint16_t c : L.cells) w.u16(c);
    return w.take();
}

Bytes disc_level_settings(const DiscLevel& L) { return Bytes(L.settings.bytes.begin(), L.settings.bytes.end()); }

// The three files are tied together by the level number alone, so two levels with one number would
// write to the same names.
void disc_write_level_files(const Disc& disc, const DiscLevel& L) {
    disc.write(fmt("LEVEL%03d", L.number), disc_level_file(L));
    disc.write(fmt("LSD%03d", L.number), disc_level_settings(L));
    disc.write(disc_map_name(L.number), disc_level_map(L));
}

void disc_write_graphics_set(const Disc& disc, int g) {
    disc.write(fmt("LEV%dGFXI", g), disc_graphics_index(g));
    disc.write(disc_tileset_name(g), disc_tile_sheet(g));
    disc.write(fmt("LEV%dPAL", g), disc_palette(g, false));
    disc.write(fmt("LEV%dNITE", g), disc_palette(g, true));
    disc.write(fmt("LEV%dSP32", g), sprite_sheet(32, 40, g));
    // The sheet is built in stages: plain frames, then things, then building markers. It may be
    // written only after the last one.
    Bytes sprites16 = sprite_sheet(16, 500, g);
    disc_draw_things(sprites16, g);
    disc_paint_building_markers(sprites16);
    disc.write(fmt("LEV%dSP16", g), sprites16);
    disc_write_unit_sheets(disc, g);
    disc_write_minimap(disc, g);
    disc.write(fmt("LEV%dPREP", g), disc_marker_bank(g));
}

// Writes the graphics sets first, then the numbered levels, the feature levels, the hand-drop
// level and finally the tables that belong to no single level.
void disc_write_levels(const Disc& disc) {
    for (int g = 1; g <= level_graphics_set_count; ++g) disc_write_graphics_set(disc, g);
    for (const DiscLevel& L : disc_levels()) disc_write_level_files(disc, L);
    for (const DiscLevel& L : disc_feature_levels()) disc_write_level_files(disc, L);
    disc_write_level_files(disc, disc_hand_drops_level());
    disc_write_level_tables(disc);
}

void disc_write_level_tables(const Disc& disc) {
    disc.write("INVCAR", disc_invention_carry_table());
    // The objectives text, stored with every byte but the last inverted.
    const std::string text = "Build up your tribe, research inventions and drive the other tribes off the island.";
    Bytes wibl(text.begin(), text.end());
    // Inverting twice restores the text, so a reader applies the same step: 'B', 0x42, is stored
    // as 0xBD.
    for (auto& b : wibl) b = static_cast<std::uint8_t>(b ^ 0xFF);
    // Added after the loop so that it stays a plain zero and can end the text; ASCII letters never
    // invert to zero.
    wibl.push_back(0);
    disc.write("LEV1WIBL", wibl);
}
