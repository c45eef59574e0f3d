// The network edition's hand: pick-ups and releases go out as orders; the
// world changes when they execute on every machine.
#include "interface/hand.h"

#if !POG_EDITION_SOLO

#include "creatures/unit.h"
#include "creatures/unit_state.h"
#include "interface/control.h"
#include "interface/pointer.h"
#include "network/cmd.h"
#include "network/marker.h"
#include "things/thing.h"
#include "world/level.h"
#include "world/map.h"
#include "world/stats.h"

namespace {

constexpr std::uint8_t cmd_hand_creature = 1;
constexpr std::uint8_t cmd_hand_thing = 20;
constexpr std::uint8_t cmd_hand_ground = 21;
constexpr std::uint8_t pick_up = 1;
constexpr std::uint8_t put_down = 2;
// Set in a unit's link once its pick-up order is queued. hand_pick_creature refuses a unit that
// carries it, so it isn't ordered twice.
constexpr std::uint16_t unit_pickup_bit = 0x8000;

// Indexed by the critter variant, which thing_hold_of limits to 0 to 5. The bonus table below is
// indexed by var in the same way.
constexpr std::array<std::uint8_t, 6> critter_frames{20, 22, 45, 47, 2, 2};
constexpr std::array<std::uint8_t, 6> bonus_frames{24, 26, 28, 30, 49, 50};

// Asked before a pick-up or release changes anything, so that a full list leaves the hand as it
// was.
bool list_full() { return cmd_outgoing_next == nullptr; }

// Queues the order in cmd_scratch; 1 when it went into the list, 0 when an
// equal order was already queued.
bool queue() { return cmd_queue_scratch() != 0; }

// With no marker free this does nothing and reports nothing. The release functions therefore
// accept a missing marker and fall back on the pointer.
void take_marker(std::int16_t x, std::int16_t y, std::uint8_t state, std::uint8_t frame, std::uint32_t key,
                 std::uint8_t held, std::uint8_t sub_kind) {
    FeedbackMarker* m = marker_alloc();
    if (!m) return;
    *m = FeedbackMarker{};
    m->x = x;
    m->y = y;
    m->state = state;
    m->frame = frame;
    m->key = key;
    m->held = held;
    m->sub_kind = sub_kind;
}

// The held kind, marker state and frame of a thing the hand may take, and the
// marker's sub-kind; kind 0 when the type is not taken.
struct ThingHold {
    std::uint8_t kind, state, frame, sub_kind;
};

ThingHold thing_hold_of(const Thing& t, int player) {
    const auto p = static_cast<std::uint8_t>(player);
    // Larger values are treated as 5, the last entry of the six-entry frame tables.
    const std::size_t var = t.var < 6 ? t.var : 5;
    const std::size_t variant = t.param < 6 ? t.param : 5;
    switch (t.type) {
    case 57:
        // Taking it needs the player's own thing and enough energy. This is a threshold only,
        // nothing is deducted here, and failing it ends in kind 0.
        if (t.owner != player || stats_energy[static_cast<std::size_t>(player)] < hand_hold_costs[8]) break;
        return {hand_kind_team_marker, 9, 89, p};
    case 60:
        if (t.owner != player || stats_energy[static_cast<std::size_t>(player)] < hand_hold_costs[9]) break;
        return {hand_kind_lure, 11, 40, p};
    case 73: case 74: case 75: case 77: case 78: case 79: case 80:
        return {hand_kind_critter, 10, critter_frames[variant], static_cast<std::uint8_t>(variant)};
    case 65: case 66: case 67: case 68:
        return {hand_kind_spreader, 12, 34, p};
    case 45: case 46:
        return {hand_kind_mine, 17, 42, p};
    case 22: case 53:
        return {hand_kind_bonus, 19, bonus_frames[var], static_cast<std::uint8_t>(var)};
    case 83:
        // The frame follows var directly, so a var of 2 shows frame 38.
        return {hand_kind_piece, 13, static_cast<std::uint8_t>(36 + t.var), t.var};
    case 86:
        return {hand_kind_ambient, 14, 43, p};
    case 88:
        return {hand_kind_leaper, 15, 44, p};
    default:
        break;
    }
    return {0, 0, 0, 0};
}

// A half keeps the pool index of the other in its heading. An index out of range or an inactive
// slot counts as no partner.
Thing* mine_partner(const Thing& t) {
    if (t.heading < 0 || t.heading >= thing_capacity) return nullptr;
    Thing* o = &thing_pool[t.heading];
    return o->active ? o : nullptr;
}

// Accepts null, so a mine without a partner can be tested without a separate check.
bool laid_mine(const Thing* t) { return t && t->type == 45 && t->var == 1; }

// Sends the put-down order and empties the hand. If the list is full or the order is not queued,
// the hand keeps the creature, and hand_tick calls again on a later tick as long as the left
// button alone is not down.
void release_creature(int player) {
    if (list_full()) return;
    const PlayerControl& c = control_table[player & 3];
    HandHeld& h = hand_held[player];
    FeedbackMarker* m = marker_find_state_4_or_7();
    // A marker in phase 1 goes back to an idle pointer and the hand is emptied without any order
    // being sent. The other two release functions do the same.
    if (m && m->phase == 1) {
        marker_set_idle_pointer(*m);
        h = HandHeld{};
        return;
    }
    // Without a marker (all were in use at the pick-up) the creature goes
    // down at the pointer; the serial comes from the hand itself.
    const std::int16_t x = m ? m->x : c.map_x;
    const std::int16_t y = m ? m->y : c.map_y;
    const std::uint16_t serial = static_cast<std::uint16_t>(m ? m->key : h.id);
    cmd_begin(cmd_hand_creature, static_cast<std::uint8_t>(player));
    cmd_scratch.set_i16(8, x);
    cmd_scratch.set_i16(10, y);
    cmd_scratch.set_u16(12, serial);
    cmd_scratch.set_u8(14, put_down);
    if (!queue()) return;
    // The order is in, so the marker moves from held to its put-down look and no longer counts as
    // in the hand.
    if (m) {
        m->state = 5;
        m->frame = 2;
        m->held = 2;
    }
    h = HandHeld{};
}

// Unlike release_creature, this empties the hand before queueing, so the outcome of the queue
// doesn't bring the thing back into it.
void release_thing(int player) {
    if (list_full()) return;
    const PlayerControl& c = control_table[player & 3];
    HandHeld& h = hand_held[player];
    // The marker was stored under the thing's serial, the same value the hand keeps as its id.
    FeedbackMarker* m = marker_find_by_key(h.id);
    if (m && m->phase == 1) {
        marker_set_idle_pointer(*m);
        h = HandHeld{};
        return;
    }
    if (m) m->held = 2;
    // Copied out because the next line clears the record it comes from.
    const std::uint32_t id = h.id;
    h = HandHeld{};
    cmd_begin(cmd_hand_thing, static_cast<std::uint8_t>(player));
    cmd_scratch.set_i16(8, m ? m->x : c.map_x);
    cmd_scratch.set_i16(10, m ? m->y : c.map_y);
    cmd_scratch.set_u32(12, id);
    cmd_scratch.set_u8(16, put_down);
    queue();
}

// Orders here carry a cell and a tile code instead of a world position. The crater and the special
// tile share this path.
void release_ground(int player) {
    if (list_full()) return;
    const PlayerControl& c = control_table[player & 3];
    HandHeld& h = hand_held[player];
    FeedbackMarker* m = marker_find_held();
    if (m && m->phase == 1) {
        marker_set_idle_pointer(*m);
        h = HandHeld{};
        return;
    }
    std::int16_t cx, cy;
    std::uint16_t tile = 0;
    if (m) {
        m->held = 2;
        // The cell is taken at the foot point of the marker's box: a marker at (100, 50) gives
        // cell (6, 4), from 108 / 16 and 65 / 16.
        cx = static_cast<std::int16_t>((m->x + 8) / 16);
        cy = static_cast<std::int16_t>((m->y + 15) / 16);
        // The marker's state, set by hand_pick_ground, tells which tile was lifted: 16 for the
        // crater, 18 for the special tile.
        tile = m->state == 16 ? hand_tile_crater : m->state == 18 ? hand_tile_special : 0;
    } else {
        // Lifted without a marker: the held kind still tells what goes down.
        cx = static_cast<std::int16_t>(c.map_x / 16);
        cy = static_cast<std::int16_t>(c.map_y / 16);
        tile = h.kind == hand_kind_crater ? hand_tile_crater : hand_tile_special;
    }
    const std::uint32_t key = h.id;
    h = HandHeld{};
    cmd_begin(cmd_hand_ground, static_cast<std::uint8_t>(player));
    cmd_scratch.set_i16(8, cx);
    cmd_scratch.set_i16(10, cy);
    cmd_scratch.set_u32(12, key);
    cmd_scratch.set_u16(16, tile);
    cmd_scratch.set_u8(18, put_down);
    queue();
}

// The right and bottom edges are outside, so boxes lying side by side don't both claim a point.
bool box_holds(const Thing& t, std::int16_t x, std::int16_t y) {
    return t.x <= x && x < t.x + 16 && t.y <= y && y < t.y + 16;
}

}  // namespace

// Indexed by the held kind, so the order must match the hand_kind_ values. Kinds 0, 7 and 11 have
// no release, and hand_tick skips a null entry.
const std::array<HandReleaseHandler, hand_kind_count> hand_release_handlers{
    nullptr,        release_creature, release_thing, release_ground, release_thing,
    release_ground, release_thing,    nullptr,       release_thing,  release_thing,
    release_thing,  nullptr,          release_thing, release_thing,  release_thing,
};

// Returns 0 when the unit can't be taken, which lets hand_tick go on to things and ground. The
// unit itself is not moved or changed in state, only marked.
int hand_pick_creature(std::int16_t x, std::int16_t y, UnitRecord& u, int player) {
    if (u.link & unit_pickup_bit) return 0;
    if (!unit_state_allowed(u.state, 29)) return 0;
    if (stats_energy[static_cast<std::size_t>(player)] < hand_hold_costs[1]) return 0;
    if (list_full()) return 0;
    cmd_begin(cmd_hand_creature, static_cast<std::uint8_t>(player));
    cmd_scratch.set_i16(8, x);
    cmd_scratch.set_i16(10, y);
    cmd_scratch.set_u16(12, u.serial);
    cmd_scratch.set_u8(14, pick_up);
    // An equal order is already waiting. The answer is still 1, so the search stops here, but no
    // second marker is made and the hand is left alone.
    if (!queue()) return 1;
    // Marked only after the order went in, or a refused unit would stay locked against later
    // pick-ups.
    u.link = static_cast<std::uint16_t>(u.link | unit_pickup_bit);
    // Held: the marker follows the hand, so that the release puts the
    // creature down where the pointer is.
    take_marker(u.x, u.y, 4, 0, u.serial, 1, unit_class_of(u));
    hand_held[player] = HandHeld{hand_kind_creature, u.serial};
    return 1;
}

// Follows the pattern of hand_pick_creature, with the taken mark in place of the link bit. A mine
// is lifted as a pair, so both halves are tested and marked.
int hand_pick_thing(Thing& t, int player) {
    if (list_full() || t.taken) return 0;
    const ThingHold hold = thing_hold_of(t, player);
    if (!hold.kind) return 0;
    Thing* partner = nullptr;
    if (hold.kind == hand_kind_mine) {
        partner = mine_partner(t);
        // One laid half is enough to keep the whole pair on the ground.
        if (laid_mine(&t) || laid_mine(partner)) return 0;
    }
    cmd_begin(cmd_hand_thing, static_cast<std::uint8_t>(player));
    cmd_scratch.set_i16(8, t.x);
    cmd_scratch.set_i16(10, t.y);
    cmd_scratch.set_u32(12, t.serial);
    cmd_scratch.set_u8(16, pick_up);
    if (!queue()) return 1;
    t.taken = 1;
    // Without this the other half could be picked up separately while the pair is in the hand.
    if (partner) partner->taken = 1;
    take_marker(t.x, t.y, hold.state, hold.frame, t.serial, 1, hold.sub_kind);
    hand_held[player] = HandHeld{hold.kind, t.serial};
    return 1;
}

// Lifts a crater or a special tile from the cell under the point. The probe results are copied
// before the order is built, and other tiles return 0 without an order.
int hand_pick_ground(std::int16_t x, std::int16_t y, int player) {
    map_probe_x = x;
    map_probe_y = y;
    if (!map_probe()) return 0;
    const std::uint16_t tile = map_probe_tile;
    std::uint8_t kind, state, frame;
    if (tile == hand_tile_crater) {
        kind = hand_kind_crater;
        state = 16;
        frame = 41;
    } else if (tile == hand_tile_special || tile == 1274 || tile == 1275) {
        kind = hand_kind_special_tile;
        state = 18;
        frame = 32;
    } else {
        return 0;
    }
    if (list_full()) return 0;
    const std::int16_t cx = map_probe_cell_x;
    const std::int16_t cy = map_probe_cell_y;
    const std::int32_t index = map_probe_cell_index;
    cmd_begin(cmd_hand_ground, static_cast<std::uint8_t>(player));
    cmd_scratch.set_i16(8, cx);
    cmd_scratch.set_i16(10, cy);
    // The key ties the order, the marker and the hand together. It is raised after a successful
    // pick-up, so the next lift gets a new one.
    cmd_scratch.set_u32(12, hand_ground_key);
    cmd_scratch.set_u16(16, tile);
    cmd_scratch.set_u8(18, pick_up);
    if (!queue()) return 1;
    // The local map shows the lifted tile at once. The order carries the tile code that was there
    // before.
    if (map_index_stored(index)) map_cells[index] = hand_tile_lifted;
    take_marker(x, y, state, frame, hand_ground_key, 1, static_cast<std::uint8_t>(player));
    hand_held[player] = HandHeld{kind, hand_ground_key};
    ++hand_ground_key;
    return 1;
}

// Turns the button state into pick-ups and releases for the current player. The left button alone
// picks up and then holds, and any other button state releases.
void hand_tick() {
    const int p = control_cur_player;
    if (p < 0 || p >= 4) return;
    PlayerControl& c = *control_current;
    HandHeld& h = hand_held[p];
    auto& frames = hand_press_frames[static_cast<std::size_t>(p)];
    const bool left_alone = c.buttons == 1;
    if (!left_alone) frames = 0;
    if (left_alone && h.kind == 0) {
        ++frames;
        // An empty hand searches on the first nine ticks of a press. From the tenth on the press
        // is latched as a click and no more searching is done.
        if (frames >= 10) {
            frames = 10;  // kept from wrapping while the button stays down
            c.click_latch = 1;
            return;
        }
        const std::int16_t x = c.map_x, y = c.map_y;
        map_query_x = x;
        map_query_y = y;
        map_query_team = static_cast<std::uint8_t>(p);
        map_unit_at_point();
        // Creatures come before things, and things before ground. The first one accepted ends the
        // search.
        if (unit_current && hand_pick_creature(x, y, *unit_current, p)) return;
        for (std::uint16_t i = 0; i < thing_capacity; ++i) {
            Thing& t = thing_pool[i];
            // A slot with this marker in x ends the used part of the pool.
            if (t.x == level_free_marker) break;
            if (t.active && box_holds(t, x, y) && hand_pick_thing(t, p)) return;
        }
        hand_pick_ground(x, y, p);
        return;
    }
    // The hand is full and the button still down, so the load stays held.
    if (left_alone) return;
    if (h.kind != 0 && h.kind < hand_kind_count) {
        if (HandReleaseHandler f = hand_release_handlers[h.kind]) f(p);
        frames = 0;
    }
}

#endif
