#include "things/thing_update.h"

#include <cstdlib>

#include "creatures/building.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_effect.h"
#include "things/thing_spawn.h"
#include "things/thing_spawners.h"
#include "things/thing_types.h"
#include "world/level.h"
#include "world/map.h"
#include "world/rand.h"
#include "world/session.h"
#include "world/tick.h"
#if !POG_EDITION_SOLO
#include "network/cmd.h"
#include "network/net.h"
#else
#include "solo/thing_solo.h"
#endif

std::int32_t thing_live_count_last = 0;
std::array<std::uint8_t, 4> thing_count_bonus{};
std::int32_t thing_count_walkers = 0;
std::int32_t thing_count_spreaders = 0;
std::int32_t thing_count_critters_main = 0;
std::int32_t thing_count_critters_other = 0;
std::int32_t thing_count_leapers = 0;
std::uint8_t thing_walker_probe_done = 0;
std::int32_t thing_piece_count = 0;
std::int32_t thing_piece_same_cell = 0;
std::int32_t thing_assembly_count = 0;
std::int32_t thing_piece_lost = 0;
std::int32_t thing_piece_cell = -1;
std::uint16_t thing_piece_tile = 0;
std::int32_t thing_assembly_cell_last = -1;

const std::int16_t* thing_frames = nullptr;
std::uint8_t thing_frames_length = 0;
const std::int8_t* thing_frames_dx = nullptr;
const std::int8_t* thing_frames_dy = nullptr;
const std::int8_t* thing_frames_dalt = nullptr;

namespace {

void clear_pass_counters() {
    thing_count_bonus.fill(0);
    thing_count_walkers = 0;
    thing_count_spreaders = 0;
    thing_count_critters_main = 0;
    thing_count_critters_other = 0;
    thing_count_leapers = 0;
    thing_walker_probe_done = 0;
    thing_piece_count = 0;
    thing_piece_same_cell = 0;
    thing_assembly_count = 0;
    thing_piece_cell = -1;
    thing_piece_tile = 0;
    thing_reset_showers();
}

void assembly_check() {
    if (thing_piece_count <= 0 || thing_piece_count != thing_piece_same_cell || thing_assembly_count != 0 ||
        thing_piece_lost != 0 || thing_piece_cell == thing_assembly_cell_last || thing_piece_tile < 117 ||
        thing_piece_tile > 119 || map_width == 0)
        return;
    const int x = (thing_piece_cell % map_width) * 16;
    const int y = (thing_piece_cell / map_width) * 16 - 16;
    const ThingList list = thing_list_of(90);
    thing_spawn(90, x, y, list.data[0], 0, 0, 4, 1, -1, 0, 0);
    thing_assembly_cell_last = thing_piece_cell;
}

// A point for the level-start placement: x first, then y, inside the map's
// 32-pixel border. The draws are bounded: a map without open ground gives up.
constexpr int ambient_tries = 4096;
bool ambient_point(int& x, int& y) {
    const int w = map_width_px - 64;
    const int h = map_height_px - 64;
    if (w <= 0 || h <= 0) return false;
    for (int i = 0; i < ambient_tries; ++i) {
        x = 32 + sim_rand() % w;
        y = 32 + sim_rand() % h;
        if (thing_probe(x, y) && thing_tile_open(map_probe_tile)) return true;
    }
    return false;
}

// Types whose usual tick the pass does itself (by type byte).
constexpr std::uint8_t usual_remains = 1;
constexpr std::uint8_t usual_piece = 2;
constexpr std::uint8_t usual_ambient = 3;
constexpr std::array<std::uint8_t, 256> usual_ways = [] {
    std::array<std::uint8_t, 256> a{};
    a[33] = a[70] = usual_remains;
    a[83] = usual_piece;
    a[86] = usual_ambient;
    return a;
}();

// The usual tick of remains (types 33 and 70, as thing_handle_remains): on
// steps, remains lying on land count up to their time. False, with nothing
// done but the probe, when the tick is another one.
[[gnu::always_inline]] inline bool remains_lie_on(Thing& t) {
    if (!sim_step_due) return true;
    if (!thing_probe_foot(t) || !thing_tile_land(map_probe_tile) || t.frame_index >= t.count) return false;
    ++t.frame_index;
    return true;
}

// The usual tick of a piece (type 83, as thing_handle_piece): on open map
// outside buildings and water it is counted, with its cell. False, with
// nothing done but the probe, when the piece is lost.
[[gnu::always_inline]] inline bool piece_lies_on(const Thing& t) {
    if (!thing_probe(t.x + 8, t.y + 8)) return false;
    const std::uint16_t tile = map_probe_tile;
    if (tile >= 340 && tile <= 939) return false;
    ++thing_piece_count;
    if (thing_piece_cell < 0) {
        thing_piece_cell = map_probe_cell_index;
        thing_piece_tile = tile;
    }
    if (map_probe_cell_index == thing_piece_cell) ++thing_piece_same_cell;
    return true;
}

// The usual tick of an ambient object (type 86, as thing_handle_ambient)
// with its list: one standing on ground it may keep steps its list. False,
// with nothing done but the probe, when it is lost (its step does not move
// it, so the handler's probe after the step finds the same).
[[gnu::always_inline]] inline bool ambient_stays(Thing& t, const ThingList& list) {
    if (!thing_probe_foot(t) || map_probe_tile > 93) return false;
    if (!sim_step_due) return true;
    const std::size_t i = t.frame_index;
    const std::int16_t word = i < list.length ? list.data[i] : thing_list_end;
    if (word >= thing_list_loop) {
        thing_use_frames_raw(list.data, list.length);
        thing_animate_control(word);
        return true;
    }
    t.frame = word;
    ++t.frame_index;
    return true;
}

}  // namespace

void thing_reset_level() {
    clear_pass_counters();
    thing_live_count = 0;
    thing_live_count_last = 0;
    thing_piece_lost = 0;
    thing_assembly_cell_last = -1;
    thing_bonus_sunk_count = 0;
    // A chain goes on in the level it started in: no team is charged with
    // one at a level's start.
    thing_blast_owner = 4;
    thing_update_index = 0;
    thing_current = nullptr;
    thing_spawned = nullptr;
}

void thing_dispatch() {
    Thing* t = thing_current;
    if (!t || !t->active) return;
    ++thing_live_count;
    if (t->type < thing_type_handlers.size()) thing_type_handlers[t->type]();
}

void thing_update_all() {
    clear_pass_counters();
    thing_live_count = 0;
    thing_update_index = 0;
    // Only a level's set-up sets the pool and its size: they stay in
    // registers through the handlers.
    Thing* const pool = thing_pool;
    const std::int32_t capacity = thing_capacity;
    if (!pool) return;
    const ThingList ambient = thing_list_of(86);
    std::int32_t i = 0;
    // No handler reads the live count: it is kept here and written once.
    std::int32_t live = 0;
    // The extra record at thing_capacity always holds the marker.
    for (; i < capacity && pool[i].x != level_free_marker; ++i) {
        Thing* const t = &pool[i];
        thing_current = t;
        thing_update_index = i;
        // As thing_dispatch.
        if (!t->active) continue;
        ++live;
        // The two most numerous kinds, lying remains and pieces, take their
        // usual way here; anything else about them goes to their handlers,
        // which probe again and find what the probe here found.
        const std::uint8_t type = t->type;
        if (const std::uint8_t way = usual_ways[type]) {
            if (way == usual_remains ? remains_lie_on(*t)
                : way == usual_piece ? piece_lies_on(*t)
                                     : ambient_stays(*t, ambient))
                continue;
        }
        if (type < thing_type_handlers.size()) thing_type_handlers[type]();
    }
    thing_live_count = live;
    for (; i > 0 && !pool[i - 1].active; --i) pool[i - 1].x = level_free_marker;
    thing_update_index = 0;
    thing_live_count_last = live;
    assembly_check();
}

void thing_spawn_ambient() {
    thing_piece_lost = 0;
    if (level_timed_mode == 1) return;
    int x = 0, y = 0;
    for (int n = 0; n < 24; ++n) {
        if (!ambient_point(x, y)) return;
        const int v = sim_rand() % 4;
        const int p = sim_rand() % 2;
        thing_spawn(83, x, y, thing_piece_frames[static_cast<std::size_t>(v)], v, 0, 4, 0, -1, p, 0);
    }
    const ThingList list = thing_list_of(86);
    for (int n = 0; n < 8; ++n) {
        if (!ambient_point(x, y)) return;
        const int spawned = thing_spawn(86, x, y, list.data[0], 0, 0, 4, 1, 16, 0, 0);
        const int k = 1 + sim_rand() % 31;
        if (spawned && thing_spawned && k - 1 < list.length) {
            thing_spawned->frame_index = static_cast<std::uint8_t>(k);
            thing_spawned->frame = list.data[k - 1];
        }
    }
}

// ---------------------------------------------------------------- frame lists
namespace {

std::int16_t frame_entry(std::size_t i) {
    return thing_frames && i < thing_frames_length ? thing_frames[i] : thing_list_end;
}

// A control word at the current entry; false when the entry is a frame.
bool list_control(Thing& t, std::int16_t word, bool loops) {
    if (word == thing_list_end) {
        t.active = 0;
        return true;
    }
    if (word == thing_list_remains) {
        thing_become_remains(static_cast<std::uint8_t>(frame_entry(std::size_t{t.frame_index} + 1) & 0xFF));
        return true;
    }
    if (word == thing_list_loop && loops) {
        t.frame = frame_entry(0);
        t.frame_index = 1;
        return true;
    }
    return word == thing_list_loop;  // a restart where none is allowed ends nothing
}

std::int8_t step_at(const std::int8_t* table, std::size_t i) { return table ? table[i] : 0; }

}  // namespace

void thing_animate_control(std::int16_t word) {
    Thing* t = thing_current;
    if (!t) return;
    if (list_control(*t, word, true)) return;
    t->frame = word;
    ++t->frame_index;
}

void thing_animate_moving() {
    Thing* t = thing_current;
    if (!t || !sim_step_due) return;
    const std::size_t i = t->frame_index;
    const std::int16_t word = frame_entry(i);
    if (list_control(*t, word, false)) return;
    t->y = static_cast<std::int16_t>(t->y + step_at(thing_frames_dy, i));
    t->altitude = static_cast<std::int8_t>(t->altitude + step_at(thing_frames_dalt, i));
    t->frame = word;
    ++t->frame_index;
}

void thing_frame_step() {
    Thing* t = thing_current;
    if (!t || !sim_step_due) return;
    const std::size_t i = t->frame_index;
    const std::int16_t word = frame_entry(i);
    if (list_control(*t, word, false)) return;
    t->x = static_cast<std::int16_t>(t->x + step_at(thing_frames_dx, i));
    t->y = static_cast<std::int16_t>(t->y + step_at(thing_frames_dy, i));
    t->frame = word;
    ++t->frame_index;
}

void thing_become_remains(std::uint8_t count) {
    Thing* t = thing_current;
    if (!t) return;
    t->type = 33;
    t->count = count;
    t->frame_index = 0;
}

// ---------------------------------------------------------------- held things
void thing_follow_hand(int dx, int dy, const std::int16_t* frames, std::size_t length, int burst, int count) {
    Thing* t = thing_current;
    if (!t) return;
    const PlayerControl* row = control_current;
    if (t->owner < 4 && level_settings.computer_player(t->owner) == 1) row = &control_table[t->owner];
    if (row) {
        t->x = static_cast<std::int16_t>(row->map_x + dx);
        t->y = static_cast<std::int16_t>(row->map_y + dy);
    }
    if (sim_step_due && frames && length > 0) {
        const std::size_t i = t->frame_index / 2;
        const std::int16_t word = i < length ? frames[i] : thing_list_end;
        if (word == thing_list_end) {
            t->frame = frames[0];
            t->frame_index = 1;
        } else {
            t->frame = word;
            ++t->frame_index;
        }
    }
    if (burst == 1) {
        const SpecialObject* carrier = object_find_at(t->x + 8, t->y + 8, 3, nullptr);
        if (carrier && std::abs(std::abs(int{carrier->altitude}) - std::abs(int{t->altitude})) < 8) {
            if (t->owner < 4) hand_held[t->owner].kind = 0;
            hand_drop_burst(count, 1);
        }
    }
}

// ---------------------------------------------------------------- services
std::uint8_t thing_cell_is_open(int x, int y) { return thing_probe(x, y) && thing_tile_open(map_probe_tile) ? 1 : 0; }

void thing_sound(int id, int x, int y) {
    sfx_play(static_cast<std::uint8_t>(id), 0, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 4, nullptr);
}

void thing_step_heading(Thing& thing, int phase, int amplitude) {
    angle_base = 0;
    angle_value = static_cast<std::int16_t>(phase);
    angle_amount = static_cast<std::int16_t>(amplitude);
    angle_advance(0);
    const std::int16_t d = angle_result;
    angle_base = thing.x;
    angle_value = thing.heading;
    angle_amount = d;
    angle_advance(0);
    thing.x = angle_result;
    angle_base = thing.y;
    angle_value = thing.heading;
    angle_amount = d;
    angle_advance_perp(0);
    thing.y = angle_result_perp;
}

int thing_building_hit_msg(int x, int y, int damage) {
    if (map_building_at(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) < 0 || !building_current ||
        building_current->state == building_state_structure)
        return 0;
#if !POG_EDITION_SOLO
    const Thing* t = thing_current;
    if (t && cmd_outgoing_next && t->owner == net_local_player) {
        const std::uint8_t hit = static_cast<std::uint8_t>(damage < 0 ? 0 : damage > 255 ? 255 : damage);
        cmd_begin(30, net_local_player);
        cmd_scratch.set_i16(8, building_current->cell_x);
        cmd_scratch.set_i16(10, building_current->cell_y);
        cmd_scratch.set_u8(12, hit);
        cmd_scratch.set_u8(14, t->owner);
        cmd_scratch.set_u8(15, 0);
        // A hit on a building already reported this turn adds to that report;
        // the damage byte saturates rather than wrapping.
        if (Command* queued = cmd_find_duplicate(cmd_scratch, cmd_outgoing)) {
            const int sum = queued->u8_at(12) + hit;
            queued->set_u8(12, static_cast<std::uint8_t>(sum > 255 ? 255 : sum));
        } else {
            cmd_queue_scratch();
        }
    }
#else
    thing_building_hit_solo(*building_current, damage);
#endif
    return 1;
}
