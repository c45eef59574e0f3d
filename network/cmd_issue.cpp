/*
 * Turns what happens on the local machine into order records, built field by field in the shared
 * cmd_scratch after cmd_begin sets the kind and player. Simple orders go out through
 * cmd_queue_scratch, while snapshots and merging orders take a record of cmd_outgoing through
 * next_slot. Two tables hold the counts of buildings being tracked: a track call claims an entry,
 * refresh calls update it, and the send calls write each used entry into a record and free it once
 * its screen is closed. Births, send-outs, entries and hits first look for a matching queued order
 * and add to it, so repeats share one record.
 */
#include "network/cmd_issue.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "creatures/building.h"
#include "interface/bscreen.h"
#include "host/host.h"
#include "interface/control.h"
#include "network/cmd.h"
#include "network/net.h"
#include "platform/bytes.h"
#include "world/stats.h"
#include "world/tick.h"

std::uint8_t cmd_pause_holder = 4;
std::array<BuildingSnapshot, cmd_snapshot_count> cmd_occupancy_snapshots{};
std::array<MusterSnapshot, cmd_snapshot_count> cmd_muster_snapshots{};
std::array<BuildingSnapshot*, 4> bscreen_snapshot{};
std::array<MusterSnapshot*, 4> exitpanel_snapshot{};

namespace {

template <typename Entry>
void free_all(std::array<Entry, cmd_snapshot_count>& t) {
    // A value-initialised entry has cell 0, 0, which would read as a tracked building there, so
    // the cell is set to -1, -1 afterwards.
    for (Entry& e : t) {
        e = Entry{};
        e.cell_x = -1;
        e.cell_y = -1;
    }
}

template <typename Entry>
Entry* entry_at(std::array<Entry, cmd_snapshot_count>& t, std::int16_t cx, std::int16_t cy) {
    for (Entry& e : t)
        if (e.cell_x == cx && e.cell_y == cy) return &e;
    return nullptr;
}

// Gives the entry already at the building's cell, else claims a free one by looking up the free
// mark -1, -1 as if it were a cell. Searching for the building first keeps one entry per cell, so
// opening the same building again reuses its counts' place. Null comes back for a null building or
// a full table.
template <typename Entry>
Entry* take_entry(std::array<Entry, cmd_snapshot_count>& t, const Building* b) {
    if (!b) return nullptr;
    Entry* e = entry_at(t, b->cell_x, b->cell_y);
    if (!e) e = entry_at(t, std::int16_t{-1}, std::int16_t{-1});
    if (!e) return nullptr;
    e->cell_x = b->cell_x;
    e->cell_y = b->cell_y;
    return e;
}

// Gates the find and refresh functions only; the track functions take a building of any owner.
bool tracked_owner(const Building* b) { return b && (b->owner == net_local_player || b->owner == 4); }

// Copies counts only. The cell belongs to take_entry, and target_type is set on tracking alone, so
// a later refresh leaves the entry's target_type as it is.
void fill(BuildingSnapshot& e, const Building& b) {
    for (int k = 0; k < 4; ++k) {
        e.occupants[k] = b.inside[k];
        e.leaving[k] = b.leaving[k];
        e.pending[k] = b.assigned[k];
    }
}
void fill(MusterSnapshot& e, const Building& b) {
    for (int k = 0; k < 4; ++k) {
        e.occupants[k] = b.inside[k];
        e.send_queue[k] = b.leave_queue[k];
        e.throw_queue[k] = b.throw_queue[k];
    }
}

// Both send functions ask this to decide whether an entry stays in use after sending.
bool local_open_at(std::int16_t cx, std::int16_t cy) {
    const Building* open = bscreen_building[net_local_player & 3];
    return open && open->cell_x == cx && open->cell_y == cy;
}

// A free entry (cell -1, -1), its cell read as one word.
template <class Snapshot>
bool snapshot_free(const Snapshot& e) {
    // The copy below reads four bytes starting at cell_x, so it covers the whole cell only while
    // cell_y follows directly. Two words of -1 give all bits set in either byte order.
    static_assert(offsetof(Snapshot, cell_y) == offsetof(Snapshot, cell_x) + 2, "the cell is two words side by side");
    std::uint32_t cell;
    std::memcpy(&cell, &e.cell_x, sizeof cell);
    return cell == 0xFFFFFFFFu;
}

// Room in the outgoing list: the next free record, or null.
Command* next_slot() {
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    return cmd_outgoing_next;
}

}  // namespace

// Also drops the per-player pointers, since they would otherwise still point at entries that are
// now free and may be claimed for another building.
void cmd_snapshots_reset() {
    free_all(cmd_occupancy_snapshots);
    free_all(cmd_muster_snapshots);
    bscreen_snapshot = {};
    exitpanel_snapshot = {};
}

BuildingSnapshot* cmd_occupancy_track(const Building* b) {
    BuildingSnapshot* e = take_entry(cmd_occupancy_snapshots, b);
    if (!e) return nullptr;
    fill(*e, *b);
    e->target_type = b->target_type;
    return e;
}

BuildingSnapshot* cmd_occupancy_find(const Building* b) {
    if (!tracked_owner(b)) return nullptr;
    return entry_at(cmd_occupancy_snapshots, b->cell_x, b->cell_y);
}

void cmd_occupancy_refresh(const Building* b) {
    if (BuildingSnapshot* e = cmd_occupancy_find(b)) fill(*e, *b);
}

// Unlike the occupancy entry, this one has nothing beyond the cell and the counts, so fill
// completes it.
MusterSnapshot* cmd_muster_track(const Building* b) {
    MusterSnapshot* e = take_entry(cmd_muster_snapshots, b);
    if (e) fill(*e, *b);
    return e;
}

MusterSnapshot* cmd_muster_find(const Building* b) {
    if (!tracked_owner(b)) return nullptr;
    return entry_at(cmd_muster_snapshots, b->cell_x, b->cell_y);
}

void cmd_muster_refresh(const Building* b) {
    if (MusterSnapshot* e = cmd_muster_find(b)) fill(*e, *b);
}

namespace {

// The entries in use, from the first on (mostly none): four entries a look.
template <class Snapshot, typename Send>
void each_in_use(std::array<Snapshot, cmd_snapshot_count>& t, Send send) {
    static_assert(cmd_snapshot_count % 4 == 0);
    for (std::size_t i = 0; i < t.size(); i += 4) {
        if (snapshot_free(t[i]) && snapshot_free(t[i + 1]) && snapshot_free(t[i + 2]) && snapshot_free(t[i + 3])) continue;
        for (std::size_t k = i; k < i + 4; ++k)
            if (!snapshot_free(t[k])) send(t[k]);
    }
}

}  // namespace

// Sends the tracked counts as they stand in the entries, not read afresh from the buildings. In
// game_alt_mode nothing is sent and the entries stay in use.
void cmd_occupancy_send() {
    if (game_alt_mode) return;
    each_in_use(cmd_occupancy_snapshots, [](BuildingSnapshot& e) {
        // The record is found before cmd_begin because the search clears the scratch.
        Command* slot = next_slot();
        // With no room the entry is left untouched, so the next call tries it again.
        if (!slot) return;
        cmd_begin(10, net_local_player);
        cmd_scratch.set_i16(8, e.cell_x);
        cmd_scratch.set_i16(10, e.cell_y);
        for (int k = 0; k < 4; ++k) {
            cmd_scratch.set_u8(12 + k, e.occupants[k]);
            cmd_scratch.set_u8(16 + k, e.leaving[k]);
            cmd_scratch.set_u8(20 + k, e.pending[k]);
        }
        cmd_scratch.set_u8(24, e.target_type);
        *slot = cmd_scratch;
        // Moves cmd_outgoing_next on from the record just filled.
        next_slot();
        // An entry whose screen has closed is sent this one last time and then freed; an open one
        // stays and is sent again on the next call.
        if (!local_open_at(e.cell_x, e.cell_y)) {
            e.cell_x = -1;
            e.cell_y = -1;
        }
    });
}

void cmd_muster_send() {
    if (game_alt_mode) return;
    each_in_use(cmd_muster_snapshots, [](MusterSnapshot& e) {
        Command* slot = next_slot();
        if (!slot) return;
        cmd_begin(14, net_local_player);
        cmd_scratch.set_i16(8, e.cell_x);
        cmd_scratch.set_i16(10, e.cell_y);
        for (int k = 0; k < 4; ++k) {
            cmd_scratch.set_u8(12 + k, e.occupants[k]);
            cmd_scratch.set_u8(16 + k, e.send_queue[k]);
            cmd_scratch.set_u8(20 + k, e.throw_queue[k]);
        }
        *slot = cmd_scratch;
        next_slot();
        // The muster entries follow the same local open building as the occupancy entries, so
        // closing it releases both kinds after their next successful send.
        if (!local_open_at(e.cell_x, e.cell_y)) {
            e.cell_x = -1;
            e.cell_y = -1;
        }
    });
}

void cmd_issue_view() {
    const PlayerControl& p = control_table[net_local_player & 3];
    cmd_begin(34, net_local_player);
    cmd_scratch.set_i16(8, p.view_x);
    cmd_scratch.set_i16(10, p.view_y);
    cmd_scratch.set_i16(12, p.view_w);
    cmd_scratch.set_i16(14, p.view_h);
    cmd_scratch.set_i16(16, p.map_x);
    cmd_scratch.set_i16(18, p.map_y);
    cmd_scratch.set_u8(20, p.cursor);
    cmd_queue_scratch();
}

void cmd_issue_results_row() {
    const PlayerStats& s = player_stats[net_local_player & 3];
    cmd_begin(22, net_local_player);
    // One 16-bit count per causer, at bytes 8, 10, 12 and 14.
    for (int i = 0; i < 4; ++i) cmd_scratch.set_u16(8 + 2 * static_cast<std::size_t>(i), s.losses_by_causer[static_cast<std::size_t>(i)]);
    cmd_queue_scratch();
}

// The quit prompt and the pause act when their orders run, on every machine.
void cmd_issue_quit_prompt(std::uint8_t prompt_open, std::uint8_t leaves) {
    cmd_begin(33, net_local_player);
    cmd_scratch.set_u8(8, prompt_open);
    cmd_scratch.set_u8(9, leaves);
    cmd_queue_scratch();
}

void cmd_issue_pause(std::uint8_t pause) {
    cmd_begin(32, net_local_player);
    cmd_scratch.set_u8(8, pause);
    cmd_queue_scratch();
}

void cmd_issue_turn_period(std::int16_t period) {
    if (period < 16 || period > 4096) return;
    cmd_begin(17, net_local_player);
    cmd_scratch.set_i16(8, period);
    cmd_queue_scratch();
}

std::int16_t cmd_turn_period_setting() {
    const char* v = host_setting("TURN_PERIOD");
    if (!v || !*v) return 0;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // Leftover text such as "20x" stops the parse early and is refused. A number too large for
    // long is clamped by strtol and then fails the range test, so the cast below cannot lose
    // digits.
    if (*end != '\0' || n < 16 || n > 4096) {
        host_log("TURN_PERIOD %s is not a period of 16 to 4096 ticks; kept at 1", v);
        // 0 lies outside the range cmd_issue_turn_period accepts, so passing it on queues nothing.
        return 0;
    }
    return static_cast<std::int16_t>(n);
}

// ---- merging orders

namespace {
// Writes the fields that identify the order, then searches the outgoing list. On a hit the caller
// changes the amount in the returned record. On null the scratch still holds the begun order, and
// the caller adds its amounts and calls queue_new.
Command* merge_target(std::uint8_t kind, std::int16_t x, std::int16_t y, std::uint8_t byte20) {
    cmd_begin(kind, net_local_player);
    cmd_scratch.set_i16(8, x);
    cmd_scratch.set_i16(10, y);
    cmd_scratch.set_u8(20, byte20);
    cmd_duplicate_found = cmd_find_duplicate(cmd_scratch, cmd_outgoing);
    return cmd_duplicate_found;
}
// Returns 0 when the list is full, and the order is then not queued.
std::uint8_t queue_new() {
    const Command order = cmd_scratch;  // finding a free record clears the scratch
    Command* slot = next_slot();
    if (!slot) return 0;
    *slot = order;
    next_slot();
    return 1;
}
}  // namespace

std::uint8_t cmd_merge_building_output(std::int16_t x, std::int16_t y, std::uint8_t count) {
    if (Command* q = merge_target(13, x, y, 0)) {
        // With 2 births queued for the cell, a call with 3 leaves a single record holding 5.
        q->set_u8(12, static_cast<std::uint8_t>(q->u8_at(12) + count));
        return 1;
    }
    cmd_scratch.set_u8(12, count);
    return queue_new();
}

std::uint8_t cmd_merge_send_out(std::int16_t x, std::int16_t y, std::uint8_t unit_class) {
    // The four class counts sit at bytes 12 to 15, so a class of 4 or more has no place in the
    // record.
    if (unit_class >= 4) return 0;
    if (Command* q = merge_target(15, x, y, 0)) {
        q->set_u8(12 + unit_class, static_cast<std::uint8_t>(q->u8_at(12 + unit_class) + 1));
        return 1;
    }
    cmd_scratch.set_u8(12 + unit_class, 1);
    return queue_new();
}

std::uint8_t cmd_merge_enter_building(std::int16_t cell_x, std::int16_t cell_y, std::uint8_t team,
                                      std::uint8_t unit_class, std::int16_t count) {
    if (unit_class >= 4) return 0;
    // Counts here are 16-bit: class 0 is at byte 12 and class 3 at byte 18, ending just before the
    // team in byte 20.
    const std::size_t at = 12 + 2 * std::size_t{unit_class};
    if (Command* q = merge_target(29, cell_x, cell_y, team)) {
        q->set_i16(at, static_cast<std::int16_t>(q->i16_at(at) + count));
        return 1;
    }
    // Raised only for a new record and after the search, so the lookup works with the sub_turn
    // that cmd_begin left.
    cmd_scratch.sub_turn = static_cast<std::uint16_t>(cmd_scratch.sub_turn + 1);
    cmd_scratch.set_i16(at, count);
    return queue_new();
}

// Hits on one cell share a record: 40 queued and 25 more give 65, or 25 with replace. A merge
// changes the damage only, so causer and heavy stay those of the first hit queued.
std::uint8_t cmd_merge_building_hit(std::int16_t cell_x, std::int16_t cell_y, std::uint16_t damage,
                                    std::uint8_t causer, std::uint8_t heavy, bool replace) {
    if (Command* q = merge_target(30, cell_x, cell_y, 0)) {
        q->set_u16(12, replace ? damage : static_cast<std::uint16_t>(q->u16_at(12) + damage));
        return 1;
    }
    cmd_scratch.set_u16(12, damage);
    cmd_scratch.set_u8(14, causer);
    cmd_scratch.set_u8(15, heavy);
    return queue_new();
}
