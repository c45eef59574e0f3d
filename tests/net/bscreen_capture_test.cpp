// The building screen, the building-type screen and the invention screen drawn
// over a level of the written disc at both screen sizes; the frames are written
// as PNG files under <build>/captures/net/bscreen/.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "creatures/building.h"
#include "creatures/invention_bar.h"
#include "creatures/research.h"
#include "host/host_png.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "interface/type_screen.h"
#include "network/cmd_issue.h"
#include "network/net.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "support/test_pixels.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "world/level.h"
#include "world/session.h"

namespace fs = std::filesystem;

namespace {

// Draws three panels over a loaded level into a memory screen, once per display size, saves the
// frames as indexed PNG files and compares chosen pieces with the source pictures. One building is
// filled in by hand, and the panels find it through the per-player globals, so those are set
// before a draw. The level is loaded before its palette and pictures are used, and torn down at
// the end of each round. Globals changed for the run are saved at the start and put back after the
// last round.
void write_png(const fs::path& path, const Image& image) {
    std::uint8_t palette[256][4];
    for (int i = 0; i < 256; ++i) {
        for (int k = 0; k < 3; ++k) palette[i][k] = level_palette[static_cast<std::size_t>(i * 3 + k)];
        palette[i][3] = 0;
    }
    EXPECT_TRUE(host_png_write_indexed(path.c_str(), image.pixels, image.width, image.height, image.width, palette));
}

// True when the screen shows the picture's piece at (x, y) wherever the piece
// is not clear, or where given, the over piece's pixel drawn on top of it.
::testing::AssertionResult shows(const Pixels& screen, const Image& picture, int sx, int sy, int w, int h, int x,
                                 int y, int over_sy = -1) {
    // Counts the pixels compared, so that a piece made of clear pixels cannot pass without having
    // proved anything.
    int drawn = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const std::uint8_t p = picture.pixels[(sy + j) * picture.width + sx + i];
            // The over piece has the same column and size as the main one and differs just in its
            // row. A negative row means there is none, which acts like a clear pixel.
            const std::uint8_t o = over_sy >= 0 ? picture.pixels[(over_sy + j) * picture.width + sx + i] : 0;
            if (!p) continue;
            ++drawn;
            // A set pixel of the over piece wins over the one below it; where the over piece is
            // clear, the main picture must show through.
            if (screen.at(x + i, y + j) != (o ? o : p))
                return ::testing::AssertionFailure() << "pixel (" << x + i << ", " << y + j << ")";
        }
    if (!drawn) return ::testing::AssertionFailure() << "nothing to see in the piece";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(BuildingScreenCapture, TheThreeScreensAtBothSizes) {
    ScopedPool pool(pool_session_size, pool_session_rows);
    const std::string root = disc_windows_root(fs::path(POG_TEST_DATA_DIR) / "disc");
    // The folder ends in a backslash so that a file name can be joined straight on to it.
    std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", root.c_str());
    std::snprintf(data_level_folder, sizeof data_level_folder, "%s\\LVL\\", root.c_str());
    const fs::path out = fs::path(POG_BINARY_DIR) / "captures" / "net" / "bscreen";
    // Old captures go first, so the folder afterwards holds the pictures of this run alone.
    fs::remove_all(out);
    fs::create_directories(out);

    PlayerControl* saved_control = control_current;
    std::uint8_t* saved_palette = pal_current;
    Image* saved_screen = gfx_screen;
    const std::uint8_t saved_mode = dd_display_mode, saved_lock = gfx_lock_per_blit;
    const std::int16_t saved_w = dd_screen_width, saved_h = dd_screen_height;
    // The run starts without a palette. The one in place at the end is freed before the saved
    // pointer returns, so the earlier palette is left alone.
    pal_current = nullptr;
    gfx_lock_per_blit = 0;
    const Font saved_font = session_font_small;
    session_font_small.image = gfx_image_create(320, 30, 8, "NEWTINY");
    session_font_small.glyphs = pool_alloc_array<GlyphEntry>(font_glyph_count);
    font_load_glyphs("ADVFSIZE", session_font_small.glyphs, 320, 30, 10);
    session_font_small.line_height = 10;

    for (std::uint8_t mode : {std::uint8_t{1}, std::uint8_t{2}}) {
        SCOPED_TRACE(int{mode});
        // The mode also serves as the scale: 1 gives 320 x 240 and 2 gives 640 x 480. Positions
        // below are written for the small size and multiplied by it.
        const int s = mode;
        dd_display_mode = mode;
        level_number = 0;
        net_local_player = 0;
        net_player_count = 2;
        net_player_active = {1, 1, 0, 0};
        control_local_player = 0;
        control_cur_player = 0;
        control_table[0] = PlayerControl{};
        control_current = &control_table[0];
        level_setup();
        level_load_palette();
        // Lives for one round, and the global screen and blit target point into it. Drawing after
        // the round would use a dead image, so the next round sets both again.
        Pixels screen(640, 480, 12);
        gfx_screen = &screen.image;
        gfx_blit.destination = gfx_screen;
        dd_screen_width = static_cast<std::int16_t>(320 * s);
        dd_screen_height = static_cast<std::int16_t>(240 * s);

        // An own building of type 0 with occupants of every class, some in the pool.
        Building& b = building_array[0];
        // A level whose first slot is free gets a 3 x 3 building at cell (10, 10), and the slot
        // after it is marked free. Otherwise the level's own building is reused and its state
        // overwritten below.
        if (b.cell_x == level_free_marker) {
            b = Building{};
            b.cell_x = 10;
            b.cell_y = 10;
            b.width = b.height = 3;
            building_array[1].cell_x = level_free_marker;
        }
        b.state = building_state_building;
        b.type = 0;
        // Differs from the current type 0, so both the target icon and the preselected option have
        // something to show.
        b.target_type = 2;
        b.owner = 0;
        b.smoke = 0;
        b.inside = {3, 2, 1, 1};
        b.assigned = {1, 0, 2, 0};
        b.invention = 12;
        bscreen_building[0] = &b;
        // The screen works from this tracked record as well as the building, so the test stops
        // here if none could be made.
        bscreen_snapshot[0] = cmd_occupancy_track(&b);
        ASSERT_NE(bscreen_snapshot[0], nullptr);
        control_table[0].bscreen_active = 1;
        ASSERT_EQ(bscreen_open(), 1);
        for (int f = 0; f < 24; ++f) bscreen_draw();
        char name[40];
        std::snprintf(name, sizeof name, "building%d.png", 320 * s);
        write_png(out / name, screen.image);
        const int ox = bscreen_origin.x, oy = bscreen_origin.y;
        // The origin scales too: 80 across at the small size and 160 at the large one.
        EXPECT_EQ(ox, 80 * s);
        // The type button, untouched by tokens, is the page's.
        EXPECT_TRUE(shows(screen, *panel_sheet, 4 * s, 104 * s, 48 * s, 20 * s, ox + 4 * s, oy + 104 * s));
        // The target type's icon right of it, greyed where the building cannot take it.
        const int iw = invention_bar_sizes.icon_w, ih = invention_bar_sizes.icon_h;
        // The answer picks the expected picture: the plain icon when the change is possible, or
        // the icon with the grey piece from row 70 over it when it is not.
        const bool can = building_change_type(&b, 2, 0) != 0;
        // Type icons follow row 59 of the sheet, so type 2 is in row 61, and its pixel row is 61
        // times the icon height.
        EXPECT_TRUE(shows(screen, *level_icon_image, 0, (59 + 2) * ih, iw, ih, ox + 54 * s, oy + 106 * s,
                          can ? -1 : 70 * ih));

        // The building-type screen over it: options 1, 2, 3 of type 0.
        control_table[0].type_active = 1;
        // Cleared first, so the 2 expected after the draw must have been picked up from the
        // building's target type.
        building_type_screen_choice = building_type_none;
        // The page is redrawn before the panel that lies over it, which keeps the order of layers
        // in the saved frame.
        bscreen_draw();
        building_type_screen_draw();
        std::snprintf(name, sizeof name, "type%d.png", 320 * s);
        write_png(out / name, screen.image);
        EXPECT_EQ(building_type_screen_choice, 2);
        EXPECT_TRUE(shows(screen, *level_icon_image, 0, (59 + 1) * ih, iw, ih, ox + 8 * s, oy + 8 * s,
                          building_change_type(&b, 1, 0) ? -1 : 70 * ih));
        // Option 2 is the chosen one, so its place shows the picture from row 52 instead of its
        // own type icon.
        EXPECT_TRUE(shows(screen, *level_icon_image, 0, 52 * ih, iw, ih, ox + 64 * s, oy + 8 * s));  // chosen: 2
        control_table[0].type_active = 0;

        // The invention screen: 18 kinds listed, the list scrolled by five.
        invention_listed[0] = {};
        // Marks the even kinds 0 to 34. The gaps make a kind's number differ from its place in the
        // list, so mixing the two up would show the wrong icon.
        for (int k = 0; k < 18; ++k) invention_listed[0][static_cast<std::size_t>(k * 2)] = 1;
        invention_listed_count[0] = 18;
        // Skipping five entries (0, 2, 4, 6, 8) puts kind 10 first. Kind 14 is then third, which
        // is where the next checks look for it.
        invention_list_offset[0] = 5;
        invention_last_assigned[0] = 14;
        control_table[0].invscreen_active = 1;
        // No kind is being assigned, so the mark on 14 comes from the last assigned kind set
        // above.
        control_table[0].inv_assign_kind = invention_kind_none;
        bscreen_draw();
        invention_screen_draw();
        std::snprintf(name, sizeof name, "invention%d.png", 320 * s);
        write_png(out / name, screen.image);
        EXPECT_TRUE(shows(screen, *level_icon_image, 0, 10 * ih, iw, ih, ox + 8 * s, oy + 8 * s));  // row 1: kind 10
        EXPECT_TRUE(shows(screen, *level_icon_image, 0, 52 * ih, iw, ih, ox + 58 * s, oy + 8 * s));  // 14, the last
        EXPECT_TRUE(shows(screen, *level_icon_image, 0, 54 * ih, iw, ih, ox + 134 * s, oy + 8 * s));  // scroll up
        // The list is global and survives the level, so it is emptied before the next size is set
        // up.
        invention_listed[0] = {};
        invention_listed_count[0] = 0;
        invention_list_offset[0] = 0;

        // Dropped before the teardown, because the building and its record belong to the level
        // being closed.
        bscreen_building[0] = nullptr;
        bscreen_snapshot[0] = nullptr;
        level_teardown();
    }
    // The three frees come before the saved values return; in the other order they would release
    // what the caller still uses.
    pool_free(&pal_current);
    gfx_image_free(&session_font_small.image);
    pool_free(&session_font_small.glyphs);
    session_font_small = saved_font;
    pal_current = saved_palette;
    control_current = saved_control;
    control_table[0] = PlayerControl{};
    // The last round's screen is already gone here, so the global and the blit target must both
    // leave it.
    gfx_screen = saved_screen;
    gfx_blit.destination = saved_screen;
    dd_display_mode = saved_mode;
    dd_screen_width = saved_w;
    dd_screen_height = saved_h;
    gfx_lock_per_blit = saved_lock;
}
