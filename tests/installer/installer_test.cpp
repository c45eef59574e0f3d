// The installer: its setup script, the folder walk, the size scan and copy
// with their questions and progress, the uninstall and data-path files, the
// DirectX step, the menu group and the read-me, run headless on a medium made
// in a scratch folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_file.h"
#include "host/host_resource.h"
#include "host/host_script.h"
#include "host/host_setup.h"
#include "host/host_shell.h"
#include "installer/backdrop.h"
#include "installer/dde.h"
#include "installer/drive.h"
#include "installer/readme.h"
#include "installer/script.h"
#include "installer/setup.h"
#include "installer/uninstall.h"
#include "tools/pogdata/disc.h"

namespace fs = std::filesystem;

namespace {

// Complements every byte, so applying it twice gives the text back. The cast to unsigned char
// keeps the complement within one byte whatever the sign of char; '#' (0x23) becomes 0xDC.
std::string invert(std::string s) {
    for (char& c : s) c = static_cast<char>(~static_cast<unsigned char>(c));
    return s;
}

// Copies a list up to its null end mark. The lists keep that mark as their last element, so size()
// is one more than the strings returned here: two strings give a size of 3.
std::vector<std::string> strings(const ScriptList& l) {
    std::vector<std::string> out;
    for (const char* e : l) {
        // The mark has to stop the loop before push_back, since a std::string can't be built from
        // a null pointer.
        if (!e) break;
        out.push_back(e);
    }
    return out;
}

bool parse(const std::string& text, SetupScript& s) { return script_parse(text.data(), text.size(), s); }

// Reads in binary so that line ends compare byte for byte. A file that can't be opened gives an
// empty string, so a comparison with real text still fails.
std::string read_text(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Makes the parent folders first, then replaces whatever the file held. The stream closes on
// return, so the installer can read the file straight after the call.
void write_text(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << s;
}

// A script with the given file list, group and deletion lists.
std::string script_with(const std::string& files, const std::string& group = "\"Group\" .",
                        const std::string& wild = ".", const std::string& dirs = ".") {
    // The order is fixed: title, caption, read-me list, DirectX read-me list (empty here), default
    // folder, source folder, uninstall name, then the four lists passed in. Each argument must
    // bring its own "." end mark, or the parser would run on into the next list. The leading '#'
    // is what makes the script count as plain.
    return "# test script\n\"Title\" \"Caption\" \"Read\\nme\" . . \"GAME\" \"\\SRC\\\" \"GAME.INI\"\n" + files +
           "\n" + group + "\n" + wild + "\n" + dirs + "\n";
}

// Gives each test a medium, a drive C and a Windows folder of its own under one scratch root, and
// records every line the headless host reports. Tests judge the installer by its return values,
// the files it leaves and those lines.
class Installer : public ::testing::Test {
protected:
    void SetUp() override {
        host_set_backend(HostBackend::headless);
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process number keep tests running at the same time out of each
        // other's folders.
        root = fs::path(::testing::TempDir()) / (std::string("pog_installer_") + t->name() + "_" +
                                                 std::to_string(::getpid()));
        // Removes what an earlier run may have left under the same name, since files left there
        // could make a copy or a missing-file test pass wrongly.
        fs::remove_all(root);
        fs::create_directories(root / "medium" / "SRC");
        fs::create_directories(root / "c");
        fs::create_directories(root / "windows");
        // Kept for TearDown, because the tests work with the medium as the current folder and the
        // script is opened by a relative name.
        old_cwd = fs::current_path();
        fs::current_path(root / "medium");
        setenv("POGGLETS_DRIVE_C", (root / "c").c_str(), 1);
        setenv("windir", (root / "windows").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setup_reset();
        host_script_load_text("");
        // The line is stored before on_line runs, so a hook may look at the log, and it may change
        // files while the installer is still inside the reporting call.
        host_setup_set_recorder([this](const std::string& l) {
            log.push_back(l);
            if (on_line) on_line(l);
        });
    }
    // The recorder goes first because it captures this fixture. The old folder is restored before
    // the scratch root is deleted, so the process isn't left in a folder that no longer exists.
    void TearDown() override {
        host_setup_set_recorder(nullptr);
        host_shell_set_backend(nullptr);
        fs::current_path(old_cwd);
        unsetenv("POGGLETS_DRIVE_C");
        unsetenv("windir");
        fs::remove_all(root);
    }
    // Writes the script to the medium and loads it, replacing the previous one; a test may call it
    // several times. The ASSERT leaves just this helper, so the calling test goes on after a
    // failure.
    void use_script(const std::string& text) {
        write_text(root / "medium" / "setup.pgl", text);
        ASSERT_EQ(read_script("setup.pgl"), 1);
    }
    // Returns the matching lines in the order they were reported, so front() is the first and
    // back() the latest. Searching backwards from position 0 can match nowhere but at the start.
    std::vector<std::string> lines_starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : log)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    // The medium as the installer names it in its messages, with a drive and backslashes, ready
    // for "\\SRC\\..." to be added.
    std::string medium() const { return host_drive_form((root / "medium").string()); }

    fs::path root, old_cwd;
    // Grows over the whole test; clear it before a step whose exact lines or count matter.
    std::vector<std::string> log;
    // Empty unless a test sets it. It lets a test act between a question and what the installer
    // does next.
    std::function<void(const std::string&)> on_line;
};

// ------------------------------------------------------------ setup script

TEST(SetupScript, PlainAndInvertedGiveTheSameItems) {
    const std::string text = disc_setup_script();
    SetupScript plain, inverted;
    ASSERT_TRUE(parse(text, plain));
    ASSERT_TRUE(parse(invert(text), inverted));
    EXPECT_STREQ(plain.app_mainwindow_title, "Pogglets Setup");
    EXPECT_STREQ(plain.app_installfiledir, "\\INSTALL\\");
    EXPECT_STREQ(plain.app_inifile, "POGGLETS.INI");
    // Walks the six list items through member pointers, so each is compared between the two forms
    // without naming it twice.
    for (auto item : {&SetupScript::app_readme, &SetupScript::app_directx_readme, &SetupScript::app_filelist,
                      &SetupScript::app_program_group, &SetupScript::app_wildcard_dels,
                      &SetupScript::app_directory_dels})
        EXPECT_EQ(strings(plain.*item), strings(inverted.*item));
    EXPECT_EQ(strings(plain.app_filelist),
              (std::vector<std::string>{"netgame", "sologame", "#DOCS\\", "README.TXT"}));
    // Seven strings and the end mark: the group's name and three pairs of program and title.
    EXPECT_EQ(plain.app_program_group.size(), 8u);
    // A plain script must start with its comment: one starting with a blank
    // line is taken as inverted and misread.
    SetupScript misread;
    EXPECT_FALSE(parse("\n" + text, misread));
}

// Outside quotes just '"', '#' and '.' count; labels, '=', ':' and commas are passed over. Inside
// quotes '#' and '.' are plain text, and a backslash before the closing quote doesn't escape it,
// so "#F\" is a complete string.
TEST(SetupScript, TokensCommentsLabelsAndMarks) {
    SetupScript s;
    ASSERT_TRUE(parse("# c \"not a string\"\nt=\"A # b . c\", x \"\" r: \"one\",\"two\" . . d \"D\" s \"S\" i \"I\"\n"
                      "\"#F\\\" \"f\" . . . .",
                      s));
    EXPECT_STREQ(s.app_mainwindow_title, "A # b . c");
    EXPECT_STREQ(s.app_messageboxh, "");  // an empty string is text, not an end mark
    EXPECT_EQ(strings(s.app_readme), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(s.app_directx_readme.size(), 1u);  // an end mark alone: an empty list
    EXPECT_EQ(strings(s.app_filelist), (std::vector<std::string>{"#F\\", "f"}));
    EXPECT_EQ(s.app_program_group.size(), 1u);
    EXPECT_EQ(s.app_directory_dels.back(), nullptr);
}

TEST(SetupScript, DamagedScriptsAreRefusedWithoutReadingPastTheirEnd) {
    const std::string good = script_with("\"a\" .");
    SetupScript s;
    ASSERT_TRUE(parse(good, s));
    // Both scripts put their strings into the read-me list with nothing between the quotes, which
    // also shows that no separator is needed.
    std::string over = "# long\n\"T\" \"C\" ";
    for (int i = 0; i < 1024; ++i) over += "\"x\"";
    std::string fits = "# long\n\"T\" \"C\" ";
    for (int i = 0; i < 1023; ++i) fits += "\"x\"";
    const std::string rest = " . . \"G\" \"\\S\\\" \"I\" . . . .";
    EXPECT_TRUE(parse(fits + rest, s));
    // The largest list accepted: 1023 strings and the end mark make 1024 entries. One more string
    // is refused in the table below.
    EXPECT_EQ(s.app_readme.size(), 1024u);
    // Each row spoils one thing in an otherwise complete script, or cuts it short. The path rows
    // cover the ways an entry could leave its folder: "..", a drive, a leading backslash and
    // forward slashes.
    const struct {
        const char* what;
        std::string text;
    } refused[] = {
        {"empty file", ""},
        {"ends inside a string", "# x\n\"Title\" \"Capt"},
        {"ends inside a comment", "# x"},
        {"ends before its items", good.substr(0, good.find("\"GAME.INI\""))},
        {"1024 strings in a list", over + rest},
        {"end mark for the title", "# x\n. \"C\" . . \"G\" \"S\" \"I\" . . . ."},
        {"end mark for the default folder", "# x\n\"T\" \"C\" . . . \"S\" \"I\" . . . ."},
        {"end mark for the uninstall name", "# x\n\"T\" \"C\" . . \"G\" \"S\" . . . . ."},
        {"uninstall name with a folder", "# x\n\"T\" \"C\" . . \"G\" \"S\" \"..\\WIN.INI\" . . . ."},
        {"source folder leaving the medium", "# x\n\"T\" \"C\" . . \"G\" \"\\..\\\" \"I\" . . . ."},
        {"folder entry leaving the install folder", script_with("\"#..\\..\\x\\\" \"a\" .")},
        {"folder entry with a drive", script_with("\"#C:\\x\\\" .")},
        {"folder entry from the root", script_with("\"#\\etc\\\" .")},
        {"file entry leaving the medium", script_with("\"..\\..\\secret\" .")},
        {"file entry through slashes", script_with("\"a/../../b\" .")},
        {"wildcard outside", script_with(".", "\"G\" .", "\"..\\*\" .")},
        {"folder to delete outside", script_with(".", "\"G\" .", ".", "\"..\" .")},
    };
    // A new SetupScript for each row keeps items of an earlier parse from hiding what this one
    // did; the row's name is printed on failure.
    for (const auto& r : refused) {
        SetupScript t;
        EXPECT_FALSE(parse(r.text, t)) << r.what;
    }
}

// ------------------------------------------------------------ folders

TEST_F(Installer, FolderWalkAndItsMessages) {
    use_script(script_with("."));
    // The root of a drive already exists and counts as success without a message.
    EXPECT_EQ(make_directory("C:\\"), 1);
    // Missing folders are made one level at a time, and the doubled backslash at the end adds no
    // empty level.
    EXPECT_EQ(make_directory("C:\\GAMES\\POG\\\\"), 1);
    EXPECT_TRUE(fs::is_directory(root / "c" / "GAMES" / "POG"));
    EXPECT_EQ(drive_getcwd(), medium());  // the medium stays the current folder
    // A path needs a drive letter, a colon and a backslash. Each of these five lacks at least one
    // of them and reports one box.
    for (const char* bad : {"C:", "C:GAMES", "\\GAMES", "GAMES", ""}) EXPECT_EQ(make_directory(bad), 0) << bad;
    EXPECT_EQ(make_directory("q:\\GAMES"), 0);
    write_text(root / "c" / "FILE", "x");
    // The walk stops at the first level it can't enter. FILE is a plain file, so the message names
    // C:\FILE and not the whole path asked for.
    EXPECT_EQ(make_directory("C:\\FILE\\SUB"), 0);
    const auto boxes = lines_starting("box ");
    // Five malformed paths, one unknown drive and one blocked folder. The list was taken before
    // the long name below, so that call doesn't change the count.
    ASSERT_EQ(boxes.size(), 7u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(boxes[static_cast<std::size_t>(i)],
                  "box \"Caption\" \"Invalid installation path specified\\nPlease re-enter!!\" -> 1");
    EXPECT_EQ(boxes[5], "box \"Caption\" \"Can't change to drive 'q'!\" -> 1");
    EXPECT_EQ(boxes[6], "box \"Caption\" \"Could not create directory!\\nC:\\FILE\" -> 1");
    // 300 characters is more than common file systems allow for one name (255 bytes), so the
    // folder can't be made. Just the result is checked.
    EXPECT_EQ(make_directory("C:\\" + std::string(300, 'a')), 0);
}

TEST_F(Installer, BrowserPicksAFolderAndMakesNewOnes) {
    use_script(script_with("."));
    fs::create_directories(root / "c" / "APPS");
    app_installdir = "C:\\GAME";
    // The answers are used in order: the first browser asks for a new folder inside C:\APPS, the
    // name box gives NEW, and the browser opened again picks the result.
    host_script_load_text("browse createdir C:\\APPS\nmakedir ok NEW\nbrowse ok C:\\APPS\\NEW\n");
    installdir_browser();
    EXPECT_TRUE(fs::is_directory(root / "c" / "APPS" / "NEW"));
    // The picked folder isn't used as it is: \GAME is added, so C:\APPS\NEW becomes
    // C:\APPS\NEW\GAME.
    EXPECT_EQ(app_installdir, "C:\\APPS\\NEW\\GAME");
    // After the name box the browser opens at the folder in which the new one was made, not at the
    // new one.
    EXPECT_EQ(lines_starting("browse open"), (std::vector<std::string>{"browse open \"C:\\GAME\"",
                                                                       "browse open \"C:\\APPS\""}));
    // A new folder's name may not climb out of the folder shown. The refusal brings the browser
    // back, and cancelling it leaves the install folder as it was.
    host_script_load_text("browse createdir C:\\APPS\nmakedir ok ..\\..\\x\nbrowse cancel\n");
    installdir_browser();
    EXPECT_EQ(app_installdir, "C:\\APPS\\NEW\\GAME");
    EXPECT_EQ(lines_starting("box ").back(), "box \"Caption\" \"Can't create directory\\n..\\..\\x\" -> 1");
    EXPECT_EQ(drive_getcwd(), medium());
}

// ------------------------------------------------------------ scan and copy

TEST_F(Installer, MissingFileAbortRetryIgnore) {
    // "#D\" sends the files after it to a subfolder, and "skip\" names no file, so a, b and c are
    // the files to be found.
    use_script(script_with("\"a\" \"b\" \"#D\\\" \"c\" \"skip\\\" ."));
    write_text(root / "medium" / "SRC" / "a", "12345");
    write_text(root / "medium" / "SRC" / "c", "123");
    const std::string missing = "box \"Caption\" \"Can't find file " + medium() + "\\SRC\\b\"";
    host_script_load_text("box abort\n");
    // Abort ends the scan with 0. A finished scan returns the sum of the sizes plus 1, so the two
    // can't be confused.
    EXPECT_EQ(scan_filelist(), 0u);
    EXPECT_EQ(lines_starting("box "), (std::vector<std::string>{missing + " -> 3"}));
    // Retry once the file has appeared: its size counts.
    log.clear();
    // The file is created while the question is being reported, so it exists when the retry looks
    // for it.
    on_line = [&](const std::string& l) {
        if (l.rfind(missing, 0) == 0) write_text(root / "medium" / "SRC" / "b", "1234567");
    };
    host_script_load_text("box retry\n");
    EXPECT_EQ(scan_filelist(), 5u + 7u + 3u + 1u);
    EXPECT_EQ(lines_starting("box ").size(), 1u);
    on_line = nullptr;
    // Ignore: never asked again, and the copy makes an empty file.
    fs::remove(root / "medium" / "SRC" / "b");
    log.clear();
    host_script_load_text("box ignore\n");
    EXPECT_EQ(scan_filelist(), 5u + 3u + 1u);
    EXPECT_TRUE(app_ignore_filemissing);
    // No answer is loaded for this second scan; the flag set by the first Ignore settles it. The
    // total is again 5 + 3 + 1, with nothing for b.
    EXPECT_EQ(scan_filelist(), 9u);
    EXPECT_EQ(lines_starting("box ").size(), 1u);
    ASSERT_EQ(make_directory("C:\\G"), 1);
    // The folder is given with a closing backslash here and without one in the other copy tests;
    // both forms work.
    ASSERT_EQ(install_files("C:\\G\\", 9), 1);
    // file_size throws if b is missing, so this tells an empty file from none at all.
    EXPECT_EQ(fs::file_size(root / "c" / "G" / "b"), 0u);
    // The folder entry changes the target alone: c is read from SRC itself and written to D.
    EXPECT_EQ(read_text(root / "c" / "G" / "D" / "c"), "123");
}

TEST_F(Installer, CopyMovesBlocksAndReportsProgress) {
    use_script(script_with("\"f0\" \"f1023\" \"f1024\" \"f1025\" ."));
    std::vector<std::string> contents;
    // An empty file, and sizes one below, equal to and one above the 1024-byte block.
    for (int n : {0, 1023, 1024, 1025}) {
        std::string s;
        // Adding n makes the files differ, and a step of 7 runs through all 256 byte values, so a
        // copy that stopped at a zero or changed line ends would show.
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + n) & 0xFF));
        write_text(root / "medium" / "SRC" / ("f" + std::to_string(n)), s);
        contents.push_back(s);
    }
    const std::uint64_t total = scan_filelist();
    // 0 + 1023 + 1024 + 1025, plus the 1 that the scan adds.
    ASSERT_EQ(total, 3073u);
    ASSERT_EQ(make_directory("C:\\G"), 1);
    installbar_create();
    // Cleared after the bar is made, so that the exact comparison below sees the copy's own lines
    // and nothing else.
    log.clear();
    // The divisor is 3073 / 100 = 30 in whole numbers: 1023 bytes give 34, 2047 give 68, and 3071
    // and 3072 both give 102, which is reported once. The empty f0 has no block and so changes the
    // text but not the position.
    ASSERT_EQ(install_files("C:\\G", total), 1);
    int i = 0;
    for (int n : {0, 1023, 1024, 1025})
        EXPECT_EQ(read_text(root / "c" / "G" / ("f" + std::to_string(n))), contents[static_cast<std::size_t>(i++)]);
    // copied / (3073 / 100) after each block (1023; 1024; 1024 and 1), a
    // position set again to the same value not repeated; the bar keeps to
    // its range on screen.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "progress text \"Copying f0\\n\"", "progress text \"Copying f1023\\n\"", "progress pos 34",
                       "progress text \"Copying f1024\\n\"", "progress pos 68", "progress text \"Copying f1025\\n\"",
                       "progress pos 102"}));
}

TEST_F(Installer, SmallTotalsFillTheBarAtTheFirstFile) {
    use_script(script_with("\"a\" \"b\" ."));
    write_text(root / "medium" / "SRC" / "a", std::string(50, 'x'));
    write_text(root / "medium" / "SRC" / "b", std::string(49, 'y'));
    ASSERT_EQ(make_directory("C:\\G"), 1);
    installbar_create();
    log.clear();
    // 50 + 49 + 1. At this total the copy succeeds without reporting a position.
    ASSERT_EQ(install_files("C:\\G", scan_filelist()), 1);  // a total of exactly 100
    EXPECT_EQ(lines_starting("progress pos"), std::vector<std::string>{});
    fs::remove(root / "medium" / "SRC" / "b");
    log.clear();
    host_script_load_text("box ignore\n");
    // 50 + 0 + 1. Here 51 / 100 is 0 and can't serve as a divisor, so the bar goes to 100 at once,
    // and the repeat for b isn't reported.
    ASSERT_EQ(install_files("C:\\G", scan_filelist()), 1);  // a total of 51; b is copied empty
    EXPECT_EQ(lines_starting("progress pos"), std::vector<std::string>{"progress pos 100"});
}

TEST_F(Installer, CopyFailuresAreReported) {
    use_script(script_with("\"a\" ."));
    // No scan has run, so no Ignore is in force, and the copy gives up at the file it can't open.
    // The message names the source although C:\G doesn't exist either.
    EXPECT_EQ(install_files("C:\\G", 1), 0);
    EXPECT_EQ(lines_starting("box ").back(), "box \"Caption\" \"Can't open file " + medium() + "\\SRC\\a\" -> 1");
    write_text(root / "medium" / "SRC" / "a", "x");
    // A folder can't be opened for writing whatever the user's rights, so this fails for the
    // superuser too.
    fs::create_directories(root / "c" / "G" / "a");  // a folder where the file goes
    EXPECT_EQ(install_files("C:\\G", 2), 0);
    EXPECT_EQ(lines_starting("box ").back(), "box \"Caption\" \"Can't create file C:\\G\\a\" -> 1");
}

// ------------------------------------------------------------ uninstall and data path

TEST_F(Installer, UninstallLinesAndDataPath) {
    // The list mixes the cases: a file with a source folder, a folder entry with and without its
    // closing backslash, and two entries that name no file. The percent signs must come through
    // unchanged, which they would not if a path were used as a format.
    use_script(script_with("\"a\" \"sub\\b\" \"#D\\\" \"c\" \"skip\\\" \"\" \"#E\" \"e\" .", "\"My Group\" \"a\", \"x\" .",
                           "\"*.PGL\" \"%s\" .", "\"D\" \"E\" ."));
    ASSERT_EQ(uninstall_write("C:\\P%d\\"), 1);
    // The group's name comes first, then files, wildcards and folders, each closed by a dot.
    // "sub\b" is listed as b, "skip\" and "" give no line, and the install folder comes last among
    // the folders, after those inside it, with one closing backslash.
    EXPECT_EQ(read_text(root / "windows" / "GAME.INI"),
              "[GAME.INI]\nMy Group\nC:\\P%d\\a\nC:\\P%d\\b\nC:\\P%d\\D\\c\nC:\\P%d\\E\\e\n.\nC:\\P%d\\*.PGL\n"
              "C:\\P%d\\%s\n.\nC:\\P%d\\D\nC:\\P%d\\E\nC:\\P%d\\\n.\n");
    use_script(script_with(".", "."));
    ASSERT_EQ(uninstall_write("C:\\P"), 1);
    // Without a group its line stays, but blank, so the later lines keep their places. The earlier
    // contents are replaced, and the install folder gets the backslash it lacked.
    EXPECT_EQ(read_text(root / "windows" / "GAME.INI"), "[GAME.INI]\n\n.\n.\nC:\\P\\\n.\n");
    // A full disk fails the step.
    setenv("windir", "/dev", 1);
    // The Windows folder and the uninstall name together make /dev/full, which opens normally but
    // fails every write. The step must therefore notice errors that come after the open.
    use_script("# x\n\"T\" \"C\" . . \"G\" \"S\" \"full\" . . . .");
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(uninstall_write("C:\\P"), 0);
    }
    // The data-path file: the medium's folder as bare bytes.
    fs::create_directories(root / "c" / "P");
    ASSERT_EQ(app_install_specific("Z:", "C:\\P"), 1);
    EXPECT_EQ(read_text(root / "c" / "P" / "pogglets.pgl"), "Z:");
    // The folder for this file has to exist already; it isn't made here, and the failure is
    // reported under the caption "C" of the script just loaded.
    EXPECT_EQ(app_install_specific("Z:\\disc", "C:\\NOWHERE\\P"), 0);
    EXPECT_EQ(lines_starting("box ").back(), "box \"C\" \"Can't create file C:\\NOWHERE\\P\\pogglets.pgl\" -> 1");
}

// ------------------------------------------------------------ DirectX

TEST_F(Installer, DirectXResultsAndTexts) {
    use_script(script_with("."));
    struct Case {
        int result, returns;
        const char* box;
    };
    // Each row gives the set-up's result, what the step returns and the box shown, with nullptr
    // for none. Just 0 and 1 count as success. Results without a text of their own, such as -10
    // and 2, get the same text as -9, so an unknown positive result is still a failure.
    const Case cases[] = {
        {0, 1, nullptr},
        {1, 1, "Direct X setup successfully.\\nPlease Restart Windows before running game"},
        {-1, 0, "Error installing DirectX.\\nReason : Wrong Version of windows!\\n"},
        {-2, 0, "Error installing DirectX.\\nReason : Unable to find required file!\\n"},
        {-3, 0, "Error installing DirectX.\\nReason : Required file size incorrect!\\n"},
        {-4, 0, "Error installing DirectX.\\nReason : Time/Date stamp wrong on required file!\\n"},
        {-5, 0, "Error installing DirectX.\\nReason : Required file version incorrect!\\n"},
        {-6, 0, "Error installing DirectX.\\nReason : Cannot find install filelist!\\n"},
        {-7, 0, "Error installing DirectX.\\nReason : Run out of disk space!\\n"},
        {-8, 0, "Error installing DirectX.\\nReason : Cant find install files directory!\\n"},
        {-9, 0, "Error installing DirectX.\\nReason : DirectX setup internal error!\\n"},
        {-10, 0, "Error installing DirectX.\\nReason : DirectX setup internal error!\\n"},
        {2, 0, "Error installing DirectX.\\nReason : DirectX setup internal error!\\n"},
    };
    for (const Case& c : cases) {
        log.clear();
        std::string folder;
        unsigned flags = 0;
        // Takes the place of the real set-up and notes its arguments. It refers to variables of
        // this loop pass, so each pass installs a new one.
        DirectXSetup = [&](const std::string& f, unsigned fl) {
            folder = f;
            flags = fl;
            return c.result;
        };
        EXPECT_EQ(install_directx(), c.returns) << c.result;
        EXPECT_EQ(folder, medium() + "\\directx");
        // With no scripted answers every component stays ticked, and the three flags add up to 7.
        EXPECT_EQ(flags, 7u);
        const auto boxes = lines_starting("box ");
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u) << c.result;
            EXPECT_EQ(boxes[0], std::string("box \"DirectX\" \"") + c.box + "\" -> 1");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
    // Direct Play alone gives the set-up's flag 4; cancelling or unticking
    // everything skips the set-up.
    unsigned flags = 0;
    int calls = 0;
    DirectXSetup = [&](const std::string&, unsigned fl) {
        flags = fl;
        ++calls;
        return 0;
    };
    // One group of answers for each of the three calls: untick two and continue, cancel, then
    // untick all three and continue. In the first just 2002 stays ticked.
    host_script_load_text("directx untick 2001\ndirectx untick 2004\ndirectx continue\ndirectx cancel\n"
                          "directx untick 2001\ndirectx untick 2002\ndirectx untick 2004\ndirectx continue\n");
    EXPECT_EQ(install_directx(), 1);
    EXPECT_EQ(flags, 4u);
    EXPECT_EQ(install_directx(), 1);
    EXPECT_EQ(install_directx(), 1);
    // The cancelled and the empty choice both returned 1, so skipping the set-up doesn't stop the
    // installation, but the set-up itself ran once.
    EXPECT_EQ(calls, 1);
}

// ------------------------------------------------------------ menu group

class RecordingShell final : public HostShellBackend {
public:
    RecordingShell(std::vector<std::string>* sent, bool fail_create) : sent_(sent), fail_create_(fail_create) {}
    bool connect() override { return true; }
    // A command is recorded even when it is then refused. With fail_create the shell answers as if
    // the group could not be created.
    bool execute(const std::string& c) override {
        sent_->push_back(c);
        return !(fail_create_ && c.rfind("[CreateGroup", 0) == 0);
    }
    // Recorded as a word among the commands, so a test can see that the conversation was closed,
    // and when.
    void disconnect() override { sent_->push_back("disconnect"); }

private:
    std::vector<std::string>* sent_;
    bool fail_create_;
};

TEST(GroupStep, CommandsAsSent) {
    host_set_backend(HostBackend::headless);
    std::vector<std::string> sent;
    host_shell_set_backend(std::make_unique<RecordingShell>(&sent, false));
    // After the group's name come pairs of program and title. A '#' takes the program from the
    // medium instead of the install folder, and "lonely" has no title and is dropped. The ranges
    // built from these arrays include the null end mark.
    const char* odd[] = {"G", "game", "Game,,0", "#SETUP.EXE", "Setup", "lonely", nullptr};
    EXPECT_EQ(DDE_install_startmenu("Z:\\disc", "C:\\P", ScriptList(odd, odd + 7)), 1);
    EXPECT_EQ(sent, (std::vector<std::string>{"[CreateGroup(\"G\")]", "[AddItem(\"C:\\P\\game\",Game,,0)]",
                                              "[AddItem(\"Z:\\disc\\SETUP.EXE\",Setup)]", "disconnect"}));
    // An existing group is shown; an injected rest and an over-long command
    // are not sent; the other items still are.
    sent.clear();
    host_shell_set_backend(std::make_unique<RecordingShell>(&sent, true));
    // Makes a command of 270 characters: 10 before the path, 5 for C:\P\, the 250 and 5 after it.
    const std::string long_name(250, 'n');
    const char* hostile[] = {"G", "a", "x)][DeleteGroup(Main)][AddItem(y", "b", "B\nExec=rm", "c", "C",
                             long_name.c_str(), "L", nullptr};
    DDE_install_startmenu("Z:\\disc", "C:\\P", ScriptList(hostile, hostile + 10));
    EXPECT_EQ(sent, (std::vector<std::string>{"[CreateGroup(\"G\")]", "[ShowGroup(\"G\")]",
                                              "[AddItem(\"C:\\P\\c\",C)]", "disconnect"}));
    // The group name alone; no group at all; no shell.
    sent.clear();
    const char* alone[] = {"G", nullptr};
    DDE_install_startmenu("Z:", "C:\\P", ScriptList(alone, alone + 2));
    // The shell still refuses to create the group, so the three are create, show and disconnect.
    EXPECT_EQ(sent.size(), 3u);
    sent.clear();
    const char* none[] = {nullptr};
    EXPECT_EQ(DDE_install_startmenu("Z:", "C:\\P", ScriptList(none, none + 1)), 0);
    // Without a group's name the shell isn't contacted at all, so there is no disconnect either.
    EXPECT_TRUE(sent.empty());
    // Removing the recording shell leaves the host to find its own, and the variable makes that
    // fail.
    setenv("POGGLETS_SHELL", "unavailable", 1);
    host_shell_set_backend(nullptr);
    EXPECT_EQ(DDE_install_startmenu("Z:", "C:\\P", ScriptList(alone, alone + 2)), 0);
    unsetenv("POGGLETS_SHELL");
    // Drops what the host chose while the variable was set, so that later tests don't inherit it.
    // It also ends any use of the local vector.
    host_shell_set_backend(nullptr);
}

TEST_F(Installer, DesktopMenuFiles) {
    auto shell = host_shell_desktop((root / "xdg").string(), (root / "config").string());
    ASSERT_TRUE(shell->connect());
    // The space and the dollar sign are there because an Exec line has to quote and escape them.
    fs::create_directories(root / "c" / "My $Games");
    write_text(root / "c" / "My $Games" / "run", "#!/bin/sh\n");
    fs::permissions(root / "c" / "My $Games" / "run", fs::perms::owner_all);
    EXPECT_FALSE(shell->execute("[AddItem(\"C:\\x\",X)]"));  // no group yet
    EXPECT_TRUE(shell->execute("[CreateGroup(\"Fun & Games\")]"));
    EXPECT_TRUE(shell->execute("[AddItem(\"C:\\My $Games\\run\",Run 100% \\ fast,,0)]"));
    // One call carries one command; a second one after it makes the whole text refused, not just
    // the extra part.
    EXPECT_FALSE(shell->execute("[AddItem(\"C:\\a\",A)][DeleteGroup(\"Main\")]"));
    // A line break in the title would start a new Exec line in the desktop file.
    EXPECT_FALSE(shell->execute("[AddItem(\"C:\\a\",A\nExec=x)]"));
    EXPECT_TRUE(shell->execute("[ShowGroup(\"Fun & Games\")]"));
    EXPECT_FALSE(shell->execute("[ShowGroup(\"Other\")]"));
    // The group's name is put in lower case with " & " reduced to one hyphen, and the last part is
    // the program's file name, not the title.
    const fs::path entry = root / "xdg" / "applications" / "pogglets-fun-games-run.desktop";
    const std::string folder = (root / "c" / "My $Games").string();
    // The dollar sign needs two backslashes in Exec: one level is removed when the value is read
    // and the next when the quoted argument is. Path takes the folder as it is, a backslash in
    // Name is doubled, and the ",,0" after the title is not part of the name.
    EXPECT_EQ(read_text(entry), "[Desktop Entry]\nType=Application\nName=Run 100% \\\\ fast\nExec=\"" +
                                    std::string() + (root / "c").string() + "/My \\\\$Games/run\"\nPath=" + folder +
                                    "\nTerminal=false\nCategories=X-Pogglets-fun_games;\n");
    // The menu file is XML and needs the ampersand escaped; the directory file below is plain text
    // and keeps it.
    EXPECT_NE(read_text(root / "config" / "menus" / "applications-merged" / "pogglets-fun-games.menu")
                  .find("<Name>Fun &amp; Games</Name>"),
              std::string::npos);
    EXPECT_EQ(read_text(root / "xdg" / "desktop-directories" / "pogglets-fun-games.directory"),
              "[Desktop Entry]\nType=Directory\nName=Fun & Games\n");
    // The validator is an optional tool; where it isn't installed the exact comparisons above have
    // to do.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0) {
        const std::string cmd = "desktop-file-validate --no-hints '" + entry.string() + "' '" +
                                (root / "xdg" / "desktop-directories" / "pogglets-fun-games.directory").string() +
                                "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

// ------------------------------------------------------------ read-me

TEST(Readme, JoinAndScrollAtTheLimits) {
    // The two characters backslash and n become a line break, and a real CR LF becomes a single
    // LF. The pieces are joined with nothing added between them.
    const char* pieces[] = {"one\\ntwo", "\\nthree\r\nfour", nullptr};
    ReadmeView v(ScriptList(pieces, pieces + 3));
    EXPECT_EQ(v.text(), "one\ntwo\nthree\nfour");
    // Counts breaks, not lines: four lines give 3, which is also the highest top line. The range
    // is 23 more, as the text without breaks further down shows.
    EXPECT_EQ(v.numlines(), 3);
    EXPECT_EQ(v.range_max(), 26);
    // The steps run in order, each starting where the last one stopped. Moves past either end stay
    // at 0 or 3, bottom goes to one less than the last line, and an unknown code such as 42
    // changes nothing.
    const struct {
        int code, thumb, top;
        const char* shown;
    } steps[] = {{readme_line_up, 0, 0, "one"},       {readme_line_down, 0, 1, "two"},
                 {readme_page_down, 0, 3, "four"},    {readme_line_down, 0, 3, "four"},
                 {readme_end_scroll, 0, 3, "four"},   {readme_page_up, 0, 0, "one"},
                 {readme_bottom, 0, 2, "three\nfour"}, {readme_thumb_track, 99, 3, "four"},
                 {readme_thumb_position, 1, 1, "two"}, {readme_top, 0, 0, "one"},
                 {42, 0, 0, "one"}};
    for (const auto& s : steps) {
        EXPECT_EQ(v.scroll(s.code, s.thumb), s.top) << s.code;
        // shown() runs from the top line to the end of the text, so just its beginning is
        // compared.
        EXPECT_EQ(std::string(v.shown()).substr(0, std::strlen(s.shown)), s.shown) << s.code;
    }
    const char* flat[] = {"no breaks", nullptr};
    ReadmeView f(ScriptList(flat, flat + 2));
    EXPECT_EQ(f.range_max(), 23);
    EXPECT_EQ(f.scroll(readme_page_down, 0), 0);
    // Bottom is one less than the number of breaks; with none it has to stay at 0 and not become
    // -1.
    EXPECT_EQ(f.scroll(readme_bottom, 0), 0);
    const std::string big(6000, 'x');
    const char* huge[] = {big.c_str(), "\\n", big.c_str(), nullptr};
    ReadmeView h(ScriptList(huge, huge + 4));
    // The pieces come to 12001 characters and are cut at the limit. The break after the first 6000
    // survives, hence the one line counted.
    EXPECT_EQ(h.text().size(), readme_text_max);
    EXPECT_EQ(h.numlines(), 1);
    const char* empty[] = {nullptr};
    EXPECT_EQ(readme_dialog(ScriptList(empty, empty + 1)), 1);
}

// ------------------------------------------------------------ the whole run

TEST_F(Installer, HeadlessInstallFromTheWrittenDisc) {
    const fs::path out = root / "out";
    disc_write_all(out);
    const fs::path disc = out / "disc";
    // The script lists both programs. Writing them here keeps the scan from asking about missing
    // files, which the answers below don't provide for.
    write_text(disc / "INSTALL" / "netgame", "net");
    write_text(disc / "INSTALL" / "sologame", "solo");
    // The run has to start in the disc's folder, where setup.pgl is found, and with the state left
    // by the fixture's preparation reset.
    fs::current_path(disc);
    setup_reset();
    write_text(root / "answers", "");
    // The answers follow the order of the windows: browse to C:\, install, open the DirectX
    // read-me, scroll and close it, continue with DirectX, and confirm the last box. A window
    // added or moved in the installer needs its answer moved here too.
    host_script_load_text("installdir browse\nbrowse ok C:\\\ninstalldir install\ndirectx readme\n"
                          "readme scroll 1\nreadme continue\ndirectx continue\nbox ok\n");
    std::vector<std::string> sent;
    host_shell_set_backend(std::make_unique<RecordingShell>(&sent, false));
    EXPECT_EQ(WinMain(), 0);
    const fs::path inst = root / "c" / "POGGLETS";
    EXPECT_EQ(read_text(inst / "netgame"), "net");
    EXPECT_EQ(read_text(inst / "DOCS" / "README.TXT"), disc_setup_readme());
    EXPECT_EQ(read_text(inst / "pogglets.pgl"), disc_windows_root(disc));
    EXPECT_EQ(lines_starting("box ").back(), "box \"Pogglets Setup\" \"Successfully Installed!\" -> 1");
    EXPECT_EQ(lines_starting("window ").front(), "window \"Pogglets Setup\" picture 640x480");
    // One command for the group, three for its items, and the disconnect.
    EXPECT_EQ(sent.size(), 5u);
    EXPECT_EQ(lines_starting("readme scroll"), std::vector<std::string>{"readme scroll 1 -> top 1 \"\""});
    // The medium's script missing: the error and nothing else.
    log.clear();
    // This folder has no setup.pgl. WinMain returns 0 here as well, so the box is the one sign of
    // failure, and its caption isn't taken from a script. No window line appears, since the script
    // is read before the window opens.
    fs::current_path(root);
    EXPECT_EQ(WinMain(), 0);
    EXPECT_EQ(log, std::vector<std::string>{"box \"INSTALL\" \"Error in or can't find\\nsetup.pgl\" -> 1"});
}

TEST(Backdrop, PictureDecodes) {
    SetupBitmap b;
    ASSERT_TRUE(LoadResourceBitmap("IDB_PICTURE", b));
    EXPECT_EQ(b.width, 640);
    EXPECT_EQ(b.height, 480);
    EXPECT_EQ(b.colours, 256);
    const auto bytes = host_resource_bytes("BITMAP", "IDB_PICTURE");
    // A 40-byte header, 256 palette entries of 4 bytes and 640 x 480 pixels of one byte: 40 + 1024
    // + 307200.
    EXPECT_EQ(bytes.size(), 308264u);
    SetupBitmap cut;
    // A picture one byte short is refused as a whole, not decoded in part.
    EXPECT_FALSE(setup_decode_bitmap(bytes.data(), bytes.size() - 1, cut));
    EXPECT_FALSE(LoadResourceBitmap("NONE", cut));
}

}  // namespace
