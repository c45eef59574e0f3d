/*
 * Tests the palette code: blending by percent, stepping a fade, making the darker run and
 * uploading to the display. Palettes are 768 bytes, 256 entries of red, green and blue, and
 * results are read from the fixture's array, to which pal_current points. The upload test also
 * needs a window, a display object and a display mode, set up in that order and taken down in
 * reverse.
 */
#include "platform/pal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "host/host_clock.h"
#include "host/host_display.h"
#include "host/host_window.h"
#include "platform/dd.h"
#include "platform/win.h"

namespace {

std::intptr_t plain_proc(HostWindow* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    return host_window_default_proc(w, m, wp, lp);
}

// The array belongs to the fixture, so pal_current goes back to null in TearDown; otherwise it
// would point at a destroyed array.
struct PalTest : ::testing::Test {
    std::array<std::uint8_t, 768> current{};
    void SetUp() override {
        pal_current = current.data();
        pal_save_system_palette();
    }
    void TearDown() override { pal_current = nullptr; }
};

std::array<std::uint8_t, 768> filled(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::array<std::uint8_t, 768> p{};
    for (int i = 0; i < 256; ++i) {
        p[std::size_t(3 * i)] = r;
        p[std::size_t(3 * i + 1)] = g;
        p[std::size_t(3 * i + 2)] = b;
    }
    return p;
}

}  // namespace

TEST_F(PalTest, BlendByPercentTruncates) {
    const auto black = filled(0, 0, 0);
    const auto colour = filled(200, 101, 0);
    struct Case {
        int percent;
        std::uint8_t r, g, b;
    };
    const Case cases[] = {{0, 0, 0, 0}, {50, 100, 50, 0}, {100, 200, 101, 0}, {33, 66, 33, 0}};
    for (const Case& c : cases) {
        // The target comes first, then the start; each channel is start + (target - start) x
        // percent / 100. At 50 percent 101 gives 50, not 51. Bytes 30 to 32 are palette entry 10.
        pal_blend(colour.data(), black.data(), static_cast<std::int8_t>(c.percent));
        EXPECT_EQ(current[30], c.r) << c.percent;
        EXPECT_EQ(current[31], c.g) << c.percent;
        EXPECT_EQ(current[32], c.b) << c.percent;
    }
    // Downward blends truncate toward zero as well: 200 + (0 - 200) x 33 / 100.
    pal_blend(black.data(), colour.data(), 33);
    EXPECT_EQ(current[30], 134);
    EXPECT_EQ(current[31], 68);  // 101 - 33.33 -> 101 - 33
}

TEST_F(PalTest, FadeStepsCountTheirBlends) {
    struct Case {
        int step, blends, last_percent, final_percent;
    };
    // A fade blends at 0, then at each multiple of the step up to 100. Step 3 makes 34 blends,
    // from 0 to 99, and leaves the percent at 102, so its last colour is 198 rather than the full
    // 200.
    const Case cases[] = {{5, 21, 100, 105}, {10, 11, 100, 110}, {3, 34, 99, 102}, {100, 2, 100, 200}};
    for (const Case& c : cases) {
        const auto to = filled(200, 0, 100);
        std::memcpy(pal_fade_to, to.data(), 768);
        std::memset(pal_fade_from, 0, 768);
        // A step of -1 rewinds the fade, which each case needs because the percent is left past
        // 100 by the case before.
        EXPECT_EQ(pal_fade_step(-1), 0);
        EXPECT_EQ(pal_fade_percent, 0);
        int calls = 0, result = 0;
        // The limit of 1000 calls keeps a fade that does not finish from hanging the test.
        while (result == 0 && calls < 1000) {
            result = pal_fade_step(static_cast<std::int8_t>(c.step));
            ++calls;
        }
        EXPECT_EQ(calls, c.blends) << "step " << c.step;
        EXPECT_EQ(pal_fade_percent, c.final_percent) << "step " << c.step;
        EXPECT_EQ(current[30], 200 * c.last_percent / 100) << "step " << c.step;
        // Past the end nothing more is blended.
        current[30] = 7;
        EXPECT_EQ(pal_fade_step(static_cast<std::int8_t>(c.step)), 1);
        EXPECT_EQ(current[30], 7);
    }
}

// The darker copy of entry i goes to entry i + 128, with each channel x 4 / 5 and the fraction
// dropped: 255 gives 204 and 7 gives 5. Entry 95 is the last one copied, to 223.
TEST_F(PalTest, ShadeHalfIsFourFifths) {
    auto p = filled(0, 0, 0);
    p[30] = 255;
    p[31] = 100;
    p[32] = 7;
    p[3 * 95] = 9;
    p[3 * 96] = 50;
    p[3 * 224] = 77;
    pal_make_shade_half(p.data());
    EXPECT_EQ(p[3 * 138], 204);
    EXPECT_EQ(p[3 * 138 + 1], 80);
    EXPECT_EQ(p[3 * 138 + 2], 5);
    EXPECT_EQ(p[3 * 223], 7);   // 9 x 4 / 5
    EXPECT_EQ(p[3 * 224], 77);  // beyond the shaded range: untouched
    EXPECT_EQ(p[3 * 96], 50);

    // Asked again of the same colours, and of the same colours after the
    // darker run or the colours changed, or in another palette.
    const auto shaded = p;
    pal_make_shade_half(p.data());
    EXPECT_EQ(p, shaded);
    p[3 * 138] = 1;
    pal_make_shade_half(p.data());
    EXPECT_EQ(p[3 * 138], 204);
    p[31] = 200;
    pal_make_shade_half(p.data());
    EXPECT_EQ(p[3 * 138 + 1], 160);
    auto q = filled(0, 0, 0);
    q[31] = 200;
    pal_make_shade_half(q.data());
    EXPECT_EQ(q[3 * 138 + 1], 160);
    EXPECT_EQ(q[3 * 138], 0);
}

TEST_F(PalTest, UploadKeepsTheSystemColours) {
    HostWindow* w = host_window_create("pal", plain_proc, 0, 0, 640, 480);
    win_main_window = w;
    dd_object_create();
    dd_enter_display_mode(0);
    std::uint8_t system[256][4];
    host_system_palette(system);
    // The assignment copies into the same array, so pal_current stays valid.
    current = filled(1, 2, 3);
    pal_upload();
    // These are the outer edges of the two system ranges, 0 to 9 and 246 to 255; the entries from
    // 10 to 245 come from the uploaded palette.
    for (int i : {0, 9, 246, 255}) {
        EXPECT_EQ(std::memcmp(pal_system_saved[i], system[i], 4), 0) << i;
    }
    EXPECT_EQ(pal_system_saved[10][0], 1);
    EXPECT_EQ(pal_system_saved[245][2], 3);
    EXPECT_EQ(pal_system_saved[100][3], pal_flag_reserved);
    // The display shows the uploaded colours at the next present.
    dd_present();
    const auto* shown = host_display_frame_palette();
    EXPECT_EQ(shown[10][1], 2);
    EXPECT_EQ(shown[255][0], system[255][0]);
    EXPECT_EQ(shown[7][0], system[7][0]);

    // Fading out blends to black one step per vertical blank.
    const std::uint32_t vblanks = host_display_vblanks();
    pal_fade_out(10);
    // Percents 0, 10 and so on up to 100 make 11 blends, and each waits for one blank.
    EXPECT_EQ(host_display_vblanks() - vblanks, 11u);
    EXPECT_EQ(current[30], 0);
    EXPECT_EQ(pal_system_saved[200][1], 0);

    dd_leave_display_mode(0);
    pal_upload();  // without a display palette: only the saved table changes
    dd_object_release();
    host_window_destroy(w);
    win_main_window = nullptr;
}
