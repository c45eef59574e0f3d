#include "tools/pogdata/disc_hand.h"

#include "interface/hand.h"

namespace {

// The start pogglets stand in the cells (base x - 4 .. + 4, base y + 3 .. + 5),
// the view starting 160 x 120 pixels up-left of the base cell.
constexpr int crater_dx = 6, crater_dy = 3;
constexpr int special_dx = 6, special_dy = 5;

void put_on_plain_ground(DiscLevel& L, int x, int y, std::uint16_t tile) {
    if (x < 0 || y < 0 || x >= L.width || y >= L.height) return;
    std::uint16_t& code = L.cells[static_cast<std::size_t>(y * L.width + x)];
    if (code < 20) code = tile;
}

}  // namespace

void disc_hand_first_level(DiscLevel& L) {
    for (int t = 0; t < level_tool_count; ++t) L.settings.put_u32(lsd::tool_thresholds + 4 * t, 0);
    for (int p = 0; p < L.players; ++p) {
        const int bx = (L.view_x[static_cast<std::size_t>(p)] + 160) / 16;
        const int by = (L.view_y[static_cast<std::size_t>(p)] + 120) / 16;
        put_on_plain_ground(L, bx + crater_dx, by + crater_dy, hand_tile_crater);
        put_on_plain_ground(L, bx + special_dx, by + special_dy, hand_tile_special);
    }
}
