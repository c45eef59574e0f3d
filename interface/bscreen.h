// The building screen: a picture over the play field with four class boxes in
// which every occupant of an own building is a small animated token, a pool
// for occupants taken out of their class, and the buttons of the building-type
// and invention screens; its layout file ("HSIZE320"/"HSIZE640").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct Building;

// Per player, the building shown on the player's building screen (null while
// closed).
extern std::array<Building*, 4> bscreen_building;

// ---- the layout: 26 tables, little-endian i16 values unless said

// A picture placement of table 14: a frame of the border picture (an index
// into table 15), its size and where it goes.
struct BscreenPlacement {
    std::uint32_t frame;
    std::int16_t width, height, x, y;
};
struct BscreenArea {
    std::int16_t x0, y0, x1, y1;  // relative to the screen origin, x1 and y1 exclusive
};

struct BscreenLayout {
    std::array<std::int16_t, 20> positions;                  // 1
    std::array<std::int16_t, 36> sizes;                      // 2
    std::array<std::array<std::int16_t, 8>, 4> classes;      // 3: picture x, y, 2 spare, take-out x, y, w, h
    std::array<std::int16_t, 32> sparkles;                   // 4: per class four frames {x, y} on the page
    std::array<std::int16_t, 10> strips;                     // 5: token strip {x, y} per class, then the puffs
    std::array<std::int16_t, 144> table6;                    // 6: {x, y} of the chooser's background first
    std::array<std::int16_t, 28> counts;                     // 7: {x, y} of the counts, then of the badges
    std::array<std::int16_t, 26> table8;
    std::array<std::int16_t, 22> table9;
    std::array<std::int16_t, 46> table10;
    std::array<std::int16_t, 16> table11;
    std::array<std::int16_t, 18> type_options;               // 12: {x, y} of options 1..8 (entry 0 unused)
    std::array<std::int16_t, 32> invention_rows;             // 13: {x, y} of rows 1..15 (entry 0 unused)
    std::array<BscreenPlacement, 14> placements;             // 14
    std::array<std::int16_t, 872> border_frames;             // 15: source x of each border frame
    std::array<std::int16_t, 4> table16;
    std::array<std::array<std::int16_t, 32>, 4> tables17;    // 17..20
    std::array<std::array<std::int16_t, 8>, 4> tables21;     // 21..24
    std::array<std::int16_t, 16> table25;
    std::array<BscreenArea, 9> areas;                        // 26: by area code
};
constexpr std::size_t bscreen_layout_size = 5012;
constexpr int bscreen_border_frames = 872;
extern BscreenLayout bscreen_layout;

// Names of the values of tables 1 and 2 (counted from 0).
namespace bscreen_pos {
constexpr int origin_x = 0, origin_y = 1, close_x = 2, close_y = 3, type_x = 4, type_y = 5, invent_x = 6,
              invent_y = 7, target_icon_x = 8, target_icon_y = 9, invention_icon_x = 10, invention_icon_y = 11, chooser_x = 12, chooser_y = 13,
              scroll_up_x = 16, scroll_up_y = 17, scroll_down_x = 18, scroll_down_y = 19;
}
// Values 2, 3 are the size of the building-type button and of the options of
// the building-type screen; 8, 9 the size of an invention row and of the
// scroll buttons (the close area keeps 6, 7).
namespace bscreen_size {
constexpr int width = 0, height = 1, type_w = 2, type_h = 3, invent_w = 4, invent_h = 5, close_w = 6,
              close_h = 7, row_w = 8, row_h = 9, token_w = 10, token_h = 11, sparkle_w = 12, sparkle_h = 13,
              token_step = 14, chooser_w = 15, chooser_h = 16;
}
// Area codes of table 26.
constexpr int bscreen_area_pool = 8;
// Frames of a token strip and of the puff strip, side by side.
constexpr int bscreen_token_frames = 8;

// The screen's origin on the screen (table 1 values 0, 1).
struct BscreenOrigin {
    std::int16_t x, y;
};
extern BscreenOrigin bscreen_origin;

// Checks a layout against the building page of page_w x page_h and the border
// picture: sizes above 0, table-14 frames below 872, every picture taken from
// the page or the border picture inside it, every area inside the screen and
// room for a token in each class box and the pool. Returns null and takes the
// layout, or the reason and leaves it.
const char* bscreen_parse_layout(const std::uint8_t* data, std::size_t size, int page_w, int page_h);
// Layout reader: the table's bytes, checked; a bad table is fatal, naming the file.
void bscreen_read_layout(std::FILE* file);

// ---- tokens

struct BscreenToken {
    std::int16_t x, y;            // top-left, relative to the screen origin
    std::int16_t target_x, target_y;
    std::uint8_t home;            // area the token belongs in
    std::uint8_t area;            // area it wanders in once it got there
    std::uint8_t state;           // 4..7 in the class box of class state - 4, 8 in the pool, 9 free
    std::uint8_t unit_class;
    std::uint8_t phase;           // step of its hop
    std::uint8_t walking;         // 1 while it walks to another area
};
struct BscreenPuff {
    std::int16_t x, y;
    std::uint8_t frame;           // 0..7
    std::uint8_t active;
};
constexpr int bscreen_token_count = 50;  // the largest capacity of any building type
constexpr std::uint8_t bscreen_token_free = 9;
constexpr std::uint8_t bscreen_token_pool = 8;

extern BscreenToken* bscreen_tokens;
extern BscreenPuff* bscreen_puffs;
// Per class: the box's animation step (4 = idle) and the draws until its next step.
extern std::array<std::uint8_t, 4> bscreen_class_seq;
extern std::array<std::uint8_t, 4> bscreen_class_wait;
// The seed of the screen's own generator (token home points); cosmetic, local.
extern std::uint32_t bscreen_seed;

// Level set-up and teardown: the token and puff arrays in the pool.
void bscreen_tokens_alloc();
void bscreen_tokens_free();

// ---- what the screen shows

// The shown building's counts for player p: per class the occupants shown in
// the class boxes and the pending ones in the pool, and the target type.
struct BscreenCounts {
    std::array<std::uint8_t, 4> count;
    std::array<std::uint8_t, 4> pending;
    std::uint8_t target_type;
};
// False when player p has no building or nothing to show it from.
bool bscreen_shown_counts(int p, BscreenCounts& out);
// Sets the shown building's target type for player p (the building-type screen).
void bscreen_set_target_type(int p, std::uint8_t type);

// The pool classes a class box takes from, in order.
constexpr std::array<std::array<std::uint8_t, 4>, 4> bscreen_pool_order{{
    {0, 1, 2, 3}, {1, 0, 2, 3}, {2, 0, 1, 3}, {3, 0, 1, 2}}};

// Called when the local player's screen opens (after the player's snapshot was
// taken): box state cleared, classes idle, the page loaded when another is
// there, tokens laid out from the counts. Returns 0 and leaves the screen
// closed (error sound, no token laid out) when there is nothing to show, so
// that the caller sends no opening order; else 1.
int bscreen_open();

// With flag 1, a free token of the local screen becomes a token of the class
// in its class box (an occupant entered the shown building). Returns the
// token's index, -1 when none is free.
int bscreen_token_add(std::uint8_t unit_class, std::uint8_t flag);

// The tokens' walk: a token of class box c (or the pool) moves there and gets
// a new home point in it.
void bscreen_token_send(BscreenToken& t, std::uint8_t state);
// The first token in the given state (and class, unless unit_class is 4), or null.
BscreenToken* bscreen_token_find(std::uint8_t state, std::uint8_t unit_class);

// Per frame for the local player: the screen picture, the target type and the
// current invention, the class boxes, the tokens, the counts.
void bscreen_draw();
void bscreen_draw_icon();
void bscreen_tokens_update();
void bscreen_class_anim();
void bscreen_tokens_trim();
void bscreen_draw_tokens();

// Blits icon frame n of the level's icon picture, or a table-14 placement's
// frame of the border picture, at screen position (x, y), masked.
void bscreen_icon(int frame, int x, int y);
void bscreen_border_frame(const BscreenPlacement& p, int x, int y);

// The background of the building-type and invention screens.
void bscreen_draw_chooser();

// The held-button rule of the screen's left button: a press acts at once,
// then after 11 more simulation steps, then every 2. Returns 1 when the frame
// acts.
int bscreen_repeat_step();

#if !POG_EDITION_SOLO
// Per frame while the screen has the input, for control_current's player.
void bscreen_input();
// Takes one pooled occupant back for class c, trying the pool classes in c's
// preference order; the pool class taken, or -1 when the pool is empty.
int bscreen_take_pending(int c);
// Closes the screen: pooled occupants back to their classes, the close order
// queued when the outgoing list has room.
void bscreen_commit();
#endif
