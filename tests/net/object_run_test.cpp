// A level of the free disc played headless with the special objects at work:
// a flying machine taken and steered over flying pogglets with its carrier
// below, a bomb dropped, a ground mover driven through a crowd until the
// water takes it, a converter area, pieces thrown, a rock on hard ground. The
// presented frames are written as PNG files under <build>/captures/net/objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/drive.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "creatures/unit_state.h"
#include "host/host_display.h"
#include "host/host_png.h"
#include "host/host_window.h"
#include "interface/control.h"
#include "network/net.h"
#include "platform/cfg.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "platform/sfx.h"
#include "platform/win.h"
#include "things/missile.h"
#include "things/object.h"
#include "things/object_control.h"
#include "things/particle.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "things/thing_spawners.h"
#include "tools/pogdata/disc.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/tick.h"

namespace fs = std::filesystem;

namespace {

// Run just before the objects' pass of each tick: the test's creatures
// take their places as the states of a later pass would put them there.
void (*before_objects)() = nullptr;
void trace_tick(const char* step) {
    if (before_objects && std::strcmp(step, "object_update_all") == 0) before_objects();
}

// The flying pogglets the carrier passes over, and the ordered ones under
// the converter area.
SpecialObject* scene_carrier = nullptr;
SpecialObject* scene_area = nullptr;

// Team t's units in the given state after the last pass.
int count_state(int t, std::initializer_list<int> states) {
    int n = 0;
    for (const UnitRecord* u = unit_arrays[static_cast<std::size_t>(t)]; u && u->x != level_free_marker; ++u)
        for (int st : states) n += u->state == st;
    return n;
}

void flyers_under_carrier() {
    int i = 0;
    for (UnitRecord* u = unit_arrays[1]; u && u->x != level_free_marker && i < 3; ++u) {
        if (u->state == 37) continue;
        u->state = 28;
        u->altitude = 40;
        u->x = static_cast<std::int16_t>(scene_carrier->x + 4 + 8 * i++);
        u->y = scene_carrier->y;
    }
}

void ordered_under_area() {
    int i = 0;
    for (UnitRecord* u = unit_arrays[2]; u && u->x != level_free_marker && i < 4; ++u, ++i) {
        if (u->team != 2) continue;
        u->state = 28;
        u->altitude = 40;
        u->x = static_cast<std::int16_t>(scene_area->x + 20 + 12 * i);
        u->y = static_cast<std::int16_t>(scene_area->y + 40);
        u->target_x = static_cast<std::int16_t>(u->x + 200);
        u->target_y = u->y;
    }
}

struct ObjectsOnDisc : ::testing::Test {
    fs::path out;
    int shot = 0;

    void SetUp() override {
        drive_open((fs::path(POG_TEST_DATA_DIR) / "disc").string().c_str());
        out = fs::path(POG_BINARY_DIR) / "captures" / "net" / "objects";
        fs::remove_all(out);
        fs::create_directories(out);
        // Level 3: graphics set 3, whose flying machines have carriers.
        sim_fixed_seed = sim_default_seed;
        level_number = 2;
        net_local_player = 0;
        // Every team's start units come in; then this one machine runs the
        // turns of all of them.
        net_player_count = 4;
        net_player_active = {1, 1, 1, 1};
        level_start();
        net_player_count = 1;
        view_set_geometry();
    }
    void TearDown() override {
        game_tick_trace = nullptr;
        before_objects = nullptr;
        if (session_in_level) level_end();
        EXPECT_EQ(particle_emitters, nullptr);  // the teardown freed them
        net_player_active = {1, 0, 0, 0};
        drive_close();
    }

    void frame() {
        pal_fade_step(4);
        game_frame_step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void capture(const char* what) {
        int w = 0, h = 0, pitch = 0;
        const std::uint8_t* px = host_display_frame(w, h, pitch);
        ASSERT_NE(px, nullptr);
        char name[64];
        std::snprintf(name, sizeof name, "%02d-%s.png", shot++, what);
        EXPECT_TRUE(host_png_write_indexed((out / name).c_str(), px, w, h, pitch, host_display_frame_palette()));
    }
    // The local view centred on a map point.
    static void look_at(int x, int y) {
        PlayerControl& c = control_table[0];
        c.view_x = static_cast<std::int16_t>(x - 320);
        c.view_y = static_cast<std::int16_t>(y - 224);
        map_clamp_view(&c.view_x, &c.view_y);
    }
    // The player takes the object as command kind 25 does.
    static void take(SpecialObject& o, int player) {
        PlayerControl& c = control_table[player];
        object_owned[static_cast<std::size_t>(player)] = &o;
        c.steer_kind = 2;
        o.owner = o.driver = static_cast<std::uint8_t>(player);
        c.steer_active = c.steer_guard = 1;
        c.overview_active = 0;
        sfx_play(9, sfx_mode_player, 0, 0, static_cast<std::uint8_t>(player), nullptr);
    }
    // A bomb from the machine, as command kind 28 does.
    static void drop_bomb(const SpecialObject& o, int player) {
        thing_spawn(34, o.x + 16, o.y + 8, 336, 0, o.throttle / 2, player, 1, o.altitude, 0, o.heading);
        sfx_play(160, sfx_mode_positional, o.x, o.y, 0, nullptr);
    }
    static bool playing(int id) {
        for (const SoundChannel& ch : sfx_channels)
            if (ch.active && ch.sound_id == id) return true;
        return false;
    }
    // Plain ground in a w x h block of cells at (cx, cy), so that the scene
    // does not depend on the level's map.
    static void clear_ground(int cx, int cy, int w, int h) {
        for (int y = cy; y < cy + h; ++y)
            for (int x = cx; x < cx + w; ++x)
                if (x >= 0 && y >= 0 && x < map_width && y < map_height) map_cells[map_row_offsets[y] + x] = 4;
    }
    // Team t's units, moved to a row at (x, y).
    static std::vector<UnitRecord*> crowd(int t, int n, int x, int y, int dx) {
        std::vector<UnitRecord*> v;
        for (UnitRecord* u = unit_arrays[static_cast<std::size_t>(t)]; u && u->x != level_free_marker; ++u) {
            if (static_cast<int>(v.size()) == n) break;
            u->x = static_cast<std::int16_t>(x + dx * static_cast<int>(v.size()));
            u->y = static_cast<std::int16_t>(y);
            v.push_back(u);
        }
        return v;
    }
};

}  // namespace

TEST_F(ObjectsOnDisc, TheMachinesCarriersMoversConvertersAndBurstsAtWork) {
    ASSERT_EQ(level_graphics_set, 3);
    ASSERT_EQ(level_graphics_index.level_carrier_flag, 1);
    // The level's set-up made the eight emitters.
    ASSERT_NE(particle_emitters, nullptr);
    int emitters = 0;
    while (particle_emitters[emitters].state != emitter_end) ++emitters;
    EXPECT_EQ(emitters, 8);
    frames(40);  // the level fades in

    // A flying machine over flying pogglets of team 1.
    const int mx = 30 * 16, my = 20 * 16;
    clear_ground(mx / 16 - 6, my / 16 - 6, 16, 12);
    SpecialObject* m = object_create_flying(static_cast<std::int16_t>(mx), static_cast<std::int16_t>(my), 0);
    ASSERT_NE(m, nullptr);
    SpecialObject& carrier = object_pool[object_index(m) + 1];
    ASSERT_EQ(carrier.kind, object_kind_carrier);
    scene_carrier = &carrier;
    game_tick_trace = trace_tick;
    before_objects = flyers_under_carrier;
    look_at(mx, my);
    take(*m, 0);
    frames(2);
    capture("machine-on-the-ground");
    EXPECT_EQ(count_state(1, {37}), 0);  // nothing is caught while it stands
    int snatched = 0;
    bool snatch_sound = false;
    for (int f = 0; f < 60 && m->state != object_state_flying; ++f) {
        frame();
        const int now = count_state(1, {37});
        if (now > 0) snatch_sound = snatch_sound || playing(141);
        snatched += now;
        if (m->altitude == 44) capture("machine-climbing-with-its-carrier");
    }
    before_objects = nullptr;
    EXPECT_EQ(m->state, object_state_flying);
    EXPECT_EQ(m->altitude, 54);
    EXPECT_EQ(carrier.altitude, 64);
    EXPECT_GT(snatched, 0);
    EXPECT_TRUE(snatch_sound);
    capture("machine-flying");

    // Steered toward a point to the right over team 2's pogglets.
    crowd(2, 4, mx + 160, my, 12);
    // The pointer to the right of the machine: the frame's pointer pass
    // sends the steering order, which steers the machine when its turn runs.
    for (int f = 0; f < 90; ++f) {
        control_table[0].pointer_x = static_cast<std::int16_t>(dd_screen_width / 2 + 150);
        control_table[0].pointer_y = static_cast<std::int16_t>(dd_screen_height / 2);
        frame();
    }
    EXPECT_GT(m->x, mx + 60);
    EXPECT_GT(m->throttle, 0);
    capture("machine-steered");
    drop_bomb(*m, 0);
    look_at(m->x, m->y + 60);
    bool blast = false;
    for (int f = 0; f < 40 && !blast; ++f) {
        frame();
        if (f == 2) capture("bomb-falling");
        for (std::uint32_t i = 0; i < thing_capacity && !blast; ++i)
            blast = thing_pool[i].active && thing_pool[i].type >= 10 && thing_pool[i].type <= 13;
    }
    EXPECT_TRUE(blast);
    frames(2);
    capture("bomb-blast");

    // A ground mover through a crowd of team 3, then the water takes it.
    const int gx = 10 * 16, gy = 40 * 16;
    clear_ground(gx / 16 - 2, gy / 16 - 3, 24, 8);
    SpecialObject* g = object_create_ground(static_cast<std::int16_t>(gx), static_cast<std::int16_t>(gy), 3);
    ASSERT_NE(g, nullptr);
    crowd(3, 5, gx + 60, gy + 8, 10);
    object_owned[3] = g;
    g->driver = 3;
    control_table[3].steer_active = 1;
    look_at(gx + 100, gy);
    int hit = 0;
    for (int f = 0; f < 40; ++f) {
        g->target_heading = 90;
        if (g->throttle < 60) ++g->throttle;
        frame();
        hit = std::max(hit, count_state(3, {17, 18, 38}));
        if (f == 20) capture("mover-through-the-crowd");
    }
    EXPECT_GT(hit, 0);
    EXPECT_GT(g->x, gx + 60);
    // The land under it turns to water: it sinks and breaks up.
    for (int y = g->y / 16 - 1; y <= g->y / 16 + 2; ++y)
        for (int x = g->x / 16 - 1; x <= g->x / 16 + 2; ++x) map_cells[map_row_offsets[y] + x] = 345;
    frames(2);
    EXPECT_EQ(g->active, 0);
    EXPECT_EQ(object_owned[3], nullptr);
    EXPECT_EQ(control_table[3].steer_active, 0);
    capture("mover-sinking");
    frames(6);
    capture("mover-debris");

    // A converter area over ordered pogglets of team 2.
    const int cx = 50 * 16, cy = 30 * 16;
    clear_ground(cx / 16 - 4, cy / 16 - 4, 8, 8);
    invention_use_x = static_cast<std::int16_t>(cx);
    invention_use_y = static_cast<std::int16_t>(cy);
    SpecialObject* area = object_create_converter(0);
    ASSERT_NE(area, nullptr);
    scene_area = area;
    before_objects = ordered_under_area;
    look_at(cx, cy);
    frames(1);
    EXPECT_GT(area->converted, 0);
    before_objects = nullptr;
    frames(1);
    capture("converter-area");

    // A burst of particles (as a building's smoke makes them), with shadows.
    ASSERT_EQ(particle_burst_spawn(static_cast<std::int16_t>(cx - 100), static_cast<std::int16_t>(cy), particle_anim_table), 1);
    frames(5);
    capture("particle-burst");
    frames(10);
    capture("particle-burst-later");

    // Pieces scattered in arcs, and a rock on hard ground.
    const int px = 60 * 16, py = 16 * 16;
    clear_ground(px / 16 - 6, py / 16 - 6, 12, 12);
    thing_blast_x = static_cast<std::int16_t>(px);
    thing_blast_y = static_cast<std::int16_t>(py);
    thing_spawn_team = 4;
    thing_scatter_four();
    ASSERT_EQ(thing_group_spawned, 1);
    int flying = 0;
    for (const Missile& mi : missile_slots) flying += mi.free == 0;
    EXPECT_EQ(flying, 4);
    look_at(px, py);
    int top = 0;
    for (int f = 0; f < 10; ++f) {
        frame();
        for (std::uint32_t i = 0; i < thing_capacity; ++i) {
            const Thing& t = thing_pool[i];
            if (t.active && t.type >= 18 && t.type <= 21) top = std::max(top, int{t.altitude});
        }
        if (f == 6) capture("pieces-in-flight");
    }
    EXPECT_GT(top, 16 + 20);  // they rise on their arcs
    frames(30);
    flying = 0;
    for (const Missile& mi : missile_slots) flying += mi.free == 0;
    EXPECT_EQ(flying, 0);  // landed, as remains
    capture("pieces-landed");
    map_cells[map_row_offsets[py / 16 + 3] + px / 16 + 3] = 96;  // hard ground
    ASSERT_EQ(thing_spawn(52, px + 40, py + 40, 108, 0, 0, 4, 1, 16, 0, 0), 1);
    missile_land(thing_spawned);
    EXPECT_EQ(particle_anim_table[0].count, 10);
    int bursts = 0;
    for (const Emitter* e = particle_emitters; e->state != emitter_end; ++e) bursts += e->state == emitter_active;
    EXPECT_GT(bursts, 0);
    frames(5);
    capture("rock-burst");
    frames(10);
    capture("rock-burst-later");
}
