#include "media/flc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/pal.h"
#include "support/test_support.h"
#include "tools/pogdata/disc_flc.h"

namespace {

// Plays a file from memory: each call to next() decodes one frame.
struct Player {
    ScopedPool pool{4 << 20};
    FlcPalette palette{};
    Bytes file;
    explicit Player(Bytes bytes) : file(std::move(bytes)) {
        pal_current = nullptr;
        opened = flc_open_file(fmemopen(file.data(), file.size(), "rb"));
    }
    ~Player() {
        flc_close();
        pal_current = nullptr;
    }
    int next() { return flc_next_frame(nullptr, palette.data()); }
    Bytes frame() const { return Bytes(flc_frame_buffer, flc_frame_buffer + flc_width * flc_height); }
    int opened = 0;
};

// A small movie: frames of a moving bar over a gradient, the palette
// brightening.
FlcMovie small_movie(int frames, std::uint16_t w = 32, std::uint16_t h = 16) {
    FlcMovie m;
    m.width = w;
    m.height = h;
    for (int i = 0; i < frames; ++i) {
        Bytes px(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(10 + (x + y) % 7);
        for (int y = 0; y < h; ++y) px[static_cast<std::size_t>(y) * w + (i * 3) % w] = 200;
        FlcPalette p{};
        for (int c = 0; c < 768; ++c) p[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((c * 7 + i * 3) % 256);
        m.frames.push_back(px);
        m.palettes.push_back(p);
    }
    return m;
}

// A file of hand-made frames: each frame is a list of (type, data) chunks.
struct Chunk {
    std::uint16_t type;
    Bytes data;
};
Bytes hand_file(std::uint16_t w, std::uint16_t h, std::uint16_t frames, const std::vector<std::vector<Chunk>>& body) {
    ByteWriter f;
    for (const auto& chunks : body) {
        ByteWriter c;
        for (const Chunk& ch : chunks) {
            c.u32(static_cast<std::uint32_t>(6 + ch.data.size()));
            c.u16(ch.type);
            c.bytes(ch.data.data(), ch.data.size());
        }
        const Bytes cb = c.take();
        f.u32(static_cast<std::uint32_t>(16 + cb.size()));
        f.u16(flc_frame_type);
        f.u16(static_cast<std::uint16_t>(chunks.size()));
        for (int i = 0; i < 8; ++i) f.u8(0);
        f.bytes(cb.data(), cb.size());
    }
    const Bytes fb = f.take();
    ByteWriter out;
    out.u32(static_cast<std::uint32_t>(128 + fb.size()));
    out.u16(flc_type_flc);
    out.u16(frames);
    out.u16(w);
    out.u16(h);
    out.u16(8);
    while (out.size() < 128) out.u8(0);
    out.bytes(fb.data(), fb.size());
    return out.take();
}

Bytes black() { return {}; }

}  // namespace

TEST(Flc, EncodedFramesAndColoursDecodeAsDrawnAndTheRingFrameIsNotShown) {
    const FlcMovie m = small_movie(12);
    Player p(flc_encode(m));
    ASSERT_EQ(p.opened, 1);
    for (std::size_t i = 0; i < m.frames.size(); ++i) {
        const int r = p.next();
        EXPECT_EQ(r, i + 1 < m.frames.size() ? 1 : 0) << i;
        EXPECT_EQ(p.frame(), m.frames[i]) << "frame " << i;
        EXPECT_EQ(p.palette, m.palettes[i]) << "palette " << i;
        EXPECT_EQ(pal_current, p.palette.data());
    }
    // The count is ready for another pass; the file is not rewound, so the
    // next call decodes the ring frame (the first picture again).
    EXPECT_EQ(p.next(), 1);
    EXPECT_EQ(p.frame(), m.frames[0]);
}

TEST(Flc, ChunkKindsByTheBook) {
    // 8 x 4 frames. Frame 1: 64-level colours and a black chunk; frame 2: a
    // copy; frame 3: no chunk at all; frame 4: a line-compressed delta; frame
    // 5: a word-oriented delta with a row skip of 3; frame 6: an unknown
    // chunk and a postage stamp between two byte runs.
    const std::vector<std::vector<Chunk>> body = {
        {{flc_chunk_color_64, {1, 0, 2, 2, 63, 0, 1, 2, 3, 4}}, {flc_chunk_black, black()}},
        {{flc_chunk_copy, Bytes(32, 20)}},
        {},
        {{flc_chunk_delta_fli, {1, 0, 2, 0, /*row 1*/ 1, 2, 3, 30, 31, 32, /*row 2*/ 1, 0, 0xFE, 40}}},
        {{flc_chunk_delta_flc, {1, 0, 0xFD, 0xFF, 1, 0, 2, 1, 50, 51}}},
        {{99, {1, 2, 3}}, {flc_chunk_stamp, {9, 9}}, {flc_chunk_byte_run, {1, 8, 60, 1, 0xF8, 1, 2, 3, 4, 5, 6, 7, 8, 2, 4, 61, 4, 62, 1, 8, 63}}},
    };
    Player p(hand_file(8, 4, 6, body));
    ASSERT_EQ(p.opened, 1);
    ASSERT_EQ(p.next(), 1);
    EXPECT_EQ(p.frame(), Bytes(32, 0));
    // Colour 2 (after a skip of 2) is 63, 0, 1 scaled by 4.
    EXPECT_EQ(p.palette[6], 252);
    EXPECT_EQ(p.palette[7], 0);
    EXPECT_EQ(p.palette[8], 4);
    EXPECT_EQ(p.palette[9], 8);
    EXPECT_EQ(p.palette[10], 12);
    EXPECT_EQ(p.palette[11], 16);
    ASSERT_EQ(p.next(), 1);
    EXPECT_EQ(p.frame(), Bytes(32, 20));
    ASSERT_EQ(p.next(), 1);
    EXPECT_EQ(p.frame(), Bytes(32, 20)) << "a frame without chunks changes nothing";
    ASSERT_EQ(p.next(), 1);
    Bytes want(32, 20);
    want[8 + 2] = 30, want[8 + 3] = 31, want[8 + 4] = 32;
    want[16] = 40, want[17] = 40;
    EXPECT_EQ(p.frame(), want);
    ASSERT_EQ(p.next(), 1);
    // Three rows down, then at x 2 one word copied.
    want[24 + 2] = 50, want[24 + 3] = 51;
    EXPECT_EQ(p.frame(), want);
    testing::internal::CaptureStdout();
    EXPECT_EQ(p.next(), 0) << "the sixth frame is the last";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in type ! - 99\n");
    const Bytes row0 = {60, 60, 60, 60, 60, 60, 60, 60};
    EXPECT_TRUE(std::equal(row0.begin(), row0.end(), flc_frame_buffer));
    EXPECT_EQ(flc_frame_buffer[8], 1);
    EXPECT_EQ(flc_frame_buffer[15], 8);
    EXPECT_EQ(flc_frame_buffer[16], 61);
    EXPECT_EQ(flc_frame_buffer[20], 62);
    EXPECT_EQ(flc_frame_buffer[24], 63);
    EXPECT_EQ(flc_frame_counter, 6u);
}

TEST(Flc, DamagedFilesEndTheAnimationWithoutWritingOutside) {
    const Bytes good = hand_file(8, 4, 2, {{{flc_chunk_black, black()}}, {{flc_chunk_copy, Bytes(32, 20)}}});
    struct Case {
        const char* what;
        Bytes file;
        bool opens;
    };
    auto header = [&](std::size_t at, std::uint16_t v) {
        Bytes b = good;
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
        return b;
    };
    const std::vector<Case> cases = {
        {"short header", Bytes(good.begin(), good.begin() + 100), false},
        {"width 0", header(8, 0), false},
        {"height 481", header(10, 481), false},
        {"width 641", header(8, 641), false},
        {"no frames", header(6, 0), false},
        {"frame size 8", header(128, 8), true},
        {"frame past the file", header(130, 0x7FFF), true},
        {"chunk size 2", header(144, 2), true},
        {"chunk past its frame", header(144, 200), true},
        {"copy too short", hand_file(8, 4, 1, {{{flc_chunk_copy, Bytes(31, 20)}}}), true},
        {"run across the row", hand_file(8, 4, 1, {{{flc_chunk_byte_run, {1, 9, 5}}}}), true},
        {"literal across the row", hand_file(8, 4, 1, {{{flc_chunk_byte_run, {1, 0xF7, 1, 2, 3, 4, 5, 6, 7, 8, 9}}}}), true},
        {"byte run cut short", hand_file(8, 4, 1, {{{flc_chunk_byte_run, {1, 4, 5}}}}), true},
        {"line delta past the height", hand_file(8, 4, 1, {{{flc_chunk_delta_fli, {3, 0, 2, 0, 0, 0}}}}), true},
        {"line delta past the width", hand_file(8, 4, 1, {{{flc_chunk_delta_fli, {0, 0, 1, 0, 1, 6, 3, 1, 2, 3}}}}), true},
        {"word delta past the width", hand_file(8, 4, 1, {{{flc_chunk_delta_flc, {1, 0, 1, 0, 6, 2, 1, 2, 3, 4}}}}), true},
        {"word delta past the height", hand_file(8, 4, 1, {{{flc_chunk_delta_flc, {1, 0, 0xFC, 0xFF, 1, 0, 0, 1, 1, 2}}}}), true},
        {"word delta undefined opcode", hand_file(8, 4, 1, {{{flc_chunk_delta_flc, {1, 0, 0, 0x40}}}}), true},
        {"last pixel past the height", hand_file(8, 4, 1, {{{flc_chunk_delta_flc, {1, 0, 0xFB, 0xFF, 7, 0x80}}}}), true},
        {"colour past 255", hand_file(8, 4, 1, {{{flc_chunk_color_256, {1, 0, 250, 10}}}}), true},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        Player p(c.file);
        EXPECT_EQ(p.opened, c.opens ? 1 : 0) << c.what;
        if (p.opened) {
            EXPECT_EQ(p.next(), 0) << c.what;
            EXPECT_EQ(p.next(), 0) << c.what << ": the animation stays ended";
        }
        EXPECT_NE(testing::internal::GetCapturedStdout().find("damaged"), std::string::npos) << c.what;
    }
}

TEST(Flc, TheDiscsAnimationsUseOnlyTheGamesColours) {
    for (const FlcMovie& m : {disc_movie_publish(), disc_movie_zqlogo(), disc_movie_congrats()}) {
        ASSERT_EQ(m.width, 320);
        ASSERT_EQ(m.height, 240);
        ASSERT_GE(m.frames.size(), 60u);
        for (const Bytes& f : m.frames)
            for (std::uint8_t c : f) ASSERT_TRUE(c >= 10 && c <= 245) << int(c);
        Player p(flc_encode(m));
        ASSERT_EQ(p.opened, 1);
        for (std::size_t i = 0; i < m.frames.size(); ++i) {
            p.next();
            ASSERT_EQ(p.frame(), m.frames[i]) << i;
        }
    }
}

// ---------------------------------------------------------------- the logo screens

#include "host/host_clock.h"
#include "host/host_display.h"
#include "host/host_script.h"
#include "host/host_window.h"
#include "interface/control.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/pool.h"
#include "platform/win.h"

namespace {

// The shell's state when the session shows the logos: main window, display
// object, screen Image, pool and current palette.
struct LogoScreens {
    ScopedPool pool{4 << 20};
    std::string saved_folder = data_main_folder;
    LogoScreens() {
        host_window_reset();
        win_main_window = host_window_create("main", win_main_proc, 0, 0, 640, 480);
        win_app_active = 1;
        win_mouse_left = win_mouse_right = win_mouse_right_latch = 0;
        control_current = &control_table[0];
        control_table[0] = {};
        pal_save_system_palette();
        pal_current = pool_alloc(768, 1);
        dd_display_mode = 2;
        dd_display_left = 1;
        dd_object_create();
        dd_enter_display_mode(0);
        gfx_screen = gfx_image_create(640, 480, 8, nullptr);
        gfx_screen_own_pixels = gfx_screen->pixels;
    }
    ~LogoScreens() {
        dd_object_release();
        // Destroying the main window would run the shutdown: it is left.
        win_main_window = nullptr;
        gfx_screen = nullptr;
        gfx_screen_own_pixels = nullptr;
        pal_current = nullptr;
        dd_display_mode = 2;
        host_script_load_text("");
        host_window_reset();
        std::snprintf(data_main_folder, sizeof data_main_folder, "%s", saved_folder.c_str());
    }
    // Presents and virtual time the logo screens take with the main folder.
    std::pair<std::uint32_t, std::uint64_t> run(const std::string& folder) {
        std::snprintf(data_main_folder, sizeof data_main_folder, "%s", folder.c_str());
        const std::uint32_t p0 = host_display_presents();
        const std::uint64_t t0 = host_clock_micros();
        win_show_logos();
        return {host_display_presents() - p0, host_clock_micros() - t0};
    }
};

}  // namespace

TEST(Flc, LogoScreensShowBothAnimationsPacedAndAButtonEndsThem) {
    LogoScreens s;
    TempDir empty;
    const auto [base_presents, base_time] = s.run(empty.path().string() + "/");
    const std::string disc = std::string(POG_TEST_DATA_DIR) + "/disc/PGLS/";
    const auto [presents, time] = s.run(disc);
    auto frames_of = [&](const char* name) {
        const Bytes b = read_file(disc + name);
        return b.size() < 8 ? 0u : static_cast<std::uint32_t>(b[6] | b[7] << 8);
    };
    const std::uint32_t frames = frames_of("PUBLISH.PGL") + frames_of("ZQLOGO.PGL");
    ASSERT_GT(frames, 100u);
    // Every frame but the last of each is shown, one a vertical blank. Where
    // the clock stands inside a vertical blank when each run starts moves the
    // two durations by up to a frame.
    EXPECT_EQ(presents - base_presents, frames - 2);
    EXPECT_GE(time - base_time, static_cast<std::uint64_t>(frames - 3) * 16666);
    EXPECT_LE(time - base_time, static_cast<std::uint64_t>(frames + 2) * 1000000 / 60);
    EXPECT_EQ(dd_display_mode, 2);
    // A button pressed during the first animation ends it after that frame;
    // held, it ends the second after its first frame.
    const long press = static_cast<long>(host_clock_micros() / 16667) + 30;
    host_script_load_text("input " + std::to_string(press) + " left down\n");
    const auto [pressed, unused] = s.run(disc);
    (void)unused;
    EXPECT_GT(pressed - base_presents, 20u);
    EXPECT_LT(pressed - base_presents, 40u);
}
