// Level files, set-up and teardown: a small level written by the disc's own
// writers is loaded and its arrays checked field by field; bad files are
// refused with a message naming the file and the field.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "creatures/building_tick.h"
#include "creatures/lure.h"
#include "creatures/research.h"
#include "platform/data.h"
#include "platform/pool.h"
#include "support/test_support.h"
#include "things/missile.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_spawners.h"
#include "tools/pogdata/disc_level.h"
#include "world/feature.h"
#include "world/feature_lay.h"
#include "network/net.h"
#include "world/level.h"
#include "world/map.h"
#include "world/tileanim.h"

namespace {

// A disc with the screen graphics, one graphics set, the tables and one level
// (file number 1).
class LevelDisc {
public:
    // The files are written before the folder globals are pointed at them. Those globals name
    // paths inside dir_, so the object must stay alive while a level is loaded. dir_ is declared
    // before disc_ because disc_ is built from its path.
    explicit LevelDisc(const DiscLevel& level) : disc_(dir_.path() / "disc") {
        disc_write_platform(disc_);
        disc_write_screens(disc_);
        disc_write_graphics_set(disc_, level.graphics_set);
        disc_write_level_tables(disc_);
        disc_write_level_files(disc_, level);
        disc_write_screens(disc_);
        disc_.write("CLOUDS", disc_clouds_picture());
        const std::string root = disc_windows_root(disc_.root());
        std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", root.c_str());
        std::snprintf(data_level_folder, sizeof data_level_folder, "%s\\LVL\\", root.c_str());
    }
    // Lets a test overwrite single files after the constructor has written a good set.
    const Disc& disc() const { return disc_; }

private:
    TempDir dir_;
    Disc disc_;
};

// The map is 40 by 30 cells, and the checks below count on it: cell index 77, for example, is
// column 37 of row 1.
DiscLevel small_level(int players = 2) { return disc_make_level(1, 1, players, 40, 30); }

// Call this before level_setup, which reads these globals. Level number 0 loads LEVEL001. The
// active list has four entries whatever the count is.
void use_players(int count, std::array<std::uint8_t, 4> active) {
    level_number = 0;
    net_local_player = 0;
    net_player_count = static_cast<std::uint8_t>(count);
    net_player_active = active;
}

}  // namespace

TEST(Level, SetUpBuildsEveryArrayFromTheLevelFiles) {
    ScopedPool pool(pool_session_size, pool_session_rows);
    DiscLevel L = small_level(3);
    // Stored as 1 so that a 0 read back in the network edition can only come from the set-up.
    L.settings.put_u8(lsd::kind18_enabled, 1);
    LevelDisc disc(L);
    // Team 3 is outside the count and inactive, which is why its unit array is expected to be null
    // further down.
    use_players(3, {1, 1, 1, 0});
    level_setup();

    EXPECT_EQ(level_player_count, 3);
    EXPECT_EQ(map_width, 40);
    EXPECT_EQ(map_height, 30);
    // 40 cells of 16 pixels make 640, and 40 x 30 cells make 1200.
    EXPECT_EQ(map_width_px, 640);
    EXPECT_EQ(map_cell_count, 1200u);
    EXPECT_EQ(level_graphics_set, 1);
    EXPECT_STREQ(level_title.data(), L.title.c_str());
    EXPECT_STREQ(level_graphics_index.slot[gfx_slot::panel].data(), "HPAN640");
    // Only the network edition switches invention kind 18 off.
    EXPECT_EQ(level_settings.u8(lsd::kind18_enabled), POG_EDITION_SOLO ? 1 : 0);
    EXPECT_EQ(level_settings.units_max(), L.settings.units_max());

    // Start units: serials in order across the teams, no linked thing, gait
    // 4, class byte 0x40 + class, the rest as stored; then the markers.
    std::uint16_t serial = 0;
    // The serial runs on from team to team instead of restarting: with 10 units in team 0, team 1
    // starts at serial 10.
    for (int t = 0; t < 3; ++t) {
        const auto& stored = L.units[t];
        ASSERT_NE(unit_arrays[t], nullptr);
        for (std::size_t i = 0; i < stored.size(); ++i) {
            const UnitRecord& u = unit_arrays[t][i];
            EXPECT_EQ(u.x, stored[i].x);
            EXPECT_EQ(u.y, stored[i].y);
            EXPECT_EQ(u.serial, serial++);
            EXPECT_EQ(u.link, thing_capacity);
            EXPECT_EQ(u.gait, 4);
            // Only the low four bits of the stored byte survive: a stored 0x01 or 0x41 both become
            // 0x41.
            EXPECT_EQ(u.class_byte, 0x40 | (stored[i].class_byte & 0x0F));
            EXPECT_EQ(u.state, stored[i].state);
            EXPECT_EQ(u.team, t);
            EXPECT_EQ(u.shift_period, stored[i].shift_period);
        }
        // Two markers are needed. The one after the last start unit stops a walk over the units,
        // and the one in row unit_capacity still stops it when the team is full, so the array has
        // unit_capacity + 1 rows.
        EXPECT_EQ(unit_arrays[t][stored.size()].x, level_free_marker);
        EXPECT_EQ(unit_arrays[t][unit_capacity].x, level_free_marker);
        EXPECT_EQ(level_player_present[t], 1);
        EXPECT_EQ(game_team_unit_count[t], static_cast<int>(stored.size()));
    }
    // A team beyond the level's player count gets no array at all. An absent team within the count
    // does get one, with the marker in its first row, as the next test shows.
    EXPECT_EQ(unit_arrays[3], nullptr);
    // The solo edition leaves this count alone, so there is no value to expect here; the next test
    // checks that it stays untouched.
    if (!POG_EDITION_SOLO) {
        EXPECT_EQ(level_teams_at_start, 3);
    }
    EXPECT_EQ(unit_serial_next, serial);

    // Buildings: health 6 and planned type 10 for state 0, bobbing reset.
    ASSERT_EQ(level_building_count, static_cast<int>(L.buildings.size()));
    // The capacity is the buildings already on the map plus the number that may be added, so a
    // level with more stored buildings does not lose room for new ones.
    EXPECT_EQ(level_building_capacity, L.settings.added_buildings_max() + level_building_count);
    for (std::size_t i = 0; i < L.buildings.size(); ++i) {
        const Building& b = building_array[i];
        EXPECT_EQ(b.cell_x, L.buildings[i].cell_x);
        EXPECT_EQ(b.type, L.buildings[i].type);
        EXPECT_EQ(b.owner, L.buildings[i].owner);
        EXPECT_EQ(b.target_type, L.buildings[i].target_type);
        EXPECT_EQ(b.capacity, L.buildings[i].capacity);
        EXPECT_EQ(b.health, 6);
        EXPECT_EQ(b.planned_type, 10);
        EXPECT_EQ(b.bob_phase, 0);
        EXPECT_EQ(b.bob_step, 1);
    }
    // The upper bound is inclusive: the row at the capacity itself is an end marker and must exist
    // beyond the usable ones. The thing, object, feature and tile animation loops below include
    // their last row for the same reason.
    for (int i = level_building_count; i <= level_building_capacity; ++i)
        EXPECT_EQ(building_array[i].cell_x, level_free_marker);

    // Things, objects, features, tile animations, lures: every record free.
    for (int i = 0; i <= thing_capacity; ++i) {
        EXPECT_EQ(thing_pool[i].x, level_free_marker);
        EXPECT_EQ(thing_pool[i].active, 0);
        EXPECT_EQ(thing_pool[i].altitude, 0);
    }
    for (int i = 0; i <= object_max; ++i) {
        EXPECT_EQ(object_pool[i].x, level_free_marker);
        EXPECT_EQ(object_pool[i].active, 0);
    }
    for (int i = 0; i <= feature_capacity; ++i) EXPECT_EQ(feature_array[i].cell_x, level_free_marker);
    for (int i = 0; i <= tile_anim_capacity; ++i) {
        EXPECT_EQ(tile_anim_array[i].cell_x, level_free_marker);
        EXPECT_EQ(tile_anim_array[i].state, 0);
    }
    // This constant counts rows, so the loop stops before it, unlike the capacities above.
    for (int i = 0; i < lure_point_rows; ++i) EXPECT_EQ(lure_points[i].x, level_free_marker);
    // Missiles carry a flag for a free slot instead of a marker in their position.
    for (const Missile& m : missile_slots) EXPECT_EQ(m.free, 1);

    // Invention slots: six free rows, then a row whose first word is the marker.
    for (int t = 0; t < 3; ++t) {
        for (int i = 0; i < invention_slot_count; ++i) {
            EXPECT_EQ(invention_slot_lists[t][i].state, 0);
            EXPECT_EQ(invention_slot_lists[t][i].kind, 0xFF);
        }
        // The two bytes are joined with state as the low one and kind as the high one. A free row
        // would read 0xFF00 this way.
        const InventionSlot& end = invention_slot_lists[t][invention_slot_count];
        EXPECT_EQ(end.state | (end.kind << 8), level_free_marker);
    }
    EXPECT_EQ(invention_defs[27].placement_class, 7);
    EXPECT_EQ(invention_defs[27].footprint_cols_m1, 4);

    // The map with its 21 spare rows of plain ground and the row offsets; the
    // water has been given random calm phases.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const std::uint16_t stored = L.cells[static_cast<std::size_t>(y * 40 + x)];
            const std::uint16_t code = map_cells[map_row_offsets[y] + x];
            // Water phases are random, so only the range can be checked: any stored code from 340
            // to 359 must end up in 340..349. Every other code has to come through unchanged.
            if (stored >= 340 && stored <= 359)
                ASSERT_TRUE(code >= 340 && code <= 349) << code;
            else
                ASSERT_EQ(code, stored);
        }
    // The spare rows follow the map directly: row 30 starts at offset 1200, just past the 1200 map
    // cells.
    for (int y = 30; y < 30 + level_spare_rows; ++y) {
        EXPECT_EQ(map_row_offsets[y], y * 40);
        for (int x = 0; x < 40; ++x) ASSERT_EQ(map_cells[map_row_offsets[y] + x], 0);
    }
    ASSERT_NE(level_tile_sheet, nullptr);
    // 20480 pixel rows hold 1280 tiles of 16 rows, so 1279 is the last usable code. The "tile
    // code" case below is refused at 1280 for this reason.
    EXPECT_EQ(level_tile_sheet->height, 20480);
    EXPECT_EQ(level_team_sheets[1]->height, level_team_sheet_height);
    // Only team 0's sheet has a different height in the solo edition; team 1's is the same in
    // both.
    EXPECT_EQ(level_team_sheets[0]->height, POG_EDITION_SOLO ? level_team_sheet_solo_height : level_team_sheet_height);
    level_teardown();
}

TEST(Level, ATeamWithoutItsPlayerOrItsUnitsIsAbsent) {
    ScopedPool pool(pool_session_size, pool_session_rows);
    DiscLevel L = small_level(3);
    // Clearing the list leaves team 2 in the level's player count but with no units, a different
    // absence from that of player 1, who has units but no session.
    L.units[2].clear();
    LevelDisc disc(L);
    // Player 1 is not in the network session; team 2's block is empty.
    use_players(3, {1, 0, 1, 0});
    // No count of four teams can reach 9, so finding it again proves that the set-up did not write
    // the variable.
    level_teams_at_start = 9;
    level_setup();
    EXPECT_EQ(level_player_present[0], 1);
    EXPECT_EQ(level_player_present[2], 0);
    EXPECT_EQ(game_team_unit_count[2], 0);
    if (POG_EDITION_SOLO) {
        // The computer plays every team of the level, whatever the session.
        EXPECT_EQ(level_player_present[1], 1);
        // Team 1's first serial equals team 0's unit count, because numbering starts at 0 and
        // continues across teams.
        EXPECT_EQ(unit_arrays[1][0].serial, L.units[0].size());
        EXPECT_EQ(level_teams_at_start, 9);
        EXPECT_EQ(unit_serial_next, L.units[0].size() + L.units[1].size());
    } else {
        EXPECT_EQ(level_player_present[1], 0);
        EXPECT_EQ(unit_arrays[1][0].x, level_free_marker);
        // The count is 2 although only team 0 is marked present, so it cannot be derived from
        // level_player_present.
        EXPECT_EQ(level_teams_at_start, 2);
        // Team 1's rows were skipped in the serials.
        EXPECT_EQ(unit_serial_next, L.units[0].size());
    }
    level_teardown();
}

TEST(Level, NothingOfTheLevelBeforeChargesAChainShakesABuildingOrFlagsAPlace) {
    ScopedPool pool(pool_session_size, pool_session_rows);
    DiscLevel L = small_level(2);
    LevelDisc disc(L);
    use_players(2, {1, 1, 0, 0});
    // A chain set off by team 1, a quake at tick 77 and team 1's lure flag
    // of the level before.
    thing_blast_owner = 1;
    // Each of these globals gets a value that differs from the one expected after set-up, so a
    // reset that is left out shows up below.
    building_shake_running = 1;
    building_shake_start_tick = 77;
    map_lure_flags[1] = {40, 56, 1};
    level_setup();
    // Teams are 0..3, so 4 means that the chain belongs to nobody.
    EXPECT_EQ(thing_blast_owner, 4);
    EXPECT_EQ(building_shake_running, 0);
    EXPECT_EQ(building_shake_start_tick, 0u);
    // Every team's flag is checked, not just the one raised above.
    for (const MapLureFlag& f : map_lure_flags) EXPECT_EQ(f.set, 0);
    level_teardown();
}

TEST(Level, FiftySetUpsAndTeardownsLeaveThePoolAsTheyFoundIt) {
    ScopedPool pool(pool_session_size, pool_session_rows);
    // Four teams fill every unit array. The level may be a temporary, because LevelDisc writes it
    // to files and keeps no reference to it.
    LevelDisc disc(small_level(4));
    use_players(4, {1, 1, 1, 1});
    // The baseline is taken after the pool exists and before the first level, so anything left
    // over in a cycle counts as a leak.
    const std::uint32_t blocks = pool_blocks_in_use();
    const std::uint32_t bytes = pool_bytes_in_use();
    for (int i = 0; i < 50; ++i) {
        level_setup();
        // Shows that the set-up really took memory; without it the two equal counts below would
        // also hold for a level that allocated nothing.
        ASSERT_GT(pool_blocks_in_use(), blocks);
        level_teardown();
        // Checked in each cycle, so the first one that leaks is named. Blocks and bytes are
        // compared separately because a matching block count can hide a difference in size.
        ASSERT_EQ(pool_blocks_in_use(), blocks) << "cycle " << i;
        ASSERT_EQ(pool_bytes_in_use(), bytes) << "cycle " << i;
    }
}

namespace {
// An effect receives only the team, so the recorder reaches the test's own vector through this
// pointer. Set it before level_setup runs and clear it before the vector goes out of scope.
std::vector<std::tuple<int, int, std::uint8_t>>* spawn_seen = nullptr;
// The effect is not told its kind either, so each kind gets its own instance with the number built
// in.
template <int Kind>
void record_effect(std::uint8_t team) {
    // The effects find their cell through the probe.
    EXPECT_EQ(map_probe_cell_x * 16, invention_use_x);
    EXPECT_EQ(map_probe_cell_y * 16, invention_use_y);
    // Packs the pixel position into one number: (320, 32) becomes 320032. This stays unique
    // because y is below 30 x 16 = 480, well under 1000.
    spawn_seen->emplace_back(Kind, invention_use_x * 1000 + invention_use_y, team);
}
}  // namespace

TEST(Level, MapSpawnCodesRunTheirEffectsColumnByColumn) {
    ScopedPool pool(pool_session_size, pool_session_rows);
    DiscLevel L = small_level(2);
    auto put = [&](int x, int y, std::uint16_t code) { L.cells[static_cast<std::size_t>(y * L.width + x)] = code; };
    // The cells are chosen so that scan orders give different results. By columns they come as (3,
    // 25), (20, 2), (20, 5), (21, 1); by rows (21, 1) would be first and (3, 25) last. The two
    // cells in column 20 are also put in reverse.
    put(20, 5, 205);
    put(3, 25, 192);
    put(20, 2, 205);
    put(21, 1, 264);
    LevelDisc disc(L);
    use_players(2, {1, 1, 0, 0});
    std::vector<std::tuple<int, int, std::uint8_t>> seen;
    spawn_seen = &seen;
    // Keeps a copy of the whole table, which is put back right after the set-up so that later
    // tests get the real effects even if a check below fails.
    const auto saved_effects = invention_effects;
    invention_effects[0] = record_effect<0>;
    invention_effects[14] = record_effect<14>;
    invention_effects[23] = record_effect<23>;
    level_setup();
    invention_effects = saved_effects;
    spawn_seen = nullptr;
    // The first entry is cell (3, 25), pixel (48, 400), packed as 48400 with kind 14 from code
    // 192. Code 205 gives kind 0 and code 264 kind 23. The team passed is 4, one past the players'
    // 0..3.
    const std::vector<std::tuple<int, int, std::uint8_t>> want{
        {14, 3 * 16 * 1000 + 25 * 16, 4}, {0, 20 * 16 * 1000 + 2 * 16, 4}, {0, 20 * 16 * 1000 + 5 * 16, 4},
        {23, 21 * 16 * 1000 + 16, 4}};
    EXPECT_EQ(seen, want);
    level_teardown();
}

TEST(Level, AFlingerLaidFromItsMapCodeLaysNoSecondOne) {
    // The flinger's code lays its block one cell right, which writes the code
    // there again: only the codes of the map file lay features.
    ScopedPool pool(pool_session_size, pool_session_rows);
    DiscLevel L = small_level(2);
    // Clears columns 10..19 of rows 8..11 to plain ground, so that nothing from the generated map
    // stands in the way of the block or adds a code of its own.
    for (int y = 8; y < 12; ++y)
        for (int x = 10; x < 20; ++x) L.cells[static_cast<std::size_t>(y * L.width + x)] = 0;
    L.cells[static_cast<std::size_t>(9 * L.width + 10)] = 264;
    LevelDisc disc(L);
    use_players(2, {1, 1, 0, 0});
    const auto saved_effects = invention_effects;
    // The real laying routine is needed here: a recorder would write nothing to the map and the
    // second code would never appear.
    invention_effects[23] = feature_lay_effects[23];
    level_setup();
    invention_effects = saved_effects;
    int flingers = 0;
    // Features fill the array from the front, so the walk may stop at the first free row. Type 10
    // is the flinger.
    for (int i = 0; i < feature_capacity && feature_array[i].cell_x != level_free_marker; ++i)
        flingers += feature_array[i].type == 10;
    EXPECT_EQ(flingers, 1);
    // The code was stored in column 10 and now stands in column 11. A scan by columns that read
    // the live map would meet it next and lay another flinger.
    EXPECT_EQ(map_cells[map_row_offsets[9] + 11], 264);
    EXPECT_EQ(map_cells[map_row_offsets[9] + 12], 265);
    level_teardown();
}

namespace {

// One bad-file case. Either edit may be null: edit_level changes values that the writers can
// store, while edit_disc replaces files that they would not produce. The message is a regular
// expression found anywhere in the error output, hence the escaped brackets.
struct Refusal {
    const char* what;
    std::function<void(DiscLevel&)> edit_level;          // before the files are written
    std::function<void(const Disc&, DiscLevel&)> edit_disc;  // after
    const char* message;
};
// Googletest picks this up to print the parameter by name instead of dumping its bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

// Rebuilds the good file from the level, patches its bytes and writes it over the first one. The
// edits use file offsets: bytes 37 and 38 hold the map width, low byte first, so 1 and 4 make 1 +
// 4 x 256 = 1025.
void rewrite_level_file(const Disc& disc, const DiscLevel& L, const std::function<void(Bytes&)>& edit) {
    Bytes b = disc_level_file(L);
    edit(b);
    disc.write("LEVEL001", b);
}

}  // namespace

// One test per bad file, so that each death test forks on its own and the
// cases run side by side.
const Refusal refusals[] = {
        {"level file one byte long", nullptr,
         [](const Disc& d, DiscLevel& L) { rewrite_level_file(d, L, [](Bytes& b) { b.push_back(0); }); },
         "Level file LEVEL001 has the wrong size"},
        {"player count 5", nullptr,
         [](const Disc& d, DiscLevel& L) { rewrite_level_file(d, L, [](Bytes& b) { b[39] = 5; }); },
         "Level file LEVEL001: player count 5"},
        {"player count 0", nullptr,
         [](const Disc& d, DiscLevel& L) { rewrite_level_file(d, L, [](Bytes& b) { b[39] = 0; }); },
         "player count 0"},
        {"start units above the maximum", [](DiscLevel& L) { L.settings.put_u16(lsd::units_max, 5); }, nullptr,
         "player 0 has 10 start units, above the maximum 5"},
        {"unit state", [](DiscLevel& L) { L.units[1][2].state = 51; }, nullptr,
         "start unit 2 of player 1 has state 51"},
        {"unit class", [](DiscLevel& L) { L.units[0][0].class_byte = 0x44; }, nullptr, "has class 4"},
        {"unit team", [](DiscLevel& L) { L.units[0][1].team = 9; }, nullptr, "has team 9"},
        {"unit facing", [](DiscLevel& L) { L.units[0][3].facing = 4; }, nullptr,
         "start unit 3 of player 0 has facing 4"},
        {"unit off the map", [](DiscLevel& L) { L.units[0][1].x = 40 * 16; }, nullptr, "lies off the map"},
        {"building type", [](DiscLevel& L) { L.buildings[1].type = 10; }, nullptr, "building 1 has type 10"},
        {"structure kind", [](DiscLevel& L) { L.buildings[0].state = 1, L.buildings[0].type = 3; }, nullptr,
         "building 0 has type 3 \\(0..2\\)"},
        {"building state", [](DiscLevel& L) { L.buildings[0].state = 2; }, nullptr, "building 0 has state 2"},
        {"building owner", [](DiscLevel& L) { L.buildings[2].owner = 5; }, nullptr, "building 2 has owner 5"},
        {"footprint", [](DiscLevel& L) { L.buildings[0].cell_x = 38; }, nullptr, "building 0 footprint"},
        {"tile code", [](DiscLevel& L) { L.cells[77] = 1280; }, nullptr,
         "Map MAP001: tile code 1280 at cell \\(37, 1\\) is past the tile sheet"},
        {"map size", nullptr,
         [](const Disc& d, DiscLevel& L) {
             // Two bytes less leaves the map one 16-bit tile code short.
             Bytes m = disc_level_map(L);
             m.resize(m.size() - 2);
             d.write("MAP001", m);
         },
         "Map MAP001 has the wrong size"},
        {"map narrower than 5 cells", nullptr,
         [](const Disc& d, DiscLevel& L) { rewrite_level_file(d, L, [](Bytes& b) { b[37] = 4, b[38] = 0; }); },
         "Level file LEVEL001: map size 4 x [0-9]+ \\(5..1024 each\\)"},
        {"map wider than 1024 cells", nullptr,
         [](const Disc& d, DiscLevel& L) { rewrite_level_file(d, L, [](Bytes& b) { b[37] = 1, b[38] = 4; }); },
         "Level file LEVEL001: map size 1025 x"},
        {"tileset name", nullptr,
         [](const Disc& d, DiscLevel& L) {
             // The eight bytes are seven characters and the closing zero, so whatever was left of
             // the old name does not count. The name still has a digit, which leaves the path
             // characters as the reason for refusal.
             rewrite_level_file(d, L, [](Bytes& b) { std::memcpy(&b[17], "..\\SET1", 8); });
         },
         "tileset name is not a plain name"},
        {"graphics set digit", nullptr,
         [](const Disc& d, DiscLevel& L) { rewrite_level_file(d, L, [](Bytes& b) { b[17 + 3] = '7'; }); },
         "no graphics-set digit"},
        {"graphics index name", nullptr,
         [](const Disc& d, DiscLevel&) {
             // Offset 0x10 is the start of slot 1, the slot that the message names; the four bytes
             // include the closing zero.
             Bytes g = disc_graphics_index(1);
             std::memcpy(&g[0x10], "A/B", 4);
             d.write("LEV1GFXI", g);
         },
         "Graphics index LEV1GFXI: name in slot 1 is not a plain name"},
        {"graphics index size", nullptr,
         [](const Disc& d, DiscLevel&) {
             Bytes g = disc_graphics_index(1);
             g.push_back(0);
             d.write("LEV1GFXI", g);
         },
         "Graphics index LEV1GFXI has the wrong size"},
        {"settings size", nullptr, [](const Disc& d, DiscLevel&) { d.write("LSD001", Bytes(811, 0)); },
         "Level settings LSD001 has the wrong size"},
        {"game mode", [](DiscLevel& L) { L.settings.put_u8(lsd::game_mode, 9); }, nullptr, "game mode 9"},
        {"portal level", [](DiscLevel& L) { L.settings.put_u8(lsd::portal_level, 0); }, nullptr, "portal level 0"},
        {"objects maximum", [](DiscLevel& L) { L.settings.put_u16(lsd::objects_max, 32768); }, nullptr,
         "Level settings LSD001: objects maximum 32768 \\(at most 32767\\)"},
        {"capacities", [](DiscLevel& L) { L.settings.put_u16(lsd::units_max, 60000); }, nullptr,
         "its capacities need [0-9]+ bytes, more than the [0-9]+ free"},
        {"invention placement class", nullptr,
         [](const Disc& d, DiscLevel&) {
             // Each kind takes 32 bytes with its placement class at offset 0x18, so kind 5's class
             // is byte 184. Class 7 is in use by kind 27, and 8 is refused.
             Bytes t = disc_invention_table();
             t[5 * 32 + 0x18] = 8;
             d.write("INVDET", t);
         },
         "INVDET: kind 5 has placement class 8"},
};

class LevelDeath : public testing::TestWithParam<Refusal> {};

TEST_P(LevelDeath, BadLevelFilesAreRefusedNamingTheFileAndField) {
    // In this style the child process runs the test again from the start up to the statement,
    // instead of going on from a copy of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Refusal& c = GetParam();
    // Order matters inside the statement: edit_level must come before LevelDisc writes the files,
    // and edit_disc after it, or its bytes would be overwritten. A refusal exits with code 0, so
    // only the message tells which check stopped the load. If level_setup returns, the test fails.
    EXPECT_EXIT(
        {
            ScopedPool pool(pool_session_size, pool_session_rows);
            DiscLevel L = small_level(3);
            if (c.edit_level) c.edit_level(L);
            LevelDisc disc(L);
            if (c.edit_disc) c.edit_disc(disc.disc(), L);
            use_players(3, {1, 1, 1, 0});
            level_setup();
        },
        testing::ExitedWithCode(0), c.message);
}

INSTANTIATE_TEST_SUITE_P(Files, LevelDeath, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                             // Test names may hold only letters, digits and underscores, so spaces
                             // become underscores and other characters are dropped: "player count
                             // 5" turns into player_count_5. Two cases must not have texts that
                             // end up the same, since names have to be unique.
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                                 else if (*p == ' ') name += '_';
                             return name;
                         });
