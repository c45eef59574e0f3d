#include "host/host_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/host_clock.h"
#include "host/host_display.h"
#include "host/host_script.h"
#include "platform/win.h"

namespace {

struct Seen {
    std::uint32_t message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
};
std::vector<Seen> seen;

std::intptr_t recording_proc(HostWindow* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    seen.push_back({m, wp, lp});
    return host_window_default_proc(w, m, wp, lp);
}

int ticks = 0;
void tick(HostWindow*, std::uint32_t, std::uintptr_t, std::uint32_t) { ++ticks; }

struct HostWindowTest : ::testing::Test {
    void SetUp() override {
        host_window_reset();
        host_clock_reset();
        seen.clear();
        ticks = 0;
    }
    void TearDown() override { host_window_reset(); }
};

void pump() {
    HostMessage m;
    while (host_peek_message(m, true)) host_dispatch_message(m);
}

}  // namespace

TEST_F(HostWindowTest, QueueDispatchAndSynchronousDestroy) {
    HostWindow* w = host_window_create("w", recording_proc, 0, 0, 10, 10);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, host_msg_create);
    host_post_message(w, host_msg_user, 7, -3);
    HostMessage m;
    ASSERT_TRUE(host_peek_message(m, false));
    ASSERT_TRUE(host_peek_message(m, true));  // still there after a peek without removal
    EXPECT_EQ(m.message, host_msg_user);
    host_dispatch_message(m);
    EXPECT_EQ(seen.back().wparam, 7u);
    EXPECT_EQ(seen.back().lparam, -3);
    EXPECT_FALSE(host_peek_message(m, false));

    // Destroy runs the destroy message before it returns and drops the
    // window's queued messages.
    host_post_message(w, host_msg_user, 1, 0);
    host_window_destroy(w);
    EXPECT_EQ(seen.back().message, host_msg_destroy);
    EXPECT_FALSE(host_window_exists(w));
    EXPECT_FALSE(host_peek_message(m, false));

    // The close message, passed on to the default procedure, destroys the window.
    HostWindow* v = host_window_create("v", recording_proc, 0, 0, 10, 10);
    host_post_message(v, host_msg_close, 0, 0);
    pump();
    EXPECT_FALSE(host_window_exists(v));
    EXPECT_EQ(seen.back().message, host_msg_destroy);

    host_post_quit(0);
    EXPECT_FALSE(host_get_message(m));
    EXPECT_EQ(m.message, host_msg_quit);
}

TEST_F(HostWindowTest, TimersAreCoalesced) {
    HostWindow* w = host_window_create("t", recording_proc, 0, 0, 10, 10);
    host_timer_set(w, 1, 16, tick);
    host_clock_advance(15000);
    pump();
    EXPECT_EQ(ticks, 0);
    host_clock_advance(1000);
    pump();
    EXPECT_EQ(ticks, 1);
    // A long wait brings one message, not one per missed period.
    host_clock_advance(160000);
    pump();
    EXPECT_EQ(ticks, 2);
    // A timer without a callback reaches the window procedure.
    host_timer_set(w, 2, 500, nullptr);
    host_clock_advance(500000);
    pump();
    bool timer_seen = false;
    for (const Seen& s : seen) timer_seen |= s.message == host_msg_timer && s.wparam == 2;
    EXPECT_TRUE(timer_seen);
    // get waits for the next timer by moving the virtual clock.
    host_timer_kill(w, 2);
    const std::uint64_t before = host_clock_micros();
    HostMessage m;
    ASSERT_TRUE(host_get_message(m));
    EXPECT_EQ(m.message, host_msg_timer);
    EXPECT_GE(host_clock_micros() - before, 1u);
    host_timer_kill(w, 1);
    host_window_destroy(w);
}

TEST_F(HostWindowTest, ScriptedInputArrivesOnItsVerticalBlank) {
    host_script_load_text(
        "input 2 key_down F1\n"
        "input 2 key_up F1\n"
        "input 3 text Ab\n"
        "input 3 mouse 100 50\n"
        "input 3 left down\n"
        "input 4 activate 0\n"
        "input 5 key_down nonsense\n"
        "input 5 close\n");
    HostWindow* w = host_window_create("s", recording_proc, 0, 0, 10, 10);
    seen.clear();
    auto vblank = [] {
        host_dd_wait_vblank();
        pump();
    };
    vblank();  // 1
    EXPECT_TRUE(seen.empty());
    vblank();  // 2
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, host_msg_key_down);
    EXPECT_EQ(seen[0].wparam, host_key_f1);
    EXPECT_EQ(seen[1].message, host_msg_key_up);
    vblank();  // 3
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[2].message, host_msg_char);
    EXPECT_EQ(seen[2].wparam, 'A');
    EXPECT_EQ(seen[3].wparam, 'b');
    EXPECT_EQ(seen[4].message, host_msg_mouse_move);
    EXPECT_EQ(seen[5].message, host_msg_left_down);
    EXPECT_EQ(seen[5].lparam, 100 | (50 << 16));
    int x = 0, y = 0;
    host_cursor_get(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    vblank();  // 4
    EXPECT_EQ(seen.back().message, host_msg_activate_app);
    EXPECT_EQ(seen.back().wparam, 0u);
    vblank();  // 5: the bad line is skipped, the close destroys the window
    EXPECT_FALSE(host_window_exists(w));
}

TEST_F(HostWindowTest, AClickShorterThanAFrameIsSeenByTheNextLook) {
    // A frame as the game runs it: pump, look at the pointer, pump.
    host_script_load_text(
        "input 2 left down\n"
        "input 2 left up\n"
        "input 3 right down\n"
        "input 3 right up\n"
        "input 4 left down\n"
        "input 5 left up\n"
        "input 6 left down\n"
        "input 6 left up\n");
    HostWindow* w = host_window_create("c", recording_proc, 0, 0, 10, 10);
    int left = 0, right = 0;
    auto buttons = [&] {
        for (const Seen& s : seen) {
            if (s.message == host_msg_left_down || s.message == host_msg_left_up) left = s.message == host_msg_left_down;
            if (s.message == host_msg_right_down || s.message == host_msg_right_up)
                right = s.message == host_msg_right_down;
        }
        seen.clear();
    };
    auto frame = [&](bool look) {
        host_dd_wait_vblank();
        pump();
        buttons();
        const int l = left, r = right;
        if (look) {
            int x = 0, y = 0;
            host_cursor_get(x, y);
        }
        pump();
        buttons();
        return l * 10 + r;
    };
    frame(true);                 // 1
    EXPECT_EQ(frame(true), 10);  // 2: the tap is seen by this frame's look
    EXPECT_EQ(left, 0);          // and released after it
    EXPECT_EQ(frame(true), 1);   // 3: the right button likewise
    EXPECT_EQ(right, 0);
    EXPECT_EQ(frame(true), 10);  // 4: a press held over frames is not kept back
    EXPECT_EQ(frame(true), 0);   // 5: its release comes at once
    // 6: nobody looks: the release is kept for a tenth of a second at most.
    EXPECT_EQ(frame(false), 10);
    int frames = 0;
    while (left && frames < 60) {
        frame(false);
        ++frames;
    }
    EXPECT_EQ(left, 0);
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 7);
    host_window_destroy(w);
}

TEST_F(HostWindowTest, InactivePumpWaitsForReactivation) {
    // The pump does not return while the application is inactive; scripted
    // reactivation at vertical blank 30 ends the wait.
    host_script_load_text("input 30 activate 1\n");
    struct Proc {
        static std::intptr_t activate(HostWindow* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
            if (m == host_msg_activate_app) win_app_active = wp ? 1 : 0;
            return host_window_default_proc(w, m, wp, lp);
        }
    };
    HostWindow* w = host_window_create("a", Proc::activate, 0, 0, 10, 10);
    win_app_active = 0;
    EXPECT_EQ(win_pump_messages(), 0);
    EXPECT_EQ(win_app_active, 1);
    EXPECT_GE(host_clock_micros(), 500000u);
    host_window_destroy(w);
}
