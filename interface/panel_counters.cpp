/*
 * Turns a player's amounts, or the four teams' unit counts, into fill lengths for the panel's
 * bars. The lengths rest on the bar geometry panel_parse_layout stores in the globals here, and
 * are 0 until it has done so.
 */
#include "interface/panel_counters.h"

#include <algorithm>

#include "creatures/unit.h"
#include "world/level.h"
#include "world/stats.h"

std::array<std::uint32_t, 4> panel_counters_shown{};
std::array<std::array<PanelBarLayout, 4>, 2> panel_layout_bars{};
std::int16_t panel_bar_cap_w = 0;
std::int16_t panel_bar_segment_w = 0;

void panel_tools_reset() {
    for (auto& row : panel_tool_available) row.fill(0);
    panel_counters_shown.fill(0);
}

namespace {

std::uint32_t bar_length(int bar, int side) {
    if (panel_bar_segment_w <= 0) return 0;  // no layout read yet
    const PanelBarLayout& b = panel_layout_bars[static_cast<std::size_t>(side & 1)][static_cast<std::size_t>(bar & 3)];
    // With dx 10, a cap of 6, end_x 96 and segments of 8 this is 80 / 8 + 3 = 13 segments, a full
    // length of 104.
    const int segments = (b.end_x - (b.dx + panel_bar_cap_w)) / panel_bar_segment_w + 3;
    return segments > 0 ? static_cast<std::uint32_t>(segments * panel_bar_segment_w) : 0;
}

}  // namespace

std::uint32_t panel_counters_update(int player, int bar, int side) {
    // The comparison bars 4..7 belong to no player (the panel asks for player 4).
    if (bar < 0 || bar > 7 || player < 0 || player > (bar >= 4 ? 4 : 3)) return 0;
    const auto p = static_cast<std::size_t>(player & 3);
    std::uint32_t value = 0;
    std::uint32_t cap = 0;
    switch (bar) {
    case 0: value = static_cast<std::uint32_t>(stats_energy[p]); cap = level_settings.energy_cap(); break;
    case 1: value = static_cast<std::uint32_t>(stats_value_b[p]); cap = level_settings.value_b_cap(); break;
    case 2: value = static_cast<std::uint32_t>(stats_value_c[p]); cap = level_settings.value_c_cap(); break;
    case 3: value = static_cast<std::uint32_t>(stats_value_d[p]); cap = level_settings.value_d_cap(); break;
    default: {
        value = static_cast<std::uint32_t>(game_team_unit_count[static_cast<std::size_t>(bar - 4)]);
        // The largest team sets the scale: beside a team of 40, a team of 10 gets a quarter of the
        // length.
        for (const std::int32_t n : game_team_unit_count) cap = std::max(cap, static_cast<std::uint32_t>(n));
        break;
    }
    }
    if (value == 0 || cap == 0) return 0;
    const std::uint32_t length = bar_length(bar, side);
    // The product is taken in 64 bits because value * 128 can exceed 32. A value of 50 with cap
    // 200 and length 104 gives 32, then 32 * 104 / 128 = 26.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) * 128 / cap * length / 128);
}
