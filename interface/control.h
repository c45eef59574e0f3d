// Player control records: one row per player holding everything the interface
// knows about that player's hands on the game (view, pointer, buttons, tool,
// open screens, rectangles, overview window, tooltip, cursor shape).
//
// Per-row operations work on the row control_current points at; the player
// index of that row is control_cur_player. Outside the per-player loops
// control_current points at the local player's row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

// The in-memory row. Its fields sit at the offsets of the stored form (146
// bytes, little-endian), which saved games write byte for byte; the stored form
// is still read and written field by field through control_read/control_write.
struct PlayerControl {
    std::int16_t view_x;               //   0 view origin: map pixel at the view's left edge
    std::int16_t view_y;               //   2
    std::int16_t pointer_x;            //   4 pointer position on the screen
    std::int16_t pointer_y;            //   6
    std::int16_t zoom;                 //   8 320 is the only value stored
    std::int16_t reserved_10;          //  10 written (8), never read
    std::int16_t order_end_x;          //  12 -1 while the order rectangle is dragged
    std::int16_t order_end_y;          //  14
    std::int16_t order_start_x;        //  16
    std::int16_t order_start_y;        //  18
    std::int16_t order_x1;             //  20 order rectangle, sorted corners
    std::int16_t order_y1;             //  22
    std::int16_t order_x2;             //  24
    std::int16_t order_y2;             //  26
    std::int16_t class_end_x;          //  28 -1 from the start of a class drag
    std::int16_t class_end_y;          //  30
    std::int16_t class_start_x;        //  32
    std::int16_t class_start_y;        //  34
    std::int16_t class_x1;             //  36 class rectangle, sorted
    std::int16_t class_y1;             //  38
    std::int16_t class_x2;             //  40
    std::int16_t class_y2;             //  42
    std::int16_t reserved_44[2];       //  44 unused
    std::int16_t reserved_48[2];       //  48 written (120, 60), never read
    std::int16_t mouse_dx;             //  52 pointer movement since the last frame
    std::int16_t mouse_dy;             //  54
    std::int16_t map_x;                //  56 pointer position on the map
    std::int16_t map_y;                //  58
    std::uint16_t buttons;             //  60 bit 0 left, bit 1 right
    std::int16_t overview_x;           //  62 overview window position on the screen
    std::int16_t overview_y;           //  64
    std::int16_t overview_w;           //  66 overview window size
    std::int16_t overview_h;           //  68
    std::int16_t overview_grab_dx;     //  70 pointer offset inside the window while dragged
    std::int16_t overview_grab_dy;     //  72
    std::int16_t overview_cell_x;      //  74 map cell at the window's top-left
    std::int16_t overview_cell_y;      //  76
    std::int16_t tooltip_request;      //  78 text id asked for this frame, 0 none
    std::int16_t tooltip_text;         //  80 text id on show, 0 none
    std::int16_t tooltip_time;         //  82 frames the tooltip stays
    std::int16_t tooltip_duration;     //  84 full showing time
    std::int16_t reserved_86;          //  86 unused
    std::int16_t tooltip_top_up;       //  88 duration - duration * 25 / 100
    std::int16_t tooltip_top_up_half;  //  90 duration - duration * 50 / 100
    std::int16_t reserved_92;          //  92 duration * 25 / 100, never read
    std::int16_t view_w;               //  94 play view size in world pixels
    std::int16_t view_h;               //  96
    std::int16_t bscreen_repeat;       //  98 auto-repeat counter on the building screen
    std::int16_t reserved_100;         // 100 written (320), never read
    std::int16_t exit_repeat;          // 102 auto-repeat counter on the exit panel
    std::uint16_t selected_slot;       // 104 invention slot 0..5 selected; 6 none
    std::int16_t hand_cooldown;        // 106 hand cool-down ticks left
    std::int16_t reserved_108;         // 108 cleared by the options panel, never read
    std::uint8_t order_active;         // 110
    std::uint8_t class_active;         // 111
    std::uint8_t overview_moving;      // 112
    std::uint8_t overview_jump;        // 113
    std::uint8_t overview_resizing;    // 114
    std::uint8_t cell_marker;          // 115
    std::uint8_t reserved_116;         // 116 written, never read
    std::uint8_t bscreen_active;       // 117
    std::uint8_t bscreen_guard;        // 118
    std::uint8_t exit_active;          // 119
    std::uint8_t exit_guard;           // 120
    std::uint8_t type_active;          // 121
    std::uint8_t type_guard;           // 122
    std::uint8_t invscreen_active;     // 123
    std::uint8_t invscreen_guard;      // 124
    std::uint8_t steer_active;         // 125
    std::uint8_t steer_guard;          // 126
    std::uint8_t overview_active;      // 127
    std::uint8_t overview_guard;       // 128
    std::uint8_t steer_kind;           // 129 1 ground mover, 2 flying machine
    std::uint8_t panel_mode;           // 130 2 = docked, the only value stored
    std::uint8_t panel_side;           // 131 0 top, 1 right, 2 bottom, 3 left
    std::uint8_t tool;                 // 132 selected tool; 13 none
    std::uint8_t click_latch;          // 133 1 from a taken click until every button is up
    std::uint8_t cursor;               // 134 cursor shape drawn this frame
    std::uint8_t inv_assign_kind;      // 135 invention kind chosen on the invention screen; 0xFF none
    std::uint8_t reserved_136;         // 136 set to 0xFF, never read
    std::uint8_t press_repeat;         // 137
    std::uint8_t bscreen_anim;         // 138 0..7
    std::uint8_t exit_press_repeat;    // 139
    std::uint8_t exit_bob;             // 140
    std::uint8_t slot_remove_mode;     // 141
    std::uint8_t hand_cooling;         // 142
    std::uint8_t options_active;       // 143
    std::uint8_t options_guard;        // 144
    std::uint8_t reserved_145;         // 145 cleared by the options panel, never read
};

// Size of the stored form.
constexpr std::size_t control_stored_size = 146;

static_assert(sizeof(PlayerControl) == control_stored_size);
static_assert(offsetof(PlayerControl, buttons) == 60);
static_assert(offsetof(PlayerControl, view_w) == 94);
static_assert(offsetof(PlayerControl, order_active) == 110);
static_assert(offsetof(PlayerControl, tool) == 132);
static_assert(offsetof(PlayerControl, reserved_145) == 145);

constexpr int control_rows = 4;

extern PlayerControl control_table[control_rows];
// The row being processed.
extern PlayerControl* control_current;
// Player index (0..3) of control_current's row, and of the local player.
extern std::int8_t control_cur_player;
extern std::int8_t control_local_player;

// A team's pointer and order rectangle as the world sees them (the flying
// pogglets of an order face the pointer and hover inside the rectangle).
struct ControlWorldView {
    std::int16_t map_x = 0, map_y = 0;
    std::int16_t order_x1 = 0, order_y1 = 0, order_x2 = 0, order_y2 = 0;
};
// In the network edition the world must not read a player's own row, which
// the player's machine changes every frame and the others only when his
// orders run: the orders carrying the pointer and the order rectangle set
// these copies on every machine, the sender's own included.
extern std::array<ControlWorldView, control_rows> control_world;
void control_world_reset();
// The view of a team: the copy above in the network edition, the team's own
// row in the single-player edition.
ControlWorldView control_world_view(int team);

// The stored form: 146 bytes, little-endian, in field order. control_read
// leaves the row untouched unless the reader held the whole record (then it
// returns true).
bool control_read(ByteReader& r, PlayerControl& c);
void control_write(ByteWriter& w, const PlayerControl& c);
