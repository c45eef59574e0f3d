// pog_drive_meeting DISC_ROOT LEVEL SEED FRAMES CAPTURE_DIR [EVERY [events]]:
// runs a level headless with every team's pogglets, places team 0's lure flag
// at a building site near its builders at frame 100, captures the frame every
// EVERY frames (250 unless given) and prints the world hash every 1,000
// frames, the births, the buildings raised and the deaths by the state the
// pogglet died in. With "events" the script also helps the reactions along,
// every 1,000 frames from frame 400: it gives both teams value C enough for
// their soldiers' shots, and sets two pogglets of each team down, as a hand
// would, on cliff tiles (they fall), on structure stones (they hop off) and
// on water (they drown).
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "creatures/building.h"
#include "creatures/unit.h"
#include "driver/drive.h"
#include "driver/drive_units.h"
#include "host/host.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/stats.h"

namespace {

using Key = std::pair<int, std::uint16_t>;

std::map<Key, std::uint8_t> units_now() {
    std::map<Key, std::uint8_t> m;
    for (int t = 0; t < level_player_count && t < unit_team_count; ++t) {
        const UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        for (std::uint32_t i = 0; units && i < unit_capacity && units[i].x != level_free_marker; ++i)
            m[{t, units[i].serial}] = units[i].state;
    }
    return m;
}

std::set<std::pair<int, int>> buildings_now() {
    std::set<std::pair<int, int>> s;
    for (int i = 0; building_array && i <= level_building_capacity && building_array[i].cell_x != level_free_marker;
         ++i)
        if (building_array[i].state == building_state_building) s.insert({building_array[i].cell_x, building_array[i].cell_y});
    return s;
}

// A building site near the middle of team 0's builders.
bool flag_site(std::int16_t& x, std::int16_t& y) {
    const UnitRecord* units = unit_arrays[0];
    std::int64_t sx = 0, sy = 0;
    int n = 0;
    for (std::uint32_t i = 0; units && i < unit_capacity && units[i].x != level_free_marker; ++i) {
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
    const bool events = argc == 8 && std::string(argv[7]) == "events";
    if (argc != 6 && argc != 7 && !events) {
        std::fprintf(stderr, "usage: pog_drive_meeting DISC_ROOT LEVEL SEED FRAMES CAPTURE_DIR [EVERY [events]]\n");
        return 2;
    }
    host_set_backend(HostBackend::headless);
    drive_open(argv[1]);
    drive_units_level_begin(std::atoi(argv[2]), static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    const std::uint32_t frames = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10));
    const std::filesystem::path out = argv[5];
    const std::uint32_t every = argc >= 7 ? static_cast<std::uint32_t>(std::strtoul(argv[6], nullptr, 10)) : 250;
    std::filesystem::create_directories(out);
    DriveUnitLog log;
    std::map<Key, std::uint8_t> last = units_now();
    std::set<std::pair<int, int>> built = buildings_now();
    std::array<std::uint32_t, unit_state_count> deaths{};
    std::uint32_t births = 0, entered = 0, raised = 0;
    std::array<std::uint32_t, unit_state_count> seen{};
    std::uint32_t f = 0;
    for (; f < frames; ++f) {
        if (f == 100) {
            std::int16_t x = 0, y = 0;
            if (flag_site(x, y)) drive_units_flag(log, 0, x, y);
        }
        if (events && f >= 400 && (f - 400) % 1000 == 0) {
            const int round = static_cast<int>((f - 400) / 1000);
            for (int t = 0; t < level_player_count && t < unit_team_count; ++t) {
                stats_value_c[static_cast<std::size_t>(t)] = 4000;
                int slot = 0;
                drive_units_drop_on(t, slot, 2, 1120, 1199, 2 * round + 5 * t);  // cliffs
                drive_units_drop_on(t, slot, 2, 940, 1118, 2 * round + 3 * t);   // structure stones
                drive_units_drop_on(t, slot, 2, 340, 359, 2 * round + 7 * t);    // water
            }
        }
        drive_units_view_team(0);
        const bool ended = drive_frame();
        const auto now = units_now();
        for (const auto& [k, s] : now) {
            if (!last.count(k)) ++births;
            ++seen[s < unit_state_count ? s : 0];
        }
        // A pogglet gone from its array died in its state, or walked into a
        // building from a class state or a landing.
        for (const auto& [k, s] : last)
            if (!now.count(k)) {
                if (s < 4)
                    ++entered;
                else if (s < unit_state_count)
                    ++deaths[s];
            }
        last = now;
        const auto b = buildings_now();
        for (const auto& c : b) raised += !built.count(c);
        built = b;
        if (every && (f + 1) % every == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "meeting_%05u.png", f + 1);
            if (!drive_capture_png((out / name).string().c_str())) std::fprintf(stderr, "cannot write %s\n", name);
        }
        if ((f + 1) % 1000 == 0) std::printf("hash %u %016" PRIx64 "\n", f + 1, world_hash());
        if (ended) {
            ++f;
            break;
        }
    }
    std::printf("births %u\n", births);
    std::printf("buildings_raised %u\n", raised);
    std::printf("entered %u\n", entered);
    for (int s = 4; s < unit_state_count; ++s)
        if (deaths[static_cast<std::size_t>(s)]) std::printf("died %d %u\n", s, deaths[static_cast<std::size_t>(s)]);
    for (int s = 0; s < unit_state_count; ++s)
        if (seen[static_cast<std::size_t>(s)]) std::printf("seen %d %u\n", s, seen[static_cast<std::size_t>(s)]);
    std::printf("frames %u hash %016" PRIx64 "\n", f, world_hash());
    drive_level_end();
    drive_close();
    return 0;
}
