// Palette and fades: the current palette of 256 colours, its upload to the
// display (colours 10..245; the system keeps 0..9 and 246..255), blends and
// fades by percent, and the darker upper half of the shadeable colours.
#pragma once

#include <cstdint>

// Flag of an entry the game owns.
constexpr std::uint8_t pal_flag_reserved = 0x01;

// The current palette, a 768-byte pool block (R, G, B per colour), or null.
extern std::uint8_t* pal_current;
// The system palette saved when the main window was made; 10..245 are
// overwritten by every upload.
extern std::uint8_t pal_system_saved[256][4];
extern std::uint8_t pal_fade_from[768];
extern std::uint8_t pal_fade_to[768];
extern std::int16_t pal_fade_percent;

// Saves the system's palette into pal_system_saved.
void pal_save_system_palette();
void pal_upload();
// pal_current = from + (to - from) x percent / 100 per byte, then upload.
void pal_blend(const std::uint8_t* to, const std::uint8_t* from, std::int8_t percent);
// One step of the running fade; -1 restarts it. 1 once past 100 %.
int pal_fade_step(std::int8_t step);
// Fades the current palette to black, one step per vertical blank.
void pal_fade_out(std::int8_t step);
// Colours 138..223 = 4/5 of colours 10..95.
void pal_make_shade_half(std::uint8_t* palette);
