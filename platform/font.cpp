/*
 * Turns zero-terminated text into glyph blits or a measured size, and edits one line of typed
 * text. Each byte passes through font_char_map to an index into a glyph table, whose entry
 * supplies the source rectangle and the advance. Tables come from a file whose size is checked
 * first, then parsed, then checked against the glyph image. Drawing and measuring step through
 * breaks and widths alike, so a change to one must be made in the other.
 */
#include "platform/font.h"

#include <cstdio>
#include <cstring>

#include "platform/data.h"
#include "platform/gfx.h"
#include "platform/key.h"
#include "platform/pool.h"
#include "platform/win.h"

namespace {

// Codes 33 to 127 become 1 to 95, so 'A' (65) gives 33. Codes set by neither loop, the space among
// them, stay 0. The highest index is 115, the last entry of a glyph table.
constexpr std::array<std::uint8_t, 256> make_char_map() {
    std::array<std::uint8_t, 256> m{};
    for (int c = 33; c <= 127; ++c) m[c] = static_cast<std::uint8_t>(c - 32);
    constexpr std::uint8_t extra[][2] = {
        {129, 105}, {130, 96},  {132, 103}, {133, 107}, {135, 108}, {136, 110}, {138, 111},
        {139, 112}, {140, 113}, {147, 114}, {148, 104}, {150, 115}, {160, 95},  {161, 102},
        {162, 99},  {163, 97},  {164, 98},  {168, 100}, {173, 101}, {225, 106},
    };
    for (const auto& e : extra) m[e[0]] = e[1];
    return m;
}

// Length of the line break at text[i]: 2 for "\r\n", 1 for "\n", 0 for none.
int line_break_at(const char* text, unsigned i) {
    if (text[i] == '\n') return 1;
    // Reading text[i + 1] stays within the text, since text[i] is not the terminator here. A lone
    // '\r' is no break and maps to glyph 0.
    if (text[i] == '\r' && text[i + 1] == '\n') return 2;
    return 0;
}

}  // namespace

const std::array<std::uint8_t, 256> font_char_map = make_char_map();

bool font_glyphs_read(ByteReader& r, GlyphEntry* glyphs) {
    // Filled locally first, so that a short read leaves the caller's table as it was.
    GlyphEntry read[font_glyph_count];
    for (GlyphEntry& g : read) {
        g.x = r.i16();
        g.y = r.i16();
        g.width = r.u8();
    }
    if (!r.ok()) return false;
    // Copies the in-memory size, which padding can make larger than the stored 5 bytes per entry.
    std::memcpy(glyphs, read, sizeof read);
    return true;
}

void font_glyphs_write(ByteWriter& w, const GlyphEntry* glyphs) {
    // Field order and widths must mirror font_glyphs_read.
    for (int i = 0; i < font_glyph_count; ++i) {
        w.i16(glyphs[i].x);
        w.i16(glyphs[i].y);
        w.u8(glyphs[i].width);
    }
}

bool font_glyphs_fit(const GlyphEntry* glyphs, int image_width, int image_height, int line_height, int* bad) {
    for (int i = 0; i < font_glyph_count; ++i) {
        const GlyphEntry& g = glyphs[i];
        // Right and bottom edges are exclusive: in an image 320 wide, a glyph 8 wide fits at x 312
        // but not at 313.
        if (g.x < 0 || g.y < 0 || g.x + g.width > image_width || g.y + line_height > image_height) {
            if (bad) *bad = i;
            return false;
        }
    }
    return true;
}

void font_glyphs_check(const GlyphEntry* glyphs, const char* table_name, int image_width, int image_height,
                       int line_height) {
    int i = 0;
    if (font_glyphs_fit(glyphs, image_width, image_height, line_height, &i)) return;
    const GlyphEntry& g = glyphs[i];
    win_fatal_exitf("Glyph table %s: glyph %d (%d, %d, width %d) lies outside its %dx%d glyph image", table_name, i,
                    g.x, g.y, g.width, image_width, image_height);
}

void font_load_glyphs(const char* table_name, GlyphEntry* glyphs, int image_width, int image_height,
                      int line_height) {
    std::uint32_t size = 0;
    std::uint8_t* block = data_load_file(table_name, &size, 0);
    if (size != font_glyph_table_size) {
        pool_free(&block);
        win_fatal_exitf("Glyph table %s has %u bytes, not %u", table_name, size, font_glyph_table_size);
    }
    ByteReader r(block, size);
    font_glyphs_read(r, glyphs);
    // The entries are already copied out, and the check below may end the program, so the block
    // goes back first.
    pool_free(&block);
    font_glyphs_check(glyphs, table_name, image_width, image_height, line_height);
}

// With line height 8, glyphs 6 wide and spacing 1, "AB\nC" has lines of 14 and 7, giving width 14
// and height 8 + 9 = 17. Empty text gives width 0 and one line height.
void font_text_size(const char* text, const Font& font, std::int16_t* width, std::int16_t* height,
                    std::int8_t spacing) {
    std::int16_t w = 0;
    std::int16_t h = font.line_height;
    std::int16_t line = 0;
    std::uint16_t i = 0;
    while (text[i] != '\0') {
        if (const int brk = line_break_at(text, i)) {
            h = static_cast<std::int16_t>(h + font.line_height + 1);
            if (line > w) w = line;
            line = 0;
            i = static_cast<std::uint16_t>(i + brk);
            if (text[i] == '\0') break;
            // The character after a break is always a glyph.
        }
        // The cast keeps codes above 127 from becoming negative indexes where char is signed.
        const std::uint8_t glyph = font_char_map[static_cast<std::uint8_t>(text[i])];
        line = static_cast<std::int16_t>(line + font.glyphs[glyph].width + spacing);
        ++i;
    }
    // The last line has no break after it to record its width.
    if (line > w) w = line;
    *width = w;
    *height = h;
}

int key_line_edit(char* buffer, int max_length, std::int32_t* cursor) {
    if (key_queue_count() == 0) return 0;
    int code = key_queue_pop();
    if (code == 0) {
        // An extended key is a 0 and its code; a 0 with nothing after it is
        // dropped rather than taking from an empty queue.
        if (key_queue_count() == 0) return 0;
        // Adding 256 keeps extended keys apart from characters: 0 then 75 gives 331, cursor left,
        // while a plain 75 is 'K'.
        code = key_queue_pop() + 256;
    }
    const int length = static_cast<int>(std::strlen(buffer));
    std::int32_t& at = *cursor;
    // The caller owns the cursor and may have changed the text since, so it is brought back into
    // 0..length before any move uses it.
    if (at < 0) at = 0;
    if (at > length) at = length;
    if (code >= 32 && code <= 127) {
        if (length < max_length) {
            // The count includes the terminator: at position 1 of "abc", 3 bytes move. The ranges
            // overlap, hence memmove.
            std::memmove(buffer + at + 1, buffer + at, static_cast<std::size_t>(length - at + 1));
            buffer[at] = static_cast<char>(code);
            ++at;
        }
    } else if (code == key_code_left) {
        if (at > 0) --at;
    } else if (code == key_code_right) {
        if (at < length) ++at;
    } else if (code == key_code_delete) {
        // Moves the tail after the removed character, terminator included.
        if (at < length) std::memmove(buffer + at, buffer + at + 1, static_cast<std::size_t>(length - at));
    } else if (code == key_code_backspace) {
        if (at > 0) {
            std::memmove(buffer + at - 1, buffer + at, static_cast<std::size_t>(length - at + 1));
            --at;
        }
    } else if (code == key_code_enter) {
        return 1;
    }
    return 0;
}

void font_draw_text(std::int16_t x, std::int16_t y, const char* text, Image* glyph_image, const GlyphEntry* glyphs,
                    std::uint8_t line_height, std::int8_t spacing, FontBlitter blitter) {
    BlitParams& b = gfx_blit;
    b.source = glyph_image;
    b.destination = gfx_screen;
    b.source_stride = glyph_image ? glyph_image->width : 0;
    b.destination_stride = gfx_screen ? gfx_screen->width : 0;
    const std::int16_t start_x = x;
    std::uint16_t i = 0;
    while (text[i] != '\0') {
        if (const int brk = line_break_at(text, i)) {
            y = static_cast<std::int16_t>(y + line_height + 1);
            x = start_x;
            i = static_cast<std::uint16_t>(i + brk);
            if (text[i] == '\0') break;
            // The character after a break is always drawn as a glyph.
        }
        const GlyphEntry& g = glyphs[font_char_map[static_cast<std::uint8_t>(text[i])]];
        // All fields are set anew for each glyph, because clipping overwrites the source position
        // and size.
        b.world_x = x;
        b.world_y = y;
        b.source_x = g.x;
        b.source_y = g.y;
        b.width = g.width;
        b.height = line_height;
        if (gfx_screen) b.destination_stride = gfx_screen->width;  // follows the back buffer
        // Clipping must come before the blitter, as it works out the destination position; it also
        // reads control_current, which must be set.
        if (glyph_image && g.width > 0 && gfx_clip_blit()) blitter();
        // Advances by the table's width, not b.width, which clipping may have cut; hidden glyphs
        // advance too.
        x = static_cast<std::int16_t>(x + g.width + spacing);
        ++i;
    }
}
