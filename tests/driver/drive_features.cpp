// pog_drive_features DISC_ROOT OUT_DIR WHAT [FRAMES]: headless runs of the
// disc's feature levels, with captures of chosen frames in OUT_DIR.
//   features    the level of features: the kinds that lay the types its map
//               codes do not (5, 11, 12, 14, 16, 18..20) are laid beside team
//               0 and linked as the link orders do; then a pogglet of team 0
//               is put on every feature in turn. Prints each type that acted.
//   spawners    the level of spawners: prints what the spawners made.
//   challenge   the timed challenge with a scripted click on the briefing and
//               on the summary; the clock is cut to a few seconds. Prints the
//               frame the level ended on, why, and the world hash.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "creatures/invention_effects.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "driver/drive.h"
#include "host/host.h"
#include "host/host_clock.h"
#include "host/host_script.h"
#include "interface/control.h"
#include "things/thing.h"
#include "things/thing_update.h"
#include "tools/pogdata/disc_features.h"
#include "world/feature.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/map.h"
#include "world/score.h"
#include "world/session.h"

namespace {

std::string out_dir;

// One frame, captured when asked.
bool frame(bool capture, const char* name = nullptr) {
    if (capture) setenv("POGGLETS_CAPTURE", out_dir.c_str(), 1);
    const bool end = drive_frame();
    if (capture) unsetenv("POGGLETS_CAPTURE");
    if (capture && name) {
        // The host names captures by presentation; keep a name of our own too.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(out_dir, ec)) {
            const std::string f = e.path().filename().string();
            if (f.rfind("frame", 0) == 0) std::filesystem::rename(e.path(), std::filesystem::path(out_dir) / name, ec);
        }
    }
    return end;
}

bool plain(int x, int y) {
    return x > 0 && y > 0 && x < map_width - 1 && y < map_height - 1 && map_cells[map_row_offsets[y] + x] < 20;
}

// A cell of plain land with plain land w x h from it, near (cx, cy).
bool free_spot(int cx, int cy, int w, int h, int* ox, int* oy) {
    for (int r = 0; r < 20; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                bool ok = true;
                for (int y = -1; y <= h && ok; ++y)
                    for (int x = -1; x <= w && ok; ++x) ok = plain(cx + dx + x, cy + dy + y);
                if (!ok) continue;
                *ox = cx + dx;
                *oy = cy + dy;
                return true;
            }
    return false;
}

MapFeature* lay(int kind, int cx, int cy, int w, int h) {
    int x = 0, y = 0;
    if (!free_spot(cx, cy, w, h, &x, &y)) return nullptr;
    invention_use_x = static_cast<std::int16_t>(x * 16);
    invention_use_y = static_cast<std::int16_t>(y * 16);
    map_probe_x = invention_use_x;
    map_probe_y = invention_use_y;
    if (!map_probe() || !invention_effects[static_cast<std::size_t>(kind)]) return nullptr;
    invention_effects[static_cast<std::size_t>(kind)](0);
    for (int i = 0; i < feature_capacity && feature_array[i].cell_x != level_free_marker; ++i)
        if (feature_array[i].cell_x >= x && feature_array[i].cell_x <= x + 1 && feature_array[i].cell_y == y)
            return &feature_array[i];
    return nullptr;
}

int features() {
    drive_level_begin(disc_features_level - 1, 1);
    const PlayerControl& row = control_table[0];
    const int cx = (row.view_x + 320) / 16, cy = (row.view_y + 200) / 16;
    lay(5, cx + 6, cy - 4, 2, 2);
    lay(24, cx + 6, cy, 3, 2);
    lay(25, cx + 8, cy + 3, 1, 1);
    lay(34, cx + 10, cy + 3, 1, 1);
    if (MapFeature* t = lay(31, cx + 8, cy - 2, 2, 1)) {
        t->linked_cell_x = static_cast<std::int16_t>(t->cell_x + 6);
        t->linked_cell_y = t->cell_y;
        map_cells[map_row_offsets[t->linked_cell_y] + t->linked_cell_x] = 219;
    }
    for (int k = 0; k < 3; ++k)
        if (MapFeature* l = lay(36 + k, cx + 10 + 2 * k, cy - 4, 1, 1)) {
            l->linked_cell_x = static_cast<std::int16_t>((l->cell_x + 4) * 16);
            l->linked_cell_y = static_cast<std::int16_t>((l->cell_y + 6) * 16);
        }
    for (int f = 0; f < 20; ++f) frame(f == 19, "features_laid.png");
    for (int i = 0; i < feature_capacity && feature_array[i].cell_x != level_free_marker; ++i)
        std::printf("feature %d: type %d at (%d, %d)\n", i, feature_array[i].type, feature_array[i].cell_x,
                    feature_array[i].cell_y);

    // Every feature in turn gets a pogglet of team 0 on its cell (the bottom
    // row of a 2 x 2 one), as a pogglet walking in would.
    std::set<int> acted, tried;
    std::set<std::pair<int, int>> done;
    int shot = 0;
    for (int round = 0; round < 40; ++round) {
        MapFeature* f = nullptr;
        for (int i = 0; i < feature_capacity && feature_array[i].cell_x != level_free_marker; ++i) {
            MapFeature& g = feature_array[i];
            if (g.type == 5 || done.count({g.cell_x, g.cell_y})) continue;
            f = &g;
            break;
        }
        if (!f) break;
        done.insert({f->cell_x, f->cell_y});
        const int type = f->type;
        tried.insert(type);
        // A pogglet of either team that is standing or walking.
        UnitRecord* u = nullptr;
        for (int t = 0; t < 2 && !u; ++t)
            for (int i = 0; i < unit_capacity && unit_arrays[t][i].x != level_free_marker && !u; ++i)
                if (unit_arrays[t][i].state <= 3) u = &unit_arrays[t][i];
        if (!u) break;
        const int bx = f->cell_x, by = f->cell_y + f->h;
        u->x = static_cast<std::int16_t>(bx * 16 + 8);
        u->y = static_cast<std::int16_t>(by * 16 + 8);
        unit_current = u;
        feature_probe.cell_x = static_cast<std::int16_t>(bx);
        feature_probe.cell_y = static_cast<std::int16_t>(by);
        feature_probe.sub_x = 8;
        feature_probe.sub_y = 8;
        feature_enter(1);
        if (feature_probe.effect_happened) acted.insert(type);
        std::printf("type %d at (%d, %d): %s\n", type, bx, by, feature_probe.effect_happened ? "acted" : "nothing");
        char name[40];
        std::snprintf(name, sizeof name, "type%02d.png", type);
        for (int k = 0; k < 12; ++k) frame(k == 6 && shot < 30, name);
        ++shot;
    }
    for (int f = 0; f < 120; ++f) frame(f == 119, "features_after.png");
    std::printf("types acted:");
    for (int t : acted) std::printf(" %d", t);
    std::printf("\n");
    drive_level_end();
    return 0;
}

int spawners(std::uint32_t frames) {
    drive_level_begin(disc_spawners_level - 1, 1);
    for (std::uint32_t f = 0; f < frames; ++f) frame(f + 1 == frames, "spawners.png");
    std::map<int, int> types;
    for (std::uint32_t i = 0; i < thing_capacity; ++i)
        if (thing_pool[i].active) ++types[thing_pool[i].type];
    std::printf("walkers %d spreaders %d critters %d/%d\n", thing_count_walkers, thing_count_spreaders,
                thing_count_critters_main, thing_count_critters_other);
    std::printf("things by type:");
    for (const auto& [t, n] : types) std::printf(" %d:%d", t, n);
    std::printf("\n");
    drive_level_end();
    return 0;
}

int challenge(std::uint32_t seconds) {
    drive_level_begin(disc_challenge_level - 1, 1);
    score_challenge_setup();
    level_time_left = static_cast<std::uint16_t>(seconds);
    // A click on the briefing after half a second, and one on the summary.
    const std::uint64_t vblank = host_clock_micros() * 60 / 1000000;
    char script[200];
    std::snprintf(script, sizeof script, "input %" PRIu64 " left down\ninput %" PRIu64 " left up\n"
                  "input %" PRIu64 " left down\ninput %" PRIu64 " left up\n",
                  vblank + 30, vblank + 34, vblank + 60 * (seconds + 4), vblank + 60 * (seconds + 4) + 4);
    host_script_load_text(script);
    std::uint32_t f = 0;
    bool end = false;
    int opened = 0;
    for (int i = 0; i < feature_capacity && feature_array[i].cell_x != level_free_marker; ++i)
        opened += feature_array[i].type == 17;
    while (!end && f < 60 * (seconds + 20)) {
        const bool shot = f == 10 || f == 90 || f == 300 || score_end_frames == 1;
        char name[40];
        std::snprintf(name, sizeof name, "challenge%05u.png", f);
        end = frame(shot, name);
        ++f;
    }
    std::printf("portals %d sent %d score %d\n", opened, level_units_sent, score_value);
    std::printf("frame %u end %s hash %016" PRIx64 "\n", f, score_time_up ? "clock" : "other", world_hash());
    drive_level_end();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: pog_drive_features DISC_ROOT OUT_DIR features|spawners|challenge [N]\n");
        return 2;
    }
    setenv("POGGLETS_HOST", "headless", 0);
    out_dir = argv[2];
    std::filesystem::create_directories(out_dir);
    const std::string what = argv[3];
    const std::uint32_t n = argc > 4 ? static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 0;
    drive_open(argv[1]);
    int rc = 2;
    if (what == "features") rc = features();
    else if (what == "spawners") rc = spawners(n ? n : 600);
    else if (what == "challenge") rc = challenge(n ? n : 6);
    drive_close();
    return rc;
}
