/*
 * Runs the water, flicker, wind and cloud code for 400 ticks on a small built map, once per
 * simulated machine, and compares what the machines end up with. The world generator gets the same
 * seed in each run, while the cosmetic seed, the local player and the view follow from the
 * arguments. The runs share global state within one process, so run_machine sets up what it needs,
 * copies its results out and then tears down before the next run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "interface/control.h"
#include "platform/gfx.h"
#include "platform/rng.h"
#include "support/test_map.h"
#include "support/test_support.h"
#include "world/cloud.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/tick.h"
#include "world/tileanim.h"
#include "world/weather.h"

namespace {

// Two machines: the same world, different local players (so different
// cosmetic seeds and views). Their water, flicker and clouds differ; the
// world hash does not.
struct MachineRun {
    // The whole 48 by 40 map row by row, 1920 tile codes, as it stands after the last tick.
    std::vector<std::uint16_t> cells;
    std::uint64_t hash;
    std::vector<std::int16_t> cloud_x;
};

MachineRun run_machine(int local_player, std::int16_t view_x) {
    ScopedPool pool;
    TestMap map(48, 40, 5);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
            // The later write wins where patterns overlap: cell (1, 6) is first set to 340 and
            // then ends as 117.
            if ((x / 6 + y / 6) % 2) map.at(x, y) = 340;
            if (x % 9 == 4 && y % 7 == 2) map.at(x, y) = 1274;
            if (x % 11 == 1) map.at(x, y) = 117;
        }
    std::vector<std::uint8_t> cloud_px(cloud_image_w * cloud_image_h, 1);
    for (int s = 0; s < cloud_shape_count; ++s) {
        level_graphics_index.cloud_shape_offsets[s] = 0;
        level_graphics_index.cloud_shape_widths[s] = 40;
        level_graphics_index.cloud_shape_heights[s] = 30;
    }
    level_graphics_set = 1;
    sim_srand(1);
    // Player 0 gets cosmetic seed 32 and player 2 gets 34, while sim_srand(1) above is the same
    // for both; a cosmetic draw that leaked into hashed world state would show as a hash
    // difference.
    game_fx_seed = static_cast<std::uint32_t>(local_player + 32);
    control_local_player = static_cast<std::int8_t>(local_player);
    control_table[local_player].view_x = view_x;
    control_table[local_player].view_y = 0;
    gfx_view_cols = 20;
    gfx_view_rows = 14;
    tile_anim_alloc(8);
    tile_randomise_water();
    sky_clouds_load_with(cloud_px.data());
    sky_init();
    sky_clouds_start();
    weather_countdown = 0;  // a storm: wave frames on the cosmetic generator
    weather_intensity = 9;
    weather_duration = 100000;
    weather_elapsed = 1;
    sim_step_due = 0xFF;
    tile_anim_start_at(3, 3, 40);
    for (game_tick_count = 1; game_tick_count <= 400; ++game_tick_count) {
        tile_anim_update();
        tile_animate_visible();
        wind_tick();
        sky_clouds_tick();
    }
    MachineRun r;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) r.cells.push_back(map.at(x, y));
    // Hash and cloud positions are read before the teardown below, which unloads the clouds and
    // zeroes shared counters.
    r.hash = world_hash();
    for (int i = 0; i < 64; ++i) r.cloud_x.push_back(cloud_rows[i].x);
    sky_clouds_unload();
    tile_anim_free();
    weather_reset();
    sim_step_due = 0;
    game_tick_count = 0;
    gfx_view_cols = 40;
    gfx_view_rows = 28;
    control_local_player = 0;
    return r;
}

TEST(EnvironmentHash, DifferentLocalPlayersKeepTheSameWorldHash) {
    const MachineRun a = run_machine(0, 0);
    const MachineRun b = run_machine(2, 256);
    EXPECT_NE(a.cells, b.cells);  // the local views animate differently
    EXPECT_EQ(a.hash, b.hash);
#if !POG_EDITION_SOLO
    EXPECT_NE(a.cloud_x, b.cloud_x);
#endif
    // The same machine again gives the same world.
    const MachineRun c = run_machine(0, 0);
    EXPECT_EQ(a.hash, c.hash);
}

}  // namespace
