/*
 * Holds the level map's logic: the button tables with their drawing and hit tests, the walk
 * through the worlds and slots of the level order, and the step that turns the chosen slot into
 * level_number. front_pointer_move updates the pointer, front_buttons_hit finds the button under
 * it and counts how long it is held, and front_level_press acts on that index. Hit testing clears
 * the lit flags and a press sets them again, so the buttons are drawn after both. The walks share
 * front_world and front_slot, and a change of world restarts the palette fade.
 */
#include "interface/front_map.h"

#include <cstring>
#include <string>

#include "host/host.h"
#include "interface/control.h"
#include "interface/front.h"
#include "interface/profile.h"
#include "interface/progress.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/pal.h"
#include "platform/sfx.h"
#include "platform/win.h"
#include "world/level.h"

// Filled with end marks at start-up, so a lookup made before the order is read finds no level.
std::array<std::uint8_t, front_level_order_size> front_level_order = [] {
    std::array<std::uint8_t, front_level_order_size> order{};
    order.fill(front_entry_end);
    return order;
}();

namespace {

// The hit area starts out equal to the drawn rectangle. sx and sy give the normal picture in the
// source, lx and ly the lit one.
constexpr Button button(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h, std::int16_t sx,
                        std::int16_t sy, std::int16_t lx, std::int16_t ly, std::uint8_t flags) {
    return Button{0, x, y, sx, sy, lx, ly, w, h, x, y, w, h, flags};
}

// The draw and hit loops have no length and stop at this flag value, so each table must end with
// this entry.
constexpr Button list_end() { return Button{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, button_list_end}; }

constexpr std::uint8_t page = button_image_page, sprite = button_image_sprite;
constexpr std::uint8_t click = button_clickable, masked = button_masked;

// For buttons whose clickable area differs from the picture that is drawn.
Button with_hit(Button b, std::int16_t hx, std::int16_t hy, std::int16_t hw, std::int16_t hh) {
    b.hit_x = hx;
    b.hit_y = hy;
    b.hit_w = hw;
    b.hit_h = hh;
    return b;
}

// The drawn height is 0, so front_buttons_draw skips the button until a height is set, while its
// 300 x 68 hit area works at once.
Button slot_button(std::int16_t x, std::int16_t y) {
    return with_hit(button(x, y, 300, 0, 0, 1040, 0, 1040, page | click), x, y, 300, 68);
}

bool is_level(std::uint8_t entry) { return entry < front_entry_end; }

// The progress state of an entry; entries that are no level read as locked.
std::uint8_t entry_state(std::uint8_t entry) {
    // The test comes first so that an end or gap mark is never used as an index into
    // progress_table.
    return is_level(entry) ? progress_table[entry].state : progress_locked;
}

bool is_extra(int level) { return level >= 120 && level <= 129; }

// The step rule of the level walk: a level, or an extra level already reachable.
bool stops_at(int world, int slot) {
    // Markers and extra levels are passed over, except an extra level that front_extra_reachable
    // allows.
    return !front_entry_skipped(front_entry(world, slot)) || front_extra_reachable(world, slot);
}

// Walks back from slot `from` of the current world, then through the worlds
// before it; at world 0 the walk ends at slot 0.
int walk_back(int from) {
    for (;;) {
        for (int s = from; s >= 0; --s) {
            if (stops_at(front_world, s)) {
                front_slot = s;
                return 1;
            }
        }
        if (front_world <= 0) {
            front_slot = 0;
            return 1;
        }
        // Nothing to stop at in this world, so the search goes on from the last slot of the one
        // before, and the palette follows the change.
        front_world -= 1;
        front_slot = 0;
        front_world_palette();
        from = front_world_slots - 1;
    }
}

Image* source_image(std::uint8_t flags) {
    // front_world is -1 until a level has been found; world 0's pictures stand in for an index
    // outside the range.
    const int w = front_world >= 0 && front_world < front_worlds ? front_world : 0;
    switch (flags & 3) {
    case button_image_globe: return front_globe_images[static_cast<std::size_t>(w)];
    case button_image_map: return front_map_images[static_cast<std::size_t>(w)];
    case button_image_page: return front_page_image;
    default: return front_sprite_image;
    }
}

}  // namespace

// front_level_press switches on positions in this table, so the order is fixed: 2 is the level
// picture, 3 and 4 step the world, 5 and 6 the level, 7 quits and 8 plays. Entry 0 is the
// background and must be drawn first; entry 9 has the level picture's rectangle but cannot be
// clicked.
Button front_level_buttons[11] = {
    button(0, 0, 640, 480, 0, 480, 0, 480, page),
    button(272, 32, 96, 96, 0, 0, 0, 0, masked | button_image_globe),
    button(248, 176, 144, 144, 0, 0, 0, 0, click | button_image_map),
    button(168, 40, 72, 80, 0, 960, 144, 960, masked | click | page),
    button(400, 40, 72, 80, 72, 960, 216, 960, masked | click | page),
    button(144, 208, 72, 80, 0, 960, 144, 960, masked | click | page),
    button(424, 208, 72, 80, 72, 960, 216, 960, masked | click | page),
    button(0, 352, 128, 128, 0, 0, 0, 0, click | sprite),
    button(512, 352, 128, 128, 0, 768, 0, 768, click | sprite),
    button(248, 176, 144, 144, 352, 960, 352, 960, masked | page),
    list_end(),
};

// The two corner buttons are drawn from y 356 but can be hit from y 352, over a full 128 x 128
// square.
Button front_player_buttons[14] = {
    button(0, 0, 640, 480, 0, 0, 0, 0, page),
    with_hit(button(0, 356, 128, 124, 0, 4, 0, 4, click | sprite), 0, 352, 128, 128),
    with_hit(button(512, 356, 128, 124, 0, 772, 0, 772, click | sprite), 512, 352, 128, 128),
    slot_button(24, 136),
    slot_button(24, 216),
    slot_button(24, 296),
    slot_button(336, 136),
    slot_button(336, 216),
    slot_button(336, 296),
    button(336, 296, 300, 68, 0, 1040, 0, 1040, button_hidden | page),
    button(270, 378, 104, 84, 0, 1108, 104, 1108, masked | click | page),
    // The question's answers: shown, and pressable, only while it is open.
    button(397, 375, 86, 90, 296, 1108, 382, 1108, button_hidden | masked | click | page),
    button(163, 375, 86, 90, 468, 1108, 554, 1108, button_hidden | masked | click | page),
    list_end(),
};

Image* front_page_image = nullptr;
Image* front_sprite_image = nullptr;
std::array<Image*, front_worlds> front_globe_images{};
std::array<Image*, front_worlds> front_map_images{};
std::uint8_t front_palette[768] = {};
std::uint8_t front_world_palettes[front_worlds][768] = {};

// Both stay -1 until front_level_first_playable runs; front_level_commit turns a slot of -1 into
// level 0xFFFF.
int front_world = -1;
int front_slot = -1;
int front_last_world = 0, front_last_slot = 0;
// Number of hit tests in a row with the left button alone down: 1 marks a new press and 0 no
// press.
int front_held = 0;
std::int16_t front_press_x = 0, front_press_y = 0;
int front_fade = 102;
int front_frame = 0;
std::int16_t front_pointer_x = 320, front_pointer_y = 240;

bool front_level_order_read(std::span<const std::uint8_t> bytes) {
    // A wrong size is refused before anything is copied, so the previous order stays whole.
    if (bytes.size() != front_level_order_size) return false;
    for (std::size_t i = 0; i < front_level_order_size; ++i) {
        const std::uint8_t e = bytes[i];
        // Values above the end mark become gaps, which leaves an entry as a level, the end mark or
        // a gap.
        front_level_order[i] = e <= front_entry_end ? e : front_entry_gap;
    }
    return true;
}

void front_buttons_draw(Button* list) {
    if (!gfx_screen) return;
    // Entries are drawn in table order, so later buttons cover earlier ones.
    for (Button* b = list; b->flags != button_list_end; ++b) {
        if (b->flags & button_hidden) continue;
        if (b->w <= 0 || b->h <= 0) continue;
        Image* src = source_image(b->flags);
        if (!src) continue;
        const bool lit = (b->flags & button_lit) != 0;
        BlitParams& p = gfx_blit;
        p.source = src;
        p.destination = gfx_screen;
        p.source_stride = src->width;
        p.destination_stride = gfx_screen->width;
        p.source_x = lit ? b->lit_x : b->src_x;
        p.source_y = lit ? b->lit_y : b->src_y;
        p.destination_x = b->x;
        p.destination_y = b->y;
        p.width = static_cast<std::uint16_t>(b->w);
        p.height = static_cast<std::uint16_t>(b->h);
        if (b->flags & button_masked)
            gfx_blit_masked();
        else
            gfx_blit_opaque();
    }
}

int front_buttons_hit(Button* list) {
    const PlayerControl& c = control_table[control_local_player & 3];
    int px = front_pointer_x, py = front_pointer_y;
    if ((c.buttons & 3) == 1) {
        // The position is fixed at the first test of a press, so dragging the pointer away does
        // not move the press to another button.
        if (front_held == 0) {
            front_press_x = front_pointer_x;
            front_press_y = front_pointer_y;
        }
        px = front_press_x;
        py = front_press_y;
        front_held += 1;
    } else {
        front_held = 0;
    }
    int hit = button_none;
    for (int i = 0; list[i].flags != button_list_end; ++i) {
        Button& b = list[i];
        if (b.flags & button_hidden) continue;
        // The edges do not count: an area at x 24 with width 300 takes 25 to 323. Where areas
        // overlap, the later entry wins.
        if ((b.flags & button_clickable) && b.hit_x < px && px < b.hit_x + b.hit_w && b.hit_y < py &&
            py < b.hit_y + b.hit_h)
            hit = i;
        // Lights go out on each test and front_level_press sets them again, so a button stays lit
        // no longer than its press.
        b.flags = static_cast<std::uint8_t>(b.flags & ~(button_lit | button_pressed));
    }
    return hit;
}

void front_pointer_move() {
    win_read_mouse();
    win_pump_messages();
    const PlayerControl& c = control_table[control_local_player & 3];
    const int x = front_pointer_x + c.mouse_dx, y = front_pointer_y + c.mouse_dy;
    // Clamped as int before the narrowing, so a large mouse step stops at the screen's edge and
    // cannot wrap.
    front_pointer_x = static_cast<std::int16_t>(x < 0 ? 0 : (x > 639 ? 639 : x));
    front_pointer_y = static_cast<std::int16_t>(y < 0 ? 0 : (y > 479 ? 479 : y));
}

// The pointer's two pictures lie on the front-end page, beside the arrows.
void front_pointer_draw() {
    if (!front_page_image || !gfx_screen) return;
    const PlayerControl& c = control_table[control_local_player & 3];
    BlitParams& p = gfx_blit;
    p.source = front_page_image;
    p.destination = gfx_screen;
    p.source_stride = front_page_image->width;
    p.destination_stride = gfx_screen->width;
    p.source_x = 288;
    // The picture for a held left button lies 36 rows below the normal one.
    p.source_y = (c.buttons & 3) == 1 ? 996 : 960;
    // Clipped to the screen: the picture may stand over its edges.
    int x = front_pointer_x - 18, y = front_pointer_y - 18, w = 36, h = 36;
    // The picture is centred on the pointer, 18 pixels each way. At pointer x 5 it would start at
    // -13, so the source moves to 301, the width falls to 23 and drawing starts at 0.
    if (x < 0) { p.source_x = static_cast<std::int16_t>(p.source_x - x); w += x; x = 0; }
    if (y < 0) { p.source_y = static_cast<std::int16_t>(p.source_y - y); h += y; y = 0; }
    if (x + w > gfx_screen->width) w = gfx_screen->width - x;
    if (y + h > gfx_screen->height) h = gfx_screen->height - y;
    if (w <= 0 || h <= 0) return;
    p.destination_x = static_cast<std::int16_t>(x);
    p.destination_y = static_cast<std::int16_t>(y);
    p.width = static_cast<std::uint16_t>(w);
    p.height = static_cast<std::uint16_t>(h);
    gfx_blit_masked();
}

std::uint8_t front_entry(int world, int slot) {
    // Positions outside the table read as the end mark, so callers may look one slot or one world
    // too far without a check of their own.
    if (world < 0 || world >= front_worlds || slot < 0 || slot >= front_world_slots) return front_entry_end;
    return front_level_order[static_cast<std::size_t>(world * front_world_slots + slot)];
}

// Tells which entries a walk passes over by themselves: the extra levels 120 to 129 and the values
// 200 and 255.
int front_entry_skipped(int level) { return is_extra(level) || level == 200 || level == 255 ? 1 : 0; }

int front_extra_reachable(int world, int slot) {
    if (!is_extra(front_entry(world, slot))) return 0;
    // Looks back through the same world. Gaps and completed levels are passed, and another entry
    // blocks the way: completed, gap, extra gives 1, but an open level before the extra gives 0.
    // With nothing before it, the extra level is reachable.
    for (int s = slot - 1; s >= 0; --s) {
        const std::uint8_t e = front_entry(world, s);
        // An earlier extra level ends the search with yes; its own state is not looked at.
        if (is_extra(e)) return 1;
        if (e == front_entry_gap) continue;
        const std::uint8_t st = entry_state(e);
        if (is_level(e) && (st == progress_completed || st == progress_completed_solo)) continue;
        return 0;
    }
    return 1;
}

void front_world_palette() {
    // Both the fade's start and the current palette become the shared front-end palette, so the
    // new world's colours come in from there once front_fade is back at 0.
    std::memcpy(pal_fade_from, front_palette, sizeof front_palette);
    if (pal_current) std::memcpy(pal_current, front_palette, sizeof front_palette);
    const int w = front_world >= 0 && front_world < front_worlds ? front_world : 0;
    std::memcpy(pal_fade_to, front_world_palettes[w], sizeof pal_fade_to);
    front_fade = 0;
    if (pal_current) pal_upload();
}

int front_world_next() {
    // A world whose first entry is the end mark counts as absent, so stepping forward stops before
    // it.
    if (front_world < front_worlds - 1 && front_entry(front_world + 1, 0) != front_entry_end) {
        front_slot = 0;
        front_world += 1;
        front_world_palette();
        return 1;
    }
    return 0;
}

int front_world_prev() {
    if (front_world > 0) {
        front_slot = 0;
        front_world -= 1;
        front_world_palette();
        return 1;
    }
    // In world 0 a step back goes to the first slot instead, and 0 is returned when the walk is
    // already there.
    if (front_slot != 0) {
        front_world = 0;
        front_slot = 0;
        front_world_palette();
        return 1;
    }
    return 0;
}

int front_level_next() {
    if (front_slot >= front_world_slots - 1) return front_world_next();
    const int saved = front_slot;
    for (int s = front_slot + 1; s < front_world_slots; ++s) {
        if (stops_at(front_world, s)) {
            front_slot = s;
            return 1;
        }
    }
    // No stop is left in this world. The next one is entered at slot 0, without the stop rule
    // being applied there.
    if (front_world_next()) return 1;
    front_slot = saved;
    return 0;
}

int front_level_prev() {
    if (front_slot <= 0) {
        // Remembers the world before the step, because front_world_prev has already changed it
        // when the test below is made. From slot 0 of world 2 the walk goes on at the last slot of
        // world 1.
        const int was = front_world;
        if (!front_world_prev()) {
            front_slot = 0;
            return 0;
        }
        if (was <= 0) return 1;  // from before world 0's first slot to it
        return walk_back(front_world_slots - 1);
    }
    return walk_back(front_slot - 1);
}

void front_level_first_playable() {
    front_world = -1;
    front_slot = -1;
    // The second condition ends the outer loop once a level is found; the break below leaves the
    // inner one alone.
    for (int w = 0; w < front_worlds && front_world < 0; ++w) {
        for (int s = 0; s < front_world_slots; ++s) {
            const std::uint8_t e = front_entry(w, s);
            if (!is_level(e)) continue;
            const std::uint8_t st = entry_state(e);
            bool take = st == progress_open;
            // An open extra level is taken if the entry after it is an open level. At the end of a
            // world the first entry of the next world is looked at instead.
            if (!take && st == progress_extra_open) {
                std::uint8_t next = front_entry(w, s + 1);
                if (next == front_entry_end) next = front_entry(w + 1, 0);
                take = is_level(next) && entry_state(next) == progress_open;
            }
            if (take) {
                front_world = w;
                front_slot = s;
                break;
            }
        }
    }
    // Nothing is open, so the map starts at the first slot of world 0.
    if (front_world < 0) {
        front_world = 0;
        front_slot = 0;
    }
    front_world_palette();
}

void front_level_commit() {
    // Slots 100 to 109 come from a hidden name and are the level number themselves. They lie
    // outside the order and are not remembered as the last place.
    if (front_slot >= 100 && front_slot <= 109) {
        level_number = static_cast<std::uint16_t>(front_slot);
        return;
    }
    if (front_slot == -1) {
        level_number = 0xFFFF;
        return;
    }
    front_last_world = front_world;
    front_last_slot = front_slot;
    const std::uint8_t e = front_entry(front_world, front_slot);
    if (is_level(e) && level_is_special_code(entry_state(e))) {
        level_number = e;
        return;
    }
    // Not playable: the first open level of the whole order; failing that the
    // first level of the order. An entry that is no level is never played.
    int fallback = -1;
    // One pass looks for the first open level and notes the first level of any state on the way.
    for (std::size_t i = 0; i < front_level_order_size; ++i) {
        const std::uint8_t o = front_level_order[i];
        if (!is_level(o)) continue;
        if (fallback < 0) fallback = o;
        if (entry_state(o) == progress_open) {
            level_number = o;
            return;
        }
    }
    // No level is open: the chosen entry is used if it is a level, else the first level of the
    // order. If the order holds no level, level_number keeps its value.
    if (is_level(e))
        level_number = e;
    else if (fallback >= 0)
        level_number = static_cast<std::uint16_t>(fallback);
}

int front_hidden_slot(const char* name) {
    const char* v = host_setting("HIDDEN_NAMES");
    // A setting that is not empty replaces the whole built-in list.
    const std::string names = v && *v ? v : "QOTUMIVEXA,TumbleFrawns,Lorvish,PilgramHoot,UpKilt";
    std::size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        const std::size_t end = names.find(',', start);
        const std::string one = names.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The position in the list gives the slot, and an empty field still takes up a position:
        // in "A,,B" the name B gives 102. The comparison is exact, including upper and lower case.
        if (!one.empty() && one == name) return 100 + i;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return -1;
}

void front_apply_hidden_name() {
    // Without a selected profile (network play) there is no name to compare.
    if (front_profile_index < 0 || front_profile_index >= profile_slots) return;
    const PlayerProfile& p = profile_table[static_cast<std::size_t>(front_profile_index)];
    if (p.free_flag) return;
    const int slot = front_hidden_slot(p.name.data());
    if (slot < 0) return;
    // Slots from 100 have no entry in the order, so this must be applied before
    // front_level_commit, which takes such a slot as the level number.
    front_slot = slot;
    front_world = 1;
}

FrontPress front_level_press(int k) {
    if (k == button_none || k < 0 || k >= 10 || front_held <= 0) return FrontPress::none;
    // The button under a press is lit for as long as it is held.
    front_level_buttons[k].flags |= button_lit;
    // Acts on the first test of a press, waits through tests 2 to 20, then acts on each one from
    // the 21st while the button is held.
    if (front_held != 1 && front_held <= 20) return FrontPress::none;
    FrontPress result = FrontPress::none;
    switch (k) {
    case 3: front_world_prev(); result = FrontPress::stepped; break;
    case 4: front_world_next(); result = FrontPress::stepped; break;
    case 5: front_level_prev(); result = FrontPress::stepped; break;
    case 6: front_level_next(); result = FrontPress::stepped; break;
    case 7: front_state = 6; result = FrontPress::quit; break;
    case 2:
    case 8:
        // A hidden slot looks up the end mark, which reads as locked, so slots from 100 are exempt
        // from the refusal. Gaps in the order are refused in the same way as locked levels.
        result = entry_state(front_entry(front_world, front_slot)) == progress_locked && front_slot < 100
                     ? FrontPress::refused
                     : FrontPress::play;
        break;
    default: return FrontPress::none;
    }
    // Repeats of a held button make no sound; quitting clicks whenever it is acted on.
    if (front_held == 1 || result == FrontPress::quit) {
        if (result == FrontPress::refused)
            sfx_play_error_for(0);
        else
            sfx_play_click_for(0);
    }
    return result;
}
