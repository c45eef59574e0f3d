#include "tools/pogdata/disc_hand.h"

#include <algorithm>
#include <cstdlib>

#include "interface/hand.h"

namespace {

bool plain_free(const DiscLevel& L, int x, int y) {
    if (x < 1 || y < 1 || x >= L.width - 1 || y >= L.height - 1) return false;
    if (L.cells[static_cast<std::size_t>(y * L.width + x)] >= 20) return false;
    for (const auto& team : L.units)
        for (const UnitRecord& u : team)
            if (u.x / 16 == x && u.y / 16 == y) return false;
    return true;
}

// Puts the tile on the plain cell nearest (x, y) that no start unit takes.
void put_near(DiscLevel& L, int x, int y, std::uint16_t tile) {
    for (int r = 0; r < 8; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != r || !plain_free(L, x + dx, y + dy)) continue;
                L.cells[static_cast<std::size_t>((y + dy) * L.width + x + dx)] = tile;
                return;
            }
}

}  // namespace

void disc_hand_first_level(DiscLevel& L) {
    for (int t = 0; t < level_tool_count; ++t) L.settings.put_u32(lsd::tool_thresholds + 4 * t, 0);
    // Three rows above each team's start pogglets, two cells apart: the crater left of
    // their middle, the special tile right of it.
    for (int p = 0; p < L.players; ++p) {
        const auto& team = L.units[static_cast<std::size_t>(p)];
        if (team.empty()) continue;
        int sx = 0, top = L.height;
        for (const UnitRecord& u : team) {
            sx += u.x / 16;
            top = std::min(top, u.y / 16);
        }
        const int mid = sx / static_cast<int>(team.size());
        put_near(L, mid - 1, top - 3, hand_tile_crater);
        put_near(L, mid + 1, top - 3, hand_tile_special);
    }
}
