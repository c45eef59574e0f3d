/*
 * Runs the game's in-place water tiling over a caller's cell array by pointing the global map
 * state at local buffers for one call. The globals are saved, swapped, used by terrain_set_water
 * once per marked cell, and put back after the result is copied out. Because that state is shared,
 * nothing else may use the map meanwhile.
 */
#include "tools/pogdata/disc_terrain.h"

#include "world/level.h"
#include "world/map.h"
#include "world/sim.h"
#include "world/terrain.h"

void disc_autotile_water(std::vector<std::uint16_t>& cells, int width, int height,
                         const std::vector<std::uint8_t>& water, std::uint32_t seed) {
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || cells.size() < n || water.size() < n) return;

    // The game's map state, kept to be put back.
    std::uint16_t* const kept_cells = map_cells;
    std::int32_t* const kept_offsets = map_row_offsets;
    const std::uint16_t kept_w = map_width, kept_h = map_height;
    const std::uint16_t kept_wpx = map_width_px, kept_hpx = map_height_px;
    const std::uint32_t kept_count = map_cell_count;
    const std::uint32_t kept_rand = sim_rand_state;

    // Zeroed spare rows follow the map and have row offsets too, so a lookup slightly below the
    // last row stays inside the buffers.
    std::vector<std::uint16_t> storage(static_cast<std::size_t>(height + level_spare_rows) * width, 0);
    std::vector<std::int32_t> offsets(static_cast<std::size_t>(height + level_spare_rows));
    for (int y = 0; y < height + level_spare_rows; ++y) offsets[static_cast<std::size_t>(y)] = y * width;
    std::copy(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(n), storage.begin());
    map_cells = storage.data();
    map_row_offsets = offsets.data();
    map_width = static_cast<std::uint16_t>(width);
    map_height = static_cast<std::uint16_t>(height);
    map_width_px = static_cast<std::uint16_t>(width * 16);
    map_height_px = static_cast<std::uint16_t>(height * 16);
    map_cell_count = static_cast<std::uint32_t>(n);
    terrain_build_tables();
    sim_srand(seed);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!water[static_cast<std::size_t>(y * width + x)]) continue;
            terrain_cell_x = static_cast<std::int16_t>(x);
            terrain_cell_y = static_cast<std::int16_t>(y);
            terrain_set_water();
        }
    std::copy(storage.begin(), storage.begin() + static_cast<std::ptrdiff_t>(n), cells.begin());

    // The old pointers must return before storage and offsets are destroyed, or the globals would
    // dangle.
    map_cells = kept_cells;
    map_row_offsets = kept_offsets;
    map_width = kept_w;
    map_height = kept_h;
    map_width_px = kept_wpx;
    map_height_px = kept_hpx;
    map_cell_count = kept_count;
    sim_rand_state = kept_rand;
    // Built a second time so that the tables are made with the kept map state in place.
    terrain_build_tables();
}
