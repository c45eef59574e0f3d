// The chat's keys and line editor, and what the frame draws of the network
// game over a level of the free disc: the feedback markers from their bank
// (team-coloured ones in the team's colours), the other players' hand records
// and darkened pointers, and the chat lines with their senders' names.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "driver/drive.h"
#include "host/host_display.h"
#include "host/host_png.h"
#include "interface/control.h"
#include "interface/hand.h"
#include "network/chat.h"
#include "network/cmd.h"
#include "network/marker.h"
#include "network/net.h"
#include "platform/gfx.h"
#include "platform/key.h"
#include "platform/pool.h"
#include "world/frame.h"
#include "world/level.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

namespace fs = std::filesystem;

struct NetOverlay : ::testing::Test {
    fs::path out;
    void SetUp() override {
        drive_open((fs::path(POG_TEST_DATA_DIR) / "disc").c_str());
        drive_level_begin(2, 3);
        // Two machines: this one is player 0, player 1 plays elsewhere.
        net_player_count = 2;
        net_player_active = {1, 1, 0, 0};
        std::snprintf(net_player_names[1].data(), net_name_size, "Bramble");
        out = fs::path(POG_BINARY_DIR) / "captures" / "net" / "overlay";
        fs::create_directories(out);
        key_queue_clear();
    }
    void TearDown() override {
        key_queue_clear();
        net_player_count = 1;
        net_player_names[1] = {};
        drive_level_end();
        drive_close();
    }
    static const std::uint8_t* screen(int& pitch) {
        int w = 0, h = 0;
        return host_display_frame(w, h, pitch);
    }
    // The back buffer as the frame left it (before the pointer and present).
    static std::uint8_t at(int x, int y) { return gfx_screen->pixels[y * gfx_screen->width + x]; }
    void capture(const char* name) {
        int w = 0, h = 0, pitch = 0;
        const std::uint8_t* px = host_display_frame(w, h, pitch);
        ASSERT_NE(px, nullptr);
        EXPECT_TRUE(host_png_write_indexed((out / name).c_str(), px, w, h, pitch, host_display_frame_palette()));
    }
    static void type(const char* text) {
        for (const char* p = text; *p; ++p) key_queue_push(*p);
    }
};

TEST_F(NetOverlay, MarkersLiveInThePoolWithTheirBankDuringTheLevel) {
    ASSERT_NE(marker_bank, nullptr);
    EXPECT_EQ(marker_bank->width, 16);
    EXPECT_EQ(marker_bank->height, 16 * marker_bank_cells);
    EXPECT_EQ(hand_ground_key, 1u);
    for (const FeedbackMarker& m : feedback_markers) EXPECT_EQ(m.state, marker_free_state);
    const std::uint32_t blocks = pool_blocks_in_use();
    drive_level_end();
    EXPECT_EQ(marker_bank, nullptr);
    EXPECT_LT(pool_blocks_in_use(), blocks);
    drive_level_begin(2, 3);
    EXPECT_TRUE(marker_bank_check(16 * 16 * 100));
    EXPECT_FALSE(marker_bank_check(16 * 16 * 100 - 1));
}

TEST_F(NetOverlay, TheFrameDrawsMarkersRemoteHandsAndDarkenedPointers) {
    for (int i = 0; i < 40; ++i) drive_frame();  // the level has faded in
    PlayerControl& me = control_table[0];
    const int vx = me.view_x, vy = me.view_y;
    // A lure flag of team 2 (team-coloured) and an order target.
    marker_place(static_cast<std::int16_t>(vx + 100), static_cast<std::int16_t>(vy + 100), 1, 11, 2);
    marker_place(static_cast<std::int16_t>(vx + 200), static_cast<std::int16_t>(vy + 100), 8, 80, 0);
    // Player 1 holds a creature at its pointer, and points a little lower.
    FeedbackMarker& r = marker_remote_pointers[1];
    r = FeedbackMarker{};
    r.state = 4;
    r.frame = 97;
    r.held = 1;
    r.key = 5;
    PlayerControl& other = control_table[1];
    other.map_x = static_cast<std::int16_t>(vx + 300);
    other.map_y = static_cast<std::int16_t>(vy + 100);
    other.cursor = 0;
    // The same frame without player 1 shows what its pointer darkens.
    net_player_active[1] = 0;
    drive_frame();
    std::vector<std::uint8_t> without(gfx_screen->pixels, gfx_screen->pixels + gfx_screen->width * 480);
    net_player_active[1] = 1;
    drive_frame();
    capture("markers.png");
    int flag_team = 0, target = 0, remote = 0, dark = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::uint8_t f = at(100 + x, 100 + y);
            flag_team += f == 234 + 4 || f == 235 + 4;
            target += at(200 + x, 100 + y) == marker_bank->pixels[(80 * 16 + y) * 16 + x] &&
                      marker_bank->pixels[(80 * 16 + y) * 16 + x] != 0;
        }
    // The held creature follows player 1's pointer: its record is drawn there
    // in player 1's colours; the pointer darkens what lies under it.
    for (int y = -24; y < 24; ++y)
        for (int x = -24; x < 24; ++x) {
            const std::uint8_t p = at(300 + x, 100 + y);
            const std::uint8_t before = without[static_cast<std::size_t>((100 + y) * gfx_screen->width + 300 + x)];
            remote += p == 234 + 2 || p == 235 + 2;
            dark += p != before && p == (before | 0x80);
        }
    EXPECT_GT(flag_team, 10) << "the flag in team 2's colours";
    EXPECT_GT(target, 10) << "the target cell as the bank holds it";
    EXPECT_GT(remote, 4) << "player 1's held creature in its colours";
    EXPECT_GT(dark, 10) << "player 1's pointer darkens the view";
}

TEST_F(NetOverlay, AChatLineIsTypedSentAndShownWithItsSendersName) {
    game_running = 1;
    // Z is the local player's own key: nothing opens.
    type("Z");
    drive_frame();
    EXPECT_EQ(chat_input_open, 0);
    // X opens the line to player 1; the typed keys go to the line, not to the
    // game (the 'a' would call the advisor).
    type("X");
    drive_frame();
    ASSERT_EQ(chat_input_open, 1);
    EXPECT_EQ(chat_input_recipient, 1);
    type("a plan");
    for (int i = 0; i < 6; ++i) drive_frame();
    EXPECT_STREQ(chat_input_text.data(), "a plan");
    capture("chat-input.png");
    key_queue_push(key_code_enter);
    cmd_outgoing_next = cmd_next_free(cmd_outgoing);
    drive_frame();
    EXPECT_EQ(chat_input_open, 0);
    // N shows the players' names.
    type("N");
    drive_frame();
    EXPECT_EQ(chat_show_players, 1);

    // A line from player 1 is shown with " - Bramble" after it, then expires.
    ChatLine& line = chat_lines[1];
    std::snprintf(line.text.data(), chat_text_size, "%s", "over the hill");
    line.complete = 1;
    line.stamp = game_frame_counter;
    drive_frame();
    capture("chat-line.png");
    EXPECT_EQ(chat_show_players, 0) << "a shown line hides the list";
    const std::uint8_t ink = level_graphics_index.level_text_colour;
    int lit = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 300; ++x) lit += at(x, y) == ink;
    EXPECT_GT(lit, 30);
    for (int i = 0; i < chat_line_lifetime + 2; ++i) drive_frame();
    EXPECT_EQ(line.stamp, 0u) << "the line expired";
}

}  // namespace
