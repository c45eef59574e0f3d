// The play-field pointer.
#pragma once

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
