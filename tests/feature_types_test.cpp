/*
 * Checks how map features (traps, mines, teleporters, launchers, the portal) are stored, set off,
 * used up and laid. FeatureWorld points the game's global feature and animation arrays at its own
 * vectors; a test adds a record, then either has a unit touch it through feature_enter or sets the
 * probe cell and calls feature_apply. The outcome is read back from feature_probe, the unit, the
 * record, the tile animations and the map. The last tests go through the invention handlers, which
 * add the record and write its tiles. Level settings and progress are globals too, so tests that
 * depend on them set them first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "creatures/research.h"
#include "interface/progress.h"
#include "support/issue_world.h"
#include "world/feature.h"
#include "world/feature_lay.h"
#include "world/rand.h"
#include "world/score.h"
#include "world/session.h"
#include "world/tileanim.h"
#include "world/weather.h"

namespace {

// A 16 x 16 map of ground with a feature array of capacity 4 and eight tile
// animations, installed for the fixture's lifetime.
class FeatureWorld {
public:
    // Both vectors hold one record more than the capacity given to the game: five features for a
    // capacity of 4, nine animations for 8. The spare keeps its marker, so there is an end to find
    // even when the array is full, and a test can see that it is left alone. The fixed seed makes
    // random draws repeat from test to test.
    FeatureWorld() : world(16, 16), features_(5), anims_(9) {
        for (MapFeature& f : features_) f = MapFeature{level_free_marker, 0, 0, 0, 0, 0, -1, 4, -1, -1};
        feature_array = features_.data();
        feature_capacity = 4;
        feature_current = nullptr;
        for (TileAnimation& a : anims_) a = TileAnimation{tile_anim_end_marker, 0, 0, 0, 0, 0, 0, 0};
        tile_anim_array = anims_.data();
        tile_anim_capacity = 8;
        level_timed_mode = 0;
        score_block_countdown = 0;
        weather_countdown = 100;
        feature_level_reset();
        sim_srand(7);
    }
    // The destructor body runs before the members are destroyed, so the globals let go of the two
    // vectors before their storage is freed.
    ~FeatureWorld() {
        feature_array = nullptr;
        feature_capacity = 0;
        feature_current = nullptr;
        tile_anim_array = nullptr;
        tile_anim_capacity = 0;
        level_timed_mode = 0;
    }
    // The globals point into this object's vectors, and a copy's destructor would null them while
    // the first object was still in use.
    FeatureWorld(const FeatureWorld&) = delete;
    FeatureWorld& operator=(const FeatureWorld&) = delete;

    // Needs a free slot, since a refused feature_add leaves feature_free_slot null. The reference
    // names a slot, not a feature: once an earlier record is used up and deleted, later ones move
    // down, so read them again through at().
    MapFeature& add(std::int16_t x, std::int16_t y, std::uint8_t w, std::uint8_t h, std::uint8_t type,
                    std::uint8_t uses, std::uint8_t owner = 1) {
        EXPECT_EQ(feature_add(x, y, w, h, type, uses, -1, owner), 1);
        return *feature_free_slot;
    }
    MapFeature& at(std::size_t i) { return features_[i]; }
    TileAnimation& anim(std::size_t i) { return anims_[i]; }

    // A fresh unit of team 0 whose foot stands at sub-cell (sx, sy) of cell
    // (cx, cy), touching the feature there with the position test.
    UnitRecord& touch(int cx, int cy, int sx, int sy, std::uint8_t facing = 0, int skip = 0) {
        UnitRecord& u = world.add_unit(0, 0, 0, 0);
        return touch_with(u, cx, cy, sx, sy, facing, skip);
    }
    UnitRecord& touch_with(UnitRecord& u, int cx, int cy, int sx, int sy, std::uint8_t facing = 0, int skip = 0) {
        // The foot lies 8 pixels right of and 15 below the unit's position. Cell (4, 4) with
        // sub-cell (8, 6) gives x = 64 + 8 - 8 = 64 and y = 64 + 6 - 15 = 55.
        u.x = static_cast<std::int16_t>(cx * 16 + sx - 8);
        u.y = static_cast<std::int16_t>(cy * 16 + sy - 15);
        u.state = 0;
        u.facing = facing;
        u.health = 10;
        unit_current = &u;
        // unit_dying and the probe are cleared before each touch, so what a test reads afterwards
        // comes from this touch and not from an earlier one.
        unit_dying = 0;
        feature_probe = FeatureProbe{};
        feature_probe.cell_x = static_cast<std::int16_t>(cx);
        feature_probe.cell_y = static_cast<std::int16_t>(cy);
        feature_probe.sub_x = static_cast<std::int16_t>(sx);
        feature_probe.sub_y = static_cast<std::int16_t>(sy);
        // A nonzero skip leaves out the position test, so the feature reacts wherever in the cell
        // the foot stands.
        feature_enter(static_cast<std::uint8_t>(skip));
        return u;
    }

    IssueWorld world;

private:
    std::vector<MapFeature> features_;
    std::vector<TileAnimation> anims_;
};

int live_things() {
    int n = 0;
    for (int i = 0; i < thing_capacity; ++i) n += thing_pool[i].active ? 1 : 0;
    return n;
}

TEST(FeatureTable, AddFillsTheFreeSlotUnlinkedAndAFullArrayRefuses) {
    FeatureWorld w;
    w.at(0) = MapFeature{level_free_marker, 0, 0, 0, 0, 0, 0, 0, 7, 7};  // a freed slot holding an old link
    EXPECT_EQ(feature_add(3, 4, 1, 0, 7, 3, -1, 2), 1);
    EXPECT_EQ(feature_free_slot, &w.at(0));
    const MapFeature& f = w.at(0);
    EXPECT_EQ(f.cell_x, 3);
    EXPECT_EQ(f.cell_y, 4);
    EXPECT_EQ(f.w, 1);
    EXPECT_EQ(f.type, 7);
    EXPECT_EQ(f.uses, 3);
    EXPECT_EQ(f.animation, -1);
    EXPECT_EQ(f.param, 2);
    EXPECT_EQ(f.linked_cell_x, -1);
    EXPECT_EQ(f.linked_cell_y, -1);
    // Three more records bring the table to its capacity of four, so the next feature_add has to
    // refuse.
    for (int i = 1; i < 4; ++i) w.add(static_cast<std::int16_t>(i), 0, 0, 0, 0, 1);
    const MapFeature before = w.at(4);
    EXPECT_EQ(feature_add(9, 9, 0, 0, 3, 1, -1, 4), 0);
    EXPECT_EQ(feature_free_slot, nullptr);
    EXPECT_EQ(w.at(4).cell_x, before.cell_x) << "the spare record past the capacity is never taken";
}

// Each type's window: a sub-cell inside sets it off (a use counted), one just
// outside does not.
TEST(FeatureTypes, EachTypeReactsInsideItsWindowOnly) {
    struct Case {
        std::uint8_t type, w, h;
        int rel_x, rel_y;  // the touched cell, from the feature's top-left
        int in_x, in_y, out_x, out_y;
        std::uint8_t facing;
    };
    // w and h hold the size less one, so 1, 1 is a feature of two by two cells. For type 4, the
    // row with rel (0, 1) fires at sub-cell (9, 0) but not at (8, 0), and the one with rel (1, 1)
    // fires at (6, 0) but not at (7, 0): the window straddles the seam between the two bottom
    // cells. The last number is the unit's facing, which moves the window of some types, as the
    // three rows of type 3 show.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 4, 5, 3, 5, 0},    {1, 1, 0, 0, 0, 11, 4, 10, 4, 0},  {1, 1, 0, 1, 0, 4, 9, 5, 9, 0},
        {2, 1, 0, 0, 0, 7, 3, 7, 2, 0},    {2, 1, 0, 1, 0, 8, 10, 9, 10, 0},  {3, 0, 0, 0, 0, 5, 10, 5, 9, 0},
        {3, 0, 0, 0, 0, 13, 15, 14, 15, 1}, {3, 0, 0, 0, 0, 9, 12, 10, 12, 3}, {4, 1, 1, 0, 1, 9, 0, 8, 0, 0},
        {4, 1, 1, 1, 1, 6, 0, 7, 0, 0},    {6, 0, 0, 0, 0, 11, 9, 12, 9, 0},  {7, 1, 0, 0, 0, 10, 4, 9, 4, 0},
        {7, 1, 0, 1, 0, 6, 11, 7, 11, 0},  {8, 1, 0, 0, 0, 5, 12, 5, 13, 0},  {8, 1, 0, 1, 0, 10, 3, 11, 3, 0},
        {9, 0, 0, 0, 0, 5, 14, 5, 15, 0},  {10, 1, 1, 0, 1, 7, 6, 6, 6, 0},   {10, 1, 1, 1, 1, 9, 13, 9, 14, 0},
        {11, 1, 1, 0, 1, 5, 4, 4, 4, 0},   {11, 1, 1, 1, 1, 11, 13, 12, 13, 0}, {12, 0, 0, 0, 0, 0, 6, 0, 5, 0},
        {12, 0, 0, 0, 0, 7, 0, 9, 0, 1},   {13, 0, 0, 0, 0, 0, 9, 0, 10, 2},  {14, 0, 0, 0, 0, 4, 11, 4, 12, 0},
        {15, 0, 0, 0, 0, 8, 0, 6, 0, 3},   {16, 0, 0, 0, 0, 0, 7, 0, 10, 0},  {17, 1, 1, 0, 0, 4, 4, 3, 4, 0},
        {17, 1, 1, 1, 0, 11, 4, 12, 4, 0}, {17, 1, 1, 0, 1, 4, 11, 4, 12, 0}, {17, 1, 1, 1, 1, 11, 11, 12, 11, 0},
        {18, 0, 0, 0, 0, 3, 2, 2, 2, 0},   {19, 0, 0, 0, 0, 12, 14, 13, 14, 0}, {20, 0, 0, 0, 0, 12, 14, 12, 15, 0},
    };
    level_settings = LevelSettings{};
    for (const Case& c : cases) {
        for (int inside = 0; inside < 2; ++inside) {
            FeatureWorld w;
            level_settings = LevelSettings{};
            MapFeature& f = w.add(4, 4, c.w, c.h, c.type, 9);
            // Types 14, 18, 19 and 20 do nothing without a linked cell, so each case gets one;
            // otherwise their inside touches would not fire.
            f.linked_cell_x = 10;
            f.linked_cell_y = 10;
            const UnitRecord& u = w.touch(4 + c.rel_x, 4 + c.rel_y, inside ? c.in_x : c.out_x,
                                          inside ? c.in_y : c.out_y, c.facing);
            const bool fired = feature_probe.effect_happened == 1;
            const std::uint8_t uses_after = w.at(0).uses;
            const char* what = inside ? "inside" : "outside";
            EXPECT_EQ(fired, inside == 1) << "type " << int(c.type) << " " << what;
            // Type 17, the portal, is left out because its uses never count off; the others go
            // from 9 to 8 on a hit.
            if (c.type != 17) {
                EXPECT_EQ(uses_after, inside ? 8 : 9) << "type " << int(c.type) << " " << what;
            }
            if (inside) {
                EXPECT_EQ(u.causer, 1) << "type " << int(c.type) << ": the owner is the causer";
            }
        }
    }
}

TEST(FeatureTypes, OnlyTheBottomRowOfTheLargeTrapsReacts) {
    for (std::uint8_t type : {4, 10, 11}) {
        FeatureWorld w;
        w.add(4, 4, 1, 1, type, 9);
        UnitRecord& u = w.world.add_unit(0, 0, 0, 0);
        // One unit makes all 256 touches of the top row. The parity of sx picks the cell, so even
        // columns are tried in the left cell and odd ones in the right.
        for (int sx = 0; sx < 16; ++sx)
            for (int sy = 0; sy < 16; ++sy) {
                w.touch_with(u, 4 + sx % 2, 4, sx, sy);
                ASSERT_EQ(feature_probe.effect_happened, 0) << "type " << int(type);
            }
        w.touch_with(u, 4, 5, 0, 0, 0, 1);
        EXPECT_EQ(feature_probe.effect_happened, 1) << "type " << int(type) << " untested position, bottom row";
    }
}

TEST(FeatureTypes, UsesCountOffAndTheLastUseDeletesTheFeature) {
    FeatureWorld w;
    w.add(2, 2, 0, 0, 13, 2);
    w.add(6, 6, 0, 0, 9, 1);
    // feature_apply finds its feature by the probe's cell, so no unit and no position test are
    // needed here.
    feature_probe.cell_x = 2;
    feature_probe.cell_y = 2;
    feature_apply(4);
    EXPECT_EQ(w.at(0).uses, 1);
    EXPECT_EQ(w.anim(0).cell_x, tile_anim_end_marker) << "no countdown before the last use";
    feature_apply(4);
    EXPECT_EQ(w.at(0).type, 9) << "used up: the next record moves down";
    EXPECT_EQ(w.at(1).cell_x, level_free_marker);
    EXPECT_EQ(w.anim(0).kind, tile_anim_kind_countdown);
    EXPECT_EQ(w.anim(0).frame, feature_countdown_steps);
    EXPECT_EQ(w.anim(0).cell_x, 2);

    // The flinger's animation is running: a second use finds it busy.
    feature_probe.cell_x = 6;
    feature_probe.cell_y = 6;
    feature_apply(4);
    EXPECT_EQ(w.at(0).cell_x, level_free_marker) << "its only use";
    EXPECT_EQ(w.anim(1).state, tile_anim_running);
    EXPECT_EQ(w.anim(1).after_state, tile_anim_idle) << "left to end free";
}

TEST(FeatureTypes, AnimationStartsRestartsWhenHeldAndRefusesWhenRunning) {
    FeatureWorld w;
    w.add(2, 2, 0, 0, 9, 5);
    // feature_start_anim works on feature_current. The first start takes animation slot 0 and
    // stores that index in the record, which later calls use to find the same animation again.
    feature_current = &w.at(0);
    EXPECT_EQ(feature_start_anim(1), 1);
    EXPECT_EQ(w.at(0).animation, 0);
    EXPECT_EQ(w.anim(0).state, tile_anim_running);
    EXPECT_EQ(w.anim(0).after_state, tile_anim_held);
    EXPECT_EQ(w.anim(0).frame, 1);
    EXPECT_EQ(feature_start_anim(1), 0) << "running";
    // A held animation may start again, and from the beginning: frame 6 goes back to 1.
    w.anim(0).state = tile_anim_held;
    w.anim(0).frame = 6;
    EXPECT_EQ(feature_start_anim(1), 1);
    EXPECT_EQ(w.anim(0).frame, 1);
    w.anim(0).state = tile_anim_idle;
    EXPECT_EQ(feature_start_anim(1), 1) << "free: started without change";
}

TEST(FeatureTypes, ABlastWithNoExplosionCostsNoUseAndSparesTheUnit) {
    FeatureWorld w;
    w.add(4, 4, 0, 0, 0, 2);
    // With every pool entry active no explosion can be created, and the trap must then act as if
    // it had not been touched.
    for (int i = 0; i < thing_capacity; ++i) {  // the pool is full
        thing_pool[i].active = 1;
        thing_pool[i].x = 0;
    }
    const UnitRecord& u = w.touch(4, 4, 8, 6);
    EXPECT_EQ(feature_probe.effect_happened, 0);
    EXPECT_EQ(w.at(0).uses, 2);
    EXPECT_EQ(unit_dying, 0);
    EXPECT_EQ(u.state, 0);
    for (int i = 0; i < thing_capacity; ++i) thing_pool[i].active = 0;
    w.touch(4, 4, 8, 6);
    EXPECT_EQ(live_things(), 8) << "the blast and the four pieces";
    EXPECT_EQ(feature_probe.effect_happened, 1);
    EXPECT_EQ(w.at(0).uses, 1);
    EXPECT_EQ(unit_dying, 1);
}

TEST(FeatureTypes, UnlinkedTeleportersAndLaunchersDoNothing) {
    for (std::uint8_t type : {14, 18, 19, 20}) {
        FeatureWorld w;
        w.add(4, 4, 0, 0, type, 3);
        const UnitRecord& u = w.touch(4, 4, 8, 8);
        EXPECT_EQ(feature_probe.effect_happened, 0) << int(type);
        EXPECT_EQ(w.at(0).uses, 3);
        EXPECT_EQ(w.at(0).animation, -1);
        EXPECT_EQ(u.state, 0);
        EXPECT_EQ(live_things(), 0);
    }
    FeatureWorld w;
    MapFeature& f = w.add(4, 4, 0, 0, 14, 3);
    f.linked_cell_x = 9;
    f.linked_cell_y = 2;
    const UnitRecord& u = w.touch(4, 4, 8, 8);
    // The unit is lined up with the teleporter before it leaves: cell (4, 4) gives x = 4 * 16 = 64
    // and y = 4 * 16 - 4 = 60. The target follows the same rule from the linked cell (9, 2): 144
    // and 2 * 16 - 4 = 28.
    EXPECT_EQ(u.state, 35);
    EXPECT_EQ(u.x, 64);
    EXPECT_EQ(u.y, 60);
    EXPECT_EQ(u.target_x, 144);
    EXPECT_EQ(u.target_y, 28);
}

TEST(FeatureTypes, ThePortalKeepsWorkingAndStopsSendingAtFortyOutsideChallenges) {
    FeatureWorld w;
    level_settings = LevelSettings{};
    // This byte holds the number of the level units are sent on to, counted from one, so 3 is kept
    // in progress_table[2]; zero means there is none.
    level_settings.bytes[0x286] = 3;
    progress_table[2] = LevelProgress{};
    w.add(4, 4, 1, 1, 17, 5);
    UnitRecord& u = w.world.add_unit(0, 0, 0, 0);
    // Five touches more than the limit: the portal must still take the unit each time, while the
    // count of units sent stays at 40. touch_with puts the state back to 0 first, so 41 is set
    // anew on each pass.
    for (int i = 0; i < 45; ++i) {
        w.touch_with(u, 4, 4, 8, 8, 0, 1);
        ASSERT_EQ(feature_probe.effect_happened, 1) << i;
        ASSERT_EQ(u.state, 41) << i;
    }
    EXPECT_EQ(w.at(0).uses, 5) << "its uses never count off";
    EXPECT_EQ(level_units_sent, 40);
    EXPECT_EQ(level_unit_sent_on, 1);
    EXPECT_EQ(progress_table[2].extra_units[0][0], 40);

    // In timed mode the unit is booked under extra_class0 instead, which is why that entry reads 1
    // and not 41.
    level_timed_mode = 1;
    w.touch_with(u, 4, 4, 8, 8, 0, 1);
    EXPECT_EQ(level_units_sent, 41) << "a challenge has no limit";
    EXPECT_EQ(progress_table[2].extra_class0[0], 1);

    level_settings.bytes[0x286] = 0;
    w.touch_with(u, 4, 4, 8, 8, 0, 1);
    EXPECT_EQ(level_units_sent, 41) << "no level to go on to";
    progress_table[2] = LevelProgress{};
}

TEST(FeatureTypes, ModeFourOpensGroundTwiceThenThePortal) {
    FeatureWorld w;
    level_settings = LevelSettings{};
    level_settings.bytes[0x32b] = 4;
    level_timed_mode = 1;
    // From a countdown of 3, the first two blocks opened become plain ground and the third becomes
    // the portal. The fixture's constructor zeroes the countdown, so it has to be set after w is
    // made.
    score_block_countdown = 3;
    // The four codes are the block's quarters, left to right and then down: q = 3 is column 1, row
    // 1. An opened quarter keeps its place, so 1279 turns into 3 as ground or 315 as portal.
    const std::uint16_t hidden[4] = {1276, 1277, 1278, 1279};
    for (int b = 0; b < 3; ++b)
        for (int q = 0; q < 4; ++q) w.world.map.at(2 + 4 * b + (q & 1), 2 + (q >> 1)) = hidden[q];
    feature_open_block(2, 2);
    EXPECT_EQ(w.world.map.at(2, 2), 0);
    EXPECT_EQ(w.world.map.at(3, 3), 3);
    feature_open_block(6, 2);
    EXPECT_EQ(w.world.map.at(7, 2), 1);
    EXPECT_EQ(w.at(0).cell_x, level_free_marker) << "no portal yet";
    feature_open_block(10, 2);
    EXPECT_EQ(w.world.map.at(10, 2), 312);
    EXPECT_EQ(w.world.map.at(11, 3), 315);
    EXPECT_EQ(w.at(0).type, 17);
    EXPECT_EQ(w.at(0).cell_x, 10);
    EXPECT_EQ(w.at(0).w, 1);
    EXPECT_EQ(w.at(0).uses, 5);
    EXPECT_EQ(w.at(0).param, 4);
    EXPECT_EQ(w.at(0).animation, -1);
}

TEST(FeatureTypes, AMineOpensTheHiddenBlockBesideIt) {
    FeatureWorld w;
    // Cleared settings mean mode four is off, so the first block opened gives the portal at once.
    level_settings = LevelSettings{};
    w.world.map.at(6, 5) = 1277;  // the block's top-right cell, right of the mine
    w.world.map.at(5, 5) = 1276;
    w.world.map.at(5, 6) = 1278;
    w.world.map.at(6, 6) = 1279;
    // The mine covers cells 3 and 4 of row 5, which puts the hidden block's left column at 5
    // directly against it.
    w.add(3, 5, 1, 0, 2, 1);
    feature_probe.cell_x = 3;
    feature_probe.cell_y = 5;
    feature_apply(4);
    EXPECT_EQ(w.world.map.at(5, 5), 312);
    EXPECT_EQ(w.at(0).type, 17) << "the spent mine gone, the portal in its place";
    EXPECT_EQ(w.at(0).cell_x, 5);
    EXPECT_EQ(w.at(1).cell_x, level_free_marker);
}

TEST(FeatureTypes, AreaTrapsHarmOthersOnlyDuringWeather) {
    for (int weather = 0; weather < 2; ++weather) {
        FeatureWorld w;
        // Set after the fixture is built, since its constructor puts the countdown at 100; zero
        // means the weather is on.
        weather_countdown = weather ? 0 : 50;
        w.add(4, 4, 0, 0, 15, 3, 2);
        // By the foot offsets used in touch_with, this unit's foot is at pixel (82, 79), in cell
        // (5, 4): beside the trap, not on it. It can therefore be harmed by the area effect but
        // does not set the trap off.
        UnitRecord& other = w.world.add_unit(1, 4 * 16 + 10, 4 * 16, 0);
        const UnitRecord& u = w.touch(4, 4, 0, 7);
        EXPECT_EQ(u.state, 8);
        EXPECT_EQ(other.state, weather ? 8 : 0) << weather;
        if (weather) {
            EXPECT_EQ(other.causer, 2);
        }
    }
}

}  // namespace

namespace {

// An invention kind laid by its handler at the use cell (x, y) for team.
void lay(int kind, int x, int y, std::uint8_t team) {
    // The use position is in pixels, so cell 3 becomes 48. The probe is run at the same spot
    // before the handler. A failed ASSERT here leaves lay alone, and the calling test goes on.
    invention_use_x = static_cast<std::int16_t>(x * 16);
    invention_use_y = static_cast<std::int16_t>(y * 16);
    map_probe_x = invention_use_x;
    map_probe_y = invention_use_y;
    ASSERT_EQ(map_probe(), 1);
    ASSERT_NE(feature_lay_effects[static_cast<std::size_t>(kind)], nullptr) << kind;
    feature_lay_effects[static_cast<std::size_t>(kind)](team);
}

TEST(FeatureLaying, KindsLayTheirFeatureAndTiles) {
    struct Case {
        int kind;
        std::uint8_t type, w, h, uses;
        std::uint16_t tile;
    };
    // Kind and type are separate numberings: kind 12 lays type 6 and kind 34 lays type 16. Two
    // kinds may also share a tile, as 25 and 34 do with 211, so the type has to be checked as
    // well.
    const Case cases[] = {{0, 0, 0, 0, 2, 205},  {1, 1, 1, 0, 3, 206},  {4, 4, 1, 1, 3, 220},
                          {5, 5, 1, 1, 1, 232},  {12, 6, 0, 0, 2, 180}, {14, 8, 1, 0, 4, 192},
                          {22, 9, 0, 0, 3, 200}, {25, 12, 0, 0, 6, 211}, {34, 16, 0, 0, 4, 211},
                          {38, 20, 0, 0, 10, 316}};
    for (const Case& c : cases) {
        FeatureWorld w;
        lay(c.kind, 3, 4, 2);
        const MapFeature& f = w.at(0);
        EXPECT_EQ(f.cell_x, 3) << c.kind;
        EXPECT_EQ(f.cell_y, 4) << c.kind;
        EXPECT_EQ(f.type, c.type) << c.kind;
        EXPECT_EQ(f.w, c.w) << c.kind;
        EXPECT_EQ(f.h, c.h) << c.kind;
        EXPECT_EQ(f.uses, c.uses) << c.kind;
        EXPECT_EQ(f.param, 2) << c.kind;
        EXPECT_EQ(f.animation, -1) << c.kind;
        EXPECT_EQ(w.world.map.at(3, 4), c.tile) << c.kind;
        // For features two rows high, the bottom-right tile is 21 codes after the top-left one:
        // kind 4 has 220 at (3, 4) and 241 at (4, 5).
        if (c.h == 1) {
            EXPECT_EQ(w.world.map.at(3 + c.w, 5), c.tile + 21) << c.kind;
        }
    }
}

TEST(FeatureLaying, FlingersLieRightOfTheCodeAndLaunchersWaitForATarget) {
    FeatureWorld w;
    w.world.map.at(5, 5) = 264;
    lay(23, 5, 5, 4);
    EXPECT_EQ(w.at(0).cell_x, 6);
    EXPECT_EQ(w.at(0).type, 10);
    EXPECT_EQ(w.world.map.at(5, 5), 264) << "the coded cell keeps its code";
    EXPECT_EQ(w.world.map.at(6, 5), 264);
    EXPECT_EQ(w.world.map.at(7, 6), 285);
    EXPECT_EQ(w.world.map.at(5, 6), 138);

    // Cleared first, so that the flag checked below can only come from this launcher. It is kept
    // per team, here team 1, and the record stays unlinked until a target is given.
    invention_pending_36_38.fill(0);
    lay(37, 2, 2, 1);
    EXPECT_EQ(w.at(1).type, 19);
    EXPECT_EQ(w.at(1).uses, 8);
    EXPECT_EQ(w.at(1).linked_cell_x, -1);
    EXPECT_EQ(invention_pending_36_38[1], 1);

    // The flinger and the launcher hold slots 0 and 1; these two mines take 2 and 3, which fills
    // the capacity of four.
    lay(2, 9, 9, 0);
    lay(2, 11, 9, 0);
    EXPECT_EQ(w.at(3).type, 2) << "the table is full now";
    // The first launcher left team 1's flag set, so it is cleared again before the refused one is
    // tried.
    invention_pending_36_38.fill(0);
    const std::uint16_t before = w.world.map.at(12, 12);
    lay(37, 12, 12, 1);
    EXPECT_EQ(invention_pending_36_38[1], 0) << "full: no pending flag";
    EXPECT_EQ(w.world.map.at(12, 12), before) << "full: no tiles";
}

}  // namespace
