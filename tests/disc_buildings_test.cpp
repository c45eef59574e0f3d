/*
 * Compares the building records of the disc's levels with the map cells they cover, and checks the
 * overlay codes and marker frames that go with them. The first test gathers what it meets in sets
 * while walking every level, and only afterwards asks whether the sets are complete. The second
 * works on the code tables and a blank sheet, without any level.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "creatures/building.h"
#include "tools/pogdata/disc_buildings.h"
#include "tools/pogdata/disc_level.h"

namespace {

// The disc's levels together hold every building type, every team's
// buildings and every structure kind, neutral and held; each record's tiles
// are the ones the map shows, and its overlay stands beside it.
TEST(DiscBuildings, TheLevelsShowEveryTypeTeamAndStructure) {
    std::set<int> types, owners, kinds, structure_owners;
    bool yard = false;
    for (const DiscLevel& L : disc_levels()) {
        SCOPED_TRACE(L.number);
        auto code = [&](int x, int y) { return L.cells[static_cast<std::size_t>(y * L.width + x)]; };
        for (const Building& b : L.buildings) {
            // The overlay is looked up one cell to the left, so column 0 would index outside the
            // row. These checks are asserts because the cell reads below rely on them.
            ASSERT_GE(b.cell_x, 1);
            ASSERT_LE(b.cell_x + b.width, L.width - 1);
            ASSERT_LE(b.cell_y + b.height, L.height - 1);
            if (b.state == building_state_building) {
                types.insert(b.type);
                owners.insert(b.owner);
                EXPECT_EQ(b.width, building_type_width[b.type]);
                EXPECT_EQ(b.height, building_type_height[b.type]);
                EXPECT_LE(b.total, b.capacity);
                // Building pictures lie in rows of 20 tile codes, so one step down adds 20: the
                // cell at dx 1, dy 1 shows the first tile + 21.
                for (int dy = 0; dy < b.height; ++dy)
                    for (int dx = 0; dx < b.width; ++dx)
                        EXPECT_EQ(code(b.cell_x + dx, b.cell_y + dy), building_type_first_tile[b.type] + dx + 20 * dy);
                // The overlay cell is left of the building, level with its bottom row.
                EXPECT_EQ(code(b.cell_x - 1, b.cell_y + b.height - 1), disc_overlay_code(b.type, 1, false));
                yard = yard || (b.type == 0 && b.inside[1] == 10 && b.owner == 0);
            } else {
                kinds.insert(b.type);
                // Owner 4 stays as it is and any other owner counts as 0, so the set ends as {0,
                // 4} whichever teams hold structures.
                structure_owners.insert(b.owner == 4 ? 4 : 0);
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 3; ++dx)
                        EXPECT_EQ(code(b.cell_x + dx, b.cell_y + dy), disc_structure_code(b.type, dx, dy));
            }
        }
    }
    EXPECT_EQ(types.size(), 10u);
    EXPECT_EQ(owners, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(structure_owners, (std::set<int>{0, 4}));
    EXPECT_TRUE(yard);
}

// Overlay and marker data of the graphics index: overlays from unused
// building codes, normal and damaged apart, and all four marker frames drawn.
TEST(DiscBuildings, OverlaysAndMarkersAreDrawn) {
    std::set<int> codes;
    for (int t = 0; t < building_type_count; ++t)
        for (int r = 0; r < disc_overlay_rows; ++r)
            for (bool damaged : {false, true}) {
                const int c = disc_overlay_code(t, r, damaged);
                EXPECT_GE(c, 360);
                EXPECT_LT(c, 940);
                codes.insert(c);
            }
    // A set drops duplicates, so the full count proves that no two combinations of type, row and
    // damage share a code.
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(building_type_count * disc_overlay_rows * 2));
    for (int t = 0; t < building_type_count; ++t)
        for (int dy = 0; dy < building_type_height[static_cast<std::size_t>(t)]; ++dy)
            for (int dx = 0; dx < building_type_width[static_cast<std::size_t>(t)]; ++dx) {
                EXPECT_EQ(codes.count(building_type_first_tile[static_cast<std::size_t>(t)] + dx + 20 * dy), 0u);
                EXPECT_EQ(codes.count(building_type_first_damaged_tile[static_cast<std::size_t>(t)] + dx + 20 * dy), 0u);
            }
    Bytes sheet(16 * 16 * 500, 0);
    disc_paint_building_markers(sheet);
    for (int f = 340; f < 344; ++f) {
        int team = 0;
        for (int i = 0; i < 256; ++i) {
            // Read as signed, bytes from 128 up turn negative and pass the test for 11 or less:
            // 200 becomes -56 and counts, while 12 to 127 do not.
            const std::int8_t c = static_cast<std::int8_t>(sheet[static_cast<std::size_t>(f * 256 + i)]);
            team += c != 0 && c <= 11;  // pixels the team blit recolours
        }
        EXPECT_GT(team, 30) << f;
    }
}

}  // namespace
