/*
 * Runs one frame of the special objects: object_update_all walks the pool and calls the handler of
 * each live object's kind. Handlers take their object from object_current, and the callbacks run
 * for creatures in a rectangle find it in acting. Angles, map probes and query rectangles also
 * pass through globals, so inputs are set just before each call and results copied out before the
 * next. Ground movers and flying machines turn, move, swing their trail and then pick a frame, in
 * that order. A carrier copies its machine, and a converter area stays where it was made.
 */
#include "things/object_update.h"

#include <algorithm>
#include <cstdlib>

#include "creatures/unit.h"
#include "creatures/unit_state.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/stats.h"
#include "world/tick.h"
#include "world/weather.h"

// Indexed by kind, so the order has to match ObjectKind; the null for kind 0 is skipped by the
// walk.
const std::array<ObjectHandler, 5> object_kind_handlers{
    nullptr, object_ground_update, object_flying_update, object_carrier_update, object_converter_update,
};

namespace {

// The object whose handler runs, for the per-unit callbacks.
SpecialObject* acting = nullptr;

// The remainder keeps the sign of a in C++, hence the correction: -90 gives 270.
int wrap360(int a) {
    a %= 360;
    return a < 0 ? a + 360 : a;
}

// sin(angle) x amount.
int sine_of(int angle, int amount) {
    angle_value = static_cast<std::int16_t>(angle);
    angle_amount = static_cast<std::int16_t>(amount);
    angle_base = 0;
    angle_advance(0);
    return angle_result;
}

// Turns angle the shorter way round toward target: the rate grows by 1 a
// frame in the turning direction up to max, and the angle never passes the
// target.
void turn_toward(std::int16_t& angle, int target, std::int16_t& rate, int max) {
    // From 350 to 10 with rate 0 and max 8, the difference is 20 and the rate climbs 1, 2, 3, 4, 5
    // to reach 5 degrees. The sixth step of 6 covers the 5 that are left, so the angle is set to
    // 10 exactly. The next call finds no difference and clears the rate.
    const int from = wrap360(angle);
    const int to = wrap360(target);
    const int diff = wrap360(to - from);
    if (diff == 0) {
        angle = static_cast<std::int16_t>(from);
        rate = 0;
        return;
    }
    const int dir = diff <= 180 ? 1 : -1;
    const int left = dir > 0 ? diff : 360 - diff;
    // A rate left over from turning the other way is dropped at once instead of being worked off.
    int r = rate * dir < 0 ? 0 : rate;
    r = std::clamp(r + dir, -max, max);
    rate = static_cast<std::int16_t>(r);
    const int step = std::abs(r);
    angle = static_cast<std::int16_t>(step >= left ? to : wrap360(from + dir * step));
}

// The move of speed s along the object's heading, with its carries.
void move_along_heading(SpecialObject& o, int s, int& dx, int& dy) {
    angle_value = o.heading;
    angle_amount = static_cast<std::int16_t>(s);
    angle_base = 0;
    // The carries hold the fraction of a pixel left from the last frame. Without them a slow
    // object would lose it every frame and drift off its heading or stand still.
    o.carry_x = static_cast<std::int16_t>(angle_advance(o.carry_x));
    dx = angle_result;
    angle_advance_perp(o.carry_y);
    dy = angle_result_perp;
    o.carry_y = static_cast<std::int16_t>(angle_fraction_perp);
}

int heading_sector(const SpecialObject& o) {
    angle_sector_input = static_cast<std::int16_t>(o.heading - 90);
    angle_sector_table = angle_sector_bounds.data();
    return angle_sector();
}

std::uint8_t engine_sound(int base) { return static_cast<std::uint8_t>(base + level_graphics_set); }

void engine_stop(SpecialObject& o) {
    sfx_stop_channel(o.channel);
    o.channel = sfx_no_channel;
}

void engine_start(SpecialObject& o, int base) {
    // sfx_play stores the new channel over the old one, so the old sound has to be stopped while
    // its number is still known.
    engine_stop(o);
    sfx_play(engine_sound(base), sfx_mode_positional, o.x, o.y, 0, &o.channel);
}

// The map feature at the probed point reacts to the object; true when it
// destroyed the object.
bool feature_reacts(SpecialObject& o) {
    const std::uint16_t tile = map_probe_tile;
    if (tile < tile_feature_first || tile > tile_feature_last) return false;
    feature_probe.cell_x = map_probe_cell_x;
    feature_probe.cell_y = map_probe_cell_y;
    feature_probe.sub_x = map_probe_sub_x;
    feature_probe.sub_y = map_probe_sub_y;
    feature_probe.tile = tile;
    feature_probe.player = o.owner;
    object_current = &o;
    feature_object_check();
    // Set again because the check works through shared globals and the caller goes on using
    // object_current. A mover marked destroyed is still live at this point; its next update frees
    // it.
    object_current = &o;
    return o.state == object_state_destroyed;
}

// A creature under a driven ground mover.
void run_over_unit() {
    UnitRecord& u = *unit_current;
    // The floor keeps the result inside a signed byte. A creature with 7 health survives a frame
    // with 1, one with 6 is struck down.
    u.health = static_cast<std::int8_t>(std::max(-128, u.health - 6));
    if (u.health <= 0 || u.state == 23) {
        unit_enter_struck_down();
        return;
    }
    // Facing 3 goes left and facing 1 right; for other facings an even heading of the mover picks
    // left.
    const bool left = u.facing == 3 || (u.facing != 1 && acting->heading % 2 == 0);
    const std::uint8_t before = u.state;
    if (left) unit_enter_punched_left();
    else unit_enter_punched_right();
    // The sound is tied to a real change of state, so a creature that stays in its state is not
    // heard again each frame.
    if (u.state != before && (u.state == 17 || u.state == 18)) sfx_play(181, sfx_mode_positional, u.x, u.y, 0, nullptr);
}

// A creature under a carrier.
void carrier_catch() {
    UnitRecord& u = *unit_current;
    // Heights must be less than 26 apart. Over a machine at cruise height 54 the carrier is at 64
    // and reaches creatures at 39..89.
    if (std::abs(u.altitude - acting->altitude) >= 26) return;
    if (!unit_state_allowed(u.state, 37)) return;
    unit_enter_carried_off();
}

// A creature inside a converter area.
void converter_take() {
    UnitRecord& u = *unit_current;
    SpecialObject& o = *acting;
    // An area nobody owns wins nobody over: there is no team 4 to join.
    if (o.owner >= unit_team_count) return;
    if (u.team == o.owner || u.state == 29 || u.target_x == -1) return;
    // Checked per creature, because one walk can meet several and the tenth may be won in the
    // middle of it.
    if (o.converted >= object_converter_limit) return;
    // A creature qualifies by height or by being in state 28 or 50; a state of 50 becomes 28 once
    // it has changed sides.
    if (!(u.altitude > 47 || u.state == 28 || u.state == 50)) return;
    u.team = o.owner;
    ++o.converted;
    if (u.state == 50) u.state = 28;
}

void set_query_rect(int x0, int y0, int x1, int y1) {
    map_query_rect.x0 = static_cast<std::int16_t>(x0);
    map_query_rect.y0 = static_cast<std::int16_t>(y0);
    map_query_rect.x1 = static_cast<std::int16_t>(x1);
    map_query_rect.y1 = static_cast<std::int16_t>(y1);
}

}  // namespace

void object_turn(int max_turn) {
    SpecialObject& o = *object_current;
    turn_toward(o.heading, o.target_heading, o.turn_rate, max_turn);
}

void object_trail_turn(int max_trail, int distance) {
    SpecialObject& o = *object_current;
    // Aims for the point straight behind the object; turn_toward wraps the sum, so heading 270
    // gives 450 and then 90. A small max_trail makes the trail lag behind in turns.
    turn_toward(o.trail_angle, o.heading + 180, o.trail_turn, max_trail);
    angle_value = o.trail_angle;
    // Puts the trail point 32 pixels from the object plus the distance moved this frame. The
    // amount is set once and serves the y half below as well.
    angle_amount = static_cast<std::int16_t>(distance + 32);
    angle_base = o.x;
    angle_advance(0);
    o.trail_x = angle_result;
    angle_value = o.trail_angle;
    angle_base = o.y;
    angle_advance_perp(0);
    o.trail_y = angle_result_perp;
}

void object_update_all() {
    if (!object_pool) return;
    for (std::int32_t i = 0; i < object_max && object_pool[i].x != level_free_marker; ++i) {
        SpecialObject& o = object_pool[i];
        object_current = &o;
        if (!o.active || o.kind >= object_kind_handlers.size()) continue;
        const ObjectHandler h = object_kind_handlers[o.kind];
        if (!h) continue;
        acting = &o;
        h();
    }
    // Cleared so that no callback outside the walk can pick up the last object.
    acting = nullptr;
}

void object_ground_update() {
    SpecialObject& o = *object_current;
    acting = &o;
    // 1.
    if (o.owner == object_nobody) {
        if (o.throttle > 0) --o.throttle;
        // An ownerless mover rolls to a stop, losing one throttle a frame, and its engine goes
        // silent at 0.
        if (o.throttle <= 0) engine_stop(o);
    }
    // 2.
    if (o.state == object_state_destroyed) {
        sfx_play(178, sfx_mode_positional, o.x, o.y, 0, nullptr);
        object_destroy(o);
        return;
    }
    // 3.
    if (o.channel == sfx_no_channel && o.driver != object_nobody) engine_start(o, 171);
    // 4.
    object_turn(8);
    // 5.
    const int s = sine_of(o.throttle, 10);
    int dx = 0, dy = 0;
    move_along_heading(o, s, dx, dy);
    // 6.
    const auto& probes = object_probe_offsets[static_cast<std::size_t>(heading_sector(o))];
    // Probes where the front will be after the move, so the mover stops before an obstacle and not
    // inside it.
    const int fx = o.x + probes[1].dx + dx;
    const int fy = o.y + probes[1].dy + dy;
    map_probe_x = static_cast<std::int16_t>(fx);
    map_probe_y = static_cast<std::int16_t>(fy);
    // A front point with no map under it destroys the mover on the spot.
    if (!map_probe()) {
        object_destroy(o);
        return;
    }
    const std::uint16_t front = map_probe_tile;
    // 7.
    sfx_move_channel(o.channel, o.x, o.y, o.throttle, 40);
    // 8.
    bool open = (front >= 94 && front <= 339) || front == 1199 || front == 1274 || front == 1275;
    // Tiles up to 39 are open only while no other ground mover covers the front point. A hit there
    // moves object_current to that other mover, so it is put back.
    if (!open && front <= 39) {
        open = object_find_at(static_cast<std::int16_t>(fx), static_cast<std::int16_t>(fy), object_kind_ground, &o) ==
               nullptr;
        object_current = &o;
    }
    if (open) {
        o.x = static_cast<std::int16_t>(o.x + dx);
        o.y = static_cast<std::int16_t>(o.y + dy);
        // The front's feature is met only after a real move; a blocked mover skips this but still
        // tests its other points below.
        map_probe_x = static_cast<std::int16_t>(o.x + probes[1].dx);
        map_probe_y = static_cast<std::int16_t>(o.y + probes[1].dy);
        if (map_probe() && feature_reacts(o)) return;
    }
    // 9.
    int on_water = 0;
    for (int i : {0, 2, 3, 4}) {
        map_probe_x = static_cast<std::int16_t>(o.x + probes[static_cast<std::size_t>(i)].dx);
        map_probe_y = static_cast<std::int16_t>(o.y + probes[static_cast<std::size_t>(i)].dy);
        if (!map_probe()) continue;
        // Copied first, because feature_reacts may probe the map again and change map_probe_tile
        // before the water test.
        const std::uint16_t tile = map_probe_tile;
        if (feature_reacts(o)) return;
        if (tile_is_water(tile)) ++on_water;
    }
    // All four points besides the front must be on water. A point off the map counts as dry, and a
    // mover partly on land stays up.
    if (on_water == 4) o.state = object_state_destroyed;
    // 10.
    if (o.owner != object_nobody && o.throttle > 0) {
        // The box is drawn in by 4 pixels a side, so a creature just touched by the mover's edge
        // is not run over.
        set_query_rect(o.x + 4, o.y + 4, o.x + 27, o.y + 27);
        map_for_units_in_rect(run_over_unit, o.owner);
        // Set again so that the item search does not depend on what the creature callbacks left in
        // the shared rectangle.
        set_query_rect(o.x + 4, o.y + 4, o.x + 27, o.y + 27);
        map_object_crush_items();
    }
    // 11.
    object_current = &o;
    object_trail_turn(12, s);
    object_frame_from_heading();
}

void object_flying_update() {
    SpecialObject& o = *object_current;
    acting = &o;
    // 1.
    if (o.state == object_state_ground && o.driver != object_nobody) {
        // From 5 the take-off begins in the fifth update with a driver. Until then the return
        // skips turning and moving.
        if (--o.countdown <= 0) {
            o.state = object_state_take_off;
            o.countdown = 30;
            o.fuel = object_fuel_full;
            engine_start(o, 161);
        }
        return;
    }
    // 2.
    if (o.state == object_state_take_off) {
        if (sim_step_due) --o.fuel;
        if (o.countdown > 0) {
            // The engine runs up for 30 frames, then the machine climbs one a frame. From 32 to 54
            // takes 22 frames, and y drops by 22 with it.
            --o.countdown;
        } else if (o.altitude < object_cruise_altitude) {
            --o.y;
            ++o.altitude;
            sfx_move_channel(o.channel, o.x, o.y, object_cruise_altitude - o.altitude, object_cruise_altitude - 32);
        }
        if (o.countdown == 0 && o.altitude >= object_cruise_altitude) {
            o.state = object_state_flying;
            engine_start(o, 166);
        }
    }
    // 3.
    if (o.state == object_state_falling) {
        if (--o.countdown <= 0) {
            // Every fourth frame costs one height and one throttle. Once the throttle is gone the
            // machine also spins 10 degrees and drops one more each frame: from height 54 it loses
            // 5 in 4 frames and passes below 17 in the 31st.
            o.countdown = 4;
            --o.altitude;
            if (o.throttle > 0) --o.throttle;
        }
        if (o.throttle <= 0) {
            o.heading = static_cast<std::int16_t>(wrap360(o.heading + 10));
            o.target_heading = o.heading;
            --o.altitude;
        } else {
            // The target stays 10 degrees ahead of the heading, so a machine that still has speed
            // falls in a curve.
            o.target_heading = static_cast<std::int16_t>(wrap360(o.heading + 10));
        }
        if (o.altitude < 17) {
            sfx_play(177, sfx_mode_positional, o.x, o.y, 0, nullptr);
            object_destroy(o);
            // No further step may run on the freed record.
            return;
        }
    }
    // 4.
    if (o.state == object_state_flying) {
        if (o.channel == sfx_no_channel && o.owner != object_nobody) engine_start(o, 166);
        if (sim_step_due) --o.fuel;
        // The right and bottom limits are 32 short, so the whole box must lie inside the strike
        // area.
        const bool struck = weather_event_running() && weather_intensity == 18 && weather_strike_left <= o.x &&
                            o.x < weather_strike_right - 32 && weather_strike_top <= o.y &&
                            o.y < weather_strike_bottom - 32;
        // The fall starts with the next update. Fuel of 0 still flies; the machine goes down when
        // it drops below.
        if (o.fuel < 0 || struck) object_start_falling(o);
        sfx_move_channel(o.channel, o.x, o.y, o.throttle, 90);
    }
    // 5. Nobody flies it: it turns back from the edges (on its 32-pixel box,
    // which is the same on every machine).
    if (o.owner == object_nobody) {
        const bool edge = o.x < 32 || o.y < 32 || o.x + 32 > map_width_px - 32 || o.y + 32 > map_height_px - 32;
        if (edge) {
            angle_dx = static_cast<std::int16_t>(map_width_px / 2 - (o.x + 16));
            angle_dy = static_cast<std::int16_t>(map_height_px / 2 - (o.y + 16));
            const int d = angle_direction_from_delta();
            if (d >= 0) o.target_heading = angle_direction_headings[static_cast<std::size_t>(d)];
            // Near an edge it gathers just enough throttle to come back, up to 20; away from the
            // edges it loses it again and drifts to rest.
            if (o.throttle < 20) ++o.throttle;
        } else {
            if (o.throttle > 0) --o.throttle;
            if (o.throttle <= 0) engine_stop(o);
        }
    }
    // 6.
    object_turn(6);
    const int s = sine_of(o.throttle, 20);
    int dx = 0, dy = 0;
    move_along_heading(o, s, dx, dy);
    o.x = static_cast<std::int16_t>(o.x + dx);
    o.y = static_cast<std::int16_t>(o.y + dy);
    // A trail limit of 2 against the machine's own 6 makes the trail swing out wide in turns.
    object_trail_turn(2, s);
    object_frame_from_heading();
}

void object_carrier_update() {
    SpecialObject& o = *object_current;
    acting = &o;
    // 1.
    const int index = o.countdown;
    // The machine's slot may have been freed or given to another kind since the last frame, so
    // both are checked before it is read. Without its machine the carrier just frees its slot,
    // with no blasts.
    if (index < 0 || index >= object_max || !object_pool[index].active ||
        object_pool[index].kind != object_kind_flying) {
        o.active = 0;
        return;
    }
    const SpecialObject& m = object_pool[index];
    // 2.
    o.x = static_cast<std::int16_t>(m.x - 1);
    o.y = static_cast<std::int16_t>(m.y - 8);
    o.altitude = static_cast<std::int8_t>(m.altitude + 10);
    o.owner = m.owner;
    // 3.
    if (m.state == object_state_ground) return;
    // Makes the carrier start up haltingly: at countdown 22 the remainders 0..10, half of them,
    // let it run, and from 11 down every frame does. The test for a countdown above 0 also keeps
    // the remainder from dividing by zero.
    if (m.state == object_state_take_off && m.countdown > 0 && sim_rand() % m.countdown > 10) return;
    // 4.
    if (++o.frame > object_carrier_frame_last) o.frame = object_carrier_frame_first;
    // 5.
    set_query_rect(o.x, o.y, o.x + 31, o.y + 31);
    map_for_units_in_rect(carrier_catch, o.owner);
    // 6. Travellers.
    for (std::uint32_t i = 0; thing_pool && i < thing_capacity && thing_pool[i].x != level_free_marker; ++i) {
        Thing& t = thing_pool[i];
        if (!t.active || t.type != 85) continue;
        if (t.x < o.x || t.x > o.x + 31 || t.y < o.y || t.y > o.y + 31) continue;
        if (std::abs(t.altitude - o.altitude) >= 26) continue;
        // The caught thing of type 85 is freed and one of type 56 takes its place at the same spot
        // and height.
        t.active = 0;
        thing_spawn(56, t.x, t.y, 262, 0, 0, object_nobody, 1, t.altitude, 0, 0);
    }
}

void object_converter_update() {
    SpecialObject& o = *object_current;
    acting = &o;
    // 1.
    if (sim_step_due) {
        for (int i = 0; i < 4; ++i) {
            // Drawn into locals because C++ leaves the order of argument evaluation open; this way
            // x always gets the first draw and y the second.
            const int r1 = sim_rand() % 80;
            const int r2 = sim_rand() % 80;
            thing_spawn(63, o.x + r1, o.y + 8 + r2, 388, 0, 0, object_nobody, 1, 64, 0, 0);
        }
    }
    // 2.
    set_query_rect(o.x, o.y + 8, o.box_x2, o.box_y2);
    map_for_units_in_rect(converter_take, o.owner);
    // 3.
    if (o.converted >= object_converter_limit) o.active = 0;
}
