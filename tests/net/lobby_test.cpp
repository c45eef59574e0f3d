// The set-up dialogs, driven by the headless script, with the hub as the
// transport.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_clock.h"
#include "host/host_net.h"
#include "host/host_script.h"
#include "network/lobby.h"
#include "network/net.h"

namespace {

class Lobby : public ::testing::Test {
protected:
    HostNetHub* hub = nullptr;

    void SetUp() override {
        host_clock_reset();
        hub = host_net_hub_create();
        host_net_install_hub(hub);
        lobby_cancelled = 0;
        lobby_allow_alone = 0;
        lobby_player_count = 0;
        net_own_id = 0;
    }
    void TearDown() override {
        host_script_load_text("");
        host_net_hub_free(hub);
        net_directplay = nullptr;
        net_own_id = 0;
    }
    // Makes this machine the host of a hub session with its player.
    std::uint32_t host_session() {
        net_directplay = host_net_hub_endpoint(hub);
        std::uint32_t number = 0;
        EXPECT_TRUE(host_net_open_create(net_directplay, net_application_id.data(), "Test", 4, number));
        EXPECT_TRUE(host_net_create_player(net_directplay, "host", net_own_id));
        return number;
    }
    void join(std::uint32_t number, int n) {
        for (int i = 0; i < n; ++i) {
            HostNet* p = host_net_hub_endpoint(hub);
            host_net_enum_sessions(p, net_application_id.data(), 50);
            std::uint32_t id = 0;
            ASSERT_TRUE(host_net_open_join(p, net_application_id.data(), number));
            ASSERT_TRUE(host_net_create_player(p, "peer" + std::to_string(i), id));
        }
    }
};

TEST_F(Lobby, ANameMustBeGivenAndKeepsSixteenCharacters) {
    host_script_load_text(
        "dialog 143 press 1\n"
        "dialog 143 type ABCDEFGHIJKLMNOPQ\n"
        "dialog 143 press 1\n");
    // The empty name is refused with a box, and the dialog stays for the
    // typed one.
    EXPECT_EQ(lobby_player_name_dialog(), 1);
    EXPECT_EQ(std::string(lobby_name_buffer.data()), "ABCDEFGHIJKLMNOP");
}

TEST_F(Lobby, OnlyIpxProvidersAreOfferedAndTheChosenOneIsMade) {
    host_script_load_text("dialog 129 pick 1\ndialog 129 press 1\n");
    EXPECT_EQ(lobby_connection_dialog(), 1);
    ASSERT_NE(net_directplay, nullptr);
    EXPECT_NE(host_net_hub_address(net_directplay), 0u);  // the hub's, the second entry
}

TEST_F(Lobby, ConnectWithoutASessionSaysSoAndCancelEndsTheSetUp) {
    net_directplay = host_net_hub_endpoint(hub);
    host_script_load_text("dialog 130 press 1006\ndialog 130 press 2\n");
    EXPECT_EQ(lobby_session_dialog(), 0);  // Connect kept it open; Cancel ended it
    EXPECT_EQ(lobby_cancelled, 1);
    EXPECT_EQ(net_directplay, nullptr);
}

TEST_F(Lobby, TheSecondSessionOfTheListIsJoined) {
    std::uint32_t numbers[2] = {};
    const char* names[2] = {"one", "two"};
    for (int i = 0; i < 2; ++i) {
        HostNet* h = host_net_hub_endpoint(hub);
        std::uint32_t id = 0;
        ASSERT_TRUE(host_net_open_create(h, net_application_id.data(), names[i], 4, numbers[i]));
        ASSERT_TRUE(host_net_create_player(h, names[i], id));
    }
    // The list holds them in the order of their numbers.
    const std::string second = numbers[0] > numbers[1] ? "one" : "two";
    net_directplay = host_net_hub_endpoint(hub);
    host_script_load_text("dialog 130 pick 1\ndialog 130 press 1006\n");
    EXPECT_EQ(lobby_session_dialog(), 2);
    std::uint32_t id = 0;
    ASSERT_TRUE(host_net_create_player(net_directplay, "me", id));
    bool with_second = false;
    for (const auto& p : host_net_players(net_directplay)) with_second = with_second || p.name == second;
    EXPECT_TRUE(with_second);
}

TEST_F(Lobby, AloneTheHostNeedsTheHiddenNameToPlay) {
    host_session();
    host_script_load_text("dialog 140 press 1\ndialog 140 sleep 100\n");
    EXPECT_EQ(lobby_players_dialog(), 0);  // refused ("No-one to play with!"), then cancelled
    lobby_allow_alone = 1;
    host_script_load_text("dialog 140 press 1\n");
    EXPECT_EQ(lobby_players_dialog(), 1);
    EXPECT_EQ(lobby_player_count, 1);
}

TEST_F(Lobby, FourPlayersCloseThePlayersDialogAndNoFifthIsCounted) {
    const std::uint32_t number = host_session();
    join(number, 3);
    host_script_load_text("");
    EXPECT_EQ(lobby_players_dialog(), 1);  // at the first tick, by itself
    EXPECT_EQ(lobby_player_count, 4);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NE(net_player_ids[i], 0u);
    // The session takes nobody else now.
    HostNet* late = host_net_hub_endpoint(hub);
    host_net_enum_sessions(late, net_application_id.data(), 50);
    EXPECT_FALSE(host_net_open_join(late, net_application_id.data(), number));
}

}  // namespace
