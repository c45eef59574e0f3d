/*
 * Turns mouse buttons and pointer into orders for the object a player steers. Button handling
 * works for control_local_player through control_current, and in the network edition it queues
 * commands instead of acting on the object. Steering works for control_cur_player and writes
 * target_heading and throttle straight into the object, whose update then does the turning and
 * moving. The two latches outlive a call, so holding the right button counts as one press.
 */
#include "things/object_control.h"

#include <algorithm>
#include <cstdlib>

#include "interface/advisor.h"
#include "interface/control.h"
#include "interface/msg.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "world/level.h"
#include "world/map.h"
#include "world/stats.h"
#if !POG_EDITION_SOLO
#include "network/cmd.h"
#endif

std::uint8_t object_fire_latch = 0;
std::uint8_t object_edge_latch = 0;

namespace {

constexpr std::uint16_t button_left = 1;
constexpr std::uint16_t button_right = 2;

// Null both for a player number outside the table and for a player who steers nothing, so callers
// need one test.
SpecialObject* own_object(int player) {
    if (player < 0 || player >= static_cast<int>(object_owned.size())) return nullptr;
    return object_owned[static_cast<std::size_t>(player)];
}

}  // namespace

#if !POG_EDITION_SOLO
// The network edition's forms: the orders go out as commands and act when
// their turn runs. The single-player edition has its own forms.

void object_control_owned() {
    const int p = control_local_player;
    PlayerControl& c = *control_current;
    SpecialObject* o = own_object(p);
    if (!o) return;
    const std::size_t pi = static_cast<std::size_t>(p);
    // The latch opens again only when every button is up, not just the right one.
    if (c.buttons == 0) object_fire_latch = 0;
    if (o->state != object_state_flying) {
        if (msg_enabled[pi]) msg_post(51, 3, static_cast<std::uint8_t>(p));
    } else if ((c.buttons & button_right) && !object_fire_latch) {
        // Set before the cost is checked, so a refused bomb also gives its message and error sound
        // once per press.
        object_fire_latch = 1;
        const PlayerStats& st = player_stats[pi];
        const bool soldiers = st.occupied[3][2] != 0 || st.occupied[4][2] != 0;
        // Two things refuse the bomb: too little for its cost, or, outside a challenge level, no
        // soldiers.
        if (stats_value_c[pi] < level_settings.bomb_cost() || (!level_settings.challenge() && !soldiers)) {
            if (msg_enabled[pi]) msg_post(44, 3, static_cast<std::uint8_t>(p));
            sfx_play_error_for(static_cast<std::uint8_t>(p));
        } else {
            cmd_begin(28, static_cast<std::uint8_t>(p));
            // The order names the object by serial, which object_clear stamps anew for each use of
            // a slot, where a pool index could come to mean a later object.
            cmd_scratch.set_u32(8, o->serial);
            cmd_queue_scratch();
        }
    }
    if (c.buttons & button_left) object_leave();
}

// Leaves object_owned as it is: the link to the object is not cut here, only the order is queued.
void object_leave() {
    const int p = control_local_player;
    SpecialObject* o = own_object(p);
    if (!o) return;
    cmd_begin(26, static_cast<std::uint8_t>(p));
    cmd_scratch.set_u32(8, o->serial);
    cmd_queue_scratch();
}
#endif

void object_button_edge() {
    const PlayerControl& c = *control_current;
    if (c.buttons == 0) {
        object_edge_latch = 0;
        return;
    }
    // The first call that sees the right button takes the press and returns, so a left button held
    // with it is looked at from the next call on.
    if ((c.buttons & button_right) && !object_edge_latch) {
        object_edge_latch = 1;
        return;
    }
    if (c.buttons & button_left) object_leave();
}

void object_steer_box_update() {
    const std::int32_t zoom = control_table[static_cast<std::size_t>(control_local_player & 3)].zoom;
    // The box is 64 at zoom 0 and shrinks as zoom grows: zoom 400 gives -12288000 / 409600 = -30,
    // so 34.
    object_steer_box = static_cast<std::int16_t>(64 + (zoom * -30720) / 409600);
}

void object_steer_owned() {
    SpecialObject* o = own_object(control_cur_player);
    if (!o || !control_current) return;
    const PlayerControl& c = *control_current;
    const int box = object_steer_box;
    const int dx = c.map_x - (o->x + box / 2);
    const int dy = c.map_y - (o->y + box / 2);
    angle_dx = static_cast<std::int16_t>(dx);
    angle_dy = static_cast<std::int16_t>(dy);
    const int d = angle_direction_from_delta();
    // A negative direction means none was found, and the object then keeps its old target.
    if (d >= 0) o->target_heading = angle_direction_headings[static_cast<std::size_t>(d)];
    int a = (o->target_heading - o->heading) % 360;
    if (a < 0) a += 360;
    // With the pointer more than 120 degrees off either way the object only brakes, while the new
    // target_heading already lets it turn round.
    if (a > 120 && a < 240) {
        if (o->throttle > 0) --o->throttle;
        return;
    }
    const bool inside = o->x <= c.map_x && c.map_x < o->x + box && o->y <= c.map_y && c.map_y < o->y + box;
    if (o->throttle > 0 && inside) {
        --o->throttle;
        return;
    }
    // The throttle is an angle of 0..90: a far pointer asks for full speed.
    const int wanted = std::min(90, std::max(std::abs(dx), std::abs(dy)) * 10 / 25);
    if (o->throttle < wanted) ++o->throttle;
    else if (o->throttle > wanted) --o->throttle;
}
