#include "host/host_png.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint32_t crc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

}  // namespace

TEST(HostPng, IndexedImageRoundTripsThroughStoredBlocks) {
    // Wide enough that the scan lines need more than one stored block.
    const int w = 300, h = 250, pitch = 304;
    std::vector<std::uint8_t> pixels(std::size_t(pitch) * h);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 300);
    std::uint8_t palette[256][4];
    for (int i = 0; i < 256; ++i) palette[i][0] = palette[i][1] = palette[i][2] = static_cast<std::uint8_t>(255 - i);
    const std::vector<std::uint8_t> png = host_png_indexed(pixels.data(), w, h, pitch, palette);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);

    std::map<std::string, std::vector<std::uint8_t>> chunks;
    std::size_t pos = 8;
    while (pos + 12 <= png.size()) {
        const std::uint32_t n = be32(&png[pos]);
        ASSERT_LE(pos + 12 + n, png.size());
        const std::string type(reinterpret_cast<const char*>(&png[pos + 4]), 4);
        EXPECT_EQ(be32(&png[pos + 8 + n]), crc(&png[pos + 4], n + 4)) << type;
        auto& body = chunks[type];
        body.insert(body.end(), png.begin() + std::ptrdiff_t(pos + 8), png.begin() + std::ptrdiff_t(pos + 8 + n));
        pos += 12 + n;
    }
    EXPECT_EQ(pos, png.size());
    ASSERT_EQ(chunks["IHDR"].size(), 13u);
    EXPECT_EQ(be32(&chunks["IHDR"][0]), std::uint32_t(w));
    EXPECT_EQ(be32(&chunks["IHDR"][4]), std::uint32_t(h));
    EXPECT_EQ(chunks["IHDR"][8], 8);   // bits
    EXPECT_EQ(chunks["IHDR"][9], 3);   // palette
    ASSERT_EQ(chunks["PLTE"].size(), 768u);
    EXPECT_EQ(chunks["PLTE"][3 * 10], 245);
    EXPECT_TRUE(chunks.count("IEND"));

    // Undo the stored blocks and check the scan lines and the Adler-32.
    const auto& z = chunks["IDAT"];
    ASSERT_GE(z.size(), 6u);
    EXPECT_EQ((z[0] * 256 + z[1]) % 31, 0);
    std::vector<std::uint8_t> raw;
    std::size_t p = 2;
    bool last = false;
    while (!last) {
        ASSERT_LE(p + 5, z.size());
        last = z[p] & 1;
        EXPECT_EQ(z[p] & 6, 0);  // stored
        const std::size_t n = z[p + 1] | (z[p + 2] << 8);
        EXPECT_EQ(n ^ 0xFFFF, std::size_t(z[p + 3] | (z[p + 4] << 8)));
        ASSERT_LE(p + 5 + n, z.size());
        raw.insert(raw.end(), z.begin() + std::ptrdiff_t(p + 5), z.begin() + std::ptrdiff_t(p + 5 + n));
        p += 5 + n;
    }
    ASSERT_EQ(raw.size(), std::size_t(h) * (w + 1));
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    ASSERT_EQ(p + 4, z.size());
    EXPECT_EQ(be32(&z[p]), (b << 16) | a);
    for (int y = 0; y < h; ++y) {
        ASSERT_EQ(raw[std::size_t(y) * (w + 1)], 0) << y;  // filter none
        ASSERT_EQ(std::memcmp(&raw[std::size_t(y) * (w + 1) + 1], &pixels[std::size_t(y) * pitch], w), 0) << y;
    }

    // Nothing to write for an empty image or a pitch shorter than a row.
    EXPECT_TRUE(host_png_indexed(pixels.data(), 0, 10, 10, palette).empty());
    EXPECT_TRUE(host_png_indexed(pixels.data(), 20, 10, 10, palette).empty());
}
