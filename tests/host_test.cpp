/*
 * Checks the host services below the game: drive-letter paths mapped to real files, message boxes
 * answered by a script, the virtual clock, and the fatal exit with its error file. Much of this
 * rests on state of the whole process, such as environment variables, the current folder, the
 * loaded script and the clock. The tests therefore set what they need first, and undo drive
 * variables at their end.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/host_box.h"
#include "host/host_clock.h"
#include "host/host_file.h"
#include "host/host_script.h"
#include "platform/win.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

TEST(HostFile, DrivesTranslateThroughTheTable) {
    TempDir dir;
    write_text(dir.path() / "Data" / "Pgls" / "LoadPal.PGL", "x");
    setenv("POGGLETS_DRIVE_D", dir.path().c_str(), 1);
    const std::string want = (dir.path() / "Data" / "Pgls" / "LoadPal.PGL").string();
    // Backslashes or slashes, any letter case: the existing file is found.
    EXPECT_EQ(host_path("D:\\DATA\\PGLS\\LOADPAL.PGL"), want);
    EXPECT_EQ(host_path("d:/data/pgls/loadpal.pgl"), want);
    // Drive Z stands for the root of the host's file system, so an absolute host path can follow
    // it.
    EXPECT_EQ(host_path("Z:" + dir.path().string() + "\\data\\PGLS\\loadpal.pgl"), want);
    // A name that does not exist keeps its own spelling from there on.
    EXPECT_EQ(host_path("D:\\DATA\\NEW\\File.Pgl"), (dir.path() / "Data" / "NEW" / "File.Pgl").string());
    EXPECT_EQ(host_path("Q:\\X"), "");  // no such drive
    EXPECT_EQ(host_file_size("D:\\data\\pgls\\loadpal.pgl"), 1);
    EXPECT_EQ(host_file_size("D:\\data\\pgls\\missing.pgl"), -1);
    EXPECT_EQ(host_file_size("D:\\data"), -1);  // a folder is not a file
    unsetenv("POGGLETS_DRIVE_D");
}

TEST(HostFile, ExactSpellingWinsOverACaseMatch) {
    TempDir dir;
    // Needs a file system that tells letter case apart; otherwise the second write would replace
    // the first file.
    write_text(dir.path() / "abc", "1");
    write_text(dir.path() / "ABC", "22");
    const std::string z = "Z:" + dir.path().string();
    EXPECT_EQ(host_file_size(z + "\\ABC"), 2);
    EXPECT_EQ(host_file_size(z + "\\abc"), 1);
    // Capitals sort before small letters, so ABC with its 2 bytes comes first.
    EXPECT_EQ(host_file_size(z + "\\Abc"), 2);  // the first in sorted order
}

TEST(HostFile, RelativeNamesAndTheCDrive) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    write_text(dir.path() / "WINPG.CFG", "abc");
    EXPECT_EQ(host_file_size(".\\winpg.cfg"), 3);
    EXPECT_EQ(host_file_size("winpg.cfg"), 3);
    setenv("POGGLETS_DRIVE_C", (dir.path() / "c").c_str(), 1);
    fs::create_directories(dir.path() / "c" / "GAMES");
    // Only GAMES exists, so it takes the spelling on disk, while x stays as given.
    EXPECT_EQ(host_path("C:\\games\\x"), (dir.path() / "c" / "GAMES" / "x").string());
    unsetenv("POGGLETS_DRIVE_C");
}

TEST(HostBox, HeadlessAnswersFromTheScriptElseCautiously) {
    host_script_load_text("box yes\nbox retry # a comment\nbox yes\n");
    EXPECT_EQ(host_message_box("q", "c", host_box_yes_no), host_answer_yes);
    EXPECT_EQ(host_message_box("q", "c", host_box_retry_cancel), host_answer_retry);
    // "yes" is not a button of an OK box: the box's own answer is taken.
    EXPECT_EQ(host_message_box("q", "c", host_box_ok), host_answer_ok);
    // The "yes" that did not fit the OK box was used up there. With the script empty, each box
    // gives its cautious answer: no, or cancel where there is such a button.
    EXPECT_EQ(host_message_box("q", "c", host_box_yes_no), host_answer_no);
    EXPECT_EQ(host_message_box("q", "c", host_box_yes_no_cancel), host_answer_cancel);
    EXPECT_EQ(host_message_box("q", "c", host_box_retry_cancel), host_answer_cancel);
}

TEST(HostClock, HeadlessTimeIsVirtual) {
    host_clock_reset();
    const std::int64_t wall = host_time_seconds();
    EXPECT_EQ(host_clock_hundredths(), 0u);
    // 53000 microseconds hold three whole periods of 16000 and five whole hundredths of a second;
    // the rest is cut off.
    host_clock_advance(16000 * 3 + 5000);
    EXPECT_EQ(host_timer_periods(), 3u);
    EXPECT_EQ(host_clock_hundredths(), 5u);
    host_clock_advance(2000000);
    EXPECT_EQ(host_time_seconds(), wall + 2);
    host_clock_reset();
}

TEST(FatalDeathTest, AppendsTheMessageAndABlankLineThenExitsZero) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    write_text(dir.path() / "DDERR.OUT", "earlier\n\n");
    // The exit code is 0 even for a fatal error, so the message is what tells it from a normal
    // end. The child's addition stays in the file for the check below.
    EXPECT_EXIT(win_fatal_exit("Something broke"), testing::ExitedWithCode(0), "Something broke");
    EXPECT_EQ(read_text(dir.path() / "DDERR.OUT"), "earlier\n\nSomething broke\n\n");
    // The argument 3 does not become the exit code, and the file gains nothing.
    EXPECT_EXIT(win_fatal_quit(3), testing::ExitedWithCode(0), no_fatal_error());
    EXPECT_EQ(read_text(dir.path() / "DDERR.OUT"), "earlier\n\nSomething broke\n\n");
}

TEST(FatalDeathTest, AnExitWithoutAFatalErrorIsNotMetByOne) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Passes only if the inner check fails with this text. The exit code does match, so the
    // failure has to come from no_fatal_error.
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EXIT(win_fatal_exit("Something broke"), testing::ExitedWithCode(0), no_fatal_error()),
        "Expected: holds no FATAL ERROR message");
}
