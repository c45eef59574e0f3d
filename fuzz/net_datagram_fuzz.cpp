// The transport's datagram reader and a session member's handling of what
// arrives: any bytes from any address are taken or dropped, never a crash,
// and never a message from id 0 other than the transport's own notices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/host.h"
#include "host/host_net.h"

namespace {

struct Session {
    HostNetHub* hub;
    std::vector<HostNet*> nets;
    Session() {
        host_set_backend(HostBackend::headless);
        hub = host_net_hub_create();
        const std::uint8_t app[16] = {'f'};
        std::uint32_t number = 0, id = 0;
        for (int i = 0; i < 3; ++i) nets.push_back(host_net_hub_endpoint(hub));
        host_net_open_create(nets[0], app, "fuzz", 4, number);
        host_net_create_player(nets[0], "a", id);
        for (int i = 1; i < 3; ++i) {
            host_net_enum_sessions(nets[static_cast<std::size_t>(i)], app, 10);
            host_net_open_join(nets[static_cast<std::size_t>(i)], app, number);
            host_net_create_player(nets[static_cast<std::size_t>(i)], "b", id);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Session s;
    HostNetDatagram d;
    if (host_net_parse(data, size, d) && (d.kind == 0 || d.body.size() + 28 != size)) std::abort();
    if (size < 1) return 0;
    // The first byte names the address it comes from (members 1..3, or others).
    const std::uint32_t from = data[0] % 6;
    HostNet* to = s.nets[1];
    host_net_hub_inject(to, from, data + 1, size - 1);
    std::uint8_t buf[host_net_max_message];
    std::size_t got = 0;
    std::uint32_t id = 0;
    while (host_net_pending(to) && host_net_receive(to, id, buf, sizeof buf, got)) {
        if (id == 0 && got != 8) std::abort();  // only the transport's notices come from id 0
        if (got > host_net_max_message) std::abort();
    }
    return 0;
}
