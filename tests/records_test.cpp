// Stored forms of the per-level records: sizes, the offsets other code and
// files rely on, and a round trip through reader and writer.
#include <gtest/gtest.h>

#include "creatures/building.h"
#include "creatures/research.h"
#include "creatures/unit.h"
#include "things/object.h"
#include "things/thing.h"
#include "world/feature.h"
#include "world/level.h"
#include "world/tileanim.h"

namespace {

// The read must use up exactly the bytes that were written, so a field that is missing on one side
// shows up as a failed reader or as bytes remaining. The bytes are returned because a round trip
// alone proves little about layout: a writer and a reader that swap the same two fields still
// agree. The checks are EXPECT because gtest's ASSERT macros only work in functions returning
// void.
template <class Rec, class Write, class Read>
std::vector<std::uint8_t> round_trip(const Rec& in, Rec& out, Write write, Read read) {
    ByteWriter w;
    write(w, in);
    ByteReader r(w.data().data(), w.size());
    read(r, out);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
    return w.data();
}

}  // namespace

// Each field set in the unit has a value of its own, so two swapped fields cannot pass by chance.
TEST(Records, UnitAndBuildingKeepTheirOffsets) {
    UnitRecord u{};
    u.x = 0x6789;
    u.serial = 0x1234;
    u.link = 0x8005;
    u.state = 50;
    u.team = 3;
    u.class_byte = 0x42;
    u.gait = 4;
    u.health = -1;
    u.shift_steps = 0x9A;
    UnitRecord back{};
    auto bytes = round_trip(u, back, unit_write, unit_read);
    // Asserted rather than expected, because the lines below index into the vector and would run
    // past the end of a shorter record.
    ASSERT_EQ(bytes.size(), unit_record_size);
    EXPECT_EQ(bytes_get_u16(bytes, 0x00), 0x6789);
    EXPECT_EQ(bytes_get_u16(bytes, 0x04), 0x1234);
    EXPECT_EQ(bytes_get_u16(bytes, 0x06), 0x8005);
    EXPECT_EQ(bytes[0x0d], 50);
    EXPECT_EQ(bytes[0x0e], 3);
    EXPECT_EQ(bytes[0x0f], 0x42);
    EXPECT_EQ(bytes[0x19], 4);
    // The byte holds -1 as 0xFF, and the value read back must be -1 again, not 255.
    EXPECT_EQ(bytes[0x1c], 0xFF);
    EXPECT_EQ(bytes[0x1f], 0x9A);
    EXPECT_EQ(back.link, u.link);
    EXPECT_EQ(back.health, -1);

    Building b{};
    b.cell_x = 7;
    b.owner = 4;
    b.type = 9;
    b.state = 1;
    b.bob_step = -1;
    // -300 does not fit in one byte, so the check at 0x14 needs both bytes of the field to be
    // right.
    b.health = -300;
    b.capacity = 50;
    b.bob_phase = 3;
    b.throw_queue = {1, 2, 3, 4};
    b.event_timer = 1000;
    b.planned_type = 10;
    b.reserved = 0xEE;
    Building bb{};
    bytes = round_trip(b, bb, building_write, building_read);
    ASSERT_EQ(bytes.size(), building_record_size);
    EXPECT_EQ(bytes[0x07], 4);
    EXPECT_EQ(bytes[0x0c], 9);
    EXPECT_EQ(bytes[0x0d], 1);
    EXPECT_EQ(bytes[0x0f], 0xFF);
    EXPECT_EQ(bytes_get_i16(bytes, 0x14), -300);
    EXPECT_EQ(bytes[0x1a], 50);
    EXPECT_EQ(bytes[0x20], 3);
    // The fourth queue entry is the one that must land at 0x35; the whole queue is compared after
    // the read.
    EXPECT_EQ(bytes[0x35], 4);
    EXPECT_EQ(bytes_get_u16(bytes, 0x38), 1000);
    EXPECT_EQ(bytes[0x3c], 10);
    EXPECT_EQ(bytes[0x3f], 0xEE);
    EXPECT_EQ(bb.throw_queue, b.throw_queue);
}

TEST(Records, ThingObjectFeatureAnimationAndInventionForms) {
    Thing t{};
    t.active = 1;
    t.type = 90;
    t.x = 0x6789;
    t.altitude = -5;
    t.heading = 359;
    Thing tb{};
    auto bytes = round_trip(t, tb, thing_write, thing_read);
    ASSERT_EQ(bytes.size(), thing_record_size);
    // The record is 16 or 22 bytes long, depending on the edition built. Heading is read at 14 in
    // both, and its two bytes end at 16, just inside the shorter form.
    EXPECT_EQ(thing_record_size, POG_EDITION_SOLO ? 16u : 22u);
    EXPECT_EQ(bytes_get_u16(bytes, thing_offset_x), 0x6789);
    // As an unsigned byte, -5 is 256 - 5 = 251, or 0xFB.
    EXPECT_EQ(bytes[thing_offset_altitude], 0xFB);
    EXPECT_EQ(bytes_get_u16(bytes, 14), 359);

    SpecialObject o{};
    o.serial = 0xA1B2C3D4;
    o.owner = 4;
    o.altitude = -16;
    o.active = 1;
    o.kind = 2;
    o.driver = 3;
    o.channel = 32;
    o.aim_y = -7;
    SpecialObject ob{};
    bytes = round_trip(o, ob, object_write, object_read);
    ASSERT_EQ(bytes.size(), object_record_size);
    EXPECT_EQ(bytes_get_u32(bytes, 4), 0xA1B2C3D4u);
    EXPECT_EQ(bytes[11], 4);
    EXPECT_EQ(bytes[12], 0xF0);
    EXPECT_EQ(bytes[36], 1);
    EXPECT_EQ(bytes[42], 2);
    EXPECT_EQ(bytes[50], 3);
    EXPECT_EQ(bytes[51], 32);
    EXPECT_EQ(bytes_get_i16(bytes, 54), -7);

    // For features and tile animations only the record size and one negative field are checked;
    // the read has to restore the sign.
    MapFeature f{};
    f.type = 20;
    f.animation = -1;
    f.param = 4;
    f.linked_cell_y = -1;
    MapFeature fb{};
    EXPECT_EQ(round_trip(f, fb, feature_write, feature_read).size(), feature_record_size);
    EXPECT_EQ(fb.linked_cell_y, -1);

    TileAnimation a{};
    a.kind = 10;
    a.frame = -3;
    a.h = 1;
    TileAnimation ab{};
    EXPECT_EQ(round_trip(a, ab, tile_anim_write, tile_anim_read).size(), tile_anim_record_size);
    EXPECT_EQ(ab.frame, -3);

    Invention inv{};
    inv.research_target = 900;
    inv.follow_up = 50;
    inv.placement_class = 7;
    inv.initial_stock = 0xFF;
    // Bits 0 and 15. The mask is read back at 0x1a, which is not a multiple of 4, so the stored
    // form does not follow the usual alignment of a struct in memory.
    inv.target_mask = 0x8001;
    Invention ib{};
    bytes = round_trip(inv, ib, invention_write, invention_read);
    ASSERT_EQ(bytes.size(), invention_record_size);
    EXPECT_EQ(bytes_get_u16(bytes, 0x12), 900);
    EXPECT_EQ(bytes[0x15], 50);
    EXPECT_EQ(bytes[0x18], 7);
    EXPECT_EQ(bytes[0x19], 0xFF);
    EXPECT_EQ(bytes_get_u32(bytes, 0x1a), 0x8001u);

    InventionSlot s{};
    s.kind = 0xFF;
    s.target = 777;
    InventionSlot sb{};
    bytes = round_trip(s, sb, invention_slot_write, invention_slot_read);
    ASSERT_EQ(bytes.size(), invention_slot_record_size);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes_get_u16(bytes, 8), 777);
}

// Arrays are probed at their first or last element. The last one also confirms width and count:
// overlay_damaged[51] sits at 0x1BC + 51 x 2 and ends at 0x224, where cloud_shape_offsets begins.
TEST(Records, GraphicsIndexFieldsSitAtTheirFileOffsets) {
    LevelGraphicsIndex g{};
    std::snprintf(g.slot[gfx_slot::palette].data(), level_gfx_name_width, "LEV3PAL");
    std::snprintf(g.slot[gfx_slot::tile_hints].data(), level_gfx_name_width, "LEV3HINT");
    g.door_x[0] = 11;
    g.door_y[9] = -2;
    g.overlay_h[9] = 5;
    g.overlay_pattern[0] = 3;
    g.overlay_normal[0] = 1279;
    g.overlay_damaged[51] = 940;
    g.cloud_shape_offsets[0] = 0x01020304;
    g.cloud_shape_heights[11] = 44;
    g.building_marker_dx[0] = 8;
    g.building_marker_dy[9] = 9;
    g.level_text_colour = 0xC3;
    std::snprintf(g.session_level_tune.data(), level_gfx_name_width, "TUNE3.MID");
    g.level_carrier_flag = 1;
    LevelGraphicsIndex gb{};
    auto bytes = round_trip(g, gb, level_gfx_write, level_gfx_read);
    ASSERT_EQ(bytes.size(), level_graphics_index_size);
    // The string is built up to the first zero byte, so the terminator has to be stored along with
    // the name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[0x030])), "LEV3PAL");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[0x0E0])), "LEV3HINT");
    EXPECT_EQ(bytes_get_i16(bytes, 0x0F0), 11);
    EXPECT_EQ(bytes_get_i16(bytes, 0x104 + 18), -2);
    EXPECT_EQ(bytes[0x136 + 9], 5);
    EXPECT_EQ(bytes_get_i16(bytes, 0x140), 3);
    EXPECT_EQ(bytes_get_u16(bytes, 0x154), 1279);
    EXPECT_EQ(bytes_get_u16(bytes, 0x1BC + 102), 940);
    EXPECT_EQ(bytes_get_u32(bytes, 0x224), 0x01020304u);
    EXPECT_EQ(bytes_get_i16(bytes, 0x26C + 22), 44);
    EXPECT_EQ(bytes_get_i16(bytes, 0x284), 8);
    EXPECT_EQ(bytes_get_i16(bytes, 0x298 + 18), 9);
    EXPECT_EQ(bytes[0x2AC], 0xC3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[0x2AD])), "TUNE3.MID");
    EXPECT_EQ(bytes[0x2BD], 1);
}

// The values are put at literal offsets and read through the accessors, so no writer is involved
// and a wrong base or stride reads some other byte.
TEST(Records, SettingsAccessorsReadTheirOffsets) {
    LevelSettings s{};
    s.put_u16(0x208, 150);
    s.put_u16(0x200, 400);
    // Thresholds take four bytes each: 0x01a + 48 = 0x04a, and entry 12 ends at 0x04e, where the
    // computer_player bytes start.
    s.put_u32(0x01a + 12 * 4, 123456);
    s.put_u8(0x04e + 3, 1);
    // Rows hold four 32-bit weights: row 2 starts 32 bytes in and column 3 is 12 further, which
    // gives 0x07e. All bits set must come back as -1, so the accessor has to be signed.
    s.put_u32(0x052 + 16 * 2 + 4 * 3, 0xFFFFFFFF);
    s.put_u8(0x0a6 + 25 * 3 + 24, 10);
    s.put_u8(0x126 + 51 * 3 + 50, 7);
    s.put_u16(0x2e0 + 6, 99);
    // Kind 50 is the byte at 0x31a, directly before the challenge byte at 0x31b.
    s.put_u8(0x2e8 + 50, 1);
    s.put_u8(0x31b, 1);
    s.put_i16(0x326, -4);
    s.put_u8(0x32b, 8);
    EXPECT_EQ(s.units_max(), 150);
    EXPECT_EQ(s.things_max(), 400);
    EXPECT_EQ(s.tool_threshold(12), 123456u);
    EXPECT_EQ(s.computer_player(3), 1);
    EXPECT_EQ(s.ai_start_weight(2, 3), -1);
    EXPECT_EQ(s.ai_build_plan(3, 24), 10);
    EXPECT_EQ(s.ai_retire_uses(3, 50), 7);
    EXPECT_EQ(s.ai_kind41_from(3), 99);
    EXPECT_EQ(s.invention_enabled(50), 1);
    EXPECT_EQ(s.challenge(), 1);
    EXPECT_EQ(s.score_weight(3), -4);
    EXPECT_EQ(s.game_mode(), 8);
}
