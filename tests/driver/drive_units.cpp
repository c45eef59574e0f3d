/*
 * Starts a level with the units of four teams and lets test scripts move, watch and show them
 * between frames. The level start comes first, because the unit functions work straight on the
 * arrays, map and control rows of the running level. Scripts move units by writing their
 * positions, while the observer compares each unit with the copy kept in the log by its previous
 * call, so it belongs after every frame with the same log. Unit arrays are read up to the first
 * record marked free. Ground tests share the map_probe globals and overwrite them.
 */
#include "driver/drive_units.h"

#include <cstdlib>
#include <vector>

#include "creatures/lure.h"
#include "creatures/unit_walk.h"
#include "things/thing.h"
#include "host/host_display.h"
#include "host/host_png.h"
#include "interface/control.h"
#include "network/net.h"
#include "platform/dd.h"
#include "world/level.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/map.h"
#include "world/stats.h"

namespace {

// Mean distance (|dx| + |dy|) of a team's builders in their class state to a
// point, and the nearest; 0 and a large value when it has none.
std::pair<std::int32_t, std::int32_t> builders_to(int team, int x, int y) {
    const UnitRecord* units = unit_arrays[static_cast<std::size_t>(team & 3)];
    std::int64_t sum = 0;
    std::int32_t n = 0, nearest = 1 << 30;
    for (std::uint32_t i = 0; units && i < unit_capacity && units[i].x != level_free_marker; ++i) {
        const UnitRecord& u = units[i];
        // State 1 is the builders' class state; a builder in any other state is left out of both
        // results.
        if (u.state != 1) continue;
        const std::int32_t d = std::abs(u.x - x) + std::abs(u.y - y);
        sum += d;
        ++n;
        if (d < nearest) nearest = d;
    }
    return {n ? static_cast<std::int32_t>(sum / n) : 0, nearest};
}

// A point the probe rejects counts as dry. The call leaves its own point and tile in the probe
// globals.
bool water_at(int x, int y) {
    map_probe_x = static_cast<std::int16_t>(x);
    map_probe_y = static_cast<std::int16_t>(y);
    return map_probe() && tile_is_water(map_probe_tile);
}

}  // namespace

void drive_units_level_begin(int level, std::uint32_t seed) {
    // level_start takes no arguments, so the seed, level number and player set-up have to be in
    // the globals before it runs.
    sim_fixed_seed = seed;
    level_number = static_cast<std::uint16_t>(level);
    // Every team's start units are placed as for four players; the turns then
    // run for this one machine alone.
    net_local_player = 0;
    net_player_count = 4;
    net_player_active = {1, 1, 1, 1};
    level_start();
    net_player_count = 1;
    control_local_player = 0;
    control_cur_player = 0;
    control_current = &control_table[0];
    view_set_geometry();
}

// The log keeps the flag's team and place for drive_units_observe to check later. The start
// distance is the builders' mean at this moment, before any of them can react.
void drive_units_flag(DriveUnitLog& log, int player, std::int16_t x, std::int16_t y) {
    lure_flag_move(player, x, y);
    log.flag_team = player;
    log.flag_x = x;
    log.flag_y = y;
    log.flag_start_distance = builders_to(player, x, y).first;
}

// Moves units of one team around the first soldier of another and returns how many were moved.
// That can be fewer than count, and is at most eight, one for each spot.
int drive_units_drop_beside(int from, int to, int count) {
    const UnitRecord* soldiers = unit_arrays[static_cast<std::size_t>(to & 3)];
    const UnitRecord* soldier = nullptr;
    for (std::uint32_t i = 0; soldiers && i < unit_capacity && soldiers[i].x != level_free_marker; ++i)
        if (soldiers[i].state == 2) {
            soldier = &soldiers[i];
            break;
        }
    UnitRecord* units = unit_arrays[static_cast<std::size_t>(from & 3)];
    if (!soldier || !units) return 0;
    // Four spots lie 40 pixels off along an axis and four at 30 by 30, about 42 pixels, so all are
    // nearly equally far from the soldier.
    static constexpr int ox[8] = {40, -40, 0, 0, 30, -30, 30, -30};
    static constexpr int oy[8] = {0, 0, 40, -40, 30, 30, -30, -30};
    int dropped = 0, spot = 0;
    for (std::uint32_t i = 0; i < unit_capacity && units[i].x != level_free_marker && dropped < count; ++i) {
        UnitRecord& u = units[i];
        if (u.state >= 4) continue;
        // spot carries over from unit to unit, so a spot once used or rejected is not tried again.
        // If spot 0 is blocked, the first unit takes spot 1 and the second starts at 2.
        for (; spot < 8; ++spot) {
            const int x = soldier->x + ox[spot], y = soldier->y + oy[spot];
            // The ground is tested under the unit's foot, 8 right and 15 down from its position.
            // Codes up to 39 are accepted.
            map_probe_x = static_cast<std::int16_t>(x + 8);
            map_probe_y = static_cast<std::int16_t>(y + 15);
            if (!map_probe() || map_probe_tile > 39) continue;
            u.x = static_cast<std::int16_t>(x);
            u.y = static_cast<std::int16_t>(y);
            ++dropped;
            // The break skips the loop's increment; without this line the next unit would land on
            // the same spot.
            ++spot;
            break;
        }
    }
    return dropped;
}

// Sets units down on cells whose code lies in first to last, both included. from_slot is read and
// then moved past the last unit used, so a second call with the same variable takes other units:
// after slots 0 and 1 it is 2.
int drive_units_drop_on(int team, int& from_slot, int count, std::uint16_t first, std::uint16_t last, int skip) {
    UnitRecord* units = unit_arrays[static_cast<std::size_t>(team & 3)];
    if (!units || !map_cells || !map_row_offsets) return 0;
    std::vector<std::pair<int, int>> cells;
    // The outermost row and column on each side are left out.
    for (int cy = 1; cy + 1 < map_height; ++cy)
        for (int cx = 1; cx + 1 < map_width; ++cx) {
            const std::uint16_t code = map_cells[map_row_offsets[cy] + cx];
            if (code >= first && code <= last) cells.emplace_back(cx, cy);
        }
    if (cells.empty()) return 0;
    int dropped = 0;
    // skip chooses where in the row-by-row list to begin: 13 with 10 cells starts at index 3. The
    // empty list has already returned, so the remainder never divides by zero.
    std::size_t next = static_cast<std::size_t>(skip) % cells.size();
    for (std::uint32_t i = static_cast<std::uint32_t>(from_slot < 0 ? 0 : from_slot);
         i < unit_capacity && units[i].x != level_free_marker && dropped < count; ++i) {
        UnitRecord& u = units[i];
        if (u.state >= 4) continue;
        const auto [cx, cy] = cells[next];
        // The list wraps round, so with fewer cells than units some share a cell.
        next = (next + 1) % cells.size();
        // The foot (x + 8, y + 15) in the middle of the cell.
        u.x = static_cast<std::int16_t>(cx * 16);
        // For cell (10, 20) the unit stands at (160, 313), which puts its foot at (168, 328).
        u.y = static_cast<std::int16_t>(cy * 16 - 7);
        ++dropped;
        from_slot = static_cast<int>(i) + 1;
    }
    return dropped;
}

void drive_units_observe(DriveUnitLog& log) {
    // Facings run up, right, down, left, so adding 1 modulo 4 is a turn to the right.
    static constexpr int dx[4] = {0, 1, 0, -1};
    static constexpr int dy[4] = {-1, 0, 1, 0};
    // Keyed by team and serial rather than by slot, so a unit is matched wherever its record now
    // sits in the array.
    std::map<std::pair<int, std::uint16_t>, UnitRecord> now;
    for (int t = 0; t < level_player_count && t < unit_team_count; ++t) {
        const UnitRecord* units = unit_arrays[static_cast<std::size_t>(t)];
        for (std::uint32_t i = 0; units && i < unit_capacity && units[i].x != level_free_marker; ++i) {
            const UnitRecord& u = units[i];
            const int k = unit_class_of(u) & 3;
            if (u.state < 4 && u.frame <= 7) ++log.walked[static_cast<std::size_t>(k)][u.facing & 3];
            if (u.state < 4 && (u.frame == 38 || u.frame == 39)) ++log.idle[static_cast<std::size_t>(k)];
            if (u.state == 2 && u.gait != 4) ++log.soldiers_running;
            const auto key = std::make_pair(t, u.serial);
            const auto was = log.last.find(key);
            if (was != log.last.end()) {
                const UnitRecord& p = was->second;
                const int f = p.facing & 3;
                // A turn right in the middle of a walk that left the unit in
                // place (a shore step may move it back a pixel), with water
                // one step ahead of its foot.
                const int s = 2 * (p.gait != 4 ? 2 : 1);
                // Looks at six points: three side by side one pixel ahead of the old foot and
                // three a full step ahead, which is 2 pixels at gait 4 and 4 otherwise. Facing
                // right at (100, 100) with gait 4, these are x 109 and 110 with y 114 to 116.
                bool water = false;
                for (int side = -1; side <= 1; ++side)
                    water = water || water_at(p.x + 8 + s * dx[f] + side * dy[f], p.y + 15 + s * dy[f] + side * dx[f]) ||
                            water_at(p.x + 8 + dx[f] + side * dy[f], p.y + 15 + dy[f] + side * dx[f]);
                // A countdown above 1 means the walk was not about to run out, so its end does not
                // explain the turn.
                if (p.state < 4 && u.state < 4 && p.frame <= 7 && p.walk_countdown > 1 && u.facing == (f + 1) % 4 &&
                    std::abs(u.x - p.x) + std::abs(u.y - p.y) <= 1 && water)
                    ++log.water_turns;
            }
            now.emplace(key, u);
        }
    }
    // This call's copies become the base for the next one, and units no longer in an array drop
    // out.
    log.last.swap(now);
    // A negative value marks the first reading as not yet taken, so it is stored once while the
    // last is replaced on every call.
    if (log.value_d_first < 0) log.value_d_first = stats_value_d[0];
    log.value_d_last = stats_value_d[0];
    if (log.flag_team >= 0) {
        const auto [mean, nearest] = builders_to(log.flag_team, log.flag_x, log.flag_y);
        (void)mean;
        if (nearest < log.flag_nearest) log.flag_nearest = nearest;
        const MapLureFlag& flag = map_lure_flags[log.flag_team & 3];
        // The flag counts as built on when it is no longer set but still has the logged place; one
        // moved elsewhere does not. Once true, the result stays.
        if (!flag.set && flag.x == log.flag_x && flag.y == log.flag_y) log.flag_built = true;
    }
}

void drive_units_view_team(int team) {
    const UnitRecord* units = unit_arrays[static_cast<std::size_t>(team & 3)];
    std::int64_t sx = 0, sy = 0;
    std::int32_t n = 0;
    for (std::uint32_t i = 0; units && i < unit_capacity && units[i].x != level_free_marker; ++i) {
        sx += units[i].x;
        sy += units[i].y;
        ++n;
    }
    // A team without units leaves the view where it was.
    if (!n) return;
    PlayerControl& c = control_table[0];
    // Half the view is taken off to put the mean in its centre: 1000 with a width of 640 gives
    // 680. Clamping then keeps the view within the map.
    std::int16_t x = static_cast<std::int16_t>(sx / n - c.view_w / 2);
    std::int16_t y = static_cast<std::int16_t>(sy / n - c.view_h / 2);
    map_clamp_view(&x, &y);
    c.view_x = x;
    c.view_y = y;
}

bool drive_capture_png(const char* path) {
    int w = 0, h = 0, pitch = 0;
    const std::uint8_t* pixels = host_display_frame(w, h, pitch);
    if (!pixels || w <= 0 || h <= 0) return false;
    return host_png_write_indexed(path, pixels, w, h, pitch, host_display_frame_palette());
}

// Fills every slot of each team's array with units that depend only on the seed, the map and the
// running serial number.
void drive_units_fill_arrays(std::uint32_t seed) {
    // A linear congruential generator that relies on unsigned wrap-around. It returns bits 16 to
    // 30, 0 to 32767, because the low bits of such a generator repeat quickly.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    };
    // On a smaller map the remainders below would divide by zero or by a negative number.
    if (map_width_px <= 64 || map_height_px <= 64) return;
    for (int t = 0; t < level_player_count && t < unit_team_count; ++t) {
        UnitRecord* a = unit_arrays[static_cast<std::size_t>(t)];
        if (!a) continue;
        for (std::uint32_t i = 0; i < unit_capacity; ++i) {
            UnitRecord u{};
            // Draws points at least 32 pixels from the edges until the foot is on a code up to 39.
            // After 1000 misses the last point is kept, so the loop ends on any map.
            for (int tries = 0; tries < 1000; ++tries) {
                u.x = static_cast<std::int16_t>(32 + next() % (map_width_px - 64));
                u.y = static_cast<std::int16_t>(32 + next() % (map_height_px - 64));
                map_probe_x = static_cast<std::int16_t>(u.x + 8);
                map_probe_y = static_cast<std::int16_t>(u.y + 15);
                if (map_probe() && map_probe_tile <= 39) break;
            }
            // Classes go round by slot, and the state is set to the same number so each unit
            // starts in its class state.
            const int k = static_cast<int>(i % 4);
            u.class_byte = static_cast<std::uint8_t>(unit_class_high | k);
            u.state = static_cast<std::uint8_t>(k);
            u.team = static_cast<std::uint8_t>(t);
            u.facing = static_cast<std::uint8_t>(next() % 4);
            u.walk_countdown = static_cast<std::int16_t>(next() % 80);
            u.gait = unit_gait_walking;
            u.altitude = 16;
            u.health = 10;
            u.causer = 4;
            // Drawn from the shared counter, so units born later continue after these numbers.
            u.serial = unit_serial_next++;
            // One past the last thing index, so it refers to no thing.
            u.link = thing_capacity;
            u.shift_period = static_cast<std::uint8_t>(2 + next() % 8);
            a[i] = u;
        }
        // Every slot is taken, so the end marker goes into one extra record; the array must have
        // room for unit_capacity + 1.
        a[unit_capacity].x = level_free_marker;
    }
}
