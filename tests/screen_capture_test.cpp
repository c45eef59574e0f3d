// The loading screen, text in the disc's fonts and the screen-size load, on the
// headless display with the disc written at build time. The presented frames
// are captured as PNG files under <build>/captures/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_display.h"
#include "host/host_window.h"
#include "interface/control.h"
#include "interface/panel.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "platform/rng.h"
#include "platform/screen.h"
#include "platform/win.h"
#include "world/session.h"
#include "support/test_support.h"
#include "tools/pogdata/disc_screens.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> disc_file(const char* name) {
    return read_file(fs::path(POG_TEST_DATA_DIR) / "disc" / "PGLS" / (std::string(name) + ".PGL"));
}

fs::path capture_dir(const char* what) {
    // Each edition's tests write their own folder (the two run side by side).
    const fs::path dir = fs::path(POG_BINARY_DIR) / "captures" / (POG_EDITION_SOLO ? "solo" : "net") / what;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The display entered at 640 x 480 with a screen Image, the disc located.
struct ScreenOnDisplay : ::testing::Test {
    ScopedCwd cwd{fs::path(POG_TEST_DATA_DIR) / "play"};
    ScopedPool pool{8 << 20};
    PlayerControl saved_row = control_table[0];

    void SetUp() override {
        data_locate();
        control_table[0] = {};
        control_current = &control_table[0];
        control_local_player = 0;
        gfx_blit = {};
        gfx_lock_per_blit = 0;
        gfx_screen = gfx_image_create(640, 480, 8, nullptr);
        gfx_screen_own_pixels = gfx_screen->pixels;
        gfx_blit.destination = gfx_screen;
        pal_current = pool_alloc(768, 1);
        dd_display_mode = 2;
        win_main_window = host_window_create("Pogglets", host_window_default_proc, 0, 0, 640, 480);
        dd_object_create();
        dd_enter_display_mode(0);
    }
    void TearDown() override {
        unsetenv("POGGLETS_CAPTURE");
        dd_object_release();
        host_window_destroy(win_main_window);
        win_main_window = nullptr;
        data_loading = {};
        gfx_blit = {};
        gfx_screen = nullptr;
        gfx_screen_own_pixels = nullptr;
        pal_current = nullptr;
        data_loading_image = nullptr;
        data_loading_palette = nullptr;
        control_table[0] = saved_row;
    }
    static std::uint8_t shown(int x, int y) {
        int w = 0, h = 0, pitch = 0;
        const std::uint8_t* f = host_display_frame(w, h, pitch);
        return f && x < w && y < h ? f[y * pitch + x] : 0xFF;
    }
};

struct LoadingScreenTest : ScreenOnDisplay {
    std::vector<std::uint8_t> load = disc_file("LOAD");
    std::vector<std::uint8_t> palette = disc_file("LOADPAL");
    void SetUp() override {
        ScreenOnDisplay::SetUp();
        // Every case starts with no loading screen up.
        if (data_loading.active) data_loading_screen_end();
        data_loading_image = gfx_image_create(320, 256, 8, "LOAD");
        std::uint32_t size = 0;
        data_loading_palette = data_load_file("LOADPAL", &size, 0);
        data_loading_palette[0] = data_loading_palette[1] = data_loading_palette[2] = 0;
    }
    // The presented frame shows the loading picture's piece (sx, sy, w, h) at
    // (dx, dy): its set pixels as they are, its clear ones as under-colour.
    ::testing::AssertionResult shows_piece(int sx, int sy, int w, int h, int dx, int dy, bool over_picture) const {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t p = load[(sy + y) * 320 + sx + x];
                const std::uint8_t s = shown(dx + x, dy + y);
                if (p && s != p)
                    return ::testing::AssertionFailure() << "pixel (" << dx + x << ", " << dy + y << ") is " << int(s)
                                                         << ", not " << int(p);
                if (!p && !over_picture && s != 0)
                    return ::testing::AssertionFailure() << "pixel (" << dx + x << ", " << dy + y << ") not clear";
            }
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

TEST_F(LoadingScreenTest, PictureIconAndPaletteWhereTheyBelong) {
    const fs::path dir = capture_dir("loading");
    setenv("POGGLETS_CAPTURE", dir.c_str(), 1);
    // Captures are numbered by the process's presentations.
    char first_capture[32];
    std::snprintf(first_capture, sizeof first_capture, "frame%05u.png", host_display_presents() + 1);
    data_loading_screen_begin();
    EXPECT_EQ(data_loading.active, 1);
    EXPECT_EQ(data_loading.trigger, -1);
    EXPECT_TRUE(shows_piece(0, 0, 128, 128, 256, 176, false));
    EXPECT_TRUE(shows_piece(0, 192, 64, 64, 512, 416, false));
    EXPECT_EQ(shown(0, 0), 0);
    EXPECT_EQ(shown(255, 176), 0);
    EXPECT_EQ(shown(639, 479), 0);
    // The loading palette is shown (the colours the game sets).
    const std::uint8_t (*pal)[4] = host_display_frame_palette();
    for (int i = 10; i <= 245; ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(pal[i][c], palette[3 * i + c]) << i;

    // The animation: a random 64..127 chunks in, the frames play at the
    // frame position, each for four chunks, forward to frame 7 and back.
    game_fx_seed = 1234;
    std::uint32_t seed = game_fx_seed;
    const int trigger = 64 + (rng_next(&seed) & 63);
    const std::uint32_t presents = host_display_presents();
    const std::uint32_t vblanks = host_display_vblanks();
    for (int chunk = 1; chunk < trigger; ++chunk) data_loading_progress();
    EXPECT_EQ(data_loading.trigger, trigger);
    EXPECT_EQ(host_display_presents(), presents);  // nothing drawn before it
    EXPECT_EQ(host_display_vblanks(), vblanks + trigger - 1);
    int frames_seen = 0;
    int chunk = trigger;
    for (; chunk < trigger + 64 && frames_seen < 64; ++chunk) {
        data_loading_progress();
        if (!data_loading.animating) break;
        ++frames_seen;
        const int f = data_loading.frame;
        ASSERT_GE(f, 1);
        ASSERT_LE(f, 11);
        EXPECT_TRUE(shows_piece(0, 0, 128, 16, 256, 176, false));  // the picture above the frame
        EXPECT_TRUE(shows_piece(data_loading_frames[f][0], data_loading_frames[f][1], 96, 64, 272, 192, true))
            << "frame " << f;
        EXPECT_TRUE(shows_piece(0, 192, 64, 64, 512, 416, false));
    }
    EXPECT_EQ(data_loading.animating, 0);
    EXPECT_EQ(data_loading.trigger, -1);
    EXPECT_EQ(data_loading.chunk_counter, 0);
    EXPECT_GE(frames_seen, 40);
    // The picture stays, without a frame, until the next animation.
    EXPECT_TRUE(shows_piece(0, 0, 128, 128, 256, 176, false));

    data_loading_screen_end();
    EXPECT_EQ(data_loading.active, 0);
    EXPECT_EQ(shown(300, 200), 0);
    EXPECT_TRUE(fs::exists(dir / first_capture)) << first_capture;
}

TEST_F(LoadingScreenTest, InactiveProgressNeitherWaitsNorDraws) {
    const std::uint32_t presents = host_display_presents();
    const std::uint32_t vblanks = host_display_vblanks();
    const auto chunks = data_loading.chunk_counter;
    for (int i = 0; i < 200; ++i) data_loading_progress();
    EXPECT_EQ(host_display_presents(), presents);
    EXPECT_EQ(host_display_vblanks(), vblanks);
    EXPECT_EQ(data_loading.chunk_counter, chunks);
}

TEST_F(LoadingScreenTest, ReadingAFileWithTheScreenShownWaitsPerChunk) {
    data_loading_screen_begin();
    const std::uint32_t vblanks = host_display_vblanks();
    const std::uint32_t presents = host_display_presents();
    std::uint32_t size = 0;
    std::uint8_t* block = data_load_file("HPAN640", &size, 0);  // 266,240 bytes: 33 chunks
    EXPECT_EQ(size, 320u * 832u);
    EXPECT_EQ(host_display_vblanks(), vblanks + 33);
    EXPECT_EQ(host_display_presents(), presents);  // fewer than 64 chunks: nothing more is drawn
    pool_free(&block);
    data_loading_screen_end();
}

TEST_F(LoadingScreenTest, IconAndPaletteForTheSynchronisationScreen) {
    std::memset(pal_current, 0, 768);
    gfx_clear_and_set_palette();
    EXPECT_EQ(0, std::memcmp(pal_current + 30, palette.data() + 30, 768 - 30));
    gfx_blit_icon64();
    dd_present();
    EXPECT_TRUE(shows_piece(0, 192, 64, 64, 512, 416, false));
    EXPECT_EQ(shown(300, 200), 0);
}

// Text in each font, drawn onto the screen and captured.
TEST_F(ScreenOnDisplay, TextInEachFont) {
    const fs::path dir = capture_dir("fonts");
    setenv("POGGLETS_CAPTURE", dir.c_str(), 1);
    std::uint32_t size = 0;
    data_load_file_into("LOADPAL", &size, pal_current, 768);
    pal_upload();
    struct FontFile {
        const char* image;
        int w, h;
        const char* table;
        int line;
    };
    const FontFile fonts[] = {{"NEWTINY", 320, 30, "ADVFSIZE", 10},
                              {"LEV1F320", 320, 80, "FSIZE320", 20},
                              {"LEV2F640", 640, 160, "FSIZE640", 40}};
    const char* text = "Pogglets: 0123456789 !?\n\x82t\x82 \xA4" "and\xA3 \x84\x94\x81\xE1 \xA8Qu\x82?";
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = 640;
    gfx_blit.clip_bottom = 480;
    gfx_blit.colour = 0;
    dd_fill_rect(0, 0, 640, 480);
    int y = 8;
    for (const FontFile& f : fonts) {
        GlyphEntry glyphs[font_glyph_count];
        Image* image = gfx_image_create(static_cast<std::uint16_t>(f.w), static_cast<std::uint16_t>(f.h), 8, f.image);
        font_load_glyphs(f.table, glyphs, f.w, f.h, f.line);
        const Font font{image, glyphs, static_cast<std::uint8_t>(f.line)};
        std::int16_t tw = 0, th = 0;
        font_text_size(text, font, &tw, &th, 0);
        EXPECT_EQ(th, 2 * (f.line + 1) - 1);
        EXPECT_LE(tw, 640) << f.image;
        // The small font in one colour; the large ones with their own colours.
        gfx_blit.colour = 88;
        font_draw_text(8, static_cast<std::int16_t>(y), text, image, glyphs, static_cast<std::uint8_t>(f.line), 0,
                       f.line == 10 ? gfx_fill_masked : gfx_blit_masked);
        // Every set pixel of the "P" glyph is drawn where it belongs.
        const GlyphEntry& p = glyphs[font_char_map['P']];
        int set = 0;
        for (int gy = 0; gy < f.line; ++gy)
            for (int gx = 0; gx < p.width; ++gx) {
                const std::uint8_t g = image->pixels[(p.y + gy) * f.w + p.x + gx];
                const std::uint8_t s = gfx_screen->pixels[(y + gy) * gfx_screen->width + 8 + gx];
                if (g) {
                    ++set;
                    EXPECT_EQ(s, f.line == 10 ? 88 : g);
                } else {
                    EXPECT_EQ(s, 0);
                }
            }
        EXPECT_GT(set, 8);
        y += th + 12;
    }
    dd_present();
    EXPECT_TRUE(fs::exists(dir / "frame00001.png") || !fs::is_empty(dir));
}

TEST_F(ScreenOnDisplay, TextDrawingStepsLineBreaksAndClips) {
    // A glyph image where glyph g is a solid block of colour g, 4 wide.
    std::vector<std::uint8_t> pixels(font_glyph_count * 4 * 5, 0);
    Image image{pixels.data(), static_cast<std::uint16_t>(font_glyph_count * 4), 5, 8};
    GlyphEntry glyphs[font_glyph_count];
    for (int g = 0; g < font_glyph_count; ++g) {
        glyphs[g] = {static_cast<std::int16_t>(4 * g), 0, 3};
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x) pixels[y * image.width + 4 * g + x] = static_cast<std::uint8_t>(g ? g : 0);
    }
    std::memset(gfx_screen->pixels, 0, 640 * 480);
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = 100;
    gfx_blit.clip_bottom = 100;
    control_table[0].view_x = 10;  // text positions are map positions
    font_draw_text(20, 0, "A\n\nB\r\nC", &image, glyphs, 5, 1, gfx_blit_masked);
    auto at = [&](int x, int y) { return gfx_screen->pixels[y * gfx_screen->width + x]; };
    const int a = font_char_map['A'], b = font_char_map['B'], c = font_char_map['C'];
    EXPECT_EQ(at(10, 0), a);
    EXPECT_EQ(at(10, 6), 0);      // the second line starts with the blank glyph ...
    EXPECT_EQ(at(10 + 4, 6), b);  // ... and "B" follows on the same line
    EXPECT_EQ(at(10, 12), c);     // "\r\n" ends a line too
    // A text running past the clip window is cut there.
    font_draw_text(90, 30, "AAAAAAAA", &image, glyphs, 5, 1, gfx_blit_masked);
    EXPECT_EQ(at(89, 30), a);
    EXPECT_EQ(at(100, 30), 0);
}

TEST_F(ScreenOnDisplay, ScreenSizeLoadFillsTheImagesInItsOrder) {
    Image* cursor = gfx_image_create(32, 576, 8, nullptr);
    Image* pieces = gfx_image_create(320, 304, 8, nullptr);
    Image* icons = gfx_image_create(48, 2304, 8, nullptr);
    Image* border = gfx_image_create(320, 48, 8, nullptr);
    Image* font_image = gfx_image_create(640, 160, 8, nullptr);
    Image* sheet = gfx_image_create(640, 480, 8, nullptr);
    Image* advisor = gfx_image_create(640, 224, 8, nullptr);
    GlyphEntry glyphs[font_glyph_count] = {};
    Font font{font_image, glyphs, 40};
    const ScreenTargets targets{{cursor, pieces, icons, border, font_image, sheet, advisor}, &font};

    // 320 x 240 with only the options panel open.
    std::memset(sheet->pixels, 0xEE, 640 * 480);
    screen_load_into(1, 4, {false, false, true}, targets);
    EXPECT_EQ(cursor->width, 16);
    EXPECT_EQ(cursor->height, 208);
    EXPECT_EQ(border->width, 320);  // kept as made
    EXPECT_EQ(font_image->width, 320);
    EXPECT_EQ(font_image->height, 80);
    EXPECT_EQ(font.line_height, 20);
    EXPECT_EQ(sheet->width, 160);
    EXPECT_EQ(sheet->height, 64);
    const auto opt = disc_file("OPT320");
    EXPECT_EQ(0, std::memcmp(sheet->pixels, opt.data(), opt.size()));
    const auto icons320 = disc_file("LEV4I320");
    EXPECT_EQ(0, std::memcmp(icons->pixels, icons320.data(), icons320.size()));
    const auto glyphs320 = disc_file("FSIZE320");
    EXPECT_EQ(glyphs[1].x, static_cast<std::int16_t>(glyphs320[5] | glyphs320[6] << 8));
    const Bytes osize = disc_layout_table(LayoutTable::osize, 1);
    EXPECT_EQ(0, std::memcmp(layout_table_bytes[static_cast<int>(LayoutTable::osize)].data(), osize.data(),
                             osize.size()));

    // 640 x 480 with no page open: the panel sheet is not touched.
    std::memset(sheet->pixels, 0xEE, 640 * 480);
    screen_load_into(2, 4, {}, targets);
    EXPECT_EQ(cursor->width, 32);
    EXPECT_EQ(font.line_height, 40);
    EXPECT_EQ(sheet->width, 160);
    EXPECT_EQ(sheet->pixels[0], 0xEE);
    EXPECT_EQ(sheet->pixels[640 * 480 - 1], 0xEE);
    EXPECT_EQ(panel_dock_rects[2].y, 384);
}

TEST_F(ScreenOnDisplay, BorderRefreshBlacksTheStripsAndThePointerTraces) {
    dd_screen_width = 640;
    view_area_height = 448;
    const ViewInset inset_before = view_inset;
    view_inset = {32, 24};
    control_table[0].panel_side = 2;  // docked at the bottom
    panel_rect = {0, 384, 640, 448};
    game_frame_counter = 1;
    game_frame_total = 1;  // the buffer being drawn has pointer rectangle 0
    auto paint = [] {
        gfx_blit.colour = 5;
        dd_fill_rect(0, 0, 640, 480);
    };
    auto at = [](int x, int y) { return gfx_screen->pixels[y * gfx_screen->width + x]; };

    // A full redraw: the four strips, the panel and the view left alone.
    paint();
    panel_full_redraw = 2;
    gfx_pointer_rects = {};
    gfx_pointer_rects_saved = {};
    gfx_refresh_border();
    EXPECT_EQ(panel_full_redraw, 1);
    struct Probe {
        int x, y;
        bool black;
    };
    const Probe strips[] = {{300, 0, true},    {300, 23, true},  {300, 24, false}, {0, 200, true},
                            {31, 200, true},   {32, 200, false}, {300, 359, false}, {300, 360, true},
                            {300, 383, true},  {639, 200, true}, {608, 200, true}, {607, 200, false},
                            {300, 384, false}, {300, 470, false}};
    for (const Probe& p : strips) EXPECT_EQ(at(p.x, p.y) == 0, p.black) << p.x << "," << p.y;

    // No full redraw: only where the pointer was. A saved rectangle reaching
    // into the panel is cut at the panel's edge.
    paint();
    panel_full_redraw = 0;
    gfx_pointer_rects = {{{100, 400, 116, 416}, {100, 400, 116, 416}}};  // drawn over the panel only
    gfx_pointer_rects_saved[0] = {100, 100, 120, 120};
    gfx_pointer_rects_saved[1] = {50, 370, 60, 420};
    gfx_refresh_border();
    EXPECT_EQ(at(110, 110), 0);
    EXPECT_EQ(at(55, 375), 0);
    EXPECT_EQ(at(55, 400), 5);
    EXPECT_EQ(at(0, 200), 5);  // strips untouched
    EXPECT_EQ(gfx_pointer_rects_saved[1].bottom, 384);

    // The pointer drawn over the left strip: both current rectangles are
    // blacked out and become the saved ones.
    paint();
    gfx_pointer_rects[0] = {10, 100, 26, 116};
    gfx_pointer_rects[1] = {300, 300, 316, 316};
    gfx_refresh_border();
    EXPECT_EQ(at(15, 105), 0);
    EXPECT_EQ(at(305, 305), 0);
    EXPECT_EQ(gfx_pointer_rects_saved[1].left, 300);
    // Drawn only over the panel: the saved ones stay as they are.
    gfx_pointer_rects[0] = {200, 400, 216, 416};
    gfx_refresh_border();
    EXPECT_EQ(gfx_pointer_rects_saved[0].left, 10);

    view_inset = inset_before;
    panel_rect = {};
    gfx_pointer_rects = {};
    gfx_pointer_rects_saved = {};
}
