// The local pointer's movement: steering, edge scrolling and the pointer's
// map position. Steering a flying machine orders its course every frame.
#include "interface/pointer.h"

#if !POG_EDITION_SOLO

#include "interface/control.h"
#include "network/cmd.h"
#include "platform/dd.h"
#include "things/object.h"
#include "things/object_control.h"
#include "world/level.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Pointer x or y on the screen to the map along one axis.
int to_map(int pointer, int view_size, int screen_size, int origin) {
    return (screen_size > 0 ? pointer * view_size / screen_size : 0) + origin;
}

// Edge scrolling along one axis; far_map is where a pointer past the far
// edge lands when the map position has run past the map.
void scroll_axis(std::int16_t& pointer, std::int16_t& map, std::int16_t& origin, int screen, int map_size,
                 int view_size, int far_map) {
    const int max_origin = map_size - view_size > 0 ? map_size - view_size : 0;
    if (pointer < 0) {
        if (map < 0) {
            map = 0;
            origin = 0;
        } else {
            origin = static_cast<std::int16_t>(clamp(origin + pointer, 0, 0x7fff));
        }
        pointer = 0;
    } else if (pointer > screen) {
        if (map >= map_size) {
            map = static_cast<std::int16_t>(far_map);
            origin = static_cast<std::int16_t>(max_origin);
        } else {
            origin = static_cast<std::int16_t>(clamp(origin + pointer - screen, 0, max_origin));
        }
        pointer = static_cast<std::int16_t>(screen);
    }
}

}  // namespace

void pointer_move() {
    PlayerControl& c = *control_current;
    const int sw = dd_screen_width, sh = dd_screen_height;
    const bool may_scroll =
        view_scroll_enabled == 1 && !c.steer_active && !c.bscreen_active && !c.exit_active && game_alt_mode == 0;
    int dx = c.mouse_dx, dy = c.mouse_dy;
    if (!may_scroll) {
        dx = clamp(c.pointer_x + dx, 0, sw) - c.pointer_x;
        dy = clamp(c.pointer_y + dy, 0, sh) - c.pointer_y;
    }
    c.pointer_x = static_cast<std::int16_t>(c.pointer_x + dx);
    c.pointer_y = static_cast<std::int16_t>(c.pointer_y + dy);

    const int p = control_cur_player & 3;
    if (c.steer_active) {
        object_steer_box_update();
        if (const SpecialObject* o = object_owned[static_cast<std::size_t>(p)]) {
            const int box = object_steer_box;
            const int max_x = map_width_px - c.view_w > 0 ? map_width_px - c.view_w : 0;
            const int max_y = map_height_px - c.view_h > 0 ? map_height_px - c.view_h : 0;
            c.view_x = static_cast<std::int16_t>(clamp(o->x - (c.view_w - box) / 2, 0, max_x));
            c.view_y = static_cast<std::int16_t>(clamp(o->y - (c.view_h - box) / 2, 0, max_y));
        }
        c.map_x = static_cast<std::int16_t>(to_map(c.pointer_x, c.view_w, sw, c.view_x));
        c.map_y = static_cast<std::int16_t>(to_map(c.pointer_y, c.view_h, sh, c.view_y));
        if (c.steer_kind == 2 && cmd_outgoing_next) {
            cmd_begin(27, static_cast<std::uint8_t>(p));
            cmd_scratch.set_i16(8, c.map_x);
            cmd_scratch.set_i16(10, c.map_y);
            cmd_scratch.set_u32(12, static_cast<std::uint32_t>(object_steer_box));
            cmd_queue_scratch();
        }
        return;
    }
    c.map_x = static_cast<std::int16_t>(to_map(c.pointer_x, c.view_w, sw, c.view_x));
    c.map_y = static_cast<std::int16_t>(to_map(c.pointer_y, c.view_h, sh, c.view_y));
    // Past the bottom the map position is the map's height, one below its
    // last row, as the pointer has always done there.
    scroll_axis(c.pointer_x, c.map_x, c.view_x, sw, map_width_px, c.view_w, map_width_px - 1);
    scroll_axis(c.pointer_y, c.map_y, c.view_y, sh, map_height_px, c.view_h, map_height_px);
}

#endif
