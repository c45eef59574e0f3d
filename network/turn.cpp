/*
 * Runs the session in lockstep: this machine's orders go out as a numbered turn, the lists of the
 * others are awaited, and all are run in one agreed order. turn_send fills the local slot and sets
 * turn_waiting; turn_complete then receives messages until net_check_turn_arrivals is satisfied,
 * sorts and executes the buffer, and moves turn_number on. Received lists enter through
 * turn_take_message, which fills a slot, keeps the list for the next turn or answers a machine
 * that is behind. When a player leaves, the others exchange the lists they hold of it, so that
 * they can run the same orders.
 */
#include "network/turn.h"
#include "network/cmd_exec.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <cinttypes>
#include <cstdlib>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "creatures/building.h"
#include "creatures/building_tick.h"
#include "creatures/unit.h"
#include "host/host.h"
#include "host/host_clock.h"
#include "host/host_window.h"
#include "network/net.h"
#include "platform/cfg.h"
#include "platform/pool.h"
#include "platform/win.h"
#include "things/object.h"
#include "world/level.h"
#include "world/hash.h"
#include "world/session.h"
#include "world/tick.h"

std::int16_t turn_period = 1;
std::uint32_t turn_number = 1;
std::uint32_t turn_awaited = 0;
std::uint8_t turn_waiting = 0;
std::int8_t sim_frame_count = 0;
std::int8_t sim_wait_count = 0;
std::uint8_t sim_wait_beat = 0;

Command* turn_buffer = nullptr;
std::array<Command*, 4> turn_slots{};
// The turn whose list each player's slot last took in. Turns start at 1, so 0 means none yet.
std::array<std::uint32_t, 4> turn_last_received{};
std::array<std::uint8_t, 4> turn_missing{};
// Each player's rank for the current sort; the lower rank goes first when orders tie.
std::array<std::uint8_t, 4> turn_priority{};
std::int16_t turn_min_delay = 0;
std::uint32_t turn_last_send_time = 0;
std::function<void(std::uint32_t, const Command*, int)> turn_executed_hook;
std::function<void()> turn_issue_hook;

namespace {

// A player's list kept for a turn other than the one being completed.
struct HeldList {
    bool valid = false;
    std::uint32_t turn = 0;
    // Kept with the list instead of being checked on arrival: net_key is drawn anew just before
    // each turn_send, so an early list can only be compared once its own turn is awaited.
    std::uint32_t key = 0;
    bool keyed = false;
    int count = 0;
    std::array<Command, cmd_list_records> records{};
};

// The last two turn messages this machine built: a machine one turn behind
// that lacks ours asks again by sending its own older turn.
struct SentTurn {
    std::uint32_t turn = 0;
    std::uint16_t size = 0;
    std::array<std::uint8_t, net_message_max> bytes{};
};

// What the survivors know of a player who left: which of them have reported
// the lists they hold, and the lists reported for later turns.
struct Relay {
    // Set when this machine handles the departure. Without it an inactive player is not waited for
    // at all.
    bool pending = false;
    // Indexed by the reporting player; set by the closing mark of its report, not by the single
    // lists.
    std::array<std::uint8_t, 4> reported{};
    std::vector<HeldList> lists;
};

std::array<Command, turn_buffer_records> turn_buffer_fallback{};
std::array<SentTurn, 2> turn_sent{};
std::array<HeldList, 4> turn_next{};  // a list that came one turn early
std::array<HeldList, 4> turn_done{};  // each player's list of the last executed turn
std::array<Relay, 4> turn_relay{};
std::FILE* turn_log = nullptr;
bool turn_log_opened = false;

// Gives the buffer in use and points turn_slots into it again, since the buffer may have changed
// between the pool and the fallback since the last call.
Command* buffer() {
    if (!turn_buffer) {
        // Outside a level set-up (tools that drive the frames directly).
        turn_buffer = turn_buffer_fallback.data();
        cmd_list_clear(turn_buffer, turn_slot_count);
    }
    for (int p = 0; p < turn_slot_count; ++p) turn_slots[static_cast<std::size_t>(p)] = turn_buffer + p * cmd_list_records;
    return turn_buffer;
}

// Replaces player p's slot. Clearing it first leaves empty records behind the copied orders, and
// the empty record is what ends a list for the readers. Slots lie one after another: with 17
// records each, player 2 starts at record 34.
void fill_slot(std::uint32_t p, const Command* records, int count) {
    Command* slot = buffer() + p * cmd_list_records;
    cmd_list_clear(slot, 1);
    for (int i = 0; i < count && i < cmd_list_orders; ++i) slot[i] = records[i];
}

// Compares the low 16 bits of the sender's key with net_key, which the tick draws from the
// simulation's random numbers before each send. Machines whose random sequences have parted
// therefore disagree here. net_desync latches, so the message is logged once, while net_status is
// set afresh by every list.
void key_check(bool keyed, std::uint32_t key) {
    net_status = keyed && (key & 0xFFFF) != net_key ? 0x22 : 0;
    if (net_status == 0x22 && net_desync == 0) {
        net_desync = 1;
        host_log("turn: key mismatch on turn %u: the machines have drifted apart", turn_awaited);
    }
}

// Takes into the slots what was kept for the turn now awaited.
void promote_kept() {
    for (std::uint32_t p = 0; p < 4; ++p) {
        // The local player is already marked by turn_send, so its slot is not overwritten here.
        if (turn_last_received[p] == turn_awaited) continue;
        HeldList& n = turn_next[p];
        if (n.valid && n.turn == turn_awaited) {
            fill_slot(p, n.records.data(), n.count);
            turn_last_received[p] = turn_awaited;
            key_check(n.keyed, n.key);
            n.valid = false;
            continue;
        }
        // No early list came from the player itself, so one reported by another machine may serve.
        // Such lists carry no key and are not checked against net_key.
        for (auto& l : turn_relay[p].lists) {
            if (l.valid && l.turn == turn_awaited) {
                fill_slot(p, l.records.data(), l.count);
                turn_last_received[p] = turn_awaited;
                l.valid = false;
                break;
            }
        }
    }
}

// True once every other active player has closed its report about p. This machine needs no report
// from itself, and a second player who leaves meanwhile is no longer counted.
bool relay_complete(std::uint32_t p) {
    for (std::uint32_t j = 0; j < net_player_count && j < 4; ++j)
        if (j != p && j != net_local_player && net_player_active[j] && !turn_relay[p].reported[j]) return false;
    return true;
}

// Hashes the records as cmd_write stores them, not their memory, so the value depends only on what
// is written out.
std::uint64_t records_hash(const Command* records, int count) {
    WorldHash h;
    for (int i = 0; i < count; ++i) {
        ByteWriter w;
        cmd_write(w, records[i]);
        h.bytes(w.data().data(), w.size());
    }
    return h.value;
}

void write_turn_log(std::uint32_t turn, const Command* records, int count) {
    if (!turn_log_opened) {
        // Set before the attempt, so a missing setting or a file that cannot be opened is not
        // tried again every turn.
        turn_log_opened = true;
        if (const char* name = host_setting("TURN_LOG"); name && *name) {
            turn_log = std::fopen(name, "w");
            if (!turn_log) host_log("turn: cannot write the turn log %s", name);
        }
    }
    if (turn_log) {
        // The real time at the end lets a test see how long turns took; the
        // rest must be equal on every machine.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        // Then the kinds of the orders other than the views, each with its
        // player (kind:player), for a reader to see which orders ran.
        std::string kinds;
        for (int i = 0; i < count; ++i) {
            if (records[i].kind == 34) continue;
            // Orders of kind 0 by player 1 and kind 12 by player 2 give " kinds 0:1,12:2"; a turn
            // with nothing but views adds no text.
            kinds += kinds.empty() ? " kinds " : ",";
            kinds += std::to_string(records[i].kind) + ":" + std::to_string(records[i].player);
        }
        std::fprintf(turn_log, "turn %u records %016" PRIx64 " world %016" PRIx64 " at %lld%s\n", turn,
                     records_hash(records, count), world_hash(), static_cast<long long>(ms), kinds.c_str());
        // Flushed each turn so that the log can be followed while the game runs.
        std::fflush(turn_log);
    }
    // A test setting: the player asks to leave after that many turns.
    static const std::uint32_t limit = [] {
        // Read on the first call only. An absent, empty or zero setting gives 0, which turns the
        // limit off.
        const char* v = host_setting("TURN_LIMIT");
        return v && *v ? static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10)) : 0u;
    }();
    if (limit && turn == limit && win_main_window) {
        host_log("turn: turn %u reached; leaving", turn);
        host_post_message(win_main_window, host_msg_close, 0, 0);
    }
}

// Sends one list of player about to player to. The header's key field carries the player reported
// on; the 0 byte says that a list follows, where turn_player_left closes the report with a 1.
void send_list(std::uint32_t to, std::uint32_t about, const HeldList& l) {
    ByteWriter w;
    net_header_write(w, NetHeader{0, net_local_player, net_type_relay, about});
    w.u8(0);
    w.u32(l.turn);
    w.u8(static_cast<std::uint8_t>(l.count));
    for (int i = 0; i < l.count; ++i) cmd_write(w, l.records[static_cast<std::size_t>(i)]);
    net_send_to_player(w.data().data(), w.size(), to);
}

// Counts frames towards the next simulation step. turn_send sets the count to -1 and the running
// of the turn raises it to 0, so the frame that completes a turn counts as 1; with
// speed_frames_per_step at 1 that frame already carries a step.
void turn_decide_step() {
    ++sim_frame_count;
    if (sim_frame_count >= static_cast<std::int8_t>(speed_frames_per_step)) {
        sim_step_due = 0xFF;
        sim_frame_count = 0;
    } else {
        sim_step_due = 0;
    }
}

// Keeps every player's list of the turn about to run, for reports.
void keep_done_lists() {
    const Command* const buf = buffer();
    for (std::uint32_t p = 0; p < 4; ++p) {
        HeldList& d = turn_done[p];
        // A player whose list never came is kept as invalid, so that an empty slot is not reported
        // as a list it sent.
        d.valid = turn_last_received[p] == turn_awaited || p == net_local_player;
        d.turn = turn_awaited;
        d.count = 0;
        const Command* slot = buf + p * cmd_list_records;
        while (d.count < cmd_list_orders && slot[d.count].kind != cmd_kind_empty) {
            d.records[static_cast<std::size_t>(d.count)] = slot[d.count];
            ++d.count;
        }
    }
}

}  // namespace

// Prepares buffers and lists for a level. If the pool gives no memory and no buffer is set, the
// call to buffer() takes the static fallback. The turn numbers are left alone; turn_reset_counters
// sets those.
void turn_init() {
    if (std::uint8_t* mem = pool_alloc(turn_buffer_records, static_cast<std::uint32_t>(sizeof(Command)))) {
        turn_buffer = reinterpret_cast<Command*>(mem);
        std::uninitialized_default_construct_n(turn_buffer, turn_buffer_records);
    }
    buffer();
    cmd_list_clear(cmd_outgoing.data(), 1);
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    turn_next = {};
    turn_done = {};
    turn_relay = {};
    turn_sent = {};
    turn_waiting = 0;
    cmd_executors_install();
}

void turn_free() {
    // The fallback is static storage and must not go back to the pool.
    if (turn_buffer && turn_buffer != turn_buffer_fallback.data()) pool_free(&turn_buffer);
    turn_buffer = nullptr;
    turn_slots = {};
}

void turn_reset_counters() {
    turn_number = 1;
    turn_awaited = 0;
    turn_last_received = {};
    turn_waiting = 0;
    // A list for turn 1 survives the reset: another machine may have started the level sooner and
    // sent its first turn already.
    for (auto& n : turn_next)
        if (n.valid && n.turn != 1) n.valid = false;
}

// Does nothing while a turn is still in flight, so turn_awaited cannot change before that turn has
// run. The issue hook comes before the list is counted, so its orders still go out with this turn.
void turn_send() {
    // 1.
    if (turn_waiting == 1) return;
    if (turn_issue_hook) turn_issue_hook();
    // 2.
    const int n = cmd_outgoing_count + 1;
    static ByteWriter w;  // kept from turn to turn: no allocation per turn
    w.clear();
    for (int i = 0; i < n; ++i) cmd_write(w, cmd_outgoing[static_cast<std::size_t>(i)]);
    net_build_message(turn_number, net_local_player, net_type_turn, w.data().data(), w.size());
    // The older message moves down: its bytes past its size are never sent.
    turn_sent[0].turn = turn_sent[1].turn;
    turn_sent[0].size = turn_sent[1].size;
    std::memcpy(turn_sent[0].bytes.data(), turn_sent[1].bytes.data(), turn_sent[1].size);
    // The newest message is copied because net_send_buffer is reused, while a machine one turn
    // behind may ask for this one later. After turn 8 is built, the two entries hold turns 7 and
    // 8.
    turn_sent[1].turn = turn_number;
    turn_sent[1].size = net_send_size;
    std::memcpy(turn_sent[1].bytes.data(), net_send_buffer.data(), net_send_size);
    // 3.
    for (std::uint32_t i = 0; i < net_player_count && i < 4; ++i)
        if (i != net_local_player && net_player_active[i]) net_send_to_player(net_send_buffer.data(), net_send_size, i);
    // Starts the interval after which turn_complete sends this turn again.
    turn_last_send_time = host_clock_hundredths();
    // 4.
    fill_slot(net_local_player & 3, cmd_outgoing.data(), n - 1);
    // 5.
    cmd_list_clear(cmd_outgoing.data(), 1);
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    // 6.
    sim_wait_count = sim_frame_count;
    sim_wait_beat = sim_step_due;
    turn_waiting = 1;
    sim_frame_count = -1;
    // Must be set before the two steps below: the local mark and promote_kept both work against
    // turn_awaited. turn_number itself moves only after the turn has run.
    turn_awaited = turn_number;
    ++game_tick_count;
    turn_last_received[net_local_player & 3] = turn_awaited;
    promote_kept();
}

// Refreshes turn_missing for the resend in turn_complete, except when the minimum delay has not
// yet passed: then it returns early and the old marks stay.
bool net_check_turn_arrivals() {
    // 1.
    if (static_cast<std::int32_t>(host_clock_hundredths() - net_build_time) < turn_min_delay) return false;
    // 2.
    bool any = false;
    for (std::uint32_t i = 0; i < 4; ++i) {
        bool missing = false;
        // Without a transport no other machine sends lists: the teams of a
        // machine that plays them all (tools and tests) are not waited for.
        if (net_directplay && i < net_player_count && i != net_local_player && turn_last_received[i] != turn_awaited) {
            // A player who left is waited for only until every survivor has
            // said which of its lists it holds.
            missing = net_player_active[i] ? true : turn_relay[i].pending && !relay_complete(i);
        }
        turn_missing[i] = missing ? 1 : 0;
        any = any || missing;
    }
    // 3.
    if (any) {
        // turn_complete loops without returning to its caller, so window messages have to be
        // handled here while it waits.
        win_pump_messages();
        return false;
    }
    return true;
}

namespace {

bool record_empty(const Command& c) { return c.kind == cmd_kind_empty; }

bool all_empty(const Command* c, int n) { return std::all_of(c, c + n, record_empty); }

}  // namespace

// Orders by sub_turn, then stamp, then this turn's player rank. The result must depend only on the
// records and turn_priority, or the machines would run the same orders differently.
int turn_compare(const Command& a, const Command& b) {
    if (a.kind == cmd_kind_empty || b.kind == cmd_kind_empty) return int{a.kind} - int{b.kind};
    if (a.sub_turn != b.sub_turn) return int{a.sub_turn} - int{b.sub_turn};
    // The signed difference keeps the order when the stamp wraps: 2 against 0xFFFFFFFE gives 4, so
    // 2 counts as the later one.
    if (a.stamp != b.stamp) return static_cast<std::int32_t>(a.stamp - b.stamp) < 0 ? -1 : 1;
    return int{turn_priority[a.player & 3]} - int{turn_priority[b.player & 3]};
}

// Sorts the whole buffer, which brings the orders of all slots together. turn_priority must be set
// first because turn_compare reads it.
void turn_sort(Command* records) {
    const auto period = static_cast<std::uint32_t>(static_cast<std::uint16_t>(turn_period));
    const std::uint32_t t = period == 0 ? game_tick_count : game_tick_count / period;
    // The ranks rotate so that no player wins every tie: at t = 5 players 0 to 3 get 1, 2, 3 and
    // 0, and player 3 goes first. A period of 0 is treated as 1 above to avoid dividing by zero.
    for (std::uint32_t p = 0; p < 4; ++p) turn_priority[p] = static_cast<std::uint8_t>((t + p) % 4);
    // A buffer whose orders all come first and where no later record sorts
    // before an earlier one stays as it is (the sort compares only such
    // pairs and moves nothing): the usual buffer of one machine's orders.
    int orders = 0;
    while (orders < turn_buffer_records && records[orders].kind != cmd_kind_empty) ++orders;
    bool in_order = all_empty(records + orders, turn_buffer_records - orders);
    for (int j = 1; in_order && j < orders; ++j)
        for (int i = 0; in_order && i < j; ++i)
            if (turn_compare(records[j], records[i]) < 0) in_order = false;
    if (in_order) return;
    // A stable sort keeps one player's orders with equal sub_turn and stamp in the order they were
    // issued.
    std::stable_sort(records, records + turn_buffer_records,
                     [](const Command& a, const Command& b) { return turn_compare(a, b) < 0; });
}

// Runs the orders up to the first empty record, so the buffer must be sorted before the call. The
// log and the hook come afterwards and see the world with this turn's effects.
void turn_execute(Command* records) {
    int count = 0;
    while (count < turn_buffer_records && records[count].kind != cmd_kind_empty) ++count;
    for (int i = 0; i < count; ++i) {
        Command& c = records[i];
        // A kind outside the table, or one without an executor, is passed over but still counted
        // in the log.
        if (c.kind < cmd_kind_count && cmd_executors[c.kind]) cmd_executors[c.kind](c);
    }
    write_turn_log(turn_awaited, records, count);
    if (turn_executed_hook) turn_executed_hook(turn_awaited, records, count);
}

// Blocks until the turn in flight has run. If it has already run, the first test normally ends the
// loop at once and only the step decision remains.
void turn_complete() {
    Command* buf = buffer();
    for (;;) {
        // 1.
        if (turn_waiting != 1 && net_check_turn_arrivals()) break;
        // 2.
        sim_step_due = 0;
        // With speed_frames_per_step at 4 a beat falls due when the count reaches 6; starting from
        // 2, that is the fourth waiting pass.
        if (++sim_wait_count >= static_cast<std::int8_t>(speed_frames_per_step + 2)) {
            sim_wait_beat = 0xFF;
            sim_wait_count = 0;
        } else {
            sim_wait_beat = 0;
        }
        // 3.
        if (net_receive()) {
            // At most one message is handled per pass, and arrivals are tested right after it, so
            // the last missing list lets the turn run in the same pass.
            if (net_system_flag) net_system_message();
            else net_dispatch_message();
            if (net_status == 0x22 && net_desync == 0) net_desync = 1;
        }
        // 4.
        if (turn_waiting == 1 && net_check_turn_arrivals()) {
            // The lists must be kept before the sort, which mixes the slots and loses whose list
            // was whose.
            keep_done_lists();
            turn_sort(buf);
            turn_execute(buf);
            // Every slot is emptied, so a player who sends nothing for the next turn cannot repeat
            // old orders.
            cmd_list_clear(buf, turn_slot_count);
            turn_waiting = 0;
            // Brings the -1 set by turn_send to 0 for turn_decide_step.
            ++sim_frame_count;
            ++turn_number;
            break;
        }
        // 5.
        const std::uint32_t now = host_clock_hundredths();
        // 200 hundredths are two seconds. The unsigned difference stays right when the clock
        // wraps.
        if (now - turn_last_send_time > 200) {
            for (std::uint32_t i = 0; i < net_player_count && i < 4; ++i) {
                if (i == net_local_player || !net_player_active[i]) continue;
                // Sending our turn again also asks for theirs: a machine that has already run this
                // turn sees an older number and answers with its own stored message.
                if (turn_missing[i] == 1) net_send_to_player(net_send_buffer.data(), net_send_size, i);
                turn_last_send_time = now;
            }
        }
    }
    // 7.
    turn_decide_step();
}

// Sorts a list by its turn: the one in flight goes into the slot, the next one is kept, and an
// older one is taken as a request. While turn 8 is awaited, a list for 9 waits in turn_next and
// one for 7 brings our turn 7 back to its sender.
void turn_take_message(std::uint32_t s, std::uint32_t turn, std::uint32_t key, bool keyed, const Command* records,
                       int count) {
    if (s >= 4) return;
    if (turn_waiting == 1 && turn == turn_awaited) {
        // Without this a repeated message would rewrite a slot that is already counted as
        // received.
        if (turn_last_received[s] == turn) return;  // a copy sent again
        fill_slot(s, records, count);
        turn_last_received[s] = turn;
        key_check(keyed, key);
        return;
    }
    if (turn == turn_awaited + 1 || (turn_waiting == 0 && turn == turn_number)) {
        HeldList& n = turn_next[s];
        n.valid = true;
        n.turn = turn;
        n.key = key;
        n.keyed = keyed;
        // Cut to the size of a list, so a longer count cannot run past the held records.
        n.count = std::min(count, cmd_list_orders);
        for (int i = 0; i < n.count; ++i) n.records[static_cast<std::size_t>(i)] = records[i];
        return;
    }
    // An older turn: its sender still lacks ours of that turn.
    for (const SentTurn& t : turn_sent) {
        // A size of 0 marks an entry that has not been filled yet.
        if (t.size && t.turn == turn) {
            host_log("turn: player %u is still on turn %u; ours goes again", s, turn);
            net_send_to_player(t.bytes.data(), t.size, s);
        }
    }
}

// Reports to each remaining player what this machine holds of p, and makes net_check_turn_arrivals
// wait for the same reports from them. Outside a level or its synchronisation there are no turns
// to settle.
void turn_player_left(std::uint32_t p) {
    if (p >= 4 || (net_phase != NetPhase::game && net_phase != NetPhase::level_sync)) return;
    turn_relay[p].pending = true;
    // The lists of p this machine holds: of the last executed turn, the turn
    // in flight and the next one.
    std::vector<HeldList> held;
    // The last executed turn is included because another machine may be one turn behind and still
    // lack that list.
    if (turn_done[p].valid) held.push_back(turn_done[p]);
    if (turn_waiting == 1 && turn_last_received[p] == turn_awaited) {
        HeldList l;
        l.valid = true;
        l.turn = turn_awaited;
        const Command* slot = buffer() + p * cmd_list_records;
        while (l.count < cmd_list_orders && slot[l.count].kind != cmd_kind_empty) {
            l.records[static_cast<std::size_t>(l.count)] = slot[l.count];
            ++l.count;
        }
        held.push_back(l);
    }
    if (turn_next[p].valid) held.push_back(turn_next[p]);
    for (std::uint32_t j = 0; j < net_player_count && j < 4; ++j) {
        if (j == p || j == net_local_player || !net_player_active[j]) continue;
        // All lists go before the closing mark: once every mark is in, the receiver may run the
        // turn without a list from p.
        for (const HeldList& l : held) send_list(j, p, l);
        ByteWriter w;
        net_header_write(w, NetHeader{0, net_local_player, net_type_relay, p});
        w.u8(1);
        net_send_to_player(w.data().data(), w.size(), j);
    }
}

// Reads one message of a report, either a list or the closing mark. A list is checked completely
// before it can reach a slot.
void turn_take_relay() {
    ByteReader r(net_receive_buffer.data(), net_receive_size);
    NetHeader h;
    net_header_read(r, h);
    const std::uint32_t p = h.key;
    if (p >= 4 || p == net_local_player || p == h.sender) return net_drop("a report about no other player");
    const std::uint8_t last = r.u8();
    if (!r.ok()) return net_drop("short report");
    if (last == 1) {
        turn_relay[p].reported[h.sender] = 1;
        return;
    }
    HeldList l;
    l.valid = true;
    l.turn = r.u32();
    l.count = r.u8();
    // The count must be checked before the loop below writes that many records into a fixed array.
    if (!r.ok() || l.count > cmd_list_orders) return net_drop("bad report list");
    for (int i = 0; i < l.count; ++i) {
        Command& c = l.records[static_cast<std::size_t>(i)];
        cmd_read(r, c);
        // Every record must belong to the departed player, since the player field also decides
        // ties in the sort.
        if (!r.ok() || c.kind >= cmd_kind_count || c.player != p) return net_drop("bad record in a report");
    }
    // Several machines may report the same list; the first one is used.
    if (turn_last_received[p] == l.turn) return;  // already held
    if (turn_waiting == 1 && l.turn == turn_awaited) {
        fill_slot(p, l.records.data(), l.count);
        turn_last_received[p] = l.turn;
    } else if (l.turn > turn_awaited && turn_relay[p].lists.size() < 4) {
        // Later turns wait here for promote_kept. Lists of turns before the awaited one are
        // dropped.
        turn_relay[p].lists.push_back(l);
    }
}

void turn_building_timers() { building_turn_timers(); }

// ---------------------------------------------------------------- lookups
Command* cmd_find_kind(std::uint8_t kind, Command* list) {
    for (int i = 0; list && i < cmd_list_records && list[i].kind != cmd_kind_empty; ++i)
        if (list[i].kind == kind) return &list[i];
    return nullptr;
}

// Finds the first queued order of kind 0 whose byte 14 holds the role. Roles 36 to 38 count as one
// group, so a search for 37 also finds 36; other roles must match exactly.
Command* cmd_find_queued_role(std::uint8_t role, Command* list) {
    auto same = [](std::uint8_t a, std::uint8_t b) {
        const bool ga = a >= 36 && a <= 38;
        const bool gb = b >= 36 && b <= 38;
        return ga && gb ? true : a == b;
    };
    for (int i = 0; list && i < cmd_list_records && list[i].kind != cmd_kind_empty; ++i)
        if (list[i].kind == 0 && same(list[i].u8_at(14), role)) return &list[i];
    return nullptr;
}

// Team 4 searches all teams; another number searches that team alone, and a number without an
// array finds nothing.
UnitRecord* cmd_find_unit(std::uint16_t serial, std::uint8_t team) {
    for (std::uint8_t t = 0; t < unit_team_count; ++t) {
        if (team != 4 && t != team) continue;
        UnitRecord* a = unit_arrays[t];
        // An x of 0x6789 ends the array early. The bound includes unit_capacity itself, so the
        // array must have one record beyond that number.
        for (std::uint32_t i = 0; a && i <= unit_capacity && a[i].x != 0x6789; ++i)
            if (a[i].serial == serial) return &a[i];
    }
    return nullptr;
}

SpecialObject* cmd_find_special_object(std::uint32_t key) {
    for (std::uint32_t i = 0; object_pool && i < object_max && object_pool[i].x != 0x6789; ++i)
        if (object_pool[i].serial == key) return &object_pool[i];
    return nullptr;
}

// Finds the first building whose cells cover the point; owner 4 accepts any owner. The far edges
// are outside: cell_x 10 with width 3 covers 10, 11 and 12.
Building* cmd_find_building_at(std::int16_t x, std::int16_t y, std::uint8_t owner) {
    for (std::uint32_t i = 0; building_array && i <= static_cast<std::uint32_t>(std::max<std::int16_t>(level_building_capacity, 0)) && building_array[i].cell_x != 0x6789; ++i) {
        Building& b = building_array[i];
        if (x >= b.cell_x && x < b.cell_x + b.width && y >= b.cell_y && y < b.cell_y + b.height &&
            (owner == 4 || b.owner == owner))
            return &b;
    }
    return nullptr;
}
