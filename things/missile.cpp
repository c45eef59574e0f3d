/*
 * Flies thrown things from a start to a target in a straight line raised by an arc, and settles
 * what happens where they come down. missile_launch claims a slot in a fixed table and stores its
 * index in the thing; missile_step then moves the thing once per call through missile_set_path and
 * gives the slot back on arrival. missile_land, which fits the landing callback's job but takes
 * the thing itself, ends the thing and acts on the tile below it. Random targets draw from the
 * shared simulation generator, so the number of draws affects what comes after.
 */
#include "things/missile.h"

#include <algorithm>
#include <cstdlib>

#include "creatures/unit.h"
#include "creatures/unit_state.h"
#include "interface/orderrect.h"
#include "platform/sfx.h"
#include "things/particle.h"
#include "things/thing_effect.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"

namespace {

std::array<Missile, missile_slot_count> all_free() {
    std::array<Missile, missile_slot_count> a{};
    // A zeroed slot has free at 0 and would count as taken, so each one has to be marked.
    for (Missile& m : a) m.free = 1;
    return a;
}

// Rocks that struck a creature down in the landing under way.
int rock_victims = 0;

// The rectangle search calls this without arguments, so the unit comes from unit_current. Only a
// unit that really ends up in state 38 counts as a victim.
void strike_down() {
    unit_enter_struck_down();
    if (unit_current->state == 38) ++rock_victims;
}

// A draw of dx in -range .. range - 1 at least 20 from 0; false when the
// draws ran out first.
bool draw_offset(int range, int& draws, int& d) {
    do {
        if (draws >= missile_target_draws) return false;
        ++draws;
        // A range of 40 gives -40 to 39. The range must be at least the minimum offset, or no draw
        // could ever pass and the whole allowance would be spent.
        d = sim_rand() % (2 * range) - range;
    } while (std::abs(d) < missile_min_offset);
    return true;
}

}  // namespace

std::array<Missile, missile_slot_count> missile_slots = all_free();
std::uint8_t missile_rock_team = 4;

void missile_pick_target(int range, int arc, int x, int y, std::int16_t* start_x, std::int16_t* start_y,
                         std::int16_t* target_x, std::int16_t* target_y, std::uint8_t* arc_out,
                         std::int16_t* progress, int random) {
    // Without random the target outputs are left alone, so the caller must have filled them in
    // beforehand.
    if (random) {
        // Redrawn until the target lies inside the map; a flight that finds
        // none within its draws (a short range, a tiny map) lands where it
        // started.
        int tx = x, ty = y;
        // One allowance covers both axes and all retries, which bounds the loop however small the
        // map is.
        int draws = 0;
        while (range >= missile_min_offset) {
            int dx = 0, dy = 0;
            if (!draw_offset(range, draws, dx) || !draw_offset(range, draws, dy)) break;
            const int cx = x + dx, cy = y + dy;
            // Keeps the target 16 pixels inside the edges: a map 20 cells wide allows x from 16 to
            // 304.
            if (cx < 16 || cy < 16 || cx > map_width * 16 - 16 || cy > map_height * 16 - 16) continue;
            tx = cx;
            ty = cy;
            break;
        }
        *target_x = static_cast<std::int16_t>(tx);
        *target_y = static_cast<std::int16_t>(ty);
    }
    *start_x = static_cast<std::int16_t>(x);
    *start_y = static_cast<std::int16_t>(y);
    *arc_out = static_cast<std::uint8_t>(std::clamp(arc, 0, 255));
    *progress = 0;
}

void missile_launch(Thing* thing, int range, int arc, int target_x, int target_y, int random) {
    if (!thing) return;
    Missile* slot = nullptr;
    for (Missile& m : missile_slots)
        if (m.free) {
            slot = &m;
            break;
        }
    if (!slot) {
        // With no slot free the thing is dropped at once, since without a path it could neither
        // move nor land.
        thing->active = 0;
        return;
    }
    // Stored before the pick, which overwrites them only for a random target.
    slot->target_x = static_cast<std::int16_t>(target_x);
    slot->target_y = static_cast<std::int16_t>(target_y);
    missile_pick_target(range, arc, thing->x, thing->y, &slot->start_x, &slot->start_y, &slot->target_x,
                        &slot->target_y, &slot->arc, &slot->progress, random);
    // The only link from the thing to its path. missile_step trusts this index, so var must not be
    // changed during the flight.
    thing->var = static_cast<std::uint8_t>(slot - missile_slots.data());
    slot->free = 0;
}

int missile_set_path(int speed, int start_x, int start_y, int target_x, int target_y, std::int16_t* progress,
                     int arc, std::int16_t* x, std::int16_t* y, std::int8_t* altitude, MissileLanding landing) {
    // 1.
    std::int16_t px = 0, py = 0;
    // A result of 0 means the line is used up. The landing runs then, and the position and
    // altitude keep their last values.
    if (orderrect_line_step(start_x, start_y, target_x, target_y, &px, &py, *progress) == 0) {
        if (landing) landing();
        return 1;
    }
    // 2.
    *progress = static_cast<std::int16_t>(*progress + speed);
    // 3. Measured from the point just placed, so the height is 0 at the start.
    const int adx = std::abs(target_x - start_x), ady = std::abs(target_y - start_y);
    const bool x_major = adx > ady;
    const int length = x_major ? adx : ady;
    const int left = x_major ? std::abs(target_x - px) : std::abs(target_y - py);
    // Turns the way left along the longer axis into an angle from 180 at the start to 0 at the
    // target. With 50 of 100 pixels left it is 90, the middle of the flight. Equal start and
    // target would divide by zero, so they give 0.
    angle_value = static_cast<std::int16_t>(length > 0 ? 180 * left / length : 0);
    angle_amount = static_cast<std::int16_t>(std::min(std::abs(arc), missile_arc_max));
    angle_base = 0;
    // Takes its input from the three globals set above and leaves the height in angle_result, so
    // they must be set first.
    angle_advance(0);
    const int h = angle_result;
    // 4.
    *x = px;
    *y = static_cast<std::int16_t>(py - h);
    *altitude = static_cast<std::int8_t>(h + 16);
    return 0;
}

int missile_step(Thing* thing, int speed, MissileLanding landing) {
    if (!thing) return 0;
    Missile& m = missile_slots[thing->var];
    // The landing callback runs inside this call, before the slot is freed, so a missile launched
    // from it cannot take over this slot.
    const int arrived = missile_set_path(speed, m.start_x, m.start_y, m.target_x, m.target_y, &m.progress, m.arc,
                                         &thing->x, &thing->y, &thing->altitude, landing);
    if (arrived) m.free = 1;
    return arrived;
}

void missile_land(Thing* thing) {
    if (!thing) return;
    thing->active = 0;
    // The position is read from a copy, so a spawn that reuses the row just made inactive cannot
    // change it.
    const Thing t = *thing;
    map_probe_x = static_cast<std::int16_t>(t.x + 8);
    map_probe_y = static_cast<std::int16_t>(t.y + 15);
    // 1.
    if (!map_probe()) {
        thing_spawn(31, t.x, t.y, thing_list_of(31).data[0], 0, 0, 4, 1, 16, 0, 0);
        return;
    }
    const std::uint16_t tile = map_probe_tile;
    const bool open = tile <= 39 || (tile >= 103 && tile <= 119);
    if (open) {
        // 2.
        map_cells[map_probe_cell_index] = 1219;
        // The tile has changed by now for any type; only type 52 goes on to strike units.
        if (t.type != 52) return;
        const int cx = map_probe_cell_x * 16, cy = map_probe_cell_y * 16;
        // A box in the lower half of the cell: for cell 3, 2 it covers x 52 to 60 and y 40 to 47.
        map_query_rect.x0 = static_cast<std::int16_t>(cx + 4);
        map_query_rect.x1 = static_cast<std::int16_t>(cx + 12);
        map_query_rect.y0 = static_cast<std::int16_t>(cy + 8);
        map_query_rect.y1 = static_cast<std::int16_t>(cy + 15);
        // Cleared just before the search, since strike_down only adds to it. However many units
        // fall, one thing is spawned.
        rock_victims = 0;
        map_for_units_in_rect(strike_down, missile_rock_team);
        if (rock_victims > 0) thing_spawn(55, cx, cy, 291, 0, 0, 4, 100, -16, 0, 0);
    } else if (tile_is_water(tile)) {
        // 3.
        thing_spawn(23, t.x, t.y + 8, thing_list_of(23).data[0], 0, 0, 4, 1, -16, 0, 0);
        sfx_play(153, sfx_mode_positional, t.x, t.y, 0, nullptr);
    } else {
        // 4. Hard ground: the burst's first row stays at 10 frames from now on.
        particle_anim_table[0].count = 10;
        particle_burst_spawn(static_cast<std::int16_t>(t.x + 8), static_cast<std::int16_t>(t.y + 24),
                             particle_anim_table);
    }
}
