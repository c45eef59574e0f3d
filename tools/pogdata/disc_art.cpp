// Canvas and the disc's bitmap-font design.
#include "tools/pogdata/disc_art.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Glyphs 1..115 of the design, rows 1..9 of the cell separated by spaces ('#'
// set, '.' clear); row 0 stays clear. Glyph 0 is the blank glyph.
constexpr const char* glyph_rows[font_glyph_count - 1] = {
    "# # # # # . #",  // !
    "#.# #.# ... ... ... ... ...",  // "
    ".#.#. ##### .#.#. .#.#. ##### .#.#. .....",  // #
    "..#.. .#### #.#.. .###. ..#.# ####. ..#..",  // $
    "##..# ##.#. ..#.. .#... #.#.# #..## .....",  // %
    ".##.. #..#. .##.. .##.# #..#. #..#. .##.#",  // &
    "# # . . . . .",  // '
    ".# #. #. #. #. #. .#",  // (
    "#. .# .# .# .# .# #.",  // )
    "..... #.#.# .###. ##### .###. #.#.# .....",  // *
    "..... ..#.. ..#.. ##### ..#.. ..#.. .....",  // +
    ".. .. .. .. .. .# .# #.",  // ,
    ".... .... .... #### .... .... ....",  // -
    ". . . . . . #",  // .
    "....# ...#. ...#. ..#.. .#... .#... #....",  // /
    ".###. #...# #..## #.#.# ##..# #...# .###.",  // 0
    ".#. ##. .#. .#. .#. .#. ###",  // 1
    ".###. #...# ....# ..##. .#... #.... #####",  // 2
    "####. ....# ....# .###. ....# ....# ####.",  // 3
    "...#. ..##. .#.#. #..#. ##### ...#. ...#.",  // 4
    "##### #.... ####. ....# ....# #...# .###.",  // 5
    ".###. #.... #.... ####. #...# #...# .###.",  // 6
    "##### ....# ...#. ..#.. .#... .#... .#...",  // 7
    ".###. #...# #...# .###. #...# #...# .###.",  // 8
    ".###. #...# #...# .#### ....# ....# .###.",  // 9
    ". . # . . # .",  // :
    ".. .. .# .. .. .# #.",  // ;
    "...# ..#. .#.. #... .#.. ..#. ...#",  // <
    "..... ..... ##### ..... ##### ..... .....",  // =
    "#... .#.. ..#. ...# ..#. .#.. #...",  // >
    ".###. #...# ....# ..##. ..#.. ..... ..#..",  // ?
    ".###. #...# #.### #.#.# #.### #.... .####",  // @
    ".###. #...# #...# ##### #...# #...# #...#",  // A
    "####. #...# #...# ####. #...# #...# ####.",  // B
    ".###. #...# #.... #.... #.... #...# .###.",  // C
    "####. #...# #...# #...# #...# #...# ####.",  // D
    "##### #.... #.... ####. #.... #.... #####",  // E
    "##### #.... #.... ####. #.... #.... #....",  // F
    ".###. #...# #.... #.### #...# #...# .####",  // G
    "#...# #...# #...# ##### #...# #...# #...#",  // H
    "### .#. .#. .#. .#. .#. ###",  // I
    "..### ...#. ...#. ...#. ...#. #..#. .##..",  // J
    "#...# #..#. #.#.. ##... #.#.. #..#. #...#",  // K
    "#.... #.... #.... #.... #.... #.... #####",  // L
    "#...# ##.## #.#.# #.#.# #...# #...# #...#",  // M
    "#...# ##..# #.#.# #..## #...# #...# #...#",  // N
    ".###. #...# #...# #...# #...# #...# .###.",  // O
    "####. #...# #...# ####. #.... #.... #....",  // P
    ".###. #...# #...# #...# #.#.# #..#. .##.#",  // Q
    "####. #...# #...# ####. #.#.. #..#. #...#",  // R
    ".#### #.... #.... .###. ....# ....# ####.",  // S
    "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",  // T
    "#...# #...# #...# #...# #...# #...# .###.",  // U
    "#...# #...# #...# #...# #...# .#.#. ..#..",  // V
    "#...# #...# #...# #.#.# #.#.# ##.## #...#",  // W
    "#...# #...# .#.#. ..#.. .#.#. #...# #...#",  // X
    "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",  // Y
    "##### ....# ...#. ..#.. .#... #.... #####",  // Z
    "## #. #. #. #. #. ##",  // [
    "#.... .#... .#... ..#.. ...#. ...#. ....#",  // backslash
    "## .# .# .# .# .# ##",  // ]
    "..#.. .#.#. #...# ..... ..... ..... .....",  // ^
    "..... ..... ..... ..... ..... ..... ..... ..... #####",  // _
    "#. .# .. .. .. .. ..",  // `
    "..... ..... .###. ....# .#### #...# .####",  // a
    "#.... #.... ####. #...# #...# #...# ####.",  // b
    ".... .... .### #... #... #... .###",  // c
    "....# ....# .#### #...# #...# #...# .####",  // d
    "..... ..... .###. #...# ##### #.... .###.",  // e
    "..## .#.. ###. .#.. .#.. .#.. .#..",  // f
    "..... ..... .#### #...# #...# #...# .#### ....# .###.",  // g
    "#.... #.... ####. #...# #...# #...# #...#",  // h
    "# . # # # # #",  // i
    "..# ... ..# ..# ..# ..# ..# ..# ##.",  // j
    "#... #... #..# #.#. ##.. #.#. #..#",  // k
    "#. #. #. #. #. #. .#",  // l
    "..... ..... ####. #.#.# #.#.# #.#.# #.#.#",  // m
    "..... ..... ####. #...# #...# #...# #...#",  // n
    "..... ..... .###. #...# #...# #...# .###.",  // o
    "..... ..... ####. #...# #...# #...# ####. #.... #....",  // p
    "..... ..... .#### #...# #...# #...# .#### ....# ....#",  // q
    ".... .... #.## ##.. #... #... #...",  // r
    ".... .... .### #... .##. ...# ###.",  // s
    ".#.. .#.. ###. .#.. .#.. .#.. ..##",  // t
    "..... ..... #...# #...# #...# #...# .####",  // u
    "..... ..... #...# #...# #...# .#.#. ..#..",  // v
    "..... ..... #...# #.#.# #.#.# #.#.# .#.#.",  // w
    "..... ..... #...# .#.#. ..#.. .#.#. #...#",  // x
    "..... ..... #...# #...# #...# #...# .#### ....# .###.",  // y
    "..... ..... ##### ...#. ..#.. .#... #####",  // z
    "..# .#. .#. #.. .#. .#. ..#",  // {
    "# # # # # # # # #",  // |
    "#.. .#. .#. ..# .#. .#. #..",  // }
    "..... ..... .#... #.#.# ...#. ..... .....",  // ~
    "...#. ..#.. .###. ....# .#### #...# .####",  // á
    "...#. ..#.. .###. #...# ##### #.... .###.",  // é
    "...#. ..#.. #...# #...# #...# #...# .####",  // ú
    ".##.# #.##. ####. #...# #...# #...# #...#",  // ñ
    "...#. ..#.. .###. #...# #...# #...# .###.",  // ó
    "..#.. ..... ..#.. .##.. #.... #...# .###.",  // ¿
    "# . # # # # #",  // ¡
    "..# .#. .#. .#. .#. .#. .#.",  // í
    "..... .#.#. .###. ....# .#### #...# .####",  // ä
    "..... .#.#. .###. #...# #...# #...# .###.",  // ö
    "..... .#.#. #...# #...# #...# #...# .####",  // ü
    ".##.. #..#. #.#.. #..#. #...# #...# #.##.",  // ß
    ".#... ..#.. .###. ....# .#### #...# .####",  // à
    ".... .... .### #... #... #... .### ..#. .#..",  // ç
    ".#. #.# .#. ... ... ... ...",  // °
    "..#.. .#.#. .###. #...# ##### #.... .###.",  // ê
    ".#... ..#.. .###. #...# ##### #.... .###.",  // è
    "#.# ... .#. .#. .#. .#. .#.",  // ï
    ".#. #.# ... .#. .#. .#. .#.",  // î
    "..#.. .#.#. .###. #...# #...# #...# .###.",  // ô
    "..#.. .#.#. #...# #...# #...# #...# .####",  // û
};

// Glyph 0 has no entry in glyph_rows, so its width is set here; glyph numbers outside the table
// get the same width.
constexpr int blank_width = 3;

}  // namespace

// The width is the length of the first row, up to the first space: "# # #" gives 1 and ".###.
// #...#" gives 5. The other rows of a glyph must be equally long, because art_glyph_pixel uses
// this width to step from row to row.
int art_glyph_width(int glyph) {
    if (glyph <= 0 || glyph >= font_glyph_count) return blank_width;
    return static_cast<int>(std::strcspn(glyph_rows[glyph - 1], " "));
}

bool art_glyph_pixel(int glyph, int x, int y) {
    if (glyph <= 0 || glyph >= font_glyph_count || y < 1 || y >= art_glyph_rows) return false;
    const int w = art_glyph_width(glyph);
    if (x < 0 || x >= w) return false;
    const char* rows = glyph_rows[glyph - 1];
    // Each row takes w characters and a space, and the strings start at cell row 1. In a glyph 5
    // wide, pixel (0, 2) is at (2 - 1) * 6 + 0 = 6, the first character of the second row.
    const std::size_t at = static_cast<std::size_t>(y - 1) * (w + 1) + x;
    // Most strings hold seven rows and end before the cell does; only glyphs that reach below the
    // line, such as g or p, hold nine. Rows past the end of the string count as clear, and this
    // test keeps the index inside the string.
    if (at >= std::strlen(rows)) return false;
    return rows[at] == '#';
}

// The sum includes the blank column after the last glyph, so two glyphs 5 wide give 12, not 11;
// text_centred takes that column off again. The cast matters because char may be signed, and a
// byte above 127 would otherwise become a negative index.
int art_text_width(std::string_view s) {
    int w = 0;
    for (char c : s) w += art_glyph_width(font_char_map[static_cast<std::uint8_t>(c)]) + 1;
    return w;
}

// Clipping is left to set, so a box may hang over any edge of the canvas. A width or height of
// zero or less draws nothing.
void Canvas::fill(int x, int y, int w, int h, std::uint8_t c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) set(i, j, c);
}

// The lines lie inside the box, with the last row at y + h - 1 and the last column at x + w - 1,
// so the frame covers exactly the area that fill would with the same arguments.
void Canvas::frame(int x, int y, int w, int h, std::uint8_t c) {
    fill(x, y, w, 1, c);
    fill(x, y + h - 1, w, 1, c);
    fill(x, y, 1, h, c);
    fill(x + w - 1, y, 1, h, c);
}

// The order decides the shared pixels: the edges go over the face, and the dark edges come last,
// so the top-right and bottom-left corners end up in shadow colour.
void Canvas::bevel(int x, int y, int w, int h, std::uint8_t face) {
    fill(x, y, w, h, face);
    fill(x, y, w, 1, art::light);
    fill(x, y, 1, h, art::light);
    fill(x, y + h - 1, w, 1, art::shadow);
    fill(x + w - 1, y, 1, h, art::shadow);
}

// Only set pixels are painted, each as a block of sx by sy, so the background shows through the
// rest. The result is the x after the last glyph and its blank column, where a further piece of
// text can continue; y is the top of the cell, whose row 0 is empty.
int Canvas::text(int x, int y, std::string_view s, std::uint8_t c, int sx, int sy) {
    for (char ch : s) {
        const int g = font_char_map[static_cast<std::uint8_t>(ch)];
        const int w = art_glyph_width(g);
        for (int gy = 0; gy < art_glyph_rows; ++gy)
            for (int gx = 0; gx < w; ++gx)
                if (art_glyph_pixel(g, gx, gy)) fill(x + gx * sx, y + gy * sy, sx, sy, c);
        x += (w + 1) * sx;
    }
    return x;
}

void Canvas::text_centred(int x, int y, int w, int h, std::string_view s, std::uint8_t c, int sx, int sy) {
    // Takes off the trailing blank column, which would otherwise push the text to the left of
    // centre.
    const int tw = (art_text_width(s) - 1) * sx;
    // The glyph bodies sit on rows 1..7 of the cell.
    const int th = 7 * sy;
    // The extra - sy makes up for the empty row 0 of the cell. With h = 20 and sy = 1 the cell
    // starts at y + 5, so the bodies cover y + 6 to y + 12, with six free rows above and seven
    // below.
    text(x + (w - tw) / 2, y + (h - th) / 2 - sy, s, c, sx, sy);
}

// Packs the glyphs in index order, left to right, in lines of art_glyph_rows * sy pixels. At scale
// 2 by 2 a glyph 5 wide takes a cell of 12 by 20. The table is filled in the same pass that draws,
// so each entry matches its place in the picture.
ArtFont art_make_font(int width, int height, int sx, int sy, std::uint8_t body, std::uint8_t edge) {
    ArtFont f{Canvas(width, height), {}};
    const int line = art_glyph_rows * sy;
    int x = 0, y = 0;
    for (int g = 0; g < font_glyph_count; ++g) {
        const int w = (art_glyph_width(g) + 1) * sx;
        // A glyph is never split: if its cell, blank column included, does not fit in the rest of
        // the line, it starts the next one.
        if (x + w > width) {
            x = 0;
            y += line;
        }
        // Checked before the glyph is recorded or drawn. The canvas would clip the overflow
        // silently and leave table entries that point outside the picture.
        if (y + line > height) {
            std::fprintf(stderr, "pogdata: the font does not fit a %dx%d picture\n", width, height);
            std::exit(1);
        }
        // The stored width is the scaled cell with its blank column. It is narrowed to 8 bits, so
        // (glyph width + 1) * sx must stay at or below 255.
        f.glyphs[g] = GlyphEntry{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                 static_cast<std::uint8_t>(w)};
        for (int gy = 0; gy < art_glyph_rows; ++gy)
            for (int gx = 0; gx < art_glyph_width(g); ++gx) {
                if (!art_glyph_pixel(g, gx, gy)) continue;
                f.image.fill(x + gx * sx, y + gy * sy, sx, sy, body);
                if (!edge) continue;
                // A shadow one pixel right and below, inside the glyph's cell.
                for (int dy = 1; dy <= sy; ++dy) {
                    // The shadow is the body block moved by one pixel: at scale 2 the body covers
                    // offsets 0 and 1 and the shadow 1 and 2, so only offset 2 shows beyond the
                    // block.
                    const int py = y + gy * sy + dy;
                    // Below this limit lie the cells of the next line of glyphs.
                    if (py >= y + line) continue;
                    for (int dx = 1; dx <= sx; ++dx) {
                        const int px = x + gx * sx + dx;
                        // Only clear pixels take the shadow, so body pixels drawn earlier survive,
                        // and those drawn later simply paint over it. This relies on body not
                        // being 0. The limit x + w lets the shadow use the blank column but not
                        // the next glyph's cell.
                        if (px < x + w && f.image.at(px, py) == 0) f.image.set(px, py, edge);
                    }
                }
            }
        x += w;
    }
    return f;
}

Bytes disc_interface_palette() {
    // Starting from zeros makes 0..9 and 17..31 black, as none of the steps below sets them.
    Bytes p(768, 0);
    auto put = [&](int i, int r, int g, int b) {
        p[3 * i] = static_cast<std::uint8_t>(r);
        p[3 * i + 1] = static_cast<std::uint8_t>(g);
        p[3 * i + 2] = static_cast<std::uint8_t>(b);
    };
    // Greys: 10..15 from near black to white, 16 black ink.
    const int greys[7] = {24, 40, 80, 140, 200, 255, 8};
    // Index 16 comes out at level 8, darker than the near black of index 10.
    for (int i = 0; i < 7; ++i) put(10 + i, greys[i], greys[i], greys[i]);
    const int hues[8][3] = {{220, 40, 40},  {40, 180, 40},  {60, 90, 230},  {240, 220, 40},
                            {150, 100, 40}, {40, 200, 200}, {160, 60, 200}, {240, 140, 30}};
    // Ramp h starts at 32 + 16 * h, so shade 8 of yellow (h = 3) is 88, the value of art::yellow;
    // the order of hues must match those constants. For a component of 220, shade 0 gives 220 * 4
    // / 12 = 73, shade 8 gives 220 and shade 15 gives 220 + 35 * 7 / 10 = 244, so every shade
    // stays within a byte.
    for (int h = 0; h < 8; ++h)
        for (int k = 0; k < 16; ++k) {
            // Shade 8 is the hue itself; below it darker, above it towards white.
            auto shade = [k](int c) { return k <= 8 ? c * (k + 4) / 12 : c + (255 - c) * (k - 8) / 10; };
            put(32 + 16 * h + k, shade(hues[h][0]), shade(hues[h][1]), shade(hues[h][2]));
        }
    // The rest: a grey ramp, so no index is left undefined.
    for (int i = 160; i < 256; ++i) put(i, (i - 160) * 255 / 95, (i - 160) * 255 / 95, (i - 160) * 255 / 95);
    return p;
}
