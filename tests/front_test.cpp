// The front end's screens on the headless host, driven by scripted mouse and
// key input on the written data disc: the level map, the player selection,
// the end-of-level pictures, the results table and the state machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/host_clock.h"
#include "host/host_script.h"
#include "host/host_window.h"
#include "interface/control.h"
#include "interface/front.h"
#include "interface/front_map.h"
#include "interface/profile.h"
#include "interface/progress.h"
#include "media/music.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/key.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "platform/win.h"
#include "support/test_display.h"
#include "support/test_support.h"
#include "tools/pogdata/disc.h"
#include "world/level.h"
#include "world/session.h"
#if POG_EDITION_SOLO
#include "solo/front.h"
#else
#include "network/cmd_exec.h"
#include "network/net.h"
#endif

namespace {

const std::filesystem::path disc_dir = std::filesystem::path(POG_TEST_DATA_DIR) / "disc";

// Scripted input from now on: pointer moves (the front end takes half the
// cursor's distance from the centre as its motion), clicks and typing.
class Input {
public:
    Input() : t_(static_cast<long>(host_clock_micros() / 16667) + 10) {}
    // Moves the front-end pointer from where it is to (x, y).
    Input& to(int x, int y) {
        while (x != x_ || y != y_) {
            const int dx = std::clamp(x - x_, -150, 150), dy = std::clamp(y - y_, -110, 110);
            add("mouse " + std::to_string(320 + 2 * dx) + " " + std::to_string(240 + 2 * dy));
            x_ += dx;
            y_ += dy;
            t_ += 3;
        }
        return *this;
    }
    Input& click(int hold = 2) {
        add("left down");
        t_ += hold;
        add("left up");
        t_ += 10;
        return *this;
    }
    Input& type(const std::string& word) {
        add("text " + word);
        t_ += 4 + static_cast<long>(word.size()) * 2;
        return *this;
    }
    Input& key(int code) {
        add("char " + std::to_string(code));
        t_ += 6;
        return *this;
    }
    Input& wait(int frames) {
        t_ += frames;
        return *this;
    }
    void load() const { host_script_load_text(text_); }

private:
    void add(const std::string& event) { text_ += "input " + std::to_string(t_) + " " + event + "\n"; }
    long t_;
    int x_ = 320, y_ = 240;
    std::string text_;
};

std::vector<std::uint8_t> disc_file(const char* name) { return read_file(disc_dir / "PGLS" / (std::string(name) + ".PGL")); }

// The pixels of a w-wide row at (x, y) of the screen and of a source image.
[[maybe_unused]] std::vector<std::uint8_t> screen_row(int x, int y, int w) {
    const std::uint8_t* p = gfx_screen->pixels + y * gfx_screen->width + x;
    return {p, p + w};
}
[[maybe_unused]] std::vector<std::uint8_t> image_row(const std::vector<std::uint8_t>& image, int width, int x, int y, int w) {
    const auto* p = image.data() + y * width + x;
    return {p, p + w};
}

class Front : public ::testing::Test {
protected:
    void SetUp() override {
        host_window_reset();
        key_queue_clear();
        win_ready = 1;
        win_app_active = 1;
        win_mouse_left = win_mouse_right = win_mouse_right_latch = 0;
        game_input_enabled = 1;
        control_local_player = 0;
        control_table[0] = {};
        control_current = &control_table[0];
        window_ = host_window_create("Pogglets", win_main_proc, 0, 0, 640, 480);
        display_.emplace(window_);
        dd_enter_display_mode(0);
        const std::string root = disc_windows_root(disc_dir);
        std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", root.c_str());
        std::snprintf(data_level_folder, sizeof data_level_folder, "%s\\LVL\\", root.c_str());
        std::snprintf(data_save_folder, sizeof data_save_folder, "%s", ".\\");
        session_level_request = -1;
        session_frontend_request = 0;
        front_profile_index = -1;
        front_state = 0;
        saved_progress_ = progress_table;
    }
    void TearDown() override {
        host_script_load_text("");
        if (front_loaded) front_free();
        dd_leave_display_mode(0);
        display_.reset();
        host_window_reset();
        key_queue_clear();
        session_font_main = {};
        progress_table = saved_progress_;
        session_level_request = -1;
        front_profile_index = -1;
    }

    ScopedPool pool_{pool_session_size, pool_session_rows};
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
    HostWindow* window_ = nullptr;
    std::optional<ScopedDisplay> display_;
    std::array<LevelProgress, progress_levels> saved_progress_{};
};

}  // namespace

TEST_F(Front, LoadReadsTheDiscAndMakesThePlayersFile) {
    front_load();
    EXPECT_EQ(front_loaded, 1);
    ASSERT_NE(front_page_image, nullptr);
    EXPECT_EQ(front_page_image->height, 1208);
    for (int w = 0; w < front_worlds; ++w) {
        ASSERT_NE(front_map_images[static_cast<std::size_t>(w)], nullptr);
        ASSERT_NE(front_globe_images[static_cast<std::size_t>(w)], nullptr);
        // Colours 0..159 of every world are the front end's own.
        EXPECT_EQ(std::memcmp(front_world_palettes[w], front_palette, 480), 0) << w;
    }
    // The edition's level order: network play's starts with level 150.
    EXPECT_EQ(front_level_order[0], POG_EDITION_SOLO ? 0 : 150);
    EXPECT_EQ(read_file("PLAYERS.PGL").size(), profile_file_size);
    EXPECT_EQ(front_pointer_x, 320);
    EXPECT_EQ(session_font_main.line_height, 40);
    front_free();
    EXPECT_EQ(front_loaded, 0);
    EXPECT_EQ(front_page_image, nullptr);
    EXPECT_EQ(front_map_images[4], nullptr);
}

#if !POG_EDITION_SOLO

// The network edition's level map on the shared progress "glinet".
TEST_F(Front, TheLevelMapStepsOverAGapAndPlaysTheSelectedLevel) {
    front_load();
    // World 0 of the disc: 150, 151, a gap, 152. Next level twice, then play.
    Input().to(460, 248).click().wait(4).click().to(576, 416).click().load();
    front_level_select();
    EXPECT_EQ(front_state, front_state_play);
    EXPECT_EQ(front_world, 0);
    EXPECT_EQ(front_slot, 3);
    EXPECT_EQ(level_number, 152);
    EXPECT_EQ(read_file("glinet.PGL").size(), progress_file_size);
    // The last frame shows slot 3's picture from the world's strip.
    const auto strip = disc_file("LV1NETMP");
    EXPECT_EQ(screen_row(248, 176 + 60, 144), image_row(strip, 144, 0, 3 * 144 + 60, 144));
}

TEST_F(Front, PlayOnALockedLevelStaysAndQuitEndsTheMap) {
    // The shared progress with 151 locked.
    progress_table = {};
    for (auto& row : progress_table) row.state = progress_locked;
    progress_table[150].state = progress_open;
    progress_table[151].state = progress_locked;
    for (auto& row : progress_table) for (auto& inv : row.inventions) inv.fill(0xFF);
    progress_save("glinet");
    front_load();
    level_number = 7;
    Input().to(460, 248).click().to(576, 416).click().wait(20).to(64, 416).click().load();
    front_level_select();
    EXPECT_EQ(front_state, front_state_quit);
    EXPECT_EQ(front_slot, 1);
    EXPECT_EQ(level_number, 7);
    // The locked badge lies over the picture.
    const auto page = disc_file("FRNTPAGE");
    const auto badge = image_row(page, 640, 496, 960 + 100, 144);
    const auto shown = screen_row(248, 176 + 100, 144);
    int same = 0, opaque = 0;
    for (int i = 0; i < 144; ++i) {
        if (badge[static_cast<std::size_t>(i)] == 0) continue;
        ++opaque;
        same += shown[static_cast<std::size_t>(i)] == badge[static_cast<std::size_t>(i)];
    }
    EXPECT_GT(opaque, 20);
    EXPECT_EQ(same, opaque);
}

TEST_F(Front, ALevelAtTheLastSlotShowsNoPictureFromPastTheStrip) {
    front_load();
    // The only level of the order at slot 24 of world 0: the map opens there.
    front_level_order.fill(front_entry_gap);
    front_level_order[24] = 150;
    Input().wait(30).to(64, 416).click().load();
    front_level_select();
    EXPECT_EQ(front_state, front_state_quit);
    ASSERT_EQ(front_slot, 24);
    // The picture's place shows the page's background: the strip holds 24
    // pictures, so slot 24 has none.
    const auto page = disc_file("FRNTPAGE");
    for (const int y : {176 + 10, 176 + 70, 176 + 130})
        EXPECT_EQ(screen_row(248, y, 144), image_row(page, 640, 248, 480 + y, 144)) << y;
}

#endif

TEST_F(Front, PlayerSelectionCreatesChoosesAndDeletesAProfile) {
    front_load();
    // Continue with nobody chosen is refused; slot 1 (left column, middle)
    // takes a typed name; continue goes on.
    Input in;
    in.to(576, 416).click().to(174, 250).click().type("Anna").key(13).wait(4).to(576, 416).click().load();
    front_player_select();
    EXPECT_EQ(front_state, front_state_choose);
    EXPECT_EQ(front_profile_index, 1);
    EXPECT_STREQ(profile_current.name.data(), "Anna");
    {
        std::array<PlayerProfile, profile_slots> table{};
        ASSERT_TRUE(profile_parse(read_file("PLAYERS.PGL"), table, nullptr));
        EXPECT_STREQ(table[1].name.data(), "Anna");
        EXPECT_EQ(table[1].free_flag, 0);
    }
    EXPECT_EQ(read_file("GLI1.PGL").size(), progress_file_size);

    // Choose it again, delete it (yes), then quit.
    front_pointer_x = 320;
    front_pointer_y = 240;
    Input().to(174, 250).click().to(322, 420).click().to(440, 420).click().to(64, 416).click().load();
    front_player_select();
    EXPECT_EQ(front_state, front_state_quit);
    std::array<PlayerProfile, profile_slots> table{};
    ASSERT_TRUE(profile_parse(read_file("PLAYERS.PGL"), table, nullptr));
    EXPECT_EQ(table[1].free_flag, 1);
    EXPECT_EQ(table[1].name[0], 0);
    EXPECT_EQ(front_profile_index, -1);
}

TEST_F(Front, TheEndOfLevelPictureFollowsTheOutcome) {
    front_load();
    level_graphics_set = 2;
    struct Case {
        std::uint8_t outcome;
        const char* tune;
    };
    // Outcome 0 (the congratulation animation) never shows a picture or the
    // losing tune after it.
    for (const Case c : {Case{1, "MDWIN.PGL"}, Case{2, "MDLOSE.PGL"}, Case{0, "MDWIN.PGL"}}) {
        SCOPED_TRACE(c.outcome);
        front_level_outcome = c.outcome;
        front_state = front_state_end_picture;
        Input().wait(40).click().load();
        front_end_of_level();
        EXPECT_EQ(front_state, front_state_choose);
        EXPECT_STREQ(music_tune_name, c.tune);
        EXPECT_EQ(dd_display_mode, 2);
        EXPECT_EQ(dd_screen_width, 640);
    }
}

TEST(FrontDeathTest, AFrontEndPictureOfTheWrongSizeIsFatalNamingIt) {
    ScopedPool pool(pool_session_size, pool_session_rows);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "PGLS");
    write_file(dir.path() / "PGLS" / "FRNTPAGE.PGL", std::vector<std::uint8_t>(1000, 1));
    const std::string saved = data_main_folder;
    const std::string root = disc_windows_root(dir.path());
    std::snprintf(data_main_folder, sizeof data_main_folder, "%s\\PGLS\\", root.c_str());
    EXPECT_EXIT(front_load(), testing::ExitedWithCode(0), "FRNTPAGE.PGL is damaged: it has 1000 bytes where 773120");
    std::snprintf(data_main_folder, sizeof data_main_folder, "%s", saved.c_str());
}

#if !POG_EDITION_SOLO

TEST_F(Front, ResultsShowEveryPlayersRowAndLeadOnByHowTheLevelWasLeft) {
    const auto back = disc_file("BACKEND");
    net_player_count = 2;
    session_player_results = {1, 0, 0, 0};
    cmd_results_table = {};
    cmd_results_table[0][1] = 7;
    struct Case {
        std::uint8_t frontend_request, next;
    };
    for (const Case c : {Case{0, front_state_end_picture}, Case{1, front_state_choose}}) {
        session_frontend_request = c.frontend_request;
        Input().wait(40).click().load();
        front_results();
        EXPECT_EQ(front_state, c.next);
        // Row 0 survived (its portrait from x 256), row 1 did not (x 64).
        EXPECT_EQ(screen_row(32, 176 + 30, 64), image_row(back, 640, 256, 480 + 30, 64));
        EXPECT_EQ(screen_row(32, 248 + 30, 64), image_row(back, 640, 64, 480 + 30, 64));
        // Both column headings, and no third row.
        EXPECT_EQ(screen_row(264, 140, 88), image_row(back, 640, 512, 480 + 16 + 4, 88));
        EXPECT_EQ(screen_row(32, 320 + 30, 64), image_row(back, 640, 32, 320 + 30, 64));
    }
    net_player_count = 1;
    session_frontend_request = 0;
}

TEST_F(Front, AJoinerLoadsTheSharedProgressAndGoesStraightToTheSynchronisation) {
    net_is_host = 0;
    front_run(front_state_start);
    net_is_host = 1;
    EXPECT_EQ(front_state, front_state_play);
    EXPECT_EQ(front_loaded, 0);
    EXPECT_EQ(read_file("glinet.PGL").size(), progress_file_size);
    EXPECT_EQ(read_file("PLAYERS.PGL").size(), profile_file_size);
}

TEST_F(Front, TheHostsLevelSettingClosesTheMapAtOnce) {
    net_is_host = 1;
    setenv("POGGLETS_LEVEL", "151", 1);
    front_run(front_state_start);
    unsetenv("POGGLETS_LEVEL");
    EXPECT_EQ(front_state, front_state_play);
    EXPECT_EQ(level_number, 151);
    EXPECT_EQ(session_level_request, -1);
    // Entered to play, or with no state, it returns at once.
    for (const std::uint8_t s : {std::uint8_t{0}, front_state_play, std::uint8_t{7}}) {
        front_run(s);
        EXPECT_EQ(front_loaded, 0);
    }
}

#endif

#if POG_EDITION_SOLO

namespace {

// A players file with slot 0 in use by `name`, and its progress file with
// level 0 open and `level` in `state`.
void write_player(const char* name) {
    std::array<PlayerProfile, profile_slots> table{};
    for (int s = 0; s < profile_slots; ++s) table[static_cast<std::size_t>(s)] = profile_default_row(s);
    std::snprintf(table[0].name.data(), table[0].name.size(), "%s", name);
    table[0].free_flag = 0;
    write_file(std::filesystem::current_path() / "PLAYERS.PGL", profile_serialize(table));
}

// The frames front_load takes on the headless clock (its loading screen), so
// that input for a whole stay begins once the front end is up.
int load_frames() {
    const std::uint64_t t0 = host_clock_micros();
    front_load();
    front_free();
    // Twice what it took once: the loading screen's own pace varies a little.
    return 2 * static_cast<int>((host_clock_micros() - t0) / 16667) + 10;
}

void write_progress(int level, std::uint8_t state) {
    std::array<LevelProgress, progress_levels> t{};
    for (auto& row : t) {
        row.state = progress_locked;
        for (auto& inv : row.inventions) inv.fill(0xFF);
    }
    t[0].state = progress_open;
    t[static_cast<std::size_t>(level)].state = state;
    write_file(std::filesystem::current_path() / "GLI0.PGL", progress_serialize(t));
}

}  // namespace

TEST_F(Front, TheChosenPlayersProgressPicksTheLevelOrderAndWorldPictures) {
    write_player("Anna");
    solo_extended_levels = 0;
    struct Case {
        int level;
        std::uint8_t state;
        bool extended;
    };
    // In turn, so the order is changed both ways while the front end is up:
    // only a level below 100 completed in this edition's way extends it.
    for (const Case c : {Case{5, progress_completed_solo, true}, Case{150, progress_completed_solo, false},
                         Case{99, progress_completed_solo, true}, Case{5, progress_completed, false}}) {
        SCOPED_TRACE(c.level * 100 + c.state);
        write_progress(c.level, c.state);
        win_set_menu_item(104, 2);
        win_set_menu_item(105, 2);
        front_load();
        front_profile_index = 0;
        Input().wait(30).to(64, 416).click().load();
        front_level_select();
        EXPECT_EQ(front_state, front_state_quit);
        EXPECT_EQ(solo_extended_levels, c.extended ? 1 : 0);
        EXPECT_STREQ(progress_file_name, "GLI0");
        EXPECT_STREQ(profile_current.name.data(), "Anna");
        EXPECT_EQ(progress_table[static_cast<std::size_t>(c.level)].state, c.state);
        const auto order = disc_file(c.extended ? "EXTCONV" : "WINCONV");
        EXPECT_TRUE(std::equal(order.begin(), order.end(), front_level_order.begin()));
        // The world of graphics set 1 (world 0) shows the extended pictures.
        const auto pictures = disc_file(c.extended ? "LVEMINIS" : "LV1MINIS");
        ASSERT_EQ(pictures.size(), 144u * 3456u);
        EXPECT_EQ(std::memcmp(front_map_images[0]->pixels, pictures.data(), pictures.size()), 0);
        const auto world1 = disc_file("LV2MINIS");
        EXPECT_EQ(std::memcmp(front_map_images[1]->pixels, world1.data(), world1.size()), 0);
        EXPECT_EQ(win_menu_item_state(104), 1);
        EXPECT_EQ(win_menu_item_state(105), 1);
        front_free();
    }
    solo_extended_levels = 0;
}

TEST_F(Front, AStayGoesFromThePlayerSelectionToALevelAndComesBackByHowTheLevelEnded) {
    for (const int id : {103, 104, 105, 106}) win_set_menu_item(id, 2);
    // Slot 0, a typed name, continue; on the map play sits where continue
    // was, on the first level, which is open.
    const int loading = load_frames();
    Input().wait(loading).to(174, 170).click().type("Bo").key(13).wait(4).to(576, 416).click().wait(30).click().load();
    front_run(front_state_start);
    EXPECT_EQ(front_state, front_state_play);
    EXPECT_EQ(front_loaded, 0);
    EXPECT_EQ(level_number, 0);
    EXPECT_EQ(front_profile_index, 0);
    EXPECT_STREQ(profile_current.name.data(), "Bo");
    EXPECT_EQ(read_file("GLI0.PGL").size(), progress_file_size);
    // A player chosen: a saved game can be loaded; nothing to save or leave.
    EXPECT_EQ(win_menu_item_state(105), 1);
    EXPECT_EQ(win_menu_item_state(104), 1);
    EXPECT_EQ(win_menu_item_state(106), 2);
    EXPECT_EQ(win_menu_item_state(103), 2);

    // After a level: left through the menu, the map comes straight back;
    // otherwise the end-of-level picture (lost) is shown first.
    struct Case {
        std::uint8_t start;
        const char* tune;
    };
    for (const Case c : {Case{front_state_choose, "none"}, Case{front_state_end_picture, "MDLOSE.PGL"}}) {
        SCOPED_TRACE(c.start);
        std::snprintf(music_tune_name, sizeof music_tune_name, "none");
        front_level_outcome = 2;
        // The front end's loading comes first.
        Input in;
        in.wait(loading);
        if (c.start == front_state_end_picture) in.wait(40).click();
        in.wait(30).to(576, 416).click().load();
        front_run(c.start);
        EXPECT_EQ(front_state, front_state_play);
        EXPECT_EQ(level_number, 0);
        EXPECT_STREQ(music_tune_name, c.tune);
        EXPECT_STREQ(progress_file_name, "GLI0");
    }
}

TEST_F(Front, AMissingOrShortProgressFileGetsAMessageAndANewOne) {
    write_player("Anna");
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing);
        std::filesystem::remove("GLI0.PGL");
        if (!missing) write_file(dir_.path() / "GLI0.PGL", std::vector<std::uint8_t>(100, progress_open));
        front_load();
        front_profile_index = 0;
        testing::internal::CaptureStderr();
        progress_load_net();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("The progress file GLI0.PGL is damaged"), std::string::npos) << err;
        EXPECT_EQ(read_file("GLI0.PGL").size(), progress_file_size);
        // The new file opens the first level of the order.
        EXPECT_EQ(progress_table[0].state, progress_open);
        EXPECT_EQ(progress_table[1].state, progress_locked);
        front_free();
    }
}

using FrontQuitDeathTest = Front;

TEST_F(FrontQuitDeathTest, QuitOnThePlayerSelectionEndsTheProgramThroughTheShutdown) {
    const int loading = load_frames();
    Input().wait(loading).to(64, 416).click().load();
    EXPECT_EXIT(front_run(front_state_start), testing::ExitedWithCode(0), "");
}

#endif
