// The shared invention use, as a peer's command reaches it: any sender, kind,
// point and serial over a small world of ground, water, buildings and
// pogglets. Nothing may touch memory outside the level's arrays, and a
// refused use leaves the world as it was.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "creatures/building.h"
#include "creatures/invention_use.h"
#include "creatures/lure.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "interface/control.h"
#include "things/object.h"
#include "things/thing.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/tick.h"
#include "world/weather.h"

namespace {

// The level is 24 by 16 cells of 16 pixels, so 384 by 256 pixels. Every unit and building placed
// below fits in it; the last building covers columns 16 to 18 and rows 9 to 11.
constexpr int W = 24, H = 16;

// Owns the arrays that the game's global pointers are aimed at. install() rewrites them for each
// input, so nothing a previous input did to these rows carries over. The unit, building, thing and
// object arrays hold one row more than the capacity announced for them, and that last row stays
// marked free.
struct World {
    std::vector<std::uint16_t> cells = std::vector<std::uint16_t>((H + map_slack_rows) * W);
    std::vector<std::int32_t> rows = std::vector<std::int32_t>(H + map_slack_rows);
    std::array<std::vector<UnitRecord>, 4> units;
    std::vector<Building> buildings = std::vector<Building>(5);
    std::vector<Thing> things = std::vector<Thing>(33);
    std::vector<SpecialObject> objects = std::vector<SpecialObject>(5);
    std::vector<LurePoint> lures = std::vector<LurePoint>(lure_point_rows);

    void install(const std::uint8_t* seed) {
        for (int y = 0; y < H + map_slack_rows; ++y) rows[static_cast<std::size_t>(y)] = y * W;
        // Seed byte i % 8 supplies the bit at position i % 7, which picks one of two cell codes.
        // With a first seed byte of 1, cell 0 gets 340, while cell 8 looks at bit 1 of the same
        // byte and gets 5. The slack rows below the map stay zero.
        for (int i = 0; i < W * H; ++i) cells[static_cast<std::size_t>(i)] = (seed[i % 8] >> (i % 7)) & 1 ? 340 : 5;
        map_cells = cells.data();
        map_row_offsets = rows.data();
        map_width = W;
        map_height = H;
        map_width_px = W * 16;
        map_height_px = H * 16;
        map_cell_count = W * H;
        level_player_count = 2;
        unit_capacity = 8;
        for (std::size_t t = 0; t < 4; ++t) {
            // All four teams get rows although only two players exist; teams 2 and 3 keep nothing
            // but free rows.
            units[t].assign(9, UnitRecord{});
            for (UnitRecord& u : units[t]) u.x = level_free_marker;
            unit_arrays[t] = units[t].data();
        }
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < 4; ++i) {
                UnitRecord& u = units[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
                u = UnitRecord{};
                // The positions run from (40, 30) for the first unit of team 0 to (240, 78) for
                // the last of team 1.
                u.x = static_cast<std::int16_t>(40 + 64 * i + t * 8);
                u.y = static_cast<std::int16_t>(30 + 48 * t);
                u.team = static_cast<std::uint8_t>(t);
                u.class_byte = static_cast<std::uint8_t>(0x40 | (i & 3));
                u.state = static_cast<std::uint8_t>(i & 3);
                u.altitude = 16;
                u.health = 10;
                u.causer = 4;
                // Serials are 0 to 3 for team 0 and 10 to 13 for team 1. The commands draw theirs
                // from 0 to 23, so they cover these and also numbers that no unit carries.
                u.serial = static_cast<std::uint16_t>(10 * t + i);
                // 32 equals thing_capacity below, so the link points at the spare free row and not
                // at one of the usable things.
                u.link = 32;
            }
        for (Building& b : buildings) b = Building{}, b.cell_x = level_free_marker;
        for (int i = 0; i < 3; ++i) {
            Building& b = buildings[static_cast<std::size_t>(i)];
            b.cell_x = static_cast<std::int16_t>(2 + 7 * i);
            b.cell_y = 9;
            b.width = b.height = 3;
            // The first two buildings belong to the two players; the third has owner 4, which is
            // no player's number here.
            b.owner = static_cast<std::uint8_t>(i == 2 ? 4 : i);
            b.state = i == 2 ? 1 : 0;
            b.type = static_cast<std::uint8_t>(i == 0 ? 8 : 6);
            b.inside = {3, 2, 1, 4};
            b.total = 10;
            b.output_period = 4;
        }
        building_array = buildings.data();
        level_building_capacity = 4;
        for (Thing& t : things) t = Thing{}, t.x = level_free_marker;
        thing_pool = things.data();
        thing_capacity = 32;
        for (SpecialObject& o : objects) o = SpecialObject{}, o.x = level_free_marker;
        object_pool = objects.data();
        object_max = 4;
        for (LurePoint& l : lures) l = LurePoint{}, l.x = level_free_marker;
        lure_points = lures.data();
        level_team_lure_things.fill(-1);
        control_local_player = 0;
        control_cur_player = 0;
        control_current = &control_table[0];
        for (int k = 0; k < invention_kind_count; ++k) {
            Invention& d = invention_defs[static_cast<std::size_t>(k)];
            d = Invention{};
            // Class 8 needs its own case, as a remainder by 8 stops at 7. For kind 3, a seed byte
            // of 17 gives 17 % 9 = 8 and so class 8, while 10 gives (3 + 10) % 8 = 5.
            d.placement_class = static_cast<std::uint8_t>(seed[k % 8] % 9 == 8 ? 8 : (k + seed[k % 8]) % 8);
            d.footprint_cols_m1 = static_cast<std::uint8_t>(seed[(k + 1) % 8] & 3);
            d.footprint_rows_m1 = static_cast<std::uint8_t>(seed[(k + 2) % 8] & 3);
            d.initial_stock = 3;
            level_settings.bytes[lsd::invention_enabled + static_cast<std::size_t>(k)] = 1;
        }
        invention_reset_all();
        weather_countdown = -1;
        level_graphics_set = static_cast<std::uint8_t>(seed[0] % 5 + 1);
        game_alt_mode = 0;
        // Seeding from the input makes the random numbers the same each time that input is
        // replayed.
        sim_srand(seed[1]);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // install() reads eight seed bytes, so a shorter input would be read past its end.
    if (size < 8) return 0;
    // Static because the globals keep pointing into it after the function returns.
    static World world;
    world.install(data);
    // Each command takes seven bytes and acts on the world the earlier ones left. An input of 22
    // bytes holds two, at 8 and 15; a shorter tail is ignored.
    for (std::size_t i = 8; i + 7 <= size; i += 7) {
        const std::uint8_t sender = data[i] % 6;
        const std::uint8_t kind = data[i + 1];
        // The two bytes cover the full signed range, so points left of, above and far beyond the
        // map all occur.
        const auto x = static_cast<std::int16_t>(data[i + 2] | data[i + 3] << 8);
        const auto y = static_cast<std::int16_t>(data[i + 4] | data[i + 5] << 8);
        const std::uint16_t serial = data[i + 6] % 24;
        // Collects the reasons for refusal that can be told from the arguments alone. When none
        // applies, the use may succeed or not, and neither its result nor the hash is checked.
        const bool bad = kind > 50 || sender >= level_player_count || x < 0 || y < 0 || x >= map_width_px ||
                         y >= map_height_px;
        // The hash is only compared for a bad command, so the others skip the cost of it.
        const std::uint64_t before = bad ? world_hash() : 0;
        const int done = invention_use(sender, kind, x, y, serial);
        if (bad && (done || world_hash() != before)) std::abort();
    }
    return 0;
}
