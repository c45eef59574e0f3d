// The options panel: a small table-driven window over the play view in which
// the player switches sound, music, the advisor, the view size, the display
// resolution and the drawing options; its layout file ("OSIZE320"/"OSIZE640").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "interface/panel.h"  // panel_sheet_kind: 3 the small options page, 4 the large one

// One row of options_table. kind: 0 not shown, 1 switch, 2 slider, 3 list.
// A label of 255 means the row has no label button.
struct OptionEntry {
    int (*get)();
    std::int32_t maximum;
    std::uint8_t kind;
    std::uint8_t label_on;
    std::uint8_t label_off;
    void (*toggle)();
    void (*set)(int value);
    void (*value_up)();
    void (*value_down)();
    const char* (*item_name)(std::int32_t i);
};
constexpr int options_row_count = 15;
// The rows and a closing row whose getter is null.
extern const std::array<OptionEntry, options_row_count + 1> options_table;

// Two switches shown and flipped by the panel (0 or 1), not saved.
extern std::uint8_t options_switch_a;
extern std::uint8_t options_switch_b;
// The row whose knob is being dragged, -1 none.
extern std::int16_t options_grabbed_row;

// The layout, values as stored (rows and geometry relative to the panel origin).
struct OptionsPicture {
    std::int16_t width, height, source_x, source_y;
};
struct OptionsRowPlace {
    std::int16_t label_x, label_y, slider_x, slider_y;
};
struct OptionsLayout {
    std::array<std::int16_t, 32> frame;        // corner, edge pieces and fills
    std::array<OptionsRowPlace, 16> rows;
    std::array<OptionsPicture, 23> pictures;   // 0 slider background, 1 track, 2 knob, 3 label background, 4.. labels
    std::array<std::int16_t, 19> geometry;
};
extern OptionsLayout options_layout;
constexpr std::size_t options_layout_size = 414;

// Indices of the geometry values.
namespace options_geo {
constexpr int x = 0, y = 1, width = 2, height = 3, corner_x = 4, corner_y = 8, knob_y = 12, track_start = 13,
              track_end = 14, step_down_start = 15, step_up_end = 16, step_y = 17, step_height = 18;
}

// Checks a layout against a panel page of sheet_w x sheet_h: every picture and
// frame piece inside the page, sizes and counts not negative, a track span
// above 0. Returns null and takes the layout, or the reason and leaves it.
const char* options_parse_layout(const std::uint8_t* data, std::size_t size, int sheet_w, int sheet_h);
// Layout reader: the table's bytes, checked; a bad table is fatal, naming the file.
void options_read_layout(std::FILE* file);

// Called when the panel opens: loads the page of the display mode unless it is
// there already, and sets the resolution value and the applied value.
void options_open();
// Draws the open panel.
void options_draw();
// One frame of pointer input for the current player's panel.
void options_input();

// The knob's x offset from the track start for a value of a row's maximum,
// and the value a dragged position (from the track start) gives.
int options_knob_offset(std::int32_t value, std::int32_t maximum, int span);
std::int32_t options_drag_value(int position, std::int32_t maximum, int span);
