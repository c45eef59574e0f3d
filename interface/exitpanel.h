// The exit panel: a small window over the play field on an own structure,
// with a button per class of occupants that sends one of them out per click;
// its layout per screen size ("TSIZE320" / "TSIZE640") and its page
// ("LEV%dT320" / "LEV%dT640").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct Building;

// The layout as stored; button and count positions are relative to the panel.
struct ExitPanelLayout {
    std::int16_t x, y, src_x, src_y;
    std::array<std::int16_t, 4> button_dx, button_dy, count_dx, count_dy;
    std::int16_t w, h, button_w, button_h;
    // The class buttons' five bobbing frames: source x and y per class.
    std::array<std::array<std::int16_t, 4>, 5> frame_src_x, frame_src_y;
};
extern ExitPanelLayout exitpanel_layout;
constexpr std::size_t exitpanel_layout_size = 128;
// The page sizes, by display mode 1 or 2.
constexpr std::uint16_t exitpanel_page_w[2] = {160, 320};
constexpr std::uint16_t exitpanel_page_h[2] = {80, 160};

// Checks a layout for screen size index big (0 small, 1 large): the panel on
// the screen, a button size above 0, the background and every bobbing frame
// inside the page. Returns null and takes the layout, or the reason.
const char* exitpanel_parse_layout(const std::uint8_t* data, std::size_t size, int big);
// Layout reader: the table's bytes, checked; a bad table is fatal, naming the file.
void exitpanel_read_layout(std::FILE* file);

// 1 when screen point (x, y) lies in the panel; *rel_x, *rel_y then hold it
// relative to the panel's corner, else -1, -1.
int exitpanel_hit(int x, int y, std::int16_t* rel_x, std::int16_t* rel_y);
// The class whose button holds the panel-relative point, or -1.
int exitpanel_button_at(int rel_x, int rel_y);

// The bobbing frame 0..4 of a class button for a fold argument.
int exitpanel_fold(int a);
// One draw's step of the bobbing counter of the row and the building's two
// bobbing bytes.
void exitpanel_bob_advance(std::uint8_t& counter, Building& b);
// The held-button rule: 1 when a press with the left button down acts on this
// frame (at once, after 12 simulation steps, then every 2).
int exitpanel_repeat_due(std::int16_t& repeat, std::uint8_t& press_repeat, bool step_frame);

// Loads the page of the display mode for the level's graphics set into
// panel_sheet unless it is there already.
void exitpanel_load();
// Draws the four class counts at their places ("%2d", a single digit centred).
void exitpanel_draw_counts(const std::uint8_t counts[4]);

// The network edition's forms (the single-player edition has its own). The
// counts shown and lowered are the player's muster snapshot
// (exitpanel_snapshot, with the orders' snapshot tables).
void exitpanel_draw();
void exitpanel_input();
void exitpanel_close();
