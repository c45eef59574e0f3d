#include "tools/pogdata/disc_minimap.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "interface/minimap.h"
#include "support/test_support.h"
#include "tools/pogdata/disc_units.h"
#include "world/level.h"

namespace {

void paint(Bytes& sheet, int size, int frame, int x0, int y0, int w, int h, std::uint8_t c) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            sheet[static_cast<std::size_t>((frame * size + y) * size + x)] = c;
}

// Small sheets with one telling picture per kind of code.
MinimapSources sources() {
    MinimapSources s;
    s.tiles.assign(16 * 16 * level_tile_count, 0);
    s.sprites16.assign(16 * 16 * 500, 0);
    s.sprites32.assign(32 * 32 * 40, 0);
    s.creatures.assign(16 * 3520, 0);
    paint(s.tiles, 16, 8, 0, 0, 8, 16, 30);  // tile 8: left half 30, right half 40
    paint(s.tiles, 16, 8, 8, 0, 8, 16, 40);
    paint(s.tiles, 16, 374, 0, 0, 16, 16, 55);  // a building tile with a dark corner
    paint(s.tiles, 16, 374, 8, 8, 8, 8, 66);
    paint(s.sprites16, 16, 3, 0, 0, 1, 1, 88);  // thing frame 3: one pixel
    paint(s.creatures, 16, 21, 4, 2, 8, 12, disc_unit_team_light);
    paint(s.creatures, 16, 21, 4, 12, 8, 2, disc_unit_team_dark);
    paint(s.sprites32, 32, 11, 16, 0, 16, 16, 77);  // object frame 11, top-right quarter
    return s;
}

}  // namespace

TEST(DiscMinimap, AtlasBlocksShrinkEachPictureToItsCommonestColours) {
    const MinimapSources src = sources();
    for (int z = 1; z <= 5; ++z) {
        SCOPED_TRACE(z);
        const Bytes a = disc_minimap_atlas(src, z);
        ASSERT_EQ(a.size(), minimap_atlas_bytes(z));
        const auto px = [&](int code, int i, int j) { return a[static_cast<std::size_t>(code * z * z + j * z + i)]; };
        // Terrain: the commonest colour of each part, ties to the lower.
        EXPECT_EQ(px(8, 0, 0), 30);
        EXPECT_EQ(px(8, z - 1, z - 1), z == 1 ? 30 : 40);
        // Buildings are team-coloured whole: light walls, dark darker parts.
        EXPECT_EQ(px(374, 0, 0), 1);
        EXPECT_EQ(px(374, z - 1, z - 1), z == 1 ? 1 : 2);
        EXPECT_EQ(px(375, 0, 0), 1);
        // A sprite's drawn pixel wins over its transparent ones.
        EXPECT_EQ(px(minimap_code_things + 3, 0, 0), 88);
        if (z > 1) {
            EXPECT_EQ(px(minimap_code_things + 3, z - 1, z - 1), 0);
        }
        // Creatures of every tribe: the team colours become the recoloured 1, 2.
        for (int base : {minimap_code_team0, minimap_code_teams}) {
            EXPECT_EQ(px(base + 21, z / 2, z > 2 ? 1 : 0), 1);
            EXPECT_EQ(px(base + 20, 0, 0), 0);
        }
        // Object frame 11: quarters at 2240 + 2 + 40, + 1, + 20, + 21.
        EXPECT_EQ(px(minimap_code_objects + 42, 0, 0), 0);
        EXPECT_EQ(px(minimap_code_objects + 43, 0, 0), 77);
        EXPECT_EQ(px(minimap_code_objects + 62, 0, 0), 0);
    }
}

TEST(DiscMinimap, EverySetHasItsMarkerStripAndFiveAtlases) {
    const std::filesystem::path pgls = std::filesystem::path(POG_TEST_DATA_DIR) / "disc" / "PGLS";
    for (int g = 1; g <= level_graphics_set_count; ++g) {
        const std::string set = std::to_string(g);
        const Bytes strip = read_file(pgls / ("LEV" + set + "SHD.PGL"));
        ASSERT_EQ(strip.size(), minimap_marker_bytes) << g;
        EXPECT_EQ(strip, disc_minimap_markers());
        for (int z = 1; z <= 5; ++z)
            EXPECT_EQ(std::filesystem::file_size(pgls / ("LEV" + set + "PXC" + std::to_string(z) + ".PGL")),
                      minimap_atlas_bytes(z))
                << g << " " << z;
    }
    // Each of the eight animation frames has its ring in the team colours.
    const Bytes strip = disc_minimap_markers();
    for (int k = 0; k < 8; ++k) {
        int team = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) team += strip[static_cast<std::size_t>(y * 256 + k * 8 + x)] == disc_unit_team_light;
        EXPECT_GT(team, 0) << k;
    }
}
