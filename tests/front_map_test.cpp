// The level map: button hit tests, the press rules, and the walk through the
// level order (skipped entries, reachable extra levels, empty worlds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "interface/control.h"
#include "interface/front.h"
#include "interface/front_map.h"
#include "interface/profile.h"
#include "interface/progress.h"
#include "world/level.h"
#include "support/test_support.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace {

// Gives the map tests a small known level order in place of the game's. SetUp saves the shared
// order and progress tables, locks the whole progress table and then opens level 40. Each test
// places the selection with at() or lets the front end choose it, calls the map functions, and
// reads the result back from the shared world, slot and level number.
class FrontMap : public ::testing::Test {
protected:
    void SetUp() override {
        saved_order_ = front_level_order;
        saved_progress_ = progress_table;
        control_local_player = 0;
        control_table[0].buttons = 0;
        front_held = 0;
        front_profile_index = -1;
        for (auto& row : progress_table) row.state = progress_locked;
        // Filling with the end mark first is what leaves worlds 1 and 4 empty and closes each list
        // below after its last entry.
        front_level_order.fill(front_entry_end);
        // World 0: 40, a gap, 41, end. World 1 is empty. World 2: 50, an extra
        // level, 51, an extra level, 52, end.
        set_world(0, {40, 255, 41});
        set_world(2, {50, 120, 51, 122, 52});
        set_world(3, {60});
        progress_table[40].state = progress_open;
    }
    // World, slot and level number are not put back, so a test that depends on them has to set
    // them itself.
    void TearDown() override {
        front_level_order = saved_order_;
        progress_table = saved_progress_;
        control_table[0].buttons = 0;
        front_held = 0;
    }
    // Writes from slot 0 of world w, whose entries begin at w * 25: world 2's five entries land at
    // indexes 50 to 54. Slots past the list keep what they held, so an empty list changes nothing,
    // and more than 25 entries would run into the next world.
    static void set_world(int w, std::initializer_list<int> entries) {
        int s = 0;
        for (int e : entries) front_level_order[static_cast<std::size_t>(w * 25 + s++)] = static_cast<std::uint8_t>(e);
    }
    // Sets the selection without checking it, so a test can stand on a gap, an end mark or a slot
    // past 24.
    static void at(int w, int s) {
        front_world = w;
        front_slot = s;
    }

    std::array<std::uint8_t, front_level_order_size> saved_order_{};
    std::array<LevelProgress, progress_levels> saved_progress_{};
};

}  // namespace

TEST_F(FrontMap, HitsAreStrictlyInsideAndTheLastButtonWins) {
    // Buttons 0 and 1 overlap between 20 and 30. The last two before the end mark cover 0 to 100,
    // so they would win every point inside if a hidden button or one without the clickable flag
    // counted.
    Button list[] = {
        {0, 10, 10, 0, 0, 0, 0, 0, 0, 10, 10, 20, 20, button_clickable},
        {0, 20, 20, 0, 0, 0, 0, 0, 0, 20, 20, 20, 20, button_clickable | button_lit},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100, button_hidden | button_clickable},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100, button_masked},  // not clickable
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, button_list_end},
    };
    struct Case {
        int x, y, want;
    };
    // Button 0 spans 10 to 30 and button 1 spans 20 to 40, with the edges outside. At (20, 25) the
    // point is on button 1's edge, so button 0 is hit; at (25, 25) both match and the later one
    // wins. 0xFF means no button.
    const Case cases[] = {{10, 15, 0xFF}, {11, 15, 0}, {29, 29, 1}, {25, 25, 1}, {30, 15, 0xFF},
                          {15, 30, 0xFF}, {20, 25, 0}, {39, 39, 1}, {40, 39, 0xFF}, {60, 60, 0xFF}};
    for (const Case& c : cases) {
        front_pointer_x = static_cast<std::int16_t>(c.x);
        front_pointer_y = static_cast<std::int16_t>(c.y);
        EXPECT_EQ(front_buttons_hit(list), c.want) << c.x << "," << c.y;
    }
    // Button 1 went in lit; passes with no mouse button down take the flag off.
    EXPECT_EQ(list[1].flags & button_lit, 0);

    // While held, the point where the press began counts.
    control_table[0].buttons = 1;
    // The first pass with the button down fixes the press point at (25, 25), so moving to (60, 60)
    // still gives button 1. front_held counts these passes, hence 2.
    front_pointer_x = front_pointer_y = 25;
    EXPECT_EQ(front_buttons_hit(list), 1);
    front_pointer_x = front_pointer_y = 60;
    EXPECT_EQ(front_buttons_hit(list), 1);
    EXPECT_EQ(front_held, 2);
    control_table[0].buttons = 3;  // both buttons: not a left press
    EXPECT_EQ(front_buttons_hit(list), 0xFF);
    EXPECT_EQ(front_held, 0);
}

TEST_F(FrontMap, HoldingNextLevelStepsAtThePressThenAfterTwentyFrames) {
    // Nine levels in a row leave room for the six steps, so the walk never reaches the end of the
    // world.
    set_world(0, {40, 41, 42, 43, 44, 45, 46, 47, 48});
    at(0, 0);
    control_table[0].buttons = 1;
    front_pointer_x = 460;  // the next-level arrow
    front_pointer_y = 248;
    std::vector<int> stepped;
    // Each turn stands for one frame. The hit test has to run first, because it advances
    // front_held, which front_level_press reads to decide whether to step.
    for (int frame = 1; frame <= 25; ++frame) {
        const int k = front_buttons_hit(front_level_buttons);
        ASSERT_EQ(k, 6);
        if (front_level_press(k) == FrontPress::stepped) stepped.push_back(frame);
        EXPECT_NE(front_level_buttons[6].flags & button_lit, 0);
    }
    // One step at the press, none in frames 2 to 20, then one in each of frames 21 to 25: six
    // steps, from slot 0 to slot 6.
    EXPECT_EQ(stepped, (std::vector<int>{1, 21, 22, 23, 24, 25}));
    EXPECT_EQ(front_slot, 6);
    // The button list is shared, so one more pass with the mouse button up takes the lit flag off
    // the arrow.
    control_table[0].buttons = 0;
    front_buttons_hit(front_level_buttons);
}

TEST_F(FrontMap, NextAndPreviousLevelWalkTheOrder) {
    struct Case {
        const char* what;
        int world, slot;
        bool next;
        int completed;  // a level made completed first, or -1
        int moved, want_world, want_slot;
    };
    // The order here is 40, gap, 41 in world 0, nothing in world 1, and 50, 120, 51, 122, 52 in
    // world 2. From world 2 slot 0, level 120 is passed over for slot 2 while 50 is locked, but is
    // taken at slot 1 once 50 is completed. A refused move returns 0 and leaves the selection
    // where it was.
    const Case cases[] = {
        {"a gap is skipped", 0, 0, true, -1, 1, 0, 2},
        {"an empty world cannot be entered", 0, 2, true, -1, 0, 0, 2},
        {"an unreachable extra level is skipped", 2, 0, true, -1, 1, 2, 2},
        {"an extra level after completed levels is reached", 2, 0, true, 50, 1, 2, 1},
        {"the end of a world goes to the next", 2, 4, true, -1, 1, 3, 0},
        {"back over an empty world to the last level", 2, 0, false, -1, 1, 0, 2},
        {"back over a gap", 0, 2, false, -1, 1, 0, 0},
        {"the first slot of all stays", 0, 0, false, -1, 0, 0, 0},
        {"back from slot 24", 3, 24, false, -1, 1, 3, 0},
        {"the last world has no next", 4, 24, true, -1, 0, 4, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Locks everything again so that the level completed for one case cannot make an extra
        // level reachable in the next.
        for (auto& row : progress_table) row.state = progress_locked;
        if (c.completed >= 0) progress_table[static_cast<std::size_t>(c.completed)].state = progress_completed;
        at(c.world, c.slot);
        EXPECT_EQ(c.next ? front_level_next() : front_level_prev(), c.moved);
        EXPECT_EQ(front_world, c.want_world);
        EXPECT_EQ(front_slot, c.want_slot);
    }
    at(0, 0);
    EXPECT_EQ(front_world_next(), 0);  // world 1 starts with 200
    // Going back a world selects slot 0 instead of keeping slot 3.
    at(2, 3);
    EXPECT_EQ(front_world_prev(), 1);
    EXPECT_EQ(front_slot, 0);
}

TEST_F(FrontMap, FirstPlayableAndCommitNeverTakeAnEntryThatIsNoLevel) {
    front_level_first_playable();
    EXPECT_EQ(front_world, 0);
    EXPECT_EQ(front_slot, 0);

    // An open extra level counts when the level after it is open; the entry
    // after the last world's slot 24 is nothing.
    progress_table[40].state = progress_locked;
    set_world(4, {});
    // Index 124 is the last entry of the order. Extra level 125 there has no level after it, so it
    // does not count even though it is open.
    front_level_order[4 * 25 + 24] = 125;
    progress_table[125].state = progress_extra_open;
    front_level_first_playable();
    EXPECT_EQ(front_world, 0);
    EXPECT_EQ(front_slot, 0);
    // Level 120 is at world 2 slot 1, just before 51 at slot 2. With both open the search stops at
    // 120, the earlier of the two.
    progress_table[120].state = progress_extra_open;
    progress_table[51].state = progress_open;
    front_level_first_playable();
    EXPECT_EQ(front_world, 2);
    EXPECT_EQ(front_slot, 1);

    // A locked choice plays the first open level of the order.
    at(0, 0);
    // Level 40 is locked by now. The replacement is 51, although the open extra level 120 comes
    // earlier in the order.
    front_level_commit();
    EXPECT_EQ(level_number, 51);
    // Nothing open, on a gap: the first level of the order, never 255.
    progress_table[51].state = progress_locked;
    at(0, 1);
    front_level_commit();
    EXPECT_EQ(level_number, 40);
    // With nothing but gaps there is no level to fall back on, so level_number has to keep its 3.
    front_level_order.fill(255);
    level_number = 3;
    at(0, 24);
    front_level_commit();
    EXPECT_EQ(level_number, 3);
    // A hidden level is played as it is.
    at(1, 102);
    // Slot 102 is the level number itself. Looked up as an entry it would be index 1 * 25 + 102 =
    // 127, past the 125 entries of the order.
    front_level_commit();
    EXPECT_EQ(level_number, 102);
}

TEST_F(FrontMap, PlayOnALockedLevelIsRefusedAndHiddenNamesPickTheirLevel) {
    at(0, 2);  // level 41, locked
    // A hold count of 1 stands for the first frame of a press. With 5, further down, the same
    // button on the open level gives none, so holding it does not start play again.
    front_held = 1;
    EXPECT_EQ(front_level_press(8), FrontPress::refused);
    at(0, 1);  // a gap
    EXPECT_EQ(front_level_press(2), FrontPress::refused);
    at(0, 0);
    EXPECT_EQ(front_level_press(8), FrontPress::play);
    front_held = 5;
    EXPECT_EQ(front_level_press(8), FrontPress::none);
    front_held = 1;
    EXPECT_EQ(front_level_press(7), FrontPress::quit);
    EXPECT_EQ(front_state, 6);

    // No profile selected (network play): nothing is compared.
    front_profile_index = -1;
    front_apply_hidden_name();
    EXPECT_EQ(front_slot, 0);
    // The profile table is not part of the fixture's saved state, so this test copies it and puts
    // it back at the end.
    const auto saved = profile_table;
    profile_table[3] = profile_default_row(3);
    std::snprintf(profile_table[3].name.data(), 13, "Lorvish");
    // A cleared free flag marks the row as in use.
    profile_table[3].free_flag = 0;
    front_profile_index = 3;
    front_apply_hidden_name();
    EXPECT_EQ(front_slot, 102);
    EXPECT_EQ(front_world, 1);
    // Level 102 is still locked in the progress table, yet it is played: hidden levels skip the
    // check that replaces a locked choice.
    front_level_commit();
    EXPECT_EQ(level_number, 102);
    EXPECT_EQ(front_hidden_slot("lorvish"), -1);  // exact spelling only
    EXPECT_EQ(front_hidden_slot("QOTUMIVEXA"), 100);
    EXPECT_EQ(front_hidden_slot("UpKilt"), 104);
    profile_table = saved;
    front_profile_index = -1;
}

TEST_F(FrontMap, ALevelOrderKeepsOnlyLevelsEndsAndGaps) {
    // 125 bytes is five worlds of 25 slots. Values below 200 are levels and 200 ends a world; 201
    // and 254 are neither, so they are read as gaps (255).
    std::vector<std::uint8_t> bytes(125, 200);
    bytes[0] = 7;
    bytes[1] = 201;
    bytes[2] = 254;
    bytes[3] = 255;
    ASSERT_TRUE(front_level_order_read(bytes));
    EXPECT_EQ(front_level_order[0], 7);
    EXPECT_EQ(front_level_order[1], 255);
    EXPECT_EQ(front_level_order[2], 255);
    EXPECT_EQ(front_level_order[3], 255);
    EXPECT_EQ(front_level_order[4], 200);
    // One byte too many makes the read fail, and the order read before stays in place.
    bytes.push_back(0);
    EXPECT_FALSE(front_level_order_read(bytes));
    EXPECT_EQ(front_level_order[0], 7);
}

TEST(FrontDisc, TheNetworkLevelOrderNamesTheOpenNetworkLevels) {
    const std::vector<std::uint8_t> bytes =
        read_file(std::filesystem::path(POG_TEST_DATA_DIR) / "disc" / "PGLS" / "WNETCONV.PGL");
    const auto saved = front_level_order;
    ASSERT_TRUE(front_level_order_read(bytes));
    std::vector<int> seen;
    bool gap = false, extra = false;
    for (int w = 0; w < front_worlds; ++w) {
        // An end mark in slot 24 closes each world, and a first entry other than 200 means no
        // world is empty.
        EXPECT_EQ(front_entry(w, 24), 200);
        EXPECT_NE(front_entry(w, 0), 200);
        for (int s = 0; s < 25; ++s) {
            const int e = front_entry(w, s);
            gap |= e == 255;
            extra |= e >= 120 && e <= 129;
            if (e >= 150 && e <= 179) seen.push_back(e);
            // Files are numbered one above the entry, so entry 150 needs LEVEL151.PGL.
            if (e < 200) {
                char name[32];
                std::snprintf(name, sizeof name, "LEVEL%03d.PGL", e + 1);
                EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(POG_TEST_DATA_DIR) / "disc" / "LVL" / name))
                    << name;
            }
        }
    }
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_TRUE(gap);
    EXPECT_TRUE(extra);
    front_level_order = saved;
}

TEST(FrontDisc, TheSinglePlayerOrdersNameLevelsOnTheDiscAndStartAlike) {
    const auto disc = std::filesystem::path(POG_TEST_DATA_DIR) / "disc";
    const auto saved = front_level_order;
    // Single-player levels need two files each: entry 0 asks for LEVEL001.PGL and LSD001.PGL.
    auto level_files = [&](int e) {
        for (const char* f : {"LEVEL%03d.PGL", "LSD%03d.PGL"}) {
            char name[32];
            std::snprintf(name, sizeof name, f, e + 1);
            EXPECT_TRUE(std::filesystem::exists(disc / "LVL" / name)) << name;
        }
    };
    std::array<std::array<std::uint8_t, front_level_order_size>, 2> orders{};
    for (int x = 0; x < 2; ++x) {
        ASSERT_TRUE(front_level_order_read(read_file(disc / "PGLS" / (x ? "EXTCONV.PGL" : "WINCONV.PGL"))));
        // Keeps a copy of each order, 0 for WINCONV and 1 for EXTCONV, because the next read
        // overwrites the shared one.
        orders[static_cast<std::size_t>(x)] = front_level_order;
        bool extra = false;
        for (int w = 0; w < front_worlds; ++w) {
            EXPECT_EQ(front_entry(w, 24), 200);
            EXPECT_NE(front_entry(w, 0), 200);
            for (int s = 0; s < 25; ++s) {
                const int e = front_entry(w, s);
                extra |= e >= 120 && e <= 129;
                if (e < 200) level_files(e);
            }
        }
        EXPECT_TRUE(extra);
    }
    // A new player's first level is the same in both orders; the extended
    // one adds levels to the world of graphics set 1 (world 0) alone.
    EXPECT_EQ(orders[0][0], orders[1][0]);
    // A different number of end marks in the first 25 entries means that world 0 fills a different
    // number of slots.
    EXPECT_NE(std::count(orders[1].begin(), orders[1].begin() + 25, 200),
              std::count(orders[0].begin(), orders[0].begin() + 25, 200));
    EXPECT_TRUE(std::equal(orders[0].begin() + 25, orders[0].end(), orders[1].begin() + 25));
    // The hidden levels some player names lead to.
    for (int e = 100; e < 105; ++e) level_files(e);
    front_level_order = saved;
}

TEST(FrontDisc, ThePicturesHaveTheirSizesAndTheWorldsTintTheirGlobes) {
    const auto pgls = std::filesystem::path(POG_TEST_DATA_DIR) / "disc" / "PGLS";
    // file_size throws when the file is missing, so an absent picture also fails the test.
    auto size_of = [&](const std::string& name) { return std::filesystem::file_size(pgls / (name + ".PGL")); };
    for (int set = 1; set <= 5; ++set) {
        const std::string n = std::to_string(set);
        for (const char* end : {"WIN", "LOS"}) {
            EXPECT_EQ(size_of("LEV" + n + end), 640u * 480) << set << end;
            EXPECT_EQ(size_of("LEV" + n + end + "P"), 768u) << set << end;
        }
        EXPECT_EQ(size_of("LV" + n + "FENDP"), 768u);
        // A strip 144 wide and 3456 high holds 24 square pictures, for slots 0 to 23.
        EXPECT_EQ(size_of("LV" + n + "NETMP"), 144u * 3456);
        EXPECT_EQ(size_of("LV" + n + "MINIS"), 144u * 3456);
        // Every globe pixel is transparent or one of the world's own colours,
        // so each world's palette gives its globe its look.
        const auto globe = read_file(pgls / ("LV" + n + "GLOBS.PGL"));
        ASSERT_EQ(globe.size(), 96u * 3456);
        std::size_t drawn = 0;
        for (const std::uint8_t c : globe) {
            // Colour 0 is the transparent one, so it is left out of both the range check and the
            // count of drawn pixels.
            if (c == 0) continue;
            ++drawn;
            ASSERT_GE(c, 160) << set;
            ASSERT_LE(c, 245) << set;
        }
        EXPECT_GT(drawn, globe.size() / 2);
    }
    for (const auto& [name, size] : std::initializer_list<std::pair<const char*, std::uintmax_t>>{
             {"FRNTPAGE", 640u * 1208}, {"FRNTPOGG", 128u * 1536}, {"FRNTFONT", 640u * 160}, {"WINLOSFT", 640u * 160},
             {"BACKFONT", 640u * 160}, {"BACKEND", 640u * 544}, {"BACKENDP", 768}, {"FENDP", 768}})
        EXPECT_EQ(size_of(name), size) << name;
    // The pointer's two pictures on the page: drawn masked, so each has both
    // transparent and drawn pixels.
    const auto page = read_file(pgls / "FRNTPAGE.PGL");
    // The two 36 by 36 pictures lie one above the other at x 288, with 1296 pixels each. Any
    // colour but 0 counts as drawn.
    for (const int y0 : {960, 996}) {
        int clear = 0, drawn = 0;
        for (int y = y0; y < y0 + 36; ++y)
            for (int x = 288; x < 324; ++x) (page[static_cast<std::size_t>(y * 640 + x)] ? drawn : clear) += 1;
        EXPECT_GT(clear, 200) << y0;
        EXPECT_GT(drawn, 100) << y0;
    }
}
