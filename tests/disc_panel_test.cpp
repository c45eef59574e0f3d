// The interface art of the levels on the disc: pictures in the interface
// entries of the level palettes, those entries the same by day and by night
// and apart from the play field's colours, and the first level's own
// building and structure at hand.
#include "tools/pogdata/disc_panel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tools/pogdata/disc_art.h"
#include "tools/pogdata/disc_colours.h"
#include "tools/pogdata/disc_level.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> disc_file(const std::string& name) {
    return read_file(fs::path(POG_TEST_DATA_DIR) / "disc" / "PGLS" / (name + ".PGL"));
}

bool play_field_entry(int i) { return (i >= 10 && i < 96) || (i >= 138 && i < 224) || (i >= 234 && i < 242); }

}  // namespace

TEST(DiscPanel, PicturesShownInALevelUseOnlyTheInterfaceEntries) {
    std::vector<std::string> names;
    for (const char* size : {"320", "640"}) {
        for (const char* stem : {"CURS", "PAN", "BOR", "HPAN", "ADV", "OPT"}) names.push_back(std::string(stem) + size);
        for (int set = 1; set <= 5; ++set)
            for (const char* stem : {"I", "T", "F"}) names.push_back("LEV" + std::to_string(set) + stem + size);
    }
    for (const std::string& name : names) {
        const std::vector<std::uint8_t> px = disc_file(name);
        ASSERT_FALSE(px.empty()) << name;
        int drawn = 0;
        for (std::uint8_t c : px) {
            if (c == 0) continue;
            ++drawn;
            ASSERT_TRUE(c >= disc_ui_first && c <= disc_ui_last) << name << " colour " << int(c);
        }
        EXPECT_GT(drawn, 0) << name;
    }
}

TEST(DiscPanel, EveryLevelPaletteCarriesTheInterfaceColoursByDayAndNight) {
    const Bytes ui = disc_interface_palette();
    const std::uint8_t colours[] = {art::white, art::black, art::grey, art::shadow, art::red, art::green,
                                    art::blue, art::yellow, art::brown, art::cyan, art::violet, art::orange,
                                    art::ramp(art::blue, -4), art::ramp(art::orange, 4)};
    for (int set = 1; set <= 5; ++set) {
        SCOPED_TRACE(set);
        const std::vector<std::uint8_t> day = disc_file("LEV" + std::to_string(set) + "PAL");
        const std::vector<std::uint8_t> night = disc_file("LEV" + std::to_string(set) + "NITE");
        ASSERT_EQ(day.size(), 768u);
        ASSERT_EQ(night.size(), 768u);
        for (std::uint8_t a : colours) {
            const int i = disc_level_ui_colour(a);
            ASSERT_FALSE(play_field_entry(i)) << int(a);
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_EQ(day[static_cast<std::size_t>(3 * i + ch)], ui[static_cast<std::size_t>(3 * a + ch)]) << int(a);
                EXPECT_EQ(night[static_cast<std::size_t>(3 * i + ch)], day[static_cast<std::size_t>(3 * i + ch)]) << int(a);
            }
        }
        // Under a cloud's shadow the first entries darken as the field does.
        for (int i = disc_ui_first; i < disc_ui_first + disc_ui_shaded; ++i)
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(day[static_cast<std::size_t>(3 * (128 + i) + ch)], day[static_cast<std::size_t>(3 * i + ch)] * 4 / 5);
    }
    // Shades the levels do not keep show the nearest kept one of their hue.
    EXPECT_EQ(disc_level_ui_colour(art::ramp(art::red, -3)), disc_level_ui_colour(art::ramp(art::red, -4)));
    EXPECT_EQ(disc_level_ui_colour(art::ramp(art::red, 1)), disc_level_ui_colour(art::red));
    EXPECT_EQ(disc_level_ui_colour(0), 0);
    // The interface colours change nothing the play field, the tribes or the
    // system use.
    Bytes palette(768, 0xAB);
    disc_panel_palette(palette);
    for (int i = 0; i < 256; ++i) {
        const bool ours = (i >= disc_ui_first && i <= disc_ui_last) || (i >= 128 + disc_ui_first && i < 128 + disc_ui_first + disc_ui_shaded);
        if (ours) continue;
        for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(palette[static_cast<std::size_t>(3 * i + ch)], 0xAB) << i;
    }
}

// The overview map draws team t in entries 10 + 2t, 11 + 2t (inside a view)
// and 128 + those (outside): each set's palettes hold the tribe's colours
// there by day and by night, and no picture of the play field draws in them,
// so that the marks stand out from the ground of every set.
TEST(DiscPanel, OverviewTeamEntriesHoldTheTribeColoursApartFromTheField) {
    const auto distance = [](const std::vector<std::uint8_t>& p, int a, int b) {
        int d = 0;
        for (int ch = 0; ch < 3; ++ch)
            d += std::abs(p[static_cast<std::size_t>(3 * a + ch)] - p[static_cast<std::size_t>(3 * b + ch)]);
        return d;
    };
    for (int set = 1; set <= 5; ++set) {
        SCOPED_TRACE(set);
        const std::string n = std::to_string(set);
        for (const char* stem : {"PAL", "NITE"}) {
            SCOPED_TRACE(stem);
            const std::vector<std::uint8_t> p = disc_file("LEV" + n + stem);
            ASSERT_EQ(p.size(), 768u);
            for (int e = disc_overview_team_first; e < disc_overview_team_first + 8; ++e) {
                const int tribe = 234 + (e - disc_overview_team_first);
                for (int ch = 0; ch < 3; ++ch) {
                    EXPECT_EQ(p[static_cast<std::size_t>(3 * e + ch)], p[static_cast<std::size_t>(3 * tribe + ch)]) << e;
                    EXPECT_EQ(p[static_cast<std::size_t>(3 * (128 + e) + ch)], p[static_cast<std::size_t>(3 * tribe + ch)] * 4 / 5)
                        << e;
                }
                // The light entries (most of each mark) against every ground shade.
                if ((e - disc_overview_team_first) % 2 == 1) continue;
                for (int g : disc_ground_ramp)
                    for (int shade : {0, 128}) {
                        EXPECT_GE(distance(p, e, g + shade), 90) << e << " against ground " << g + shade;
                        EXPECT_GE(distance(p, e + 128, g + shade), 90) << e + 128 << " against ground " << g + shade;
                    }
            }
        }
        for (const char* sheet : {"SP16", "SP32", "PLR1", "NME"}) {
            const std::vector<std::uint8_t> px = disc_file("LEV" + n + sheet);
            ASSERT_FALSE(px.empty()) << sheet;
            for (std::uint8_t c : px)
                ASSERT_FALSE((c & 127) >= disc_overview_team_first && (c & 127) < disc_overview_team_first + 8)
                    << sheet << " colour " << int(c);
        }
        for (std::uint8_t c : disc_file("SET" + n + "TILE"))
            ASSERT_FALSE((c & 127) >= disc_overview_team_first && (c & 127) < disc_overview_team_first + 8) << int(c);
    }
}

TEST(DiscPanel, FirstLevelHasAnOwnBuildingAndStructureWithEveryClassInItsStartView) {
    const DiscLevel L = disc_levels().front();
    ASSERT_EQ(L.number, 1);
    // The start view at 640 x 480 above the panel docked at the bottom.
    const int vx = L.view_x[0], vy = L.view_y[0], vw = 640, vh = 448 - 64;
    bool building = false, structure = false;
    for (const Building& b : L.buildings) {
        if (b.owner != 0) continue;
        const bool every_class = b.inside[0] && b.inside[1] && b.inside[2] && b.inside[3];
        const bool seen = b.cell_x * 16 >= vx && (b.cell_x + b.width) * 16 <= vx + vw && b.cell_y * 16 >= vy &&
                          (b.cell_y + b.height) * 16 <= vy + vh;
        if (!every_class || !seen) continue;
        building = building || b.state == building_state_building;
        structure = structure || b.state == building_state_structure;
    }
    EXPECT_TRUE(building);
    EXPECT_TRUE(structure);
}
