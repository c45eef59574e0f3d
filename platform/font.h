// Bitmap-font text: the font record, the character-to-glyph map, drawing and
// measuring a text, and the one-line text editor fed by the typed-key queue.
#pragma once

#include <array>
#include <cstdint>

#include "platform/bytes.h"

struct Image;

// One glyph's rectangle in the glyph image; every glyph is the font's line
// height tall. Stored as 5 bytes: i16 x, i16 y, u8 width.
struct GlyphEntry {
    std::int16_t x;
    std::int16_t y;
    std::uint8_t width;
};

// Glyphs in every glyph table, and the table's stored size.
constexpr int font_glyph_count = 116;
constexpr std::uint32_t font_glyph_table_size = font_glyph_count * 5;

struct Font {
    Image* image;         // the glyph image
    GlyphEntry* glyphs;   // font_glyph_count entries
    std::uint8_t line_height;
};

// Character code (the DOS code page of the game's texts) -> glyph index; 0 is
// the blank glyph.
extern const std::array<std::uint8_t, 256> font_char_map;

// The stored glyph table: font_glyph_count entries of 5 bytes. The reader
// leaves the table untouched and returns false unless the whole table was there.
bool font_glyphs_read(ByteReader& r, GlyphEntry* glyphs);
void font_glyphs_write(ByteWriter& w, const GlyphEntry* glyphs);
// True when every glyph rectangle lies inside a glyph image of the given size
// and line height; else *bad is the first glyph outside it.
bool font_glyphs_fit(const GlyphEntry* glyphs, int image_width, int image_height, int line_height, int* bad);
// Checks every glyph rectangle against a glyph image of the given size and line
// height; a glyph outside it is fatal, naming the table and the glyph.
void font_glyphs_check(const GlyphEntry* glyphs, const char* table_name, int image_width, int image_height,
                       int line_height);
// Reads a glyph table file (exactly font_glyph_table_size bytes) into glyphs and
// checks it against the image size; a missing, short or bad table is fatal.
void font_load_glyphs(const char* table_name, GlyphEntry* glyphs, int image_width, int image_height,
                      int line_height);

// The blitter a text is drawn with (one of the blitters of the display).
using FontBlitter = void (*)();

// Draws a zero-terminated text with its top-left corner at map position (x, y)
// onto the screen, glyph by glyph, through gfx_blit and the given blitter. The
// caller sets the clip window (and the colour, for one-colour blitters).
void font_draw_text(std::int16_t x, std::int16_t y, const char* text, Image* glyph_image,
                    const GlyphEntry* glyphs, std::uint8_t line_height, std::int8_t spacing,
                    FontBlitter blitter);
// The size a text takes: the widest line (with the spacing after its last
// glyph) and lines x (line height + 1) - 1.
void font_text_size(const char* text, const Font& font, std::int16_t* width, std::int16_t* height,
                    std::int8_t spacing);

// Applies at most one key of the typed-key queue to a zero-terminated buffer of
// at most max_length characters (the buffer holds max_length + 1 bytes).
// Returns 1 when Enter was typed, else 0.
int key_line_edit(char* buffer, int max_length, std::int32_t* cursor);

// Key codes the editor knows: extended keys arrive as a 0 followed by their
// code, and count as that code plus 256.
constexpr int key_code_backspace = 8;
constexpr int key_code_enter = 13;
constexpr int key_code_left = 331;
constexpr int key_code_right = 333;
constexpr int key_code_delete = 339;
