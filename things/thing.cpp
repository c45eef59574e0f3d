/*
 * Holds the globals of the thing pool and turns a record into its stored bytes and back, field by
 * field, with both directions keeping the same order.
 */
#include "things/thing.h"

Thing* thing_pool = nullptr;
std::uint16_t thing_capacity = 0;
std::uint32_t thing_serial_next = 0;
std::int32_t thing_live_count = 0;
std::int32_t thing_count_type51 = 0;
std::int32_t thing_count_type52 = 0;

// The fields up to heading take 16 bytes and the last three add 6, which must agree with
// thing_record_size.
void thing_read(ByteReader& r, Thing& t) {
    t.active = r.u8();
    t.type = r.u8();
    t.x = r.i16();
    t.y = r.i16();
    t.frame = r.i16();
    t.var = r.u8();
    t.count = r.u8();
    t.owner = r.u8();
    t.frame_index = r.u8();
    t.altitude = r.i8();
    t.param = r.u8();
    t.heading = r.i16();
#if !POG_EDITION_SOLO
    t.serial = r.u32();
    t.taken = r.u8();
    t.saved_type = r.u8();
#endif
}

void thing_write(ByteWriter& w, const Thing& t) {
    w.u8(t.active);
    w.u8(t.type);
    w.i16(t.x);
    w.i16(t.y);
    w.i16(t.frame);
    w.u8(t.var);
    w.u8(t.count);
    w.u8(t.owner);
    w.u8(t.frame_index);
    w.i8(t.altitude);
    w.u8(t.param);
    w.i16(t.heading);
#if !POG_EDITION_SOLO
    w.u32(t.serial);
    w.u8(t.taken);
    w.u8(t.saved_type);
#endif
}

Thing* thing_current = nullptr;

void thing_kill_current() {
    // Only the flag changes; the other fields stay readable.
    if (thing_current) thing_current->active = 0;
}
