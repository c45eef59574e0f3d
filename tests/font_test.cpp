#include "platform/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/data.h"
#include "platform/key.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"

namespace {

// A font whose glyphs are all 6 wide except the blank glyph (3 wide).
struct TestFont {
    GlyphEntry glyphs[font_glyph_count];
    Font font{nullptr, glyphs, 10};
    TestFont() {
        for (int i = 0; i < font_glyph_count; ++i)
            glyphs[i] = GlyphEntry{static_cast<std::int16_t>(6 * (i % 50)), static_cast<std::int16_t>(10 * (i / 50)),
                                   6};
        glyphs[0].width = 3;
    }
};

}  // namespace

TEST(Font, CharacterMap) {
    for (int c = 33; c <= 127; ++c) EXPECT_EQ(font_char_map[c], c - 32) << c;
    const std::pair<int, int> extra[] = {{129, 105}, {130, 96},  {132, 103}, {133, 107}, {135, 108},
                                         {136, 110}, {138, 111}, {139, 112}, {140, 113}, {147, 114},
                                         {148, 104}, {150, 115}, {160, 95},  {161, 102}, {162, 99},
                                         {163, 97},  {164, 98},  {168, 100}, {173, 101}, {225, 106}};
    int mapped = 0;
    for (auto [code, glyph] : extra) EXPECT_EQ(font_char_map[code], glyph) << code;
    for (int c = 0; c < 256; ++c) mapped += font_char_map[c] != 0;
    EXPECT_EQ(mapped, 95 + 20);  // everything else, the space included, is the blank glyph
    EXPECT_EQ(font_char_map[32], 0);
}

TEST(Font, TextSize) {
    TestFont f;
    struct Case {
        const char* text;
        std::int8_t spacing;
        int w, h;
    };
    const Case cases[] = {
        {"AB\nC", 1, 14, 21},     // widest line with the spacing after its last glyph
        {"AB\r\nC", 1, 14, 21},   // "\r\n" ends a line as "\n" does
        {"A\n\nB", 1, 11, 21},    // the second break is a glyph of the second line
        {"A\n", 0, 6, 21},        // a break at the end still counts its line
        {"", 0, 0, 10},
        {" \xC8", 0, 6, 10},      // space and an unmapped code take the blank glyph's width
        {"A\rB", -1, 12, 10},    // a lone "\r" is a glyph
        {"ABC\nA\nAB", 2, 24, 32},
    };
    for (const Case& c : cases) {
        std::int16_t w = -1, h = -1;
        font_text_size(c.text, f.font, &w, &h, c.spacing);
        EXPECT_EQ(w, c.w) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
    }
}

TEST(Font, GlyphTableRoundTrip) {
    TestFont f;
    ByteWriter w;
    font_glyphs_write(w, f.glyphs);
    ASSERT_EQ(w.size(), font_glyph_table_size);
    GlyphEntry back[font_glyph_count] = {};
    ByteReader r(w.data().data(), w.size());
    ASSERT_TRUE(font_glyphs_read(r, back));
    for (int i = 0; i < font_glyph_count; ++i) {
        EXPECT_EQ(back[i].x, f.glyphs[i].x);
        EXPECT_EQ(back[i].y, f.glyphs[i].y);
        EXPECT_EQ(back[i].width, f.glyphs[i].width);
    }
    ByteReader short_reader(w.data().data(), w.size() - 1);
    GlyphEntry untouched[font_glyph_count] = {};
    EXPECT_FALSE(font_glyphs_read(short_reader, untouched));
    EXPECT_EQ(untouched[0].width, 0);
}

TEST(FontDeathTest, GlyphOutsideItsImageIsRefused) {
    struct Case {
        GlyphEntry glyph;
        const char* why;
    };
    // The image is 300 x 30 with line height 10: the test font's three rows fill it.
    const Case cases[] = {{{295, 0, 6}, "right edge"}, {{-1, 0, 2}, "left edge"}, {{0, 21, 4}, "bottom edge"},
                          {{0, -2, 4}, "top edge"}};
    for (const Case& c : cases) {
        TestFont f;
        int bad = -1;
        ASSERT_TRUE(font_glyphs_fit(f.glyphs, 300, 30, 10, &bad)) << "glyph " << bad;  // the unchanged table fits
        f.glyphs[42] = c.glyph;
        EXPECT_FALSE(font_glyphs_fit(f.glyphs, 300, 30, 10, &bad)) << c.why;
        EXPECT_EQ(bad, 42) << c.why;
        EXPECT_EXIT(font_glyphs_check(f.glyphs, "ADVFSIZE", 300, 30, 10), testing::ExitedWithCode(0),
                    "Glyph table ADVFSIZE: glyph 42 .*outside")
            << c.why;
    }
}

TEST(Font, DiscFontsFitTheirImages) {
    ScopedCwd cwd(std::filesystem::path(POG_TEST_DATA_DIR) / "play");
    ScopedPool pool;
    data_locate();
    struct Case {
        const char* table;
        int w, h, line;
    };
    for (const Case& c : {Case{"ADVFSIZE", 320, 30, 10}, Case{"FSIZE320", 320, 80, 20}, Case{"FSIZE640", 640, 160, 40}}) {
        GlyphEntry glyphs[font_glyph_count] = {};
        font_load_glyphs(c.table, glyphs, c.w, c.h, c.line);
        // Every mapped glyph has a picture of its own.
        for (int g = 1; g < font_glyph_count; ++g) EXPECT_GT(glyphs[g].width, 0) << c.table << " " << g;
        EXPECT_NE(glyphs[1].x + glyphs[1].y * 1000, glyphs[2].x + glyphs[2].y * 1000);
    }
}

TEST(FontDeathTest, ShortGlyphTableIsRefused) {
    TempDir dir;
    write_file(dir.path() / "disc" / "PGLS" / "INVDET.PGL", std::vector<std::uint8_t>(16, 0));
    write_file(dir.path() / "disc" / "PGLS" / "ADVFSIZE.PGL", std::vector<std::uint8_t>(579, 0));
    write_text(dir.path() / "play" / "pogglets.pgl", disc_windows_root(dir.path() / "disc"));
    ScopedCwd cwd(dir.path() / "play");
    ScopedPool pool;
    EXPECT_EXIT(
        {
            data_locate();
            GlyphEntry glyphs[font_glyph_count];
            font_load_glyphs("ADVFSIZE", glyphs, 320, 30, 10);
        },
        testing::ExitedWithCode(0), "Glyph table ADVFSIZE has 579 bytes, not 580");
}

TEST(KeyLineEdit, Rules) {
    struct Case {
        const char* start;
        int cursor;
        int max;
        std::vector<int> keys;  // typed codes; 0 announces an extended key
        const char* text;
        int cursor_after;
        int enters;  // calls that returned 1
    };
    const Case cases[] = {
        {"", 0, 8, {'A', 'b', '1'}, "Ab1", 3, 0},
        {"AC", 1, 8, {'B'}, "ABC", 2, 0},                                   // insert at the cursor
        {"ABCD", 4, 4, {'E', 8, 'X'}, "ABCX", 4, 0},                        // full: letters ignored, backspace works
        {"ABCD", 4, 4, {13}, "ABCD", 4, 1},                                 // full: Enter works
        {"AB", 2, 8, {0, 75, 0, 75, 0, 75, 'X'}, "XAB", 1, 0},              // left stops at 0
        {"AB", 0, 8, {0, 77, 0, 77, 0, 77, 'X'}, "ABX", 3, 0},              // right stops at the end
        {"ABC", 1, 8, {0, 83}, "AC", 1, 0},                                 // delete under the cursor
        {"ABC", 3, 8, {0, 83}, "ABC", 3, 0},                                // delete at the end: nothing
        {"ABC", 0, 8, {8}, "ABC", 0, 0},                                    // backspace at 0: nothing
        {"ABC", 2, 8, {8}, "AC", 1, 0},
        {"AB", 2, 8, {128, 200, 255, 27, 9, 31}, "AB", 2, 0},               // other codes are ignored
        {"AB", 2, 8, {0}, "AB", 2, 0},                                      // a lone 0 pops nothing more
    };
    for (const Case& c : cases) {
        char buffer[16] = {};
        std::strcpy(buffer, c.start);
        std::int32_t cursor = c.cursor;
        key_queue_clear();
        for (int k : c.keys) key_queue_push(k);
        int enters = 0, calls = 0;
        while (key_queue_count() > 0 && calls < 32) {
            const int before = key_queue_count();
            enters += key_line_edit(buffer, c.max, &cursor);
            ++calls;
            // At most one key (two codes for an extended key) per call.
            EXPECT_GE(key_queue_count(), before - 2);
        }
        EXPECT_STREQ(buffer, c.text) << c.start;
        EXPECT_EQ(cursor, c.cursor_after) << c.start;
        EXPECT_EQ(enters, c.enters) << c.start;
    }
    key_queue_clear();
    std::int32_t cursor = 0;
    char buffer[4] = {};
    EXPECT_EQ(key_line_edit(buffer, 3, &cursor), 0);  // an empty queue: nothing
    EXPECT_EQ(key_queue_count(), 0);
}
