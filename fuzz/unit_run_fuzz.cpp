// The start units of a level file, as the loader accepts them, each run in
// its state for 200 ticks on the level's map: patched copies of the meeting
// level's file (any state 4-50, any fields the checks let through).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "creatures/building.h"
#include "creatures/lure.h"
#include "creatures/unit.h"
#include "creatures/unit_slots.h"
#include "creatures/unit_walk.h"
#include "platform/bytes.h"
#include "platform/pool.h"
#include "things/thing.h"
#include "tools/pogdata/disc_meeting.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/tick.h"

namespace {

// Built once, on the first input, and then only read: each run patches its own copy of the file,
// so no patch carries over to the next input.
struct Base {
    std::vector<std::uint8_t> file;
    std::vector<std::uint16_t> cells;
    int width = 0, height = 0;
    Base() {
        pool_init(pool_session_size, 16);
        const DiscLevel L = disc_meeting_level(7);
        file = disc_level_file(L);
        cells = L.cells;
        width = L.width;
        height = L.height;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Base base;
    std::vector<std::uint8_t> file = base.file;
    // The units start past the header: patches land in the start blocks.
    for (std::size_t i = 0; i + 2 < size; i += 3) {
        // Three bytes make one patch: a little-endian position, then the value. 0x34 0x12 0xFF
        // asks for position 4660, and the modulo wraps that into the file if it is shorter.
        const std::size_t at = (std::size_t{data[i]} | std::size_t{data[i + 1]} << 8) % file.size();
        file[at] = data[i + 2];
    }
    LevelCheck check;
    LevelFile level{};
    if (!level_file_decode(file, "LEVEL007", level, check)) return 0;
    // A patch can change the decoded size or player count. The cells below come from the unpatched
    // base, so a level of another size would not fit them.
    if (level.map_width != base.width || level.map_height != base.height || level.player_count < 1) {
        level_file_release(level);
        return 0;
    }

    // The map, with its slack rows.
    std::vector<std::uint16_t> cells(static_cast<std::size_t>((base.height + map_slack_rows) * base.width), 0);
    for (std::size_t i = 0; i < base.cells.size(); ++i) cells[i] = base.cells[i];
    std::vector<std::int32_t> rows(static_cast<std::size_t>(base.height + map_slack_rows));
    // Offsets count cells, not bytes: with a width of 100, row 3 starts at 300.
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = static_cast<std::int32_t>(y) * base.width;
    map_cells = cells.data();
    map_row_offsets = rows.data();
    map_width = static_cast<std::uint16_t>(base.width);
    map_height = static_cast<std::uint16_t>(base.height);
    map_width_px = static_cast<std::uint16_t>(base.width * 16);
    map_height_px = static_cast<std::uint16_t>(base.height * 16);
    map_cell_count = static_cast<std::uint32_t>(base.width * base.height);

    // Things, buildings, lures and one array per team at the level's limits.
    std::vector<Thing> things(65, Thing{});
    // A slot is marked free through its x. There are 65 things for a capacity of 64, so one marked
    // slot lies past the end.
    for (Thing& t : things) t.x = level_free_marker;
    thing_pool = things.data();
    thing_capacity = 64;
    // One row more than the count, marked free below, follows the level's buildings; a level
    // without buildings still gets that row.
    std::vector<Building> buildings(static_cast<std::size_t>(level.building_count) + 1, Building{});
    for (int i = 0; i < level.building_count; ++i) buildings[static_cast<std::size_t>(i)] = level.buildings[i];
    buildings[static_cast<std::size_t>(level.building_count)].cell_x = level_free_marker;
    building_array = buildings.data();
    level_building_capacity = static_cast<std::uint16_t>(level.building_count);
    std::vector<LurePoint> lures(lure_point_rows, LurePoint{});
    for (LurePoint& l : lures) l.x = level_free_marker;
    lure_points = lures.data();
    level_player_count = level.player_count;
    unit_capacity = 40;
    std::vector<std::vector<UnitRecord>> teams(unit_team_count);
    for (int t = 0; t < unit_team_count; ++t) {
        auto& v = teams[static_cast<std::size_t>(t)];
        v.assign(unit_capacity + 1u, UnitRecord{});
        for (UnitRecord& u : v) u.x = level_free_marker;
        if (t < level.player_count) {
            const LevelStartBlock& b = level.blocks[static_cast<std::size_t>(t)];
            // At most 40 of the block's rows go into the 41 here, so the last one keeps its free
            // marker.
            for (int i = 0; i < b.count && i < unit_capacity; ++i) {
                v[static_cast<std::size_t>(i)] = b.rows[i];
                // Replaces the link the file held with 64, one past the last index below
                // thing_capacity.
                v[static_cast<std::size_t>(i)].link = thing_capacity;
            }
        }
        unit_arrays[static_cast<std::size_t>(t)] = t < level.player_count ? v.data() : nullptr;
    }
    // Released only now, since the buildings and start rows are copied out of it above.
    level_file_release(level);

    // Seeding from the input's size lets a repeat of the same input start from the same seed.
    sim_srand(size);
    sim_step_due = 0xFF;
    for (int tick = 0; tick < 200; ++tick) {
        ++game_tick_count;
        game_tick_units();
    }

    // The globals point into vectors that end with this call, so the pointers are cleared before
    // the next input. Zeroing the tick count lets that run count from the same tick.
    sim_step_due = 0;
    game_tick_count = 0;
    unit_arrays.fill(nullptr);
    unit_current = nullptr;
    unit_new = nullptr;
    thing_pool = nullptr;
    thing_capacity = 0;
    building_array = nullptr;
    building_current = nullptr;
    lure_points = nullptr;
    map_cells = nullptr;
    map_row_offsets = nullptr;
    level_player_count = 0;
    return 0;
}
