// The invention bar of the control panel: its layout per screen size
// ("ISIZE320" / "ISIZE640") and its pointer input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int invention_bar_buttons = 8;
constexpr std::uint32_t invention_bar_layout_size = 90;
constexpr int invention_bar_button_none = 8;

// Per button: normal source x, y and pressed source x, y in the panel pieces.
struct InventionBarButton {
    std::int16_t normal_x, normal_y, pressed_x, pressed_y;
};

struct InventionBarSizes {
    std::int16_t slot_length;    // along the bar: icon and meter
    std::int16_t button_length;  // along the bar
    std::int16_t button_height;
    std::int16_t icon_w;
    std::int16_t icon_h;         // also the row height of the icon picture
    std::int16_t meter_w;
    std::int16_t meter_h;        // a full meter
    std::int16_t empty_x, empty_y;
    std::int16_t ready_x, ready_y;
    std::int16_t research_x, research_y;
};

extern std::array<InventionBarButton, invention_bar_buttons> invention_bar_rects;
extern InventionBarSizes invention_bar_sizes;

// Parses a 90-byte layout table into the two globals. Returns null when it is
// fit, else what is wrong with it (the globals are then left alone).
const char* invention_parse_isize(const std::uint8_t* data, std::size_t size);
// Layout reader of the bar's layout file: exactly 90 bytes, and slot and
// button lengths of at least 1; anything else is fatal, naming the file.
void invention_read_isize(std::FILE* file);

// What a position along the bar (0 at its start) selects: slot 0..5, or
// 6 + button (button 8 = none, also for a disabled one); -1 before the bar.
int invention_bar_hit(int rel_x, std::uint8_t player);

// Pointer input on the bar for control_cur_player (row control_current).
void invention_bar_input();
