/*
 * Checks which files are loaded for a screen size and in what order, where a box is placed beside
 * the docked panel, and whether the disc's layout tables are read whole and make sense. Tables
 * pass from the disc through data_read_layout into layout_table_bytes and into globals such as
 * panel_dock_rects, so a later read replaces an earlier one. The disc must be located before a
 * table is read by name. Modes 1 and 2 stand for 320 x 240 and 640 x 480, and the second doubles
 * the sizes of the first.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/bscreen.h"
#include "interface/control.h"
#include "interface/panel.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "tools/pogdata/disc_art.h"
#include "tools/pogdata/disc_screens.h"

namespace fs = std::filesystem;

namespace {

// Turns the step list into plain names so that a whole load order can be compared at once. The
// array has room for the longest list; entries from the returned count on are not part of the
// result.
std::vector<std::string> step_names(int mode, int set, ScreenPagesOpen open) {
    std::array<ScreenLoadStep, screen_load_steps_max> steps{};
    const int n = screen_load_steps(mode, set, open, steps);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.emplace_back(steps[i].name);
    return names;
}

// The disc written at build time, located.
struct DiscData {
    // Members are built in this order and before the constructor body, so data_locate runs with
    // the play folder as working directory and a pool in place. They are undone in reverse.
    ScopedCwd cwd{fs::path(POG_TEST_DATA_DIR) / "play"};
    ScopedPool pool;
    DiscData() { data_locate(); }
};

// The index counts 16-bit values, not bytes: value 9 is read from byte 18.
std::int16_t i16_at(const Bytes& b, std::size_t value_index) {
    return bytes_get_i16(std::span<const std::uint8_t>(b), value_index * 2);
}

}  // namespace

TEST(Screen, LoadOrder) {
    // The set number goes into the LEV names and the mode into the ending. With no page open the
    // layout tables are still read, but the three page pictures are left out.
    EXPECT_EQ(step_names(2, 3, {}),
              (std::vector<std::string>{"CURS640", "PAN640", "LEV3I640", "BOR640", "LEV3F640", "FSIZE640", "GEN640",
                                        "PSIZE640", "ISIZE640", "HSIZE640", "TSIZE640", "ADV640", "ASIZE640",
                                        "OSIZE640"}));
    // Each open page adds its picture right after its table: HPAN after HSIZE, LEV5T after TSIZE,
    // OPT after OSIZE. That makes 17 steps instead of 14.
    EXPECT_EQ(step_names(1, 5, {true, true, true}),
              (std::vector<std::string>{"CURS320", "PAN320", "LEV5I320", "BOR320", "LEV5F320", "FSIZE320", "GEN320",
                                        "PSIZE320", "ISIZE320", "HSIZE320", "HPAN320", "TSIZE320", "LEV5T320",
                                        "ADV320", "ASIZE320", "OSIZE320", "OPT320"}));
    // A page is read into the panel sheet at its own size; the border keeps its size.
    std::array<ScreenLoadStep, screen_load_steps_max> steps{};
    // With the third page alone open, its picture is the last step. A width of 0, as on the border
    // step, stands for no new size.
    const int n = screen_load_steps(1, 1, {false, false, true}, steps);
    EXPECT_EQ(steps[n - 1].picture, ScreenPicture::panel_sheet);
    EXPECT_EQ(steps[n - 1].width, 160);
    EXPECT_EQ(steps[n - 1].height, 64);
    EXPECT_EQ(steps[3].picture, ScreenPicture::border);
    EXPECT_EQ(steps[3].width, 0);
}

TEST(Screen, ResolutionNames) {
    // The index starts at 0 here, while the load modes start at 1. Both ends are tried, so a value
    // below the range must be caught as well as one above.
    EXPECT_STREQ(data_resolution_name(0), "320X240");
    EXPECT_STREQ(data_resolution_name(1), "640X480");
    EXPECT_STREQ(data_resolution_name(2), "ERROR");
    EXPECT_STREQ(data_resolution_name(-1), "ERROR");
}

TEST(Screen, PlaceBox) {
    control_local_player = 0;
    PlayerControl& local = control_table[0];
    // The local player's control row is shared with other tests, so both fields are kept here and
    // put back at the end.
    const std::uint8_t mode_before = local.panel_mode, side_before = local.panel_side;
    // One rectangle per side as x, y, width, height: top, right, bottom, left. The free area is
    // the 640 x 448 view less the docked one.
    panel_dock_rects[0] = {0, 0, 640, 64};
    panel_dock_rects[1] = {576, 0, 64, 448};
    panel_dock_rects[2] = {0, 384, 640, 64};
    panel_dock_rects[3] = {0, 0, 64, 448};
    dd_screen_width = 640;
    view_area_height = 448;
    struct Case {
        std::uint8_t panel_mode, side, mode;
        std::int16_t w, h, x, y;
        int fits;
        std::int16_t want_x, want_y;
    };
    // With the bottom dock 640 x 384 is free, so a 200 x 100 box goes to (440 / 2, 284 / 2) =
    // (220, 142); a top dock adds 64 to y. Mode 0 moves x from 5 to the free edge at 64 and leaves
    // y at 7. A box too wide is still placed, at (576 - 600) / 2 = -12, and the result 0 reports
    // it. A box of exactly the free size fits.
    const Case cases[] = {
        {2, 2, 1, 200, 100, 0, 0, 1, 220, 142},  // docked at the bottom: centred above it
        {2, 0, 1, 200, 100, 0, 0, 1, 220, 206},  // docked at the top: centred below it
        {2, 3, 0, 200, 100, 5, 7, 1, 64, 7},     // mode 0: the free area's corner
        {2, 1, 1, 600, 100, 0, 0, 0, -12, 174},  // too wide beside a right dock
        {0, 2, 1, 640, 448, 0, 0, 1, 0, 0},      // not docked: the whole area
        {2, 2, 7, 10, 10, 3, 4, 1, 3, 4},        // other modes store nothing
    };
    for (const Case& c : cases) {
        local.panel_mode = c.panel_mode;
        local.panel_side = c.side;
        // The position goes in and out through the pointers, so each case works on copies of its
        // own.
        std::int16_t x = c.x, y = c.y;
        EXPECT_EQ(view_place_box(&x, &y, c.w, c.h, c.mode), c.fits) << int(c.side) << " " << int(c.mode);
        EXPECT_EQ(x, c.want_x) << int(c.side) << " " << int(c.mode);
        EXPECT_EQ(y, c.want_y) << int(c.side) << " " << int(c.mode);
    }
    local.panel_mode = mode_before;
    local.panel_side = side_before;
}

TEST(Screen, EveryLayoutTableOfTheDiscIsReadWhole) {
    DiscData disc;
    // The 640 tables are read last, which the checks on the dock rectangles after the loops depend
    // on.
    for (int mode = 1; mode <= 2; ++mode)
        for (int t = 0; t < layout_table_count; ++t) {
            const std::string name = std::string(layout_tables[t].stem) + (mode == 2 ? "640" : "320");
            data_read_layout(name.c_str(), layout_readers[t]);
            const Bytes want = disc_layout_table(static_cast<LayoutTable>(t), mode);
            // This has to stop the test on a mismatch: the comparison below takes its length from
            // the disc's table and has no end for the stored one, so a longer table would run past
            // it.
            ASSERT_EQ(want.size(), layout_tables[t].size) << name;
            EXPECT_TRUE(std::equal(want.begin(), want.end(), layout_table_bytes[t].begin())) << name;
        }
    // The panel's reader took the dock rectangles of the last size read.
    EXPECT_EQ(panel_dock_rects[2].y + panel_dock_rects[2].h, 448);
    EXPECT_EQ(panel_dock_rects[1].x, 576);
}

TEST(ScreenDeathTest, LayoutTableOfTheWrongSizeIsRefused) {
    // The table is 128 bytes long, so files of 127 and 129 bytes try the nearest wrong size on
    // either side.
    for (int delta : {-1, 1}) {
        TempDir dir;
        write_file(dir.path() / "disc" / "PGLS" / "INVDET.PGL", std::vector<std::uint8_t>(16, 0));
        write_file(dir.path() / "disc" / "PGLS" / "TSIZE320.PGL", std::vector<std::uint8_t>(128 + delta, 0));
        write_text(dir.path() / "play" / "pogglets.pgl", disc_windows_root(dir.path() / "disc"));
        ScopedCwd cwd(dir.path() / "play");
        // The statement runs in a child process, so its exit does not end the test. The exit code
        // is 0 even for a refusal; the message on stderr is what tells a short file from a long
        // one.
        EXPECT_EXIT(
            {
                data_locate();
                data_read_layout("TSIZE320", layout_readers[static_cast<int>(LayoutTable::tsize)]);
            },
            testing::ExitedWithCode(0), std::string("TSIZE320.PGL: ") + (delta < 0 ? "shorter" : "longer"));
    }
}

TEST(ScreenDeathTest, MissingLayoutTableIsFatal) {
    DiscData disc;
    // A missing file also exits with code 0, so the check rests on the file's name in the message.
    EXPECT_EXIT(data_read_layout("GEN999", layout_readers[0]), testing::ExitedWithCode(0), "GEN999.PGL");
}

// The disc's tables keep the rules of the screens that read them.
TEST(Screen, DiscLayoutsFitTheirScreensAndPictures) {
    for (int mode = 1; mode <= 2; ++mode) {
        const int s = mode;  // 640 x 480 is 320 x 240 doubled
        const int screen_w = 320 * s, area_h = 224 * s;
        const Bytes psize = disc_layout_table(LayoutTable::psize, mode);
        const Bytes isize = disc_layout_table(LayoutTable::isize, mode);
        const Bytes tsize = disc_layout_table(LayoutTable::tsize, mode);
        const Bytes asize = disc_layout_table(LayoutTable::asize, mode);
        const Bytes osize = disc_layout_table(LayoutTable::osize, mode);
        const Bytes hsize = disc_layout_table(LayoutTable::hsize, mode);
        const Bytes gen = disc_layout_table(LayoutTable::gen, mode);
        auto inside = [](int x, int y, int w, int h, int sheet_w, int sheet_h) {
            return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= sheet_w && y + h <= sheet_h;
        };
        // The bottom dock ends where the invention bar begins, and the bar fits the screen.
        EXPECT_EQ(i16_at(psize, 9) + i16_at(psize, 11), area_h);
        // The first 32 values hold eight buttons of four each; the slot width and the button's
        // width and height follow. Six slots and eight buttons share the bar, and its height fills
        // the gap between area and screen, 240 - 224 = 16 at the small size.
        const int slot = i16_at(isize, 32), button = i16_at(isize, 33), button_h = i16_at(isize, 34);
        EXPECT_LE(6 * slot + 8 * button, screen_w);
        EXPECT_EQ(area_h + button_h, 240 * s);
        // Icon rows are the icon strip's frames: 72 of them.
        EXPECT_EQ(i16_at(isize, 36) * 72, 1152 * s);
        const int pan_w = 160 * s, pan_h = 152 * s;
        // Each tool image is stored as width, height, x, y, so the size is read from the first
        // pair and the position from the second.
        for (int k = 0; k < 16; ++k)  // tool images, selected and not
            EXPECT_TRUE(inside(i16_at(psize, 136 + 4 * k + 2), i16_at(psize, 136 + 4 * k + 3),
                               i16_at(psize, 136 + 4 * k), i16_at(psize, 136 + 4 * k + 1), pan_w, pan_h));
        for (int k = 0; k < 8; ++k)  // bar buttons, normal and pressed
            for (int p = 0; p < 2; ++p)
                EXPECT_TRUE(inside(i16_at(isize, 4 * k + 2 * p), i16_at(isize, 4 * k + 2 * p + 1), button, button_h,
                                   pan_w, pan_h));
        EXPECT_TRUE(inside(i16_at(gen, 4), i16_at(gen, 5), button, button_h, pan_w, pan_h));
        // Frame pieces of both orientations cover their dock exactly.
        for (int o = 0; o < 2; ++o) {
            int area = 0;
            for (int p = 0; p < 10; ++p) {
                // Two orientations of ten pieces with six values each start at value 16 and end at
                // 16 + 120 = 136, where the tool images begin. A piece of width 0 is an unused
                // entry and is passed over.
                const int v = 16 + 60 * o + 6 * p;
                if (i16_at(psize, v + 2) == 0) continue;
                EXPECT_TRUE(inside(i16_at(psize, v + 4), i16_at(psize, v + 5), i16_at(psize, v + 2),
                                   i16_at(psize, v + 3), pan_w, pan_h));
                area += i16_at(psize, v + 2) * i16_at(psize, v + 3);
            }
            const int dock_side = o == 0 ? 0 : 1;
            // The areas of the pieces must add up to width times height of a dock of that
            // orientation: side 0 for the first, side 1 for the second.
            EXPECT_EQ(area, i16_at(psize, 4 * dock_side + 2) * i16_at(psize, 4 * dock_side + 3));
        }
        // Exit panel: its background and every bobbing frame lie in its page.
        const int page_w = 160 * s, page_h = 80 * s;
        EXPECT_TRUE(inside(i16_at(tsize, 2), i16_at(tsize, 3), i16_at(tsize, 20), i16_at(tsize, 21), page_w, page_h));
        // A frame set holds four x values and then four y values, while all frames share one size.
        // Five sets of eight from value 24 end at 64, which is the table's 128 bytes.
        for (int f = 0; f < 5; ++f)
            for (int c = 0; c < 4; ++c)
                EXPECT_TRUE(inside(i16_at(tsize, 24 + 8 * f + c), i16_at(tsize, 28 + 8 * f + c), i16_at(tsize, 22),
                                   i16_at(tsize, 23), page_w, page_h));
        // Advisor: body and face frames in the advisor picture.
        for (int k = 0; k < 7; ++k)
            EXPECT_TRUE(inside(i16_at(asize, 29 + 2 * k), i16_at(asize, 30 + 2 * k), i16_at(asize, 0),
                               i16_at(asize, 1), 320 * s, 112 * s));
        // The faces start at 43 because seven body pairs from 29 take up 14 values. They have a
        // size of their own, in values 4 and 5.
        for (int k = 0; k < 5; ++k)
            EXPECT_TRUE(inside(i16_at(asize, 43 + 2 * k), i16_at(asize, 44 + 2 * k), i16_at(asize, 4),
                               i16_at(asize, 5), 320 * s, 112 * s));
        // Options: the 23 label pictures lie in the options page, the panel on the play area.
        for (int l = 0; l < 23; ++l) {
            const int v = 32 + 64 + 4 * l;
            EXPECT_TRUE(inside(i16_at(osize, v + 2), i16_at(osize, v + 3), i16_at(osize, v), i16_at(osize, v + 1),
                               160 * s, 64 * s))
                << l;
        }
        // The 23 labels of four values take 92, so the panel's own rectangle starts at 32 + 64 +
        // 92 = 188.
        const int geometry = 32 + 64 + 92;
        EXPECT_TRUE(inside(i16_at(osize, geometry), i16_at(osize, geometry + 1), i16_at(osize, geometry + 2),
                           i16_at(osize, geometry + 3), screen_w, area_h));
        EXPECT_GT(i16_at(osize, geometry + 14) - i16_at(osize, geometry + 13), 0);  // the span divides
        // Building screen: hover frames name border frames that exist.
        const std::size_t t14 = 40 + 72 + 64 + 648 + 36 + 64;
        // Unlike the positions above, t14 is a byte offset: the blocks before it add up to 924,
        // and each of the 14 rows is 12 bytes long with the frame number first.
        for (int row = 0; row < 14; ++row)
            EXPECT_LT(bytes_get_u32(std::span<const std::uint8_t>(hsize), t14 + 12 * row), 872u);
    }
}

TEST(Screen, EachClassCountOnTheBuildingScreenClearsItsBoxName) {
    for (int mode = 1; mode <= 2; ++mode) {
        const Bytes hsize = disc_layout_table(LayoutTable::hsize, mode);
        // A null result means the table was accepted. The parsed values land in the global
        // bscreen_layout, so this must succeed for the current mode before the boxes are read.
        ASSERT_EQ(bscreen_parse_layout(hsize.data(), hsize.size(), 160 * mode, 416 * mode), nullptr);
        for (int c = 0; c < 4; ++c) {
            // Areas 4 to 7 are the boxes of the four classes, and counts holds an x, y pair for
            // each of them.
            const BscreenArea& box = bscreen_layout.areas[static_cast<std::size_t>(4 + c)];
            const int x = bscreen_layout.counts[static_cast<std::size_t>(2 * c)];
            const int y = bscreen_layout.counts[static_cast<std::size_t>(2 * c + 1)];
            // Text widths count one blank column after the last glyph.
            const int name_after = box.x0 + 2 + art_text_width(disc_class_name(mode, c));
            // The name starts 2 inside the box and its width includes the blank column, so a count
            // at exactly name_after still stands clear of it.
            EXPECT_GE(x, name_after) << "mode " << mode << ", class " << c;
            // Room for a two-digit count is tested with "88"; the 1 taken off is the blank column
            // after the last digit, which may touch the box's edge.
            EXPECT_LE(x + art_text_width("88") - 1, box.x1 - 1) << "mode " << mode << ", class " << c;
            EXPECT_GT(y, box.y0);
        }
    }
}
