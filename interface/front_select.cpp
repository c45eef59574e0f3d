// The level map: a turning globe, the selected level's picture, arrows
// through worlds and levels, quit and play, and a badge over locked or
// completed levels.
#include <cstring>

#include "host/host.h"
#include "host/host_clock.h"
#include "interface/control.h"
#include "interface/front.h"
#include "interface/front_map.h"
#include "interface/progress.h"
#include "platform/dd.h"
#include "platform/pal.h"
#include "platform/sfx.h"
#include "platform/win.h"
#include "world/level.h"
#include "world/session.h"

namespace {

// The level-map buttons by their place in the list.
enum : int { b_globe = 1, b_picture = 2, b_prev_world = 3, b_next_level = 6, b_quit = 7, b_play = 8, b_badge = 9 };

constexpr int globe_frames = 36, globe_size = 96;
constexpr int picture_size = 144;
// The level pictures a map image holds (3456 / 144): a slot past them has none.
constexpr int picture_slots = 24;

bool pointer_over(const Button& b) {
    return b.hit_x < front_pointer_x && front_pointer_x < b.hit_x + b.hit_w && b.hit_y < front_pointer_y &&
           front_pointer_y < b.hit_y + b.hit_h;
}

std::uint8_t selected_state() {
    const std::uint8_t e = front_entry(front_world, front_slot);
    return e < front_entry_end ? progress_table[e].state : progress_locked;
}

// Steps a hovered creature button 128 pixels down the sheet each frame,
// from `first` to `last` and round again; back to its first frame otherwise.
void animate(Button& b, bool hovered, std::int16_t first, std::int16_t last) {
    if (!hovered) {
        b.src_y = b.lit_y = first;
        return;
    }
    std::int16_t y = static_cast<std::int16_t>(b.src_y + 128);
    if (y < first || y > last) y = first;
    b.src_y = b.lit_y = y;
}

void show_badge() {
    Button& badge = front_level_buttons[b_badge];
    const std::uint8_t s = selected_state();
    if (s == progress_extra_open || s == progress_extra_won || s == progress_open) {
        badge.h = 0;
        return;
    }
    const bool done = s == progress_completed || s == progress_completed_solo;
    badge.src_x = badge.lit_x = done ? 352 : 496;
    badge.src_y = badge.lit_y = 960;
    badge.h = picture_size;
}

void animate_buttons() {
    Button* list = front_level_buttons;
    const bool locked = selected_state() == progress_locked && front_slot < 100;
    animate(list[b_play], pointer_over(list[b_play]) && !locked, 768, 1408);
    animate(list[b_quit], pointer_over(list[b_quit]), 0, 640);
    for (int a = b_prev_world; a <= b_next_level; ++a) list[a].h = pointer_over(list[a]) ? 80 : 0;
    list[b_globe].src_y = static_cast<std::int16_t>((front_frame % globe_frames) * globe_size);
    // Only slots with a picture in the strip show one.
    Button& picture = list[b_picture];
    if (front_slot >= 0 && front_slot < picture_slots) {
        picture.src_y = static_cast<std::int16_t>(front_slot * picture_size);
        picture.h = picture_size;
    } else {
        picture.h = 0;
    }
}

}  // namespace

std::uint32_t front_map_clock = 0;

#if !POG_EDITION_SOLO

// The network edition's level map plays from the shared progress; the
// single-player edition's form is in solo/front.cpp.
void front_level_select() {
    front_screen_geometry();
    front_clear_twice();
    progress_load_net();
    front_level_map();
}

#endif

void front_level_map() {
    front_screen_geometry();
    front_level_first_playable();
    front_wait_buttons_up();
    const int w = front_world >= 0 && front_world < front_worlds ? front_world : 0;
    std::memcpy(pal_fade_to, front_world_palettes[w], sizeof pal_fade_to);
    std::memset(pal_fade_from, 0, sizeof pal_fade_from);
    front_fade = 102;
    int start_fade = 0;
    front_frame = 0;
    win_set_menu_item(104, 1);
    front_map_clock = host_clock_hundredths();
    host_log("front: level map, world %d slot %d", front_world, front_slot);

    bool play = false;
    while (!play && session_level_request == -1) {
        // 1. Sounds and fades.
        sfx_update_positions();
        if (front_fade <= 100) {
            pal_blend(pal_fade_to, pal_fade_from, static_cast<std::int8_t>(front_fade));
            front_fade += 10;
        }
        if (start_fade <= 100) {
            pal_blend(pal_fade_to, pal_fade_from, static_cast<std::int8_t>(start_fade));
            start_fade += 4;
        }
        // 2. The pointer and the button under it.
        front_pointer_move();
        const int k = front_buttons_hit(front_level_buttons);
        // 3. The badge of the selected level.
        show_badge();
        // 4. The press.
        const int was_world = front_world, was_slot = front_slot;
        switch (front_level_press(k)) {
        case FrontPress::quit: host_log("front: level map quit"); return;
        case FrontPress::play: play = true; break;
        case FrontPress::refused: host_log("front: level %d is locked", front_entry(front_world, front_slot)); break;
        default: break;
        }
        if (front_world != was_world || front_slot != was_slot)
            host_log("front: world %d slot %d (level %d)", front_world, front_slot,
                     front_entry(front_world, front_slot));
        // 5. Animations.
        animate_buttons();
        show_badge();
        // 6. Drawing.
        front_buttons_draw(front_level_buttons);
        front_pointer_draw();
        dd_present();
        ++front_frame;
    }
    pal_fade_out(10);
    front_apply_hidden_name();
    front_level_commit();
    if (session_level_request != -1) level_number = static_cast<std::uint16_t>(session_level_request);
    front_state = front_state_play;
}
