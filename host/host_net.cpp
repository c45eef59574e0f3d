/*
 * Runs small multiplayer sessions over datagrams: searching for a session, joining it, creating a
 * player in it and exchanging messages that reach each member once and in order. A HostNet holds
 * one endpoint's state and touches the network only through a Link, which is either a UDP socket
 * or a mailbox in an in-process hub. Input flows from work() through on_datagram() into the
 * received queue, while timers() resends, keeps members alive and drops silent ones. The functions
 * at the end drive this by pumping or waiting; host_net_service does it for idle UDP endpoints.
 * Calls go in order: search, open, create a player, then send and receive.
 */
#include "host/host_net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "host/host.h"
#include "host/host_clock.h"

namespace {

// ---------------------------------------------------------------- wire form
// Every datagram: magic u32, version u8, kind u8, reserved u16, session u32,
// from u32, to u32, seq u32, ack u32 (28 bytes, little-endian), then the body.
constexpr std::uint32_t wire_magic = 0x314e4750;  // "PGN1"
constexpr std::uint8_t wire_version = 1;
constexpr std::size_t wire_header = 28;
// Largest datagram host_net_parse accepts. The longest body is a create reply: 72 bytes up to and
// including the count, then 27 per member, so up to 21 members fit (72 + 21 * 27 = 639).
constexpr std::size_t wire_max = 640;
constexpr std::size_t name_field = 17;       // player names: 16 characters and a zero
// 31 characters and a zero, since put_text keeps the last byte of a field zero.
constexpr std::size_t session_name_field = 32;

// Kinds up to k_create_reply are handled whatever the sender's address, because they pass before
// membership exists. The rest go through the member checks in on_datagram.
enum Kind : std::uint8_t {
    k_enum_request = 1,   // body: app[16]
    k_session_info = 2,   // body: app[16], number u32, max u8, players u8, accepting u8, name[32]
    k_join_request = 3,   // body: app[16], nonce u32
    k_join_reply = 4,     // body: nonce u32, result u8
    k_create_request = 5, // body: nonce u32, name[17]
    k_create_reply = 6,   // body: nonce u32, result u8, id u32, accepting u8, max u8, name[32],
                          //       count u8, count x {id u32, ip u32, port u16, name[17]}
    k_data = 7,           // body: sub u8, bytes
    k_ack = 8,
    k_heartbeat = 9,
    k_bye = 10,
};
// The upper bound host_net_parse checks. A kind added after k_bye has to move this along, or its
// datagrams are refused as malformed.
constexpr std::uint8_t kind_last = k_bye;

// First byte of a k_data body. Announcements share the sequence numbers of the game's messages, so
// they are resent like them and take effect in the order they were sent.
enum Sub : std::uint8_t { sub_message = 0, sub_player_added = 1, sub_accepting = 2 };

// Low byte first whatever the machine's own byte order: 0x1234 goes out as 34 12.
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Writes exactly width bytes. The test i + 1 < width keeps the last one zero: with width 17, a
// name of 20 characters is cut to 16 and a shorter one is padded with zeros.
void put_text(std::vector<std::uint8_t>& b, const std::string& s, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) b.push_back(i + 1 < width && i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
}

// A bounds-checked reader of a datagram body.
struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    std::size_t at = 0;
    bool ok = true;
    // A failure sticks: after one short read all later reads fail too, so a caller can read every
    // field and test ok once at the end. The subtraction cannot wrap, because at only advances
    // past bytes already checked.
    bool need(std::size_t k) {
        if (!ok || n - at < k) ok = false;
        return ok;
    }
    std::uint8_t u8() { return need(1) ? p[at++] : 0; }
    std::uint16_t u16() {
        if (!need(2)) return 0;
        const std::uint16_t v = static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
        at += 2;
        return v;
    }
    std::uint32_t u32() {
        if (!need(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[at + static_cast<std::size_t>(i)]) << (8 * i);
        at += 4;
        return v;
    }
    // Leaves out untouched when the body is too short, so callers must test ok before they look at
    // it.
    void raw(std::uint8_t* out, std::size_t k) {
        if (!need(k)) return;
        std::memcpy(out, p + at, k);
        at += k;
    }
    // Consumes the whole field even if the text ends early, which keeps the fields behind it
    // aligned. A field without a zero is read to its full width.
    std::string text(std::size_t width) {
        if (!need(width)) return {};
        std::string s;
        for (std::size_t i = 0; i < width && p[at + i] != 0; ++i) s.push_back(static_cast<char>(p[at + i]));
        at += width;
        return s;
    }
};

// Microseconds since the first call, not since any calendar date, so values mean something only
// within this process.
std::uint64_t steady_micros() {
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
}

// splitmix64: the faults' generator.
struct Rng {
    std::uint64_t s;
    std::uint32_t next() {
        std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
    }
    // Draws no number at all for a fault set to 0, so the sequence of faults for a given seed
    // depends on which faults are switched on.
    bool chance(std::uint32_t percent) { return percent > 0 && next() % 100 < percent; }
};

// A sender or destination on either kind of link. On the hub the port holds the endpoint's
// address, counted from 1.
struct Addr {
    std::uint32_t ip = 0;  // host order; 0 on the hub
    std::uint16_t port = 0;
    bool operator==(const Addr&) const = default;
    // Gives the order that HostNet::granted needs for its map keys.
    bool operator<(const Addr& o) const { return ip != o.ip ? ip < o.ip : port < o.port; }
};

std::string addr_text(const Addr& a) {
    // The longest text, four three-digit parts with a five-digit port, takes 21 characters and the
    // zero.
    char s[32];
    if (a.ip == 0) std::snprintf(s, sizeof s, "hub:%u", a.port);
    else
        std::snprintf(s, sizeof s, "%u.%u.%u.%u:%u", a.ip >> 24, (a.ip >> 16) & 255, (a.ip >> 8) & 255, a.ip & 255,
                      a.port);
    return s;
}

// ---------------------------------------------------------------- links
struct Link {
    virtual ~Link() = default;
    virtual void send(const Addr& to, const std::vector<std::uint8_t>& bytes) = 0;
    // Has to return false at once when nothing is waiting: work() calls it in a loop and relies on
    // that to go on to the timers.
    virtual bool recv(Addr& from, std::vector<std::uint8_t>& bytes) = 0;
    // Waits at most micros for a datagram to arrive.
    virtual void wait(std::uint64_t micros) = 0;
    // Where a search for sessions is sent.
    virtual std::vector<Addr> search_targets() = 0;
    // The time base for every timestamp a HostNet keeps. Times of different links must not be
    // compared, since the hub may run on a virtual clock.
    virtual std::uint64_t now() = 0;
    // Lets the other endpoints of a hub run within the caller's thread. A UDP link has nobody to
    // pump.
    virtual void pump_others() {}
};

constexpr std::size_t bounded_received = 1024;   // messages waiting for the game
constexpr std::size_t bounded_unacked = 512;     // messages to one player not yet acknowledged
// Measured as a distance in sequence numbers from the next one expected. It is twice send_window,
// so whatever a sender has in flight fits behind a gap.
constexpr std::uint32_t bounded_ahead = 256;     // messages kept that arrived early
constexpr std::size_t send_window = 128;         // messages in flight to one player
// At the default time-out of 10 seconds a live member has about 40 chances to be heard before it
// is dropped.
constexpr std::uint64_t heartbeat_us = 250000;
// The idle service works the UDP endpoints at most this often.
constexpr std::uint64_t service_period_us = 20000;
// A session not heard of for this long is left out of a search's result and forgotten.
constexpr std::uint64_t session_seen_us = 3000000;

// A data datagram kept whole until the receiver acknowledges it.
struct Unacked {
    std::uint32_t seq;
    std::vector<std::uint8_t> bytes;
    std::uint64_t first_sent;
    std::uint64_t last_sent;
    // -1 while the message waits outside the window and has not been sent, 0 after the first
    // sending, then the number of resends. Only messages at 0 give a round-trip sample.
    int tries;
};

// Another member of the session, with the state of the reliable stream in both directions.
struct Peer {
    std::uint32_t id = 0;
    Addr addr;
    std::string name;
    // Starts at 1 because control datagrams carry sequence number 0, and on_datagram refuses data
    // with that number.
    std::uint32_t next_seq = 1;
    std::deque<Unacked> unacked;
    // The next sequence number to deliver. Every acknowledgement sent is this minus one, so 0
    // means nothing has arrived yet.
    std::uint32_t recv_next = 1;
    std::map<std::uint32_t, std::vector<std::uint8_t>> ahead;  // seq -> DATA body
    std::uint64_t last_heard = 0;
    std::uint64_t last_sent = 0;
    // Negative until the first round-trip sample, which then sets the average directly instead of
    // being blended in.
    double srtt = -1;
    double rttvar = 0;
    // Resend delay in microseconds: 100 ms until a round trip is measured, then between 10 and 400
    // ms as on_ack computes it.
    std::uint64_t rto = 100000;
    std::uint32_t last_ack = 0;
    int dup_acks = 0;
};

struct Received {
    // The sending player's id, or 0 for a notice made by system_message.
    std::uint32_t from;
    std::vector<std::uint8_t> bytes;
};

struct Delayed {
    std::uint64_t due;
    std::uint64_t order;
    Addr to;
    std::vector<std::uint8_t> bytes;
};

struct SeenSession {
    HostNetSession info;
    Addr addr;
    std::uint64_t seen;
};

// What a create request from one address was answered with, so a repeated request gets the same id
// and not a second player.
struct Granted {
    std::uint32_t nonce;
    std::uint32_t id;
};

}  // namespace

namespace {
// How deep the transport's own work runs on this thread: the idle service
// never works an endpoint from inside that work (a wait that moves the clock,
// say). Kept per thread: two threads each working an endpoint of their own
// would otherwise race on one count, and a lost step could leave it above
// zero for good, so that the idle service stopped answering for every
// endpoint.
thread_local int work_depth = 0;
struct WorkDepth {
    WorkDepth() { ++work_depth; }
    ~WorkDepth() { --work_depth; }
    // Not copyable: a copy would be counted down at its end without ever having been counted up.
    WorkDepth(const WorkDepth&) = delete;
    WorkDepth& operator=(const WorkDepth&) = delete;
};
}  // namespace

// One endpoint: its link, its place in at most one session, the other members and the messages
// waiting for the game. Its public functions do not lock, so one endpoint must not be worked from
// two threads at once.
struct HostNet {
    std::unique_ptr<Link> link;
    HostNetFaults faults;
    Rng rng{1};
    std::deque<Delayed> delayed;
    std::uint64_t delayed_order = 0;
    std::uint64_t timeout_us = 10000000;

    bool in_session = false;
    // Marks the endpoint that opened the session, which lets it act as the authority before any
    // player exists.
    bool created = false;
    std::uint8_t app[16]{};
    std::uint32_t session = 0;
    std::string session_name;
    std::uint8_t max_players = 4;
    bool accepting = false;
    // Kept above every id this endpoint has learned of, so whichever member becomes the authority
    // later continues with unused ids.
    std::uint32_t next_id = 1;
    Addr authority;  // a joiner's way in until it has a player

    // 0 while this endpoint has no player; until it has one, member traffic is refused.
    std::uint32_t own_id = 0;
    std::string own_name;
    // The order matters: is_authority() reads the lowest id from the front.
    std::vector<Peer> peers;  // in id order
    std::map<Addr, Granted> granted;

    std::deque<Received> received;
    std::map<std::uint32_t, SeenSession> seen;

    // Replies the blocking calls wait for.
    std::uint32_t wait_nonce = 0;
    // -1 while no answer has come, otherwise the reply's result byte, where 1 means accepted.
    int join_result = -1;
    // -1 while no answer has come, 0 for a refusal, 1 once the player and the member table are in
    // place.
    int create_result = -1;
    std::uint32_t nonce_counter = 0;

    std::uint16_t port = 0;
    // 0 for a UDP endpoint.
    std::uint32_t hub_address = 0;

    // A member on this machine goes into a table as "the sender's machine"
    // (ip 0), which every receiver reads as the address the table came from.
    static std::uint32_t table_ip(const Addr& a) { return a.ip == 0x7f000001u ? 0 : a.ip; }

    // A run of equal drops (a machine that goes on sending after it was
    // dropped) is logged at its first datagram and then once every 100.
    Addr last_drop_from{};
    const char* last_drop_why = nullptr;
    std::uint32_t drop_repeats = 0;
    // Reasons are compared by pointer and kept after the call, so pass string literals, not text
    // built on the spot.
    void log_drop(const Addr& from, const char* why) {
        if (last_drop_why == why && last_drop_from == from) {
            if (++drop_repeats % 100 != 0) return;
            host_log("net: dropped a datagram from %s: %s (%u like it)", addr_text(from).c_str(), why, drop_repeats);
            return;
        }
        last_drop_from = from;
        last_drop_why = why;
        drop_repeats = 0;
        host_log("net: dropped a datagram from %s: %s", addr_text(from).c_str(), why);
    }

    // The member with the lowest id admits players and answers searches. Each member works this
    // out from its own list, so no election is sent: with players 1, 2 and 3, once 1 is removed
    // player 2 finds 3 at the front and takes over. Without a player of its own, only the creator
    // of a still empty session qualifies.
    bool is_authority() const {
        if (!in_session) return false;
        if (own_id == 0) return created && peers.empty();
        return peers.empty() || peers.front().id > own_id;
    }
    std::uint8_t player_total() const { return static_cast<std::uint8_t>(peers.size() + (own_id ? 1 : 0)); }
    Peer* peer_by_id(std::uint32_t id) {
        for (auto& p : peers)
            if (p.id == id) return &p;
        return nullptr;
    }

    // The session number is a parameter because searches and join requests go out before this
    // endpoint belongs to a session. The sender field is own_id, so it is 0 until a player exists.
    std::vector<std::uint8_t> header(std::uint8_t kind, std::uint32_t to, std::uint32_t seq, std::uint32_t ack,
                                     std::uint32_t session_number) const {
        std::vector<std::uint8_t> b;
        b.reserve(wire_max);
        put32(b, wire_magic);
        b.push_back(wire_version);
        b.push_back(kind);
        put16(b, 0);
        put32(b, session_number);
        put32(b, own_id);
        put32(b, to);
        put32(b, seq);
        put32(b, ack);
        return b;
    }

    // Every datagram leaves through the faults.
    void transmit(const Addr& to, const std::vector<std::uint8_t>& bytes) {
        // With any fault switched on, even if only loss, datagrams take the queue and leave at the
        // next flush_delayed(). With none they go straight to the link.
        const bool impaired = faults.loss_percent || faults.dup_percent || faults.reorder_percent || faults.delay_ms;
        if (!impaired) {
            link->send(to, bytes);
            return;
        }
        if (rng.chance(faults.loss_percent)) return;
        const int copies = rng.chance(faults.dup_percent) ? 2 : 1;
        for (int c = 0; c < copies; ++c) {
            std::uint64_t due = link->now() + static_cast<std::uint64_t>(faults.delay_ms) * 1000;
            // Adds 1 to 31 ms, so datagrams sent later can overtake this one. With a delay of 50
            // ms it leaves after 51 to 81 ms instead of 50.
            if (rng.chance(faults.reorder_percent)) due += 1000 + rng.next() % 30000;
            delayed.push_back({due, delayed_order++, to, bytes});
        }
    }

    // With all set, due times are ignored; say_goodbye() needs that because the endpoint may not
    // be worked again afterwards. The stable sort keeps datagrams of equal due time in the order
    // they were sent.
    void flush_delayed(bool all) {
        if (delayed.empty()) return;
        const std::uint64_t now = link->now();
        std::stable_sort(delayed.begin(), delayed.end(),
                         [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
        while (!delayed.empty() && (all || delayed.front().due <= now)) {
            link->send(delayed.front().to, delayed.front().bytes);
            delayed.pop_front();
        }
    }

    // Control datagrams have no sequence number and are not resent. Each one carries the current
    // acknowledgement, so a heartbeat also makes up for a lost one, and sending any of them puts
    // off the next heartbeat.
    void send_control(Peer& p, std::uint8_t kind) {
        auto b = header(kind, p.id, 0, p.recv_next - 1, session);
        transmit(p.addr, b);
        p.last_sent = link->now();
    }

    // Numbers the message and stores the complete datagram. A resend therefore repeats the
    // acknowledgement of the first build; an old one removes nothing in on_ack(), and
    // fast_resend() looks only at pure acknowledgements. There is no limit on the queue here:
    // host_net_send checks it for game messages, while announcements go in regardless.
    void send_reliable(Peer& p, std::uint8_t sub, const std::uint8_t* data, std::size_t size) {
        const std::uint32_t seq = p.next_seq++;
        auto b = header(k_data, p.id, seq, p.recv_next - 1, session);
        b.push_back(sub);
        b.insert(b.end(), data, data + size);
        const std::uint64_t now = link->now();
        // Only a window's worth is in flight: the receiver keeps no more than
        // that of what arrives ahead of a gap. The rest goes out as acks come.
        const bool in_window = p.unacked.size() < send_window;
        // Messages beyond the window are queued with tries at -1. The 130th outstanding message
        // sits at index 129 and is first sent by timers() when two before it have been
        // acknowledged.
        p.unacked.push_back({seq, b, now, now, in_window ? 0 : -1});
        if (in_window) {
            transmit(p.addr, b);
            p.last_sent = now;
        }
    }

    // Queues a notice for the game as if it came from player 0: the type and then the player id,
    // four bytes each. It is lost if the queue is full, as there is no sender to repeat it.
    void system_message(std::uint32_t type, std::uint32_t id) {
        if (received.size() >= bounded_received) {
            host_log("net: receive queue full; system message %u dropped", type);
            return;
        }
        std::vector<std::uint8_t> b;
        put32(b, type);
        put32(b, id);
        received.push_back({0, std::move(b)});
    }

    // Ignores id 0, the endpoint's own id and ids already present, so a member is listed once
    // however often it is announced. Inserting can move the other peers in memory: pointers and
    // references into peers are invalid afterwards.
    void add_peer(std::uint32_t id, const Addr& addr, const std::string& name) {
        if (id == 0 || id == own_id || peer_by_id(id)) return;
        Peer p;
        p.id = id;
        p.addr = addr;
        p.name = name;
        p.last_heard = link->now();
        // Makes the new member look long unsent to, so timers() sends it a heartbeat without
        // waiting out a full interval.
        p.last_sent = 0;
        const auto at = std::find_if(peers.begin(), peers.end(), [id](const Peer& q) { return q.id > id; });
        peers.insert(at, std::move(p));
        next_id = std::max(next_id, id + 1);
    }

    // Drops the member with everything still unacknowledged and tells the game. Like add_peer() it
    // invalidates pointers into peers, and it must not be called while looping over them.
    void remove_peer(std::uint32_t id, const char* why) {
        const auto at = std::find_if(peers.begin(), peers.end(), [id](const Peer& q) { return q.id == id; });
        if (at == peers.end()) return;
        host_log("net: player %u left (%s)", id, why);
        peers.erase(at);
        system_message(host_net_system_player_deleted, id);
    }

    void say_goodbye() {
        // A goodbye is neither acknowledged nor resent, so three copies go out to make the loss of
        // all of them less likely. A member that misses them drops this player at its time-out.
        for (auto& p : peers)
            for (int i = 0; i < 3; ++i) send_control(p, k_bye);
        flush_delayed(true);
    }

    // ---------------------------------------------------------------- input
    void on_datagram(const Addr& from, const std::uint8_t* data, std::size_t size) {
        HostNetDatagram d;
        if (!host_net_parse(data, size, d)) return log_drop(from, "not a datagram of this game");
        // Search, join and create traffic branches off here, before the member checks, since its
        // senders may have no player id yet.
        switch (d.kind) {
            case k_enum_request: return on_enum_request(from, d);
            case k_session_info: return on_session_info(from, d);
            case k_join_request: return on_join_request(from, d);
            case k_join_reply: return on_join_reply(d);
            case k_create_request: return on_create_request(from, d);
            case k_create_reply: return on_create_reply(from, d);
            default: break;
        }
        // Member traffic: our session, a known member at its own address, to us.
        if (!in_session || d.session != session) return log_drop(from, "another session");
        if (own_id == 0 || d.to != own_id) return log_drop(from, "not addressed to this player");
        Peer* p = peer_by_id(d.from);
        if (!p) return log_drop(from, "not a member");
        if (!(p->addr == from)) return log_drop(from, "a member's id from another address");
        // Only after all checks, so a datagram from elsewhere cannot keep a silent member in the
        // session.
        p->last_heard = link->now();
        on_ack(*p, d.ack);
        // Data and heartbeats repeat the same acknowledgement as a matter of course, so only pure
        // acknowledgements count as a sign of a gap.
        if (d.kind == k_ack) fast_resend(*p, d.ack);
        if (d.kind == k_bye) return remove_peer(p->id, "left the session");
        if (d.kind != k_data) return;
        if (d.seq == 0 || d.body.empty()) return log_drop(from, "empty data");
        // The first comparison keeps the unsigned subtraction from wrapping. With recv_next at 10,
        // numbers 10 to 265 are kept; anything older, further ahead or already held is not stored
        // again but still gets its acknowledgement below.
        if (d.seq >= p->recv_next && d.seq - p->recv_next < bounded_ahead && !p->ahead.count(d.seq))
            p->ahead.emplace(d.seq, std::move(d.body));
        // Copied because delivering may add a peer, after which p could point to freed memory.
        const std::uint32_t id = p->id;
        deliver_in_order(id);
        // Every data datagram is acknowledged, a doubled one too (its ack may
        // have been lost).
        if (Peer* q = peer_by_id(id)) send_control(*q, k_ack);
    }

    // Delivers what is now in order. A delivery can add a peer, so the peer is
    // looked up again each time.
    void deliver_in_order(std::uint32_t id) {
        // Takes consecutive messages until the next number is missing. If 5 is expected while 6
        // and 7 are held, the arrival of 5 delivers all three, and the single acknowledgement
        // afterwards says 7.
        for (;;) {
            Peer* p = peer_by_id(id);
            if (!p) return;
            auto it = p->ahead.find(p->recv_next);
            if (it == p->ahead.end()) return;
            // A full receive queue takes nothing more and acknowledges
            // nothing more: the sender keeps it and sends it again later.
            if (received.size() >= bounded_received) return;
            std::vector<std::uint8_t> body = std::move(it->second);
            p->ahead.erase(it);
            // Must come before deliver(), which can add a peer and leave p dangling. Nothing here
            // uses p after that call.
            ++p->recv_next;
            deliver(*p, body);
        }
    }

    // Expects a body of at least one byte, which on_datagram has checked. The message already
    // counts as received, so one refused here is not sent again.
    void deliver(Peer& p, const std::vector<std::uint8_t>& body) {
        const std::uint8_t sub = body[0];
        if (sub == sub_message) {
            if (body.size() - 1 > host_net_max_message) return log_drop(p.addr, "message too long");
            received.push_back({p.id, std::vector<std::uint8_t>(body.begin() + 1, body.end())});
        } else if (sub == sub_player_added) {
            Reader r{body.data() + 1, body.size() - 1};
            const std::uint32_t id = r.u32();
            Addr a;
            a.ip = r.u32();
            a.port = r.u16();
            const std::string name = r.text(name_field);
            if (!r.ok || id == 0) return log_drop(p.addr, "bad player announcement");
            // Needs p, so it has to be done before add_peer() below. On the hub the sender's own
            // ip is 0 as well and the address stays a hub address.
            if (a.ip == 0) a.ip = p.addr.ip;  // on the announcer's machine
            if (peer_by_id(id) || id == own_id) return;
            add_peer(id, a, name);
            system_message(host_net_system_player_added, id);
        } else if (sub == sub_accepting) {
            // Each member keeps this flag, not only the authority, so the setting survives when
            // another member takes over.
            if (body.size() >= 2) accepting = body[1] != 0;
        } else {
            log_drop(p.addr, "unknown data");
        }
    }

    // An acknowledgement covers everything up to its number: 7 removes 5, 6 and 7 at once. One for
    // a number not yet given out is ignored.
    void on_ack(Peer& p, std::uint32_t ack) {
        const std::uint64_t now = link->now();
        while (!p.unacked.empty() && p.unacked.front().seq <= ack && ack < p.next_seq) {
            const Unacked& u = p.unacked.front();
            // For a message sent more than once it is unclear which copy was acknowledged, so its
            // time would distort the estimate.
            if (u.tries == 0) {
                const double sample = static_cast<double>(now - u.first_sent);
                if (p.srtt < 0) {
                    p.srtt = sample;
                    p.rttvar = sample / 2;
                } else {
                    // Uses the old average, so it comes before srtt changes. A first sample of 40
                    // ms gives srtt 40, rttvar 20 and a resend delay of 40 + 4 * 20 = 120 ms; a
                    // second of 48 ms gives rttvar 17, srtt 41 and 109 ms.
                    p.rttvar = 0.75 * p.rttvar + 0.25 * std::abs(p.srtt - sample);
                    p.srtt = 0.875 * p.srtt + 0.125 * sample;
                }
                p.rto = std::clamp(static_cast<std::uint64_t>(p.srtt + 4 * p.rttvar), std::uint64_t{10000},
                                   std::uint64_t{400000});
            }
            p.unacked.pop_front();
        }
    }

    // Acknowledgements that repeat while data waits mean the receiver holds
    // later messages and lacks the first: it goes again at once.
    void fast_resend(Peer& p, std::uint32_t ack) {
        if (p.unacked.empty() || p.unacked.front().tries < 0) return;
        // The first acknowledgement with a new number is only recorded. The second equal one
        // counts 1 and the third counts 2, which triggers the resend.
        if (ack != p.last_ack) {
            p.last_ack = ack;
            p.dup_acks = 0;
            return;
        }
        if (++p.dup_acks < 2) return;
        p.dup_acks = 0;
        Unacked& u = p.unacked.front();
        const std::uint64_t now = link->now();
        // One gap draws an acknowledgement for each datagram that arrives behind it. Without this
        // pause a burst would resend the same message several times before the first copy could
        // arrive.
        if (now - u.last_sent < 5000) return;
        u.last_sent = now;
        ++u.tries;
        transmit(p.addr, u.bytes);
        p.last_sent = now;
    }

    // Only the authority answers, so a session appears once however many members hear the search.
    // A search for another app gets silence.
    void on_enum_request(const Addr& from, const HostNetDatagram& d) {
        if (d.body.size() < 16) return log_drop(from, "short search");
        if (!is_authority() || std::memcmp(d.body.data(), app, 16) != 0) return;
        auto b = header(k_session_info, 0, 0, 0, session);
        b.insert(b.end(), app, app + 16);
        put32(b, session);
        b.push_back(max_players);
        b.push_back(player_total());
        b.push_back(accepting ? 1 : 0);
        put_text(b, session_name, session_name_field);
        transmit(from, b);
    }

    void on_session_info(const Addr& from, const HostNetDatagram& d) {
        Reader r{d.body.data(), d.body.size()};
        std::uint8_t their_app[16];
        r.raw(their_app, 16);
        HostNetSession s;
        s.number = r.u32();
        s.max_players = r.u8();
        s.players = r.u8();
        s.accepting = r.u8() != 0;
        s.name = r.text(session_name_field);
        if (!r.ok) return log_drop(from, "short session announcement");
        // Compared only after the ok test, because raw() does not fill the array on a short body.
        if (std::memcmp(their_app, search_app, 16) != 0) return;
        // Keyed by session number, so repeated answers refresh one entry, and an answer from a new
        // authority replaces the address a join will use.
        seen[s.number] = {s, from, link->now()};
    }
    // The app of the latest search, set by host_net_enum_sessions. It is apart from app because a
    // search needs no open session.
    std::uint8_t search_app[16]{};

    // Says whether a join would be possible now but reserves nothing: the place is taken by the
    // create request, which checks again. A request for another session or app gets no reply.
    void on_join_request(const Addr& from, const HostNetDatagram& d) {
        Reader r{d.body.data(), d.body.size()};
        std::uint8_t their_app[16];
        r.raw(their_app, 16);
        const std::uint32_t nonce = r.u32();
        if (!r.ok) return log_drop(from, "short join request");
        if (!is_authority() || d.session != session || std::memcmp(their_app, app, 16) != 0) return;
        const bool ok = accepting && player_total() < max_players;
        auto b = header(k_join_reply, 0, 0, 0, session);
        put32(b, nonce);
        b.push_back(ok ? 1 : 0);
        transmit(from, b);
    }

    void on_join_reply(const HostNetDatagram& d) {
        Reader r{d.body.data(), d.body.size()};
        const std::uint32_t nonce = r.u32();
        const std::uint8_t result = r.u8();
        // The nonce ties the reply to the current attempt, and only the first matching reply
        // counts.
        if (r.ok && nonce == wait_nonce && join_result < 0) join_result = result;
    }

    void on_create_request(const Addr& from, const HostNetDatagram& d) {
        Reader r{d.body.data(), d.body.size()};
        const std::uint32_t nonce = r.u32();
        const std::string name = r.text(name_field);
        if (!r.ok) return log_drop(from, "short create request");
        if (!is_authority() || d.session != session) return;
        std::uint32_t id = 0;
        bool ok = false;
        // The nonce tells a repeated request from a new one, and the peer lookup makes sure the
        // player granted then is still a member.
        if (auto g = granted.find(from); g != granted.end() && g->second.nonce == nonce && peer_by_id(g->second.id)) {
            id = g->second.id;  // its reply was lost: the same answer again
            ok = true;
        } else {
            for (const auto& p : peers)
                if (p.addr == from) return log_drop(from, "a member asks for a second player");
            if (accepting && player_total() < max_players) {
                id = next_id++;
                ok = true;
                // Everyone else learns of it first, then the new player gets the table.
                std::vector<std::uint8_t> note;
                // Must match the fields deliver() reads for sub_player_added: id, ip, port, name.
                put32(note, id);
                put32(note, table_ip(from));
                put16(note, from.port);
                put_text(note, name, name_field);
                // Sent before add_peer(), so the new player is not in the list and gets no
                // announcement of itself.
                for (auto& p : peers) send_reliable(p, sub_player_added, note.data(), note.size());
                add_peer(id, from, name);
                granted[from] = {nonce, id};
                system_message(host_net_system_player_added, id);
                host_log("net: player %u (%s) joined from %s", id, name.c_str(), addr_text(from).c_str());
            }
        }
        auto b = header(k_create_reply, 0, 0, 0, session);
        put32(b, nonce);
        b.push_back(ok ? 1 : 0);
        put32(b, id);
        b.push_back(accepting ? 1 : 0);
        b.push_back(max_players);
        put_text(b, session_name, session_name_field);
        std::vector<const Peer*> others;
        for (const auto& p : peers)
            if (p.id != id) others.push_back(&p);
        // The number of rows that follow, including this endpoint's own if it has a player. The
        // new player itself is left out.
        b.push_back(static_cast<std::uint8_t>(others.size() + (own_id ? 1 : 0)));
        if (own_id) {
            put32(b, own_id);
            // An endpoint does not know under which address others see it. Both ip and port at 0
            // tell the receiver to use the reply's source address.
            put32(b, 0);  // the sender's own address: the one the reply comes from
            put16(b, 0);
            put_text(b, own_name, name_field);
        }
        for (const Peer* p : others) {
            put32(b, p->id);
            put32(b, table_ip(p->addr));
            put16(b, p->addr.port);
            put_text(b, p->name, name_field);
        }
        transmit(from, b);
    }

    void on_create_reply(const Addr& from, const HostNetDatagram& d) {
        Reader r{d.body.data(), d.body.size()};
        const std::uint32_t nonce = r.u32();
        const std::uint8_t result = r.u8();
        const std::uint32_t id = r.u32();
        const bool acc = r.u8() != 0;
        const std::uint8_t maxp = r.u8();
        const std::string name = r.text(session_name_field);
        const std::uint8_t count = r.u8();
        if (!r.ok) return log_drop(from, "short create reply");
        // Accepts one answer per request, to the current nonce and from the address that was
        // asked. Later copies of the same reply end here.
        if (nonce != wait_nonce || create_result >= 0 || !(from == authority)) return;
        if (result != 1 || id == 0) {
            create_result = 0;
            return;
        }
        struct M { std::uint32_t id; Addr a; std::string name; };
        std::vector<M> members;
        for (int i = 0; i < count && i < 16; ++i) {
            M m;
            m.id = r.u32();
            m.a.ip = r.u32();
            m.a.port = r.u16();
            m.name = r.text(name_field);
            // The order matters: ip and port both 0 mean the sender itself, while ip 0 with a port
            // means another member on the sender's machine.
            if (m.a.ip == 0 && m.a.port == 0) m.a = from;
            if (m.a.ip == 0) m.a.ip = from.ip;  // on the sender's machine
            members.push_back(m);
        }
        // Nothing has been changed up to here, so a cut table leaves the endpoint still waiting
        // and able to take a later reply.
        if (!r.ok) return log_drop(from, "short member table");
        // Set before the members are added, because add_peer() refuses the endpoint's own id.
        // Existing members are entered without a system message; host_net_players lists them.
        own_id = id;
        accepting = acc;
        max_players = maxp;
        session_name = name;
        for (const auto& m : members) add_peer(m.id, m.a, m.name);
        next_id = std::max(next_id, id + 1);
        create_result = 1;
    }

    // ---------------------------------------------------------------- timers
    void timers() {
        const std::uint64_t now = link->now();
        // Collected first and removed after the loop, since remove_peer() erases from the list
        // being walked.
        std::vector<std::uint32_t> silent;
        for (auto& p : peers) {
            for (std::size_t i = 0; i < p.unacked.size() && i < send_window; ++i) {
                Unacked& u = p.unacked[i];
                if (u.tries < 0) {  // not yet sent: the window has moved on to it
                    u.tries = 0;
                    // The round trip counts from the real sending, not from the time the message
                    // spent waiting for the window.
                    u.first_sent = u.last_sent = now;
                    transmit(p.addr, u.bytes);
                    p.last_sent = now;
                    continue;
                }
                // The first resend comes after rto, each later one after twice that, with no
                // further growth: at 120 ms, after 120 ms and then every 240 ms.
                const std::uint64_t backoff = p.rto << std::min(u.tries, 1);
                if (now - u.last_sent >= backoff) {
                    u.last_sent = now;
                    ++u.tries;
                    transmit(p.addr, u.bytes);
                    p.last_sent = now;
                }
            }
            if (now - p.last_sent >= heartbeat_us) send_control(p, k_heartbeat);
            if (now - p.last_heard > timeout_us) silent.push_back(p.id);
        }
        for (const std::uint32_t id : silent) remove_peer(id, "silent past the time-out");
    }

    // One pass over the endpoint. Input comes before the timers, so messages just acknowledged are
    // not resent. The second flush sends what the pass itself queued and is already due.
    void work() {
        const WorkDepth depth;
        flush_delayed(false);
        Addr from;
        std::vector<std::uint8_t> bytes;
        // The cap keeps a steady stream of datagrams from holding up the timers.
        for (int n = 0; n < 4096 && link->recv(from, bytes); ++n) on_datagram(from, bytes.data(), bytes.size());
        timers();
        flush_delayed(false);
    }

    void pump() {
        // The others go first, so their answers are already in this endpoint's inbox when it
        // works.
        link->pump_others();
        work();
    }

    // Works for up to micros, in slices, until done() says so.
    template <typename Done>
    bool wait_until(std::uint64_t micros, Done done) {
        // Held over the link's wait as well, not just the pumping, so host_net_service stays out
        // for the entire loop.
        const WorkDepth depth;
        const std::uint64_t start = link->now();
        for (;;) {
            pump();
            if (done()) return true;
            const std::uint64_t now = link->now();
            if (now - start >= micros) return false;
            // Slices of at most 5 ms keep resends and heartbeats going during a long wait. The
            // remainder is above zero here because the elapsed time was checked before.
            link->wait(std::min<std::uint64_t>(5000, micros - (now - start)));
        }
    }

    // Says goodbye first, while the peers and the session number it needs are still there. The
    // received queue and the search results are kept, so messages already delivered can still be
    // read.
    void leave() {
        if (own_id) say_goodbye();
        in_session = created = false;
        own_id = 0;
        peers.clear();
        granted.clear();
        accepting = false;
        next_id = 1;
    }
};

// ---------------------------------------------------------------- the hub
struct HostNetHub {
    HostNetClock clock;
    // Freed slots stay empty and are not reused, so an address keeps meaning the same endpoint.
    std::vector<HostNet*> endpoints;  // by address - 1; null once freed
    // Parallel to endpoints: both grow together in host_net_hub_endpoint.
    std::vector<std::deque<std::pair<Addr, std::vector<std::uint8_t>>>> inboxes;
    // Set while pump_others() runs, so a nested call returns at once.
    bool pumping = false;
    std::set<std::uint32_t> cut;  // addresses of endpoints that went dead
};

namespace {

// The hub offered as provider 1. It is only referred to here; host_net_hub_free clears it.
HostNetHub* installed_hub = nullptr;
// Every endpoint made and not yet freed, for the idle service and the goodbye at exit.
std::set<HostNet*> live;

// Delivers by putting datagrams into the receiver's inbox in the hub. It does not own the hub,
// which must outlive it.
struct HubLink : Link {
    HostNetHub* hub;
    std::uint32_t address;
    HubLink(HostNetHub* h, std::uint32_t a) : hub(h), address(a) {}
    void send(const Addr& to, const std::vector<std::uint8_t>& bytes) override {
        // Datagrams to an unknown, freed or cut endpoint vanish without an error, as they would on
        // a network.
        if (to.ip != 0 || to.port == 0 || to.port > hub->inboxes.size()) return;
        if (!hub->endpoints[to.port - 1] || hub->cut.count(address) || hub->cut.count(to.port)) return;
        hub->inboxes[to.port - 1].push_back({Addr{0, static_cast<std::uint16_t>(address)}, bytes});
    }
    bool recv(Addr& from, std::vector<std::uint8_t>& bytes) override {
        auto& box = hub->inboxes[address - 1];
        if (box.empty()) return false;
        from = box.front().first;
        bytes = std::move(box.front().second);
        box.pop_front();
        return true;
    }
    void wait(std::uint64_t micros) override { hub->clock.wait(micros); }
    std::vector<Addr> search_targets() override {
        std::vector<Addr> out;
        for (std::size_t i = 0; i < hub->endpoints.size(); ++i)
            if (hub->endpoints[i] && i + 1 != address) out.push_back({0, static_cast<std::uint16_t>(i + 1)});
        return out;
    }
    std::uint64_t now() override { return hub->clock.now(); }
    void pump_others() override {
        if (hub->pumping) return;
        hub->pumping = true;
        for (std::size_t i = 0; i < hub->endpoints.size(); ++i)
            if (hub->endpoints[i] && i + 1 != address && !hub->cut.count(static_cast<std::uint32_t>(i + 1)))
                hub->endpoints[i]->work();
        hub->pumping = false;
    }
};

// A non-blocking IPv4 socket. If it cannot be opened fd stays -1, which send, recv and wait allow
// for and host_net_udp_create turns into a failure.
struct UdpLink : Link {
    int fd = -1;
    std::uint16_t port = 0;
    HostNetUdpOptions options;
    std::vector<Addr> extra;
    std::set<std::uint32_t> local_ips;

    explicit UdpLink(const HostNetUdpOptions& o) : options(o) {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) {
            host_log("net: no UDP socket: %s", std::strerror(errno));
            return;
        }
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        bool bound = false;
        // Takes the first free port of the range, so several programs on one machine get
        // neighbouring ports that search_targets() covers. A base port of 0 skips the range.
        for (std::uint32_t i = 0; o.base_port != 0 && i < o.port_count && !bound; ++i) {
            const std::uint32_t p = o.base_port + i;
            if (p > 65535) break;
            bound = bind_port(static_cast<std::uint16_t>(p));
        }
        // Port 0 lets the system choose; getsockname below reads back which port it was.
        if (!bound) bind_port(0);
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) port = ntohs(sa.sin_port);
        ifaddrs* list = nullptr;
        if (::getifaddrs(&list) == 0) {
            for (ifaddrs* i = list; i; i = i->ifa_next)
                if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET)
                    local_ips.insert(ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr));
            ::freeifaddrs(list);
        }
        if (!o.host_address.empty()) {
            Addr a;
            if (parse_address(o.host_address, a)) extra.push_back(a);
            else host_log("net: cannot read the host address \"%s\"", o.host_address.c_str());
        }
        host_log("net: UDP port %u", port);
    }
    ~UdpLink() override {
        if (fd >= 0) ::close(fd);
    }
    bool bind_port(std::uint16_t p) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
        sa.sin_port = htons(p);
        return ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    // Accepts a numeric IPv4 address with an optional port and does not resolve host names.
    // Without a port the base port is used, or 42424 if that is 0.
    bool parse_address(const std::string& text, Addr& out) const {
        std::string ip = text;
        std::uint32_t p = options.base_port ? options.base_port : 42424;
        if (const auto colon = text.find(':'); colon != std::string::npos) {
            ip = text.substr(0, colon);
            char* end = nullptr;
            const long v = std::strtol(text.c_str() + colon + 1, &end, 10);
            // Refuses trailing characters, and also an empty port, which reads as 0.
            if (!end || *end || v <= 0 || v > 65535) return false;
            p = static_cast<std::uint32_t>(v);
        }
        in_addr a{};
        if (::inet_pton(AF_INET, ip.c_str(), &a) != 1) return false;
        out.ip = ntohl(a.s_addr);
        out.port = static_cast<std::uint16_t>(p);
        return true;
    }
    // The result of sending is ignored: a failure counts as a lost datagram, which resending and
    // repeated requests make up for.
    void send(const Addr& to, const std::vector<std::uint8_t>& bytes) override {
        if (fd < 0) return;
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(to.ip);
        sa.sin_port = htons(to.port);
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    bool recv(Addr& from, std::vector<std::uint8_t>& bytes) override {
        if (fd < 0) return false;
        // Larger than wire_max, so an oversized datagram still shows a size host_net_parse refuses
        // instead of being cut to one that looks valid.
        std::uint8_t buf[2048];
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&sa), &len);
        // Nothing waiting and a failed read look the same here: both end this pass of reading.
        if (n < 0) return false;
        from.ip = ntohl(sa.sin_addr.s_addr);
        from.port = ntohs(sa.sin_port);
        // This machine's own addresses are all one: its loopback.
        if ((from.ip >> 24) == 127 || local_ips.count(from.ip)) from.ip = 0x7f000001u;
        bytes.assign(buf, buf + n);
        return true;
    }
    void wait(std::uint64_t micros) override {
        const std::uint64_t start = steady_micros();
        if (fd >= 0) {
            // Rounded up to whole milliseconds: a wait of 1 microsecond becomes 1 ms and not 0,
            // which would return at once and make the caller spin.
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>((micros + 999) / 1000));
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(micros));
        }
        // The headless host's virtual clock follows the time spent waiting.
        if (host_headless()) host_clock_advance(steady_micros() - start);
    }
    std::vector<Addr> search_targets() override {
        std::vector<Addr> out = extra;
        for (std::uint32_t i = 0; options.base_port != 0 && i < options.port_count; ++i) {
            const std::uint32_t p = options.base_port + i;
            if (p > 65535) break;
            // The endpoint's own port is skipped on this machine but not in the broadcast, since
            // another machine may use the same port.
            if (p != port) out.push_back({0x7f000001u, static_cast<std::uint16_t>(p)});
            out.push_back({0xffffffffu, static_cast<std::uint16_t>(p)});
        }
        return out;
    }
    std::uint64_t now() override { return steady_micros(); }
};

// An unset or empty setting quietly gives the fallback. Text with trailing characters or a number
// out of range does so too, but is logged.
std::uint32_t setting_number(const char* name, std::uint32_t fallback, std::uint32_t low, std::uint32_t high) {
    const char* v = host_setting(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (!end || *end || n < static_cast<long>(low) || n > static_cast<long>(high)) {
        host_log("net: setting %s=\"%s\" is not a number in %u..%u; %u used", name, v, low, high, fallback);
        return fallback;
    }
    return static_cast<std::uint32_t>(n);
}

// Covers a program that ends without closing its session, so the other members need not wait for
// the time-out.
void say_goodbye_at_exit() {
    for (HostNet* n : live)
        if (n->in_session && n->own_id) n->say_goodbye();
}

// Registers the new endpoint in live; host_net_free takes it out again.
HostNet* make(std::unique_ptr<Link> link, const HostNetFaults& faults) {
    auto* n = new HostNet;
    n->link = std::move(link);
    n->faults = faults;
    n->rng.s = faults.seed;
    // A static initializer runs once, so the exit handler is registered only with the first
    // endpoint.
    static const bool registered = [] { return std::atexit(say_goodbye_at_exit) == 0; }();
    (void)registered;
    live.insert(n);
    return n;
}

}  // namespace

// ---------------------------------------------------------------- parsing
bool host_net_parse(const std::uint8_t* data, std::size_t size, HostNetDatagram& out) {
    if (!data || size < wire_header || size > wire_max) return false;
    // The size check above guarantees the full header, so the fixed reads below cannot fail and ok
    // needs no test.
    Reader r{data, size};
    if (r.u32() != wire_magic || r.u8() != wire_version) return false;
    out.kind = r.u8();
    r.u16();
    out.session = r.u32();
    out.from = r.u32();
    out.to = r.u32();
    out.seq = r.u32();
    out.ack = r.u32();
    if (out.kind == 0 || out.kind > kind_last) return false;
    out.body.assign(data + wire_header, data + size);
    return true;
}

// ---------------------------------------------------------------- providers
std::vector<std::string> host_net_providers() {
    // The positions in this list are the provider numbers host_net_create takes.
    std::vector<std::string> names{"IPX-style LAN play over UDP/IPv4"};
    if (installed_hub) names.emplace_back("IPX-style loopback hub (tests)");
    return names;
}

HostNet* host_net_create(std::size_t provider) {
    if (provider == 0) return host_net_udp_create(host_net_udp_options_from_settings());
    if (provider == 1 && installed_hub) return host_net_hub_endpoint(installed_hub);
    return nullptr;
}

void host_net_free(HostNet* net) {
    if (!net) return;
    // Has to come first: the goodbye still needs the link and the list of peers.
    net->leave();
    live.erase(net);
    if (auto* hub_link = dynamic_cast<HubLink*>(net->link.get())) {
        HostNetHub* hub = hub_link->hub;
        // Only the slot is emptied, so the addresses of the other endpoints stay valid.
        hub->endpoints[hub_link->address - 1] = nullptr;
        hub->inboxes[hub_link->address - 1].clear();
    }
    delete net;
}

void host_net_service() {
    static std::uint64_t last = 0;
    if (work_depth > 0 || live.empty()) return;
    const std::uint64_t now = steady_micros();
    // last is shared by all endpoints, so the period applies to the service as a whole. The zero
    // test lets the first call through.
    if (last != 0 && now - last < service_period_us) return;
    last = now;
    // Hub endpoints are left out: they run when an endpoint of their hub is pumped.
    for (HostNet* n : live)
        if (dynamic_cast<UdpLink*>(n->link.get())) n->work();
}

HostNetHub* host_net_hub_create(HostNetClock clock) {
    auto* hub = new HostNetHub;
    // Without a clock of its own the hub runs on the host's clock, where waiting advances the
    // time.
    if (!clock.now) clock.now = [] { return host_clock_micros(); };
    if (!clock.wait) clock.wait = [](std::uint64_t us) { host_clock_advance(us); };
    hub->clock = std::move(clock);
    return hub;
}

void host_net_hub_free(HostNetHub* hub) {
    if (!hub) return;
    if (installed_hub == hub) installed_hub = nullptr;
    // host_net_free empties the slot but leaves the vector's size alone, so this loop stays valid.
    // Endpoints of a freed hub must not be used afterwards.
    for (HostNet* n : hub->endpoints)
        if (n) host_net_free(n);
    delete hub;
}

HostNet* host_net_hub_endpoint(HostNetHub* hub, const HostNetFaults& faults) {
    const auto address = static_cast<std::uint32_t>(hub->endpoints.size() + 1);
    HostNet* n = make(std::make_unique<HubLink>(hub, address), faults);
    n->hub_address = address;
    hub->endpoints.push_back(n);
    hub->inboxes.emplace_back();
    return n;
}

void host_net_install_hub(HostNetHub* hub) { installed_hub = hub; }

// Hands the bytes straight to on_datagram, past the inbox, the faults and any cut. The sender
// address need not belong to an endpoint.
void host_net_hub_inject(HostNet* to, std::uint32_t from_address, const void* data, std::size_t size) {
    if (!to) return;
    to->on_datagram(Addr{0, static_cast<std::uint16_t>(from_address)}, static_cast<const std::uint8_t*>(data), size);
}

// Simulates a machine that dies without a goodbye: nothing goes in or out any more, and the others
// notice only through their time-out.
void host_net_hub_cut(HostNet* net) {
    auto* hub_link = net ? dynamic_cast<HubLink*>(net->link.get()) : nullptr;
    if (!hub_link) return;
    hub_link->hub->cut.insert(hub_link->address);
    hub_link->hub->inboxes[hub_link->address - 1].clear();
}

std::uint32_t host_net_hub_address(const HostNet* net) { return net ? net->hub_address : 0; }

HostNetUdpOptions host_net_udp_options_from_settings() {
    HostNetUdpOptions o;
    // A port of 0 lets the system choose one and also empties the port range of a search, which
    // then asks only the host address, if one is set.
    o.base_port = static_cast<std::uint16_t>(setting_number("NET_PORT", 42424, 0, 65535));
    if (const char* a = host_setting("NET_ADDRESS")) o.host_address = a;
    o.timeout_seconds = setting_number("NET_TIMEOUT", 10, 1, 3600);
    o.faults.loss_percent = setting_number("NET_LOSS", 0, 0, 90);
    o.faults.dup_percent = setting_number("NET_DUP", 0, 0, 90);
    o.faults.reorder_percent = setting_number("NET_REORDER", 0, 0, 90);
    o.faults.delay_ms = setting_number("NET_DELAY", 0, 0, 5000);
    o.faults.seed = setting_number("NET_SEED", 1, 0, 0x7fffffff);
    return o;
}

HostNet* host_net_udp_create(const HostNetUdpOptions& options) {
    auto link = std::make_unique<UdpLink>(options);
    if (link->fd < 0) return nullptr;
    // Read before the link is moved into the endpoint, after which the local pointer is empty.
    const std::uint16_t port = link->port;
    HostNet* n = make(std::move(link), options.faults);
    n->port = port;
    n->timeout_us = static_cast<std::uint64_t>(options.timeout_seconds) * 1000000;
    // A different stream of faults on every machine of the same seed.
    n->rng.s = options.faults.seed * 0x100000001b3ull + port;
    return n;
}

std::uint16_t host_net_port(const HostNet* net) { return net ? net->port : 0; }

void host_net_set_timeout(HostNet* net, std::uint32_t seconds) {
    // Widened before multiplying: from 4,295 seconds on the product no longer fits 32 bits.
    if (net) net->timeout_us = static_cast<std::uint64_t>(seconds) * 1000000;
}

// ---------------------------------------------------------------- sessions
std::vector<HostNetSession> host_net_enum_sessions(HostNet* net, const std::uint8_t app[16],
                                                   std::uint32_t timeout_ms) {
    std::vector<HostNetSession> out;
    if (!net) return out;
    // Set before the first question goes out, because on_session_info compares the answers with
    // it.
    std::memcpy(net->search_app, app, 16);
    auto b = net->header(k_enum_request, 0, 0, 0, 0);
    b.insert(b.end(), app, app + 16);
    // Asked again every 100 ms while the answers come in: a lost question or
    // answer costs only time.
    const std::uint64_t wait = std::max<std::uint64_t>(timeout_ms, 250) * 1000;
    // At the shortest wait of 250 ms the question goes out at 0, 100 and 200 ms, and the last
    // slice is 50 ms.
    for (std::uint64_t waited = 0; waited < wait; waited += 100000) {
        for (const Addr& a : net->link->search_targets()) net->transmit(a, b);
        // The condition is never true, so each slice runs its full time and answers from several
        // sessions can be gathered.
        net->wait_until(std::min<std::uint64_t>(100000, wait - waited), [] { return false; });
    }
    const std::uint64_t now = net->link->now();
    for (auto it = net->seen.begin(); it != net->seen.end();) {
        if (now - it->second.seen > session_seen_us) it = net->seen.erase(it);
        else {
            out.push_back(it->second.info);
            ++it;
        }
    }
    return out;
}

bool host_net_open_create(HostNet* net, const std::uint8_t app[16], const std::string& name, std::uint8_t max_players,
                          std::uint32_t& number) {
    if (!net || net->in_session) return false;
    net->in_session = net->created = true;
    std::memcpy(net->app, app, 16);
    // A session number nobody else is likely to have.
    std::uint32_t r = 0;
    if (FILE* f = std::fopen("/dev/urandom", "rb")) {
        if (std::fread(&r, sizeof r, 1, f) != 1) r = 0;
        std::fclose(f);
    }
    // Process id and time are mixed in, so the number still varies if the random source cannot be
    // read.
    r ^= static_cast<std::uint32_t>(::getpid()) * 2654435761u ^ static_cast<std::uint32_t>(steady_micros());
    // Sets endpoints of one hub apart, as they share the process id and may be created in the same
    // microsecond.
    r ^= net->hub_address * 0x9e3779b9u;
    // 0 is avoided because searches carry it as their session number.
    net->session = r ? r : 1;
    net->session_name = name.substr(0, session_name_field - 1);
    net->max_players = max_players ? max_players : 1;
    net->accepting = true;
    net->next_id = 1;
    number = net->session;
    host_log("net: session \"%s\" (%u) created", net->session_name.c_str(), net->session);
    return true;
}

bool host_net_open_join(HostNet* net, const std::uint8_t app[16], std::uint32_t number) {
    if (!net || net->in_session) return false;
    // Only a session left in seen by an earlier search can be joined, as that entry holds the
    // address to ask.
    const auto it = net->seen.find(number);
    if (it == net->seen.end()) return false;
    const Addr to = it->second.addr;
    net->wait_nonce = ++net->nonce_counter * 7919u + net->port;
    net->join_result = -1;
    auto b = net->header(k_join_request, 0, 0, 0, number);
    b.insert(b.end(), app, app + 16);
    put32(b, net->wait_nonce);
    // Up to ten requests, 200 ms apart, so about two seconds. The nonce stays the same, so a late
    // reply to an earlier request still counts.
    for (int attempt = 0; attempt < 10 && net->join_result < 0; ++attempt) {
        net->transmit(to, b);
        net->wait_until(200000, [net] { return net->join_result >= 0; });
    }
    // Silence leaves the result at -1 and is treated like a refusal.
    if (net->join_result != 1) {
        host_log("net: session %u refused the join", number);
        return false;
    }
    net->in_session = true;
    net->created = false;
    std::memcpy(net->app, app, 16);
    net->session = number;
    // The iterator is still valid after the waits: incoming announcements only insert or overwrite
    // map entries, and erasing happens in host_net_enum_sessions.
    net->session_name = it->second.info.name;
    net->authority = to;
    return true;
}

void host_net_enable_new_players(HostNet* net, bool enable) {
    if (!net || !net->in_session) return;
    net->accepting = enable;
    const std::uint8_t flag = enable ? 1 : 0;
    // Sent in order with the game's messages, so every member holds the current setting should it
    // become the authority.
    for (auto& p : net->peers) net->send_reliable(p, sub_accepting, &flag, 1);
}

bool host_net_create_player(HostNet* net, const std::string& name, std::uint32_t& id) {
    // One player per endpoint, and only in an open session.
    if (!net || !net->in_session || net->own_id) return false;
    net->own_name = name.substr(0, name_field - 1);
    // The authority takes the next id itself. Nobody has to be told: without a player it is the
    // authority only while it has no peers.
    if (net->is_authority()) {
        if (!net->accepting || net->player_total() >= net->max_players) return false;
        net->own_id = net->next_id++;
        id = net->own_id;
        return true;
    }
    net->wait_nonce = ++net->nonce_counter * 104729u + net->port + 1;
    net->create_result = -1;
    auto b = net->header(k_create_request, 0, 0, 0, net->session);
    put32(b, net->wait_nonce);
    put_text(b, net->own_name, name_field);
    // Up to 15 requests in about three seconds, all with the same nonce, by which the authority
    // recognises a repeat and gives the same id again.
    for (int attempt = 0; attempt < 15 && net->create_result < 0; ++attempt) {
        net->transmit(net->authority, b);
        net->wait_until(200000, [net] { return net->create_result >= 0; });
    }
    if (net->create_result != 1) {
        host_log("net: the session refused a new player");
        return false;
    }
    // on_create_reply has already set own_id and the member list by the time the result is 1.
    id = net->own_id;
    host_log("net: player %u created", id);
    return true;
}

// Only the endpoint's own player can be destroyed. Unlike leave() it keeps in_session set, so the
// session stays open without a player.
void host_net_destroy_player(HostNet* net, std::uint32_t id) {
    if (!net || id == 0 || id != net->own_id) return;
    net->say_goodbye();
    net->own_id = 0;
    net->peers.clear();
}

void host_net_close(HostNet* net) {
    if (net) net->leave();
}

std::vector<HostNetPlayer> host_net_players(HostNet* net) {
    std::vector<HostNetPlayer> out;
    if (!net) return out;
    // Pumped first, so joins and departures that have already arrived are included.
    net->pump();
    for (const auto& p : net->peers) out.push_back({p.id, p.name});
    if (net->own_id) out.push_back({net->own_id, net->own_name});
    std::sort(out.begin(), out.end(), [](const HostNetPlayer& a, const HostNetPlayer& b) { return a.id < b.id; });
    return out;
}

std::uint32_t host_net_own_id(const HostNet* net) { return net ? net->own_id : 0; }

// ---------------------------------------------------------------- messages
bool host_net_send(HostNet* net, std::uint32_t to, const void* data, std::size_t size) {
    if (!net || size > host_net_max_message || (size && !data)) return false;
    Peer* p = net->peer_by_id(to);
    if (!p) return false;
    if (p->unacked.size() >= bounded_unacked) {
        host_log("net: the queue to player %u is full; a message is dropped", to);
        return false;
    }
    net->send_reliable(*p, sub_message, static_cast<const std::uint8_t*>(data), size);
    return true;
}

bool host_net_pending(HostNet* net, std::uint32_t wait_ms) {
    if (!net) return false;
    net->pump();
    // Waits once at most. On UDP any datagram ends the wait, even one that holds no message, so
    // false can come back before wait_ms is over.
    if (net->received.empty() && wait_ms > 0) {
        net->link->wait(static_cast<std::uint64_t>(wait_ms) * 1000);
        net->pump();
    }
    return !net->received.empty();
}

void host_net_idle(HostNet* net, std::uint32_t wait_ms) {
    if (!net) return;
    net->pump();
    net->link->wait(static_cast<std::uint64_t>(wait_ms) * 1000);
    net->pump();
}

bool host_net_receive(HostNet* net, std::uint32_t& from, std::uint8_t* buffer, std::size_t capacity,
                      std::size_t& size) {
    if (!net) return false;
    // The link is read only when nothing is queued, so a game that empties the queue each time
    // also keeps its acknowledgements and heartbeats going.
    if (net->received.empty()) net->pump();
    // A message larger than the buffer is taken off and counted as none, so it
    // never blocks the ones behind it.
    while (!net->received.empty()) {
        Received m = std::move(net->received.front());
        net->received.pop_front();
        if (m.bytes.size() > capacity) {
            host_log("net: a message of %zu bytes does not fit; dropped", m.bytes.size());
            continue;
        }
        // 0 marks a notice from system_message rather than a player's message. When nothing is
        // returned, from and size are left unchanged.
        from = m.from;
        size = m.bytes.size();
        if (size) std::memcpy(buffer, m.bytes.data(), size);
        return true;
    }
    return false;
}
