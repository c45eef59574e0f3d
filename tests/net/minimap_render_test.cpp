// The overview picture of a small world: terrain, buildings, creatures,
// things, special objects and the players' views.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "creatures/building.h"
#include "creatures/unit.h"
#include "interface/control.h"
#include "interface/minimap.h"
#include "network/net.h"
#include "platform/gfx.h"
#include "support/test_map.h"
#include "support/test_pixels.h"
#include "things/object.h"
#include "things/thing.h"
#include "world/level.h"
#include "world/session.h"

namespace {

template <class T>
struct Keep {
    T& ref;
    T saved;
    explicit Keep(T& r) : ref(r), saved(r) {}
    ~Keep() { ref = saved; }
};

constexpr std::uint8_t fill = 0xB0, ground = 0x8C;

struct MinimapRender : ::testing::Test {
    TestMap map{8, 6, 5};
    Pixels atlas{minimap_atlas_w, minimap_atlas_h};
    Pixels surface{minimap_surface_w, minimap_surface_h, 0xEE};
    Pixels markers{256, 8};
    std::vector<Building> buildings;
    std::vector<UnitRecord> units;
    std::vector<Thing> things;
    std::vector<SpecialObject> objects;
    PlayerControl saved_rows[4];
    Keep<Image*> k1{minimap_atlas}, k2{minimap_surface}, k3{minimap_markers};
    Keep<std::uint8_t> k4{minimap_zoom};
    Keep<Building*> k5{building_array};
    Keep<std::int16_t> k6{level_building_capacity};
    Keep<std::array<UnitRecord*, unit_team_count>> k7{unit_arrays};
    Keep<std::uint16_t> k8{unit_capacity}, k9{thing_capacity}, k10{object_max};
    Keep<Thing*> k11{thing_pool};
    Keep<SpecialObject*> k12{object_pool};
    Keep<std::array<std::uint8_t, level_max_players>> k13{level_player_present};
    Keep<std::array<std::uint8_t, 4>> k14{net_player_active};
    Keep<std::uint32_t> k15{game_frame_counter};
    Keep<BlitParams> k16{gfx_blit};

    void block(int code, std::uint8_t v) {
        for (int i = 0; i < 4; ++i) atlas.bytes[static_cast<std::size_t>(code * 4 + i)] = v;
    }
    std::uint8_t at(int x, int y) const { return surface.at(x, y); }

    void SetUp() override {
        for (int p = 0; p < 4; ++p) saved_rows[p] = control_table[p];
        for (PlayerControl& c : control_table) c = {};
        control_current = &control_table[0];
        control_local_player = 0;
        minimap_atlas = &atlas.image;
        minimap_surface = &surface.image;
        minimap_markers = &markers.image;
        minimap_zoom = 2;
        block(5, ground);
        block(minimap_code_fill, fill);
        // A building of type 0 (3 x 3) of team 1 at cells (4, 3): its tiles are
        // drawn only by the building pass, recoloured.
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx) {
                map.at(4 + dx, 3 + dy) = static_cast<std::uint16_t>(374 + dy * 20 + dx);
                block(374 + dy * 20 + dx, 1);
            }
        map.at(0, 5) = 2500;  // no picture: skipped
        Building b{};
        b.cell_x = 4;
        b.cell_y = 3;
        b.width = b.height = 3;
        b.type = 0;
        b.owner = 1;
        Building end{};
        end.cell_x = level_free_marker;
        buildings = {b, end};
        building_array = buildings.data();
        level_building_capacity = 1;
        // A creature of team 2, frame 1 facing 1, half a cell into cell (3, 1).
        block(minimap_code_teams + 1 + 20, 2);
        UnitRecord u{};
        u.x = 3 * 16 + 8;
        u.y = 16;
        u.frame = 1;
        u.facing = 1;
        UnitRecord free_unit{};
        free_unit.x = level_free_marker;
        units = {u, free_unit};
        unit_arrays = {};
        unit_arrays[2] = units.data();
        unit_capacity = 1;
        // Team markers of a present and of an absent team, and a thing with a
        // frame past the atlas.
        for (int x = 3; x < 5; ++x)
            for (int y = 3; y < 5; ++y) markers.bytes[static_cast<std::size_t>(y * 256 + 3 * 8 + x)] = 234;
        Thing marker1{}, marker3{}, far{}, end_thing{};
        marker1.active = marker3.active = far.active = 1;
        marker1.type = marker3.type = 57;
        marker1.owner = 1;
        marker3.owner = 3;
        marker1.x = 1 * 16;
        marker1.y = 4 * 16;
        marker3.x = 2 * 16;
        marker3.y = 2 * 16;
        far.type = 3;
        far.frame = 1500;  // code 2800
        far.x = 7 * 16;
        far.y = 5 * 16;
        end_thing.x = level_free_marker;
        things = {marker1, marker3, far, end_thing};
        thing_pool = things.data();
        thing_capacity = 3;
        level_player_present = {1, 1, 0, 0};
        game_frame_counter = 11;  // marker frame 3
        // A special object with frame 11 at cell (6, 0): four quarter blocks.
        const int q = minimap_code_objects + 2 + 40;
        block(q, 0x91);
        block(q + 1, 0x92);
        block(q + 20, 0x93);
        block(q + 21, 0x94);
        SpecialObject o{}, end_object{};
        o.active = 1;
        o.x = 6 * 16;
        o.frame = 11;
        o.owner = 0;
        end_object.x = level_free_marker;
        objects = {o, end_object};
        object_pool = objects.data();
        object_max = 1;
        // Player 0's view covers cells 0..1 x 0..1; player 1's lies elsewhere
        // but player 1 is not in the game.
        net_player_active = {1, 0, 0, 0};
        control_table[0].view_w = control_table[0].view_h = 32;
        control_table[1].view_x = 32;
        control_table[1].view_y = 64;
        control_table[1].view_w = control_table[1].view_h = 32;
        control_table[0].overview_w = 320;
        control_table[0].overview_h = 240;
        minimap_shown_part();
        minimap_render();
    }
    void TearDown() override {
        for (int p = 0; p < 4; ++p) control_table[p] = saved_rows[p];
    }
};

}  // namespace

TEST_F(MinimapRender, EachPassDrawsItsBlocksRecolouredAndTheViewsLoseBit7) {
    ASSERT_EQ(minimap_shown_w, 16);
    ASSERT_EQ(minimap_shown_h, 12);
    struct Case {
        int x, y;
        std::uint8_t want;
        const char* what;
    };
    const Case checks[] = {
        {0, 0, ground & 127, "terrain inside player 0's view"},
        {3, 3, ground & 127, "last pixel of the view"},
        {4, 4, ground, "terrain outside the views; the absent team's marker is not drawn"},
        {5, 10, ground, "under player 1's view: player 1 is not in the game"},
        {0, 10, fill, "a code past the atlas is skipped"},
        {8, 6, 1 + 137 + 2 * 1, "building of team 1"},
        {13, 11, 1 + 137 + 2 * 1, "building's last cell"},
        {7, 2, 2 + 137 + 2 * 2, "creature of team 2 half a cell in"},
        {8, 3, 2 + 137 + 2 * 2, "creature's block"},
        {2, 8, 234 + 2 * 1, "marker of team 1 round its cell"},
        {3, 9, 234 + 2 * 1, "marker of team 1 round its cell"},
        {1, 8, ground, "beside the marker"},
        {14, 10, ground, "a thing frame past the atlas is skipped"},
        {12, 0, 0x91, "object, top-left quarter"},
        {15, 1, 0x92, "top-right quarter"},
        {12, 3, 0x93, "bottom-left quarter"},
        {15, 3, 0x94, "bottom-right quarter"},
        {16, 0, 0xEE, "outside the shown part nothing is drawn"},
    };
    for (const Case& k : checks) EXPECT_EQ(at(k.x, k.y), k.want) << k.what;
}

namespace {

// A larger map than the window at the greater zooms, with an atlas whose every
// pixel differs, so that a cell drawn late, at the wrong place or not at all
// shows.
struct MinimapTerrain : ::testing::Test {
    TestMap map{83, 70};
    Pixels atlas{minimap_atlas_w, minimap_atlas_h};
    Pixels surface{minimap_surface_w, minimap_surface_h};
    PlayerControl saved_rows[4];
    Keep<Image*> k1{minimap_atlas}, k2{minimap_surface};
    Keep<std::uint8_t> k3{minimap_zoom};
    Keep<Building*> k4{building_array};
    Keep<std::array<UnitRecord*, unit_team_count>> k5{unit_arrays};
    Keep<Thing*> k6{thing_pool};
    Keep<SpecialObject*> k7{object_pool};
    Keep<std::array<std::uint8_t, 4>> k8{net_player_active};
    Keep<BlitParams> k9{gfx_blit};

    void SetUp() override {
        for (int p = 0; p < 4; ++p) saved_rows[p] = control_table[p];
        for (PlayerControl& c : control_table) c = {};
        control_current = &control_table[0];
        control_local_player = 0;
        building_array = nullptr;
        unit_arrays = {};
        thing_pool = nullptr;
        object_pool = nullptr;
        net_player_active = {1, 0, 0, 0};
        for (std::size_t i = 0; i < atlas.bytes.size(); ++i)
            atlas.bytes[i] = static_cast<std::uint8_t>(10 + (i * 7 + i / 13) % 240);
        minimap_atlas = &atlas.image;
        minimap_surface = &surface.image;
        ++minimap_atlas_serial;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 83; ++x) map.at(x, y) = static_cast<std::uint16_t>((x * 31 + y * 17) % 360);
        PlayerControl& c = control_table[0];
        c.view_w = 640;
        c.view_h = 448;
        c.overview_w = 320;
        c.overview_h = 240;
        zoom(1);
    }
    void TearDown() override {
        for (int p = 0; p < 4; ++p) control_table[p] = saved_rows[p];
        ++minimap_atlas_serial;
    }
    void zoom(int z) {
        minimap_zoom = static_cast<std::uint8_t>(z);
        ++minimap_atlas_serial;
    }

    // The picture drawn from what the last frames kept, and the picture drawn
    // afresh, from the same surface.
    void expect_as_fresh(const char* what) {
        SCOPED_TRACE(what);
        minimap_shown_part();
        const std::vector<std::uint8_t> before = surface.bytes;
        minimap_render();
        const std::vector<std::uint8_t> kept = surface.bytes;
        surface.bytes = before;
        ++minimap_atlas_serial;
        minimap_render();
        const auto diff = std::mismatch(kept.begin(), kept.end(), surface.bytes.begin());
        const long at = diff.first - kept.begin();
        EXPECT_TRUE(diff.first == kept.end())
            << "first difference at (" << at % minimap_surface_w << ", " << at / minimap_surface_w << ")";
    }
};

}  // namespace

TEST_F(MinimapTerrain, KeptTerrainIsWhatAFreshRenderDrawsAfterTileWritesZoomsResizesAndMoves) {
    expect_as_fresh("first frame");
    expect_as_fresh("nothing changed");
    // Writes: a plain code, a building tile and a code past the atlas (both
    // show the fill), a cell in the last, short group of four of a row, and
    // the last cell shown.
    map.at(0, 0) = 7;
    map.at(5, 3) = 400;
    map.at(6, 3) = 2500;
    map.at(82, 10) = 11;
    map.at(82, 69) = 12;
    expect_as_fresh("tiles written");
    map.at(5, 3) = 8;
    map.at(6, 3) = 9;
    expect_as_fresh("skipped codes written back");
    // At zoom 5 the shown part is cut at the window's right and bottom.
    zoom(5);
    expect_as_fresh("zoom 5");
    map.at(60, 45) = 13;
    map.at(63, 47) = 14;
    expect_as_fresh("tiles written at zoom 5, in the cells cut by the window");
    control_table[0].overview_w = 97;
    control_table[0].overview_h = 41;
    expect_as_fresh("smaller window");
    control_table[0].view_x = 640;
    control_table[0].view_y = 320;
    expect_as_fresh("main view moved");
    zoom(3);
    control_table[0].overview_w = 320;
    control_table[0].overview_h = 240;
    expect_as_fresh("zoom 3, largest window");
    // A level of the same size with other codes in the same place.
    TestMap other{83, 70, 21};
    expect_as_fresh("another map");
}
