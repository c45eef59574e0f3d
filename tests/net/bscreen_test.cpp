// The building screen of the network edition: its layout, the tokens, the
// class changes it makes in the player's snapshot and its closing order; and
// the building-type and invention screens over it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "creatures/building.h"
#include "creatures/research.h"
#include "creatures/research_tick.h"
#include "interface/advisor.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "interface/pointer.h"
#include "interface/type_screen.h"
#include "network/cmd.h"
#include "network/cmd_issue.h"
#include "network/net.h"
#include "platform/bytes.h"
#include "platform/data.h"
#include "platform/screen.h"
#include "platform/sfx.h"
#include "support/issue_world.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "tools/pogdata/disc_screens.h"
#include "world/hash.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

// Places on the disc's 320 x 240 layout, relative to the screen origin.
constexpr int box0_x = 10, box0_y = 10, box1_x = 60, box3_x = 60, box3_y = 60;
// Y 44 falls just under class 0's box, which ends at 40 in this layout, so the click reaches the
// take-out button and not the box.
constexpr int takeout0_x = 10, takeout0_y = 44;
constexpr int type_x = 10, type_y = 110, invent_x = 120, invent_y = 110;
constexpr int sound_take_out = 26, sound_closed = 19, sound_error = 8;

// The layout's bytes with one i16 value at a byte offset changed.
std::vector<std::uint8_t> layout_with(std::size_t offset, std::int16_t value, int mode = 1) {
    // Layout values are stored low byte first: 872 (0x368) becomes 68 03, and -1 becomes FF FF.
    // Only those two bytes differ from the good table, so a refusal can be put down to that one
    // value.
    std::vector<std::uint8_t> bytes = disc_layout_table(LayoutTable::hsize, mode);
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    return bytes;
}

// Byte offsets of the tables.
constexpr std::size_t t2 = 40, t5 = 40 + 72 + 64 + 64, t14 = 924, t15 = 1092, t26 = 4940;

// Fixture in which player 0 already has a building screen open over one building with three
// occupants. Tests then drive the input code directly through frame() and click(), and read the
// results from the snapshot, the tokens, the outgoing orders and the sound channels.
struct BuildingScreen : ::testing::Test {
    ScopedCwd cwd{std::filesystem::path(POG_TEST_DATA_DIR) / "play"};
    ScopedPool pool;
    IssueWorld world{40, 30};
    Building* b = nullptr;

    // The order matters: the layout has to be parsed and the tokens allocated before open() lays
    // tokens out, and the snapshots are reset before open() starts tracking the building.
    void SetUp() override {
        data_locate();
        net_local_player = 0;
        session_in_level = 0;
        game_tick_count = 0;
        sfx_unavailable = 0;
        sfx_enabled = 0;
        sound_start_afresh();
        const std::vector<std::uint8_t> l = disc_layout_table(LayoutTable::hsize, 1);
        ASSERT_EQ(bscreen_parse_layout(l.data(), l.size(), 160, 416), nullptr);
        bscreen_tokens_alloc();
        cmd_snapshots_reset();
        cmd_list_clear(cmd_outgoing.data(), 1);
        // Looked up only after the list is cleared, so it points at a free order and the closing
        // order lands in entry 0, where the tests look for it.
        cmd_outgoing_next = cmd_next_free(cmd_outgoing);
        b = &world.add_building(10, 10, 0, 0);
        b->type = 1;
        // Two occupants of class 0 and one of class 1. The total of 3 has to agree, and it is the
        // number of tokens the opened screen shows.
        b->inside = {2, 1, 0, 0};
        b->total = 3;
        b->capacity = 20;
        b->invention = invention_kind_none;
        open();
    }
    // The globals are emptied here because the building belongs to the fixture's world, which is
    // destroyed after TearDown; a pointer left behind would dangle into the next test.
    void TearDown() override {
        bscreen_tokens_free();
        bscreen_building.fill(nullptr);
        bscreen_snapshot.fill(nullptr);
        cmd_list_clear(cmd_outgoing.data(), 1);
        sfx_shutdown();
        invention_listed = {};
        invention_listed_count = {};
        invention_list_offset = {};
        sim_step_due = 0;
    }
    // Sets the active flag, the building and its snapshot before bscreen_open(), which returns 0
    // when the snapshot is null. A failed assertion here leaves only this helper, not the test
    // that called it.
    void open() {
        PlayerControl& c = control_table[0];
        c.bscreen_active = 1;
        bscreen_building[0] = b;
        bscreen_snapshot[0] = cmd_occupancy_track(b);
        ASSERT_EQ(bscreen_open(), 1);
    }
    // Needs a non-null snapshot pointer. Closing the screen leaves the pointer in place, so tests
    // may still read the counts afterwards.
    BuildingSnapshot& snap() { return *bscreen_snapshot[0]; }
    // One frame of input with the pointer at (x, y) on the screen ((-1, -1)
    // outside) and the buttons, on a frame with or without a simulation step.
    static void frame(int x, int y, std::uint16_t buttons, bool step = true) {
        // Writes the position relative to the screen's origin straight into the hit record, so no
        // pointer pass has to run first. The step flag decides whether the frame counts towards
        // the repeat of a held button.
        pointer_hits.rel_x = static_cast<std::int16_t>(x);
        pointer_hits.rel_y = static_cast<std::int16_t>(y);
        control_table[0].buttons = buttons;
        sim_step_due = step ? 0xFF : 0;
        bscreen_input();
    }
    // The release frame ends the hold; without it the next press would count as the same held
    // button and wait for the repeat delay.
    static void click(int x, int y) {
        frame(x, y, 1);
        frame(x, y, 0);
    }
    // Counts channels, so sounds from earlier clicks add up. Tests that expect exactly one call
    // sfx_stop_all() first when the same sound may still be active.
    static int playing(int id) {
        int n = 0;
        for (const SoundChannel& ch : sfx_channels) n += ch.active && ch.sound_id == id;
        return n;
    }
    // Changes only the counts in the snapshot. The tokens keep their old places until
    // bscreen_open() lays them out again.
    void set(std::array<std::uint8_t, 4> occupants, std::array<std::uint8_t, 4> pending) {
        for (std::size_t c = 0; c < 4; ++c) {
            snap().occupants[c] = occupants[c];
            snap().pending[c] = pending[c];
        }
    }
    std::array<std::uint8_t, 4> pending() {
        return {snap().pending[0], snap().pending[1], snap().pending[2], snap().pending[3]};
    }
    // States 4 to 7 are the boxes of classes 0 to 3, beside the pool and free states. Class 4
    // stands for any class here, since real classes end at 3.
    static int tokens(std::uint8_t state, std::uint8_t unit_class = 4) {
        int n = 0;
        for (int i = 0; i < bscreen_token_count; ++i)
            n += bscreen_tokens[i].state == state && (unit_class == 4 || bscreen_tokens[i].unit_class == unit_class);
        return n;
    }
};

TEST_F(BuildingScreen, TheDiscLayoutsReadWithTheirPlaces) {
    // Mode 2 is mode 1 at twice the scale, so one set of 320-wide numbers multiplied by the mode
    // checks both tables.
    for (int mode : {1, 2}) {
        const std::vector<std::uint8_t> l = disc_layout_table(LayoutTable::hsize, mode);
        ASSERT_EQ(l.size(), bscreen_layout_size);
        const PageSize page = screen_building_page[mode - 1];
        ASSERT_EQ(bscreen_parse_layout(l.data(), l.size(), page.width, page.height), nullptr) << mode;
        const int s = mode;
        // 80 is where a screen 160 wide sits when centred on 320; doubled, it is 160 on 640.
        EXPECT_EQ(bscreen_origin.x, 80 * s);
        EXPECT_EQ(bscreen_layout.sizes[bscreen_size::width], 160 * s);
        EXPECT_EQ(bscreen_layout.areas[bscreen_area_pool].x0, 100 * s);
        EXPECT_EQ(bscreen_layout.areas[4].y1, 40 * s);
        EXPECT_EQ(bscreen_layout.classes[0][5], 41 * s);  // class 0's take-out button
        // Rows are counted from 1 with an x and y pair each, so this is the y of row 15. It stands
        // on the third line of five rows: 8 + 20 * 2 = 48.
        EXPECT_EQ(bscreen_layout.invention_rows[2 * 15 + 1], 48 * s);
        EXPECT_EQ(bscreen_layout.placements[11].frame, 1u);
        EXPECT_EQ(bscreen_layout.border_frames[1], 48 * s);
    }
}

TEST_F(BuildingScreen, BadLayoutsAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<std::uint8_t> short_file = disc_layout_table(LayoutTable::hsize, 1);
    // One byte short, 5011 instead of 5012: the size has to match exactly.
    short_file.pop_back();
    // Most offsets are a table's start plus record size times index. The pool's is 4940 + 8 * 8 +
    // 4 = 5008, the right edge in area 8, the last record of the file. The limits are tried one
    // past the end: 161 on a page 160 wide.
    const Case cases[] = {
        {"short", short_file, "not the 5012 bytes of the building screen layout"},
        {"screen width 0", layout_with(t2, 0), "a screen size not above 0"},
        {"screen wider than its page", layout_with(t2, 161), "the screen is larger than its page"},
        {"token width -1", layout_with(t2 + 2 * bscreen_size::token_w, -1), "a token size not above 0"},
        {"invention row height 0", layout_with(t2 + 2 * bscreen_size::row_h, 0), "an invention row size not above 0"},
        {"token step 0", layout_with(t2 + 2 * bscreen_size::token_step, 0), "a token step not above 0"},
        {"token strip past the page's right edge", layout_with(t5, 100), "a token strip lies off the building page"},
        {"frame 872", layout_with(t14 + 12 * 10, 872), "a picture placement names a frame from 872"},
        {"frame past the border picture", layout_with(t15 + 4 * 1, 300),
         "a picture placement lies off the border picture"},
        {"pool past the screen", layout_with(t26 + 8 * 8 + 4, 161), "an area lies off the screen"},
        {"class box narrower than a token", layout_with(t26 + 8 * 4 + 4, 8), "a class box or the pool holds no token"},
    };
    // SetUp has already taken a good layout, so these values show whether a refused one overwrote
    // part of it.
    const BscreenOrigin kept = bscreen_origin;
    for (const Case& c : cases) {
        const char* why = bscreen_parse_layout(c.bytes.data(), c.bytes.size(), 160, 416);
        ASSERT_NE(why, nullptr) << c.what;
        EXPECT_STREQ(why, c.reason) << c.what;
    }
    EXPECT_EQ(bscreen_origin.x, kept.x);  // a refused layout is not taken
    EXPECT_EQ(bscreen_layout.sizes[bscreen_size::width], 160);
}

// EXPECT_EXIT runs the read in a child process, so the fatal exit does not end the test run. The
// expected exit code is 0, so the message, with the file's name and the reason, is what tells this
// apart from a normal end.
TEST(BuildingScreenDeathTest, ABadLayoutFileIsFatalNamingIt) {
    TempDir dir;
    write_file(dir.path() / "HSIZE320.PGL", layout_with(t14 + 12 * 10, 872));
    char kept[sizeof data_main_folder];
    // The folder is a global character array, so its text has to be copied out; it is put back
    // below because the parent process goes on to other tests.
    std::snprintf(kept, sizeof kept, "%s", data_main_folder);
    std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\", disc_windows_root(dir.path()).c_str());
    EXPECT_EXIT(data_read_layout("HSIZE320", bscreen_read_layout), testing::ExitedWithCode(0),
                "HSIZE320.*a picture placement names a frame from 872");
    std::snprintf(data_main_folder, sizeof data_main_folder, "%s", kept);
}

TEST_F(BuildingScreen, OpeningLaysOutATokenPerOccupant) {
    EXPECT_EQ(tokens(4, 0), 2);
    EXPECT_EQ(tokens(5, 1), 1);
    EXPECT_EQ(tokens(bscreen_token_pool), 0);
    // Three tokens are in use and the rest have to be free, which rules out stray tokens in a
    // state not counted above.
    EXPECT_EQ(tokens(bscreen_token_free), bscreen_token_count - 3);
    for (int i = 0; i < bscreen_token_count; ++i) {
        const BscreenToken& t = bscreen_tokens[i];
        if (t.state == bscreen_token_free) continue;
        // A token's state doubles as the index of its area. With a token 8 pixels wide and high, x
        // + 8 and y + 8 are its far edges, and both have to stay inside the box.
        const BscreenArea& a = bscreen_layout.areas[t.state];
        EXPECT_GE(t.x, a.x0);
        EXPECT_LE(t.x + 8, a.x1);
        EXPECT_GE(t.y, a.y0);
        EXPECT_LE(t.y + 8, a.y1);
    }
}

TEST_F(BuildingScreen, TakenOutOccupantsGoBackToTheirClassWhenTheScreenCloses) {
    // Taking out moves one occupant from the class count to the pending count, 2 and 0 becoming 1
    // and 1, so the sum stays the same until the screen closes.
    click(takeout0_x, takeout0_y);
    EXPECT_EQ(snap().occupants[0], 1);
    EXPECT_EQ(snap().pending[0], 1);
    EXPECT_EQ(tokens(bscreen_token_pool, 0), 1);
    EXPECT_EQ(playing(sound_take_out), 1);
    // (-1, -1) is outside the screen. Closing returns what is still in the pool to the class it
    // came from, so class 0 is back at 2 and nothing stays pending.
    click(-1, -1);
    EXPECT_EQ(control_table[0].bscreen_active, 0);
    // Still set after the click's release frame, so a test that reopens the screen at once clears
    // the guard by hand.
    EXPECT_EQ(control_table[0].bscreen_guard, 1);
    EXPECT_EQ(bscreen_building[0], nullptr);
    EXPECT_EQ(playing(sound_closed), 1);
    const std::uint8_t expected[4] = {2, 1, 0, 0};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(snap().occupants[c], expected[c]) << c;
        EXPECT_EQ(snap().pending[c], 0) << c;
    }
    ASSERT_EQ(cmd_outgoing[0].kind, 11);
    EXPECT_EQ(cmd_outgoing[0].i16_at(8), -1);
    EXPECT_EQ(cmd_outgoing[0].i16_at(10), -1);
    EXPECT_EQ(cmd_outgoing[0].u8_at(12), 2);
}

TEST_F(BuildingScreen, WithTheOutgoingListFullTheScreenStillCloses) {
    // Fills every entry and leaves no next free order, so closing has nowhere to write. The order
    // is dropped, and the screen still closes instead of staying open or writing through null.
    for (int i = 0; i < cmd_list_orders; ++i) cmd_outgoing[static_cast<std::size_t>(i)].kind = 3;
    cmd_outgoing_next = nullptr;
    click(-1, -1);
    EXPECT_EQ(control_table[0].bscreen_active, 0);
    EXPECT_EQ(bscreen_building[0], nullptr);
    for (const Command& c : cmd_outgoing) EXPECT_NE(c.kind, 11);
}

// The pool is searched in an order that depends on the box. Box 3 takes class 0 from {1, 1, 1, 0},
// but its own class 3 before class 2 from {0, 0, 1, 1}. The unit taken then counts as the box's
// class.
TEST_F(BuildingScreen, AClassBoxTakesFromThePoolInItsOrderAndAnEmptyPoolRefuses) {
    struct Case {
        int box;
        std::array<std::uint8_t, 4> pending;
        int taken;
    };
    const Case cases[] = {
        {0, {0, 1, 1, 1}, 1}, {1, {1, 0, 1, 0}, 0}, {2, {0, 1, 0, 1}, 1}, {3, {1, 1, 1, 0}, 0},
        {3, {0, 0, 1, 1}, 3}, {2, {0, 0, 0, 1}, 3},
    };
    const int box_x[4] = {box0_x, box1_x, box0_x, box3_x}, box_y[4] = {box0_y, box0_y, box3_y, box3_y};
    for (const Case& c : cases) {
        set({0, 0, 0, 0}, c.pending);
        // The building and the snapshot are emptied alike, then the screen is opened again so that
        // the tokens match this case's pool and none is left from the case before.
        b->inside = {0, 0, 0, 0};
        ASSERT_EQ(bscreen_open(), 1);
        click(box_x[c.box], box_y[c.box]);
        std::array<std::uint8_t, 4> left = c.pending;
        // Exactly one unit leaves the pool, and from the expected class: {0, 1, 1, 1} with class 1
        // taken leaves {0, 0, 1, 1}.
        --left[static_cast<std::size_t>(c.taken)];
        EXPECT_EQ(pending(), left) << "box " << c.box;
        EXPECT_EQ(snap().occupants[static_cast<std::size_t>(c.box)], 1) << "box " << c.box;
        // The token walks from the pool into the box and belongs to its class.
        EXPECT_EQ(tokens(static_cast<std::uint8_t>(4 + c.box), static_cast<std::uint8_t>(c.box)), 1);
        EXPECT_EQ(tokens(bscreen_token_pool, static_cast<std::uint8_t>(c.taken)), left[static_cast<std::size_t>(c.taken)]);
    }
    sfx_stop_all();
    set({2, 1, 0, 0}, {0, 0, 0, 0});
    // Nothing is pending now, so the click gives the error sound and no count moves; in particular
    // class 0's occupants are not drawn on directly.
    click(box3_x, box3_y);
    EXPECT_EQ(playing(sound_error), 1);
    EXPECT_EQ(snap().occupants[3], 0);
    EXPECT_EQ(snap().occupants[0], 2);
}

TEST_F(BuildingScreen, AHeldButtonActsAtOnceThenAfterElevenStepsThenEveryTwo) {
    // Thirty occupants outlast the six take-outs of the first run and the one of the second, so a
    // pause in the list of frames comes from the repeat timing and not from an empty class.
    snap().occupants[0] = 30;
    std::vector<int> acted;
    for (int f = 1; f <= 20; ++f) {
        const std::uint8_t before = snap().occupants[0];
        frame(takeout0_x, takeout0_y, 1);
        if (snap().occupants[0] != before) acted.push_back(f);
    }
    // The press acts in frame 1, waits eleven steps to frame 12, then repeats every second step.
    EXPECT_EQ(acted, (std::vector<int>{1, 12, 14, 16, 18, 20}));
    // Frames without a simulation step do not count; a release starts afresh.
    frame(takeout0_x, takeout0_y, 0);
    acted.clear();
    for (int f = 1; f <= 14; ++f) {
        const std::uint8_t before = snap().occupants[0];
        // Only odd frames carry a step. After the action in frame 1 just six more steps pass by
        // frame 14, short of eleven, so no repeat is due; if every frame counted, frame 12 would
        // act.
        frame(takeout0_x, takeout0_y, 1, f % 2 == 1);
        if (snap().occupants[0] != before) acted.push_back(f);
    }
    EXPECT_EQ(acted, (std::vector<int>{1}));
}

TEST_F(BuildingScreen, ATakenOrSmokingBuildingClosesTheScreen) {
    msg_enabled[0] = 1;
    // The local player is 0, so owner 1 means the building is lost. No button is down in this
    // frame: the screen closes from a check made on input frames, not from a click.
    b->owner = 1;
    frame(box0_x, box0_y, 0);
    EXPECT_EQ(control_table[0].bscreen_active, 0);
    EXPECT_EQ(msg_text[0], 17);
    EXPECT_EQ(advisor_gesture[0], 7);
    b->owner = 0;
    // The first closing left the guard set; it is cleared so that the second half starts from a
    // freshly opened screen.
    control_table[0].bscreen_guard = 0;
    open();
    b->smoke = 3;
    frame(box0_x, box0_y, 0);
    EXPECT_EQ(control_table[0].bscreen_active, 0);
    EXPECT_EQ(msg_text[0], 35);
}

TEST_F(BuildingScreen, WithoutASnapshotTheScreenDoesNotOpenAndAnOpenOneCloses) {
    bscreen_snapshot[0] = nullptr;
    EXPECT_EQ(bscreen_open(), 0);
    EXPECT_EQ(control_table[0].bscreen_active, 0);
    EXPECT_EQ(bscreen_building[0], nullptr);
    EXPECT_EQ(playing(sound_error), 1);
    // A screen left open without one is closed, its snapshot never read.
    control_table[0].bscreen_active = 1;
    // Put back by hand rather than through open(), which would track the building again and supply
    // the snapshot this case has to lack.
    bscreen_building[0] = b;
    frame(box0_x, box0_y, 1);
    EXPECT_EQ(control_table[0].bscreen_active, 0);
    // The closing order goes out even without a snapshot.
    EXPECT_EQ(cmd_outgoing[0].kind, 11);
}

TEST_F(BuildingScreen, TheTypeAndInventionButtonsOpenTheirScreensOrSayWhyNot) {
    msg_enabled[0] = 1;
    struct Case {
        const char* what;
        std::uint8_t builders, type, listed;
        int x, y;
        std::int16_t text;
        std::uint8_t type_open, invention_open;
    };
    // Each refusal has its own message, and text 0 means none was given. The type button needs
    // builders, counted as class 1 occupants, and a type that can grow; the invention button needs
    // at least one listed kind.
    const Case cases[] = {
        {"no builders", 0, 1, 1, type_x, type_y, 13, 0, 0},
        {"type 2 grows into nothing", 1, 2, 1, type_x, type_y, 14, 0, 0},
        {"type 1 grows", 1, 1, 1, type_x, type_y, 0, 1, 0},
        {"nothing listed", 1, 1, 0, invent_x, invent_y, 59, 0, 0},
        {"kinds listed", 1, 1, 2, invent_x, invent_y, 0, 0, 1},
    };
    for (const Case& c : cases) {
        PlayerControl& row = control_table[0];
        // A case that succeeds leaves its screen open and a guard may still be set, so both pairs
        // are cleared before the next click.
        row.type_active = row.type_guard = row.invscreen_active = row.invscreen_guard = 0;
        msg_text[0] = 0;
        snap().occupants[1] = c.builders;
        b->type = c.type;
        invention_listed_count[0] = c.listed;
        click(c.x, c.y);
        EXPECT_EQ(msg_text[0], c.text) << c.what;
        EXPECT_EQ(row.type_active, c.type_open) << c.what;
        EXPECT_EQ(row.invscreen_active, c.invention_open) << c.what;
        EXPECT_EQ(row.bscreen_active, 1) << c.what;
    }
}

TEST_F(BuildingScreen, TokensFollowTheCounts) {
    // Occupants that left the building lose their tokens; one that came in gets one.
    snap().occupants[0] = 1;
    // Trimming drops the tokens that exceed the snapshot's counts: class 0 has two tokens but now
    // one occupant, so one is freed.
    bscreen_tokens_trim();
    EXPECT_EQ(tokens(4, 0), 1);
    snap().occupants[3] = 1;
    EXPECT_GE(bscreen_token_add(3, 1), 0);
    EXPECT_EQ(tokens(7, 3), 1);
    // Classes 0, 1 and 3 now have one occupant and one token each, so a second trim must free
    // nothing.
    bscreen_tokens_trim();
    EXPECT_EQ(tokens(bscreen_token_free), bscreen_token_count - 3);
    // A token sent to the pool walks there along a line and stays inside it.
    BscreenToken* t = bscreen_token_find(7, 3);
    ASSERT_NE(t, nullptr);
    bscreen_token_send(*t, bscreen_token_pool);
    // 400 updates are meant to be ample for the walk; the checks after it hold only once the token
    // has arrived.
    for (int i = 0; i < 400; ++i) bscreen_tokens_update();
    const BscreenArea& pool_area = bscreen_layout.areas[bscreen_area_pool];
    EXPECT_EQ(t->walking, 0);
    EXPECT_EQ(t->area, bscreen_token_pool);
    EXPECT_GE(t->x, pool_area.x0);
    EXPECT_LE(t->x + 8, pool_area.x1);
    // Every token is taken: the next occupant shows none.
    for (int i = 0; i < bscreen_token_count; ++i) bscreen_token_add(0, 1);
    EXPECT_EQ(bscreen_token_add(0, 1), -1);
}

// ---- the building-type screen

TEST(BuildingTypeScreen, OptionsStopAtTheTypesTheLevelHasNotEnabled) {
    struct Case {
        std::uint8_t type;
        bool kind18, kind10;
        std::vector<std::uint8_t> offered;
    };
    const Case cases[] = {
        {5, false, true, {7}},  {5, true, true, {7, 6}}, {7, true, false, {9}}, {7, true, true, {9, 8}},
        {2, true, true, {}},    {0, false, false, {1, 2, 3}}, {9, true, true, {}},
    };
    // This test has no fixture to restore the global settings, so they are saved here and put back
    // at the end.
    const LevelSettings kept = level_settings;
    for (const Case& c : cases) {
        level_settings = LevelSettings{};
        level_settings.put_u8(lsd::invention_enabled + 18, c.kind18);
        level_settings.put_u8(lsd::invention_enabled + 10, c.kind10);
        std::array<std::uint8_t, 4> options{};
        const int n = building_type_screen_options(c.type, options);
        // Only the first n entries are options; the rest of the array is not part of the answer.
        EXPECT_EQ(std::vector<std::uint8_t>(options.begin(), options.begin() + n), c.offered) << int{c.type};
    }
    level_settings = kept;
}

struct TypeScreen : BuildingScreen {
    // Option i's place on the disc layout (two to a line, 48 x 20).
    static int option_x(int i) { return 8 + 56 * ((i - 1) % 2) + 4; }
    static int option_y(int i) { return 8 + 22 * ((i - 1) / 2) + 4; }
    void type_frame(int x, int y, std::uint16_t buttons) {
        pointer_hits.rel_x = static_cast<std::int16_t>(x);
        pointer_hits.rel_y = static_cast<std::int16_t>(y);
        control_table[0].buttons = buttons;
        building_type_screen_input();
    }
};

TEST_F(TypeScreen, AnOptionSetsTheTargetAndTheScreenCloses) {
    b->type = 0;  // grows into 1, 2, 3
    // The target differs from the option pressed later, so the change to 3 can be seen.
    snap().target_type = 1;
    PlayerControl& row = control_table[0];
    row.type_active = 1;
    building_type_screen_choice = building_type_none;
    building_type_screen_draw();
    EXPECT_EQ(building_type_screen_choice, 1);  // remembered from the snapshot
    // With no button down the option is only marked as hovered; the target stays as it was.
    type_frame(option_x(2), option_y(2), 0);
    EXPECT_EQ(building_type_screen_hover, 2);
    type_frame(option_x(3), option_y(3), 1);
    EXPECT_EQ(snap().target_type, 3);
    EXPECT_EQ(row.type_active, 0);
    EXPECT_EQ(row.type_guard, 1);
    EXPECT_EQ(building_type_screen_choice, building_type_none);
    // The guard holds until the buttons are up; the target chosen again leaves it.
    row.type_active = 1;
    // The guard is still set from the last closing, so this press is ignored. Without it, the
    // press that closed the screen could choose again as soon as the screen reopened.
    type_frame(option_x(1), option_y(1), 1);
    EXPECT_EQ(row.type_active, 1);
    type_frame(option_x(1), option_y(1), 0);
    type_frame(option_x(3), option_y(3), 1);
    EXPECT_EQ(snap().target_type, 3);
    EXPECT_EQ(row.type_active, 0);
    // Option 3 was pressed twice, yet only one sound 29 is active.
    EXPECT_EQ(playing(29), 1);
    // A click beside every option closes it too.
    row.type_active = 1;
    row.type_guard = 0;
    // The options end at x = 8 + 56 + 48 = 112, so 150 misses them all, and the target keeps its
    // value.
    type_frame(150, 120, 1);
    EXPECT_EQ(row.type_active, 0);
    EXPECT_EQ(snap().target_type, 3);
}

// ---- the invention screen

struct InventionScreen : BuildingScreen {
    std::array<InventionSlot, 7> slots{};
    void SetUp() override {
        BuildingScreen::SetUp();
        for (InventionSlot& s : slots) s = InventionSlot{};
        // State 0xFF ends the slot list, leaving six usable slots before it.
        slots[6].state = 0xFF;
        // The global list points into this fixture, so TearDown has to clear it before the fixture
        // is destroyed.
        invention_slot_lists[0] = slots.data();
        control_table[0].invscreen_active = 1;
        control_table[0].inv_assign_kind = invention_kind_none;
    }
    void TearDown() override {
        invention_slot_lists[0] = nullptr;
        BuildingScreen::TearDown();
    }
    // Lists the first n even kinds, so the listed kind at index k, counted from 0, is 2 * k. Flags
    // and count are set together because they have to agree.
    static void list(int n) {
        invention_listed[0] = {};
        for (int k = 0; k < n; ++k) invention_listed[0][static_cast<std::size_t>(2 * k)] = 1;
        invention_listed_count[0] = static_cast<std::uint8_t>(n);
        invention_list_offset[0] = 0;
    }
    void inv_frame(int x, int y, std::uint16_t buttons) {
        pointer_hits.rel_x = static_cast<std::int16_t>(x);
        pointer_hits.rel_y = static_cast<std::int16_t>(y);
        control_table[0].buttons = buttons;
        invention_screen_input();
    }
    static constexpr int down_x = 140, down_y = 52, up_x = 140, up_y = 12;
    // Five rows to a line, counted from 1. Row 9 is the fourth on the second line: x = 8 + 75 + 4
    // = 87, y = 8 + 20 + 4 = 32.
    static int row_x(int r) { return 8 + 25 * ((r - 1) % 5) + 4; }
    static int row_y(int r) { return 8 + 20 * ((r - 1) / 5) + 4; }
};

TEST_F(InventionScreen, OnePressScrollsFiveRowsAndHoldingScrollsNoFurther) {
    list(16);
    // Unlike the take-out button, a held arrow does not repeat: ten frames move the list by five
    // once.
    for (int f = 0; f < 10; ++f) inv_frame(down_x, down_y, 1);
    EXPECT_EQ(invention_list_offset[0], 5);
    EXPECT_EQ(control_table[0].invscreen_active, 1);
    EXPECT_EQ(invention_screen_row_kind(0, 1), 10);  // the sixth listed kind
    // Row 11 at offset 5 is index 15, kind 30, the last of the sixteen; row 12 is past the end and
    // gives no kind.
    EXPECT_EQ(invention_screen_row_kind(0, 11), 30);
    EXPECT_EQ(invention_screen_row_kind(0, 12), invention_kind_none);
    // The release ends the first press; without it the next frame would be ignored as held and
    // give no error sound.
    inv_frame(down_x, down_y, 0);
    sfx_stop_all();
    inv_frame(down_x, down_y, 1);  // 5 + 15 rows show all 16
    EXPECT_EQ(invention_list_offset[0], 5);
    EXPECT_EQ(playing(sound_error), 1);
    inv_frame(up_x, up_y, 0);
    inv_frame(up_x, up_y, 1);
    EXPECT_EQ(invention_list_offset[0], 0);
}

TEST_F(InventionScreen, ARowAssignsItsKindOnThisMachineOnlyAndCloses) {
    list(3);  // kinds 0, 2, 4
    const Invention kept = invention_defs[2];
    // Unlimited stock keeps the stock level from deciding whether the assignment succeeds.
    invention_defs[2].initial_stock = invention_stock_unlimited;
    // Taken before the press, so the hash would show any change the assignment made to the state
    // it covers.
    const std::uint64_t before = world_hash();
    inv_frame(row_x(2), row_y(2), 1);
    EXPECT_EQ(slots[0].state, 1);
    EXPECT_EQ(slots[0].kind, 2);
    EXPECT_EQ(b->invention, 2);
    EXPECT_EQ(invention_last_assigned[0], 2);
    EXPECT_EQ(control_table[0].invscreen_active, 0);
    // The other machines never see the assignment: the shared world is the same.
    EXPECT_EQ(world_hash(), before);
    invention_defs[2] = kept;
}

TEST_F(InventionScreen, ARefusedAssignmentKeepsTheScreenOpen) {
    list(3);
    msg_enabled[0] = 1;
    // All six slots are busy with kind 40, so kind 0 from row 1 finds neither a free slot nor one
    // of its own.
    for (int s = 0; s < 6; ++s) {
        slots[static_cast<std::size_t>(s)].state = 1;
        slots[static_cast<std::size_t>(s)].kind = 40;
        slots[static_cast<std::size_t>(s)].progress = 5;
    }
    inv_frame(row_x(1), row_y(1), 1);
    EXPECT_EQ(msg_text[0], 31);
    EXPECT_EQ(playing(sound_error), 1);
    EXPECT_EQ(control_table[0].invscreen_active, 1);
    // An empty row is no row: the click closes the screen.
    inv_frame(row_x(1), row_y(1), 0);
    // Three kinds are listed, so row 9 holds none and the press counts as a click beside the rows.
    inv_frame(row_x(9), row_y(9), 1);
    EXPECT_EQ(control_table[0].invscreen_active, 0);
    EXPECT_EQ(control_table[0].inv_assign_kind, invention_kind_none);
}

}  // namespace
