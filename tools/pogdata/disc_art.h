// Drawing helpers for the pictures of the disc: an 8-bit canvas, boxes, and
// text in the disc's own bitmap font (the same design the font files hold).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/font.h"
#include "tools/pogdata/disc.h"

// Colour indices the interface pictures use (0 is transparent for masked
// blits; all others lie in 10..245, the colours a palette upload sets).
// disc_interface_palette gives them their colours: greys 10..16, and eight
// ramps of 16 shades from index 32 on (red, green, blue, yellow, brown, cyan,
// violet, orange), each named here by its middle shade.
namespace art {
constexpr std::uint8_t clear = 0;  // transparent
constexpr std::uint8_t black = 16;
constexpr std::uint8_t white = 15;
constexpr std::uint8_t light = 14;
constexpr std::uint8_t grey = 13;
constexpr std::uint8_t dark = 12;
constexpr std::uint8_t shadow = 11;
constexpr std::uint8_t red = 40;
constexpr std::uint8_t green = 56;
constexpr std::uint8_t blue = 72;
constexpr std::uint8_t yellow = 88;
constexpr std::uint8_t brown = 104;
constexpr std::uint8_t cyan = 120;
constexpr std::uint8_t violet = 136;
constexpr std::uint8_t orange = 152;
constexpr std::uint8_t ramp(std::uint8_t named, int shade) {  // shade -8..7 around the named colour
    return static_cast<std::uint8_t>(named + shade);
}
}  // namespace art

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, 0) {}
    int width() const { return w_; }
    int height() const { return h_; }
    const Bytes& pixels() const { return px_; }
    std::uint8_t at(int x, int y) const { return inside(x, y) ? px_[idx(x, y)] : 0; }
    void set(int x, int y, std::uint8_t c) {
        if (inside(x, y)) px_[idx(x, y)] = c;
    }
    void fill(int x, int y, int w, int h, std::uint8_t c);
    // A filled box with a one-pixel light top-left and dark bottom-right edge.
    void bevel(int x, int y, int w, int h, std::uint8_t face);
    void frame(int x, int y, int w, int h, std::uint8_t c);
    // Text in the small design (10 rows a line) scaled by sx, sy.
    int text(int x, int y, std::string_view s, std::uint8_t c, int sx = 1, int sy = 1);
    // Text centred in a box.
    void text_centred(int x, int y, int w, int h, std::string_view s, std::uint8_t c, int sx = 1, int sy = 1);

private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    std::size_t idx(int x, int y) const { return static_cast<std::size_t>(y) * w_ + x; }
    int w_, h_;
    Bytes px_;
};

// The font design: each glyph is a cell of art_glyph_rows rows; its width in
// pixels (without the blank column after it) and whether pixel (x, y) is set.
constexpr int art_glyph_rows = 10;
int art_glyph_width(int glyph);
bool art_glyph_pixel(int glyph, int x, int y);
// Width of a text in the small design (each glyph plus one blank column).
int art_text_width(std::string_view s);

// A font picture and its glyph table: the glyphs packed in rows of line
// height, each scaled by (sx, sy) and followed by a blank column of sx pixels;
// the glyph body in colour body, with a one-pixel shadow in colour edge when
// edge is not 0.
struct ArtFont {
    Canvas image;
    GlyphEntry glyphs[font_glyph_count];
};
ArtFont art_make_font(int width, int height, int sx, int sy, std::uint8_t body, std::uint8_t edge);

// The fonts as the disc holds them: the small font, and the large font for
// display mode 1 (320 x 240) or 2 (640 x 480).
ArtFont disc_small_font();
ArtFont disc_large_font(int mode);

// The palette of the interface colours above: 768 bytes R, G, B (0..255), colour
// 0 black. The loading screen's palette "LOADPAL" is this palette.
Bytes disc_interface_palette();
