/*
 * Tests the command record and the lists that carry it: its stored byte form, the clearing of
 * lists, the search for duplicates and the queue of outgoing orders. A list ends at its first
 * empty record, and clearing, searching and queueing all depend on that. In the queue tests an
 * order is started with cmd_begin, filled in through cmd_scratch and handed over by
 * cmd_queue_scratch, which may drop it; turn_send then empties the list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "network/cmd.h"
#include "network/turn.h"
#include "platform/bytes.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

Command make(std::uint8_t kind, std::uint8_t player, std::int16_t x, std::int16_t y) {
    Command c{};
    c.kind = kind;
    c.player = player;
    c.set_i16(8, x);
    c.set_i16(10, y);
    return c;
}

// The header takes 8 bytes: kind, player, two of sub_turn and four of stamp. The remaining 17 are
// payload, so offset 8 is its first byte and -3 appears there as FD FF.
TEST(Command, StoredFormIsTwentyFiveLittleEndianBytesInFieldOrder) {
    Command c = make(29, 2, -3, 0x1234);
    c.sub_turn = 0xBEEF;
    c.stamp = 0x01020304;
    c.set_u16(16, 7);
    c.set_u8(20, 3);
    c.set_u8(24, 0xAA);
    c.set_u16(24, 0xFFFF);  // would reach past the record: ignored
    ByteWriter w;
    cmd_write(w, c);
    const std::vector<std::uint8_t> expect{29,   2,    0xEF, 0xBE, 4, 3, 2, 1, 0xFD, 0xFF, 0x34, 0x12, 0,
                                           0,    0,    0,    7,    0, 0, 0, 3, 0, 0,    0,    0xAA};
    EXPECT_EQ(w.data(), expect);
    Command back{};
    ByteReader r(w.data().data(), w.size());
    cmd_read(r, back);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(back.kind, 29);
    EXPECT_EQ(back.sub_turn, 0xBEEF);
    EXPECT_EQ(back.stamp, 0x01020304u);
    EXPECT_EQ(back.i16_at(8), -3);
    EXPECT_EQ(back.payload, c.payload);
    EXPECT_EQ(back.u16_at(7), 0) << "offsets before the payload read as 0";

    // One byte short of a record, so the reader has to report failure.
    ByteReader short_reader(w.data().data(), 24);
    cmd_read(short_reader, back);
    EXPECT_FALSE(short_reader.ok());
}

TEST(Command, ClearingListsEmptiesTheirRecordsAndNothingAfter) {
    Command full = make(29, 2, -3, 0x1234);
    full.sub_turn = 7;
    full.stamp = 0x01020304;
    // Stops at nine of the ten lists, so there is always at least one full list behind the cleared
    // part to show a write that goes too far.
    for (const int lists : {0, 1, 2, 3, 4, 5, 9}) {
        std::vector<Command> records(static_cast<std::size_t>(10 * cmd_list_records), full);
        cmd_list_clear(records.data(), lists);
        const Command empty{};
        for (std::size_t i = 0; i < records.size(); ++i) {
            const bool cleared = i < static_cast<std::size_t>(lists * cmd_list_records);
            const Command& c = records[i];
            const Command& want = cleared ? empty : full;
            EXPECT_EQ(c.kind, want.kind) << lists << " " << i;
            EXPECT_EQ(c.player, want.player) << lists << " " << i;
            EXPECT_EQ(c.sub_turn, want.sub_turn) << lists << " " << i;
            EXPECT_EQ(c.stamp, want.stamp) << lists << " " << i;
            EXPECT_EQ(c.payload, want.payload) << lists << " " << i;
        }
    }
}

TEST(CommandDuplicates, EachKindComparesWhatItsTableSays) {
    struct Case {
        Command fresh, queued;
        std::uint8_t dup;
        const char* what;
    };
    // Positions are compared by 16-pixel cell: 17,40 and 30,47 both fall in cell 1,2, while an x
    // of 15 falls in cell 0.
    Command inv_a = make(0, 1, 17, 40), inv_b = make(0, 1, 30, 47), inv_c = make(0, 1, 15, 40);
    Command inv_other_kind = inv_b;
    inv_other_kind.set_u8(14, 5);
    // 48,32 and 63,47 are opposite corners of cell 3,2, so they match. The x of 64 used in a case
    // below is already cell 4.
    Command water = make(3, 0, 48, 32), water_other_player = make(3, 2, 63, 47), land = make(3, 0, 48, 32);
    water.set_u8(12, 1);
    water_other_player.set_u8(12, 1);
    land.set_u8(12, 2);
    Command enter_a = make(29, 0, 4, 5), enter_b = make(29, 0, 4, 5), enter_other_team = make(29, 0, 4, 5);
    enter_a.set_u8(20, 1);
    enter_b.set_u8(20, 1);
    enter_b.set_u16(12, 9);
    enter_other_team.set_u8(20, 2);
    Command pause_on = make(32, 0, 0, 0), pause_off = make(32, 1, 0, 0);
    pause_on.set_u8(8, 1);
    const Case cases[] = {
        {inv_a, inv_b, 1, "invention: same cell 1, 2"},
        {inv_c, inv_a, 0, "invention: cells 0 and 1"},
        {inv_a, inv_other_kind, 0, "invention: another kind"},
        {make(0, 1, 17, 40), make(0, 2, 17, 40), 0, "invention: another player"},
        {make(1, 0, 5, 5), make(1, 0, 5, 5), 0, "hand on a creature: never"},
        {make(2, 1, 5, 5), make(2, 1, 90, 90), 1, "lure flag: same player"},
        {make(2, 1, 5, 5), make(2, 0, 5, 5), 0, "lure flag: another player"},
        {water, water_other_player, 1, "land/water: same cell and mode, player not compared"},
        {water, land, 0, "land/water: another mode"},
        {water, make(3, 0, 64, 32), 0, "land/water: another cell"},
        {enter_a, enter_b, 1, "entry: same cell and team, counts not compared"},
        {enter_a, enter_other_team, 0, "entry: another team"},
        {pause_on, pause_off, 1, "pause: always"},
    };
    for (const Case& c : cases) {
        CommandList list{};
        // An unrelated order comes first, so the search has to go past it and return the second
        // record, not just the head of the list.
        list[0] = make(9, 0, 0, 0);
        list[1] = c.queued;
        EXPECT_EQ(cmd_is_duplicate(c.fresh, list), c.dup) << c.what;
        EXPECT_EQ(cmd_find_duplicate(c.fresh, list), c.dup ? &list[1] : nullptr) << c.what;
    }
    CommandList list{};
    // Record 0 stays empty and ends the list, so the matching order behind it must not be found.
    list[1] = inv_b;  // after the end of the list
    EXPECT_EQ(cmd_is_duplicate(inv_a, list), 0) << "records after the terminator are not looked at";
}

class Outgoing : public ::testing::Test {
protected:
    // A period of 4 and a tick count of 7 put new orders in sub-turn 7 mod 4 = 3, and the frame
    // counter of 1234 becomes their stamp.
    void SetUp() override {
        cmd_list_clear(cmd_outgoing.data(), 1);
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        turn_period = 4;
        game_tick_count = 7;
        game_frame_counter = 1234;
    }
    void TearDown() override {
        cmd_list_clear(cmd_outgoing.data(), 1);
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        turn_period = 1;
        game_tick_count = 0;
        game_frame_counter = 0;
        // The tests here do not set these themselves, but turn_send works on shared turn state, so
        // they are put back to 0 for whatever runs next.
        turn_waiting = 0;
        sim_frame_count = 0;
        sim_wait_count = 0;
    }
};

TEST_F(Outgoing, SixteenOrdersFitTheSeventeenthIsDroppedAndTheTerminatorStays) {
    for (int i = 0; i < 16; ++i) {
        cmd_begin(9, 1);
        EXPECT_EQ(cmd_scratch.sub_turn, 3);
        EXPECT_EQ(cmd_scratch.stamp, 1234u);
        cmd_scratch.set_i16(8, static_cast<std::int16_t>(i));
        ASSERT_EQ(cmd_queue_scratch(), 1) << i;
        EXPECT_EQ(cmd_outgoing_count, i + 1);
    }
    // A null pointer is how a full list is told from one with room; the next order is then dropped
    // instead of overwriting the terminator in record 16.
    EXPECT_EQ(cmd_outgoing_next, nullptr);
    cmd_begin(9, 1);
    EXPECT_EQ(cmd_queue_scratch(), 0);
    EXPECT_EQ(cmd_outgoing[16].kind, cmd_kind_empty);
    EXPECT_EQ(cmd_outgoing[15].i16_at(8), 15);

    turn_send();
    EXPECT_EQ(cmd_outgoing[0].kind, cmd_kind_empty) << "a send empties the list";
    EXPECT_EQ(cmd_outgoing_next, &cmd_outgoing[0]);
    EXPECT_EQ(cmd_outgoing_count, 0);
}

TEST_F(Outgoing, ADuplicateIsNotQueuedAndAFreshStartClearsTheScratch) {
    cmd_begin(32, 0);
    cmd_scratch.set_u8(8, 1);
    EXPECT_EQ(cmd_queue_scratch(), 1);
    cmd_begin(32, 0);
    EXPECT_EQ(cmd_scratch.u8_at(8), 0) << "unused payload bytes are 0";
    // The second order is a resume, yet it counts as a duplicate because kind 32 matches any
    // queued kind 32, whatever byte 8 holds. The pause queued first is kept.
    EXPECT_EQ(cmd_queue_scratch(), 0);
    EXPECT_EQ(cmd_outgoing_count, 1);
    EXPECT_EQ(cmd_outgoing[1].kind, cmd_kind_empty);
}

}  // namespace
