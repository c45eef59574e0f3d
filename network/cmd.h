// Orders of the network edition: the 25-byte Command record, the outgoing
// list the local player's interface queues into, and the duplicate tests that
// keep a repeated order from filling the list.
#pragma once

#include <array>
#include <cstdint>

#include "platform/bytes.h"

constexpr std::uint8_t cmd_kind_empty = 0xFF;
constexpr std::uint8_t cmd_kind_count = 35;
constexpr std::size_t cmd_payload_size = 17;
constexpr std::size_t cmd_record_size = 25;

// Payload offsets are given as offsets into the whole record (8 = first
// payload byte); bytes a kind does not use stay 0.
struct Command {
    std::uint8_t kind = cmd_kind_empty;  // 0..34; 0xFF = empty record, end of a list
    std::uint8_t player = 0;             // sender 0..3
    std::uint16_t sub_turn = 0;
    std::uint32_t stamp = 0;             // sender's game_frame_counter
    std::array<std::uint8_t, cmd_payload_size> payload{};

    std::uint8_t u8_at(std::size_t offset) const;
    std::uint16_t u16_at(std::size_t offset) const;
    std::int16_t i16_at(std::size_t offset) const { return static_cast<std::int16_t>(u16_at(offset)); }
    std::uint32_t u32_at(std::size_t offset) const;
    void set_u8(std::size_t offset, std::uint8_t v);
    void set_u16(std::size_t offset, std::uint16_t v);
    void set_i16(std::size_t offset, std::int16_t v) { set_u16(offset, static_cast<std::uint16_t>(v)); }
    void set_u32(std::size_t offset, std::uint32_t v);

    // Payload index of a record offset, or the payload size when the value
    // of width bytes would not lie inside the payload.
    static std::size_t payload_index(std::size_t offset, std::size_t width) {
        constexpr std::size_t start = 8;
        if (offset < start || offset + width > cmd_record_size) return cmd_payload_size;
        return offset - start;
    }
};

// Inline: the issuers fill and the executors read a record field by field.
inline std::uint8_t Command::u8_at(std::size_t offset) const {
    const std::size_t i = payload_index(offset, 1);
    return i < cmd_payload_size ? payload[i] : 0;
}

inline std::uint16_t Command::u16_at(std::size_t offset) const {
    const std::size_t i = payload_index(offset, 2);
    if (i >= cmd_payload_size) return 0;
    return static_cast<std::uint16_t>(payload[i] | (payload[i + 1] << 8));
}

inline std::uint32_t Command::u32_at(std::size_t offset) const {
    const std::size_t i = payload_index(offset, 4);
    if (i >= cmd_payload_size) return 0;
    return static_cast<std::uint32_t>(payload[i]) | (static_cast<std::uint32_t>(payload[i + 1]) << 8) |
           (static_cast<std::uint32_t>(payload[i + 2]) << 16) | (static_cast<std::uint32_t>(payload[i + 3]) << 24);
}

inline void Command::set_u8(std::size_t offset, std::uint8_t v) {
    const std::size_t i = payload_index(offset, 1);
    if (i < cmd_payload_size) payload[i] = v;
}

inline void Command::set_u16(std::size_t offset, std::uint16_t v) {
    const std::size_t i = payload_index(offset, 2);
    if (i >= cmd_payload_size) return;
    payload[i] = static_cast<std::uint8_t>(v);
    payload[i + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Command::set_u32(std::size_t offset, std::uint32_t v) {
    const std::size_t i = payload_index(offset, 4);
    if (i >= cmd_payload_size) return;
    for (std::size_t k = 0; k < 4; ++k) payload[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// The stored (wire) form: 25 bytes, little-endian, fields in order.
void cmd_read(ByteReader& r, Command& c);
void cmd_write(ByteWriter& w, const Command& c);

// The outgoing list: records 0..15 hold orders, record 16 always stays empty.
constexpr int cmd_list_records = 17;
constexpr int cmd_list_orders = 16;
using CommandList = std::array<Command, cmd_list_records>;

extern CommandList cmd_outgoing;
// First empty record among 0..15, or null when all 16 hold orders.
extern Command* cmd_outgoing_next;
// Index of that record, 16 when the list is full.
extern std::int16_t cmd_outgoing_count;
// The order an issuer fills before the duplicate test.
extern Command cmd_scratch;
// The queued record cmd_find_duplicate last returned (null when none).
extern Command* cmd_duplicate_found;

// Clears n lists of 17 records starting at list: every record zeroed and empty.
void cmd_list_clear(Command* list, int n);
// Zeroes cmd_scratch; returns the first empty record of 0..15 and sets
// cmd_outgoing_count to its index; with none, 16 and null.
Command* cmd_next_free(CommandList& list);

// 1 when the queued record counts as a duplicate of the new one (same kind).
using CmdDuplicateTest = std::uint8_t (*)(const Command& fresh, const Command& queued);
extern const std::array<CmdDuplicateTest, cmd_kind_count> cmd_duplicate_tests;

// The first record before the list's end with the kind of fresh that its
// kind's test calls a duplicate, or null.
Command* cmd_find_duplicate(const Command& fresh, CommandList& list);
// 1 when cmd_find_duplicate would find one.
std::uint8_t cmd_is_duplicate(const Command& fresh, CommandList& list);

// The executors, one per kind, run on every machine for every record of an
// executed turn; a kind without one (null) changes nothing.
using CmdExecutor = void (*)(Command& c);
extern std::array<CmdExecutor, cmd_kind_count> cmd_executors;

// Starts an order in cmd_scratch: zeroed, with the kind, the player, the
// sub-turn game_tick_count mod turn_period and the stamp game_frame_counter.
void cmd_begin(std::uint8_t kind, std::uint8_t player);
// Queues cmd_scratch into the outgoing list unless the list is full or an
// equal order is queued; 1 when it was queued.
std::uint8_t cmd_queue_scratch();

// Per player, the building screen the player has open as the executors of
// kinds 11 and 19 recorded it on every machine: open flag and building cell
// (-1, -1 while closed).
extern std::array<std::uint8_t, 4> cmd_bscreen_open;
extern std::array<std::int16_t, 4> cmd_bscreen_cell_x;
extern std::array<std::int16_t, 4> cmd_bscreen_cell_y;
