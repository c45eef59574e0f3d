/*
 * Checks how a cell finds a record in an array of map features, how that array closes up on
 * deletion, when a unit's foot sets off the lookup, and where a building may stand. Input and
 * answer travel through globals: a test fills feature_array and feature_capacity, names a cell in
 * feature_probe or a unit in unit_current, calls the function and reads feature_current or the
 * probe back. The array ends at the first record whose cell_x is level_free_marker or at its
 * capacity, and it owns one spare record past the capacity for that marker. The globals point into
 * local vectors, so they have to be cleared before those vectors go.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "interface/hand.h"
#include "support/issue_world.h"
#include "things/object.h"
#include "world/feature.h"

namespace {

// A feature array of capacity 4 with the given records before the marker.
class Features {
public:
    // Five records back a capacity of four, so a full array still has a place for its marker. The
    // list may hold at most five entries, since nothing checks it against the storage. Building a
    // second Features while the first lives moves the globals to the newer one.
    explicit Features(std::vector<MapFeature> list) : records_(5) {
        // Every record starts as a marker, so whichever one follows the copied list ends the
        // array.
        for (MapFeature& f : records_) f = MapFeature{level_free_marker, 0, 0, 0, 0, 0, -1, 4, -1, -1};
        for (std::size_t i = 0; i < list.size(); ++i) records_[i] = list[i];
        feature_array = records_.data();
        feature_capacity = 4;
        feature_current = nullptr;
    }
    // The globals point into records_, which is freed after this body, so they are cleared here.
    ~Features() {
        feature_array = nullptr;
        feature_capacity = 0;
        feature_current = nullptr;
    }
    MapFeature& operator[](std::size_t i) { return records_[i]; }

private:
    std::vector<MapFeature> records_;
};

// The two extents count cells beyond the first, so 0 means one cell: feature(2, 3, 1, 0, 5) covers
// (2, 3) and (3, 3).
MapFeature feature(std::int16_t x, std::int16_t y, std::uint8_t w, std::uint8_t h, std::uint8_t type) {
    return MapFeature{x, y, w, h, type, 1, -1, 4, -1, -1};
}

TEST(MapTouchFeature, FeatureTilesReachTheFeatureWithTheFootCellAndSubCell) {
    struct Case {
        std::uint16_t tile;
        bool touched;
    };
    // Codes at both ends of 180 to 339 reach the feature and their outer neighbours 179 and 340 do
    // not. Codes 232, 233, 252 and 253 lie inside the range and are still left out.
    const Case cases[] = {{180, true},  {205, true},  {339, true},  {179, false}, {340, false},
                          {232, false}, {233, false}, {252, false}, {253, false}, {0, false}};
    // The lookup can return a record or null but not this address, so finding it unchanged proves
    // that the lookup was not run at all.
    MapFeature sentinel{};
    for (const Case& c : cases) {
        IssueWorld world(8, 8);
        Features features({feature(2, 3, 1, 0, 5)});  // type 5: units never set it off
        world.map.at(3, 3) = c.tile;
        // The foot is 8 right of and 15 below the unit's position: (41, 39) gives (49, 54), which
        // is cell (3, 3) with 1 and 6 left over.
        UnitRecord& u = world.add_unit(0, 3 * 16 + 1 - 8, 3 * 16 + 6 - 15, 0);  // foot at sub-cell (1, 6)
        unit_current = &u;
        feature_current = &sentinel;
        feature_probe = FeatureProbe{};
        // Starts at 1 so that the expected result of 0 cannot be a left-over flag handed back.
        feature_probe.effect_happened = 1;
        EXPECT_EQ(map_unit_touch_feature(1), 0) << c.tile;
        if (!c.touched) {
            EXPECT_EQ(feature_current, &sentinel) << c.tile;
            continue;
        }
        EXPECT_EQ(feature_current, &features[0]) << c.tile;
        EXPECT_EQ(feature_probe.cell_x, 3);
        EXPECT_EQ(feature_probe.cell_y, 3);
        EXPECT_EQ(feature_probe.sub_x, 1);
        EXPECT_EQ(feature_probe.sub_y, 6);
        EXPECT_EQ(feature_probe.tile, c.tile);
        EXPECT_EQ(feature_probe.skip_position_test, 1);
        EXPECT_EQ(feature_probe.player, 0);
    }
    // The loop's Features are gone and feature_array is null by now. The foot at x 208 lies past
    // the map's 128 pixels, so the call has to stop at the map test.
    IssueWorld world(8, 8);
    UnitRecord& off = world.add_unit(1, 200, 3, 0);
    unit_current = &off;
    EXPECT_EQ(map_unit_touch_feature(0), 0) << "a foot off the map touches nothing";
}

TEST(FeatureLookup, InclusiveEdgesEarlierRecordsWinAndTheMarkerEndsTheSearch) {
    // The first record covers columns and rows 2 to 3, and the second lies wholly inside it at (3,
    // 3). Finding index 0 there shows that the lower record wins.
    Features features({feature(2, 2, 1, 1, 3), feature(3, 3, 0, 0, 6), feature(6, 6, 0, 0, 1)});
    features[2].cell_x = level_free_marker;  // the array ends before the third
    struct Case {
        std::int16_t x, y;
        int index;  // -1 none
    };
    const Case cases[] = {{2, 2, 0}, {3, 3, 0}, {4, 3, -1}, {3, 4, -1}, {1, 2, -1}, {6, 6, -1}};
    for (const Case& c : cases) {
        feature_probe.cell_x = c.x;
        feature_probe.cell_y = c.y;
        feature_find_at();
        EXPECT_EQ(feature_current, c.index < 0 ? nullptr : &features[static_cast<std::size_t>(c.index)])
            << c.x << "," << c.y;
    }
}

// The lookup, record by record as it reads: the first record that ends the
// array gives none, the first whose rectangle holds the cell is the one.
const MapFeature* feature_at_one_by_one(const std::vector<MapFeature>& records, int capacity, int cx, int cy) {
    // The capacity bounds the loop as well as the marker: in a full array the marker stands at
    // records[capacity], which this search does not read.
    for (int i = 0; i < capacity; ++i) {
        const MapFeature& f = records[static_cast<std::size_t>(i)];
        if (f.cell_x == level_free_marker) return nullptr;
        if (f.cell_x <= cx && cx <= f.cell_x + f.w && f.cell_y <= cy && cy <= f.cell_y + f.h) return &f;
    }
    return nullptr;
}

TEST(FeatureLookup, FindsWhatTheRecordByRecordSearchFinds) {
    std::uint32_t seed = 11;
    // A fixed seed keeps a failure repeatable. The result is 0 to n - 1, taken from the upper bits
    // of the state.
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    int found = 0, none = 0;
    // Capacities on and off a multiple of four; arrays empty, part full and
    // full (the marker in the spare record); rectangles that overlap.
    for (const int capacity : {1, 3, 4, 7, 64, 65}) {
        for (int round = 0; round < 40; ++round) {
            std::vector<MapFeature> records(static_cast<std::size_t>(capacity) + 1);
            // Every fifth round fills the array to its capacity, so the search has to end by
            // count; the other rounds end at a marker placed anywhere from the first record to the
            // spare one.
            const int used = round % 5 == 0 ? capacity : next(capacity + 1);
            // Past the marker the records are left-overs a search must not reach.
            for (int i = 0; i <= capacity; ++i)
                records[static_cast<std::size_t>(i)] =
                    i != used && (i < used || next(2) == 0) ? feature(static_cast<std::int16_t>(next(20)), static_cast<std::int16_t>(next(20)),
                                       static_cast<std::uint8_t>(next(3)), static_cast<std::uint8_t>(next(3)),
                                       static_cast<std::uint8_t>(next(21)))
                             : MapFeature{level_free_marker, static_cast<std::int16_t>(next(20)), 2, 2, 0, 0, -1, 4, -1, -1};
            feature_array = records.data();
            feature_capacity = static_cast<std::uint16_t>(capacity);
            // Corners reach 19 and extents 2, so the last covered cell can be 21. Running from -1
            // to 22 adds a ring that no rectangle touches.
            for (int cy = -1; cy <= 22; ++cy)
                for (int cx = -1; cx <= 22; ++cx) {
                    feature_probe.cell_x = static_cast<std::int16_t>(cx);
                    feature_probe.cell_y = static_cast<std::int16_t>(cy);
                    feature_current = nullptr;
                    feature_find_at();
                    const MapFeature* want = feature_at_one_by_one(records, capacity, cx, cy);
                    ASSERT_EQ(feature_current, want) << "capacity " << capacity << " round " << round << " cell " << cx << "," << cy;
                    ++(want ? found : none);
                }
        }
    }
    // The records vector died with its round, so feature_array dangles until it is cleared here.
    feature_array = nullptr;
    feature_capacity = 0;
    feature_current = nullptr;
    // Of the 138240 lookups (6 capacities, 40 rounds, 576 cells) a good share must hit and a good
    // share must miss; otherwise the comparison would prove little.
    EXPECT_GT(found, 10000);
    EXPECT_GT(none, 10000);
}

TEST(FeatureLookup, DeletingMovesTheFollowingRecordsAndTheMarkerDown) {
    Features features({feature(1, 1, 0, 0, 0), feature(2, 2, 0, 0, 1), feature(3, 3, 0, 0, 2)});
    feature_current = &features[1];
    feature_delete_current();
    EXPECT_EQ(features[0].type, 0);
    EXPECT_EQ(features[1].type, 2);
    EXPECT_EQ(features[2].cell_x, level_free_marker);
    feature_current = &features[1];
    feature_delete_current();
    EXPECT_EQ(features[1].cell_x, level_free_marker) << "the last one: the marker one place earlier";

    Features full({feature(1, 1, 0, 0, 0), feature(2, 2, 0, 0, 1), feature(3, 3, 0, 0, 2), feature(4, 4, 0, 0, 3)});
    // Deleting record 3 pulls this spare record into its place. No marker exists to be pulled
    // along, so the deletion has to write one into the spare record itself.
    full[4] = feature(5, 5, 0, 0, 4);  // no marker at all in the spare record
    feature_current = &full[3];
    feature_delete_current();
    EXPECT_EQ(full[3].type, 4);
    EXPECT_EQ(full[4].cell_x, level_free_marker) << "the array stays ended inside its records";
}

TEST(FeatureEnter, AUnitHeldInTheHandTouchesNothing) {
    IssueWorld world(8, 8);
    Features features({feature(3, 3, 0, 0, 0)});
    // The last argument is the id that hand_held is matched against below. The foot lands at (52,
    // 52), inside the feature's cell (3, 3).
    UnitRecord& u = world.add_unit(1, 3 * 16 - 8 + 4, 3 * 16 - 15 + 4, 0, 0x1234);
    u.state = 6;
    unit_current = &u;
    hand_held[0] = HandHeld{hand_kind_creature, 0x1234};
    feature_probe = FeatureProbe{};
    feature_probe.cell_x = 3;
    feature_probe.cell_y = 3;
    // 9 is no team, so it survives unless a touch runs and writes the unit's team, 1.
    feature_probe.player = 9;
    feature_enter(0);
    EXPECT_EQ(feature_probe.player, 9) << "held: no touch";
    u.state = 0;
    feature_enter(0);
    EXPECT_EQ(feature_probe.player, POG_EDITION_SOLO ? 9 : 1)
        << "held in another state: the network edition touches, the single-player one does not";
    // The call above may have written 1 already, so the tell-tale value is set again.
    feature_probe.player = 9;
    hand_held[0] = HandHeld{hand_kind_creature, 0x1235};
    feature_enter(0);
    EXPECT_EQ(feature_probe.player, 1) << "another unit in the hand: the touch is for the unit's team";
    EXPECT_EQ(feature_probe.effect_happened, 0);
    hand_held[0] = HandHeld{};
}

TEST(BuildingSite, PlainGroundAwayFromTheEdgesAndNoGroundMoverOnIt) {
    struct Case {
        std::int16_t px, py;
        int water_x, water_y;  // a water cell, -1 none
        std::uint8_t ok;
        const char* what;
    };
    // Type 0 (3 x 3) at (160, 120): top-left cell (9, 6); examined rows 5..10, columns 9 - overlay .. 11.
    const Case cases[] = {
        {160, 120, -1, -1, 1, "open ground"},
        {160, 120, 8, 5, 0, "overlay column"},
        {160, 120, 11, 10, 0, "last row and column"},
        {160, 120, 12, 10, 1, "right of the site"},
        {160, 120, 9, 4, 1, "above the site"},
        {32, 120, -1, -1, 0, "too near the west edge"},
        {160, 16, -1, -1, 0, "top-left cell above the map"},
        {160, 32, -1, -1, 0, "too near the north edge"},
        {160, 200, -1, -1, 0, "too near the south edge"},
        {288, 120, -1, -1, 0, "too near the east edge"},
    };
    for (const Case& c : cases) {
        IssueWorld world(20, 16);
        // The overlay widens the examined columns by one to the left, from 9 to 8. That is why
        // water at (8, 5) refuses the site.
        level_graphics_index.overlay_w[0] = 1;
        if (c.water_x >= 0) world.map.at(c.water_x, c.water_y) = 345;
        EXPECT_EQ(building_site_ok(c.px, c.py, 0), c.ok) << c.what;
    }
    IssueWorld world(20, 16);
    EXPECT_EQ(building_site_ok(160, 120, 0), 1);
    EXPECT_EQ(map_probe_cell_x, 9);
    EXPECT_EQ(map_probe_cell_y, 6);
    EXPECT_EQ(building_site_last_x, 11);
    EXPECT_EQ(building_site_last_y, 10);
    // The tall types examine rows above the map near its top: no site, no read outside.
    EXPECT_EQ(building_site_ok(160, 48, 9), 0);

    // Two usable records and a marker after them, matching object_max.
    std::vector<SpecialObject> objects(3, SpecialObject{});
    for (SpecialObject& o : objects) o.x = level_free_marker;
    objects[0] = SpecialObject{};
    objects[0].active = 1;
    objects[0].kind = 1;
    // The object's box reaches 31 pixels past its corner, inclusive: 113 + 31 = 144 is column 9's
    // first pixel, and 65 + 31 = 96 is row 6's.
    objects[0].x = 9 * 16 - 31;  // right edge on the first column
    objects[0].y = 6 * 16 - 31;  // bottom edge on the first row
    object_pool = objects.data();
    object_max = 2;
    EXPECT_EQ(building_site_ok(160, 120, 0), 0) << "a ground mover on the footprint";
    objects[0].kind = 2;
    EXPECT_EQ(building_site_ok(160, 120, 0), 1) << "a flying machine is no ground mover";
    objects[0].kind = 1;
    // 64 + 31 = 95 is the last pixel of row 5. The ground is examined from row 5, but a mover
    // there does not block, because the footprint starts at row 6.
    objects[0].y = 6 * 16 - 32;
    EXPECT_EQ(building_site_ok(160, 120, 0), 1) << "bottom edge above the footprint";
    object_pool = nullptr;
    object_max = 0;
}

}  // namespace
