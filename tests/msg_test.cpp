// Message texts (the stored table, numbers written into texts), the tile-hint
// table, and the speech bubbles, tooltip and advisor drawn on the screen with
// the disc's pictures and layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_window.h"
#include "interface/advisor.h"
#include "interface/advisor_layout.h"
#include "interface/advisor_tick.h"
#include "interface/control.h"
#include "interface/msg.h"
#include "interface/msg_text.h"
#include "interface/panel.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "platform/screen.h"
#include "platform/win.h"
#include "world/level.h"
#include "world/session.h"
#include "world/tick.h"
#include "support/test_support.h"
#include "tools/pogdata/disc_messages.h"

namespace fs = std::filesystem;

namespace {

// Builds rows of message bytes or reads disc files, runs the text, hint and drawing routines on
// them, and checks the returned strings or the pixels left on an 8-bit screen. The text tests
// mostly work through the global table pointer and row count, which a scoped holder points at its
// own bytes and clears again. The drawing tests share a fixture that builds a 640 x 480 display,
// loads the picture, layout, font and texts in order, and resets those globals afterwards. Its
// pixel helpers compare the screen with the raw picture bytes, so a test zeroes the screen before
// it asks whether an area stayed empty.
std::vector<std::uint8_t> disc_file(const char* name) {
    return read_file(fs::path(POG_TEST_DATA_DIR) / "disc" / "PGLS" / (std::string(name) + ".PGL"));
}

// One message before packing: byte 0 of the stored row takes the line count, byte 1 the column
// where a number is written, and the text starts at byte 2.
struct Row {
    std::uint8_t lines, column;
    std::string text;  // written whole, even past the row's end
};

std::vector<std::uint8_t> make_rows(const std::vector<Row>& rows) {
    // The zero fill ends short texts: "Hello" takes bytes 2 to 6 of its row and byte 7 is already
    // its terminator.
    std::vector<std::uint8_t> out(rows.size() * msg_row_size, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::uint8_t* r = out.data() + i * msg_row_size;
        r[0] = rows[i].lines;
        r[1] = rows[i].column;
        // The copy stops at the row's last byte, so a text of 78 characters or more leaves no
        // terminator. The restore test relies on this with its 80 x's, and the clamp keeps them
        // out of the next row.
        std::memcpy(r + 2, rows[i].text.data(), std::min(rows[i].text.size(), msg_row_size - 2));
    }
    return out;
}

// Installs rows as the session's table for the test's lifetime.
struct ScopedTexts {
    // Owns the bytes the global table pointer refers to, so it must not be resized while the
    // holder lives.
    std::vector<std::uint8_t> rows;
    explicit ScopedTexts(std::vector<std::uint8_t> r) : rows(std::move(r)) {
        session_text_table = rows.data();
        session_text_rows = static_cast<std::uint32_t>(rows.size() / msg_row_size);
    }
    // Leaves no table installed instead of putting an earlier one back, so these holders cannot be
    // nested, nor used where a loaded table is still needed.
    ~ScopedTexts() {
        session_text_table = nullptr;
        session_text_rows = 0;
    }
};

}  // namespace

TEST(MessageTexts, TheStoredFileIsRestoredAndEveryRowEnds) {
    auto rows = make_rows({{1, 0, "Hello"}, {1, 0, std::string(80, 'x')}, {2, 3, "a\nb"}});
    std::vector<std::uint8_t> stored = msg_text_table_store(rows);
    ASSERT_EQ(stored.size(), rows.size());
    // Bytes are stored inverted: 'H' is 0x48, so the file holds 0xB7.
    EXPECT_EQ(stored[2], static_cast<std::uint8_t>(~'H'));
    EXPECT_EQ(stored.back(), rows.back()) << "the last byte is stored as it is";
    std::uint32_t n = 0;
    // Restoring works in place: the same vector holds the plain rows afterwards, and a null result
    // means success.
    ASSERT_EQ(msg_text_table_restore(stored, &n), nullptr);
    EXPECT_EQ(n, 3u);
    // Row 1 begins at byte 80, so its last byte is 159. It held an 'x' and is now the forced
    // terminator.
    EXPECT_EQ(stored[msg_row_size + 79], 0) << "a text without its end is cut at the row's end";
    // Undoes the forced terminator, the one intended difference, so that the whole table can be
    // compared with the source rows.
    stored[msg_row_size + 79] = 'x';
    EXPECT_EQ(stored, rows);

    // An empty file and sizes one byte either side of an 80-byte row are refused. The count still
    // holds 3 from the good restore, so reading 0 shows that a failure resets it.
    for (std::size_t size : {std::size_t{0}, std::size_t{79}, std::size_t{81}}) {
        std::vector<std::uint8_t> bad(size, 0);
        EXPECT_NE(msg_text_table_restore(bad, &n), nullptr) << size;
        EXPECT_EQ(n, 0u);
    }
}

TEST(MessageTexts, NumbersWrittenIntoATextStayInsideItsRow) {
    // The columns pick the cases: 5 is inside the text, 12 is exactly at its end, 200 is far past
    // the row, and 76 leaves room for one character before the terminator.
    ScopedTexts t(make_rows({
        {1, 5, "Save ## of them."},
        {1, 12, "Time limit: "},
        {1, 200, "Lost: "},
        {1, 76, std::string(77, 'y')},
    }));
    struct Case {
        std::string got;  // each a copy: the calls share the scratch row
        std::string want;
    };
    // Row 3 has 78 bytes for text, the last being the terminator. From column 76 just the first
    // digit of 12345 fits, replacing the final y.
    const std::string long_text = std::string(76, 'y') + "1";
    // A number is padded to two places and overwrites what it meets: at column 5, 7 becomes " 7"
    // over "##", while 12345 also covers " of". Column 200 falls back to the end of "Lost: ". An
    // id outside the table acts as an empty text, so 99 gives just " 5". Times are minutes and
    // seconds: 90 is " 1:30" and 600 is "10:00".
    const Case cases[] = {
        {msg_text_number_inside(0, 7), "Save  7 of them."},
        {msg_text_number_inside(0, 12345), "Save 12345 them."},
        {msg_text_time(1, 90), "Time limit:  1:30"},
        {msg_text_time(1, 600), "Time limit: 10:00"},
        {msg_text_number_inside(2, 3), "Lost:  3"},
        {msg_text_number_after(2, 42), "Lost: 42"},
        {msg_text_number_inside(3, 12345), long_text},
        {msg_text_number_inside(99, 5), " 5"},
        {msg_text_of(-1), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // The table has ids 0 to 3, so 4 is the first id past its end and reports no lines.
    EXPECT_EQ(msg_text_lines(4), 0);
}

TEST(MessageTexts, TheDiscsChallengeTextsTakeTheirNumbers) {
    std::vector<std::uint8_t> file = disc_file("NEWMSG");
    std::uint32_t rows = 0;
    ASSERT_EQ(msg_text_table_restore(file, &rows), nullptr);
    // Ids count from 0, so 502 rows are what it takes for id 501, the highest one asked for below,
    // to exist.
    EXPECT_GE(rows, 502u);
    // Moving the vector hands over the bytes restored above. The file must be restored first,
    // since the holder installs them as they are.
    ScopedTexts t(std::move(file));
    EXPECT_STREQ(msg_text_time(284, 90), "Time limit:  1:30");
    EXPECT_STREQ(msg_text_number_inside(257, 5), "The first  5 of them score nothing.");
    EXPECT_STREQ(msg_text_number_after(277, 40), "Score: 40");
    for (int id = 256; id <= 287; ++id) EXPECT_STRNE(msg_text_of(id), "") << id;
    for (int id : {61, 452, 477, 485, 493, 501}) EXPECT_STRNE(msg_text_of(id), "") << id;
    EXPECT_EQ(msg_text_lines(256), 2);
}

TEST(TileHints, RowsUpToTheEndMarkerOrTheEndOfTheBytes) {
    // Packs the values as 16-bit words, two to a hint row: an upper bound and a text id. The tail
    // adds raw zero bytes, so 3 of them make a row that is cut short.
    auto bytes = [](std::initializer_list<int> values, int tail = 0) {
        ByteWriter w;
        for (int v : values) w.i16(static_cast<std::int16_t>(v));
        w.zeros(static_cast<std::size_t>(tail));
        return w.take();
    };
    struct Case {
        std::vector<std::uint8_t> file;
        std::size_t rows;
        int dropped;
        const char* what;
    };
    // With 10 known texts the valid ids are 0 to 9, so -1 and 10 are both dropped and counted
    // while the rows around them stay. The row (500, 3) after the end marker is not read, and
    // neither are the 3 loose tail bytes.
    const Case cases[] = {
        {bytes({40, 1, 100, 2, 0x6789, 0, 500, 3}), 2, 0, "the end row ends it"},
        {bytes({40, 1, 100, 2}, 3), 2, 0, "no end row: the bytes end it"},
        {bytes({40, 1, 60, -1, 80, 10, 100, 2, 0x6789, 0}), 2, 2, "unknown texts are dropped"},
        {{}, 0, 0, "empty"},
    };
    for (const Case& c : cases) {
        // Starts at a value no count can have, so a parser that failed to write the result would
        // be noticed.
        int dropped = -1;
        const auto rows = msg_tile_hints_parse(c.file, 10, &dropped);
        EXPECT_EQ(rows.size(), c.rows) << c.what;
        EXPECT_EQ(dropped, c.dropped) << c.what;
    }
    // A null pointer is accepted when the caller does not want the dropped count.
    msg_tile_hints = msg_tile_hints_parse(bytes({40, 1, 100, 2, 0x6789, 0}), 10, nullptr);
    // A row covers values below its bound: 39 is under 40 and gets text 1, 40 moves on to the row
    // bounded by 100 and gets text 2, and 100 is past the last row and gets 0, meaning no hint.
    EXPECT_EQ(msg_tile_hint_text(39), 1);
    EXPECT_EQ(msg_tile_hint_text(40), 2);
    EXPECT_EQ(msg_tile_hint_text(100), 0);
    msg_free_tile_hints();
    // Looking up a hint stays valid after the rows are freed and finds nothing.
    EXPECT_EQ(msg_tile_hint_text(0), 0);

    // The disc's tables name texts the disc has.
    std::vector<std::uint8_t> file = disc_file("NEWMSG");
    std::uint32_t n = 0;
    ASSERT_EQ(msg_text_table_restore(file, &n), nullptr);
    int dropped = -1;
    // The limit is the row count just restored from the message file, so zero dropped rows means
    // that the hint file names no text beyond it.
    const auto rows = msg_tile_hints_parse(disc_file("LEV3HINT"), n, &dropped);
    EXPECT_EQ(dropped, 0);
    EXPECT_FALSE(rows.empty());
}

namespace {

// The display at 640 x 480 with the disc's advisor picture and layout, the
// small font and the message texts.
struct MsgDrawing : ::testing::Test {
    // Members are built in this order before SetUp runs, so the working folder and the pool are in
    // place for the loading there. They are destroyed in reverse after TearDown.
    ScopedCwd cwd{fs::path(POG_TEST_DATA_DIR) / "play"};
    ScopedPool pool{8 << 20};
    // Copied before SetUp clears the row, so that TearDown can put the player's state back.
    PlayerControl saved_row = control_table[0];
    // The raw picture, 640 bytes to a row, kept as the reference that the screen is compared with.
    std::vector<std::uint8_t> adv = disc_file("ADV640");

    void SetUp() override {
        data_locate();
        control_table[0] = {};
        control_current = &control_table[0];
        control_local_player = 0;
        control_cur_player = 0;
        gfx_blit = {};
        gfx_lock_per_blit = 0;
        gfx_screen = gfx_image_create(640, 480, 8, nullptr);
        // Remembers the image's own buffer before the surface lock below can point the screen
        // elsewhere.
        gfx_screen_own_pixels = gfx_screen->pixels;
        gfx_blit.destination = gfx_screen;
        pal_current = pool_alloc(768, 1);
        dd_display_mode = 2;
        win_main_window = host_window_create("Pogglets", host_window_default_proc, 0, 0, 640, 480);
        dd_object_create();
        dd_enter_display_mode(0);
        dd_screen_width = 640;
        dd_screen_height = 480;
        view_area_height = 448;
        // The screen follows the back buffer from here on.
        dd_lock_surface();
        dd_unlock_surface();
        // Cleared after the lock and unlock, because the pixel pointer may have changed there and
        // an earlier clear could have gone to the old buffer.
        std::memset(gfx_screen->pixels, 0, 640 * 480);

        std::string why;
        // A fatal failure in SetUp makes the test framework skip the test body, but TearDown still
        // runs, so it has to cope with a half-built fixture.
        ASSERT_TRUE(advisor_read_layout(disc_file("ASIZE640"), 640, 224, advisor_layout, &why)) << why;
        level_advisor_image = gfx_image_create(640, 224, 8, nullptr);
        // Copies one byte per pixel, so the file must not exceed 640 x 224 = 143360 bytes.
        std::memcpy(level_advisor_image->pixels, adv.data(), adv.size());
        session_font_small.image = gfx_image_create(320, 30, 8, "NEWTINY");
        session_font_small.glyphs = pool_alloc_array<GlyphEntry>(font_glyph_count);
        font_load_glyphs("ADVFSIZE", session_font_small.glyphs, 320, 30, 10);
        session_font_small.line_height = 10;
        session_load_texts();
        data_read_layout("PSIZE640", panel_read_layout);
        game_alt_mode = 0;
        level_timed_mode = 0;
        view_inset = {};
        for (int p = 0; p < 4; ++p) advisor_state[p] = advisor_step[p] = 0;
        advisor_bubble = 0;
        advisor_erase_frames = 0;
    }
    // Clears the globals while the fixture's members still exist. The pool goes afterwards, and a
    // pointer left into it would dangle for the next test.
    void TearDown() override {
        session_free_texts();
        session_font_small = {};
        level_advisor_image = nullptr;
        advisor_layout = {};
        dd_object_release();
        host_window_destroy(win_main_window);
        win_main_window = nullptr;
        gfx_blit = {};
        gfx_screen = nullptr;
        gfx_screen_own_pixels = nullptr;
        pal_current = nullptr;
        view_inset = {};
        for (int p = 0; p < 4; ++p) advisor_state[p] = advisor_step[p] = 0;
        advisor_bubble = 0;
        advisor_erase_frames = 0;
        control_table[0] = saved_row;
    }
    // Has no bounds check: x must be within 0 to 639 and y within 0 to 479.
    std::uint8_t at(int x, int y) const { return gfx_screen->pixels[y * 640 + x]; }
    // The screen shows the advisor picture's piece (sx, sy, w, h) at (x, y)
    // wherever the piece has a set pixel (or the text's colour over it).
    ::testing::AssertionResult shows(int sx, int sy, int w, int h, int x, int y) const {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const std::uint8_t p = adv[static_cast<std::size_t>((sy + j) * 640 + sx + i)];
                // Zero is the see-through colour, so those pixels are skipped and the background
                // behind them is not judged.
                if (p && at(x + i, y + j) != p && at(x + i, y + j) != 233)
                    return ::testing::AssertionFailure() << "pixel (" << x + i << ", " << y + j << ")";
            }
        return ::testing::AssertionSuccess();
    }
    // The right and bottom edges are exclusive, so x1 - x0 is the width and neighbouring areas can
    // share an edge without counting a pixel twice.
    int count(std::uint8_t colour, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += at(x, y) == colour;
        return n;
    }
    // Compares the number of zero pixels with the area. An area of no width passes, as 0 equals 0
    // x height.
    bool clear(int x0, int y0, int x1, int y1) const {
        return count(0, x0, y0, x1, y1) == (x1 - x0) * (y1 - y0);
    }
};

}  // namespace

TEST_F(MsgDrawing, BubbleCornersAndTextWhereTheModeSays) {
    const AdvisorLayout& l = advisor_layout;
    const char* text = msg_text_of(287);
    std::int16_t tw = 0, th = 0;
    font_text_size(text, session_font_small, &tw, &th, 0);
    const MsgBubbleSize s = msg_bubble_size(tw, th);
    // Guards the checks below: a size without columns would leave no bubble to look for.
    ASSERT_GT(s.columns, 0);

    // Mode 3: the top-left corner at (x, y).
    msg_draw_bubble(text, 100, 50, 3);
    // The nine pieces are numbered row by row in a 3 x 3 grid: 0 is the top left, 2 the top right,
    // 6 the bottom left and 8 the bottom right.
    EXPECT_TRUE(shows(l.bubble[0][0], l.bubble[0][1], l.piece_w, l.piece_h, 100, 50));
    EXPECT_TRUE(shows(l.bubble[8][0], l.bubble[8][1], l.piece_w, l.piece_h, 100 + s.width - l.piece_w,
                      50 + s.height - l.piece_h));
    EXPECT_GT(count(233, 100, 50, 100 + s.width, 50 + s.height), 0) << "the text in colour 233";
    // Together with the next check this fixes the width: nothing may spill past either side of the
    // computed size.
    EXPECT_TRUE(clear(100 + s.width, 50, 640, 50 + s.height));
    EXPECT_TRUE(clear(0, 50, 100, 50 + s.height));

    // Mode 1: the right edge at x, a higher text raised.
    std::memset(gfx_screen->pixels, 0, 640 * 480);
    const char* tall = "one\ntwo\nthree\nfour";
    font_text_size(tall, session_font_small, &tw, &th, 0);
    const MsgBubbleSize t = msg_bubble_size(tw, th);
    msg_draw_bubble(tall, 400, 200, 1);
    // The lift is the height above 11 rounded down to a multiple of 16. A height of 40 gives 29,
    // rounded to 16, so the top would be 184; heights from 11 to 26 give no lift.
    const int top = 200 - ((th - 11) & ~15);
    EXPECT_TRUE(shows(l.bubble[2][0], l.bubble[2][1], l.piece_w, l.piece_h, 400 - l.piece_w, top));
    EXPECT_TRUE(shows(l.bubble[6][0], l.bubble[6][1], l.piece_w, l.piece_h, 400 - t.width, top + t.height - l.piece_h));
    // The right edge is exclusive, so column 400 itself must stay empty.
    EXPECT_TRUE(clear(400, 0, 640, 448));

    // Pieces below the view area are cut off.
    std::memset(gfx_screen->pixels, 0, 640 * 480);
    msg_draw_bubble(text, 10, 440, 3);
    // The view area is 448 high, so a bubble starting at 440 may show just its first 8 rows.
    EXPECT_TRUE(clear(0, 448, 640, 480));
}

TEST_F(MsgDrawing, TooltipBesideTheDockedPanel) {
    PlayerControl& c = control_table[0];
    const AdvisorLayout& l = advisor_layout;
    // The disc's table is kept aside and put back at the end by hand, because the scoped holder
    // would leave none for TearDown to free.
    std::uint8_t* disc_table = session_text_table;
    const std::uint32_t disc_rows = session_text_rows;
    // Text 0 stands for no tooltip, so row 0 is a filler and the real texts start at 1.
    auto rows = make_rows({{0, 0, ""}, {1, 0, "Short"}, {4, 0, "a\nb\nc\nd"}});
    session_text_table = rows.data();
    session_text_rows = 3;
    struct Case {
        std::uint8_t side;
        std::int16_t text;
        int x, y;
    };
    // A text of more than two lines moves up by ((lines - 1) / 2) x 16, not
    // above the screen's top.
    const Case cases[] = {
        {2, 1, 0, 0},
        {3, 1, panel_dock_rects[3].w, 0},
        {0, 1, 0, panel_dock_rects[0].h},
        {0, 2, 0, panel_dock_rects[0].h - 16},
        {2, 2, 0, 0},
    };
    // The four-line text moves by (4 - 1) / 2 = 1 step of 16. Beside side 0 that gives the panel
    // height less 16; beside side 2 it starts at 0 and is held there. One line gives 0 steps.
    for (const Case& k : cases) {
        std::memset(gfx_screen->pixels, 0, 640 * 480);
        c.panel_mode = 2;
        c.panel_side = k.side;
        c.tooltip_text = 0;
        msg_tooltip_draw();
        // Drawn first with no text, so the bubble found afterwards must come from the second call.
        EXPECT_TRUE(clear(0, 0, 640, 448)) << "no tooltip, nothing drawn";
        c.tooltip_text = k.text;
        msg_tooltip_draw();
        EXPECT_TRUE(shows(l.bubble[0][0], l.bubble[0][1], l.piece_w, l.piece_h, k.x, k.y))
            << int(k.side) << " " << k.text;
        // Where x is 0 this area is empty and passes by itself; it matters for side 3, where the
        // bubble must stay clear of the panel's width.
        EXPECT_TRUE(clear(0, 0, k.x, 448));
    }
    c.tooltip_text = 0;
    session_text_table = disc_table;
    session_text_rows = disc_rows;
}

TEST_F(MsgDrawing, AdvisorDrawnAtItsCornerAndErasedFromTheBorder) {
    const AdvisorLayout& l = advisor_layout;
    PlayerControl& c = control_table[0];
    c.panel_mode = 2;
    c.panel_side = 2;
    const AdvisorCorner a = advisor_corner();
    // The figure stands against the right edge of the screen with its feet on the top of the panel
    // docked at side 2.
    EXPECT_EQ(a.x, 640 - l.width);
    EXPECT_EQ(a.y, panel_dock_rects[2].y - l.height);

    // Hidden, in the finale or in a challenge level: nothing.
    advisor_draw();
    // From here the figure counts as shown, so the empty screen in the next checks is due to the
    // flags alone. They are raised one at a time to show that either is enough.
    advisor_state[0] = 10;
    for (std::uint8_t* flag : {&game_alt_mode, &level_timed_mode}) {
        *flag = 1;
        advisor_draw();
        *flag = 0;
    }
    EXPECT_TRUE(clear(0, 0, 640, 480));

    // Idle: body frame 6 at the corner; speaking: its bubble left of it.
    advisor_draw();
    EXPECT_TRUE(shows(l.body[6][0], l.body[6][1], l.width, l.height, a.x, a.y));
    EXPECT_TRUE(clear(0, 0, a.x, 480)) << "no bubble";
    advisor_bubble = 428;
    advisor_draw();
    // The bubble's right edge is the corner plus the layout's offset, so its top right piece
    // starts one piece width to the left of that.
    EXPECT_TRUE(shows(l.bubble[2][0], l.bubble[2][1], l.piece_w, l.piece_h, a.x + l.bubble_dx - l.piece_w, a.y));

    // Rising out of the bottom edge: nothing below the advisor's box.
    std::memset(gfx_screen->pixels, 0, 640 * 480);
    advisor_state[0] = 11;
    // 40 layout pixels doubled for this screen is 80, so the top 80 rows of the box stay empty and
    // the figure begins below them.
    advisor_step[0] = 5;  // body 40 (x 2) pixels down
    advisor_bubble = 0;
    advisor_draw();
    EXPECT_TRUE(clear(0, a.y + l.height, 640, 480));
    EXPECT_TRUE(clear(0, a.y, 640, a.y + 80));
    EXPECT_FALSE(clear(a.x, a.y + 80, 640, a.y + l.height));

    // The erase: only with an inset view; two frames once the figure is gone.
    std::memset(gfx_screen->pixels, 7, 640 * 480);
    // The screen was filled with 7 because erasing writes 0, which would not show on a blank
    // screen.
    advisor_state[0] = 0;
    advisor_erase_frames = 2;
    advisor_erase();
    EXPECT_EQ(advisor_erase_frames, 2) << "no border, nothing to clear";
    EXPECT_EQ(at(a.x, a.y), 7);
    view_inset = {32, 24};
    // The erased box is wider than the figure by this margin, taken without its sign from a prop's
    // offset. It is added on the left and top sides only.
    const int m = std::abs(static_cast<int>(l.props[4].dx));
    advisor_erase();
    EXPECT_EQ(advisor_erase_frames, 1);
    EXPECT_EQ(count(0, a.x - m, a.y - m, a.x + l.width, a.y + l.height), (l.width + m) * (l.height + m));
    // One pixel beyond the margin keeps its 7, so the erase does not reach outside its box.
    EXPECT_EQ(at(a.x - m - 1, a.y), 7);
    // The first of these two calls brings the count from 1 to 0, and the second shows that it
    // stays there.
    advisor_erase();
    advisor_erase();
    EXPECT_EQ(advisor_erase_frames, 0);
    advisor_state[0] = 10;
    advisor_erase();
    EXPECT_EQ(advisor_erase_frames, 1) << "shown: the count stays at 2 before this frame's clear";
}
