#include "tools/pogdata/disc_meeting.h"

#include <vector>

#include "tools/pogdata/disc_terrain.h"
#include "world/map.h"

namespace {

std::uint16_t& at(DiscLevel& L, int x, int y) { return L.cells[static_cast<std::size_t>(y * L.width + x)]; }

UnitRecord soldier(int team, int cx, int cy, int facing) {
    UnitRecord u{};
    u.x = static_cast<std::int16_t>(cx * 16);
    u.y = static_cast<std::int16_t>(cy * 16);
    u.facing = static_cast<std::uint8_t>(facing);
    u.target_x = -1;
    u.target_y = -1;
    u.altitude = 16;
    u.state = 2;
    u.team = static_cast<std::uint8_t>(team);
    u.class_byte = static_cast<std::uint8_t>(unit_class_high | 2);
    u.anim_step = 1;
    u.causer = 4;
    u.gait = 4;
    u.health = 10;
    u.shift_period = static_cast<std::uint8_t>(3 + (cx + cy) % 6);
    return u;
}

// A land cell with no water beside it: changing its code keeps every shore
// as the tiling made it.
bool inland(DiscLevel& L, int x, int y) {
    if (x < 1 || y < 1 || x >= L.width - 1 || y >= L.height - 1) return false;
    const std::uint16_t c = at(L, x, y);
    if (c >= 40 && c <= 93) return false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const std::uint16_t n = at(L, x + dx, y + dy);
            if (n >= 340 && n <= 359) return false;
        }
    return true;
}

void put(DiscLevel& L, int x, int y, int code) {
    if (inland(L, x, y)) at(L, x, y) = static_cast<std::uint16_t>(code);
}

}  // namespace

DiscLevel disc_meeting_level(int number) {
    DiscLevel L = disc_make_level(number, 1, 2, 48, 36);
    L.title = "The Meeting";
    const int mx = L.width / 2, my = 8;
    // The meeting ground: plain land between the coast and the lake.
    for (int y = my - 3; y <= my + 3; ++y)
        for (int x = mx - 9; x <= mx + 9; ++x) put(L, x, y, (x * 3 + y) % 20);
    // Raised ground the builders level, structure stones the walkers hop
    // off, and a cliff edge with its stony foot above the ground.
    for (int x = mx - 2; x <= mx + 2; ++x) put(L, x, my + 1, 117 + (x + 3) % 3);
    put(L, mx, my - 1, 940);
    put(L, mx + 1, my - 1, 941);
    put(L, mx - 5, my + 2, 960);
    for (int x = mx - 4; x <= mx + 4; ++x) {
        put(L, x, my - 3, 1120 + (x & 7));
        put(L, x, my - 2, 94 + (x % 9));
    }
    // A pond on the way, with the shores the game's own tiling gives it.
    std::vector<std::uint8_t> water(L.cells.size(), 0);
    for (int y = my + 2; y <= my + 3; ++y)
        for (int x = mx + 4; x <= mx + 6; ++x) water[static_cast<std::size_t>(y * L.width + x)] = 1;
    disc_autotile_water(L.cells, L.width, L.height, water, static_cast<std::uint32_t>(number * 131));
    // Two tribes' soldiers facing each other across the ground.
    for (int i = 0; i < 4; ++i) {
        L.units[0].push_back(soldier(0, mx - 6 + (i & 1), my - 1 + (i >> 1) * 2, 1));
        L.units[1].push_back(soldier(1, mx + 5 + (i & 1), my - 1 + (i >> 1) * 2, 3));
    }
    // The views start on the meeting.
    for (int p = 0; p < 2; ++p) {
        L.view_x[static_cast<std::size_t>(p)] = static_cast<std::int16_t>(mx * 16 - 160);
        L.view_y[static_cast<std::size_t>(p)] = 0;
    }
    return L;
}
