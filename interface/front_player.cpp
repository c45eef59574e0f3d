// The player selection: six profile slots, a name typed into a free one,
// the delete question, quit and continue.
#include <cstring>
#include <string>

#include "host/host.h"
#include "interface/front.h"
#include "interface/front_map.h"
#include "interface/profile.h"
#include "platform/dd.h"
#include "platform/pal.h"
#include "platform/sfx.h"
#include "platform/win.h"
#include "world/level.h"
#include "world/session.h"

namespace {

// Places in front_player_buttons. The slot buttons must stay in one run in profile order, since
// place 3 + i is taken as profile i: button 5 is profile 2.
enum : int { b_quit = 1, b_continue = 2, b_first_slot = 3, b_last_slot = 8, b_frame = 9, b_delete = 10, b_yes = 11, b_no = 12 };

constexpr int name_box = 280;
constexpr std::int16_t frame_width = 300;

// The edges are outside: hit_x 10 with hit_w 20 holds 11 to 29. This follows the pointer even
// during a press, whereas front_buttons_hit keeps to the press's first point.
bool pointer_over(const Button& b) {
    return b.hit_x < front_pointer_x && front_pointer_x < b.hit_x + b.hit_w && b.hit_y < front_pointer_y &&
           front_pointer_y < b.hit_y + b.hit_h;
}

// front_buttons_hit passes over hidden buttons, so hiding one also stops it from being pressed.
void show(Button& b, bool shown) {
    b.flags = static_cast<std::uint8_t>(shown ? b.flags & ~button_hidden : b.flags | button_hidden);
}

// Steps 128 rows down the source on each hovered frame and wraps after `last`: 772, 900 and so on
// to 1412, then 772 again. The lit row gets the same value, so lighting the button does not change
// its frame.
void animate(Button& b, bool hovered, std::int16_t first, std::int16_t last) {
    if (!hovered) {
        b.src_y = b.lit_y = first;
        return;
    }
    std::int16_t y = static_cast<std::int16_t>(b.src_y + 128);
    if (y < first || y > last) y = first;
    b.src_y = b.lit_y = y;
}

// False with no selection (-1) and for a free slot.
bool selected_in_use() {
    return front_profile_index >= 0 && front_profile_index < profile_slots &&
           profile_table[static_cast<std::size_t>(front_profile_index)].free_flag == 0;
}

// The delete question opens (yes and no shown, delete hidden) or closes.
void question(bool open) {
    Button* list = front_player_buttons;
    show(list[b_yes], open);
    show(list[b_no], open);
    show(list[b_delete], !open);
    // The blink may have left the width at 0, which would keep the frame undrawn once the question
    // closes.
    list[b_frame].w = frame_width;
}

// A name cut one character at a time until it fits the slot's box.
std::string fitted(const char* name) {
    std::string s = name;
    while (!s.empty() && front_text_width(s.c_str()) > name_box) s.pop_back();
    return s;
}

void draw_names(bool typing) {
    for (int i = 0; i < profile_slots; ++i) {
        const Button& slot = front_player_buttons[b_first_slot + i];
        const bool editing = typing && i == front_profile_index;
        const std::string name =
            fitted(editing ? front_name_buffer : profile_table[static_cast<std::size_t>(i)].name.data());
        const int x = slot.x, y = slot.y + 8;
        front_draw_text(x, y, name.c_str(), name_box);
        // The mark shows for four frames and is gone for four: drawn in frames 0 to 3, absent in 4
        // to 7.
        if (!editing || (front_frame / 4) % 2 != 0) continue;
        // The blinking mark after the text up to the edit position.
        std::string before = name.substr(0, static_cast<std::size_t>(front_name_pos) < name.size()
                                                ? static_cast<std::size_t>(front_name_pos)
                                                : name.size());
        // Left edge of the name when centred in the box: a text 100 wide begins 90 pixels in.
        const int start = x + (name_box - front_text_width(name.c_str())) / 2;
        const int at = before.empty() ? start - 11 : start + front_text_width(before.c_str());
        front_draw_text(at, y, "_");
    }
}

}  // namespace

void front_player_select() {
    Button* list = front_player_buttons;
    front_screen_geometry();
    front_clear_twice();
    front_wait_buttons_up();
    const int w = front_world >= 0 && front_world < front_worlds ? front_world : 0;
    std::memcpy(pal_fade_to, front_world_palettes[w], sizeof pal_fade_to);
    std::memset(pal_fade_from, 0, sizeof pal_fade_from);
    // Counts the fade up from black, 0 to 100 in steps of 4, so over 26 frames.
    int start_fade = 0;
    front_profile_index = -1;
    front_name_entry = 0;
    bool asking = false;
    // The button list is global and keeps its flags between visits, so the question and the frame
    // are put back to their closed state.
    question(false);
    show(list[b_frame], false);
    win_set_menu_item(104, 1);
    front_frame = 0;
    host_log("front: player selection");

    for (;;) {
        // 2. Sounds, fades, the pointer and the button under it.
        sfx_update_positions();
        // The last step takes front_fade from 100 to 110, which ends the fade; the resting value
        // 102 skips it too.
        if (front_fade <= 100) {
            pal_blend(pal_fade_to, pal_fade_from, static_cast<std::int8_t>(front_fade));
            front_fade += 10;
        }
        if (start_fade <= 100) {
            pal_blend(pal_fade_to, pal_fade_from, static_cast<std::int8_t>(start_fade));
            start_fade += 4;
        }
        front_pointer_move();
        const bool typing = front_name_entry != 0;
        const int hit = front_buttons_hit(list);
        // While a name is typed no button is acted on or lit, but `hit` still counts as a press so
        // that the error sound answers it.
        const int k = typing ? button_none : hit;
        // Acts on frame 1 of a press, pauses for frames 2 to 20, then repeats on every frame from
        // 21.
        const bool acts = hit != button_none && front_held > 0 && (front_held == 1 || front_held > 20);
        if (acts) {
            bool accepted = false;
            if (typing) {
                accepted = false;  // every button waits for the name
            } else if (!asking) {
                if (k == b_quit) {
                    front_state = front_state_quit;
                    sfx_play_click_for(0);
                    return;
                }
                if (k == b_continue) {
                    if (selected_in_use()) {
                        front_wait_buttons_up();
                        front_state = front_state_choose;
                        sfx_play_click_for(0);
                        profile_current = profile_table[static_cast<std::size_t>(front_profile_index)];
                        host_log("front: player %d chosen", front_profile_index);
                        return;
                    }
                } else if (k >= b_first_slot && k <= b_last_slot) {
                    const int slot = k - b_first_slot;
                    Button& frame = list[b_frame];
                    frame.x = static_cast<std::int16_t>(list[k].x - 10);
                    frame.y = static_cast<std::int16_t>(list[k].y - 10);
                    frame.flags = static_cast<std::uint8_t>(frame.flags | button_masked);
                    show(frame, true);
                    front_profile_index = slot;
                    // A free slot starts name entry with an empty buffer. From the next frame
                    // `typing` blocks the buttons, so holding the press does not clear the text
                    // again.
                    if (profile_table[static_cast<std::size_t>(slot)].free_flag) {
                        front_name_entry = 1;
                        std::memset(front_name_buffer, 0, sizeof front_name_buffer);
                        front_name_pos = 0;
                    }
                    accepted = true;
                } else if (k == b_delete) {
                    if (front_profile_index >= 0) {
                        // From here only yes and no are answered until one of them closes the
                        // question.
                        asking = true;
                        question(true);
                        accepted = true;
                    }
                }
            } else if (k == b_no) {
                asking = false;
                question(false);
                accepted = true;
            } else if (k == b_yes) {
                asking = false;
                question(false);
                show(list[b_frame], false);
                // The deletion and the log line need the index, so it is cleared only after them.
                profile_delete(front_profile_index);
                host_log("front: player %d deleted", front_profile_index);
                front_profile_index = -1;
                accepted = true;
            }
            if (front_held == 1) {
                if (accepted)
                    sfx_play_click_for(0);
                else
                    sfx_play_error_for(0);
            }
        }
        // front_buttons_hit has cleared the lit flags, so a held button is lit anew each frame.
        // The test for button_none (255) keeps the index inside the list.
        if (k != button_none && front_held > 0) list[k].flags |= button_lit;

        // 3. The delete button, the blinking frame and the creatures.
        Button& del = list[b_delete];
        // Height 0 leaves the button undrawn without changing its hit box.
        del.h = pointer_over(del) && front_profile_index >= 0 ? 84 : 0;
        if (asking) list[b_frame].w = (front_frame / 4) % 2 == 0 ? frame_width : 0;
        const bool ready = selected_in_use() && front_name_entry == 0 && !asking;
        animate(list[b_continue], ready && pointer_over(list[b_continue]), 772, 1412);
        animate(list[b_quit], pointer_over(list[b_quit]), 4, 644);

        // 4. The buttons, the name being typed and the six names.
        front_buttons_draw(list);
        // profile_create runs once a frame until front_name_entry is 0. A negative index then
        // means no slot is selected, so the frame is hidden.
        if (front_name_entry) {
            profile_create();
            if (front_name_entry == 0) {
                if (front_profile_index < 0) show(list[b_frame], false);
                else host_log("front: player %d is \"%s\"", front_profile_index,
                              profile_table[static_cast<std::size_t>(front_profile_index)].name.data());
            }
        }
        // Reads front_name_entry again rather than `typing`, so a name finished in this frame is
        // already drawn from the profile table.
        draw_names(front_name_entry != 0);

        // 5. The pointer, the frame shown.
        front_pointer_draw();
        dd_present();
        ++front_frame;
        // Any request but -1 leaves the screen without continue being pressed. level_number is set
        // after front_level_commit so that the requested level stands.
        if (session_level_request != -1) {
            pal_fade_out(10);
            front_level_commit();
            level_number = static_cast<std::uint16_t>(session_level_request);
            front_state = front_state_choose;
            return;
        }
    }
}
