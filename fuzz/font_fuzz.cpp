// Glyph tables from data files, and texts drawn with them: a table is either
// refused or every text drawn with it stays inside the glyph image and the
// screen (the address sanitizer watches both, each exactly its size).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "interface/control.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < font_glyph_table_size) return 0;
    ByteReader r(data, font_glyph_table_size);
    GlyphEntry glyphs[font_glyph_count];
    if (!font_glyphs_read(r, glyphs)) std::abort();  // a whole table is always read
    if (!font_glyphs_fit(glyphs, 320, 30, 10, nullptr)) return 0;
    std::vector<std::uint8_t> glyph_px(320 * 30, 7), screen_px(160 * 100, 0);
    Image glyph_image{glyph_px.data(), 320, 30, 8};
    Image screen{screen_px.data(), 160, 100, 8};
    const std::string text(reinterpret_cast<const char*>(data) + font_glyph_table_size,
                           size - font_glyph_table_size);  // ends at its first zero byte
    const Font font{&glyph_image, glyphs, 10};
    std::int16_t w = 0, h = 0;
    font_text_size(text.c_str(), font, &w, &h, 1);
    if (h < 10) std::abort();
    PlayerControl row{};
    control_current = &row;
    gfx_screen = &screen;
    gfx_blit = {};
    gfx_blit.clip_right = 160;
    gfx_blit.clip_bottom = 100;
    gfx_lock_per_blit = 0;
    font_draw_text(-5, 3, text.c_str(), &glyph_image, glyphs, 10, -1, gfx_blit_masked);
    gfx_screen = nullptr;
    control_current = nullptr;
    return 0;
}
