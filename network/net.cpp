/*
 * Moves messages between the machines of a session and decides which are acted on. net_receive
 * fills one shared set of globals (buffer, size, sender id, system flag), and a handler must run
 * before the next receive overwrites them. Sender id 0 marks the transport's own messages, which
 * net_system_message takes; net_dispatch_message takes the rest, checks phase, sender and payload,
 * and then passes them to the turn engine, the lobby or the player table. What fails a check goes
 * to net_drop and is ignored. Sending is apart from this: a turn is built in net_send_buffer,
 * while short answers use a buffer of their own.
 */
#include "network/net.h"
#include "network/cmd_exec.h"

#include <algorithm>
#include <cstring>

#include "host/host.h"
#include "host/host_clock.h"
#include "host/host_net.h"
#include "network/cmd.h"
#include "network/lobby.h"
#include "network/sync.h"
#include "network/turn.h"
#include "platform/win.h"

// Null when there is no transport; sending then does nothing and net_receive returns 0.
HostNet* net_directplay = nullptr;
std::uint32_t net_own_id = 0;
std::array<std::uint32_t, 4> net_player_ids{};
std::array<std::array<char, net_name_size>, 4> net_player_names{};
std::uint8_t net_is_host = 0;

std::array<std::uint8_t, net_message_max> net_send_buffer{};
std::uint16_t net_send_size = 0;
std::array<std::uint8_t, net_message_max> net_receive_buffer{};
std::uint16_t net_receive_size = 0;
// Clock in hundredths of a second when net_build_message last completed a message; a message that
// was too long leaves it as it was.
std::uint32_t net_build_time = 0;
// 1 when the last message received came from id 0, that is from the transport and not from a
// player.
std::uint8_t net_system_flag = 0;
std::uint32_t net_from_id = 0;
std::uint16_t net_status = 0;
std::uint8_t net_desync = 0;
std::uint32_t net_dropped = 0;
NetPhase net_phase = NetPhase::lobby;

void net_header_read(ByteReader& r, NetHeader& h) {
    h.turn = r.u32();
    h.sender = r.u32();
    h.type = r.u32();
    h.key = r.u32();
}

void net_header_write(ByteWriter& w, const NetHeader& h) {
    w.u32(h.turn);
    w.u32(h.sender);
    w.u32(h.type);
    w.u32(h.key);
}

// Enters the game phase and settles which seats take part. Needs net_player_count and
// net_player_ids already filled: with a count of 2, seats 2 and 3 become inactive whatever ids
// they hold.
void net_tables_init() {
    net_phase = NetPhase::game;
    // While this machine stands still (its window inactive) the others wait
    // for its turns; its transport goes on answering them, so that they do
    // not take it for gone.
    win_inactive_idle = nullptr;
    // The callback reads net_directplay anew at each call, so net_tables_free removes it before it
    // gives up the player.
    if (net_directplay) win_inactive_idle = [] { host_net_idle(net_directplay, 10); };
    for (std::size_t i = 0; i < 4; ++i) {
        // A player who left during the set-up stays out.
        const bool listed = i < net_player_count;
        // An empty seat (id 0) and this machine's own seat are never looked up as having left.
        const bool left = net_directplay && net_player_ids[i] != 0 && net_player_ids[i] != net_own_id &&
                          lobby_player_left(net_player_ids[i]);
        net_player_active[i] = listed && !left ? 1 : 0;
    }
}

void net_tables_free() {
    win_inactive_idle = nullptr;
    lobby_destroy_player();
}

int net_build_message(std::uint32_t turn, std::uint32_t sender, std::uint32_t type, const void* payload,
                      std::size_t length) {
    // The header as net_header_write lays it out: four little-endian words.
    static_assert(net_header_size == 16 && net_message_max >= net_header_size);
    // Shifting out single bytes gives the same layout on any processor: turn 0x1234 is stored as
    // 34 12 00 00. The key is the value of net_key at this moment, so the caller must build the
    // turn before the next key is drawn.
    const std::uint32_t words[4] = {turn, sender, type, net_key};
    for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t b = 0; b < 4; ++b) net_send_buffer[4 * k + b] = static_cast<std::uint8_t>(words[k] >> (8 * b));
    net_send_size = static_cast<std::uint16_t>(net_header_size);
    // Checked before the copy, so an oversized payload never reaches the buffer: 492 bytes still
    // fit, 493 do not. The earlier message is lost either way, as the header has already been
    // overwritten.
    if (net_header_size + length > net_message_max) return 0;
    if (length) std::memcpy(net_send_buffer.data() + net_header_size, payload, length);
    net_send_size = static_cast<std::uint16_t>(net_send_size + length);
    net_build_time = host_clock_hundredths();
    return 1;
}

void net_send_short(std::uint32_t turn, std::uint32_t type, std::uint32_t key, std::uint32_t player) {
    ByteWriter w;
    net_header_write(w, NetHeader{turn, net_local_player, type, key});
    net_send_to_player(w.data().data(), w.size(), player);
}

// A seat number, not an id; 4 and above, or no transport, means nothing is sent and the caller is
// not told.
void net_send_to_player(const std::uint8_t* buffer, std::size_t size, std::uint32_t player) {
    if (player >= 4 || !net_directplay) return;
    host_net_send(net_directplay, net_player_ids[player], buffer, size);
}

// Takes at most one message per call. On 0 the size, sender and system flag still describe the
// previous message, so handlers may run only after a 1.
int net_receive() {
    if (!net_directplay || !host_net_pending(net_directplay, 0)) {
        win_pump_messages();
        // Nothing waits: a short wait on the transport, which on the headless
        // host moves the virtual clock by as much.
        if (!net_directplay || !host_net_pending(net_directplay, 1)) return 0;
    }
    std::size_t size = 0;
    std::uint32_t from = 0;
    if (!host_net_receive(net_directplay, from, net_receive_buffer.data(), net_receive_buffer.size(), size))
        return 0;
    net_receive_size = static_cast<std::uint16_t>(size);
    net_from_id = from;
    net_system_flag = from == 0 ? 1 : 0;
    return 1;
}

void net_drop(const char* why) {
    ++net_dropped;
    host_log("net: message from player id %u dropped: %s", net_from_id, why);
}

// The order of the tests matters: the index is bounded first because the later tests use it to
// read the four-seat tables. The limit may be smaller than 4 but never extends the range.
bool net_check_sender(const NetHeader& h, std::uint32_t limit, bool need_active) {
    if (h.sender >= limit || h.sender >= 4) {
        net_drop("sender index out of the table");
        return false;
    }
    if (h.sender == net_local_player) {
        net_drop("sender index is this machine's");
        return false;
    }
    // Empty seats hold id 0, so without the second test a message from id 0 would match one of
    // them.
    if (net_player_ids[h.sender] != net_from_id || net_from_id == 0) {
        net_drop("sender index does not match the id it came from");
        return false;
    }
    if (need_active && !net_player_active[h.sender]) {
        net_drop("sender is no longer in the game");
        return false;
    }
    return true;
}

std::uint32_t net_host_id() { return lobby_lowest_active_id(); }

namespace {

// Types 1 and 5: a player's turn list.
void dispatch_turn(const NetHeader& h) {
    if (net_phase != NetPhase::game && net_phase != NetPhase::level_sync) return net_drop("a turn outside the game");
    if (!net_check_sender(h, net_player_count, true)) return;
    // Cannot wrap below zero, since net_dispatch_message has already refused anything shorter than
    // a header.
    const std::size_t length = net_receive_size - net_header_size;
    if (length == 0 || length % cmd_record_size != 0 || length / cmd_record_size > cmd_list_records)
        return net_drop("turn length is not 1 to 17 records");
    std::array<Command, cmd_list_records> records{};
    ByteReader r(net_receive_buffer.data() + net_header_size, length);
    const int n = static_cast<int>(length / cmd_record_size);
    // Index of the end record, and so also the number of commands before it: in a list of three
    // records ending with the empty kind, used becomes 2 and records 0 and 1 are passed on. It
    // stays -1 if no end record is found.
    int used = -1;
    for (int i = 0; i < n; ++i) {
        Command c;
        cmd_read(r, c);
        if (c.kind == cmd_kind_empty) {
            used = i;
            break;
        }
        // One bad record discards the whole turn before it is acknowledged, so no part of such a
        // list reaches the turn engine.
        if (c.kind >= cmd_kind_count) return net_drop("unknown command kind");
        if (c.player != h.sender) return net_drop("a command for another player");
        records[static_cast<std::size_t>(i)] = c;
    }
    if (used < 0) return net_drop("turn list without its end record");
    // The acknowledgement goes out for every well-formed turn.
    net_send_short(h.turn, net_type_turn_ack, 0, h.sender);
    turn_take_message(h.sender, h.turn, h.key, h.type == net_type_turn, records.data(), used);
}

// Type 6: the host's player table.
void dispatch_table(const NetHeader& h) {
    if (net_phase != NetPhase::lobby_sync || net_is_host) return net_drop("a player table outside the set-up");
    if (net_from_id == 0 || net_from_id != lobby_session_host_id())
        return net_drop("a player table not from the host");
    if (net_receive_size < net_header_size + 20) return net_drop("short player table");
    ByteReader r(net_receive_buffer.data() + net_header_size, 20);
    // Only the low byte of the first word is the count; the four ids follow it.
    const std::uint32_t count = r.u32() & 0xFF;
    std::array<std::uint32_t, 4> ids{};
    for (auto& id : ids) id = r.u32();
    if (count < 2 || count > 4) return net_drop("player count not 2 to 4");
    bool own = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Id 0 stands for an empty seat and for the transport, so it cannot name a player.
        if (ids[i] == 0) return net_drop("a zero id in the table");
        // Compares each id with those before it: in 5, 9, 5 the third equals the first. Unique ids
        // let the searches below find exactly one seat.
        for (std::uint32_t k = 0; k < i; ++k)
            if (ids[k] == ids[i]) return net_drop("an id twice in the table");
        own = own || ids[i] == net_own_id;
    }
    if (!own) return net_drop("the table does not hold this machine");
    net_player_count = static_cast<std::uint8_t>(count);
    net_player_ids = ids;
    // Seats past the count are emptied, so that whatever the message carried there cannot match a
    // sender later.
    for (std::uint32_t i = count; i < 4; ++i) net_player_ids[i] = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        if (net_player_ids[i] == net_own_id) net_local_player = static_cast<std::uint8_t>(i);
    // The host's index, for the answer.
    std::uint32_t host_index = 4;
    for (std::uint32_t i = 0; i < count; ++i)
        if (net_player_ids[i] == net_from_id) host_index = i;
    if (host_index == 4) return net_drop("the table does not hold its sender");
    net_send_short(h.turn, net_type_table_ack, 0, host_index);
}

}  // namespace

// The length test comes before the header is read, and the payload handlers rely on it when they
// subtract the header size.
void net_dispatch_message() {
    if (net_system_flag || net_from_id == 0) return;
    if (net_receive_size < net_header_size) return net_drop("shorter than a header");
    NetHeader h;
    ByteReader r(net_receive_buffer.data(), net_header_size);
    net_header_read(r, h);
    switch (h.type) {
        case net_type_turn:
        case net_type_turn_unkeyed:
            return dispatch_turn(h);
        case net_type_table:
            return dispatch_table(h);
        case net_type_table_ack:
            if (net_phase != NetPhase::lobby_sync || !net_is_host) return net_drop("a table answer outside the set-up");
            // Clamped while still signed, as a negative count would turn into a huge limit.
            // Activity is not asked for, because this answer belongs to the set-up, before
            // net_tables_init has settled who is active.
            if (!net_check_sender(h, static_cast<std::uint32_t>(std::clamp(lobby_player_count, 0, 4)), false)) return;
            lobby_waiting[h.sender] = 0;
            return;
        case net_type_ready:
            // Answered at any time, so that a lost answer never holds a machine
            // that is still in its exchange.
            if (!net_check_sender(h, net_player_count, true)) return;
            // The exchange number sits above the low byte of the turn field, and the asking
            // machine compares it with its own: turn 0x301 is answered with key 3.
            net_send_short(0, net_type_ready_ack, h.turn >> 8, h.sender);
            return;
        case net_type_relay:
            if (net_phase != NetPhase::game && net_phase != NetPhase::level_sync)
                return net_drop("a report outside the game");
            if (!net_check_sender(h, net_player_count, true)) return;
            return turn_take_relay();
        // Nothing to do here, and not counted as dropped. During an exchange net_sync_take_message
        // handles the readiness answers before they get this far.
        case net_type_turn_ack:
        case net_type_ready_ack:
            return;
        default:
            return net_drop("unknown message type");
    }
}

// Acts only on a player's departure. The seat is made inactive first, then the turn engine, the
// command code and the lobby are told, and only after that is the host determined again.
void net_system_message() {
    if (!net_system_flag || net_receive_size < 8) return;
    ByteReader r(net_receive_buffer.data(), net_receive_size);
    const std::uint32_t type = r.u32();
    const std::uint32_t id = r.u32();
    if (type != host_net_system_player_deleted) return;
    for (std::size_t i = 0; i < 4; ++i) {
        // Without the test for 0 a notice about id 0 would match every empty seat.
        if (net_player_ids[i] == id && id != 0) {
            net_player_active[i] = 0;
            host_log("net: player %zu (id %u) left the game", i, id);
            turn_player_left(static_cast<std::uint32_t>(i));
            cmd_player_gone(static_cast<std::uint8_t>(i));
        }
    }
    lobby_note_player_left(id);
    // Every machine applies the same lowest-id rule, so the host role passes on without a message:
    // with ids 3, 7 and 9, when 3 leaves, machine 7 finds itself lowest and takes over.
    if (lobby_lowest_active_id() == net_own_id && net_own_id != 0 && !net_is_host) {
        net_is_host = 1;
        host_log("net: this machine is the host now");
    }
}

// The index wraps to the four seats (5 gives 1, -1 gives 3), so the pointer always lies within the
// table.
char* net_player_name(int i) { return net_player_names[static_cast<std::size_t>(i & 3)].data(); }
