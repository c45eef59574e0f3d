/*
 * Opens the built data disc headless, starts and ends its levels, picks a level by map size or by
 * measured frame cost, and fills the running level's unit arrays. The two searches start and end
 * each level they look at, so they need an open Disc and belong before the caller's own
 * level_begin. Their findings stay in statics for the rest of the process. The fill works on the
 * globals of the running level, so it belongs between level_begin and level_end.
 */
#include "bench_disc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "creatures/unit.h"
#include "creatures/unit_slots.h"
#include "driver/drive.h"
#include "host/host.h"
#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/dd.h"
#include "things/thing.h"
#include "world/level.h"

namespace bench {

namespace {

std::string disc_root() { return std::string(POG_TEST_DATA_DIR) + "/disc"; }

// The play field of the 640 x 480 view: its width and the rows above the
// bottom margin.
constexpr int field_w = 640, field_h = 448;

// The seed is fixed at start and not reset by a fill, so a run repeats the same numbers as long as
// the calls come in the same order.
std::uint32_t spread_seed = 1;
// Gives 0 to n - 1, and 0 when n is 0 or less. The low 16 bits are dropped because they repeat
// soonest in such a generator. From seed 1 the first step shifts down to 16838, so spread(4) gives
// 2.
int spread(int n) {
    spread_seed = spread_seed * 1103515245u + 12345u;
    return static_cast<int>((spread_seed >> 16) % static_cast<std::uint32_t>(n > 0 ? n : 1));
}

}  // namespace

Disc::Disc() {
    host_set_backend(HostBackend::headless);
    drive_open(disc_root().c_str());
}

Disc::~Disc() { drive_close(); }

int disc_level_count() {
    // The levels numbered from 1 without a gap (the disc's network and hidden
    // levels come later in the numbering).
    static const int count = [] {
        // n levels are known and number n + 1 is probed. With 1, 2 and 4 present the count is 2. A
        // file system error also reads as absent and ends the count.
        int n = 0;
        std::error_code ec;
        for (;;) {
            char name[32];
            std::snprintf(name, sizeof name, "LEVEL%03d.PGL", (n + 1) % 1000);
            if (!std::filesystem::exists(std::filesystem::path(disc_root()) / "LVL" / name, ec)) break;
            ++n;
        }
        return n;
    }();
    return count;
}

void level_begin(int level) {
    drive_level_begin(level, 1);
    view_double = 0;
    // The switch is a toggle, so it is made only when the mode is not already 2; otherwise
    // starting level after level would flip it back.
    if (dd_display_mode != 2) dd_toggle_resolution();
    view_set_geometry();
}

void level_end() { drive_level_end(); }

int disc_largest_level() {
    static int largest = -1;
    if (largest >= 0) return largest;
    std::uint32_t most = 0;
    for (int level = 0; level < disc_level_count(); ++level) {
        level_begin(level);
        // The first level is taken whatever its size, and the strict comparison then keeps the
        // earlier of equals. The count belongs to the running level, so it is read before
        // level_end.
        if (largest < 0 || map_cell_count > most) {
            most = map_cell_count;
            largest = level;
        }
        level_end();
    }
    return largest < 0 ? 0 : largest;
}

int disc_dearest_level(int unit_room) {
    // Every level's frame time and unit room, measured once.
    static std::vector<std::pair<double, int>> levels;
    if (levels.empty()) {
        for (int level = 0; level < disc_level_count(); ++level) {
            level_begin(level);
            for (int f = 0; f < 60; ++f) drive_frame();  // past the fade-in
            const Clock::time_point t0 = Clock::now();
            for (int f = 0; f < 300; ++f) drive_frame();
            // The whole run's time is stored, as only the ranking matters. Room is teams times
            // slots: 4 teams of 150 give 600, so a unit_room of 601 rules that level out.
            levels.emplace_back(seconds_between(t0, Clock::now()), level_player_count * static_cast<int>(unit_capacity));
            level_end();
        }
    }
    int dearest = -1;
    for (int level = 0; level < static_cast<int>(levels.size()); ++level) {
        if (levels[static_cast<std::size_t>(level)].second < unit_room) continue;
        if (dearest < 0 || levels[static_cast<std::size_t>(level)].first > levels[static_cast<std::size_t>(dearest)].first)
            dearest = level;
    }
    return dearest;
}

int fill_unit_arrays(bool in_view) {
    constexpr int walk_limits[4] = {200, 80, 100, 400};
    const PlayerControl& view = control_table[static_cast<std::size_t>(control_local_player & 3)];
    int total = 0;
    for (int t = 0; t < level_player_count && t < 4; ++t) {
        UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        if (!units) continue;
        // The slot search works on the array set here and leaves its result in unit_new; null
        // there means the team is full.
        unit_alloc_array = units;
        for (int i = 0;; ++i) {
            unit_find_free_slot();
            if (!unit_new) break;
            UnitRecord& u = *unit_new;
            const int k = i % 4;
            u = UnitRecord{};
            // The class follows the slot order: i = 5 gives k = 1, so state 1 and a countdown from
            // 0 to 79.
            u.class_byte = static_cast<std::uint8_t>(unit_class_high | k);
            u.state = static_cast<std::uint8_t>(k);
            u.facing = static_cast<std::uint8_t>(spread(4));
            u.gait = 4;
            u.walk_countdown = static_cast<std::int16_t>(spread(walk_limits[k]));
            u.health = 10;
            u.serial = unit_serial_next++;
            u.link = static_cast<std::uint16_t>(thing_capacity);
            u.altitude = 16;
            u.team = static_cast<std::uint8_t>(t);
            u.target_x = u.target_y = -1;
            u.x = static_cast<std::int16_t>(spread(map_width_px - 16));
            u.y = static_cast<std::int16_t>(spread(map_height_px - 16));
        }
        int in_team = 0;
        // Walks old and new units alike up to the free marker, so the array must be closed by one
        // even when full.
        for (int i = 0; units[i].x != level_free_marker; ++i, ++in_team) {
            if (in_view) {
                // Inside the play field and on the map.
                const int w = std::min(field_w, map_width_px - view.view_x) - 16;
                const int h = std::min(field_h, map_height_px - view.view_y) - 16;
                units[i].x = static_cast<std::int16_t>(view.view_x + spread(w));
                units[i].y = static_cast<std::int16_t>(view.view_y + spread(h));
            }
            ++total;
        }
        // As the next unit pass counts them (the frame eliminates a team
        // counted empty).
        game_team_unit_count[static_cast<std::size_t>(t)] = in_team;
    }
    return total;
}

}  // namespace bench
