// The builders' yard of the free disc run for 6,000 frames: the yard grows
// type by type with its overlay, the empty building shows its damage and
// collapses, and structures change hands (units are dropped into them by
// direct calls, beside the walkers that enter them). The whole map is
// drawn with the building markers every 250 frames into the build folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "creatures/building.h"
#include "creatures/building_occupancy.h"
#include "creatures/building_screen.h"
#include "creatures/lure.h"
#include "host/host_png.h"
#include "interface/control.h"
#include "network/net.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/gfx.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "tools/pogdata/disc_buildings.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

constexpr int yard_level = 5;  // LEVEL006

struct YardRun : ::testing::Test {
    ScopedPool pool{pool_session_size, pool_session_rows};
    void SetUp() override {
        const std::string root = disc_windows_root(std::string(POG_TEST_DATA_DIR) + "/disc");
        std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", root.c_str());
        std::snprintf(data_level_folder, sizeof data_level_folder, "%s\\LVL\\", root.c_str());
        net_local_player = 0;
        net_player_count = 1;
        net_player_active = {1, 1, 0, 0};
        level_number = yard_level;
        sim_fixed_seed = sim_default_seed;
        speed_frames_per_step = 0;  // a step every frame
    }
    void TearDown() override {
        if (session_in_level) level_end();
        // The flag set below outlives the level otherwise.
        for (MapLureFlag& f : map_lure_flags) f = MapLureFlag{};
        net_player_active = {1, 0, 0, 0};
        pal_current = nullptr;
    }

    static Building* find(std::int16_t cx_min, std::int16_t cx_max, std::int16_t cy_min, std::int16_t cy_max,
                          std::uint8_t state) {
        for (int i = 0; building_array[i].cell_x != level_free_marker; ++i) {
            Building& b = building_array[i];
            if (b.state == state && b.cell_x >= cx_min && b.cell_x <= cx_max && b.cell_y >= cy_min &&
                b.cell_y <= cy_max)
                return &b;
        }
        return nullptr;
    }

    // The whole map with the markers, as an indexed PNG.
    static void capture(const std::filesystem::path& file) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(map_width_px) * map_height_px);
        Image canvas{pixels.data(), map_width_px, map_height_px, 8};
        Image* saved_screen = gfx_screen;
        const BlitParams saved_blit = gfx_blit;
        const std::int16_t saved_cols = gfx_view_cols, saved_rows = gfx_view_rows;
        const std::uint8_t saved_lock = gfx_lock_per_blit, saved_double = view_double;
        PlayerControl* saved_control = control_current;
        PlayerControl row{};
        control_current = &row;
        gfx_lock_per_blit = 0;
        view_double = 0;
        gfx_screen = &canvas;
        gfx_blit.destination = &canvas;
        gfx_view_cols = static_cast<std::int16_t>(map_width);
        gfx_view_rows = static_cast<std::int16_t>(map_height);
        gfx_blit.clip_left = 0;
        gfx_blit.clip_top = 0;
        gfx_blit.clip_right = static_cast<std::int16_t>(map_width_px);
        gfx_blit.clip_bottom = static_cast<std::int16_t>(map_height_px);
        gfx_draw_tile_cells(0, 0);
        building_draw_markers();
        std::uint8_t palette[256][4];
        for (int i = 0; i < 256; ++i) {
            for (int k = 0; k < 3; ++k) palette[i][k] = level_palette[static_cast<std::size_t>(i * 3 + k)];
            palette[i][3] = 0;
        }
        EXPECT_TRUE(host_png_write_indexed(file.c_str(), pixels.data(), canvas.width, canvas.height, canvas.width,
                                           palette));
        control_current = saved_control;
        gfx_screen = saved_screen;
        gfx_blit = saved_blit;
        gfx_view_cols = saved_cols;
        gfx_view_rows = saved_rows;
        gfx_lock_per_blit = saved_lock;
        view_double = saved_double;
    }
};

TEST_F(YardRun, TheYardGrowsTheEmptyBuildingFallsAndStructuresChangeHands) {
    level_start();
    ASSERT_EQ(session_in_level, 1);
    const std::filesystem::path out = std::filesystem::path(POG_BINARY_DIR) / "captures" / "yard";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);

    // The yard is team 0's building with ten builders; the empty one team 1's.
    Building* yard = nullptr;
    Building* empty = nullptr;
    for (int i = 0; building_array[i].cell_x != level_free_marker; ++i) {
        Building& b = building_array[i];
        if (b.state == building_state_building && b.owner == 0 && b.inside[1] == 10) yard = &b;
        if (b.state == building_state_building && b.owner == 1 && b.total == 0) empty = &b;
    }
    ASSERT_NE(yard, nullptr);
    ASSERT_NE(empty, nullptr);
    const std::int16_t yard_x = yard->cell_x, yard_bottom = static_cast<std::int16_t>(yard->cell_y + yard->height);
    const std::int16_t empty_x = empty->cell_x, empty_y = empty->cell_y;
    Building* held = find(0, map_width, 0, map_height, building_state_structure);
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->owner, 0);
    const std::int16_t held_x = held->cell_x, held_y = held->cell_y;
    Building* neutral = nullptr;
    for (int i = 0; building_array[i].cell_x != level_free_marker; ++i)
        if (building_array[i].state == building_state_structure && building_array[i].owner == 4)
            neutral = &building_array[i];
    ASSERT_NE(neutral, nullptr);
    const std::int16_t neutral_x = neutral->cell_x, neutral_y = neutral->cell_y;
    // The lure flag of team 1, shown by its marker.
    map_lure_flags[1] = {static_cast<std::int16_t>(empty_x * 16 + 64), static_cast<std::int16_t>(empty_y * 16), 1};

    std::vector<int> types{0};
    bool empty_damaged = false;
    int empty_gone_frame = -1;
    std::vector<int> held_owners{0};
    for (int f = 1; f <= 6000; ++f) {
        game_frame_step();
        if (f >= 1500 && f < 1700 && f % 10 == 0) {  // soldiers of team 1 at the held structure until it falls
            building_current = find(held_x, held_x, held_y, held_y, building_state_structure);
            ASSERT_NE(building_current, nullptr);
            if (building_current->owner == 0) building_enter(1, 2);
        }
        if (f == 3000) {  // a breeder of team 0 into the neutral structure, unless a walker took it first
            building_current = find(neutral_x, neutral_x, neutral_y, neutral_y, building_state_structure);
            ASSERT_NE(building_current, nullptr);
            if (building_current->owner == 4) building_enter(0, 0);
            EXPECT_NE(building_current->owner, 4);
        }
        const Building* s = find(held_x, held_x, held_y, held_y, building_state_structure);
        ASSERT_NE(s, nullptr);
        if (s->owner != held_owners.back()) held_owners.push_back(s->owner);
        // The yard, wherever its growth has moved its corner.
        const Building* y = find(static_cast<std::int16_t>(yard_x - 3), yard_x, 0, map_height,
                                 building_state_building);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(y->cell_y + y->height, yard_bottom);
        if (y->type != types.back()) types.push_back(y->type);
        const Building* e = find(empty_x, empty_x, empty_y, empty_y, building_state_building);
        if (e && e->damaged) empty_damaged = true;
        if (!e && empty_gone_frame < 0) empty_gone_frame = f;
        if (f % 250 == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "yard%05d.png", f);
            capture(out / name);
        }
    }
    EXPECT_EQ(types, (std::vector<int>{0, 1, 5, 7, 9}));
    EXPECT_TRUE(empty_damaged);
    EXPECT_GT(empty_gone_frame, 1000);
    EXPECT_LT(empty_gone_frame, 1100);
    for (int y = empty_y; y < empty_y + 3; ++y)
        for (int x = empty_x; x < empty_x + 3; ++x) EXPECT_LT(map_cells[map_row_offsets[y] + x], 20);
    // The held structure fell to the soldiers of team 1 (walkers may move it on later).
    ASSERT_GE(held_owners.size(), 2u);
    EXPECT_EQ(held_owners[0], 0);
    EXPECT_EQ(held_owners[1], 1);
    // The grown yard keeps its overlay beside its bottom rows.
    const Building* y = find(static_cast<std::int16_t>(yard_x - 3), yard_x, 0, map_height, building_state_building);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(map_cells[map_row_offsets[y->cell_y + y->height - 1] + y->cell_x - 1], disc_overlay_code(9, 1, false));
}

}  // namespace
