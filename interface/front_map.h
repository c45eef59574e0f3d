// Front end: the screens' buttons, the pointer, and the level map's walk
// through the level order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct Image;

constexpr int front_worlds = 5;
constexpr int front_world_slots = 25;
constexpr std::size_t front_level_order_size = front_worlds * front_world_slots;  // 125

// Level-order entries that are no level.
constexpr std::uint8_t front_entry_end = 200;   // the world ends here
constexpr std::uint8_t front_entry_gap = 255;   // an empty place

// The level order: per world its 25 entries, a level number each, 200 where
// the world ends and 255 for an empty place.
extern std::array<std::uint8_t, front_level_order_size> front_level_order;
// Reads a level order of exactly 125 bytes; any entry that is neither a level
// (below 200) nor 200 becomes 255. False (order unchanged) for another size.
bool front_level_order_read(std::span<const std::uint8_t> bytes);

// A picture on a front-end screen (27 bytes in its packed form).
struct Button {
    std::int16_t id;
    std::int16_t x, y;              // screen position
    std::int16_t src_x, src_y;      // picture position in its source image
    std::int16_t lit_x, lit_y;      // the same while lit (flag 0x20)
    std::int16_t w, h;              // nothing is drawn when either is 0
    std::int16_t hit_x, hit_y, hit_w, hit_h;
    std::uint8_t flags;
};
constexpr std::size_t button_record_size = 27;

// Button flags: bits 0..1 the source image.
constexpr std::uint8_t button_image_globe = 0;   // the current world's globe
constexpr std::uint8_t button_image_map = 1;     // the current world's level pictures
constexpr std::uint8_t button_image_page = 2;    // front_page_image
constexpr std::uint8_t button_image_sprite = 3;  // front_sprite_image
constexpr std::uint8_t button_clickable = 0x04;
constexpr std::uint8_t button_hidden = 0x08;
constexpr std::uint8_t button_masked = 0x10;
constexpr std::uint8_t button_lit = 0x20;
constexpr std::uint8_t button_pressed = 0x80;
constexpr std::uint8_t button_list_end = 0xFF;
constexpr std::uint8_t button_none = 0xFF;

// The level-selection screen's buttons and the player-selection screen's,
// each list ended by a button with flags 0xFF.
extern Button front_level_buttons[11];
extern Button front_player_buttons[14];

// The pictures the buttons come from (loaded by the front end).
extern Image* front_page_image;
extern Image* front_sprite_image;
extern std::array<Image*, front_worlds> front_globe_images;
extern std::array<Image*, front_worlds> front_map_images;
// The front end's own palette and each world's.
extern std::uint8_t front_palette[768];
extern std::uint8_t front_world_palettes[front_worlds][768];

// Selection state.
extern int front_world;        // 0..4, -1 none
extern int front_slot;         // 0..24, 100..104 a hidden level, -1 none
extern int front_last_world, front_last_slot;
extern int front_held;         // frames the left button has been held, 0 when up
extern std::int16_t front_press_x, front_press_y;
extern int front_fade;         // the world palette fade, 102 when none runs
extern int front_frame;
extern std::int16_t front_pointer_x, front_pointer_y;

void front_buttons_draw(Button* list);
// The last shown, clickable button whose hit box holds the pointer strictly
// inside (the press's first point while the left button is held), or 0xFF.
// Clears every shown button's lit and pressed flags.
int front_buttons_hit(Button* list);
void front_pointer_move();
void front_pointer_draw();

// The entry at (world, slot); slots past 24 and worlds past 4 hold 200.
std::uint8_t front_entry(int world, int slot);
// 1 for the extra levels 120..129, 200 and 255.
int front_entry_skipped(int level);
// 1 when the entry is an extra level and every ordinary level before it, back
// to the previous extra level or the world's start, is completed.
int front_extra_reachable(int world, int slot);
void front_world_palette();
int front_world_next();
int front_world_prev();
int front_level_next();
int front_level_prev();
void front_level_first_playable();
void front_level_commit();

// The hidden player names (the setting POGGLETS_HIDDEN_NAMES, five names
// separated by commas) and the slot each selects: 100 + its place, or -1.
int front_hidden_slot(const char* name);
// With a selected profile whose name is hidden: its slot, world 1.
void front_apply_hidden_name();

// What a press on the level map did.
enum class FrontPress { none, stepped, play, quit, refused };
// Acts on button k of the level map under the press rules: on the first
// frame of a press, then on every frame after the twentieth it is held. The
// arrows step, quit ends the front end (front_state 6), play is refused on a
// locked level. The first frame gives the click or, refused, the error sound.
// The button is lit on every frame of the press.
FrontPress front_level_press(int k);
