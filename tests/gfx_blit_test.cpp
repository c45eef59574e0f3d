/*
 * Runs software blitters on small in-memory images and compares the result with expected pixels,
 * both inside the drawn rectangle and around it. The blitters take no arguments and read the
 * global gfx_blit, so a test fills that with setup, adjusts single fields, then calls the blitter,
 * often through a function pointer in a case table. Field changes must come after setup, because
 * it clears the whole global first. Destinations start from a known background value, so a stray
 * write or a wrongly skipped pixel shows up as a difference.
 */
#include "platform/gfx_blit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gfx.h"
#include "support/test_pixels.h"

namespace {

// Clearing gfx_blit first keeps one case's offsets from leaking into the next. The source corner
// is not a parameter: a caller that wants one other than the cleared value sets source_x and
// source_y afterwards. Both strides default to the image widths.
void setup(Pixels& dest, Pixels* src, int dx, int dy, int w, int h, std::uint8_t colour) {
    gfx_blit = {};
    gfx_blit.destination = &dest.image;
    gfx_blit.destination_stride = dest.image.width;
    // Without a source image the source fields stay cleared, which suits the rectangle blitters
    // and the missing image check.
    if (src) {
        gfx_blit.source = &src->image;
        gfx_blit.source_stride = src->image.width;
    }
    // The casts narrow to the field types, so arguments must fit: positions in signed 16 bits,
    // which allows -4, and sizes in unsigned 16 bits, which allows 65535.
    gfx_blit.destination_x = static_cast<std::int16_t>(dx);
    gfx_blit.destination_y = static_cast<std::int16_t>(dy);
    gfx_blit.width = static_cast<std::uint16_t>(w);
    gfx_blit.height = static_cast<std::uint16_t>(h);
    gfx_blit.colour = colour;
}

}  // namespace

TEST(GfxBlit, PixelRulesOfEveryOneToOneBlitter) {
    // One source row holding interesting values over a destination of 0x30.
    const std::vector<std::uint8_t> src_row = {0, 1, 5, 7, 8, 11, 12, 127, 128, 200, 255};
    struct Case {
        const char* name;
        void (*blit)();
        std::uint8_t colour;
        std::vector<std::uint8_t> want;
    };
    // Each want list matches src_row entry by entry. In the team rows the amount added is twice
    // the colour and wraps at a byte: with colour 2, 255 + 4 gives 3, and with colour 1, 255 + 2
    // gives 1.
    const Case cases[] = {
        {"masked", gfx_blit_masked, 0, {0x30, 1, 5, 7, 8, 11, 12, 127, 128, 200, 255}},
        {"opaque", gfx_blit_opaque, 0, {0, 1, 5, 7, 8, 11, 12, 127, 128, 200, 255}},
        {"fill masked", gfx_fill_masked, 9, {0x30, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"or masked", gfx_or_masked, 0x05, {0x30, 0x35, 0x35, 0x35, 0x35, 0x35, 0x35, 0x35, 0x35, 0x35, 0x35}},
        // Team colour 2 adds 4 to 1..11 and to 128..255 (signed test), keeps 12..127.
        {"team", gfx_blit_team, 2, {0x30, 5, 9, 11, 12, 15, 12, 127, 132, 204, 3}},
        {"team colour 1", gfx_blit_team, 1, {0x30, 3, 7, 9, 10, 13, 12, 127, 130, 202, 1}},
    };
    // The row once, and five times over (wide rows run in pieces, the last
    // one short).
    for (int repeats : {1, 5}) {
        const int w = 11 * repeats;
        for (const Case& c : cases) {
            Pixels src(static_cast<std::uint16_t>(w), 1);
            for (int x = 0; x < w; ++x) src.bytes[std::size_t(x)] = src_row[std::size_t(x % 11)];
            // Two extra columns and rows leave a border one pixel wide around the drawn row, so a
            // write that runs over on either side lands inside the image and can be seen.
            Pixels dest(static_cast<std::uint16_t>(w + 2), 3, 0x30);
            setup(dest, &src, 1, 1, w, 1, c.colour);
            c.blit();
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(dest.at(x + 1, 1), c.want[std::size_t(x % 11)]) << c.name << " width " << w << " x " << x;
            EXPECT_EQ(dest.at(0, 1), 0x30) << c.name;
            EXPECT_EQ(dest.at(w + 1, 1), 0x30) << c.name;
            EXPECT_EQ(dest.at(5, 0), 0x30) << c.name;
            EXPECT_EQ(dest.at(5, 2), 0x30) << c.name;
        }
    }
}

TEST(GfxBlit, OpaqueCopiesTileCellsWholeImagesAndOddRowsAlike) {
    // A 16-wide tile cell, a whole image of one width (one block) and an odd
    // rectangle (row by row): each copies exactly its rectangle, and each
    // refuses one that leaves its buffers.
    struct Case {
        const char* name;
        std::uint16_t sw, sh, dw, dh;
        int dx, dy, w, h, sx, sy;
        bool drawn;
    };
    // Refusal is all or nothing. The cell past the sheet needs source rows 50 to 65 of 64, and the
    // one past the bottom needs destination rows 6 to 12 of 12; in both, even the part that would
    // fit stays undrawn. The far corner cell ends exactly at 40 x 30 and is still drawn.
    const Case cases[] = {
        {"tile cell", 16, 64, 40, 30, 3, 5, 16, 16, 0, 32, true},
        {"tile cell in the far corner", 16, 64, 40, 30, 24, 14, 16, 16, 0, 47, true},
        {"tile cell past the sheet", 16, 64, 40, 30, 0, 0, 16, 16, 0, 50, false},
        {"whole image", 24, 10, 24, 10, 0, 0, 24, 10, 0, 0, true},
        {"whole width, fewer rows", 24, 10, 24, 12, 0, 2, 24, 7, 0, 3, true},
        {"whole width past the bottom", 24, 10, 24, 12, 0, 6, 24, 7, 0, 0, false},
        {"odd rectangle", 24, 10, 30, 12, 5, 1, 7, 3, 2, 4, true},
        {"cut cell, 12 wide", 16, 64, 40, 30, 0, 3, 12, 16, 4, 16, true},
        {"cut cell, 8 wide", 16, 64, 40, 30, 32, 3, 8, 16, 0, 16, true},
        {"cut cell, 3 wide", 16, 64, 40, 30, 37, 3, 3, 16, 0, 16, true},
        {"cut cell, 16 wide and 5 high", 16, 64, 40, 30, 10, 25, 16, 5, 0, 16, true},
        {"wide rectangle", 24, 10, 30, 12, 1, 1, 20, 3, 2, 4, true},
    };
    for (const Case& c : cases) {
        Pixels src(c.sw, c.sh);
        // The pattern repeats every 251 bytes, which is no multiple of the sheet widths, so a copy
        // from a wrong row or column shows. For the first case, source pixel (0, 32) is byte 512
        // and holds 1 + 512 % 251 = 11, which must land at (3, 5).
        for (std::size_t i = 0; i < src.bytes.size(); ++i) src.bytes[i] = static_cast<std::uint8_t>(1 + i % 251);
        Pixels dest(c.dw, c.dh, 0xEE);
        setup(dest, &src, c.dx, c.dy, c.w, c.h, 0);
        gfx_blit.source_x = static_cast<std::int16_t>(c.sx);
        gfx_blit.source_y = static_cast<std::int16_t>(c.sy);
        gfx_blit_opaque();
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                // For a refused case inside is false everywhere, so the whole destination must
                // still hold 0xEE.
                const bool inside = c.drawn && x >= c.dx && x < c.dx + c.w && y >= c.dy && y < c.dy + c.h;
                const std::uint8_t want = inside ? src.at(c.sx + x - c.dx, c.sy + y - c.dy) : 0xEE;
                ASSERT_EQ(dest.at(x, y), want) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(GfxBlit, SpriteWidthsOf16And32FollowThePixelRules) {
    // The sprite widths have rows of their own; every width keeps the rules,
    // plain and doubled, over a destination of its own and onto the source
    // image itself.
    auto team = [](std::uint8_t s, std::uint8_t d) {
        return s == 0 ? d : static_cast<std::int8_t>(s) <= 11 ? static_cast<std::uint8_t>(s + 4) : s;
    };
    struct Blitter {
        const char* name;
        void (*blit)();
        int scale;
        bool team;
    };
    const Blitter blitters[] = {{"masked", gfx_blit_masked, 1, false},
                                {"team", gfx_blit_team, 1, true},
                                {"masked 2x", gfx_blit_masked_2x, 2, false},
                                {"team 2x", gfx_blit_team_2x, 2, true}};
    for (const Blitter& b : blitters) {
        for (int w : {16, 32, 7}) {
            for (bool onto_itself : {false, true}) {
                // Only width 32 doubled is skipped, as it needs 64 columns; 16 doubled fills the
                // 32 exactly.
                if (onto_itself && w * b.scale > 32) continue;  // wider than the image itself
                Pixels src(32, 40);
                // At least every fifth byte is 0, so transparent and solid pixels mix within each
                // row.
                for (std::size_t i = 0; i < src.bytes.size(); ++i)
                    src.bytes[i] = static_cast<std::uint8_t>((i * 7) % 5 == 0 ? 0 : (i * 37) & 0xFF);
                Pixels other(100, 90, 0x30);
                Pixels& dest = onto_itself ? src : other;
                // Both copies are taken before the blit, because when drawing onto itself dest and
                // src are the same image and the expected values must come from its earlier state.
                const Pixels before = dest;
                const Pixels source = src;
                // Dividing by the scale makes the first written row 20 either way: rows 20..27
                // plain and 20..35 doubled. Both stay clear of source rows 1..8, so no source
                // pixel is overwritten while it is still to be read.
                const int dx = onto_itself ? 0 : 3, dy = onto_itself ? 20 / b.scale : 2;
                setup(dest, &src, dx, dy, w, 8, 2);
                gfx_blit.source_y = 1;
                b.blit();
                for (int y = 0; y < dest.image.height; ++y)
                    for (int x = 0; x < dest.image.width; ++x) {
                        // Maps a screen pixel back to its sprite pixel. Doubled with dx 3, columns
                        // 6 and 7 both give sx 0, since the position is scaled along with the
                        // sprite.
                        const int sx = x / b.scale - dx, sy = y / b.scale - dy;
                        std::uint8_t want = before.at(x, y);
                        if (sx >= 0 && sx < w && sy >= 0 && sy < 8) {
                            const std::uint8_t v = source.at(sx, sy + 1);
                            want = b.team ? team(v, want) : (v ? v : want);
                        }
                        ASSERT_EQ(dest.at(x, y), want) << b.name << " width " << w << " onto itself " << onto_itself
                                                       << " at " << x << "," << y;
                    }
            }
        }
    }
}

TEST(GfxBlit, RectanglesAndOrRectsEvenStart) {
    struct Case {
        const char* name;
        void (*blit)();
        int x;
        std::uint8_t colour;
        int first, last;       // columns changed
        std::uint8_t value;    // what they become from 0x31
    };
    // The results follow from 0x31: 0x31 & 0x0F is 0x01 and 0x31 | 0x80 is 0xB1. The odd start of
    // the or form moves the whole span, which keeps its width of 3: columns 4..6 in place of 5..7.
    const Case cases[] = {
        {"fill", gfx_fill_rect, 5, 0x7A, 5, 7, 0x7A},
        {"and", gfx_and_rect, 5, 0x0F, 5, 7, 0x01},
        {"or from an odd x starts one to the left", gfx_or_rect, 5, 0x80, 4, 6, 0xB1},
        {"or from an even x", gfx_or_rect, 6, 0x80, 6, 8, 0xB1},
    };
    for (const Case& c : cases) {
        Pixels dest(12, 4, 0x31);
        setup(dest, nullptr, c.x, 1, 3, 2, c.colour);
        c.blit();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool in = y >= 1 && y <= 2 && x >= c.first && x <= c.last;
                EXPECT_EQ(dest.at(x, y), in ? c.value : 0x31) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(GfxBlit, StridesStepRowsAndSourceOffsets) {
    // A 4 x 4 sprite at source (2, 1) of a 10-wide sheet, to (3, 2) of a 16-wide
    // destination; strides are the image widths.
    Pixels sheet(10, 6);
    // Every byte of the sheet is distinct, so a wrong stride cannot match by chance. Source (2, 1)
    // is byte 12 with value 13, and it belongs at destination byte 2 * 16 + 3 = 35.
    for (int i = 0; i < 60; ++i) sheet.bytes[std::size_t(i)] = static_cast<std::uint8_t>(i + 1);
    Pixels dest(16, 8);
    setup(dest, &sheet, 3, 2, 4, 4, 0);
    gfx_blit.source_x = 2;
    gfx_blit.source_y = 1;
    gfx_blit_opaque();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.at(3 + x, 2 + y), sheet.at(2 + x, 1 + y));
    // These are the neighbours just left of the first row and just right of the last one.
    EXPECT_EQ(dest.at(2, 2), 0);
    EXPECT_EQ(dest.at(7, 5), 0);
}

TEST(GfxBlit, DoubledFormsCoverTwiceTheFootprint) {
    // A 16 x 16 sprite at destination (10, 10) covers screen pixels 20..51.
    Pixels sprite(16, 16, 0x22);
    sprite.bytes[0] = 0;  // one transparent pixel at (0, 0)
    struct Case {
        const char* name;
        void (*blit)();
        std::uint8_t colour;
        std::uint8_t value;       // what a sprite pixel makes of the 0x10 background
        std::uint8_t transparent; // what the transparent pixel leaves
    };
    // The or form gives 0x10 | 0x41 = 0x51. The team form leaves 0x22 as it is, because 34 lies
    // above the shifted range; the single pixel check at the end covers a value that does change.
    const Case cases[] = {
        {"masked", gfx_blit_masked_2x, 0, 0x22, 0x10},
        {"opaque", gfx_blit_opaque_2x, 0, 0x22, 0x00},
        {"or masked", gfx_or_masked_2x, 0x41, 0x51, 0x10},
        {"team", gfx_blit_team_2x, 3, 0x22, 0x10},
    };
    for (const Case& c : cases) {
        Pixels dest(64, 64, 0x10);
        setup(dest, &sprite, 10, 10, 16, 16, c.colour);
        c.blit();
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool in = x >= 20 && x <= 51 && y >= 20 && y <= 51;
                // The one transparent sprite pixel becomes a 2 x 2 block on the screen.
                const bool hole = x >= 20 && x <= 21 && y >= 20 && y <= 21;
                const std::uint8_t want = !in ? 0x10 : hole ? c.transparent : c.value;
                ASSERT_EQ(dest.at(x, y), want) << c.name << " at " << x << "," << y;
            }
    }
    // The team rule applies to doubled pixels too.
    Pixels small(1, 1, 5);
    Pixels dest(4, 4);
    setup(dest, &small, 1, 1, 1, 1, 2);
    gfx_blit_team_2x();
    EXPECT_EQ(dest.at(2, 2), 9);
    EXPECT_EQ(dest.at(3, 3), 9);
}

TEST(GfxBlit, SmallTeamBlitHasItsOwnAddressing) {
    // Packed 3 x 2 source starting at byte 4 of its image; destination starting
    // at byte 10 + 2 of a 10-wide image, rows one destination width apart.
    Pixels src(10, 1);
    const std::uint8_t packed[6] = {7, 8, 0, 1, 255, 4};
    std::copy(packed, packed + 6, src.bytes.begin() + 4);
    Pixels dest(10, 4, 0x55);
    setup(dest, &src, 0, 0, 3, 2, 16);
    // For this blitter the two stride fields act as byte offsets of the first pixel: 4 into the
    // source and 12 into the destination, which is pixel (2, 1) of a 10-wide image. They replace
    // the widths that setup stored.
    gfx_blit.source_stride = 4;
    gfx_blit.destination_stride = 12;
    gfx_blit_team_small();
    // Here the colour is added once, not doubled as in gfx_blit_team, and only values 1 to 7
    // change.
    EXPECT_EQ(dest.at(2, 1), 23);    // 7 + 16
    EXPECT_EQ(dest.at(3, 1), 8);     // 8 has a bit above the lowest three
    EXPECT_EQ(dest.at(4, 1), 0x55);  // transparent
    EXPECT_EQ(dest.at(2, 2), 17);    // 1 + 16
    EXPECT_EQ(dest.at(3, 2), 255);
    EXPECT_EQ(dest.at(4, 2), 20);
    EXPECT_EQ(dest.at(1, 1), 0x55);
    EXPECT_EQ(dest.at(2, 3), 0x55);
}

TEST(GfxBlit, RectanglesOutsideTheirImagesDrawNothing) {
    // Each case reaches outside the source or the destination buffer; the
    // sanitizer fails the test on any such access, and nothing is drawn (the
    // rectangle blitters read no source, so a source fault does not stop them).
    struct Case {
        const char* name;
        int dx, dy, w, h, sx, sy;
        bool source_fault;
    };
    // The source columns case would end inside the sheet's bytes, since it reads the early rows
    // only; it is refused because 12 + 8 exceeds the row width of 16.
    const Case cases[] = {
        {"source rows past the sheet", 0, 0, 8, 8, 0, 60, true},
        {"source columns past the sheet", 0, 0, 8, 8, 12, 0, true},
        {"negative unclipped destination", -4, 0, 8, 8, 0, 0, false},
        {"destination past the bottom", 0, 30, 8, 8, 0, 0, false},
        {"destination past the right", 28, 0, 8, 8, 0, 0, false},
        {"huge", 0, 0, 65535, 65535, 0, 0, false},
    };
    struct Blitter {
        void (*blit)();
        bool reads_source;
    };
    const Blitter blitters[] = {{gfx_blit_masked, true},    {gfx_blit_opaque, true},    {gfx_fill_masked, true},
                                {gfx_or_masked, true},      {gfx_blit_team, true},      {gfx_blit_masked_2x, true},
                                {gfx_blit_opaque_2x, true}, {gfx_or_masked_2x, true},   {gfx_blit_team_2x, true},
                                {gfx_fill_rect, false},     {gfx_or_rect, false},       {gfx_and_rect, false}};
    for (const Case& c : cases) {
        for (const Blitter& b : blitters) {
            Pixels sheet(16, 64, 3);
            Pixels dest(32, 32, 0x44);
            // Colour 1 changes 0x44 under each rectangle form: fill gives 0x01, or gives 0x45 and
            // and gives 0x00. A rectangle that was drawn therefore cannot pass for an untouched
            // one.
            setup(dest, &sheet, c.dx, c.dy, c.w, c.h, 1);
            gfx_blit.source_x = static_cast<std::int16_t>(c.sx);
            gfx_blit.source_y = static_cast<std::int16_t>(c.sy);
            b.blit();
            const bool untouched = std::all_of(dest.bytes.begin(), dest.bytes.end(), [](auto v) { return v == 0x44; });
            // Works in both directions: a blitter that reads no source must draw when only the
            // source is at fault, and in the other combinations the destination must stay as it
            // was.
            EXPECT_EQ(untouched, b.reads_source || !c.source_fault) << c.name;
        }
    }
    // The small team blit's offsets past either buffer.
    for (auto [src_off, dest_off] : {std::pair{1020u, 0u}, std::pair{0u, 1000u}, std::pair{0xFFFFFFFCu, 0u}}) {
        Pixels sheet(16, 64, 3);
        Pixels dest(32, 32, 0x44);
        setup(dest, &sheet, 0, 0, 8, 8, 1);
        gfx_blit.source_stride = src_off;
        gfx_blit.destination_stride = dest_off;
        gfx_blit_team_small();
        EXPECT_TRUE(std::all_of(dest.bytes.begin(), dest.bytes.end(), [](auto v) { return v == 0x44; }));
    }
    // A missing image draws nothing either.
    Pixels dest(8, 8, 1);
    setup(dest, nullptr, 0, 0, 2, 2, 0);
    gfx_blit_masked();
    gfx_blit_team_small();
    EXPECT_EQ(dest.at(0, 0), 1);
}
