/*
 * Drives the land/water tool and the lure flag with single clicks and checks that cell, energy and
 * flag change within the issue call itself. Settings, energy and cells are filled in after the
 * IssueWorld is built, since its constructor resets them, and before the click is issued. A
 * refused click must leave cell, energy and flag as they were.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "creatures/lure.h"
#include "support/issue_world.h"
#include "world/terrain.h"

namespace {

// The single-player edition has no orders: the tools act in the frame of the click.
TEST(SoloIssuers, LandWaterClickChangesTheCellAtOnceAndPays) {
    struct Case {
        std::uint16_t buttons;
        std::uint16_t before;
        bool water_after;
        std::int32_t energy_after;
    };
    // The left button turns cell code 0 into water for 30, the right one turns water code 345 into
    // land for 20, leaving 970 and 980.
    const Case cases[] = {{1, 0, true, 1000 - 30}, {2, 345, false, 1000 - 20}};
    for (const Case& c : cases) {
        IssueWorld world(8, 8);
        terrain_build_tables();
        level_settings.put_i16(lsd::to_water_cost, 30);
        level_settings.put_i16(lsd::to_land_cost, 20);
        stats_energy[0] = 1000;
        world.map.at(3, 2) = c.before;
        // Pixel (50, 40) lies in cell (3, 2): 50 / 16 = 3 and 40 / 16 = 2.
        world.point(50, 40, c.buttons);
        terrain_tool_issue();
        EXPECT_EQ(tile_is_water(world.map.at(3, 2)), c.water_after) << c.buttons;
        EXPECT_EQ(stats_energy[0], c.energy_after);
        EXPECT_EQ(terrain_tool_request.last_x, 3);
        EXPECT_EQ(terrain_tool_request.last_y, 2);
    }
}

TEST(SoloIssuers, LandWaterRefusalsIncludeTooLittleEnergy) {
    struct Case {
        std::uint16_t buttons;
        std::uint16_t before;
        std::int32_t energy;
        std::int16_t reason;
    };
    // The first two cases are one short of the cost, 29 of 30 and 19 of 20. The third has energy
    // enough, but the cell is water already.
    const Case cases[] = {{1, 0, 29, 10}, {2, 345, 19, 9}, {1, 345, 1000, 19}};
    for (const Case& c : cases) {
        IssueWorld world(8, 8);
        level_settings.put_i16(lsd::to_water_cost, 30);
        level_settings.put_i16(lsd::to_land_cost, 20);
        stats_energy[0] = c.energy;
        // IssueWorld starts with messages off; the reason is read back from msg_text.
        msg_enabled[0] = 1;
        world.map.at(3, 2) = c.before;
        world.point(50, 40, c.buttons);
        terrain_tool_issue();
        EXPECT_EQ(world.map.at(3, 2), c.before);
        EXPECT_EQ(stats_energy[0], c.energy);
        EXPECT_EQ(msg_text[0], c.reason);
    }
}

TEST(SoloIssuers, LureFlagMovesAtOnceOnASite) {
    IssueWorld world(20, 16);
    map_lure_flags[0] = MapLureFlag{10, 10, 1};
    world.point(160, 120, 1);
    EXPECT_EQ(map_lure_flag_issue(), 1);
    EXPECT_EQ(map_lure_flags[0].x, 160);
    EXPECT_EQ(map_lure_flags[0].y, 120);
    EXPECT_EQ(map_lure_flags[0].set, 1);
    EXPECT_EQ(control_current->click_latch, 1);

    // Pixel (170, 130) falls in this cell, which is now water. The call still returns 1, so only
    // the flag's position shows the refusal.
    world.map.at(10, 8) = 345;
    world.point(170, 130, 1);
    EXPECT_EQ(map_lure_flag_issue(), 1);
    EXPECT_EQ(map_lure_flags[0].x, 160) << "a refused site leaves the flag";
    map_lure_flags[0] = MapLureFlag{};
}

}  // namespace
