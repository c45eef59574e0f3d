// The control panel's bars: their fill lengths from the four per-player values
// and the unit counts, and the reset of the panel tools.
#pragma once

#include <array>
#include <cstdint>

// Fill lengths of the four bars as last computed for the local player.
extern std::array<std::uint32_t, 4> panel_counters_shown;

// One bar row of the panel layout (per orientation and bar): the pieces that
// fix the bar's length. Zero until the screen-size layout has been read.
struct PanelBarLayout {
    std::int16_t dx;
    std::int16_t end_x;
};
extern std::array<std::array<PanelBarLayout, 4>, 2> panel_layout_bars;
extern std::int16_t panel_bar_cap_w;      // left-cap width
extern std::int16_t panel_bar_segment_w;  // segment width

// Clears every player's open tools and the bar fill lengths (level set-up).
void panel_tools_reset();
// The fill length in pixels of bar 0..3 (the four values against their caps)
// or 4..7 (the unit count of team bar - 4 against the largest team) of a
// player, for the panel on the given side.
std::uint32_t panel_counters_update(int player, int bar, int side);
