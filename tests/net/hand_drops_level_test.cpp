// What the hand puts down, on the disc's level made for it: its spawned
// critters, bonuses and spreaders, its mine pairs, craters and special
// tiles, and a carrier and launchers made in play, each taken and let go
// through the hand's orders as every machine runs them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>

#include "creatures/invention_use.h"
#include "driver/drive.h"
#include "network/cmd.h"
#include "network/cmd_exec.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_critter.h"
#include "tools/pogdata/disc_hand_drops.h"
#include "world/feature.h"
#include "world/feature_lay.h"
#include "world/map.h"
#include "world/spawn.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t me = 0;

// The tile of a cell; 0xFFFF off the map.
std::uint16_t tile(int cx, int cy) {
    // The code returned off the map lies outside the ranges and values that plain, water and
    // special_tile accept, so searches may step over the edge.
    if (cx < 0 || cy < 0 || cx >= map_width || cy >= map_height) return 0xFFFF;
    return map_cells[map_row_offsets[static_cast<std::size_t>(cy)] + static_cast<std::size_t>(cx)];
}
bool plain(int cx, int cy) {
    // The outermost ring of cells is refused as well, whatever its tiles are.
    if (cx < 1 || cy < 1 || cx >= map_width - 1 || cy >= map_height - 1) return false;
    const std::uint16_t t = tile(cx, cy);
    return t < 40 || (t >= 103 && t < 120);
}
bool water(int cx, int cy) { return tile(cx, cy) >= 340 && tile(cx, cy) < 360; }

int live(std::uint8_t type) {
    int n = 0;
    for (std::uint32_t i = 0; i < thing_capacity && thing_pool[i].x != level_free_marker; ++i)
        n += thing_pool[i].active && thing_pool[i].type == type;
    return n;
}

// Returns the first match in pool order, which need not be the nearest, and skips things already
// in a hand. The pointer is into the pool, so it may name another thing once this one has ended.
Thing* first_thing(const std::function<bool(const Thing&)>& ok) {
    for (std::uint32_t i = 0; i < thing_capacity && thing_pool[i].x != level_free_marker; ++i)
        if (thing_pool[i].active && !thing_pool[i].taken && ok(thing_pool[i])) return &thing_pool[i];
    return nullptr;
}

bool thing_near(int cx, int cy) {
    // Compares the cell of the thing's foot, 8 right of and 15 below its position, and takes a
    // distance of one cell on either axis as near.
    return first_thing([&](const Thing& t) { return std::abs((t.x + 8) / 16 - cx) <= 1 && std::abs((t.y + 15) / 16 - cy) <= 1; }) != nullptr;
}

// The cell nearest team 0's first pogglet that ok takes.
bool near_team(const std::function<bool(int, int)>& ok, int& fx, int& fy) {
    const UnitRecord& u = unit_arrays[me][0];
    const int cx = u.x / 16, cy = u.y / 16;
    // Searches in growing square rings, so distance is the larger of the two axis distances. A
    // cell 3 right and 3 down counts as 3 away. After ring 39 it gives up and leaves fx and fy as
    // they were.
    for (int r = 0; r < 40; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                // Cells inside the ring were tried with a smaller r, so only its edge is tested.
                if (std::max(std::abs(dx), std::abs(dy)) != r || !ok(cx + dx, cy + dy)) continue;
                fx = cx + dx;
                fy = cy + dy;
                return true;
            }
    return false;
}

// Open plain ground: the cell, its right neighbour and the cells around
// plain, no thing and no building on them.
bool open_ground(int cx, int cy) {
    // One column more on the right, because a mine's second half lies there and needs plain ground
    // around it too.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 2; ++dx)
            if (!plain(cx + dx, cy + dy)) return false;
    // The building is looked up at the cell's middle, and a negative result means there is none.
    return !thing_near(cx, cy) && map_building_at(static_cast<std::int16_t>(cx * 16 + 8),
                                                  static_cast<std::int16_t>(cy * 16 + 8)) < 0;
}

// Runs the order at once, past the turn queue. The table must have been filled, and the executor
// may change c.
void run(Command& c) { cmd_executors[c.kind](c); }

// Takes a thing with the hand and lets it go with its foot point in cell
// (cx, cy).
void carry(Thing& t, int cx, int cy) {
    Command c{};
    c.kind = 20;
    c.player = me;
    c.set_i16(8, t.x);
    c.set_i16(10, t.y);
    // The serial is read before the thing is taken, and the same order is used again for the
    // letting go, so both halves name one thing.
    c.set_u32(12, t.serial);
    c.set_u8(16, 1);
    run(c);
    // The position is the cell's corner. For cell 10 that is 160, and the foot at 168 across and
    // 175 down still falls in cell 10.
    c.set_i16(8, static_cast<std::int16_t>(cx * 16));
    c.set_i16(10, static_cast<std::int16_t>(cy * 16));
    c.set_u8(16, 2);
    run(c);
}

// Lifts the ground of cell (fx, fy), tile code kind, and lets it go on cell
// (cx, cy).
void carry_ground(std::uint16_t kind, int fx, int fy, int cx, int cy, std::uint8_t player = me) {
    Command c{};
    c.kind = 21;
    c.player = player;
    // Unlike the order for things, this one gives its places in cells and not in pixels.
    c.set_i16(8, static_cast<std::int16_t>(fx));
    c.set_i16(10, static_cast<std::int16_t>(fy));
    c.set_u32(12, 77);
    c.set_u16(16, kind);
    // Byte 18 tells the two halves apart: 1 lifts and 2 lets go. In the order for things the same
    // byte sits at 16.
    c.set_u8(18, 1);
    run(c);
    c.set_i16(8, static_cast<std::int16_t>(cx));
    c.set_i16(10, static_cast<std::int16_t>(cy));
    c.set_u8(18, 2);
    run(c);
}

// A loose special tile, in any of its looks.
bool special_tile(int cx, int cy) {
    const std::uint16_t t = tile(cx, cy);
    return t == 1199 || t == 1274 || t == 1275;
}

// Type 76 lies within the range but is left out.
bool critter(const Thing& t) { return t.type >= 73 && t.type <= 80 && t.type != 76; }

struct DropsLevel : ::testing::Test {
    void SetUp() override {
        drive_open((fs::path(POG_TEST_DATA_DIR) / "disc").c_str());
        // The level is given counting from zero, one below its disc number.
        drive_level_begin(disc_hand_drops_level_number - 1, 7);
        // The test calls the executors through the table itself, so they must be in place before
        // the first order.
        cmd_executors_install();
        // The spawners fill the level.
        for (int f = 0; f < 400; ++f) drive_frame();
    }
    void TearDown() override {
        // The level ends before the driver that runs it is closed.
        drive_level_end();
        drive_close();
    }
};

// The blocks share one level and build on each other: the carrier takes the crater laid just
// before, and later blocks use cells found earlier. No frame runs between them, so each result is
// what the order itself did, before any update could move the thing on.
TEST_F(DropsLevel, EachThingTheHandCarriesActsWhereItIsPutDown) {
    int wx = 0, wy = 0, gx = 0, gy = 0;
    // Water on both sides as well, so the cell is not at the edge of a shore.
    ASSERT_TRUE(near_team([](int x, int y) { return water(x, y) && water(x - 1, y) && water(x + 1, y); }, wx, wy));
    ASSERT_TRUE(near_team(open_ground, gx, gy));

    {
        SCOPED_TRACE("a critter into water: a splash, and its variant's spawn area starts there");
        Thing* c = first_thing(critter);
        ASSERT_NE(c, nullptr) << "no critter spawned";
        // Read before the drop, while the critter's own data is sure to be there.
        const std::uint8_t slot = thing_critter_variants[c->param & 1].water_spawn_slot;
        const int splashes = live(23);
        carry(*c, wx, wy);
        EXPECT_FALSE(c->active);
        EXPECT_EQ(live(23), splashes + 1);
        // Stops the test before a slot out of range could index spawn_bonus.
        ASSERT_LT(slot, 4);
        EXPECT_EQ(spawn_bonus[slot].run, 125);
        // The spawn area reaches from one cell before the splash to three after it. One corner is
        // checked on each axis.
        EXPECT_EQ(spawn_bonus[slot].x0, wx - 1);
        EXPECT_EQ(spawn_bonus[slot].y1, wy + 3);
    }
    {
        SCOPED_TRACE("a critter on plain ground walks off");
        Thing* c = first_thing(critter);
        ASSERT_NE(c, nullptr);
        carry(*c, gx, gy);
        EXPECT_TRUE(c->active);
        EXPECT_TRUE(c->type == 75 || c->type == 77) << int{c->type};
        EXPECT_EQ(c->altitude, 16);
    }
    {
        SCOPED_TRACE("a crater on plain ground is a crater there");
        int fx = 0, fy = 0;
        ASSERT_TRUE(near_team([](int x, int y) { return tile(x, y) == 1219; }, fx, fy));
        // Open ground is searched again because the critter let go in the last block now stands on
        // the old cell, which thing_near refuses.
        ASSERT_TRUE(near_team(open_ground, gx, gy));
        carry_ground(1219, fx, fy, gx, gy);
        // Lifting already changes the source cell, so the crater is moved and not copied.
        EXPECT_NE(tile(fx, fy), 1219);
        EXPECT_EQ(tile(gx, gy), 1219);
    }
    {
        SCOPED_TRACE("a crater dropped on a carrier brings its machine down");
        // Four cells right of and below the crater just laid.
        const std::int16_t mx = static_cast<std::int16_t>(gx * 16 + 64), my = static_cast<std::int16_t>(gy * 16 + 64);
        SpecialObject* machine = object_create_flying(mx, my, 1);
        ASSERT_NE(machine, nullptr);
        // State and altitude are set by hand, as no frames run here to let the machine climb.
        machine->state = object_state_flying;
        machine->altitude = object_cruise_altitude;
        const SpecialObject* carrier = object_find_at(static_cast<std::int16_t>(mx + 8), my, object_kind_carrier, nullptr);
        ASSERT_NE(carrier, nullptr) << "the level's graphics set gives flying machines a carrier";
        // Lifts the crater that the block before put at (gx, gy) and drops it on the cell under
        // the carrier's middle.
        carry_ground(1219, gx, gy, (carrier->x + 8) / 16, (carrier->y + 8) / 16);
        EXPECT_EQ(machine->state, object_state_falling);
        EXPECT_NE(tile(gx, gy), 1219);
    }
    {
        SCOPED_TRACE("a mine on plain ground with plain ground right of it is laid again there");
        Thing* m = first_thing([](const Thing& t) { return t.type == 45; });
        ASSERT_NE(m, nullptr) << "the level's mine pairs";
        ASSERT_TRUE(near_team(open_ground, gx, gy));
        // A mine that is laid again leaves the number of pairs as it was, so the count alone would
        // not show the move. The search for its exact position below does.
        const int pairs = live(45);
        carry(*m, gx, gy);
        EXPECT_EQ(live(45), pairs);
        EXPECT_EQ(live(46), pairs);
        EXPECT_NE(first_thing([&](const Thing& t) { return t.type == 45 && t.x == gx * 16 && t.y == gy * 16; }), nullptr);
    }
    {
        SCOPED_TRACE("a mine whose right neighbour is not plain ground only splashes");
        // Leaves out the mine laid in the block above by its column.
        Thing* m = first_thing([&](const Thing& t) { return t.type == 45 && t.x != gx * 16; });
        ASSERT_NE(m, nullptr);
        int sx = 0, sy = 0;
        ASSERT_TRUE(near_team([](int x, int y) { return water(x, y) && !plain(x + 1, y); }, sx, sy));
        const int pairs = live(45), splashes = live(23), puffs = live(31);
        carry(*m, sx, sy);
        EXPECT_EQ(live(45), pairs - 1);
        // Splashes and puffs are added up, so one effect of either sort is enough.
        EXPECT_EQ(live(23) + live(31), splashes + puffs + 1);
    }
    {
        SCOPED_TRACE("a special tile on plain ground becomes its animation");
        int fx = 0, fy = 0;
        ASSERT_TRUE(near_team(special_tile, fx, fy));
        ASSERT_TRUE(near_team(open_ground, gx, gy));
        const int shown = live(50);
        // The order names 1199 whichever of the three looks the cell shows at the moment.
        carry_ground(1199, fx, fy, gx, gy);
        EXPECT_EQ(live(50), shown + 1);
    }
    {
        SCOPED_TRACE("the other team's special tile into water: a splash and the second spawn area");
        int fx = -1, fy = -1;
        // Scans the whole map by rows. The tile near team 0 was lifted in the block before, so the
        // one found now is the other team's. The test on fx ends the outer loop, since the break
        // leaves only the inner one.
        for (int y = 0; y < map_height && fx < 0; ++y)
            for (int x = 0; x < map_width; ++x)
                if (special_tile(x, y)) {
                    fx = x;
                    fy = y;
                    break;
                }
        ASSERT_GE(fx, 0) << "the other team's special tile";
        const int splashes = live(23);
        // Sent as player 1, and it is slot 1 whose area starts.
        carry_ground(1199, fx, fy, wx, wy, 1);
        EXPECT_EQ(live(23), splashes + 1);
        EXPECT_EQ(spawn_bonus[1].run, 125);
        EXPECT_EQ(spawn_bonus[1].x0, wx - 1);
    }
    {
        SCOPED_TRACE("a spreading thing on plain ground starts spreading there");
        // Three types can start to spread, and once put down on plain ground each goes on as type
        // 68.
        Thing* s = first_thing([](const Thing& t) { return t.type >= 65 && t.type <= 67; });
        ASSERT_NE(s, nullptr) << "no spreader spawned";
        ASSERT_TRUE(near_team(open_ground, gx, gy));
        carry(*s, gx, gy);
        EXPECT_TRUE(s->active);
        EXPECT_EQ(s->type, 68);
    }
    {
        SCOPED_TRACE("the team's marker goes where it is put");
        Thing* t = first_thing([](const Thing& k) { return k.type == 57 && k.owner == me; });
        ASSERT_NE(t, nullptr);
        carry(*t, gx, gy);
        std::int16_t x = static_cast<std::int16_t>(gx * 16), y = static_cast<std::int16_t>(gy * 16);
        // The marker is kept within the limits of a view, so the expected position goes through
        // the same clamp. Near the map's edge it differs from the cell's corner.
        map_clamp_view(&x, &y);
        EXPECT_TRUE(t->active);
        EXPECT_EQ(t->x, x);
        EXPECT_EQ(t->y, y);
    }
    {
        SCOPED_TRACE("a thing dropped on a launcher with its target and on a linked teleporter uses them");
        // Laid as the inventions lay them, their targets given as the
        // players' orders give them.
        // A feature laid at an open cell (x, y) near the team by the invention's
        // effect, then linked by the players' order of the kind given to the
        // target that target(x, y) names; found by its type.
        auto lay_linked = [&](int effect, std::uint8_t kind, std::uint8_t type, int& x, int& y,
                              auto target, MapFeature*& laid) {
            // A failed ASSERT here leaves the lambda and not the test. laid then stays null, and
            // the caller's own ASSERT_NE stops the test.
            ASSERT_TRUE(near_team(open_ground, x, y));
            invention_use_x = static_cast<std::int16_t>(x * 16);
            invention_use_y = static_cast<std::int16_t>(y * 16);
            map_probe_x = invention_use_x;
            map_probe_y = invention_use_y;
            // The effects take no place as an argument, so both the use point and the probe must
            // be set to the cell first.
            ASSERT_TRUE(map_probe());
            feature_lay_effects[static_cast<std::size_t>(effect)](me);
            const auto [to_x, to_y] = target(x, y);
            Command link{};
            link.kind = kind;
            link.player = me;
            link.set_i16(8, static_cast<std::int16_t>(x));
            link.set_i16(10, static_cast<std::int16_t>(y));
            link.set_i16(12, static_cast<std::int16_t>(to_x));
            link.set_i16(14, static_cast<std::int16_t>(to_y));
            run(link);
            // Matches by type and column and keeps the last match. Without one, laid is not
            // touched.
            for (std::uint32_t i = 0; i < feature_capacity && feature_array[i].cell_x != level_free_marker; ++i)
                if (feature_array[i].type == type && feature_array[i].cell_x == x) laid = &feature_array[i];
        };
        int lx = 0, ly = 0;
        MapFeature* launcher = nullptr;
        // The launcher's target is a point in pixels, 300 to the right of the cell, so the cell is
        // multiplied by 16.
        lay_linked(38, 24, 20, lx, ly, [](int x, int y) { return std::pair{x * 16 + 300, y * 16}; }, launcher);
        ASSERT_NE(launcher, nullptr);
        // A linked cell of -1 would mean that the order gave the feature no target.
        ASSERT_NE(launcher->linked_cell_x, -1);
        // Copied before the drop, since the feature counts its uses down in place.
        const std::uint8_t uses = launcher->uses;
        Thing* b = first_thing(critter);
        ASSERT_NE(b, nullptr);
        carry(*b, lx, ly);
        EXPECT_FALSE(b->active);
        EXPECT_EQ(launcher->uses, uses - 1);

        int tx = 0, ty = 0;
        MapFeature* port = nullptr;
        // The teleporter's other end is given in cells, six to the right, where the launcher took
        // pixels.
        lay_linked(31, 23, 14, tx, ty, [](int x, int y) { return std::pair{x + 6, y}; }, port);
        ASSERT_NE(port, nullptr);
        ASSERT_NE(port->linked_cell_x, -1);
        const std::uint8_t port_uses = port->uses;
        // The critter used on the launcher is no longer active, so the search gives another one.
        Thing* k = first_thing(critter);
        ASSERT_NE(k, nullptr);
        carry(*k, tx, ty);
        EXPECT_FALSE(k->active);
        EXPECT_EQ(port->uses, port_uses - 1);
    }
}

}  // namespace
