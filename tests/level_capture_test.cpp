// Each graphics set's level drawn whole through the tile-cell blitter: the
// captures are written as PNG files for viewing, and the drawn pixels must
// tell the tile classes apart by their colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/host_png.h"
#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/gfx.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "support/test_pixels.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "tools/pogdata/disc_colours.h"
#include "network/net.h"
#include "world/level.h"

namespace {

// look_of sorts a map code into one of these classes, in_family says whether a palette index suits
// that class, and the test counts suitable pixels cell by cell. The values also index seen[5], so
// a new class needs a longer array and a higher expected count.
enum class Look { ground, shore, water, building, rock };

// The art's colour families (the disc's palette layout).
bool ground_entry(std::uint8_t c) {
    return std::find(disc_ground_ramp.begin(), disc_ground_ramp.end(), c) != disc_ground_ramp.end();
}

// The families overlap: shore takes in the ground ramp and the water range 30..37, and building
// contains the rock range 43..50. A hit shows that a pixel suits the class, not that it suits no
// other.
bool in_family(Look look, std::uint8_t c) {
    switch (look) {
        case Look::ground: return ground_entry(c);
        case Look::shore: return ground_entry(c) || (c >= 18 && c < 26) || (c >= 30 && c < 38);
        case Look::water: return c >= 30 && c < 38;
        // The range 51..60 is accepted a second time 128 entries higher, as 179..188.
        case Look::building: return (c >= 51 && c < 61) || (c >= 128 + 51 && c < 128 + 61) || (c >= 85 && c < 89) ||
                                    c == 90 || (c >= 26 && c < 30) || c == 42 || c == 65 || c == 75 || c == 80 ||
                                    (c >= 66 && c < 74) || (c >= 43 && c < 51) || (c >= 76 && c < 80) || c == 89;
        case Look::rock: return c >= 43 && c < 51;
    }
    return false;
}

// Upper bounds are exclusive: 359 is water and 360 is building. For codes in the gaps, such as
// 94..339, it returns false and leaves look unwritten, so test the result before reading look.
bool look_of(std::uint16_t code, Look& look) {
    if (code < 40) look = Look::ground;
    else if (code < 94) look = Look::shore;
    else if (code >= 340 && code < 360) look = Look::water;
    else if (code >= 360 && code < 940) look = Look::building;
    else if (code >= 1120 && code < 1199) look = Look::rock;
    else return false;
    return true;
}

// The yard objects drawn beside buildings stand on ground of their own.
bool building_overlay_code(std::uint16_t code) {
    // Codes below 360 are never treated as overlays, even if the index lists them, so ground,
    // shore and water cells stay in the check.
    if (code < 360) return false;
    for (int i = 0; i < level_overlay_pattern_codes; ++i)
        if (level_graphics_index.overlay_normal[i] == code || level_graphics_index.overlay_damaged[i] == code)
            return true;
    return false;
}

}  // namespace

TEST(LevelCapture, EveryGraphicsSetsMapIsDrawnWithItsTileClassesApart) {
    ScopedPool pool(pool_session_size, pool_session_rows);
    const std::string root = disc_windows_root(std::filesystem::path(POG_TEST_DATA_DIR) / "disc");
    std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", root.c_str());
    std::snprintf(data_level_folder, sizeof data_level_folder, "%s\\LVL\\", root.c_str());
    const std::filesystem::path out = std::filesystem::path(POG_BINARY_DIR) / "captures";
    std::filesystem::create_directories(out);

    PlayerControl* saved_control = control_current;
    std::uint8_t* saved_palette = pal_current;
    // Cleared so that the pool_free at the end releases the palette loaded here and not the one
    // that was current before.
    pal_current = nullptr;
    Image* saved_screen = gfx_screen;
    const std::int16_t saved_cols = gfx_view_cols, saved_rows = gfx_view_rows;
    const std::uint8_t saved_lock = gfx_lock_per_blit, saved_double = view_double;
    PlayerControl row{};
    control_current = &row;
    gfx_lock_per_blit = 0;
    view_double = 0;

    for (int number = 0; number < level_graphics_set_count; ++number) {
        SCOPED_TRACE(number + 1);
        // level_number counts from 0, while sets and file names count from 1: number 0 gives set 1
        // and level001.png.
        level_number = static_cast<std::uint16_t>(number);
        net_local_player = 0;
        net_player_count = 4;
        net_player_active = {1, 1, 1, 1};
        level_setup();
        EXPECT_EQ(level_graphics_set, number + 1);
        level_load_palette();

        // The whole map is the test's own canvas, not the session's: the largest
        // map would not fit beside a level in the pool.
        Pixels canvas_pixels(static_cast<std::uint16_t>(map_width_px), static_cast<std::uint16_t>(map_height_px));
        Image* canvas = &canvas_pixels.image;
        gfx_screen = canvas;
        // The view is measured in cells and the clip below in pixels; both span the whole map, so
        // one call at (0, 0) draws every cell.
        gfx_view_cols = static_cast<std::int16_t>(map_width);
        gfx_view_rows = static_cast<std::int16_t>(map_height);
        gfx_blit.clip_left = 0;
        gfx_blit.clip_top = 0;
        gfx_blit.clip_right = static_cast<std::int16_t>(map_width_px);
        gfx_blit.clip_bottom = static_cast<std::int16_t>(map_height_px);
        gfx_draw_tile_cells(0, 0);

        // level_palette packs three bytes per entry and the writer takes four: entry 5 comes from
        // bytes 15..17, and its fourth byte is set to 0.
        std::uint8_t palette[256][4];
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k) palette[i][k] = level_palette[static_cast<std::size_t>(i * 3 + k)];
        for (auto& p : palette) p[3] = 0;
        char name[32];
        std::snprintf(name, sizeof name, "level%03d.png", number + 1);
        EXPECT_TRUE(host_png_write_indexed((out / name).c_str(), canvas->pixels, canvas->width, canvas->height,
                                           canvas->width, palette));

        // Most pixels of every cell belong to its class's colours.
        int classes_seen = 0;
        bool seen[5] = {};
        for (int cy = 0; cy < map_height; ++cy)
            for (int cx = 0; cx < map_width; ++cx) {
                Look look;
                const std::uint16_t code = map_cells[map_row_offsets[cy] + cx];
                if (!look_of(code, look) || building_overlay_code(code)) continue;
                int hits = 0;
                // Pixel (x, y) of cell (2, 1) lies in canvas row 16 + y, column 32 + x.
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        hits += in_family(look, canvas->pixels[(cy * 16 + y) * canvas->width + cx * 16 + x]);
                // A cell has 16 x 16 = 256 pixels, so 128 hits are half of it; the other half may
                // be in any colour.
                ASSERT_GE(hits, 128) << "cell " << cx << ", " << cy;
                if (!seen[static_cast<int>(look)]) ++classes_seen;
                seen[static_cast<int>(look)] = true;
            }
        // Each set's map must hold at least one checked cell of every class, or this fails even if
        // all the pixels are right.
        EXPECT_EQ(classes_seen, 5);
        level_teardown();
    }
    // Free first, then restore: the other way round would release the saved palette.
    pool_free(&pal_current);
    pal_current = saved_palette;
    control_current = saved_control;
    gfx_screen = saved_screen;
    gfx_view_cols = saved_cols;
    gfx_view_rows = saved_rows;
    gfx_lock_per_blit = saved_lock;
    view_double = saved_double;
}
