// The building-type and invention screens over the building screen, and the
// markers over occupied buildings and set lure flags.
#pragma once

#include <cstdint>

// First of the four marker frames in the level's 16-pixel sprite sheet.
constexpr std::uint16_t building_marker_first_frame = 340;

// Draws the animated owner marker over every occupied building and every set
// lure flag, from the 16-pixel sprite sheet, clipped to the play view.
void building_draw_markers();
