/*
 * Checks the draw list from gathering through sorting to the shadows and sprites it puts on a
 * small screen. The fixture points the global unit, thing and object arrays, the list and the
 * blitter at buffers of its own; a test then places records, calls gather and looks at the entries
 * or at the screen's pixels. The sorting tests skip gathering and write entries straight through
 * the list's write pointer. As all of this is global state, SetUp has to rebuild it before each
 * case and TearDown has to let go of the buffers.
 */
#include "platform/drawlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "creatures/unit.h"
#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/gfx.h"
#include "support/test_pixels.h"
#include "things/object.h"
#include "things/thing.h"
#include "world/frame.h"
#include "world/level.h"

namespace {

// Not zero, so that map and screen positions differ: a sprite at map x 110 is drawn from screen x
// 10.
constexpr int view_x = 100, view_y = 100;

struct DrawListTest : ::testing::Test {
    // Saved when the fixture is constructed, not in SetUp, because some tests call SetUp again for
    // each case and would then save the test's own values over the real ones.
    PlayerControl saved_row = control_table[0];
    std::int8_t saved_local = control_local_player;
    std::vector<DrawEntry> entries = std::vector<DrawEntry>(64);
    std::vector<UnitRecord> units[4];
    std::vector<Thing> things;
    std::vector<SpecialObject> objects;
    Pixels screen{320, 200};
    // 3520 rows hold 220 frames of 16 rows, numbered 0 to 219; the sheet below holds 40 frames of
    // 32 rows.
    Pixels sheet16{16, 3520, 3};   // every pixel colour 3
    Pixels sheet32{32, 1280, 20};

    void SetUp() override {
        control_current = &control_table[0];
        control_table[0] = {};
        control_table[0].view_x = view_x;
        control_table[0].view_y = view_y;
        control_local_player = 0;
        // Needed when SetUp is called again: shading left by an earlier case would be counted in
        // the next one.
        std::fill(screen.bytes.begin(), screen.bytes.end(), 0);
        gfx_blit = {};
        gfx_blit.destination = &screen.image;
        gfx_blit.clip_right = 320;
        gfx_blit.clip_bottom = 200;
        gfx_lock_per_blit = 0;
        view_double = 0;
        opt_shadows = 1;
        drawlist_base = entries.data();
        drawlist_capacity = static_cast<std::uint32_t>(entries.size());
        // Comes after the base is set, because it rewinds the write pointer to the start of the
        // list.
        drawlist_reset();
        unit_capacity = 8;
        // One record more than the capacity, so that an end marker remains even when all 8 slots
        // are filled. The data pointers are taken only after the assignment, which may move the
        // storage.
        for (auto& team : units) team.assign(unit_capacity + 1, end_unit());
        for (int t = 0; t < 4; ++t) unit_arrays[t] = units[t].data();
        things.assign(9, end_thing());
        thing_pool = things.data();
        thing_capacity = 8;
        objects.assign(9, end_object());
        object_pool = objects.data();
        object_max = 8;
    }
    void TearDown() override {
        control_table[0] = saved_row;
        control_local_player = saved_local;
        // The vectors die with the fixture, so no global may go on pointing into them.
        for (auto& a : unit_arrays) a = nullptr;
        thing_pool = nullptr;
        object_pool = nullptr;
        drawlist_base = drawlist_write = nullptr;
        drawlist_count = 0;
        drawlist_capacity = 0;
        gfx_blit = {};
    }
    // The marker in x ends an array. Tests therefore fill the slots from 0 upwards without gaps.
    static UnitRecord end_unit() {
        UnitRecord u{};
        u.x = level_free_marker;
        return u;
    }
    static Thing end_thing() {
        Thing t{};
        t.x = level_free_marker;
        return t;
    }
    static SpecialObject end_object() {
        SpecialObject o{};
        o.x = level_free_marker;
        return o;
    }
    // Overwrites slot i and returns it by reference, so a test can change single fields before it
    // gathers. The altitude given here ends up as the entry's depth.
    UnitRecord& unit(int team, int i, int x, int y) {
        UnitRecord& u = units[team][i];
        u = {};
        u.x = static_cast<std::int16_t>(x);
        u.y = static_cast<std::int16_t>(y);
        u.team = static_cast<std::uint8_t>(team);
        u.altitude = 16;
        u.link = 0;
        return u;
    }
    Thing& thing(int i, int x, int y) {
        Thing& t = things[i];
        t = {};
        t.active = 1;
        t.x = static_cast<std::int16_t>(x);
        t.y = static_cast<std::int16_t>(y);
        // Owner 4 is none of the teams 0 to 3. A test that wants a team-coloured thing has to set
        // the owner itself.
        t.owner = 4;
        return t;
    }
    SpecialObject& object(int i, int x, int y) {
        SpecialObject& o = objects[i];
        o = {};
        o.active = 1;
        o.x = static_cast<std::int16_t>(x);
        o.y = static_cast<std::int16_t>(y);
        return o;
    }
    // Starts from an empty list and does not sort, so entries stand in gathering order: units by
    // team, then objects, then things. Tests that index the entries rely on this.
    void gather() {
        drawlist_reset();
        for (int t = 0; t < 4; ++t) drawlist_add_units(t, &sheet16.image);
        drawlist_add_objects(&sheet32.image);
        drawlist_add_things(&sheet16.image);
    }
};

}  // namespace

TEST_F(DrawListTest, MarginsRoundTheView) {
    struct Case {
        int x, y;
        bool listed;
    };
    // Creatures and things: 16 pixels of margin left and above; up to the clip
    // right and bottom (inclusive) on the other sides. Special objects: 32.
    const Case small[] = {{view_x - 16, view_y, true},  {view_x - 17, view_y, false},
                          {view_x, view_y - 16, true},  {view_x, view_y - 17, false},
                          {view_x + 320, view_y, true}, {view_x + 321, view_y, false},
                          {view_x, view_y + 200, true}, {view_x, view_y + 201, false}};
    // The limit is inclusive: an object 32 wide at x 68 covers 68 to 99 and so ends just left of
    // the view at 100, yet it is listed; at 67 it is not.
    const Case big[] = {{view_x - 32, view_y, true},  {view_x - 33, view_y, false},
                        {view_x, view_y - 32, true},  {view_x, view_y - 33, false},
                        {view_x + 320, view_y, true}, {view_x + 321, view_y, false}};
    for (const Case& c : small) {
        // Clears the list and the slots of the case before.
        SetUp();
        unit(1, 0, c.x, c.y);
        thing(0, c.x, c.y);
        gather();
        // A unit and a thing share the position, so a count of 1 would show that their margins
        // differ.
        EXPECT_EQ(drawlist_count, c.listed ? 2 : 0) << c.x << "," << c.y;
    }
    for (const Case& c : big) {
        SetUp();
        object(0, c.x, c.y);
        gather();
        EXPECT_EQ(drawlist_count, c.listed ? 1 : 0) << c.x << "," << c.y;
    }
}

TEST_F(DrawListTest, EntriesCarryWhatTheRendererNeeds) {
    // The local player's creatures are coloured by class, the others' by team.
    UnitRecord& mine = unit(0, 0, 110, 120);
    mine.class_byte = 0x42;
    mine.facing = 2;
    mine.frame = 3;
    mine.serial = 77;
    mine.altitude = 24;
    unit(0, 1, 150, 120).link = unit_pickup_pending;  // held by a hand: not drawn
    UnitRecord& theirs = unit(3, 0, 130, 120);
    // Class 1 must leave no trace: the kind expected below is team 3 + 4 = 7.
    theirs.class_byte = 0x41;
    Thing& marker = thing(0, 140, 130);
    // With this type the owner decides the kind, 2 + 4 = 6. The next thing, of type 3 and with
    // owner 4, gets 13.
    marker.type = 57;
    marker.owner = 2;
    marker.frame = 5;
    thing(1, 140, 130).type = 3;
    thing(2, 140, 130).active = 0;  // dead: not drawn
#if !POG_EDITION_SOLO
    thing(3, 140, 130).taken = 1;   // held: not drawn
#endif
    SpecialObject& obj = object(0, 160, 110);
    obj.frame = 4;
    obj.altitude = 40;
    object(1, 160, 110).active = 0;
    gather();
    // Two units, one object and two things remain; the held and inactive records leave no entry.
    ASSERT_EQ(drawlist_count, 5);
    const DrawEntry& a = entries[0];
    EXPECT_EQ(a.kind, 2);
    // Each facing takes 320 rows, which is 20 frames of 16, so facing 2 and frame 3 start at row
    // 640 + 48 = 688.
    EXPECT_EQ(a.source_row, 2 * 320 + 3 * 16);
    EXPECT_EQ(a.tie_break, 77);
    EXPECT_EQ(a.depth, 24);
    EXPECT_EQ(a.width, 16);
    EXPECT_EQ(a.image, &sheet16.image);
    EXPECT_EQ(entries[1].kind, 3 + 4);
    // Objects before things, as the frame renderer gathers them.
    EXPECT_EQ(entries[2].kind, 12);
    EXPECT_EQ(entries[2].source_row, 4 * 32);
    EXPECT_EQ(entries[2].width, 32);
    EXPECT_EQ(entries[2].image, &sheet32.image);
    EXPECT_EQ(entries[3].kind, 2 + 4);
    EXPECT_EQ(entries[3].source_row, 5 * 16);
    // Things give 0 where units give their serial, so at equal lower edge and x a thing sorts
    // ahead of a unit with a serial above 0.
    EXPECT_EQ(entries[3].tie_break, 0);
    EXPECT_EQ(entries[4].kind, 13);
}

TEST_F(DrawListTest, OrderByLowerEdgeThenXThenTieBreak) {
    struct Entry {
        int x, y, size, depth, tie;
    };
    // Expected drawing order as listed; given to the list shuffled.
    const Entry order[] = {
        {50, 10, 16, 0, 0},    // lower edge 26
        {10, 20, 16, 0, 0},    // 36, leftmost
        {30, 20, 16, 0, 5},    // 36, then by x ...
        {30, 20, 16, 0, 9},    // ... then by tie-break
        {0, 0, 32, 16, 0},     // 0 + 32 + 16 = 48: flying higher draws later
        {5, 40, 16, -8, 0},    // 40 + 16 + |-8| = 64
        {-20, 60, 16, 0, 0},   // 76: x compared unsigned, so negative x sorts last ...
        {300, 60, 16, 0, 0},
    };
    const int shuffle[] = {5, 2, 7, 0, 3, 6, 1, 4};
    drawlist_reset();
    for (int i : shuffle) {
        // Entries are written by hand here, so the count has to be raised along with the pointer.
        DrawEntry& e = *drawlist_write++;
        const Entry& s = order[i];
        e = DrawEntry{&sheet16.image, 0, static_cast<std::int16_t>(s.x), static_cast<std::int16_t>(s.y),
                      static_cast<std::uint16_t>(s.tie), static_cast<std::uint8_t>(s.size),
                      static_cast<std::uint8_t>(s.size), static_cast<std::int8_t>(s.depth), 12};
        ++drawlist_count;
    }
    drawlist_sort();
    // ... after every non-negative x with the same key.
    const int expect[] = {0, 1, 2, 3, 4, 5, 7, 6};
    for (int k = 0; k < 8; ++k) {
        // No two of the entries share both x and tie-break, so these two fields are enough to tell
        // them apart.
        EXPECT_EQ(entries[k].x, order[expect[k]].x) << k;
        EXPECT_EQ(entries[k].tie_break, order[expect[k]].tie) << k;
    }
}

TEST_F(DrawListTest, SortAgreesWithTheFrameRenderersOrder) {
    std::uint32_t seed = 99;
    auto next = [&seed](int n) {
        // A fixed seed and wrapping unsigned arithmetic give the same entries on every run. The
        // upper bits are used because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    drawlist_reset();
    for (int i = 0; i < 64; ++i) {
        DrawEntry& e = *drawlist_write++;
        // Few distinct values, so that keys and x collide often; y and depth
        // reach the 16-bit wrap of the key.
        const int size = next(2) ? 16 : 32;
        // Braces evaluate their items from left to right, so the calls to next happen in the same
        // order with every compiler; parentheses would not promise that.
        e = DrawEntry{&sheet16.image, 0, static_cast<std::int16_t>(next(4) * 30 - 40),
                      static_cast<std::int16_t>(next(3) ? next(5) * 8 : 32760 - next(3)),
                      static_cast<std::uint16_t>(next(3)), static_cast<std::uint8_t>(size),
                      static_cast<std::uint8_t>(size), static_cast<std::int8_t>(next(5) * 20 - 40), 12};
        ++drawlist_count;
    }
    drawlist_sort();
    // Neighbours may compare equal, since with so few distinct values full duplicates can occur.
    for (int i = 1; i < 64; ++i) EXPECT_LE(game_drawlist_compare(entries[i - 1], entries[i]), 0) << i;
}

TEST_F(DrawListTest, ShadowsOnlyForEntriesOffTheGround) {
    struct Case {
        int depth;
        std::uint8_t shadows_on;
        bool shaded;
    };
    // The threshold is a depth of 16. A negative depth casts no shadow, although sorting goes by
    // its absolute value.
    const Case cases[] = {{20, 1, true}, {16, 1, true}, {15, 1, false}, {-20, 1, false}, {40, 0, false}};
    for (const Case& c : cases) {
        SetUp();
        // Has to follow SetUp, which turns shadows on.
        opt_shadows = c.shadows_on;
        Thing& t = thing(0, view_x + 100, view_y + 60);
        t.altitude = static_cast<std::int8_t>(c.depth);
        gather();
        ASSERT_EQ(drawlist_count, 1);
        drawlist_render_shadows();
        int shaded = 0;
        // A shadow sets the top bit of the pixels it covers. The screen starts at 0, so every such
        // pixel comes from this one sprite.
        for (std::uint8_t p : screen.bytes) shaded += (p & 0x80) != 0;
        EXPECT_EQ(shaded > 0, c.shaded) << c.depth << " shadows " << int(c.shadows_on);
        if (!c.shaded) continue;
        // Half the height, sheared right, starting a width to the left.
        EXPECT_EQ(shaded, 8 * 16);
        // For depth 20 the top row is 60 + 4 + 20 - 16 = 68, so a higher thing throws its shadow
        // further down.
        const int top = 60 + 4 + c.depth - 16;
        EXPECT_NE(screen.at(100 - 16, top) & 0x80, 0);
        EXPECT_EQ(screen.at(100 - 17, top) & 0x80, 0);
        // The shear is two pixels a row: the last of the 8 rows is shifted by 14 and ends at x 84
        // + 14 + 15 = 113.
        EXPECT_NE(screen.at(100 - 16 + 14 + 15, top + 7) & 0x80, 0);
    }
}

TEST_F(DrawListTest, RenderColoursByKindAndSkipsFramesOutsideTheSheet) {
    UnitRecord& mine = unit(0, 0, view_x + 10, view_y + 10);
    mine.class_byte = 0x42;  // class 2: sprite colour 3 + 2 x 2
    unit(2, 0, view_x + 40, view_y + 10);  // team 2: 3 + 2 x 2 as well, so team 1 below
    unit(1, 0, view_x + 70, view_y + 10);  // team 1: 3 + 2 x 1
    object(0, view_x + 100, view_y + 10);  // plain masked: 20
    UnitRecord& lost = unit(3, 0, view_x + 130, view_y + 10);
    lost.facing = 200;  // its frame lies far past the team sheet
    Thing& past = thing(0, view_x + 160, view_y + 10);
    past.frame = 220;   // rows 3520..3535: just past the sheet
    gather();
    // All six are listed, the two with frames past the sheet as well: it is the rendering that
    // leaves those out, not the gathering.
    ASSERT_EQ(drawlist_count, 6);
    drawlist_render();
    EXPECT_EQ(screen.at(15, 15), 3 + 4);
    EXPECT_EQ(screen.at(45, 15), 3 + 4);
    EXPECT_EQ(screen.at(75, 15), 3 + 2);
    EXPECT_EQ(screen.at(110, 20), 20);
    // The object covers x 100 to 131, so this point lies clear of it and a 0 shows that nothing
    // was drawn for the lost unit.
    EXPECT_EQ(screen.at(135, 15), 0);
    EXPECT_EQ(screen.at(165, 15), 0);
}

TEST_F(DrawListTest, AFullListTakesNoMore) {
    // Set after SetUp, and gather's reset must leave it alone. The buffer itself has 64 entries,
    // so only this limit can stop the list at three of the six visible units.
    drawlist_capacity = 3;
    for (int i = 0; i < 6; ++i) unit(1, i, view_x + 10 * i, view_y);
    gather();
    EXPECT_EQ(drawlist_count, 3);
    // The pointer has to stop together with the count; if it ran on, later writes would land
    // beyond the capacity.
    EXPECT_EQ(drawlist_write, entries.data() + 3);
}
