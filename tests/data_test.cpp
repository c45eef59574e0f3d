/*
 * Runs the data file layer against real files in temporary folders: finding the data root,
 * choosing a folder by name, loading into pool blocks or caller buffers, and saving. Tests that
 * touch files first enter a folder holding pogglets.pgl, then call data_locate, and need a pool
 * before loading into blocks. Paths that end the process run in a child through EXPECT_EXIT, so
 * what they change does not reach later tests.
 */
#include "platform/data.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/host_script.h"
#include "platform/pool.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"

namespace fs = std::filesystem;

namespace {

// A data root in a temporary folder with the marker file, and the current
// folder holding the data-path file that names it.
struct DataRoot {
    // Declared first because root and play are built from it. The constructor does not change the
    // current folder, so each test must enter play with ScopedCwd before data_locate.
    TempDir dir;
    fs::path root = dir.path() / "disc";
    fs::path play = dir.path() / "play";
    DataRoot() {
        write_file(root / "PGLS" / "INVDET.PGL", std::vector<std::uint8_t>(16, 0));
        fs::create_directories(root / "LVL");
        write_text(play / "pogglets.pgl", disc_windows_root(root));
    }
};

}  // namespace

TEST(Data, FolderIsChosenByTheNamesStart) {
    std::strcpy(data_main_folder, "M\\");
    std::strcpy(data_level_folder, "L\\");
    struct Case {
        const char* name;
        const char* folder;
    };
    // The prefix must be wholly upper or wholly lower case: "Level012" goes to the main folder. It
    // must also be complete, so "LEVE" does not count, while "lsdx" shows that no digits need
    // follow.
    const Case cases[] = {{"LEVEL012", data_level_folder}, {"level012", data_level_folder},
                          {"LSD012", data_level_folder},   {"lsdx", data_level_folder},
                          {"MAP3", data_level_folder},     {"Level012", data_main_folder},
                          {"Map3", data_main_folder},      {"LOADPAL", data_main_folder},
                          {"LEVE", data_main_folder}};
    for (const Case& c : cases) EXPECT_EQ(data_folder_for(c.name), c.folder) << c.name;
}

TEST(Data, NamesFromDataMustBePlain) {
    // The limit is 11 characters: "ABCDEFGHIJK" passes and the 12-letter name below fails.
    for (const char* ok : {"A", "LOADPAL", "LEV1GFXI", "ABCDEFGHIJK", "lev_1"}) EXPECT_TRUE(data_name_valid(ok)) << ok;
    for (const char* bad : {"", "ABCDEFGHIJKL", "..", "..\\X", "A/B", "A.B", "A B", "\xC4X"})
        EXPECT_FALSE(data_name_valid(bad)) << bad;
}

TEST(Data, LocateFindsBothFoldersOfTheWrittenDisc) {
    TempDir dir;
    disc_write_all(dir.path());
    // The data-path file is looked up in the current folder, so this must come before data_locate.
    ScopedCwd cwd(dir.path() / "play");
    data_locate();
    const std::string root = disc_windows_root(dir.path() / "disc");
    EXPECT_EQ(std::string(data_main_folder), root + "\\PGLS\\");
    EXPECT_EQ(std::string(data_level_folder), root + "\\LVL\\");
    EXPECT_EQ(std::string(data_save_folder), ".\\");
    EXPECT_TRUE(data_file_exists("INVDET"));
}

TEST(DataDeathTest, MissingMarkerWaitsAndCancelExitsWithOne) {
    DataRoot d;
    fs::remove(d.root / "PGLS" / "INVDET.PGL");
    ScopedCwd cwd(d.play);
    // Retry looks again, finds the marker still missing and asks a second time; cancel then exits
    // with 1. Fatal errors exit with 0, which is how the two endings are told apart.
    EXPECT_EXIT(
        {
            host_script_load_text("box retry\nbox cancel\n");
            data_locate();
        },
        testing::ExitedWithCode(1), no_fatal_error());
}

TEST(Data, NoBoxIsShownWhenTheMarkerIsThere) {
    DataRoot d;
    ScopedCwd cwd(d.play);
    // A box would take this cancel and end the process, as in the test above.
    host_script_load_text("box cancel\n");
    data_locate();
    EXPECT_NE(host_script_peek("box"), nullptr);  // the answer was not used
    host_script_load_text("");
}

TEST(DataDeathTest, RootTooLongForTheFolderBuffersIsFatal) {
    TempDir dir;
    // The root alone is 243 characters, before any subfolder is appended. No marker exists here
    // either, so the length check has to come before the search for it.
    write_text(dir.path() / "pogglets.pgl", "Z:\\" + std::string(240, 'a'));
    ScopedCwd cwd(dir.path());
    EXPECT_EXIT(data_locate(), testing::ExitedWithCode(0), "data path in pogglets.pgl is too long");
}

TEST(DataDeathTest, MissingDataPathFileIsFatal) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    EXPECT_EXIT(data_locate(), testing::ExitedWithCode(0), "Could not open file: pogglets.pgl");
}

TEST(Data, LoadFileWholeAndPadded) {
    DataRoot d;
    ScopedCwd cwd(d.play);
    data_locate();
    ScopedPool pool;
    write_file(d.root / "PGLS" / "SMALL.PGL", {1, 2, 3, 4, 5});
    write_file(d.root / "LVL" / "LSD001.PGL", {9, 8});
    std::uint32_t size = 0;
    std::uint8_t* whole = data_load_file("SMALL", &size, 0);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(whole[4], 5);
    // The last argument is a minimum block size: the rest is zero-filled, but size still reports
    // the file's 5 bytes, not 64.
    std::uint8_t* padded = data_load_file("SMALL", &size, 64);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(padded[4], 5);
    for (int i = 5; i < 64; ++i) EXPECT_EQ(padded[i], 0);
    std::uint8_t* level = data_load_file("LSD001", &size, 0);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(level[0], 9);
    std::uint8_t buf[8] = {};
    data_load_file_into("SMALL", &size, buf, sizeof buf);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(buf[2], 3);
    pool_free(&whole);
    pool_free(&padded);
    pool_free(&level);
    // The caller owns each loaded block. A count of zero also shows that loading into buf left no
    // block behind.
    EXPECT_EQ(pool_blocks_in_use(), 0u);
}

TEST(Data, EmptyFileLoadsAsAnEmptyBlock) {
    DataRoot d;
    ScopedCwd cwd(d.play);
    data_locate();
    ScopedPool pool;
    write_file(d.root / "PGLS" / "EMPTY.PGL", {});
    // A live neighbour: the empty file must get a block of its own, and freeing that block must
    // leave this one in use.
    std::uint8_t* keep = pool_alloc(1, 32);
    std::uint32_t size = 77;
    std::uint8_t* e = data_load_file("EMPTY", &size, 0);
    EXPECT_EQ(size, 0u);
    EXPECT_NE(e, keep);
    pool_free(&e);
    EXPECT_EQ(pool_blocks_in_use(), 1u);
}

TEST(DataDeathTest, FileLargerThanItsBufferIsFatal) {
    DataRoot d;
    ScopedCwd cwd(d.play);
    // The pool is set up inside the statement because the child exits there, with no scope left to
    // release it.
    EXPECT_EXIT(
        {
            data_locate();
            pool_init(1 << 16, 16);
            write_file(d.root / "PGLS" / "BIG.PGL", std::vector<std::uint8_t>(100, 1));
            std::uint8_t buf[64];
            std::uint32_t size = 0;
            data_load_file_into("BIG", &size, buf, sizeof buf);
        },
        testing::ExitedWithCode(0), "BIG.PGL is larger than its buffer \\(100 > 64 bytes\\)");
}

TEST(DataDeathTest, MissingDataFileIsFatalWithItsPath) {
    DataRoot d;
    ScopedCwd cwd(d.play);
    // The dots in the pattern match any character, so either path separator is accepted.
    EXPECT_EXIT(
        {
            data_locate();
            pool_init(1 << 16, 16);
            std::uint32_t size = 0;
            data_load_file("NOSUCH", &size, 0);
        },
        testing::ExitedWithCode(0), "Could not find data file: .*PGLS.NOSUCH.PGL");
}

TEST(DataDeathTest, NameThatIsNotPlainIsFatal) {
    DataRoot d;
    ScopedCwd cwd(d.play);
    // The message shows the name is refused as such, not reported as a file that could not be
    // found.
    EXPECT_EXIT(
        {
            data_locate();
            pool_init(1 << 16, 16);
            std::uint32_t size = 0;
            data_load_file("..\\..\\X", &size, 0);
        },
        testing::ExitedWithCode(0), "Bad data file name");
}

TEST(Data, WriteFileGoesToTheSaveFolder) {
    DataRoot d;
    ScopedCwd cwd(d.play);
    data_locate();
    const std::uint8_t bytes[3] = {7, 8, 9};
    // The save folder is relative, so the file lands in play, the current folder, and not under
    // the data root. The name is given without its .PGL ending, and the result is the number of
    // bytes written.
    EXPECT_EQ(data_write_file("GLI1", bytes, 3), 3u);
    EXPECT_EQ(read_file(d.play / "GLI1.PGL"), (std::vector<std::uint8_t>{7, 8, 9}));
}
