// The play-field pointer.
#pragma once

#include <cstddef>
#include <cstdint>

// What the pointer of the row being processed is over, recomputed every frame.
struct PointerContext {
    // The three mouse-button latches as the window procedure left them, copied
    // in by win_read_mouse every frame.
    std::uint8_t button_left = 0;
    std::uint8_t button_right = 0;
    std::uint8_t button_right_latch = 0;
    std::int16_t rel_x = 0;  // relative to the panel or screen under the pointer; -1, -1 outside
    std::int16_t rel_y = 0;
    std::uint8_t left_only = 0;  // buttons == 1
    std::uint8_t right_only = 0; // buttons == 2
    std::uint8_t no_button = 0;  // buttons == 0
    std::uint8_t in_bar = 0;
    std::uint8_t over_panel = 0;
    std::uint8_t over_overview = 0;
    std::uint8_t on_options = 0;
    std::uint8_t on_exit = 0;
    std::uint8_t on_bscreen = 0;
    std::uint8_t on_type = 0;
    std::uint8_t on_invscreen = 0;
    std::uint8_t steering = 0;
    std::uint8_t order_rect = 0;
    std::uint8_t class_rect = 0;
    std::uint8_t over_object = 0;
    std::uint8_t over_thing = 0;
};

extern PointerContext pointer_hits;

// A screen rectangle; a point is inside when x <= px < x + w, y <= py < y + h.
struct ScreenBox {
    std::int16_t x, y, w, h;
};
bool pointer_rect_holds(const ScreenBox& r, int x, int y);
// The screen rectangles of the options panel, the exit panel and the
// building screen, from their layouts.
ScreenBox pointer_options_rect();
ScreenBox pointer_exit_rect();
ScreenBox pointer_bscreen_rect();

// Classifies the pointer of the row at control_current into pointer_hits.
void pointer_update_flags();
// 1 while the overview window may take the pointer: shown, nothing in the
// hand, no class rectangle, and no order rectangle still being dragged.
bool pointer_overview_may_take();

// The right-click information about what lies under the pointer, posted to
// the player's advisor (advisor messages on only).
void pointer_hover_units();
// Writes the team's digit '1'..'4' into a message row at its number column
// (row byte 1, counted from the text at byte 2); nothing when the column does
// not lie inside the row's text.
void pointer_write_team_digit(std::uint8_t* row, std::size_t row_size, int team);

// The play field's pointer for the row at control_current, every frame that
// no screen blocks it.
void pointer_playfield();

// Clears the pointer part of the local control row.
void pointer_reset();

// 1 into pointer_hits.over_object when the pointer's map position lies in the
// 32 x 32 box of object_current; over_thing likewise for thing_current's
// 16 x 16 box.
std::uint8_t pointer_hover_object();
std::uint8_t pointer_hover_thing();

#if !POG_EDITION_SOLO
// Moves the local pointer by the mouse, follows a steered object or scrolls
// the view at the screen's edges, and sets the pointer's map position.
void pointer_move();
#endif
