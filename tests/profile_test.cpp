// Players file and progress files: made when missing, read field by field,
// damaged files replaced with a message, writes that never leave a half file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "interface/front_map.h"
#include "interface/profile.h"
#include "interface/progress.h"
#include "interface/save_file.h"
#include "platform/data.h"
#include "platform/key.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Runs the profile and progress code on real files in a temporary folder and checks both the bytes
// on disk and the global tables. The fixture resets the shared level order, key queue and
// name-entry globals before each test. A typed name goes through start_entry, type and
// run_name_entry, in that order. Offsets in the checks count through 41-byte player rows and
// 45-byte progress rows.
class Profiles : public ::testing::Test {
protected:
    // Entry 0 is 255, so 40 at index 1 is the first level of this order, and that is why the tests
    // expect level 40 open in fresh progress files.
    void SetUp() override {
        std::snprintf(data_save_folder, sizeof data_save_folder, "%s", ".\\");
        saved_order_ = front_level_order;
        front_level_order.fill(front_entry_end);
        front_level_order[0] = 255;
        front_level_order[1] = 40;  // the first level of the order
        front_level_order[2] = 41;
        key_queue_clear();
        front_profile_index = -1;
        front_name_entry = 0;
        std::memset(front_name_buffer, 0, sizeof front_name_buffer);
        front_name_pos = 0;
    }
    void TearDown() override {
        front_level_order = saved_order_;
        key_queue_clear();
    }
    fs::path file(const char* name) const { return dir_.path() / name; }

    TempDir dir_;
    // Stays below dir_, whose path it needs; destruction runs in reverse, so this object goes
    // before the folder does.
    ScopedCwd cwd_{dir_.path()};
    std::array<std::uint8_t, front_level_order_size> saved_order_{};
};

// The closing 13 goes in even for an empty text, which is how the cancel case sends a bare Enter.
void type(const char* text) {
    for (const char* c = text; *c; ++c) key_queue_push(static_cast<unsigned char>(*c));
    key_queue_push(13);
}

// The selection screen opens the entry on a slot with an empty line.
void start_entry(int slot) {
    front_profile_index = slot;
    front_name_entry = 1;
    std::memset(front_name_buffer, 0, sizeof front_name_buffer);
    front_name_pos = 0;
}

// The limit of 40 calls lets an entry that never closes reach the checks instead of hanging the
// test.
void run_name_entry() {
    for (int i = 0; i < 40 && front_name_entry; ++i) profile_create();
}

// Row layout: state at 0, zeros at 1..16, 0xFF at 17..40, zeros at 41..44. A failed ASSERT returns
// from this helper alone, so the calling test goes on.
void check_default_progress(const std::vector<std::uint8_t>& f, int open_level) {
    ASSERT_EQ(f.size(), 9000u);
    for (int n = 0; n < 200; ++n) {
        const std::uint8_t* row = &f[static_cast<std::size_t>(n) * 45];
        const int want = n == open_level ? 40 : (n >= 120 && n <= 149 ? 20 : 10);
        ASSERT_EQ(row[0], want) << "level " << n;
        for (int i = 1; i < 17; ++i) ASSERT_EQ(row[i], 0) << "level " << n;
        for (int i = 17; i < 41; ++i) ASSERT_EQ(row[i], 0xFF) << "level " << n;
        for (int i = 41; i < 45; ++i) ASSERT_EQ(row[i], 0) << "level " << n;
    }
}

}  // namespace

TEST_F(Profiles, AnEmptyFolderGetsThePlayersFileAndSixProgressFiles) {
    profile_load_players();
    const std::vector<std::uint8_t> players = read_file(file("PLAYERS.PGL"));
    ASSERT_EQ(players.size(), 246u);
    for (int s = 0; s < 6; ++s) {
        const std::uint8_t* row = &players[static_cast<std::size_t>(s) * 41];
        for (int i = 0; i < 24; ++i) EXPECT_EQ(row[i], 0) << s;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(row + 24)), "GLI" + std::to_string(s));
        for (int i = 28; i < 40; ++i) EXPECT_EQ(row[i], 0) << s;
        EXPECT_EQ(row[40], 1);
        char name[16];
        std::snprintf(name, sizeof name, "GLI%d.PGL", s);
        check_default_progress(read_file(file(name)), 40);
    }
    EXPECT_FALSE(fs::exists(file("PLAYERS.PGL.tmp")));
}

TEST_F(Profiles, ARecordRoundTripsFieldByField) {
    PlayerProfile p{};
    std::snprintf(p.name.data(), p.name.size(), "Ann");
    p.reserved[7] = 9;
    std::snprintf(p.progress_name.data(), p.progress_name.size(), "GLI3");
    p.free_flag = 0;
    ByteWriter w;
    profile_write_row(w, p);
    ASSERT_EQ(w.size(), 41u);
    EXPECT_EQ(w.data()[23], 9);
    EXPECT_EQ(w.data()[24], 'G');
    ByteReader r(w.data().data(), w.size());
    PlayerProfile back{};
    profile_read_row(r, back);
    EXPECT_EQ(std::memcmp(&back.name, &p.name, 13), 0);
    EXPECT_EQ(back.reserved, p.reserved);
    EXPECT_EQ(back.progress_name, p.progress_name);

    LevelProgress row{};
    row.state = 40;
    row.extra_units[1][2] = 3;
    row.inventions[2][5] = 7;
    row.extra_class0[3] = 4;
    ByteWriter pw;
    progress_write_row(pw, row);
    ASSERT_EQ(pw.size(), 45u);
    // Two-dimensional fields are stored row by row: extra_units starts at 1 with 4 to a row, so
    // [1][2] is byte 7, and inventions starts at 17 with 6 to a row, so [2][5] is byte 34.
    EXPECT_EQ(pw.data()[1 + 1 * 4 + 2], 3);
    EXPECT_EQ(pw.data()[17 + 2 * 6 + 5], 7);
    EXPECT_EQ(pw.data()[41 + 3], 4);
}

TEST_F(Profiles, ANewNameMakesTheRowThePlayersAndAHiddenNameOpensEverything) {
    profile_load_players();
    start_entry(2);
    type("Ann");
    run_name_entry();
    EXPECT_EQ(front_name_entry, 0);
    EXPECT_STREQ(profile_current.name.data(), "Ann");
    EXPECT_STREQ(progress_file_name, "GLI2");
    const std::vector<std::uint8_t> players = read_file(file("PLAYERS.PGL"));
    EXPECT_STREQ(reinterpret_cast<const char*>(&players[2 * 41]), "Ann");
    EXPECT_EQ(players[2 * 41 + 40], 0);
    check_default_progress(read_file(file("GLI2.PGL")), 40);

    start_entry(4);
    // The hidden name is asked from the profile code, so the test keeps no copy. Levels 120..149
    // still get 20 with it, the others 30.
    type(profile_all_open_name());
    run_name_entry();
    const std::vector<std::uint8_t> all = read_file(file("GLI4.PGL"));
    ASSERT_EQ(all.size(), 9000u);
    for (int n = 0; n < 200; ++n) EXPECT_EQ(all[static_cast<std::size_t>(n) * 45], n >= 120 && n <= 149 ? 20 : 30);

    // An empty name cancels: nothing selected, nothing written.
    start_entry(5);
    type("");
    run_name_entry();
    EXPECT_EQ(front_profile_index, -1);
    EXPECT_EQ(read_file(file("PLAYERS.PGL"))[5 * 41 + 40], 1);

    profile_delete(2);
    const std::vector<std::uint8_t> after = read_file(file("PLAYERS.PGL"));
    EXPECT_EQ(after[2 * 41], 0);
    EXPECT_EQ(after[2 * 41 + 40], 1);
    EXPECT_TRUE(fs::exists(file("GLI2.PGL")));  // kept until the slot is used again
}

#if !POG_EDITION_SOLO

TEST_F(Profiles, TheNetworkFileIsMadeOnceAndKept) {
    progress_load_net();
    EXPECT_STREQ(progress_file_name, "glinet");
    std::vector<std::uint8_t> f = read_file(file("glinet.PGL"));
    ASSERT_EQ(f.size(), 9000u);
    for (int n = 0; n < 200; ++n) EXPECT_EQ(f[static_cast<std::size_t>(n) * 45], n >= 150 && n <= 179 ? 40 : 10);
    f[3 * 45] = 30;  // a later session's own change
    write_file(file("glinet.PGL"), f);
    progress_load_net();
    // Fresh network files give level 3 state 10, so 30 shows that the second load read the file
    // instead of making it anew.
    EXPECT_EQ(progress_table[3].state, 30);
    EXPECT_EQ(read_file(file("glinet.PGL")), f);
}

#endif

TEST_F(Profiles, DamagedFilesGetAMessageAndTheDefaults) {
    struct Case {
        const char* what;
        std::size_t offset;  // in the players file; SIZE_MAX: a wrong size
        std::uint8_t value;
    };
    // Offsets count from the start of the file: 41 + 40 is the flag of row 1, 41 + 27 the digit of
    // its GLI1, which becomes GLI5, and 24 the first letter of row 0's progress name.
    const Case cases[] = {
        {"unterminated name", 0, 'x'},          // made safe in place, not damaged
        {"free flag 2", 41 + 40, 2},
        {"progress name of another slot", 41 + 27, '5'},
        {"progress name with a path", 24, '.'},
        {"wrong size", SIZE_MAX, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With the file gone, the load writes fresh defaults, so damage from one case cannot reach
        // the next.
        fs::remove_all(file("PLAYERS.PGL"));
        profile_load_players();
        std::vector<std::uint8_t> f = read_file(file("PLAYERS.PGL"));
        // Bob in slot 1, marked taken, is the witness: he stays when the file is accepted, and his
        // flag returns to 1 when the whole table falls back to defaults.
        std::memcpy(&f[41], "Bob", 4);
        f[41 + 40] = 0;
        if (c.offset == SIZE_MAX)
            f.push_back(0);
        else if (c.offset == 0)
            std::memset(&f[0], 'x', 13);
        else
            f[c.offset] = c.value;
        write_file(file("PLAYERS.PGL"), f);
        testing::internal::CaptureStderr();
        profile_load_players();
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.offset == 0) {
            EXPECT_EQ(err, "");
            // Thirteen x leave no terminator; loading puts one in the last byte, so twelve remain.
            EXPECT_EQ(std::string(profile_table[0].name.data()), "xxxxxxxxxxxx");
            EXPECT_STREQ(profile_table[1].name.data(), "Bob");
        } else {
            EXPECT_NE(err.find("PLAYERS.PGL is damaged"), std::string::npos) << err;
            EXPECT_EQ(profile_table[1].free_flag, 1);
            EXPECT_EQ(read_file(file("PLAYERS.PGL")).size(), 246u);
        }
    }
}

TEST_F(Profiles, DamagedProgressFilesGetAMessageAndTheDefaults) {
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t offset;
        std::uint8_t value;
    };
    // The size cases write 10 at offset 0, a state the defaults use too, so the size alone is
    // wrong.
    const Case cases[] = {
        {"short file", 8999, 0, 10},
        {"long file", 9001, 0, 10},
        {"unknown state", 9000, 5 * 45, 11},
        {"unknown invention", 9000, 5 * 45 + 17, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> f(c.size, 0);
        // Fills whole rows: 8999 bytes hold 199, and the last 44 bytes stay zero.
        for (std::size_t n = 0; n + 45 <= c.size; n += 45) {
            f[n] = 30;
            std::memset(&f[n + 17], 0xFF, 24);
        }
        f[c.offset] = c.value;
        write_file(file("GLI1.PGL"), f);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(progress_load("GLI1"));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("GLI1.PGL is damaged"), std::string::npos) << err;
        check_default_progress(read_file(file("GLI1.PGL")), 40);
        EXPECT_EQ(progress_table[40].state, 40);
    }
    // An invention kind below 51 and a good file load as they are.
    std::vector<std::uint8_t> good = progress_serialize(progress_table);
    // 50 is the highest kind below 51, which is refused above; byte 17 of row 7 is
    // inventions[0][0].
    good[7 * 45 + 17] = 50;
    write_file(file("GLI1.PGL"), good);
    EXPECT_TRUE(progress_load("GLI1"));
    EXPECT_EQ(progress_table[7].inventions[0][0], 50);
}

TEST_F(Profiles, NoOrderedLevelLeavesEverythingButTheExtrasLocked) {
    front_level_order.fill(255);
    // Levels run from 0 to 199, so 200 lies just past the end and names none, as 255 does.
    front_level_order[3] = 200;
    progress_create_default("GLI0");
    for (int n = 0; n < 200; ++n)
        EXPECT_EQ(progress_table[static_cast<std::size_t>(n)].state, n >= 120 && n <= 149 ? 20 : 10);
}

TEST_F(Profiles, AWriteCutShortLeavesTheOldFile) {
    profile_load_players();
    const std::vector<std::uint8_t> before = read_file(file("PLAYERS.PGL"));
    // The block runs in a child process, so its hook and changed table do not reach this one. The
    // hook ends the child once the temporary file is written but before the rename; _Exit runs no
    // destructors, so the child does not clean up the folder the parent still reads.
    EXPECT_EXIT(
        {
            save_file_before_rename = [] { std::_Exit(3); };
            std::snprintf(profile_table[0].name.data(), 13, "Cut");
            profile_table[0].free_flag = 0;
            profile_save_players();
        },
        testing::ExitedWithCode(3), "");
    EXPECT_EQ(read_file(file("PLAYERS.PGL")), before);
    EXPECT_EQ(read_file(file("PLAYERS.PGL.tmp")).size(), 246u);  // the new text never replaced it
    profile_load_players();                                      // and a later start reads the old one
    EXPECT_EQ(profile_table[0].free_flag, 1);
}
