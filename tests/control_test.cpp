/*
 * Round-trips a PlayerControl row through control_write and control_read, and checks that a record
 * one byte short is refused. Both tests start from a patterned row, so a dropped or swapped byte
 * shows as a mismatch. The last test reads the globals' starting values, so it needs them
 * unchanged by then.
 */
#include "interface/control.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {

// A row whose every byte differs from its neighbours.
PlayerControl patterned_row() {
    std::uint8_t raw[sizeof(PlayerControl)];
    // Because 7 is odd, values repeat only after 256 bytes: byte 36 is 255 and byte 37 wraps to 6.
    for (std::size_t i = 0; i < sizeof raw; ++i) raw[i] = static_cast<std::uint8_t>(i * 7 + 3);
    PlayerControl c;
    std::memcpy(&c, raw, sizeof c);
    return c;
}

}  // namespace

TEST(Control, StoredFormPutsEveryFieldAtItsOffset) {
    PlayerControl c = patterned_row();
    c.view_x = -2;
    c.buttons = 0x0203;
    c.overview_w = 0x1234;
    c.tool = 13;
    c.options_guard = 0xA5;
    ByteWriter w;
    control_write(w, c);
    ASSERT_EQ(w.size(), control_stored_size);
    const auto& b = w.data();
    // Stored little-endian in the in-memory order: the bytes equal the row's
    // own bytes on a little-endian machine, field for field.
    if constexpr (std::endian::native == std::endian::little) {
        EXPECT_EQ(std::memcmp(b.data(), &c, control_stored_size), 0);
    }
    // These hold on any host: view_x = -2 is 0xFFFE, so 0xFE comes first.
    struct { std::size_t offset; std::uint8_t value; } cases[] = {
        {0, 0xFE}, {1, 0xFF}, {60, 0x03}, {61, 0x02}, {66, 0x34}, {67, 0x12}, {132, 13}, {144, 0xA5},
    };
    for (const auto& k : cases) EXPECT_EQ(b[k.offset], k.value) << "offset " << k.offset;

    PlayerControl back{};
    ByteReader r(b.data(), b.size());
    ASSERT_TRUE(control_read(r, back));
    EXPECT_EQ(std::memcmp(&back, &c, sizeof c), 0);
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Control, ShortRecordFailsAndLeavesTheRowAlone) {
    ByteWriter w;
    control_write(w, patterned_row());
    PlayerControl row{};
    row.zoom = 320;
    ByteReader r(w.data().data(), control_stored_size - 1);
    EXPECT_FALSE(control_read(r, row));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(row.zoom, 320);
    // The record starts with bytes 3 and 10, so a partly applied read would leave view_x non-zero.
    EXPECT_EQ(row.view_x, 0);
}

TEST(Control, CurrentRowStartsAtTheFirstRow) {
    EXPECT_EQ(control_current, &control_table[0]);
    EXPECT_EQ(control_local_player, 0);
}
