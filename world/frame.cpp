#include "world/frame.h"

#include <algorithm>
#include <cstdlib>

#include "creatures/unit.h"
#include "interface/control.h"
#include "world/level.h"
#include "world/session.h"
#include "world/stats.h"
#include "world/tick.h"
#if !POG_EDITION_SOLO
#include "network/net.h"
#include "network/turn.h"
#include "world/rand.h"
#endif

int game_drawlist_compare(const DrawEntry& a, const DrawEntry& b) {
    // The key is kept in 16 bits and compared by its absolute value.
    const auto key = [](const DrawEntry& e) {
        const auto k = static_cast<std::int16_t>(e.y + e.height + std::abs(static_cast<int>(e.depth)));
        return std::abs(static_cast<int>(k));
    };
    const int ka = key(a), kb = key(b);
    if (ka != kb) return ka - kb;
    const int xa = static_cast<std::uint16_t>(a.x), xb = static_cast<std::uint16_t>(b.x);
    if (xa != xb) return xa - xb;
    return static_cast<int>(a.tie_break) - static_cast<int>(b.tie_break);
}

int game_drawlist_compare_qsort(const void* a, const void* b) {
    return game_drawlist_compare(*static_cast<const DrawEntry*>(a), *static_cast<const DrawEntry*>(b));
}

ViewClip game_view_clip_rect(const ViewClipSettings& s) {
    const bool doubled = s.view_double != 0;
    const bool small_screen = s.display_mode == 1;
    // 1. The dock rectangle, halved for the right and bottom docks when doubled.
    PanelDock d = s.dock;
    if (doubled && (s.panel_side == 1 || s.panel_side == 2)) {
        d.x = static_cast<std::int16_t>(d.x >> 1);
        d.y = static_cast<std::int16_t>(d.y >> 1);
        d.w = static_cast<std::int16_t>(d.w >> 1);
        d.h = static_cast<std::int16_t>(d.h >> 1);
    }
    // 2. The inset, halved when doubled and again on the small screen.
    int ix = s.inset.x, iy = s.inset.y;
    if (doubled) {
        ix >>= 1;
        iy >>= 1;
    }
    ViewClip c{};
    c.cols = doubled ? 20 : 40;
    c.rows = doubled ? 14 : 28;
    if (small_screen) {
        ix >>= 1;
        iy >>= 1;
    }
    // 3. The bottom margin and the window.
    const int margin = small_screen ? (doubled ? 8 : 16) : (doubled ? 16 : 32);
    int left = doubled ? ix * 2 : ix;
    int top = doubled ? iy * 2 : iy;
    int right = s.view_width - ix;
    int bottom = s.view_height - iy - margin;
    // 4. The docked panel, except in the finale.
    if (!s.alt_mode) {
        switch (s.panel_side) {
            case 3: left = std::max(left, d.x + d.w); break;
            case 1: right = std::min(right, static_cast<int>(d.x)); break;
            case 0: top = std::max(top, d.y + d.h); break;
            case 2: bottom = std::min(bottom, static_cast<int>(d.y)); break;
            default: break;
        }
    }
    // 5. Tile counts on the small screen; the window's origin when doubled.
    if (small_screen) {
        c.cols = static_cast<std::int16_t>(c.cols >> 1);
        c.rows = static_cast<std::int16_t>(c.rows >> 1);
    }
    if (doubled) {
        left >>= 1;
        top >>= 1;
    }
    c.left = static_cast<std::int16_t>(left);
    c.top = static_cast<std::int16_t>(top);
    c.right = static_cast<std::int16_t>(right);
    c.bottom = static_cast<std::int16_t>(bottom);
    return c;
}

// The drawing steps come with the tile map, draw list and panel modules; what
// runs here is the world's part of the frame.
void game_frame() {
    control_cur_player = control_local_player;
    control_current = &control_table[static_cast<std::size_t>(control_local_player & 3)];
    if (game_running == 1) {
        game_tick();
    } else {
#if !POG_EDITION_SOLO
        net_key = static_cast<std::uint16_t>(sim_rand());
        turn_send();
        turn_complete();
#endif
    }
    game_draw_teams();
}

void game_draw_teams() {
    const bool mode8 = level_settings.challenge() == 1 && level_settings.game_mode() == 8;
    for (int t = 0; t < level_player_count && t < 4; ++t) {
        const auto tt = static_cast<std::size_t>(t);
        if (game_team_unit_count[tt] == 0 && !mode8 && level_player_present[tt]) game_team_eliminate(t);
    }
}

// The hand-over of the player's special objects, lures and held things waits
// for those modules; the player leaves play and loses its values.
void game_team_eliminate(int player) {
    if (player < 0 || player > 3) return;
    const auto p = static_cast<std::size_t>(player);
    level_player_present[p] = 0;
    stats_energy[p] = 0;
    stats_value_b[p] = 0;
    stats_value_c[p] = 0;
    stats_value_d[p] = 0;
}
