// The overview map window.
#pragma once

#include <cstdint>

// Frame piece size of the window (from the panel layout), used by the clamp.
extern std::int16_t minimap_frame_w;
extern std::int16_t minimap_frame_h;

// overview_w := w clamped to 20..320, overview_h := h clamped to 20..240, on
// the current row.
void minimap_resize(int w, int h);
// Keeps the current row's window inside the free screen area.
void minimap_clamp();
// Hides the current row's overview window while the options panel is open,
// keeping whether it was shown, and restores it afterwards.
void minimap_hide_save();
void minimap_hide_restore();
