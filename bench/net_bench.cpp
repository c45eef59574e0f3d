// The time a lockstep turn adds over the network: four machines on loopback
// UDP each send their turn to the three others and wait for the three lists
// of the others; one iteration is one turn. The budget is one 60 Hz frame
// (the "frames" counter: turn time / 16.7 ms). Measured without loss and with
// 10 per cent of the datagrams lost, doubled and reordered; the reference is
// the same exchange of bare datagrams on plain sockets.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/host_net.h"

namespace {

constexpr int machines = 4;
constexpr std::size_t turn_bytes = 41;  // an empty turn: header and end record
const std::uint8_t app[16] = {'b', 'e', 'n', 'c', 'h'};

struct Mesh {
    std::vector<HostNet*> nets;
    std::vector<std::uint32_t> ids;

    explicit Mesh(std::uint32_t percent) {
        HostNetUdpOptions o;
        o.base_port = 0;
        o.faults.loss_percent = o.faults.dup_percent = o.faults.reorder_percent = percent;
        o.faults.seed = 5;
        nets.push_back(host_net_udp_create(o));
        std::uint32_t number = 0, id = 0;
        host_net_open_create(nets[0], app, "bench", 4, number);
        host_net_create_player(nets[0], "m0", id);
        ids.push_back(id);
        o.host_address = "127.0.0.1:" + std::to_string(host_net_port(nets[0]));
        for (int i = 1; i < machines; ++i) {
            o.faults.seed = 5 + static_cast<std::uint32_t>(i);
            HostNet* n = host_net_udp_create(o);
            bool stop = false;
            std::thread others([&] {
                while (!stop)
                    for (HostNet* m : nets) host_net_pending(m, 1);
            });
            host_net_enum_sessions(n, app, 100);
            host_net_open_join(n, app, number);
            host_net_create_player(n, "m", id);
            stop = true;
            others.join();
            nets.push_back(n);
            ids.push_back(id);
        }
        for (int k = 0; k < 200; ++k)
            for (HostNet* m : nets) host_net_pending(m, 0);
        drain_all();
    }
    ~Mesh() {
        for (HostNet* n : nets) host_net_free(n);
    }
    void drain_all() {
        std::uint8_t buf[host_net_max_message];
        std::size_t size = 0;
        std::uint32_t from = 0;
        for (HostNet* n : nets)
            while (host_net_pending(n) && host_net_receive(n, from, buf, sizeof buf, size)) {
            }
    }
    // One turn: every machine sends, then every machine waits for the others.
    void turn() {
        std::uint8_t msg[turn_bytes] = {1};
        for (int i = 0; i < machines; ++i)
            for (int j = 0; j < machines; ++j)
                if (i != j) host_net_send(nets[static_cast<std::size_t>(i)], ids[static_cast<std::size_t>(j)], msg, sizeof msg);
        std::array<int, machines> got{};
        std::uint8_t buf[host_net_max_message];
        std::size_t size = 0;
        std::uint32_t from = 0;
        for (;;) {
            bool done = true;
            for (int i = 0; i < machines; ++i) {
                HostNet* n = nets[static_cast<std::size_t>(i)];
                while (host_net_pending(n) && host_net_receive(n, from, buf, sizeof buf, size))
                    if (from != 0) ++got[static_cast<std::size_t>(i)];
                done = done && got[static_cast<std::size_t>(i)] >= machines - 1;
            }
            if (done) return;
        }
    }
};

void report(benchmark::State& state) {
    state.counters["frames"] = benchmark::Counter(static_cast<double>(state.iterations()) * 16667e-6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TurnLatency(benchmark::State& state) {
    host_set_backend(HostBackend::headless);
    Mesh mesh(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) mesh.turn();
    report(state);
}
BENCHMARK(BM_TurnLatency)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The reference: the same twelve datagrams between four plain sockets.
void BM_BareDatagrams(benchmark::State& state) {
    std::array<int, machines> fd{};
    std::array<sockaddr_in, machines> at{};
    for (int i = 0; i < machines; ++i) {
        fd[static_cast<std::size_t>(i)] = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in& a = at[static_cast<std::size_t>(i)];
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(fd[static_cast<std::size_t>(i)], reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd[static_cast<std::size_t>(i)], reinterpret_cast<sockaddr*>(&a), &len);
    }
    std::uint8_t msg[turn_bytes + 28] = {1};
    for (auto _ : state) {
        for (int i = 0; i < machines; ++i)
            for (int j = 0; j < machines; ++j)
                if (i != j)
                    ::sendto(fd[static_cast<std::size_t>(i)], msg, sizeof msg, 0,
                             reinterpret_cast<sockaddr*>(&at[static_cast<std::size_t>(j)]), sizeof at[0]);
        for (int i = 0; i < machines; ++i)
            for (int k = 0; k < machines - 1; ++k) {
                std::uint8_t buf[128];
                ::recv(fd[static_cast<std::size_t>(i)], buf, sizeof buf, 0);
            }
    }
    for (int f : fd) ::close(f);
    report(state);
}
BENCHMARK(BM_BareDatagrams)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
