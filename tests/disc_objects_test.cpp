// The special objects' and particles' frames on the disc's sprite sheets:
// every frame is drawn, the headings point where the game expects them, and
// no two headings look alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> sheet(const char* pattern, int g) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, g);
    return read_file(fs::path(POG_TEST_DATA_DIR) / "disc" / "PGLS" / (std::string(name) + ".PGL"));
}

int drawn(const std::vector<std::uint8_t>& s, int size, int frame) {
    int n = 0;
    for (int i = 0; i < size * size; ++i) n += s[static_cast<std::size_t>(frame * size * size + i)] != 0;
    return n;
}

bool same(const std::vector<std::uint8_t>& s, int size, int a, int b) {
    for (int i = 0; i < size * size; ++i)
        if (s[static_cast<std::size_t>(a * size * size + i)] != s[static_cast<std::size_t>(b * size * size + i)])
            return false;
    return true;
}

// The centre of the pixels of colour c in a 32 x 32 frame, from the middle.
void centre_of(const std::vector<std::uint8_t>& s, int frame, int c, double& dx, double& dy) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (s[static_cast<std::size_t>((frame * 32 + y) * 32 + x)] == c) sx += x - 15.5, sy += y - 15.5, ++n;
    dx = n ? sx / n : 0;
    dy = n ? sy / n : 0;
}

}  // namespace

TEST(DiscObjects, EveryObjectAndParticleFrameIsDrawnOnEverySet) {
    for (int g = 1; g <= 5; ++g) {
        SCOPED_TRACE(g);
        const std::vector<std::uint8_t> big = sheet("LEV%dSP32", g);
        const std::vector<std::uint8_t> small = sheet("LEV%dSP16", g);
        ASSERT_GE(big.size(), 38u * 32 * 32);
        ASSERT_GE(small.size(), 498u * 16 * 16);
        for (int f = 0; f <= 37; ++f) EXPECT_GT(drawn(big, 32, f), 60) << "32 x 32 frame " << f;
        for (int f = 450; f <= 497; ++f) EXPECT_GT(drawn(small, 16, f), 4) << "16 x 16 frame " << f;
        for (int a = 0; a < 16; ++a)
            for (int b = a + 1; b < 16; ++b) {
                EXPECT_FALSE(same(big, 32, a, b)) << "machine headings " << a << " " << b;
                EXPECT_FALSE(same(big, 32, 21 + a, 21 + b)) << "mover headings " << a << " " << b;
            }
        EXPECT_FALSE(same(big, 32, 16, 17));  // the carrier's jaws move
        EXPECT_FALSE(same(big, 32, 17, 18));
        for (int row = 0; row < 6; ++row)
            EXPECT_FALSE(same(small, 16, 450 + row * 8, 450 + row * 8 + 1)) << "particle row " << row;
    }
}

TEST(DiscObjects, AMachinesFrameFacesItsHeading) {
    // Frame f points f x 22.5 degrees clockwise from up: its cockpit glass
    // (colour 36) lies that way from the middle.
    const std::vector<std::uint8_t> big = sheet("LEV%dSP32", 3);
    for (int f = 0; f < 16; ++f) {
        double dx = 0, dy = 0;
        centre_of(big, f, 36, dx, dy);
        const double a = f * 3.14159265358979 / 8.0;
        EXPECT_GT(dx * std::sin(a) - dy * std::cos(a), 4.0) << f;
    }
}
