// The game messages and the lockstep turn engine, against scripted peers on
// the in-process hub.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_clock.h"
#include "host/host_net.h"
#include "network/cmd.h"
#include "network/lobby.h"
#include "network/net.h"
#include "network/sync.h"
#include "network/turn.h"
#include "platform/bytes.h"
#include "platform/rng.h"
#include "platform/win.h"
#include "support/test_support.h"
#include "world/level.h"
#include "world/session.h"
#include "world/tick.h"

namespace {

Command order(std::uint8_t kind, std::uint8_t player, std::uint16_t sub_turn = 0, std::uint32_t stamp = 0,
              std::uint8_t tag = 0) {
    Command c{};
    c.kind = kind;
    c.player = player;
    c.sub_turn = sub_turn;
    c.stamp = stamp;
    c.set_u8(8, tag);
    return c;
}

// This machine (player 0) and scripted peers (players 1..) in one session on
// the hub; the game tables set up as the lobby leaves them.
class NetGame : public ::testing::Test {
protected:
    ScopedPool pool;
    HostNetHub* hub = nullptr;
    std::vector<HostNet*> peers;
    std::vector<std::uint32_t> ids;
    std::vector<std::pair<int, Command>> executed;  // (turn, record)

    // With peer_hosts the first peer creates the session (and has the
    // smallest id), else this machine does.
    void start(int players, bool peer_hosts = false) {
        host_clock_reset();
        hub = host_net_hub_create();
        const std::uint8_t app[16] = {'g'};
        std::uint32_t number = 0;
        HostNet* first = nullptr;
        if (peer_hosts) {
            first = host_net_hub_endpoint(hub);
            ASSERT_TRUE(host_net_open_create(first, app, "game", 4, number));
            std::uint32_t id = 0;
            ASSERT_TRUE(host_net_create_player(first, "host", id));
            net_directplay = host_net_hub_endpoint(hub);
            host_net_enum_sessions(net_directplay, app, 50);
            ASSERT_TRUE(host_net_open_join(net_directplay, app, number));
            ASSERT_TRUE(host_net_create_player(net_directplay, "me", net_own_id));
            peers.push_back(first);
            ids.push_back(net_own_id);
            ids.push_back(id);
        } else {
            net_directplay = host_net_hub_endpoint(hub);
            ASSERT_TRUE(host_net_open_create(net_directplay, app, "game", 4, number));
            ASSERT_TRUE(host_net_create_player(net_directplay, "me", net_own_id));
            ids.push_back(net_own_id);
        }
        for (int i = static_cast<int>(ids.size()); i < players; ++i) {
            HostNet* p = host_net_hub_endpoint(hub);
            host_net_enum_sessions(p, app, 50);
            ASSERT_TRUE(host_net_open_join(p, app, number));
            std::uint32_t id = 0;
            ASSERT_TRUE(host_net_create_player(p, "peer", id));
            peers.push_back(p);
            ids.push_back(id);
        }
        settle();
        drain_local();
        for (HostNet* p : peers) peer_messages(p);
        net_player_count = static_cast<std::uint8_t>(players);
        net_player_ids = {};
        for (int i = 0; i < players; ++i) net_player_ids[static_cast<std::size_t>(i)] = ids[static_cast<std::size_t>(i)];
        net_local_player = 0;
        net_is_host = 1;
        net_status = 0;
        net_desync = 0;
        net_dropped = 0;
        net_key = 0x1234;
        game_tick_count = 0;
        game_frame_counter = 0;  // stamped into the orders
        turn_period = 1;
        net_tables_init();
        turn_init();
        turn_reset_counters();
        for (auto& e : cmd_executors) e = [](Command& c) { recorded().push_back(c); };
        recorded().clear();
    }
    void TearDown() override {
        cmd_executors.fill(nullptr);
        turn_free();
        win_inactive_idle = nullptr;  // set by the tables' start for this transport
        host_net_hub_free(hub);
        net_directplay = nullptr;
        net_own_id = 0;
        net_player_count = 1;
        net_player_active = {1, 0, 0, 0};
        net_phase = NetPhase::lobby;
    }
    static std::vector<Command>& recorded() {
        static std::vector<Command> r;
        return r;
    }
    void settle(int ms = 20) {
        for (int i = 0; i < ms; ++i) host_net_pending(net_directplay, 1);
    }
    void drain_local() {
        while (net_receive()) {
        }
    }
    // What a peer received, as (header, payload) pairs.
    std::vector<std::pair<NetHeader, std::vector<std::uint8_t>>> peer_messages(HostNet* p) {
        std::vector<std::pair<NetHeader, std::vector<std::uint8_t>>> out;
        std::uint8_t buf[508];
        std::size_t size = 0;
        std::uint32_t from = 0;
        while (host_net_pending(p) && host_net_receive(p, from, buf, sizeof buf, size)) {
            if (from == 0 || size < 16) continue;
            ByteReader r(buf, size);
            NetHeader h;
            net_header_read(r, h);
            out.push_back({h, std::vector<std::uint8_t>(buf + 16, buf + size)});
        }
        return out;
    }
    // A peer sends raw bytes to this machine.
    void raw(int peer, const std::vector<std::uint8_t>& bytes) {
        ASSERT_TRUE(host_net_send(peers[static_cast<std::size_t>(peer - 1)], net_own_id, bytes.data(), bytes.size()));
        settle(5);
    }
    static std::vector<std::uint8_t> message(NetHeader h, const std::vector<Command>& records) {
        ByteWriter w;
        net_header_write(w, h);
        for (const Command& c : records) cmd_write(w, c);
        return w.take();
    }
    // Peer p's turn list for turn t with its orders and the end record.
    void send_turn(int p, std::uint32_t t, std::vector<Command> records, std::uint32_t key = 0x1234,
                   std::uint32_t type = 1) {
        records.push_back(Command{});
        raw(p, message({t, static_cast<std::uint32_t>(p), type, key}, records));
    }
    // Takes every waiting message as the turn engine does.
    void dispatch_all() {
        while (net_receive()) {
            if (net_system_flag) net_system_message();
            else net_dispatch_message();
        }
    }
};

TEST(NetMessage, APayloadOf492BytesMakes508AndOneMoreIsRefused) {
    std::vector<std::uint8_t> payload(493, 7);
    net_key = 0xBEEF;
    EXPECT_EQ(net_build_message(5, 1, 1, payload.data(), 492), 1);
    EXPECT_EQ(net_send_size, 508);
    ByteReader r(net_send_buffer.data(), 16);
    NetHeader h;
    net_header_read(r, h);
    EXPECT_EQ(h.turn, 5u);
    EXPECT_EQ(h.sender, 1u);
    EXPECT_EQ(h.type, 1u);
    EXPECT_EQ(h.key, 0xBEEFu);
    EXPECT_EQ(net_send_buffer[507], 7);
    EXPECT_EQ(net_build_message(6, 1, 1, payload.data(), 493), 0);
    EXPECT_EQ(net_send_size, 16);  // the bare header
}

TEST_F(NetGame, EqualRecordsRunInTheTurnsPriorityOrderAndLaterSubTurnsLast) {
    start(2);
    Command* buf = turn_slots[0];
    cmd_list_clear(buf, 4);
    // Slot p holds player p's records; all equal but for the player.
    for (std::uint8_t p = 0; p < 4; ++p) turn_slots[p][0] = order(5, p, 0, 9);
    turn_slots[1][1] = order(29, 1, 1, 0);  // an entering order: sub-turn 1
    game_tick_count = 5;
    turn_sort(turn_buffer);
    turn_execute(turn_buffer);
    ASSERT_EQ(recorded().size(), 5u);
    const int expect[] = {3, 0, 1, 2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(recorded()[static_cast<std::size_t>(i)].player, expect[i]);
    EXPECT_EQ(recorded()[4].kind, 29);
    // The next turn the first place moves to the previous player.
    recorded().clear();
    cmd_list_clear(turn_buffer, 4);
    for (std::uint8_t p = 0; p < 4; ++p) turn_slots[p][0] = order(5, p, 0, 9);
    game_tick_count = 6;
    turn_sort(turn_buffer);
    turn_execute(turn_buffer);
    ASSERT_EQ(recorded().size(), 4u);
    EXPECT_EQ(recorded()[0].player, 2);
    // Stamps before priority.
    recorded().clear();
    cmd_list_clear(turn_buffer, 4);
    turn_slots[0][0] = order(5, 0, 0, 20);
    turn_slots[1][0] = order(5, 1, 0, 10);
    turn_sort(turn_buffer);
    turn_execute(turn_buffer);
    ASSERT_EQ(recorded().size(), 2u);
    EXPECT_EQ(recorded()[0].player, 1);
}

TEST_F(NetGame, ATurnCompletesWithEveryListAndRunsThemInOrder) {
    start(2);
    cmd_begin(4, 0);
    cmd_scratch.set_u8(8, 1);
    ASSERT_EQ(cmd_queue_scratch(), 1);
    turn_send();
    EXPECT_EQ(turn_waiting, 1);
    EXPECT_EQ(turn_awaited, 1u);
    // The peer got our list: one order and the end record, 66 bytes in all.
    auto got = peer_messages(peers[0]);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first.type, 1u);
    EXPECT_EQ(got[0].first.turn, 1u);
    EXPECT_EQ(got[0].second.size(), 50u);
    send_turn(1, 1, {order(6, 1, 0, 0, 2)});
    turn_complete();
    EXPECT_EQ(turn_waiting, 0);
    EXPECT_EQ(turn_number, 2u);
    ASSERT_EQ(recorded().size(), 2u);
    EXPECT_EQ(recorded()[0].kind, 4);  // game_tick_count 1: player 0 has priority 1, player 1 priority 2
    EXPECT_EQ(recorded()[1].kind, 6);
    EXPECT_EQ(net_status, 0);
    // The peer's list was acknowledged.
    got = peer_messages(peers[0]);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first.type, 2u);
    EXPECT_EQ(got[0].first.turn, 1u);
}

TEST_F(NetGame, AWrongKeySetsTheStatusAndTheDesyncFlagAnUnkeyedTurnDoesNot) {
    start(2);
    turn_send();
    send_turn(1, 1, {}, 0x9999, 5);  // type 5: no key check
    turn_complete();
    EXPECT_EQ(net_status, 0);
    EXPECT_EQ(net_desync, 0);
    turn_send();
    send_turn(1, 2, {}, 0x9999);
    turn_complete();
    EXPECT_EQ(net_status, 0x22);
    EXPECT_EQ(net_desync, 1);
    turn_send();
    send_turn(1, 3, {});
    turn_complete();
    EXPECT_EQ(net_status, 0);
    EXPECT_EQ(net_desync, 1);  // sticky
}

TEST_F(NetGame, AListOneTurnEarlyIsKeptAndAnOldTurnIsAnsweredWithOurs) {
    start(2);
    turn_send();
    send_turn(1, 1, {order(3, 1)});
    send_turn(1, 2, {order(8, 1)});  // already the next turn
    turn_complete();
    ASSERT_EQ(recorded().size(), 1u);
    turn_send();
    turn_complete();  // completes from the kept list
    ASSERT_EQ(recorded().size(), 2u);
    EXPECT_EQ(recorded()[1].kind, 8);
    peer_messages(peers[0]);
    // The peer says it is still on turn 2: ours of turn 2 goes again.
    send_turn(1, 2, {order(8, 1)});
    dispatch_all();
    settle(5);
    bool resent = false;
    for (const auto& m : peer_messages(peers[0])) resent = resent || (m.first.type == 1 && m.first.turn == 2);
    EXPECT_TRUE(resent);
    EXPECT_EQ(recorded().size(), 2u);  // and nothing ran twice
}

TEST_F(NetGame, ForgedAndMalformedMessagesAreDroppedAndChangeNothing) {
    start(3);
    turn_send();
    auto header = [](std::uint32_t turn, std::uint32_t sender, std::uint32_t type) {
        return NetHeader{turn, sender, type, 0x1234};
    };
    Command end{};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"shorter than a header", std::vector<std::uint8_t>(10, 1)},
        {"speaks for another player", message(header(1, 2, 1), {end})},
        {"speaks for this machine", message(header(1, 0, 1), {end})},
        {"sender out of the table", message(header(1, 3, 1), {end})},
        {"sender far out", message(header(1, 0x7fffffff, 1), {end})},
        {"no records", message(header(1, 1, 1), {})},
        {"18 records", message(header(1, 1, 1), std::vector<Command>(18, end))},
        {"unknown kind", message(header(1, 1, 1), {order(40, 1), end})},
        {"an order for another player", message(header(1, 1, 1), {order(3, 2), end})},
        {"no end record", message(header(1, 1, 1), {order(3, 1)})},
        {"a table in the game", message(header(0, 1, 6), {})},
        {"a table answer in the game", message(header(0, 1, 7), {})},
        {"an unknown type", message(header(1, 1, 44), {end})},
    };
    auto bad_length = message(header(1, 1, 1), {order(3, 1), end});
    bad_length.pop_back();
    cases.push_back({"length not a whole record", bad_length});
    for (const Case& c : cases) {
        const std::uint32_t before = net_dropped;
        raw(1, c.bytes);
        dispatch_all();
        EXPECT_EQ(net_dropped, before + 1) << c.what;
        EXPECT_EQ(turn_last_received[1], 0u) << c.what;
        EXPECT_EQ(turn_last_received[2], 0u) << c.what;
        EXPECT_EQ(turn_slots[1][0].kind, cmd_kind_empty) << c.what;
        EXPECT_EQ(net_player_count, 3) << c.what;
    }
    // Nothing was acknowledged either.
    for (const auto& m : peer_messages(peers[0])) EXPECT_NE(m.first.type, 2u);
    // The real lists still complete the turn; records a list carries after
    // its end record are not taken.
    raw(1, message(header(1, 1, 1), {order(3, 1), end, order(4, 1)}));
    send_turn(2, 1, {});
    turn_complete();
    EXPECT_EQ(recorded().size(), 1u);
}

TEST_F(NetGame, AMalformedPlayerTableInTheSetUpChangesNothing) {
    start(3);
    net_phase = NetPhase::lobby_sync;
    net_is_host = 0;
    net_local_player = 0;
    // This machine is a joiner here: the table must come from the host, the
    // smallest id, which is this machine's, so a peer's table is refused;
    // and so is every malformed one.
    auto table = [&](std::uint32_t count, std::array<std::uint32_t, 4> t) {
        ByteWriter w;
        net_header_write(w, NetHeader{0, 1, 6, 0});
        w.u32(count);
        for (auto id : t) w.u32(id);
        return w.take();
    };
    const auto before = net_player_ids;
    raw(1, table(3, {ids[1], ids[0], ids[2], 0}));
    dispatch_all();
    EXPECT_EQ(net_player_ids, before);
    EXPECT_EQ(net_dropped, 1u);
    net_phase = NetPhase::game;
}

TEST_F(NetGame, APlayerWhoLeftIsWaitedForUntilTheSurvivorsReportItsList) {
    start(3);
    turn_send();
    send_turn(1, 1, {order(3, 1)});
    // Player 2 dies: peer 1 held its list for turn 1, this machine did not.
    host_net_free(peers[1]);
    peers[1] = nullptr;
    settle(5);
    dispatch_all();
    EXPECT_EQ(net_player_active[2], 0);
    EXPECT_FALSE(net_check_turn_arrivals());  // the report of player 1 is due
    // Player 1 reports player 2's list of turn 1, then that it is done.
    ByteWriter w;
    net_header_write(w, NetHeader{0, 1, 8, 2});
    w.u8(0);
    w.u32(1);
    w.u8(1);
    cmd_write(w, order(9, 2));
    raw(1, w.take());
    ByteWriter last;
    net_header_write(last, NetHeader{0, 1, 8, 2});
    last.u8(1);
    raw(1, last.take());
    turn_complete();
    ASSERT_EQ(recorded().size(), 2u);
    EXPECT_EQ(recorded()[1].kind, 9);
    // And this machine told peer 1 which lists of player 2 it holds: none
    // for this turn, then its last report.
    bool told = false;
    for (const auto& m : peer_messages(peers[0])) told = told || (m.first.type == 8 && m.first.key == 2);
    EXPECT_TRUE(told);
}

TEST_F(NetGame, TheExchangeTakesTheHostsLevelAndKeepsAnEarlyTurn) {
    start(2, true);
    net_is_host = 0;
    net_local_player = 1;
    net_player_ids = {ids[1], ids[0], 0, 0};  // the peer is the host, player 0
    level_number = 3;
    session_local_survived = 1;
    const std::uint32_t exchange = net_sync_exchange + 1;
    // The peer: a stale readiness of the last exchange, an out-of-range level,
    // then its real readiness, its answer, and already its first turn.
    auto short_msg = [](std::uint32_t turn, std::uint32_t type, std::uint32_t key) {
        ByteWriter w;
        net_header_write(w, NetHeader{turn, 0, type, key});
        return w.take();
    };
    raw(1, short_msg(1 | ((exchange - 1) << 8), 3, 7));
    raw(1, short_msg(1 | (exchange << 8), 3, 200));
    raw(1, short_msg(0 | (exchange << 8), 3, 12));
    {
        // The peer is out of its exchange (it had our answer) and sends turn 1.
        ByteWriter w;
        net_header_write(w, NetHeader{1, 0, 1, 0});
        cmd_write(w, order(2, 0));
        cmd_write(w, Command{});
        raw(1, w.take());
    }
    raw(1, short_msg(0, 4, exchange));
    net_start_sync();
    EXPECT_EQ(level_number, 12);
    EXPECT_EQ(session_player_results[0], 0);
    EXPECT_EQ(game_fx_seed, 33u);
    EXPECT_EQ(turn_number, 1u);
    EXPECT_EQ(turn_awaited, 0u);
    // The peer got our readiness answered with the exchange's number.
    bool answered = false;
    for (const auto& m : peer_messages(peers[0])) answered = answered || (m.first.type == 4 && m.first.key == exchange);
    EXPECT_TRUE(answered);
    // The early turn is there when ours goes.
    net_key = 0;
    turn_send();
    EXPECT_TRUE(net_check_turn_arrivals());
    turn_complete();
    ASSERT_EQ(recorded().size(), 1u);
    EXPECT_EQ(recorded()[0].kind, 2);
}

}  // namespace
