#include "platform/gfx.h"
#include "support/test_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "interface/control.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/gfx_blit.h"
#include "platform/pool.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "world/level.h"

namespace {

struct GfxTest : ::testing::Test {
    PlayerControl saved_row = control_table[0];
    void SetUp() override {
        control_current = &control_table[0];
        control_table[0] = {};
        gfx_blit = {};
        gfx_tile_blit = {};
        gfx_lock_per_blit = 1;
        view_double = 0;
    }
    void TearDown() override {
        control_table[0] = saved_row;
        gfx_blit = {};
    }
};

void set_clip(int left, int top, int right, int bottom) {
    gfx_blit.clip_left = static_cast<std::int16_t>(left);
    gfx_blit.clip_top = static_cast<std::int16_t>(top);
    gfx_blit.clip_right = static_cast<std::int16_t>(right);
    gfx_blit.clip_bottom = static_cast<std::int16_t>(bottom);
}

}  // namespace

TEST_F(GfxTest, ClipBlitResultsAndCuts) {
    struct Case {
        const char* what;
        int view_x, view_y, world_x, world_y, w, h;
        int result, dx, dy, cw, ch, sx, sy;
    };
    // Clip window (0, 0)..(320, 200); source starts at (100, 50).
    const Case cases[] = {
        {"inside", 0, 0, 10, 20, 16, 16, 1, 10, 20, 16, 16, 100, 50},
        {"view origin moves it", 40, 30, 50, 50, 16, 16, 1, 10, 20, 16, 16, 100, 50},
        {"touching the right edge", 0, 0, 304, 0, 16, 16, 2, 304, 0, 16, 16, 100, 50},
        {"touching the bottom edge", 0, 0, 0, 184, 16, 16, 2, 0, 184, 16, 16, 100, 50},
        {"one pixel left of the window", 0, 0, -16, 0, 16, 16, 0, 0, 0, 0, 0, 0, 0},
        {"cut by 3 on the left", 0, 0, -3, 5, 16, 16, 2, 0, 5, 13, 16, 103, 50},
        {"cut on the right", 0, 0, 310, 5, 16, 16, 2, 310, 5, 10, 16, 100, 50},
        {"cut at the top", 0, 0, 5, -4, 16, 16, 2, 5, 0, 16, 12, 100, 54},
        {"starts at the right edge", 0, 0, 320, 5, 16, 16, 0, 0, 0, 0, 0, 0, 0},
        {"far below", 0, 0, 5, 400, 16, 16, 0, 0, 0, 0, 0, 0, 0},
        {"larger than the window", 0, 0, -10, -10, 400, 300, 2, 0, 0, 320, 200, 110, 60},
    };
    for (const Case& c : cases) {
        control_table[0].view_x = static_cast<std::int16_t>(c.view_x);
        control_table[0].view_y = static_cast<std::int16_t>(c.view_y);
        gfx_blit = {};
        set_clip(0, 0, 320, 200);
        gfx_blit.world_x = static_cast<std::int16_t>(c.world_x);
        gfx_blit.world_y = static_cast<std::int16_t>(c.world_y);
        gfx_blit.width = static_cast<std::uint16_t>(c.w);
        gfx_blit.height = static_cast<std::uint16_t>(c.h);
        gfx_blit.source_x = 100;
        gfx_blit.source_y = 50;
        const int r = gfx_clip_blit();
        EXPECT_EQ(r, c.result) << c.what;
        if (r == 0 || r != c.result) continue;
        EXPECT_EQ(gfx_blit.destination_x, c.dx) << c.what;
        EXPECT_EQ(gfx_blit.destination_y, c.dy) << c.what;
        EXPECT_EQ(gfx_blit.width, c.cw) << c.what;
        EXPECT_EQ(gfx_blit.height, c.ch) << c.what;
        EXPECT_EQ(gfx_blit.source_x, c.sx) << c.what;
        EXPECT_EQ(gfx_blit.source_y, c.sy) << c.what;
    }
}

TEST_F(GfxTest, ClipTileBlitAcceptsOnlyWhollyVisible) {
    struct Case {
        const char* what;
        int world_x, world_y, w, h, result;
    };
    const Case cases[] = {
        {"inside", 10, 10, 8, 8, 1},
        {"no width", 10, 10, 0, 8, 0},
        {"touching the right edge is partial", 312, 10, 8, 8, 2},
        {"touching the bottom edge is partial", 10, 192, 8, 8, 2},
        {"across the left edge", -4, 10, 8, 8, 2},
        {"wholly left", -8, 10, 8, 8, 0},
        {"wholly below", 10, 200, 8, 8, 0},
    };
    control_table[0].view_x = 100;
    control_table[0].view_y = 50;
    for (const Case& c : cases) {
        set_clip(0, 0, 0, 0);
        gfx_tile_blit = {};
        gfx_tile_blit.clip_right = 320;
        gfx_tile_blit.clip_bottom = 200;
        gfx_tile_blit.world_x = static_cast<std::int16_t>(c.world_x + 100);
        gfx_tile_blit.world_y = static_cast<std::int16_t>(c.world_y + 50);
        gfx_tile_blit.width = static_cast<std::int16_t>(c.w);
        gfx_tile_blit.height = static_cast<std::int16_t>(c.h);
        EXPECT_EQ(gfx_clip_tile_blit(), c.result) << c.what;
        if (c.w) {
            EXPECT_EQ(gfx_tile_blit.destination_x, c.world_x) << c.what;
        }
    }
}

TEST_F(GfxTest, ImageCreateReadsItsFileOrStartsBlank) {
    ScopedPool pool;
    TempDir dir;
    std::vector<std::uint8_t> bytes(4 * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    write_file(dir.path() / "PGLS" / "TESTIMG.PGL", bytes);
    const std::string saved = data_main_folder;
    std::strcpy(data_main_folder, (disc_windows_root(dir.path()) + "\\PGLS\\").c_str());

    Image* named = gfx_image_create(4, 3, 8, "TESTIMG");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->width, 4);
    EXPECT_EQ(named->height, 3);
    EXPECT_EQ(named->bits, 8);
    EXPECT_EQ(std::memcmp(named->pixels, bytes.data(), bytes.size()), 0);

    Image* blank = gfx_image_create(5, 2, 8, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(blank->pixels[i], 0);
    const std::uint32_t blocks = pool_blocks_in_use();
    gfx_image_free(&blank);
    EXPECT_EQ(blank, nullptr);
    EXPECT_EQ(pool_blocks_in_use(), blocks - 2);  // pixels and header
    gfx_image_free(&named);
    gfx_image_free(&named);  // a cleared pointer is left alone
    std::strcpy(data_main_folder, saved.c_str());
}

namespace {

// A map of w x h cells, cell (x, y) holding tile code (x + y * w) % tiles, and a
// tile sheet whose tile t is filled with colour t + 1.
struct TileField {
    std::vector<std::uint16_t> cells;
    std::vector<std::int32_t> rows;
    Pixels sheet;
    Pixels screen{640, 480};
    Image* saved_screen = gfx_screen;
    std::int16_t saved_cols = gfx_view_cols, saved_rows = gfx_view_rows;
    TileField(int w, int h, int tiles) : sheet(16, static_cast<std::uint16_t>(tiles * 16)) {
        // The play view of 640 x 448: 40 x 28 whole cells.
        gfx_view_cols = 40;
        gfx_view_rows = 28;
        cells.assign(std::size_t(w) * (h + 21), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) cells[std::size_t(y * w + x)] = static_cast<std::uint16_t>((x + y * w) % tiles);
        for (int y = 0; y < h + 21; ++y) rows.push_back(y * w);
        for (int t = 0; t < tiles; ++t) std::memset(sheet.bytes.data() + t * 256, t + 1, 256);
        map_cells = cells.data();
        map_row_offsets = rows.data();
        map_width = static_cast<std::uint16_t>(w);
        map_height = static_cast<std::uint16_t>(h);
        map_width_px = static_cast<std::int16_t>(w * 16);
        map_height_px = static_cast<std::int16_t>(h * 16);
        level_tile_sheet = &sheet.image;
        gfx_screen = &screen.image;
        gfx_lock_per_blit = 0;
    }
    ~TileField() {
        map_cells = nullptr;
        map_row_offsets = nullptr;
        map_width = map_height = 0;
        map_width_px = map_height_px = 0;
        level_tile_sheet = nullptr;
        gfx_screen = saved_screen;
        gfx_view_cols = saved_cols;
        gfx_view_rows = saved_rows;
    }
};

}  // namespace

TEST_F(GfxTest, TileCellsFollowTheViewOriginAndClip) {
    TileField f(40, 30, 64);
    set_clip(0, 0, 640, 480);
    control_table[0].view_x = 8;
    control_table[0].view_y = 8;
    gfx_draw_tile_cells(0, 0);
    // Screen (0, 0) is map pixel (8, 8): the half-visible cell (0, 0), tile 0.
    EXPECT_EQ(f.screen.at(0, 0), 1);
    EXPECT_EQ(f.screen.at(7, 7), 1);
    EXPECT_EQ(f.screen.at(8, 0), 2);     // cell (1, 0)
    EXPECT_EQ(f.screen.at(0, 8), 41);    // cell (0, 1): tile 40
    // One extra column and row are drawn for the partial cells: cell (40, 28)
    // lies right of the map and reads as tile 0; nothing is drawn below it.
    EXPECT_EQ(f.screen.at(639, 455), 1);
    EXPECT_EQ(f.screen.at(639, 456), 0);
}

TEST_F(GfxTest, TileCellsStayInsideEveryBuffer) {
    // A map smaller than the view, seen from a negative origin, with codes past
    // the end of a short sheet: cells outside read as tile 0, codes past the
    // sheet are skipped, nothing reads or writes outside a buffer.
    TileField f(5, 4, 8);
    f.cells[0] = 2047;
    f.cells[1] = 60000;
    set_clip(0, 0, 640, 480);
    control_table[0].view_x = -40;
    control_table[0].view_y = -24;
    gfx_draw_tile_cells(0, 0);
    EXPECT_EQ(f.screen.at(0, 0), 1);     // outside the map: tile 0
    EXPECT_EQ(f.screen.at(40, 24), 0);   // cell (0, 0): code past the sheet, not drawn
    EXPECT_EQ(f.screen.at(56, 24), 0);   // cell (1, 0): likewise
    EXPECT_EQ(f.screen.at(72, 24), 3);   // cell (2, 0): tile 2
    view_double = 1;
    gfx_draw_tile_cells(0, 0);
    view_double = 0;
}

TEST_F(GfxTest, ShadowSetsTheHighBitShearedRight) {
    Pixels dest(32, 16, 0x11);
    const std::uint8_t mask[4 * 3] = {1, 0, 1,
                                      1, 1, 0,
                                      0, 1, 0,
                                      0, 0, 1};
    gfx_blit.destination = &dest.image;
    gfx_tile_blit.dest = dest.bytes.data();
    gfx_tile_blit.pitch = 32;
    gfx_tile_blit.clip_right = 32;
    gfx_tile_blit.clip_bottom = 16;
    gfx_tile_blit.source = mask;
    gfx_tile_blit.width = 3;
    gfx_tile_blit.height = 2;
    gfx_tile_blit.source_skip = 0;
    gfx_tile_blit.destination_x = 4;
    gfx_tile_blit.destination_y = 5;
    gfx_shadow_masked();
    std::vector<std::pair<int, int>> set;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (dest.at(x, y) == 0x91) set.push_back({x, y});
            else EXPECT_EQ(dest.at(x, y), 0x11);
        }
    }
    const std::vector<std::pair<int, int>> want = {{4, 5}, {6, 5}, {6, 6}, {7, 6}};
    EXPECT_EQ(set, want);

    // Doubled: position doubled, pixel pairs, two destination rows per row of
    // height from consecutive source rows (the whole mask), each row 2 bytes
    // right of the one above.
    std::fill(dest.bytes.begin(), dest.bytes.end(), 0x11);
    gfx_tile_blit.destination_x = 2;
    gfx_tile_blit.destination_y = 1;
    gfx_shadow_masked_2x();
    set.clear();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            if (dest.at(x, y) == 0x91) set.push_back({x, y});
    const std::vector<std::pair<int, int>> want2 = {{4, 2},  {5, 2},  {8, 2},  {9, 2},  {6, 3},   {7, 3},
                                                    {8, 3},  {9, 3},  {10, 4}, {11, 4}, {14, 5}, {15, 5}};
    EXPECT_EQ(set, want2);

    // Near the edges the rows are cut at the buffer, never wrapped or overrun.
    std::fill(dest.bytes.begin(), dest.bytes.end(), 0x11);
    gfx_tile_blit.destination_x = 30;
    gfx_tile_blit.destination_y = 15;
    gfx_shadow_masked();
    gfx_shadow_masked_2x();
    EXPECT_EQ(dest.at(30, 15), 0x91);
    EXPECT_EQ(dest.at(0, 0), 0x11);
    EXPECT_EQ(dest.at(31, 15), 0x11);

    // The clip bottom counts play-view pixels: the doubled rows reach twice as
    // far down the screen, the plain form stops at it.
    std::fill(dest.bytes.begin(), dest.bytes.end(), 0x11);
    gfx_tile_blit.clip_bottom = 8;
    gfx_tile_blit.destination_x = 0;
    gfx_tile_blit.destination_y = 5;
    gfx_shadow_masked_2x();
    EXPECT_EQ(dest.at(0, 10), 0x91);
    EXPECT_EQ(dest.at(10, 13), 0x91);  // the last source row, on the last screen row
    gfx_tile_blit.destination_y = 7;
    gfx_shadow_masked();
    EXPECT_EQ(dest.at(0, 7), 0x91);
    EXPECT_EQ(dest.at(2, 8), 0x11);  // below the clip bottom

    // Nothing happens without destination pixels.
    Image none{nullptr, 32, 16, 8};
    gfx_blit.destination = &none;
    gfx_shadow_masked();
}

// A piece of a sheet on the screen: placed from the view origin, cut at the
// given right and bottom edges, masked or opaque, and not drawn at all when
// it leaves its sheet.
TEST_F(GfxTest, ScreenPieceIsPlacedFromTheViewCutAndRefusedOffItsSheet) {
    Pixels sheet(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) sheet.bytes[static_cast<std::size_t>(y * 8 + x)] = x == 1 ? 0 : 40 + y * 8 + x;
    Pixels screen(16, 8, 7);
    Image* const saved = gfx_screen;
    gfx_screen = &screen.image;
    gfx_lock_per_blit = 0;
    control_table[0].view_x = 100;
    control_table[0].view_y = 50;
    const auto count = [&](std::uint8_t v) { return std::count(screen.bytes.begin(), screen.bytes.end(), v); };

    // Masked: the sheet's column 1 (index 0) leaves the screen's 7.
    gfx_blit_piece(&sheet.image, 0, 0, 4, 2, 3, 2, 16, 8, false);
    EXPECT_EQ(screen.at(3, 2), 40);
    EXPECT_EQ(screen.at(4, 2), 7);
    EXPECT_EQ(screen.at(6, 3), 51);
    EXPECT_EQ(count(7), 16 * 8 - 6);
    // Opaque: index 0 is drawn.
    gfx_blit_piece(&sheet.image, 0, 0, 4, 2, 3, 2, 16, 8, true);
    EXPECT_EQ(screen.at(4, 2), 0);
    // Cut at x 14 and y 5: source column 3 and row 2 of the piece lie beyond.
    std::fill(screen.bytes.begin(), screen.bytes.end(), 7);
    gfx_blit_piece(&sheet.image, 4, 0, 4, 4, 11, 2, 14, 5, true);
    EXPECT_EQ(screen.at(11, 2), 44);
    EXPECT_EQ(screen.at(13, 4), 62);
    EXPECT_EQ(count(7), 16 * 8 - 9);
    // Off the sheet (one column or row too many, or a negative corner): nothing.
    std::fill(screen.bytes.begin(), screen.bytes.end(), 7);
    for (const auto& [sx, sy, w, h] : {std::array{5, 0, 4, 2}, std::array{0, 3, 2, 2}, std::array{-1, 0, 2, 2}})
        gfx_blit_piece(&sheet.image, sx, sy, w, h, 0, 0, 16, 8, true);
    EXPECT_EQ(count(7), 16 * 8);
    gfx_screen = saved;
}
