#include "platform/win.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/host_clock.h"
#include "host/host_script.h"
#include "host/host_window.h"
#include "interface/control.h"
#include "interface/panel.h"
#include "interface/pointer.h"
#include "platform/dd.h"
#include "platform/key.h"
#include "support/test_display.h"
#include "support/test_support.h"
#include "world/frame.h"
#include "world/level.h"
#include "world/session.h"
#if !POG_EDITION_SOLO
#include "network/cmd.h"
#include "network/cmd_exec.h"
#include "network/cmd_issue.h"
#endif

namespace {

// A main window on the headless host, with the shell's state as start-up
// leaves it.
struct MainWindow {
    HostWindow* w;
    MainWindow() {
        host_window_reset();
        key_queue_clear();
        win_ready = 1;
        win_app_active = 1;
        win_inactive_idle = nullptr;
        win_mouse_left = win_mouse_right = win_mouse_right_latch = 0;
        session_in_level = 0;
        game_running = 1;
        game_input_enabled = 1;
        game_quit_prompt_open = 0;
        game_paused_shown = 0;
        control_local_player = 0;
        control_current = &control_table[0];
        control_table[0] = {};
        dd_screen_width = 640;
        dd_screen_height = 480;
        w = host_window_create("Pogglets for Windows 95", win_main_proc, 0, 0, 480, 50);
    }
    ~MainWindow() {
        host_window_reset();
        key_queue_clear();
    }
    void send(std::uint32_t message, std::uintptr_t wparam = 0) { host_window_send(w, message, wparam, 0); }
};

}  // namespace

TEST(Win, FunctionKeysQueueTheirCharactersOnKeyUpOnly) {
    MainWindow m;
    ASSERT_NE(m.w, nullptr);
    const char expected[6] = {'Z', 'X', 'C', 'V', 'B', 'N'};
    for (int i = 0; i < 6; ++i) {
        m.send(host_msg_key_down, host_key_f1 + static_cast<unsigned>(i));
        EXPECT_EQ(key_queue_count(), 0) << "F" << i + 1;
        m.send(host_msg_key_up, host_key_f1 + static_cast<unsigned>(i));
        ASSERT_EQ(key_queue_count(), 1) << "F" << i + 1;
        EXPECT_EQ(key_queue_pop(), expected[i]);
    }
    m.send(host_msg_key_up, host_key_f1 + 6);  // F7 queues nothing
    m.send(host_msg_char, 'q');
    ASSERT_EQ(key_queue_count(), 1);
    EXPECT_EQ(key_queue_pop(), 'q');
}

namespace {
// The network edition's prompt acts when its order runs: run what is queued.
void run_queued_orders() {
#if !POG_EDITION_SOLO
    for (Command& c : cmd_outgoing)
        if (c.kind < cmd_kind_count && cmd_executors[c.kind]) cmd_executors[c.kind](c);
    cmd_list_clear(cmd_outgoing.data(), 1);
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
#endif
}
}  // namespace

TEST(Win, EscapeOpensTheQuitPromptOnlyInALevel) {
    MainWindow m;
    m.send(host_msg_key_down, host_key_escape);
    m.send(host_msg_key_up, host_key_escape);
    EXPECT_EQ(game_quit_prompt_open, 0);
    EXPECT_EQ(game_running, 1);
    EXPECT_EQ(game_input_enabled, 1);
    EXPECT_EQ(key_queue_count(), 0);

    session_in_level = 1;
#if !POG_EDITION_SOLO
    cmd_executors_install();
    const std::uint16_t players_before = level_player_count;
    level_player_count = 1;
    cmd_list_clear(cmd_outgoing.data(), 1);
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    cmd_pause_holder = 4;
#endif
    m.send(host_msg_key_down, host_key_escape);
    EXPECT_EQ(game_quit_prompt_open, 0);  // not on the press
    m.send(host_msg_key_up, host_key_escape);
    run_queued_orders();
    EXPECT_EQ(game_quit_prompt_open, 1);
    EXPECT_EQ(game_running, 0);
    EXPECT_EQ(game_input_enabled, 0);

    // 'n' closes it again and the game runs on.
    key_queue_push('n');
    game_keyboard();
    run_queued_orders();
    EXPECT_EQ(game_quit_prompt_open, 0);
    EXPECT_EQ(game_running, 1);
    EXPECT_EQ(game_input_enabled, 1);
#if !POG_EDITION_SOLO
    level_player_count = players_before;
    cmd_executors.fill(nullptr);
#endif
    session_in_level = 0;
}

TEST(Win, ActivationActsOnlyOnceTheWindowIsReady) {
    MainWindow m;
    win_ready = 0;
    m.send(host_msg_activate_app, 0);
    EXPECT_EQ(win_app_active, 1);
    win_ready = 1;
    dd_display_left = 1;  // nothing to leave
    m.send(host_msg_activate_app, 0);
    EXPECT_EQ(win_app_active, 0);
    panel_redraw_tools = panel_full_redraw = 0;
    win_app_active = 1;
}

TEST(Win, PumpStandsStillWhileInactiveUntilTheApplicationComesBack) {
    MainWindow m;
    // Coming back enters the display again, on the main window.
    ScopedPool pool{1 << 21};
    ScopedDisplay display(m.w);
    dd_enter_display_mode(0);
    m.send(host_msg_activate_app, 0);
    ASSERT_EQ(win_app_active, 0);
    EXPECT_EQ(dd_display_left, 1);
    host_clock_reset();  // on a vertical blank, whatever the tests before waited
    const std::uint64_t start = host_clock_micros();
    // Activation arrives from the script at vertical blank 30 from the start.
    host_script_load_text("input " + std::to_string(start / 16667 + 30) + " activate 1\n");
    std::uint32_t frames = 0;
    while (win_app_active == 0) {
        win_pump_messages();
        ++frames;
    }
    EXPECT_EQ(frames, 1u);  // the one pump returned only once active again
    EXPECT_GE(host_clock_micros() - start, 29u * 16667u);
    EXPECT_EQ(dd_display_left, 0);
    EXPECT_EQ(panel_full_redraw, 2);
    host_script_load_text("");
    panel_redraw_tools = panel_redraw_slots = panel_full_redraw = 0;
}

TEST(Win, WhileInactiveTheIdleWorkRunsUntilTheApplicationComesBack) {
    MainWindow m;
    ScopedPool pool{1 << 21};
    ScopedDisplay display(m.w);
    dd_enter_display_mode(0);
    m.send(host_msg_activate_app, 0);
    const std::uint64_t start = host_clock_micros();
    host_script_load_text("input " + std::to_string(start / 16667 + 20) + " activate 1\n");
    static int idled = 0;
    idled = 0;
    // The idle work lets time pass, as the transport's wait does.
    win_inactive_idle = [] {
        ++idled;
        dd_wait_vblank();
    };
    EXPECT_EQ(win_pump_messages(), 0);
    win_inactive_idle = nullptr;
    EXPECT_EQ(win_app_active, 1);
    EXPECT_GE(idled, 15);
    host_script_load_text("");
    panel_redraw_tools = panel_redraw_slots = panel_full_redraw = 0;
}

TEST(Win, LogoScreensWaitForAHeldButtonWhileTheClockMovesOn) {
    MainWindow m;
    ScopedPool pool{1 << 21};
    win_main_window = m.w;
    dd_display_left = 1;
    dd_display_mode = 2;
    m.send(host_msg_left_down);
    ASSERT_EQ(win_mouse_left, 1);
    // The release comes from the script 45 vertical blanks from now; the wait
    // must move the virtual clock to get there (the alarm ends a wait that
    // never would).
    const long release = static_cast<long>(host_clock_micros() / 16667) + 45;
    host_script_load_text("input " + std::to_string(release) + " left up\n");
    alarm(20);
    win_show_logos();
    alarm(0);
    EXPECT_EQ(win_mouse_left, 0);
    EXPECT_GE(host_clock_micros(), static_cast<std::uint64_t>(release) * 1000000 / 60);
    EXPECT_EQ(dd_display_mode, 2);
    host_script_load_text("");
    dd_leave_display_mode(0);
    win_main_window = nullptr;
}

TEST(Win, ReadMouseTakesHalfTheMotionFromTheCentreAndRecentres) {
    MainWindow m;
    struct Case {
        int x, y;
        std::int16_t dx, dy;
    };
    for (const Case c : {Case{400, 300, 40, 30}, Case{317, 237, -1, -1}, Case{0, 479, -160, 119}}) {
        host_cursor_set(c.x, c.y);
        win_read_mouse(1);
        EXPECT_EQ(control_table[0].mouse_dx, c.dx) << c.x;
        EXPECT_EQ(control_table[0].mouse_dy, c.dy) << c.y;
        int x = 0, y = 0;
        host_cursor_get(x, y);
        EXPECT_EQ(x, 320);
        EXPECT_EQ(y, 240);
    }
    m.send(host_msg_right_down);
    m.send(host_msg_left_down);
    win_read_mouse(1);
    EXPECT_EQ(control_table[0].buttons, 3);
    m.send(host_msg_left_up);
    win_read_mouse(1);
    EXPECT_EQ(control_table[0].buttons, 2);
    EXPECT_EQ(win_mouse_right_latch, 1);
    // The pointer context gets the three latches as they stand.
    EXPECT_EQ(pointer_hits.button_left, 0);
    EXPECT_EQ(pointer_hits.button_right, 1);
    EXPECT_EQ(pointer_hits.button_right_latch, 1);
    win_mouse_right_latch = 0;  // taken by a click
    win_read_mouse(1);
    EXPECT_EQ(pointer_hits.button_right, 1);
    EXPECT_EQ(pointer_hits.button_right_latch, 0);

    // With input off, nothing reaches the row; the click latch clears once
    // every button is up.
    game_input_enabled = 0;
    control_table[0].click_latch = 1;
    host_cursor_set(500, 100);
    win_read_mouse(1);
    EXPECT_EQ(control_table[0].buttons, 0);
    EXPECT_EQ(control_table[0].mouse_dx, 0);
    EXPECT_EQ(pointer_hits.button_right, 0);
    EXPECT_EQ(control_table[0].click_latch, 1);  // the right button is still down
    m.send(host_msg_right_up);
    win_read_mouse(1);
    EXPECT_EQ(control_table[0].click_latch, 0);
    game_input_enabled = 1;
}

TEST(Win, QuitPromptNoGoesBackToTheGameAndYesEndsTheProgram) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    MainWindow m;
    win_main_window = m.w;
    dd_display_left = 1;
    host_script_load_text("box no\n");
    panel_redraw_tools = 0;
    m.send(host_msg_close);
    EXPECT_TRUE(host_window_exists(m.w));
    EXPECT_EQ(panel_redraw_tools, 4);
    EXPECT_EQ(panel_full_redraw, 2);
    dd_leave_display_mode(0);

    host_script_load_text("box yes\n");
    EXPECT_EXIT(m.send(host_msg_close), testing::ExitedWithCode(0), no_fatal_error());
    host_script_load_text("");
    win_main_window = nullptr;
}

TEST(Win, ShutdownAndTheFatalPathFreeOnlyWhatExists) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    // Nothing made yet: no pool, no screen, no display object.
    EXPECT_EXIT(win_shutdown(), testing::ExitedWithCode(0), no_fatal_error());
    // A fatal error with the main window up runs the shutdown once and still
    // writes its message.
    EXPECT_EXIT(
        {
            MainWindow m;
            win_main_window = m.w;
            win_fatal_exit("Could not find data file: X");
        },
        testing::ExitedWithCode(0), "Could not find data file: X");
    EXPECT_EQ(read_text(dir.path() / "DDERR.OUT"), "Could not find data file: X\n\n");
}
