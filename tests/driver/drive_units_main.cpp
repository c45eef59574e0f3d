// pog_drive_units DISC_ROOT LEVEL SEED FRAMES CAPTURE_DIR [scan]: runs a level of the
// disc headless with the view on team 0, places team 0's lure flag at a
// building site near its builders at frame 100, sets four of team 1's
// walkers down beside team 0's soldiers at frame 200, captures the frame every 500
// frames into CAPTURE_DIR and prints what the pogglets did. With "scan" the
// soldiers' searches scan every unit instead of asking the unit index first
// (the world must come out the same).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "creatures/building.h"
#include "creatures/lure.h"
#include "creatures/unit_index.h"
#include "creatures/unit.h"
#include "driver/drive.h"
#include "driver/drive_units.h"
#include "host/host.h"
#include "world/hash.h"
#include "world/level.h"

namespace {

// A building site near the middle of team 0's builders (any unit when it
// has none), nearest first, at least min_away pixels from (x, y) as given.
bool flag_site(std::int16_t& x, std::int16_t& y, int min_away) {
    const int away_x = x, away_y = y;
    const UnitRecord* units = unit_arrays[0];
    std::int64_t sx = 0, sy = 0;
    int n = 0;
    for (int pass = 0; pass < 2 && n == 0; ++pass)
        for (std::uint32_t i = 0; units && i < unit_capacity && units[i].x != level_free_marker; ++i) {
            if (pass == 0 && units[i].state != 1) continue;
            sx += units[i].x;
            sy += units[i].y;
            ++n;
        }
    if (!n) return false;
    const int cx = static_cast<int>(sx / n) / 16, cy = static_cast<int>(sy / n) / 16;
    for (int r = 0; r < 24; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::abs(dx) != r && std::abs(dy) != r) continue;
                const int px = (cx + dx) * 16 + 8, py = (cy + dy) * 16 + 8;
                if (px < 0 || py < 0 || px >= map_width_px || py >= map_height_px) continue;
                if (std::abs(px - away_x) + std::abs(py - away_y) < min_away) continue;
                if (building_site_ok(static_cast<std::int16_t>(px), static_cast<std::int16_t>(py), 0)) {
                    x = static_cast<std::int16_t>(px);
                    y = static_cast<std::int16_t>(py);
                    return true;
                }
            }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && !(argc == 7 && std::string(argv[6]) == "scan")) {
        std::fprintf(stderr, "usage: pog_drive_units DISC_ROOT LEVEL SEED FRAMES CAPTURE_DIR [scan]\n");
        return 2;
    }
    unit_index_enabled = argc != 7;
    host_set_backend(HostBackend::headless);
    drive_open(argv[1]);
    drive_units_level_begin(std::atoi(argv[2]), static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    const std::uint32_t frames = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10));
    const std::filesystem::path out = argv[5];
    std::filesystem::create_directories(out);
    DriveUnitLog log;
    std::uint32_t f = 0;
    for (; f < frames; ++f) {
        if (f == 100) {
            // Team 0's flag draws its builders; team 1's, set in team 0's
            // land, draws its builders across the map to team 0's soldiers.
            std::int16_t x = 0, y = 0;
            if (flag_site(x, y, 0)) {
                drive_units_flag(log, 0, x, y);
                if (level_player_count > 1 && flag_site(x, y, 96)) lure_flag_move(1, x, y);
            }
        }
        // A hand sets team 1's walkers down beside team 0's soldiers.
        if (f == 200 && level_player_count > 1) drive_units_drop_beside(1, 0, 4);
        drive_units_view_team(0);
        const bool ended = drive_frame();
        drive_units_observe(log);
        if ((f + 1) % 500 == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "units_%05u.png", f + 1);
            if (!drive_capture_png((out / name).string().c_str())) std::fprintf(stderr, "cannot write %s\n", name);
        }
        if (ended) {
            ++f;
            break;
        }
    }
    for (int k = 0; k < 4; ++k) {
        std::printf("walked %d", k);
        for (int d = 0; d < 4; ++d) std::printf(" %u", log.walked[k][d]);
        std::printf("\n");
    }
    std::printf("idle %u %u %u %u\n", log.idle[0], log.idle[1], log.idle[2], log.idle[3]);
    std::printf("water_turns %u\n", log.water_turns);
    std::printf("soldiers_running %u\n", log.soldiers_running);
    std::printf("value_d %d %d\n", log.value_d_first, log.value_d_last);
    std::printf("flag %d %d %d start %d nearest %d built %d\n", log.flag_team, log.flag_x, log.flag_y,
                log.flag_start_distance, log.flag_nearest, log.flag_built ? 1 : 0);
    std::printf("frames %u hash %016" PRIx64 "\n", f, world_hash());
    drive_level_end();
    drive_close();
    return 0;
}
