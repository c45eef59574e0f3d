/*
 * Keeps the building records and changes them: reads and writes their stored form, tests sites,
 * and raises, enlarges, restyles and removes buildings. Most operations take no argument and act
 * on building_current, so a caller sets that first. Raising runs in a fixed order: the site test
 * leaves the top-left cell in the map probe results, building_alloc finds a free record,
 * building_init_slot resets it, and only then are its fields, its map tiles and its owner's
 * statistics set. What a building looks like lives in map_cells itself, so each change of type or
 * condition must write the tiles again.
 */
#include "creatures/building.h"

#include <cstdlib>

#include "creatures/building_tick.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "things/thing.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/stats.h"

Building* building_array = nullptr;
Building* building_current = nullptr;

namespace {

void read4(ByteReader& r, std::array<std::uint8_t, 4>& a) {
    for (auto& v : a) v = r.u8();
}
void write4(ByteWriter& w, const std::array<std::uint8_t, 4>& a) {
    for (auto v : a) w.u8(v);
}

}  // namespace

// Fields are read one by one in the order of their offsets in Building, 64 bytes in all, so the
// stored form does not depend on how the struct lies in memory. A field added or moved here must
// be added or moved in building_write too.
void building_read(ByteReader& r, Building& b) {
    b.cell_x = r.i16();
    b.cell_y = r.i16();
    b.width = r.u8();
    b.height = r.u8();
    b.target_type = r.u8();
    b.owner = r.u8();
    read4(r, b.inside);
    b.type = r.u8();
    b.state = r.u8();
    b.assigned_total = r.u8();
    b.bob_step = r.i8();
    b.output = r.u16();
    b.invention = r.u8();
    b.total = r.u8();
    b.health = r.i16();
    b.activity = r.i16();
    b.spare = r.i16();
    b.capacity = r.u8();
    b.damaged = r.u8();
    b.output_period = r.u8();
    b.output_count = r.u8();
    b.release_pacing = r.u8();
    b.release_class = r.u8();
    b.bob_phase = r.i8();
    b.vehicle = r.u8();
    read4(r, b.leaving);
    read4(r, b.assigned);
    b.leave_timer = r.u8();
    b.leave_class = r.u8();
    read4(r, b.leave_queue);
    b.throw_timer = r.u8();
    b.throw_class = r.u8();
    read4(r, b.throw_queue);
    b.attack_pressure = r.i8();
    b.smoke = r.u8();
    b.event_timer = r.i16();
    b.shield = r.u8();
    b.outputs_left = r.u8();
    b.planned_type = r.u8();
    b.send_mode = r.u8();
    b.causer = r.u8();
    b.reserved = r.u8();
}

// Mirrors building_read field for field; a swapped pair of equal size would still give 64 bytes
// but exchange the two values on the next load.
void building_write(ByteWriter& w, const Building& b) {
    w.i16(b.cell_x);
    w.i16(b.cell_y);
    w.u8(b.width);
    w.u8(b.height);
    w.u8(b.target_type);
    w.u8(b.owner);
    write4(w, b.inside);
    w.u8(b.type);
    w.u8(b.state);
    w.u8(b.assigned_total);
    w.i8(b.bob_step);
    w.u16(b.output);
    w.u8(b.invention);
    w.u8(b.total);
    w.i16(b.health);
    w.i16(b.activity);
    w.i16(b.spare);
    w.u8(b.capacity);
    w.u8(b.damaged);
    w.u8(b.output_period);
    w.u8(b.output_count);
    w.u8(b.release_pacing);
    w.u8(b.release_class);
    w.i8(b.bob_phase);
    w.u8(b.vehicle);
    write4(w, b.leaving);
    write4(w, b.assigned);
    w.u8(b.leave_timer);
    w.u8(b.leave_class);
    write4(w, b.leave_queue);
    w.u8(b.throw_timer);
    w.u8(b.throw_class);
    write4(w, b.throw_queue);
    w.i8(b.attack_pressure);
    w.u8(b.smoke);
    w.i16(b.event_timer);
    w.u8(b.shield);
    w.u8(b.outputs_left);
    w.u8(b.planned_type);
    w.u8(b.send_mode);
    w.u8(b.causer);
    w.u8(b.reserved);
}

std::int16_t building_site_last_x = -1;
std::int16_t building_site_last_y = -1;

std::uint8_t building_site_ok(std::int16_t px, std::int16_t py, std::uint8_t type) {
    // Reset first, so a refusal before the cell scan leaves -1, -1 behind rather than a cell from
    // an earlier test.
    building_site_last_x = -1;
    building_site_last_y = -1;
    if (type >= building_type_count) return 0;
    const int w = building_type_width[type];
    const int h = building_type_height[type];
    const int overlay = level_graphics_index.overlay_w[type];
    // The reference cell is in the middle column and one row above the bottom row, whatever the
    // height. Pixel (160, 160) is cell (10, 10): type 0 (3 by 3) starts at (9, 9), and type 9 (7
    // by 7) at (7, 5); both end on row 11.
    const int cx = px / 16 - w / 2;
    const int cy = py / 16 - (h - 3) - 1;
    // map_probe takes its position from these globals and leaves its result in others;
    // building_construct reads the cell from there after this test has passed.
    map_probe_x = static_cast<std::int16_t>(cx * 16);
    map_probe_y = static_cast<std::int16_t>(cy * 16);
    if (cx < 0 || cy < 0 || !map_probe()) return 0;
    if (object_ground_in_rect(static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy),
                              static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)))
        return 0;
    // Keeps a margin at each edge. With map_height 128 and type 0, cy must lie between 2 and 122.
    // On the left the margin is measured from the overlay's width, as the overlay stands beside
    // the footprint.
    if (!(cy + h + 1 < map_height - 1 && cx + w < map_width - 1 && cy - 1 > 0 && cx - overlay > 0)) return 0;
    // The scan begins h - 2 rows above the top row: type 0 at row 20 has rows 19 to 24 examined,
    // together with the overlay columns to its left.
    for (int y = cy - (h - 2); y <= cy + 4; ++y) {
        for (int x = cx - overlay; x <= cx + w - 1; ++x) {
            // Noted before the cell is judged, so after a refusal in this scan the pair names the
            // cell that failed.
            building_site_last_x = static_cast<std::int16_t>(x);
            building_site_last_y = static_cast<std::int16_t>(y);
            // Rows above the map (possible for the tall types) are no site.
            if (y < 0 || y >= map_height || x < 0 || x >= map_width) return 0;
            const std::uint16_t code = map_cells[map_row_offsets[y] + x];
            if (!(code <= 39 || (code >= tile_blocking_first && code <= tile_variant_last))) return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------- tiles and overlay

namespace {

// Sound at a building, heard by its owner alone.
void building_sound(std::uint8_t id, const Building& b) {
    sfx_play(id, sfx_mode_player, static_cast<std::int16_t>(b.cell_x * 16), static_cast<std::int16_t>(b.cell_y * 16),
             b.owner, nullptr);
}

// Also false while map_cells is null, so a caller that passes this test may index the map.
bool map_cell_on_map(int x, int y) { return map_cells && x >= 0 && y >= 0 && x < map_width && y < map_height; }

// Calls visit(cell index, pattern slot) for every overlay cell of the type at
// (cx, cy) that lies on the map and whose pattern slot is inside the table.
template <class F>
void overlay_for_cells(int cx, int cy, std::uint8_t type, F&& visit) {
    if (type >= building_type_count) return;
    const LevelGraphicsIndex& g = level_graphics_index;
    const int w = g.overlay_w[type];
    const int h = g.overlay_h[type];
    const int first = g.overlay_pattern[type];
    if (w <= 0 || h <= 0 || first < 0) return;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // Patterns are stored row by row: with first 40 and width 3, row 1, column 2 is slot
            // 45. Slots only rise during the walk, so the first one past the table ends it.
            const int slot = first + r * w + c;
            if (slot >= level_overlay_pattern_codes) return;
            const int x = cx + g.overlay_dx[type] + c;
            const int y = cy + g.overlay_dy[type] + r;
            // Skipping only this cell keeps the rest of a clipped pattern in place, because the
            // slot is worked out from r and c and not from the number of visits.
            if (!map_cell_on_map(x, y)) continue;
            visit(map_row_offsets[y] + x, slot);
        }
}

void overlay_stamp_at(int cx, int cy, std::uint8_t type, std::uint8_t damaged) {
    const auto& codes = damaged ? level_graphics_index.overlay_damaged : level_graphics_index.overlay_normal;
    overlay_for_cells(cx, cy, type, [&](std::int32_t index, int slot) {
        const std::int16_t code = codes[static_cast<std::size_t>(slot)];
        // A code outside the tile sheet, negative ones included, leaves the map cell as it was, so
        // a pattern can have holes.
        if (code >= 0 && code < level_tile_count) map_cells[index] = static_cast<std::uint16_t>(code);
    });
}

// Index into map_cells, or -1 when the cell is off the map; callers must test for that before they
// stamp or clear.
std::int32_t building_cell_index(int cx, int cy) {
    if (!map_cell_on_map(cx, cy)) return -1;
    return map_row_offsets[cy] + cx;
}

}  // namespace

void building_stamp_overlay(const Building& b, std::uint8_t damaged) {
    // A structure keeps its kind 0..2 in the same type field. Without this test it would be drawn
    // with the overlay of building type 0, 1 or 2.
    if (b.state != building_state_building) return;
    overlay_stamp_at(b.cell_x, b.cell_y, b.type, damaged);
}

void building_clear_overlay(const Building& b) {
    if (b.state != building_state_building) return;
    overlay_for_cells(b.cell_x, b.cell_y, b.type, [&](std::int32_t index, int) {
        const std::uint16_t code = map_cells[index];
        // One random draw for each cell replaced, none for shore or water. The abs keeps the code
        // within 0..19 whatever the sign of the draw: -7 % 20 is -7 and becomes 7.
        if (!tile_is_shore(code) && !tile_is_water(code))
            map_cells[index] = static_cast<std::uint16_t>(std::abs(sim_rand() % 20));
    });
}

void building_stamp(const Building& b, std::uint8_t damaged) {
    if (b.state != building_state_building) return;
    const std::int32_t i = building_cell_index(b.cell_x, b.cell_y);
    // The footprint needs its top-left cell on the map and is skipped otherwise; the overlay is
    // clipped cell by cell, so it is still stamped.
    if (i >= 0) tile_stamp_building(i, b.type, damaged);
    building_stamp_overlay(b, damaged);
}

// ---------------------------------------------------------------- records

std::uint8_t building_construct_done = 0;

void building_alloc() {
    building_current = nullptr;
    if (!building_array) return;
    // Stops below the capacity: the record at index level_building_capacity is left as the end
    // marker that the other loops rely on. The record found still counts as free until the caller
    // gives it a cell_x.
    for (int i = 0; i < level_building_capacity; ++i) {
        if (building_array[i].cell_x == level_free_marker) {
            building_current = &building_array[i];
            return;
        }
    }
}

// Leaves position, size, type, owner and state alone. building_construct sets them after this
// call, and whatever is set here to a default, such as health, must be overridden after it too.
void building_init_slot() {
    Building* b = building_current;
    if (!b) return;
    b->inside.fill(0);
    b->leaving.fill(0);
    b->assigned.fill(0);
    b->assigned_total = 0;
    b->output = 0;
    b->output_period = 4;
    b->output_count = 0;
    b->invention = invention_kind_none;
    b->damaged = 0;
    b->health = building_start_health;
    b->total = 0;
    b->activity = 0;
    b->spare = 0;
    b->capacity = 0;
    b->release_pacing = static_cast<std::uint8_t>(sim_rand() % 4);
    b->release_class = 0;
    b->bob_phase = 0;
    b->vehicle = 0;
    b->attack_pressure = 0;
    b->smoke = 0;
    b->event_timer = 0;
    b->shield = 0;
    b->planned_type = building_type_none;
}

void building_share_invention(const Building* b) {
    if (!b || !building_array) return;
    // The array is compact, so the first free record ends the search; the index bound holds even
    // if no marker is met.
    for (int i = 0; i <= level_building_capacity && building_array[i].cell_x != level_free_marker; ++i) {
        Building& o = building_array[i];
        if (&o != b && o.owner == b->owner) o.invention = b->invention;
    }
}

// ---------------------------------------------------------------- inventions

namespace {

// True while one of the team's invention slots is in state 1 with kind 47. A team outside 0..3, or
// one without a slot list, gives false.
bool team_researching_47(std::uint8_t team) {
    const InventionSlot* slots = team < 4 ? invention_slot_lists[team] : nullptr;
    if (!slots) return false;
    for (int i = 0; i < invention_slot_count; ++i)
        if (slots[i].state == 1 && slots[i].kind == 47) return true;
    return false;
}

// Judged by the frame of the team's listed thing alone: 380 gives true. A missing pool or an index
// outside it gives false, so kind 47 is then not held back on this account.
bool team_lure_moved(std::uint8_t team) {
    if (team >= 4 || !thing_pool) return false;
    const std::int32_t k = level_team_lure_things[team];
    if (k < 0 || k >= thing_capacity) return false;
    return thing_pool[k].frame == 380;
}

// Counts the flags afresh instead of adding one, so the stored count cannot drift from the list.
void invention_recount_listed(std::uint8_t team) {
    int n = 0;
    for (int k = 0; k < 50; ++k) n += invention_listed[team][static_cast<std::size_t>(k)] ? 1 : 0;
    invention_listed_count[team] = static_cast<std::uint8_t>(n);
}

}  // namespace

void building_grant_inventions() {
    Building* b = building_current;
    if (!b || b->type >= building_type_count || b->owner >= 4) return;
    const std::uint8_t team = b->owner;
    for (std::uint8_t k : building_type_inventions[b->type]) {
        if (k == invention_kind_none) break;
        if (k >= invention_kind_count) continue;
        // Kind 47 is held back, while the other kinds of the type are still granted. It can be
        // given by a later call, once neither condition holds.
        if (k == 47 && (team_researching_47(team) || team_lure_moved(team))) continue;
        // A kind already listed keeps its present stock, so a second building of the same type
        // does not refill it.
        if (invention_listed[team][k] || !level_settings.invention_enabled(k)) continue;
        invention_stock[team][k] = invention_defs[k].initial_stock;
        invention_listed[team][k] = 1;
        invention_recount_listed(team);
    }
}

// ---------------------------------------------------------------- raising and restyling

void building_construct(UnitRecord* unit, std::int16_t px, std::int16_t py) {
    // Cleared before any test, so each early return below reads as a failure to the caller, who
    // pays and removes the builder only on 1.
    building_construct_done = 0;
    if (!unit) return;
    unit->anim_step = 0;
    const std::uint8_t team = unit->team;
    if (team >= 4 || stats_value_b[team] < building_price) return;
    if (!building_site_ok(px, py, 0)) return;
    // These are the results of the probe made inside building_site_ok, so they have to be copied
    // before anything probes the map again.
    const std::int16_t cx = map_probe_cell_x;
    const std::int16_t cy = map_probe_cell_y;
    building_alloc();
    Building* b = building_current;
    if (!b) return;
    building_init_slot();
    b->cell_x = cx;
    b->cell_y = cy;
    b->width = building_type_width[0];
    b->height = building_type_height[0];
    b->type = 0;
    b->target_type = building_type_grows_into[0][0];
    b->owner = team;
    b->state = building_state_building;
    b->capacity = building_type_capacity[0];
    b->send_mode = 0;
    b->health = building_start_health;
    // Must follow the assignments above: the stamp reads position and type from the record and
    // does nothing unless the state is building.
    building_stamp(*b, 0);
    building_sound(36, *b);
    building_construct_done = 1;
    // The builder is counted here as a class 1 occupant, so inside and total agree from the start.
    b->inside[1] = 1;
    b->total = 1;
    stats_add_building_level(team, 0, 1);
    const Building* other = nullptr;
    // Looks for the team's first other building; structures are passed over by their state.
    for (int i = 0; i <= level_building_capacity && building_array[i].cell_x != level_free_marker; ++i) {
        const Building& o = building_array[i];
        if (&o != b && o.owner == team && o.state == building_state_building) {
            other = &o;
            break;
        }
    }
    // A later building joins the invention its team is already working on. Only a team with no
    // other building is given the kinds of type 0 here.
    if (other)
        b->invention = other->invention;
    else
        building_grant_inventions();
}

std::uint8_t building_change_type(Building* b, std::uint8_t type, std::uint8_t apply) {
    if (!b || type >= building_type_count || b->type >= building_type_count || b->state != building_state_building)
        return 0;
    const std::uint8_t old = b->type;
    // The cost is taken before the tests below. A change that succeeds sets health anew further
    // down, so only a refused one really pays: type 1, which grows into type 5, loses 4000 >> 2 =
    // 1000.
    if (apply == 1 && building_type_grows_into[old][0] != building_type_none) {
        const std::uint8_t target = b->target_type < building_type_count ? b->target_type : type;
        b->health = static_cast<std::int16_t>(b->health - (building_type_max_health[target] >> 2));
    }
    const int ow = building_type_width[old], oh = building_type_height[old];
    const int nw = building_type_width[type], nh = building_type_height[type];
    // The bottom row stays where it is and the extra width is shared between both sides. Type 0 at
    // (20, 20) turning into type 3 (5 by 4) moves to (19, 19); the last row is 22 before and
    // after.
    const int nx = b->cell_x - ((nw - ow) >> 1);
    const int ny = b->cell_y - (nh - oh);
    const int overlay = level_graphics_index.overlay_w[type];
    if (ny + nh + 1 >= map_height - 1 || nx + nw >= map_width - 1 || ny - 1 <= 0 || nx - overlay <= 0) return 0;
    if (object_ground_in_rect(static_cast<std::int16_t>(nx), static_cast<std::int16_t>(ny),
                              static_cast<std::int16_t>(nw), static_cast<std::int16_t>(nh)))
        return 0;
    // Left end of the cells the building already covers, its present overlay included.
    const int own_x0 = b->cell_x + level_graphics_index.overlay_dx[old];
    for (int y = ny - 1; y <= ny + nh; ++y)
        for (int x = nx - overlay; x <= nx + nw - 1; ++x) {
            // The building's own cells hold building tiles, not ground, and would refuse every
            // change if they were tested. All others are tested, from one row above the new
            // footprint to one row below it.
            if (y >= b->cell_y && y < b->cell_y + oh && x >= own_x0 && x < b->cell_x + ow) continue;
            if (!map_cell_on_map(x, y)) return 0;
            if (tile_class_of(map_cells[map_row_offsets[y] + x]) != tile_class_ground) return 0;
        }
    // Up to here nothing has changed unless apply is 1, so any other value is a pure test of the
    // site.
    if (apply != 1) return 1;
    sfx_play(37, sfx_mode_player, static_cast<std::int16_t>(nx * 16), static_cast<std::int16_t>(ny * 16), b->owner,
             nullptr);
    b->health = building_start_health;
    const std::int32_t i = building_cell_index(nx, ny);
    if (i >= 0) tile_stamp_building(i, type, 0);
    // Owner 4 means nobody and has no statistics to move.
    if (b->owner < 4) {
        stats_add_building_level(b->owner, old, -1);
        stats_add_building_level(b->owner, type, 1);
    }
    b->cell_x = static_cast<std::int16_t>(nx);
    b->cell_y = static_cast<std::int16_t>(ny);
    b->width = static_cast<std::uint8_t>(nw);
    b->height = static_cast<std::uint8_t>(nh);
    b->type = type;
    b->target_type = building_type_grows_into[type][0];
    b->capacity = building_type_capacity[type];
    // Comes after the record is updated, because the overlay is placed by the new position and
    // type.
    building_stamp_overlay(*b, 0);
    // building_grant_inventions works on building_current, which need not be b, so it is switched
    // for the call and put back for the caller.
    Building* kept = building_current;
    building_current = b;
    building_grant_inventions();
    building_current = kept;
    return 1;
}

// Changes only what is seen and heard; health and the damaged flag stay as they are.
void building_show_damaged() {
    Building* b = building_current;
    if (!b) return;
    building_stamp(*b, 1);
    building_sound(39, *b);
}

void building_show_repaired() {
    Building* b = building_current;
    if (!b || b->type >= building_type_count) return;
    // A type that grows no further returns to full health, one that can still grow starts over:
    // type 2 gets 2000, type 1 with target 5 gets 6.
    b->health = b->target_type == building_type_none ? building_type_max_health[b->type] : building_start_health;
    building_sound(38, *b);
    building_stamp(*b, 0);
}

void building_remove() {
    Building* b = building_current;
    // A record already free has no tiles or count to take back, so a second removal does nothing.
    if (!b || b->cell_x == level_free_marker) return;
    const std::int32_t i = building_cell_index(b->cell_x, b->cell_y);
    if (i >= 0 && b->width > 0 && b->height > 0)
        tile_clear_block(i, static_cast<std::int16_t>(b->width - 1), static_cast<std::int16_t>(b->height - 1));
    building_clear_overlay(*b);
    if (b->owner < 4 && b->type < building_type_count) stats_add_building_level(b->owner, b->type, -1);
    // Last, because clearing the tiles and lowering the count both read the record.
    building_delete();
}
