/*
 * Checks dib_write and dib_read against each other and against fixed byte positions in the encoded
 * bitmap. Small pictures are encoded and read back, then single header fields are damaged or the
 * end is cut off, and the reader has to refuse. The last test reads two pictures out of the host's
 * resources.
 */
#include "platform/dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "host/host_resource.h"

namespace {

Dib small_picture(int w, int h) {
    Dib d;
    d.width = w;
    d.height = h;
    for (int i = 0; i < 256; ++i) {
        d.palette[i][0] = static_cast<std::uint8_t>(i);
        d.palette[i][1] = static_cast<std::uint8_t>(255 - i);
        d.palette[i][2] = static_cast<std::uint8_t>(i * 3);
    }
    // The largest picture here has 16 pixels, so the values run from 0 to 105 without wrapping and
    // no two are alike; swapped rows or columns therefore fail the comparison.
    for (int i = 0; i < w * h; ++i) d.pixels.push_back(static_cast<std::uint8_t>(i * 7));
    return d;
}

std::vector<std::uint8_t> encode(const Dib& d) {
    ByteWriter w;
    dib_write(w, d);
    return w.take();
}

}  // namespace

TEST(Dib, RoundTripKeepsRowsTopFirstAndTheColourOrder) {
    for (int w : {1, 3, 4, 5}) {
        const Dib d = small_picture(w, 3);
        const auto bytes = encode(d);
        // Two headers and 256 four-byte colours, then three rows, each padded to a multiple of 4
        // bytes: width 5 gives (5 + 3) & ~3 = 8, so 1078 + 24 = 1102.
        EXPECT_EQ(bytes.size(), 14u + 40u + 1024u + ((w + 3u) & ~3u) * 3u) << w;
        // Stored bottom-up, the colour table blue first.
        EXPECT_EQ(bytes[14 + 40 + 1024], d.pixels[static_cast<std::size_t>(2 * w)]) << w;
        EXPECT_EQ(bytes[14 + 40 + 4 * 9], d.palette[9][2]) << w;
        ByteReader r(bytes.data(), bytes.size());
        Dib back;
        ASSERT_TRUE(dib_read(r, back)) << w;
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, 3);
        EXPECT_EQ(back.pixels, d.pixels) << w;
        EXPECT_EQ(std::memcmp(back.palette, d.palette, sizeof d.palette), 0) << w;
    }
}

TEST(Dib, RefusesWhatItCannotShowWithoutReadingPastTheEnd) {
    const auto good = encode(small_picture(4, 4));
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        std::size_t bytes;  // 1, 2 or 4
    };
    const Case cases[] = {
        {"not a bitmap", 0, 'X', 1},          {"header size wraps", 14, 0xFFFFFFF8u, 4},
        {"negative width", 18, 0xFFFFFFFFu, 4}, {"too wide", 18, 5000, 4},
        {"top-down rows", 22, 0xFFFFFFFCu, 4},  {"4 bits", 28, 4, 2},
        {"compressed", 30, 1, 4},             {"bits past the end", 10, 0x7FFFFFF0u, 4},
        {"too many colours", 46, 300, 4},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        // Low byte first, as the format stores numbers: 5000 is 0x1388, so offset 18 gets 0x88 and
        // offset 19 gets 0x13.
        for (std::size_t i = 0; i < c.bytes; ++i) bytes[c.offset + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
        ByteReader r(bytes.data(), bytes.size());
        Dib out;
        EXPECT_FALSE(dib_read(r, out)) << c.what;
        EXPECT_EQ(out.width, 0) << c.what;
    }
    // Rows of width 4 have no padding, so the one missing byte is a pixel.
    auto cut = good;
    cut.resize(cut.size() - 1);
    ByteReader r(cut.data(), cut.size());
    Dib out;
    EXPECT_FALSE(dib_read(r, out));
}

TEST(Dib, TheProgramsCarryTheSplashPictureAndTheIcon) {
    struct Case {
        const char* type;
        const char* name;
        int width, height;
    };
    for (const Case& c : {Case{"BITMAP", "SPLASH", 480, 300}, Case{"ICON", "APPLICON", 32, 32}}) {
        const auto bytes = host_resource_bytes(c.type, c.name);
        ByteReader r(bytes);
        Dib d;
        ASSERT_TRUE(dib_read(r, d)) << c.name;
        EXPECT_EQ(d.width, c.width) << c.name;
        EXPECT_EQ(d.height, c.height) << c.name;
        // A picture, not a blank: many colours in use.
        std::vector<bool> used(256);
        for (std::uint8_t p : d.pixels) used[p] = true;
        EXPECT_GT(std::count(used.begin(), used.end(), true), 4) << c.name;
    }
}
