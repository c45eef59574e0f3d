/*
 * Turns orders into 25-byte records and back, and keeps the orders waiting to be sent in a list of
 * fixed size. An issuer calls cmd_begin, fills the payload of cmd_scratch and calls
 * cmd_queue_scratch, which drops a repeat or copies the record to cmd_outgoing_next and then looks
 * for the next free place. Searches stop at the first empty kind, so the orders must lie without
 * gaps from record 0.
 */
#include "network/cmd.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "network/turn.h"
#include "world/session.h"
#include "world/tick.h"

// The calls follow the wire order and must keep it. The kind is not checked here, so code that
// uses it as a table index has to test it first, as cmd_find_duplicate does.
void cmd_read(ByteReader& r, Command& c) {
    c.kind = r.u8();
    c.player = r.u8();
    c.sub_turn = r.u16();
    c.stamp = r.u32();
    r.bytes(c.payload.data(), c.payload.size());
}

// Field by field, because the struct in memory is 28 bytes with its padding and the wire form 25.
// The low byte goes first: a sub_turn of 0x0123 becomes 0x23, 0x01.
void cmd_write(ByteWriter& w, const Command& c) {
    // The record laid out whole, then appended at once.
    std::uint8_t b[8 + cmd_payload_size];
    b[0] = c.kind;
    b[1] = c.player;
    b[2] = static_cast<std::uint8_t>(c.sub_turn);
    b[3] = static_cast<std::uint8_t>(c.sub_turn >> 8);
    for (int k = 0; k < 4; ++k) b[4 + k] = static_cast<std::uint8_t>(c.stamp >> (8 * k));
    std::memcpy(b + 8, c.payload.data(), cmd_payload_size);
    w.bytes(b, sizeof b);
}

// ---------------------------------------------------------------- the outgoing list
CommandList cmd_outgoing{};
Command* cmd_outgoing_next = &cmd_outgoing[0];
std::int16_t cmd_outgoing_count = 0;
Command cmd_scratch{};
Command* cmd_duplicate_found = nullptr;

static_assert(std::is_trivially_copyable_v<Command>, "a list is cleared by copying empty records as bytes");

#if defined(__SSE2__)
namespace {
// Four empty records, 112 bytes: seven 16-byte stores lay them.
constexpr std::size_t empty_run_records = 4;
constexpr std::size_t empty_run_bytes = empty_run_records * sizeof(Command);
static_assert(empty_run_bytes % 16 == 0 && sizeof(Command) >= 16 && sizeof(Command) <= 32,
              "a run of four records is whole 16-byte stores, and a record two overlapping ones");
struct alignas(16) EmptyRun {
    std::uint8_t bytes[empty_run_bytes];
};
// Plain zeroes would not do: an empty record has kind 0xFF, and kind 0 is a real order.
const EmptyRun empty_run = [] {
    EmptyRun r{};
    const Command empty{};
    for (std::size_t k = 0; k < empty_run_records; ++k) std::memcpy(r.bytes + k * sizeof(Command), &empty, sizeof empty);
    return r;
}();
}  // namespace
#endif

// One list is 17 records, so n = 1 takes four runs and leaves one record. The outgoing pointer and
// count are not touched; after clearing cmd_outgoing they need a fresh cmd_next_free.
void cmd_list_clear(Command* list, int n) {
    if (n <= 0) return;
#if defined(__SSE2__)
    // Runs of four empty records as whole stores, then the records left
    // (fewer than four) two overlapping stores each.
    auto* out = reinterpret_cast<std::uint8_t*>(list);
    __m128i run[empty_run_bytes / 16];
    for (std::size_t k = 0; k < empty_run_bytes / 16; ++k)
        run[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(empty_run.bytes) + k);
    std::size_t left = static_cast<std::size_t>(n) * cmd_list_records;
    for (; left >= empty_run_records; left -= empty_run_records, out += empty_run_bytes)
        for (std::size_t k = 0; k < empty_run_bytes / 16; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), run[k]);
    for (std::size_t r = 0; r < left; ++r) {
        const std::uint8_t* from = empty_run.bytes + r * sizeof(Command);
        std::uint8_t* to = out + r * sizeof(Command);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        // With a 28-byte record the first store covers bytes 0..15 and this one 12..27; the four
        // shared bytes get the same values twice.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + sizeof(Command) - 16),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + sizeof(Command) - 16)));
    }
#else
    // Copied from a block of empty records, four lists at a time.
    static const std::array<Command, 4 * cmd_list_records> empty{};
    for (int left = n * cmd_list_records; left > 0;) {
        const int k = std::min(left, static_cast<int>(empty.size()));
        std::memcpy(static_cast<void*>(list), empty.data(), static_cast<std::size_t>(k) * sizeof(Command));
        list += k;
        left -= k;
    }
#endif
}

// Wipes cmd_scratch too, to kind 0 and not to the empty kind, so an order still needed must be
// copied out before the call. The caller stores the returned pointer itself.
Command* cmd_next_free(CommandList& list) {
    cmd_scratch = Command{};
    cmd_scratch.kind = 0;
    for (int i = 0; i < cmd_list_orders; ++i) {
        if (list[static_cast<std::size_t>(i)].kind == cmd_kind_empty) {
            cmd_outgoing_count = static_cast<std::int16_t>(i);
            return &list[static_cast<std::size_t>(i)];
        }
    }
    cmd_outgoing_count = cmd_list_orders;
    return nullptr;
}

// ---------------------------------------------------------------- duplicates
namespace {

std::uint8_t dup_never(const Command&, const Command&) { return 0; }
std::uint8_t dup_always(const Command&, const Command&) { return 1; }

// Shifting by 4 turns pixels into cells of 16: 35 and 47 are both in cell 2, 48 is in cell 3.
bool same_cell(const Command& a, const Command& b) {
    return (a.i16_at(8) >> 4) == (b.i16_at(8) >> 4) && (a.i16_at(10) >> 4) == (b.i16_at(10) >> 4);
}
bool same_point(const Command& a, const Command& b) {
    return a.i16_at(8) == b.i16_at(8) && a.i16_at(10) == b.i16_at(10);
}

std::uint8_t dup_invention(const Command& a, const Command& b) {
    return a.player == b.player && same_cell(a, b) && a.u8_at(14) == b.u8_at(14);
}
std::uint8_t dup_player(const Command& a, const Command& b) { return a.player == b.player; }
std::uint8_t dup_terrain(const Command& a, const Command& b) { return a.u8_at(12) == b.u8_at(12) && same_cell(a, b); }
std::uint8_t dup_point(const Command& a, const Command& b) { return same_point(a, b); }
std::uint8_t dup_word8(const Command& a, const Command& b) { return a.u16_at(8) == b.u16_at(8); }
std::uint8_t dup_dword8(const Command& a, const Command& b) { return a.u32_at(8) == b.u32_at(8); }
std::uint8_t dup_point_team(const Command& a, const Command& b) {
    return same_point(a, b) && a.u8_at(20) == b.u8_at(20);
}

constexpr CmdDuplicateTest N = dup_never;

}  // namespace

// Indexed by kind. Kinds without a test hold N and not null, since cmd_find_duplicate calls the
// entry unchecked. dup_always lets one order of each of the kinds 32..34 wait in the list.
const std::array<CmdDuplicateTest, cmd_kind_count> cmd_duplicate_tests{
    dup_invention, N, dup_player, dup_terrain,                  // 0..3
    N, N, N, N, N, N, N, N, N,                                  // 4..12
    dup_point, N, dup_point, N,                                 // 13..16
    dup_word8, dup_word8,                                       // 17, 18
    N, N, N, N, N, N,                                           // 19..24
    dup_dword8, dup_dword8, N, N,                               // 25..28
    dup_point_team, dup_point_team, N,                          // 29..31
    dup_always, dup_always, dup_always,                         // 32..34
};

// The kind check keeps the table index in range and also turns away an empty record, whose kind is
// 255.
Command* cmd_find_duplicate(const Command& fresh, CommandList& list) {
    if (fresh.kind >= cmd_kind_count) return nullptr;
    const CmdDuplicateTest test = cmd_duplicate_tests[fresh.kind];
    for (Command& queued : list) {
        if (queued.kind == cmd_kind_empty) break;
        if (queued.kind == fresh.kind && test(fresh, queued)) return &queued;
    }
    return nullptr;
}

std::uint8_t cmd_is_duplicate(const Command& fresh, CommandList& list) {
    return cmd_find_duplicate(fresh, list) ? 1 : 0;
}

// ---------------------------------------------------------------- executors
std::array<CmdExecutor, cmd_kind_count> cmd_executors{};

// ---------------------------------------------------------------- issuing
void cmd_begin(std::uint8_t kind, std::uint8_t player) {
    cmd_scratch = Command{};
    cmd_scratch.kind = kind;
    cmd_scratch.player = player;
    const auto period = static_cast<std::uint32_t>(static_cast<std::uint16_t>(turn_period));
    // A period of 0 would divide by zero. With period 64 and tick 1000 the sub-turn is 1000 - 15 *
    // 64 = 40.
    cmd_scratch.sub_turn = static_cast<std::uint16_t>(period == 0 ? 0 : game_tick_count % period);
    cmd_scratch.stamp = game_frame_counter;
}

// The copy comes before cmd_next_free, as that call wipes cmd_scratch. Filling record 15 makes the
// pointer null, and later orders stop at the first test.
std::uint8_t cmd_queue_scratch() {
    if (!cmd_outgoing_next) return 0;
    if (cmd_is_duplicate(cmd_scratch, cmd_outgoing)) return 0;
    *cmd_outgoing_next = cmd_scratch;
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    return 1;
}

std::array<std::uint8_t, 4> cmd_bscreen_open{};
std::array<std::int16_t, 4> cmd_bscreen_cell_x{-1, -1, -1, -1};
std::array<std::int16_t, 4> cmd_bscreen_cell_y{-1, -1, -1, -1};
