// The transport under the network edition: sessions, players, reliable
// delivery, leaving and the checks on what arrives.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "host/host_clock.h"
#include "host/host_net.h"
#include "host/host_window.h"

namespace {

// Searches and joins pass these 16 bytes, and a search finds just the sessions opened with the
// same ones; the first test shows that another value finds nothing.
const std::uint8_t app[16] = {'t', 'e', 's', 't', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// A sender of 0 marks a system notice, not a player's message, so tests check it before they read
// the bytes as player data.
struct Msg {
    std::uint32_t from;
    std::vector<std::uint8_t> bytes;
};

// Empties the endpoint's queue, ending as soon as nothing is pending or a receive fails. The
// buffer has room for the longest message, so none is dropped here for its size.
std::vector<Msg> drain(HostNet* n) {
    std::vector<Msg> out;
    std::uint8_t buf[host_net_max_message];
    std::size_t size = 0;
    std::uint32_t from = 0;
    while (host_net_pending(n) && host_net_receive(n, from, buf, sizeof buf, size))
        out.push_back({from, std::vector<std::uint8_t>(buf, buf + size)});
    return out;
}

// Reads four bytes, lowest first: 2C 01 00 00 gives 0x2C + (1 << 8) = 300. The cast comes before
// the shift so that a high top byte does not run into the sign of an int. There is no length
// check; the caller must have at least at + 4 bytes.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

// A hub with a host and joiners that all have players.
struct Session {
    HostNetHub* hub = host_net_hub_create();
    // An entry may be null once a test has freed that endpoint; settle() skips it, and its id
    // stays at the same index in ids.
    std::vector<HostNet*> nets;
    std::vector<std::uint32_t> ids;
    std::uint32_t number = 0;

    // The first endpoint opens the session and the others join one by one, so ids[i] always
    // belongs to nets[i]. The checks are EXPECT because gtest's ASSERT returns from the function,
    // which a constructor does not allow.
    explicit Session(int players, const HostNetFaults& faults = {}) {
        host_clock_reset();
        for (int i = 0; i < players; ++i) {
            HostNetFaults f = faults;
            // Each endpoint gets a seed of its own, so that they do not all draw the same faults:
            // a base seed of 7 with three players gives 7, 8 and 9.
            f.seed = faults.seed + static_cast<std::uint32_t>(i);
            nets.push_back(host_net_hub_endpoint(hub, f));
        }
        // The session is opened for four players, so a fixture with more than four would fail at
        // its fifth join.
        EXPECT_TRUE(host_net_open_create(nets[0], app, "Test session", 4, number));
        // The slot has to exist first, because the next call writes the host's id straight into
        // it.
        ids.push_back(0);
        EXPECT_TRUE(host_net_create_player(nets[0], "host", ids[0]));
        for (int i = 1; i < players; ++i) {
            const auto found = host_net_enum_sessions(nets[static_cast<std::size_t>(i)], app, 100);
            EXPECT_EQ(found.size(), 1u);
            EXPECT_TRUE(host_net_open_join(nets[static_cast<std::size_t>(i)], app, number));
            std::uint32_t id = 0;
            EXPECT_TRUE(host_net_create_player(nets[static_cast<std::size_t>(i)], "p" + std::to_string(i), id));
            ids.push_back(id);
        }
        // The notices must have arrived before the drain below; one that came later would upset
        // the exact message counts the tests make.
        settle();
        for (HostNet* n : nets) drain(n);  // the player-added notices
    }
    ~Session() { host_net_hub_free(hub); }
    // Works the endpoints in turn, ms rounds in all: with three of them settle(300) makes 900
    // calls. It takes no message out, so whatever arrives meanwhile waits for a later drain().
    void settle(int ms = 300) {
        for (int t = 0; t < ms; ++t)
            for (HostNet* n : nets)
                if (n) host_net_pending(n, 1);
    }
};

TEST(NetTransport, PlayersGetAscendingIdsAndSeeEachOtherJoin) {
    host_clock_reset();
    HostNetHub* hub = host_net_hub_create();
    HostNet* a = host_net_hub_endpoint(hub);
    HostNet* b = host_net_hub_endpoint(hub);
    HostNet* c = host_net_hub_endpoint(hub);
    std::uint32_t number = 0;
    ASSERT_TRUE(host_net_open_create(a, app, "Alpha", 4, number));
    std::uint32_t ida = 0, idb = 0, idc = 0;
    ASSERT_TRUE(host_net_create_player(a, "alice", ida));
    const auto found = host_net_enum_sessions(b, app, 100);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Alpha");
    EXPECT_EQ(found[0].number, number);
    EXPECT_EQ(found[0].players, 1);
    // Another application's search finds nothing.
    const std::uint8_t other[16] = {1};
    EXPECT_TRUE(host_net_enum_sessions(c, other, 100).empty());
    ASSERT_TRUE(host_net_open_join(b, app, number));
    ASSERT_TRUE(host_net_create_player(b, "bob", idb));
    // The earlier search by c used the other application's bytes, so c searches again with the
    // right ones before it joins.
    host_net_enum_sessions(c, app, 100);
    ASSERT_TRUE(host_net_open_join(c, app, number));
    ASSERT_TRUE(host_net_create_player(c, "carol", idc));
    EXPECT_NE(ida, 0u);
    EXPECT_LT(ida, idb);
    EXPECT_LT(idb, idc);
    for (int i = 0; i < 50; ++i) host_net_pending(a, 1);
    // a hears of b and c, b of c: system messages from id 0.
    auto ma = drain(a);
    // The count has to be exact: a must not be told of its own player. The notices come in the
    // order of joining, with the kind at byte 0 and the player's id at byte 4.
    ASSERT_EQ(ma.size(), 2u);
    EXPECT_EQ(ma[0].from, 0u);
    EXPECT_EQ(u32_at(ma[0].bytes, 0), host_net_system_player_added);
    EXPECT_EQ(u32_at(ma[0].bytes, 4), idb);
    EXPECT_EQ(u32_at(ma[1].bytes, 4), idc);
    auto mb = drain(b);
    ASSERT_EQ(mb.size(), 1u);
    EXPECT_EQ(u32_at(mb[0].bytes, 4), idc);
    const auto players = host_net_players(c);
    ASSERT_EQ(players.size(), 3u);
    EXPECT_EQ(players[0].name, "alice");
    EXPECT_EQ(players[2].id, idc);
    host_net_hub_free(hub);
}

TEST(NetTransport, DeliversOnceAndInOrderUnderLossDuplicationAndReordering) {
    HostNetFaults f;
    f.loss_percent = 30;
    f.dup_percent = 30;
    f.reorder_percent = 30;
    f.delay_ms = 2;
    f.seed = 7;
    Session s(3, f);
    constexpr int count = 400;
    for (int i = 0; i < count; ++i) {
        std::uint8_t m[8];
        // The running number goes in lowest byte first, as u32_at() reads it back: 300 becomes 2C
        // 01 00 00. The fifth byte only fills the message up to a length that is checked on
        // arrival.
        for (int k = 0; k < 4; ++k) m[k] = static_cast<std::uint8_t>(i >> (8 * k));
        m[4] = 0xAB;
        ASSERT_TRUE(host_net_send(s.nets[0], s.ids[1], m, 5));
        ASSERT_TRUE(host_net_send(s.nets[2], s.ids[1], m, 5));
        // Every eighth round the network gets a short turn, so sending overlaps with delivery,
        // repeats and acknowledgements instead of all 800 messages waiting for the end.
        if (i % 8 == 0) s.settle(2);
    }
    // With 30 percent lost, some messages need several attempts; the long wait leaves time for the
    // last of them.
    s.settle(3000);
    const auto got = drain(s.nets[1]);
    // Order is checked for each sender separately. How the two streams mix at the receiver is left
    // open.
    std::vector<int> from0, from2;
    for (const Msg& m : got) {
        ASSERT_EQ(m.bytes.size(), 5u);
        (m.from == s.ids[0] ? from0 : from2).push_back(static_cast<int>(u32_at(m.bytes, 0)));
        EXPECT_EQ(m.from == s.ids[0] || m.from == s.ids[2], true);
    }
    // An exact count rules out both losses and duplicates. It must stop the test on failure, since
    // the loop below indexes up to count - 1.
    ASSERT_EQ(from0.size(), static_cast<std::size_t>(count));
    ASSERT_EQ(from2.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(from0[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(from2[static_cast<std::size_t>(i)], i);
    }
}

TEST(NetTransport, MessageSizeIsLimitedTo508Bytes) {
    Session s(2);
    std::vector<std::uint8_t> big(509, 1);
    EXPECT_FALSE(host_net_send(s.nets[0], s.ids[1], big.data(), 509));
    EXPECT_TRUE(host_net_send(s.nets[0], s.ids[1], big.data(), 508));
    EXPECT_FALSE(host_net_send(s.nets[0], 999, big.data(), 10));  // no such player
    s.settle(50);
    // A receive buffer too small drops that message and not the next.
    EXPECT_TRUE(host_net_send(s.nets[0], s.ids[1], big.data(), 4));
    s.settle(50);
    std::uint8_t small[16];
    std::size_t size = 0;
    std::uint32_t from = 0;
    // The 508-byte message is first in the queue and does not fit in 16 bytes, so this single call
    // has to pass over it and return the 4-byte one behind it.
    ASSERT_TRUE(host_net_receive(s.nets[1], from, small, sizeof small, size));
    EXPECT_EQ(size, 4u);
}

TEST(NetTransport, TheSessionSurvivesItsHostLeaving) {
    Session s(3);
    host_net_free(s.nets[0]);
    // Without this settle() would go on working a freed endpoint.
    s.nets[0] = nullptr;
    s.settle(50);
    for (int i : {1, 2}) {
        const auto m = drain(s.nets[static_cast<std::size_t>(i)]);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].from, 0u);
        EXPECT_EQ(u32_at(m[0].bytes, 0), host_net_system_player_deleted);
        // The notice itself comes from id 0; the player who left is named in its body.
        EXPECT_EQ(u32_at(m[0].bytes, 4), s.ids[0]);
    }
    const std::uint8_t hi[2] = {'h', 'i'};
    ASSERT_TRUE(host_net_send(s.nets[2], s.ids[1], hi, 2));
    s.settle(50);
    EXPECT_EQ(drain(s.nets[1]).size(), 1u);
    // The smallest remaining id answers searches and admits new players.
    HostNet* d = host_net_hub_endpoint(s.hub);
    s.nets.push_back(d);
    const auto found = host_net_enum_sessions(d, app, 100);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].players, 2);
    ASSERT_TRUE(host_net_open_join(d, app, s.number));
    std::uint32_t id = 0;
    ASSERT_TRUE(host_net_create_player(d, "late", id));
    // The new id lies above the highest one given so far, though the first player's has become
    // free: ids are not handed out again while the session goes on.
    EXPECT_GT(id, s.ids[2]);
}

TEST(NetTransport, ASilentPeerIsDeletedAfterTheTimeOut) {
    Session s(3);
    for (HostNet* n : s.nets) host_net_set_timeout(n, 2);
    host_net_hub_cut(s.nets[2]);
    const std::uint64_t start = host_clock_micros();
    std::vector<Msg> got;
    // The five-second limit ends the loop if no notice ever comes; the size check below then fails
    // instead of the test hanging.
    while (got.empty() && host_clock_micros() - start < 5000000) {
        // Both live endpoints must be worked: each has to notice the silence for itself, and each
        // has to be heard by the other to stay in the session.
        host_net_pending(s.nets[0], 5);
        host_net_pending(s.nets[1], 5);
        got = drain(s.nets[1]);
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(u32_at(got[0].bytes, 4), s.ids[2]);
    const std::uint64_t took = host_clock_micros() - start;
    EXPECT_GE(took, 1700000u);  // counted from the last datagram heard
    EXPECT_LT(took, 2600000u);
    const auto other = drain(s.nets[0]);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(u32_at(other[0].bytes, 4), s.ids[2]);
    // The live ones stay: the heartbeat keeps them.
    EXPECT_EQ(host_net_players(s.nets[0]).size(), 2u);
}

TEST(NetTransport, AFifthPlayerAndPlayersAfterTheDoorClosesAreRefused) {
    Session s(4);
    HostNet* e = host_net_hub_endpoint(s.hub);
    s.nets.push_back(e);
    const auto found = host_net_enum_sessions(e, app, 100);
    ASSERT_EQ(found.size(), 1u);
    // A full session still answers a search and reports its four players; it is the join that is
    // refused.
    EXPECT_EQ(found[0].players, 4);
    EXPECT_FALSE(host_net_open_join(e, app, s.number));
    // Not accepting: a machine that joined before the door closed cannot
    // create its player.
    Session t(2);
    HostNet* late = host_net_hub_endpoint(t.hub);
    t.nets.push_back(late);
    host_net_enum_sessions(late, app, 100);
    ASSERT_TRUE(host_net_open_join(late, app, t.number));
    host_net_enable_new_players(t.nets[0], false);
    // Gives the closed door time to take effect among the endpoints before the late one asks for
    // its player.
    t.settle(20);
    std::uint32_t id = 0;
    EXPECT_FALSE(host_net_create_player(late, "late", id));
    EXPECT_EQ(host_net_players(t.nets[1]).size(), 2u);
}

// Builds a raw datagram of the transport's wire form.
std::vector<std::uint8_t> datagram(std::uint8_t kind, std::uint32_t session, std::uint32_t from, std::uint32_t to,
                                   std::uint32_t seq, const std::vector<std::uint8_t>& body) {
    // The header comes to 28 bytes: the magic, four single bytes, then five words for session,
    // sender, receiver, sequence number and a zero. The body follows directly.
    std::vector<std::uint8_t> b;
    // Words go out lowest byte first whatever the machine's own order, so the magic starts with
    // the bytes 50 47 4E 31.
    auto put = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(0x314e4750);
    b.push_back(1);
    b.push_back(kind);
    b.push_back(0);
    b.push_back(0);
    put(session);
    put(from);
    put(to);
    put(seq);
    put(0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

TEST(NetTransport, ForgedAndMalformedDatagramsAreDropped) {
    Session s(3);
    HostNet* b = s.nets[1];
    const std::uint32_t intruder = 77;  // an address that is no member's
    const std::vector<std::uint8_t> body{0, 'x', 'y'};
    const std::uint32_t a_address = host_net_hub_address(s.nets[0]);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint32_t from_address;
    };
    // This one is never injected; it is the well-formed base from which the bad-magic and
    // truncated cases are made.
    auto good = datagram(7, s.number, s.ids[0], s.ids[1], 1000, body);
    auto bad_magic = good;
    bad_magic[0] ^= 1;
    // 28 bytes of header and 900 of body make 928, well over what a message of at most 508 bytes
    // can need.
    std::vector<std::uint8_t> oversized = datagram(7, s.number, s.ids[0], s.ids[1], 1, std::vector<std::uint8_t>(900, 0));
    const Case cases[] = {
        {"a member's id from a stranger's address", datagram(7, s.number, s.ids[0], s.ids[1], 1, body), intruder},
        {"a member's id from another member's address", datagram(7, s.number, s.ids[0], s.ids[1], 1, body),
         host_net_hub_address(s.nets[2])},
        {"another session", datagram(7, s.number + 1, s.ids[0], s.ids[1], 1, body), a_address},
        {"addressed to someone else", datagram(7, s.number, s.ids[0], s.ids[2], 1, body), a_address},
        {"from id 0 (a forged system message)", datagram(7, s.number, 0, s.ids[1], 1, body), a_address},
        {"bad magic", bad_magic, a_address},
        {"truncated header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), a_address},
        {"oversized", oversized, a_address},
        {"unknown kind", datagram(99, s.number, s.ids[0], s.ids[1], 1, body), a_address},
        {"a bye from a stranger", datagram(10, s.number, s.ids[0], s.ids[1], 0, {}), intruder},
        {"a player announcement from a stranger", datagram(7, s.number, s.ids[0], s.ids[1], 1, {1, 9, 0, 0, 0}),
         intruder},
        {"empty data", datagram(7, s.number, s.ids[0], s.ids[1], 1, {}), a_address},
    };
    for (const Case& c : cases) {
        // Injecting hands b the bytes under a sender address of the test's choosing, which an
        // ordinary send cannot do.
        host_net_hub_inject(b, c.from_address, c.bytes.data(), c.bytes.size());
        s.settle(5);
        EXPECT_TRUE(drain(b).empty()) << c.what;
        // The player list is checked too, because a goodbye or an announcement that got through
        // could change it without leaving a message for drain().
        EXPECT_EQ(host_net_players(b).size(), 3u) << c.what;
    }
    // The real sender still gets through, in order, after all of that.
    const std::uint8_t m[1] = {42};
    ASSERT_TRUE(host_net_send(s.nets[0], s.ids[1], m, 1));
    s.settle(20);
    const auto got = drain(b);
    // Exactly one message also shows that no forged datagram was held back for its place in the
    // order and released along with the real one.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].from, s.ids[0]);
}

// b finds a's session and joins it as player "b". b's searches and requests
// need a's answers: a is worked on a thread of its own meanwhile, as it would
// be on its own machine. True when b joined.
bool join_while_host_answers(HostNet* a, HostNet* b, std::uint32_t number, std::uint32_t& idb) {
    // Shared by both threads, hence atomic. While the worker runs, only the worker touches a.
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop) host_net_pending(a, 2);
    });
    bool joined = false;
    // The session number is compared because a search on a real network may turn up others. The
    // player is created only if the join succeeded.
    for (const auto& f : host_net_enum_sessions(b, app, 300))
        if (f.number == number) joined = host_net_open_join(b, app, number) && host_net_create_player(b, "b", idb);
    stop = true;
    // The worker uses locals of this function by reference and works a, so it must have ended
    // before the return and before the caller uses a again.
    worker.join();
    return joined;
}

TEST(NetTransport, UdpMachinesFindASessionByAddressAndTalk) {
    HostNetUdpOptions o;
    o.base_port = 0;  // ephemeral ports only: parallel runs never collide
    HostNet* a = host_net_udp_create(o);
    ASSERT_NE(a, nullptr);
    HostNetUdpOptions ob = o;
    // The system picks a's port, so the address can be put together only once a exists.
    ob.host_address = "127.0.0.1:" + std::to_string(host_net_port(a));
    ob.faults.loss_percent = 10;
    ob.faults.dup_percent = 10;
    ob.faults.reorder_percent = 10;
    HostNet* b = host_net_udp_create(ob);
    ASSERT_NE(b, nullptr);
    std::uint32_t number = 0, ida = 0, idb = 0;
    ASSERT_TRUE(host_net_open_create(a, app, "Udp", 4, number));
    ASSERT_TRUE(host_net_create_player(a, "a", ida));
    ASSERT_TRUE(join_while_host_answers(a, b, number, idb));
    EXPECT_GT(idb, ida);
    for (int i = 0; i < 50; ++i) {
        const std::uint8_t m[1] = {static_cast<std::uint8_t>(i)};
        host_net_send(b, ida, m, 1);
    }
    std::vector<int> got;
    // b is worked as well as a, since b must repeat what its faults lose. The loop ends at 50
    // messages or after 2000 rounds.
    for (int t = 0; t < 2000 && got.size() < 50; ++t) {
        host_net_pending(b, 0);
        host_net_pending(a, 1);
        for (const Msg& m : drain(a))
            if (m.from == idb) got.push_back(m.bytes[0]);
    }
    ASSERT_EQ(got.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i);
    host_net_free(b);
    for (int t = 0; t < 100; ++t) host_net_pending(a, 1);
    const auto left = drain(a);
    ASSERT_FALSE(left.empty());
    // Only the last message is looked at, because other notices may still be queued ahead of it.
    EXPECT_EQ(u32_at(left.back().bytes, 0), host_net_system_player_deleted);
    host_net_free(a);
}

// Two machines in a session whose programs are busy elsewhere (a loading
// screen, the level map) and only pump their windows' messages: the pump keeps
// the transport answering, so neither counts the other as gone; a program that
// pumps nothing at all is counted as gone after the time-out.
TEST(NetTransport, UdpMachinesPumpingOnlyTheirWindowsStayInTheSession) {
    HostNetUdpOptions o;
    o.base_port = 0;
    // Two seconds: a loaded machine (a parallel test run under the sanitizers)
    // can hold a process off its processor for most of one.
    o.timeout_seconds = 2;
    HostNet* a = host_net_udp_create(o);
    ASSERT_NE(a, nullptr);
    HostNetUdpOptions ob = o;
    ob.host_address = "127.0.0.1:" + std::to_string(host_net_port(a));
    HostNet* b = host_net_udp_create(ob);
    ASSERT_NE(b, nullptr);
    std::uint32_t number = 0, ida = 0, idb = 0;
    ASSERT_TRUE(host_net_open_create(a, app, "Busy", 4, number));
    ASSERT_TRUE(host_net_create_player(a, "a", ida));
    ASSERT_TRUE(join_while_host_answers(a, b, number, idb));
    for (int t = 0; t < 200 && host_net_players(a).size() < 2; ++t) {
        host_net_pending(a, 1);
        host_net_pending(b, 1);
    }
    // Clears the notices from the joining, so that what a holds after the pumping stems from that
    // time alone.
    drain(a);
    drain(b);
    ASSERT_EQ(host_net_players(a).size(), 2u);

    // 5 s, two and a half times the time-out, of nothing but the message pump.
    const auto pump_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5000);
    HostMessage m{};
    while (std::chrono::steady_clock::now() < pump_until) {
        // The body is empty on purpose: peeking is what keeps the transport going here, and
        // neither endpoint is called directly until the wait is over.
        while (host_peek_message(m, true)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(host_net_players(a).size(), 2u);
    EXPECT_EQ(host_net_players(b).size(), 2u);
    for (const Msg& msg : drain(a)) EXPECT_NE(u32_at(msg.bytes, 0), host_net_system_player_deleted);

    // The same wait with no pump at all: each side counts the other as gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    // Three seconds of silence exceed the two-second time-out; one call without waiting is enough
    // for a to act on it.
    host_net_pending(a, 0);
    EXPECT_EQ(host_net_players(a).size(), 1u);
    host_net_free(b);
    host_net_free(a);
}

}  // namespace
