/*
 * Builds one complete level: it takes a generated two-player map, applies the first level's tool
 * and tile changes, then overwrites the spawn settings and mine slots. Mines go in last, because
 * their search tests the finished cells and the start units. Pairs are stored from slot 0 without
 * gaps, and the remaining slots hold -1.
 */
#include "tools/pogdata/disc_hand_drops.h"

#include <algorithm>
#include <cstdlib>

#include "tools/pogdata/disc_hand.h"

namespace {

bool open_cell(const DiscLevel& L, int x, int y) {
    // Rejecting the outer ring first also keeps the cell index below inside the grid.
    if (x < 1 || y < 1 || x >= L.width - 1 || y >= L.height - 1) return false;
    if (L.cells[static_cast<std::size_t>(y * L.width + x)] >= 20) return false;
    // Positions count 16 to a cell: a unit at x 100 stands in column 6 and blocks columns 5 to 7.
    for (const auto& team : L.units)
        for (const UnitRecord& u : team)
            if (std::abs(u.x / 16 - x) <= 1 && std::abs(u.y / 16 - y) <= 1) return false;
    return true;
}

// A mine pair on plain ground near (cx, cy), its two halves and a cell
// around them open and clear of the pairs placed before; false when none
// fits.
bool place_mine(DiscLevel& L, int cx, int cy, int index) {
    for (int r = 0; r < 12; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                // Visits only the ring at distance r, so nearer spots win.
                if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                const int x = cx + dx, y = cy + dy;
                bool ok = true;
                // Only slots below index are read, so they must already be filled.
                for (int k = 0; k < index && ok; ++k)
                    ok = std::abs(L.settings.i16(lsd::mine_x + 2 * k) - x) > 4 ||
                         std::abs(L.settings.i16(lsd::mine_y + 2 * k) - y) > 2;
                for (int j = -1; j <= 1 && ok; ++j)
                    for (int i = -1; i <= 2 && ok; ++i) ok = open_cell(L, x + i, y + j);
                if (!ok) continue;
                L.settings.put_i16(lsd::mine_x + 2 * index, static_cast<std::int16_t>(x));
                L.settings.put_i16(lsd::mine_y + 2 * index, static_cast<std::int16_t>(y));
                return true;
            }
    return false;
}

}  // namespace

DiscLevel disc_hand_drops_level() {
    DiscLevel L = disc_make_level(disc_hand_drops_level_number, 3, 2, 64, 48);
    L.title = "Butterfingers";
    disc_hand_first_level(L);
    LevelSettings& s = L.settings;
    const int intervals[4] = {30, 60, 20, 25};
    const int maxima[4] = {8, 2, 8, 8};
    for (int i = 0; i < 4; ++i) {
        s.put_i16(lsd::spawn_interval + 2 * i, static_cast<std::int16_t>(intervals[i]));
        s.put_u8(lsd::spawn_max + i, static_cast<std::uint8_t>(maxima[i]));
    }
    s.put_i16(lsd::spawn_interval_spreaders, 40);
    s.put_u8(lsd::spreaders_max, 6);
    // Two mine pairs below team 0's pogglets.
    int sx = 0, bottom = 0;
    for (const UnitRecord& u : L.units[0]) {
        sx += u.x / 16;
        bottom = std::max(bottom, u.y / 16);
    }
    // Without units the map's middle column is used, which avoids dividing by zero.
    const int mid = L.units[0].empty() ? L.width / 2 : sx / static_cast<int>(L.units[0].size());
    int placed = 0;
    // A failed search leaves placed unchanged, so the next pair reuses that slot. With mid 20 the
    // searches start at columns 17 and 23.
    for (int k = 0; k < 2; ++k)
        if (place_mine(L, mid - 3 + 6 * k, bottom + 4, placed)) ++placed;
    for (int i = placed; i < level_mine_count; ++i) {
        s.put_i16(lsd::mine_x + 2 * i, -1);
        s.put_i16(lsd::mine_y + 2 * i, -1);
    }
    return L;
}
