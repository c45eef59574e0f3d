/*
 * Checks that ByteWriter and ByteReader agree on little-endian fields and fixed-width text, that a
 * reader stays failed after its first bad read, and that the fixed-offset functions refuse to go
 * outside their buffer.
 */
#include "platform/bytes.h"

#include <gtest/gtest.h>

TEST(Bytes, RoundTripsLittleEndianFields) {
    ByteWriter w;
    w.u8(0xAB);
    w.i16(-2);
    w.u32(0x12345678);
    // Seven letters in a nine-byte field: the field keeps its full width, so the next value starts
    // at offset 16.
    w.text("LOADPAL", 9);
    w.i32(-100000);
    ASSERT_EQ(w.size(), 1u + 2 + 4 + 9 + 4);
    EXPECT_EQ(w.data()[1], 0xFE);
    EXPECT_EQ(w.data()[3], 0x78);  // low byte first
    EXPECT_EQ(w.data()[6], 0x12);

    ByteReader r(w.data().data(), w.size());
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u32(), 0x12345678u);
    EXPECT_EQ(r.text(9), "LOADPAL");
    EXPECT_EQ(r.i32(), -100000);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Bytes, AClearedWriterStartsItsNextRecordFromNothing) {
    ByteWriter w;
    w.u32(0xDDCCBBAA);
    w.u16(0x1122);
    w.clear();
    EXPECT_EQ(w.size(), 0u);
    w.u16(0x3344);
    w.u8(5);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w.data()[0], 0x44);
    EXPECT_EQ(w.data()[1], 0x33);
    EXPECT_EQ(w.data()[2], 5);
}

TEST(Bytes, ReadPastTheEndFailsAndStaysFailed) {
    const std::uint8_t buf[3] = {1, 2, 3};
    ByteReader r(buf, sizeof buf);
    EXPECT_EQ(r.u16(), 0x0201);
    EXPECT_EQ(r.u16(), 0);  // only one byte left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0);  // the failure sticks, even for a read that would fit
    std::uint8_t dest[2] = {9, 9};
    r.bytes(dest, 2);
    EXPECT_EQ(dest[0], 0);
    EXPECT_EQ(dest[1], 0);

    ByteReader s(buf, sizeof buf);
    // Offset 4 lies beyond the end of three bytes, so the seek itself fails, before any read.
    s.seek(4);
    EXPECT_FALSE(s.ok());
}

TEST(Bytes, TextFieldEndsAtZeroOrFieldEnd) {
    const std::uint8_t full[4] = {'A', 'B', 'C', 'D'};
    ByteReader r(full, 4);
    EXPECT_EQ(r.text(4), "ABCD");  // no terminator inside the field
    const std::uint8_t early[4] = {'A', 0, 'C', 'D'};
    ByteReader e(early, 4);
    EXPECT_EQ(e.text(4), "A");
    EXPECT_EQ(e.pos(), 4u);
}

TEST(Bytes, FixedOffsetAccessIsBounded) {
    std::uint8_t buf[6] = {};
    bytes_put_u32(buf, 1, 0xA1B2C3D4);
    EXPECT_EQ(bytes_get_u32(buf, 1), 0xA1B2C3D4u);
    EXPECT_EQ(bytes_get_u16(buf, 1), 0xC3D4);
    bytes_put_u32(buf, 4, 0xFFFFFFFF);  // would run past the end: ignored
    // The high byte of the first value, stored at offsets 1 to 4, must survive the refused write.
    EXPECT_EQ(buf[4], 0xA1);
    EXPECT_EQ(bytes_get_u16(buf, 5), 0);
    // Adding 4 to this offset wraps round to 3, so a bound check made by plain addition would let
    // it through.
    EXPECT_EQ(bytes_get_u32(buf, std::size_t(-1)), 0u);
}
