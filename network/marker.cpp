/*
 * Keeps a fixed table of small map markers and one pointer marker per player, animates them and
 * draws them. A marker is a little state machine: its state number selects a handler, which moves
 * it with its owner if it is held, picks a 16 x 16 cell and may change or free it.
 * marker_update_all runs the handlers and the draw functions then show the chosen cells.
 * marker_pass_own and marker_pass_player tell the handlers whose pointer is meant, so each pass
 * sets them and puts marker_pass_own back. marker_init must supply the image bank before markers
 * can appear.
 */
#include "network/marker.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>

#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/bytes.h"
#include "platform/data.h"
#include "platform/screen.h"
#include "platform/win.h"
#include "platform/pool.h"
#include "world/level.h"
#include "interface/hand.h"
#include "things/thing.h"
#include "network/net.h"
#include "network/turn.h"
#include "world/tick.h"

namespace {
// The markers outside a level (tools and tests that run no level set-up).
std::array<FeedbackMarker, marker_count> markers_outside_level{};
}  // namespace

// Starts out on the static array, so the loops over the table work before marker_init and again
// after marker_free.
MarkerTable feedback_markers = [] {
    MarkerTable t;
    t.use(markers_outside_level.data());
    return t;
}();
Image* marker_bank = nullptr;

// Does not claim the entry: it stays free until the caller writes a state, and two calls in a row
// return the same one. A full table gives null.
FeedbackMarker* marker_alloc() {
    for (FeedbackMarker& m : feedback_markers)
        if (m.state == marker_free_state) return &m;
    return nullptr;
}

FeedbackMarker* marker_find_state(std::uint8_t state) {
    for (FeedbackMarker& m : feedback_markers)
        if (m.state == state) return &m;
    return nullptr;
}

// With a full table the marker is silently dropped. The record is reset first, so no counter, key
// or hold of its last user carries over.
void marker_place(std::int16_t x, std::int16_t y, std::uint8_t state, std::uint8_t frame, std::uint8_t sub_kind) {
    FeedbackMarker* m = marker_alloc();
    if (!m) return;
    *m = FeedbackMarker{};
    m->x = x;
    m->y = y;
    m->state = state;
    m->frame = frame;
    m->sub_kind = sub_kind;
}

std::array<FeedbackMarker, 4> marker_remote_pointers{};

// The state that follows a refusal, indexed by the current state; 0xFF means there is none and the
// marker is freed. State 10 goes on to 23, while 7, itself a refusal state, has no successor.
const std::array<std::uint8_t, 30> marker_release_state = [] {
    std::array<std::uint8_t, 30> t{};
    t.fill(0xFF);
    t[4] = 7;
    t[5] = 6;
    t[10] = 23;
    t[12] = 24;
    t[13] = 25;
    t[14] = 26;
    t[15] = 27;
    t[16] = 20;
    t[17] = 28;
    t[18] = 21;
    t[19] = 29;
    return t;
}();

void marker_reset() {
    for (FeedbackMarker& m : feedback_markers) m = FeedbackMarker{};
    for (FeedbackMarker& m : marker_remote_pointers) m = FeedbackMarker{};
}

// State and position must match exactly, and just the first match is freed, so of two equal
// markers one remains.
void marker_take_at(std::int16_t x, std::int16_t y, std::uint8_t state) {
    for (FeedbackMarker& m : feedback_markers)
        if (m.state == state && m.x == x && m.y == y) {
            m.state = marker_free_state;
            return;
        }
}

namespace {
// The common search behind the finders below: the first match in table order, with free entries
// left out before the predicate sees them.
template <typename Pred>
FeedbackMarker* first_marker(Pred pred) {
    for (FeedbackMarker& m : feedback_markers)
        if (m.state != marker_free_state && pred(m)) return &m;
    return nullptr;
}
// The states in which a marker is looked up by its key. States 16, 18, 20 and 21 are left out; the
// held and hold searches below deal with those.
bool by_key_state(std::uint8_t s) { return (s >= 9 && s <= 15) || s == 17 || s == 19 || (s >= 23 && s <= 29); }
}  // namespace

FeedbackMarker* marker_find_state_4_or_7() {
    return first_marker([](const FeedbackMarker& m) { return m.state == 4 || m.state == 7; });
}
// Compares the low 16 bits only, so key 0x10005 finds a marker with key 5. The other key searches
// compare the full value.
FeedbackMarker* marker_find_assign_by_key(std::uint32_t key) {
    return first_marker([key](const FeedbackMarker& m) {
        return m.state >= 4 && m.state <= 7 && static_cast<std::uint16_t>(m.key) == static_cast<std::uint16_t>(key);
    });
}
FeedbackMarker* marker_find_by_key(std::uint32_t key) {
    return first_marker([key](const FeedbackMarker& m) { return by_key_state(m.state) && m.key == key; });
}
FeedbackMarker* marker_find_held() {
    return first_marker([](const FeedbackMarker& m) {
        return (m.state == 16 || m.state == 18 || m.state == 20 || m.state == 21) && m.held == 1;
    });
}
// Covers 16 and 18 but not 20 and 21, the states they pass to in marker_refuse; a marker already
// refused is no longer found here.
FeedbackMarker* marker_find_hold_by_key(std::uint32_t key) {
    return first_marker([key](const FeedbackMarker& m) { return (m.state == 16 || m.state == 18) && m.key == key; });
}
void marker_take_by_key(std::uint32_t key) {
    if (FeedbackMarker* m = marker_find_by_key(key)) m->state = marker_free_state;
}
void marker_take_hold_by_key(std::uint32_t key) {
    if (FeedbackMarker* m = marker_find_hold_by_key(key)) m->state = marker_free_state;
}

// Returns 1 if the marker was freed and 0 if it plays on or was null. State 5, for example,
// becomes 6, shows cells 3 to 6, turns into state 22 with cells 77 to 79, and is then freed.
std::uint8_t marker_refuse(FeedbackMarker* m) {
    if (!m) return 0;
    const std::uint8_t next = m->state < marker_release_state.size() ? marker_release_state[m->state] : 0xFF;
    if (next == 0xFF) {
        m->state = marker_free_state;
        return 1;
    }
    m->state = next;
    // The new state counts from zero; an old count could end its animation at once.
    m->counter = 0;
    m->phase = 1;
    return 0;
}

// Enters state 22 with its first cell already set, so the marker looks right even before state_22
// has run.
void marker_set_idle_pointer(FeedbackMarker& m) {
    m.state = 22;
    m.frame = 77;
    m.counter = 0;
    m.phase = 0;
}

// Up and back down again: with two counts per entry, counters 0 to 7 give 0, 0, 1, 1, 2, 2, 1, 1.
const std::array<std::uint8_t, 4> marker_bob_frames{0, 1, 2, 1};
const std::array<std::uint8_t, 2> marker_critter_frames{20, 22};
const std::array<std::uint8_t, 2> marker_critter_refusal{45, 47};
const std::array<std::uint8_t, 2> marker_critter_refusal_length{2, 2};
const std::array<std::uint8_t, 4> marker_item_frames{24, 26, 28, 30};
const std::array<std::uint8_t, 4> marker_item_refusal{49, 50, 51, 52};
// 1 while the local table is handled, 0 during the pass over the remote pointers;
// marker_pass_player then names the owner.
std::uint8_t marker_pass_own = 1;
std::uint8_t marker_pass_player = 0;

// Ties the animation to simulation steps and wait beats, so updating more often does not make it
// run faster.
void marker_advance_frame(FeedbackMarker& m) {
    if (sim_step_due || sim_wait_beat) ++m.counter;
}

namespace {

// Clamps before narrowing to a byte, so a large sum ends at the last cell instead of wrapping to
// an unrelated one.
std::uint8_t frame_of(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, marker_bank_cells - 1)); }
// These masks keep any sub_kind within the two-entry and four-entry tables.
std::size_t var2(const FeedbackMarker& m) { return m.sub_kind & 1; }
std::size_t var4(const FeedbackMarker& m) { return m.sub_kind & 3; }

// A held marker stands at its owner's pointer.
void follow(FeedbackMarker& m) {
    if (m.held != 1) return;
    // The local table belongs to this machine's player; in the remote pass the owner is the player
    // whose pointer is being updated.
    const std::uint8_t owner = marker_pass_own ? static_cast<std::uint8_t>(control_local_player & 3) : marker_pass_player;
    m.x = control_table[owner].map_x;
    m.y = control_table[owner].map_y;
}

void free_marker(FeedbackMarker& m) { m.state = marker_free_state; }

// Empties the hand only if it still holds the same kind and key, so a late animation cannot clear
// something picked up since. The remote pass never touches the local hand.
void empty_local_hand(std::uint8_t kind, std::uint32_t key) {
    HandHeld& h = hand_held[control_local_player & 3];
    if (marker_pass_own && h.kind == kind && h.id == key) h = HandHeld{};
}

// Repeats without end, each cell lasting divisor counts. Base 20, length 2 and divisor 2 show 20,
// 20, 21, 21; at counter 4 the count wraps before the cell is chosen, so 20 follows directly.
void cycle(FeedbackMarker& m, int base, int length, int divisor) {
    if (m.counter < 0 || m.counter / divisor >= length) m.counter = 0;
    m.frame = frame_of(base + m.counter / divisor);
    marker_advance_frame(m);
}

// Counts up to length steps of the counter, then holds the last frame.
void one_shot(FeedbackMarker& m, int base, int length, int divisor) {
    if (m.counter < 0) m.counter = 0;
    m.frame = frame_of(base + std::min(m.counter / divisor, length - 1));
    // Stops the counter at its last useful value so that it cannot grow without bound. With length
    // 4 and divisor 2 it rests at 7, where 7 / 2 = 3 is the last cell. The marker is not freed
    // here.
    if (m.counter / divisor < length - 1 || (m.counter + 1) / divisor < length) marker_advance_frame(m);
}

// Here held serves as a command: 3 frees the marker, 2 plays cells 81 to 88, and other values
// leave the cell as it is.
void state_0(FeedbackMarker& m) {
    if (m.held == 3) return free_marker(m);
    if (m.held == 2) cycle(m, 81, 8, 1);
}
void state_1(FeedbackMarker& m) { cycle(m, 11, 4, 1); }
void state_still(FeedbackMarker&) {}
// Serves states 4 and 5. State 4 on a remote player's pointer uses cells 97 to 99 in place of 0 to
// 2.
void state_bob(FeedbackMarker& m) {
    follow(m);
    const int f = marker_bob_frames[static_cast<std::size_t>((m.counter / 2) & 3)];
    m.frame = frame_of(f + (m.state == 4 && !marker_pass_own ? 97 : 0));
    marker_advance_frame(m);
}
// Plays cells 3 to 6 once and then hands over to state 22. It does not follow the pointer, so the
// marker stays where it was.
void state_6(FeedbackMarker& m) {
    if (m.counter >= 4) {
        marker_set_idle_pointer(m);
        return;
    }
    m.frame = frame_of(3 + m.counter);
    marker_advance_frame(m);
}
void state_7(FeedbackMarker& m) {
    follow(m);
    one_shot(m, 3, 4, 2);
}
void state_9(FeedbackMarker& m) {
    follow(m);
    cycle(m, 89, 8, 1);
}
void state_10(FeedbackMarker& m) {
    follow(m);
    cycle(m, marker_critter_frames[var2(m)], 2, 2);
}
// For states with a single cell: the counter is left alone, and only the position can change.
void fixed(FeedbackMarker& m, int frame) {
    follow(m);
    m.frame = frame_of(frame);
}
void state_11(FeedbackMarker& m) { fixed(m, 40); }
void state_12(FeedbackMarker& m) { fixed(m, 34); }
void state_13(FeedbackMarker& m) { fixed(m, 36 + m.sub_kind); }
void state_14(FeedbackMarker& m) { fixed(m, 43); }
void state_15(FeedbackMarker& m) { fixed(m, 44); }
void state_16(FeedbackMarker& m) { fixed(m, 41); }
void state_17(FeedbackMarker& m) { fixed(m, 42); }
void state_18(FeedbackMarker& m) {
    follow(m);
    cycle(m, 32, 2, 2);
}
void state_19(FeedbackMarker& m) {
    follow(m);
    cycle(m, marker_item_frames[var4(m)], 2, 2);
}
// The hand is emptied only after the last of cells 65 to 68 has been shown, and before the marker
// with its key is given up.
void state_20(FeedbackMarker& m) {
    if (m.counter >= 4) {
        empty_local_hand(3, m.key);
        return free_marker(m);
    }
    m.frame = frame_of(65 + m.counter);
    marker_advance_frame(m);
}
void state_21(FeedbackMarker& m) {
    follow(m);
    one_shot(m, 53, 2, 1);
}
void state_22(FeedbackMarker& m) {
    if (m.counter >= 3) return free_marker(m);
    m.frame = frame_of(77 + m.counter);
    marker_advance_frame(m);
}
void state_23(FeedbackMarker& m) {
    follow(m);
    one_shot(m, marker_critter_refusal[var2(m)], marker_critter_refusal_length[var2(m)], 1);
}
void state_24(FeedbackMarker& m) {
    follow(m);
    one_shot(m, 55, 2, 1);
}
// Each sub_kind has a pair of cells from 57 on: sub_kind 2 shows 61 and 62. Then the hand is
// emptied and the marker freed.
void state_25(FeedbackMarker& m) {
    if (m.counter >= 2) {
        empty_local_hand(12, m.key);
        return free_marker(m);
    }
    m.frame = frame_of(57 + 2 * m.sub_kind + m.counter);
    marker_advance_frame(m);
}
void state_26(FeedbackMarker& m) {
    follow(m);
    one_shot(m, 73, 2, 1);
}
void state_27(FeedbackMarker& m) {
    follow(m);
    one_shot(m, 75, 2, 1);
}
void state_28(FeedbackMarker& m) {
    follow(m);
    one_shot(m, 69, 4, 1);
}
void state_29(FeedbackMarker& m) { fixed(m, marker_item_refusal[var4(m)]); }

}  // namespace

// Picks state and first cell from the thing's type, with the same cells that the state handlers
// start from. An unlisted type leaves the marker unchanged.
void marker_pointer_for_tool(FeedbackMarker& m, const Thing& t) {
    auto set = [&m](std::uint8_t state, int frame) {
        m.state = state;
        m.frame = frame_of(frame);
    };
    switch (t.type) {
    case 22:
    case 53:
        // The variant is stored as well as used, because the handler for state 19 works out the
        // cell again from sub_kind. A var of 6 becomes 2, which gives cell 28.
        m.sub_kind = t.var & 3;
        set(19, marker_item_frames[t.var & 3]);
        break;
    case 45:
    case 46: set(17, 42); break;
    case 57: set(9, 89); break;
    case 60: set(11, 40); break;
    case 65:
    case 66:
    case 67:
    case 68: set(12, 34); break;
    case 73:
    case 74:
    case 75:
    case 77:
    case 78:
    case 79:
    case 80:
        m.sub_kind = t.var & 1;
        set(10, marker_critter_frames[t.var & 1]);
        break;
    case 83:
        // Kept unmasked, since state 13 adds it to 36 directly instead of looking it up; frame_of
        // bounds the result.
        m.sub_kind = t.var;
        set(13, 36 + t.var);
        break;
    case 86: set(14, 43); break;
    case 88: set(15, 44); break;
    default: break;
    }
}

// Indexed by state number, so the order is part of the meaning. States 2, 3 and 8 have a handler
// that does nothing and keep the cell they were given.
const std::array<MarkerHandler, 30> marker_state_handlers{
    state_0,  state_1,  state_still, state_still, state_bob, state_bob, state_6,  state_7,  state_still, state_9,
    state_10, state_11, state_12,    state_13,    state_14,  state_15,  state_16, state_17, state_18,    state_19,
    state_20, state_21, state_22,    state_23,    state_24,  state_25,  state_26, state_27, state_28,    state_29,
};

namespace {

}  // namespace

void marker_update_all() {
    marker_pass_own = 1;
    // Most of the table stands free: four records a step, each state read
    // when its record's turn comes (a handler may place a marker further on).
    static_assert(marker_count % 4 == 0);
    const auto step = [](FeedbackMarker& m) {
        if (m.state < marker_state_handlers.size()) marker_state_handlers[m.state](m);
    };
    // Stepping by four stays inside the table because of the assertion on marker_count.
    for (FeedbackMarker* m = feedback_markers.begin(); m != feedback_markers.end(); m += 4) {
        step(m[0]);
        step(m[1]);
        step(m[2]);
        step(m[3]);
    }
    marker_pass_own = 0;
    // Second pass: the pointers of the other players, run through the same handlers.
    for (std::uint8_t p = 0; p < 4; ++p) {
        FeedbackMarker& m = marker_remote_pointers[p];
        if (p == net_local_player || m.state >= marker_state_handlers.size()) continue;
        marker_pass_player = p;
        // Points the shared control at the pointer's owner while the handler runs; it is set back
        // to the local player after the loop.
        control_current = &control_table[p];
        marker_state_handlers[m.state](m);
    }
    marker_pass_own = 1;
    control_current = &control_table[control_local_player & 3];
}

// 16 x 16 pixels of one byte for each of 100 cells make 25600 bytes.
bool marker_bank_check(std::size_t size) { return size == std::size_t{16} * 16 * marker_bank_cells; }

void marker_init() {
    // If the pool has no room, the table stays on the storage it had. Pool memory is raw, so the
    // records are constructed before the table points to them.
    if (std::uint8_t* mem = pool_alloc(marker_count, static_cast<std::uint32_t>(sizeof(FeedbackMarker)))) {
        auto* m = reinterpret_cast<FeedbackMarker*>(mem);
        std::uninitialized_default_construct_n(m, marker_count);
        feedback_markers.use(m);
    }
    marker_reset();
    char name[16];
    // The bank depends on the level's graphics set: set 3 loads "LEV3PREP".
    std::snprintf(name, sizeof name, "LEV%dPREP", level_graphics_set);
    std::uint32_t got = 0;
    std::uint8_t* pixels = data_load_file(name, &got, 0);
    if (!marker_bank_check(got))
        win_fatal_exitf("%s: the marker bank has %u bytes, not %d (100 cells of 16 x 16)", name, got,
                        16 * 16 * marker_bank_cells);
    marker_bank = pool_alloc_array<Image>(1);
    marker_bank->pixels = pixels;
    marker_bank->width = 16;
    // The cells are stacked in one column, so cell n begins at row 16 * n.
    marker_bank->height = 16 * marker_bank_cells;
    marker_bank->bits = 8;
    hand_ground_key = 1;
}

void marker_free() {
    FeedbackMarker* m = feedback_markers.data();
    // Only pool storage goes back to the pool, never the static array. The table is then pointed
    // away before marker_reset writes to it, so the reset does not touch released memory.
    if (m != markers_outside_level.data()) pool_free(&m);
    feedback_markers.use(markers_outside_level.data());
    marker_reset();
    if (marker_bank) {
        // The pixels go first, because their pointer is stored in the Image that is freed next.
        pool_free(&marker_bank->pixels);
        pool_free(&marker_bank);
    }
}

namespace {

// The states drawn in a player's colour; the rest use the plain masked blit.
bool team_coloured(std::uint8_t state) {
    return state == 1 || (state >= 4 && state <= 7) || state == 9;
}

}  // namespace

// Draws nothing without a bank, pixels or destination, or for a free marker, so callers need no
// checks of their own.
void marker_draw_one(const FeedbackMarker& m, std::uint8_t team) {
    Image* bank = marker_bank;
    BlitParams& b = gfx_blit;
    if (!bank || !bank->pixels || !b.destination || m.state == marker_free_state) return;
    const int cell = std::min<int>(m.frame, marker_bank_cells - 1);
    if ((cell + 1) * 16 > bank->height) return;
    b.source = bank;
    b.source_stride = bank->width;
    b.destination_stride = b.destination->width;
    b.source_x = 0;
    b.source_y = static_cast<std::int16_t>(cell * 16);
    b.world_x = m.x;
    b.world_y = m.y;
    b.width = 16;
    b.height = 16;
    // Clipping works on the shared gfx_blit, so the fields above must be filled in first; false
    // means that there is nothing to draw.
    if (!gfx_clip_blit()) return;
    if (team_coloured(m.state)) {
        b.colour = team & 3;
        if (view_double) gfx_blit_team_2x();
        else gfx_blit_team();
    } else if (view_double) {
        gfx_blit_masked_2x();
    } else {
        gfx_blit_masked();
    }
}

// For markers in the table sub_kind doubles as the team number; it matters only in the states that
// team_coloured accepts.
void marker_draw_all() {
    marker_pass_own = 1;
    for (const FeedbackMarker& m : feedback_markers)
        if (m.state != marker_free_state) marker_draw_one(m, m.sub_kind);
}

void marker_draw_remote_pointers() {
    marker_pass_own = 0;
    const std::size_t local = control_local_player & 3;
    for (std::size_t p = 0; p < marker_remote_pointers.size(); ++p) {
        const FeedbackMarker& m = marker_remote_pointers[p];
        if (p == local || m.state == marker_free_state) continue;
        // Here the team is the player's index, as sub_kind may hold a variant.
        marker_draw_one(m, static_cast<std::uint8_t>(p));
    }
    marker_pass_own = 1;
}

void marker_draw_remote_cursors() {
    Image* sheet = level_cursor_image;
    BlitParams& b = gfx_blit;
    if (!sheet || !sheet->pixels || !b.destination) return;
    const auto& gen = layout_table_bytes[static_cast<std::size_t>(LayoutTable::gen)];
    // The layout table begins with the width and height of one cursor, two 16-bit values. Unusable
    // sizes end the drawing before anything is divided or blitted.
    const int w = bytes_get_i16(gen, 0), h = bytes_get_i16(gen, 2);
    if (w <= 0 || h <= 0 || w > sheet->width) return;
    const std::size_t local = control_local_player & 3;
    const PlayerControl& me = control_table[local];
    for (std::size_t p = 0; p < 4; ++p) {
        if (p == local || p >= net_player_count || !net_player_active[p]) continue;
        const PlayerControl& c = control_table[p];
        // Cursors are stacked in the sheet, so the player's cursor number selects the row; a
        // number beyond the sheet skips that player.
        const int row = h * c.cursor;
        if (row < 0 || row + h > sheet->height) continue;
        int x = c.map_x, y = c.map_y;
        if (view_double) {
            // The offset from the local view origin is doubled on screen.
            x = me.view_x + 2 * (x - me.view_x);
            y = me.view_y + 2 * (y - me.view_y);
        }
        b.source = sheet;
        b.source_stride = sheet->width;
        b.destination_stride = b.destination->width;
        b.source_x = 0;
        b.source_y = static_cast<std::int16_t>(row);
        b.width = static_cast<std::uint16_t>(w);
        b.height = static_cast<std::uint16_t>(h);
        // Centres the cursor on its point. Half the size is taken off after the doubling, because
        // the cursor image itself is not enlarged.
        b.world_x = static_cast<std::int16_t>(x - w / 2);
        b.world_y = static_cast<std::int16_t>(y - h / 2);
        if (!gfx_clip_blit()) continue;
        b.colour = 0x80;
        gfx_or_masked();
    }
}
