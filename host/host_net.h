// The network transport of the network edition: sessions found on this machine
// and the local network, players with ascending ids in a full mesh, and
// messages of at most 508 bytes delivered to one player at a time, reliably,
// in order and once, whatever was lost, doubled or reordered on the way.
//
// Two backends behind the same calls:
//   - UDP/IPv4 sockets. Every machine binds the first free port of a small
//     range (POGGLETS_NET_PORT, default 42424, 32 ports); the search for
//     sessions asks every port of that range on 127.0.0.1 and by broadcast on
//     the local network, and also a host named by POGGLETS_NET_ADDRESS
//     ("a.b.c.d" or "a.b.c.d:port").
//   - An in-process hub for tests: its endpoints exchange datagrams in memory,
//     on a clock the test moves.
//
// Both can drop, double, reorder and delay datagrams on purpose, from a seeded
// generator (hub options; settings POGGLETS_NET_LOSS, _DUP, _REORDER in per
// cent, _DELAY in milliseconds, _SEED).
//
// A player leaving (destroyed, its machine closing the session or ending) or
// silent for longer than the heartbeat time-out (POGGLETS_NET_TIMEOUT,
// seconds, default 10) becomes a system message "player deleted" on every
// other member: from-id 0, uint32 type 5 at offset 0, uint32 the player's id
// at offset 4. A player joining becomes type 3 in the same form. Ids are
// nonzero and ascend in creation order; the session survives its creator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr std::size_t host_net_max_message = 508;
constexpr std::uint32_t host_net_system_player_added = 3;
constexpr std::uint32_t host_net_system_player_deleted = 5;

struct HostNet;     // one machine's end of the transport
struct HostNetHub;  // the in-process hub

// Deliberate impairment of the datagrams an endpoint sends.
struct HostNetFaults {
    std::uint32_t loss_percent = 0;
    std::uint32_t dup_percent = 0;
    std::uint32_t reorder_percent = 0;  // such datagrams are held back by up to 30 ms more
    std::uint32_t delay_ms = 0;
    std::uint32_t seed = 1;
};

// The clock the transport's timers run on: now in microseconds, and a wait.
struct HostNetClock {
    std::function<std::uint64_t()> now;
    std::function<void(std::uint64_t micros)> wait;
};

struct HostNetSession {
    std::uint32_t number = 0;
    std::string name;
    std::uint8_t max_players = 0;
    std::uint8_t players = 0;
    bool accepting = false;
};

struct HostNetPlayer {
    std::uint32_t id = 0;
    std::string name;
};

// ---------------------------------------------------------------- providers
// The names of the service providers on offer: the UDP one, and the hub's while
// a test has installed one.
std::vector<std::string> host_net_providers();
// A transport of the provider given (its index in host_net_providers), or null.
HostNet* host_net_create(std::size_t provider);
// Tells the others (the local player leaves) and frees the endpoint.
void host_net_free(HostNet* net);

// The transport works only when it is called. A program busy elsewhere for a
// while (a loading screen, the level map before a level) would stop answering
// and stop hearing its peers, and each side would count the other as gone. The
// window's message pump and the display's waits call this: every UDP endpoint
// takes what arrived, answers and sends its heartbeats (at most every 20 ms of
// real time; never from inside the transport's own work). Hub endpoints run on
// their test's clock and are left alone.
void host_net_service();

// ---------------------------------------------------------------- the hub
// The hub runs on the clock given (default: the host's clock, whose headless
// form the tests move; a wait moves it).
HostNetHub* host_net_hub_create(HostNetClock clock = {});
void host_net_hub_free(HostNetHub* hub);
// A new endpoint of the hub with its own faults.
HostNet* host_net_hub_endpoint(HostNetHub* hub, const HostNetFaults& faults = {});
// Makes host_net_providers offer the hub (null: no longer).
void host_net_install_hub(HostNetHub* hub);
// Hands a raw datagram to an endpoint as if it came from the hub address given
// (tests and fuzzing): ids 1.. are the hub's endpoints in creation order.
void host_net_hub_inject(HostNet* to, std::uint32_t from_address, const void* data, std::size_t size);
// The endpoint's machine stops dead, as if it crashed: it is no longer worked
// and nothing more reaches it or leaves it.
void host_net_hub_cut(HostNet* net);
// The hub address of an endpoint.
std::uint32_t host_net_hub_address(const HostNet* net);

// ---------------------------------------------------------------- UDP
struct HostNetUdpOptions {
    std::uint16_t base_port = 42424;  // 0: an ephemeral port only
    std::uint16_t port_count = 32;
    std::string host_address;         // also asked when searching
    std::uint32_t timeout_seconds = 10;
    HostNetFaults faults;
};
// The options from the settings.
HostNetUdpOptions host_net_udp_options_from_settings();
HostNet* host_net_udp_create(const HostNetUdpOptions& options);
// The UDP port bound (0 for a hub endpoint).
std::uint16_t host_net_port(const HostNet* net);

// ---------------------------------------------------------------- sessions
void host_net_set_timeout(HostNet* net, std::uint32_t seconds);
// Lists the sessions with this application id that answer within timeout_ms,
// together with those seen in the last seconds.
std::vector<HostNetSession> host_net_enum_sessions(HostNet* net, const std::uint8_t app[16],
                                                   std::uint32_t timeout_ms);
// Creates a session; false when this endpoint is already in one.
bool host_net_open_create(HostNet* net, const std::uint8_t app[16], const std::string& name,
                          std::uint8_t max_players, std::uint32_t& number);
// Joins a listed session; false when it is unknown, full, not accepting or
// does not answer.
bool host_net_open_join(HostNet* net, const std::uint8_t app[16], std::uint32_t number);
// Lets new players join and be created, or not (told to every member).
void host_net_enable_new_players(HostNet* net, bool enable);
// Creates this machine's player; false when the session refuses it.
bool host_net_create_player(HostNet* net, const std::string& name, std::uint32_t& id);
// Destroys this machine's player: the others are told at once.
void host_net_destroy_player(HostNet* net, std::uint32_t id);
// Leaves the session.
void host_net_close(HostNet* net);
// The session's players in id order (this machine's included).
std::vector<HostNetPlayer> host_net_players(HostNet* net);
// This machine's player id, 0 without one.
std::uint32_t host_net_own_id(const HostNet* net);

// ---------------------------------------------------------------- messages
// Queues a message for one player; false when it is too long, the player is
// unknown or the queue to it is full.
bool host_net_send(HostNet* net, std::uint32_t to, const void* data, std::size_t size);
// Works the transport: reads what arrived, resends, beats the heartbeat, and
// answers true while a received message waits. With wait_ms, waits that long
// at most for something to arrive; on the headless host the virtual clock
// then moves by the time waited.
bool host_net_pending(HostNet* net, std::uint32_t wait_ms = 0);
// Works the transport while letting about wait_ms pass, whether or not
// messages wait (the modal loops' idle time); on the headless host the virtual
// clock moves by the time spent.
void host_net_idle(HostNet* net, std::uint32_t wait_ms);
// Takes the oldest received message: its sender's id (0 for a system message)
// and its bytes, at most capacity of them. False when none waits.
bool host_net_receive(HostNet* net, std::uint32_t& from, std::uint8_t* buffer, std::size_t capacity,
                      std::size_t& size);

// ---------------------------------------------------------------- parsing
// Reads one datagram of the transport's wire form; false when it is not one
// (bad magic, version, kind or length). Used by the endpoint and the fuzzer.
struct HostNetDatagram {
    std::uint8_t kind = 0;
    std::uint32_t session = 0;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::uint32_t seq = 0;
    std::uint32_t ack = 0;
    std::vector<std::uint8_t> body;
};
bool host_net_parse(const std::uint8_t* data, std::size_t size, HostNetDatagram& out);
