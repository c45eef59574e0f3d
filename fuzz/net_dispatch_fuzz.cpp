// Game messages received in the set-up, in the start-of-level exchange and in
// the game: any bytes from any player are handled or dropped, and the tables
// stay within their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/host_net.h"
#include "network/lobby.h"
#include "network/net.h"
#include "network/sync.h"
#include "network/turn.h"
#include "world/level.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first three bytes steer the run and the rest is the message, so an input of exactly
    // three gives a message of length 0.
    if (size < 3) return 0;
    host_set_backend(HostBackend::headless);
    net_directplay = nullptr;  // answers go nowhere
    net_own_id = 10;
    net_player_count = 3;
    net_player_ids = {10, 20, 30, 0};
    net_player_active = {1, 1, 1, 0};
    net_local_player = 0;
    net_is_host = data[1] & 1;
    lobby_player_count = 3;
    static const NetPhase phases[] = {NetPhase::lobby, NetPhase::lobby_sync, NetPhase::level_sync, NetPhase::game};
    // Bits 0 and 1 of the first byte pick the phase, bit 2 the waiting flag and the rest the
    // awaited turn: 0x2E gives level_sync, waiting 1 and turn 5.
    net_phase = phases[data[0] & 3];
    turn_reset_counters();
    turn_waiting = data[0] & 4 ? 1 : 0;
    turn_awaited = data[0] >> 3;
    static const std::uint32_t froms[] = {0, 10, 20, 30, 40};
    // Id 40 is in no player slot, and 0 selects the system message path below. A third byte of 7
    // gives 7 % 5 = 2, so id 20.
    net_from_id = froms[data[2] % 5];
    net_system_flag = net_from_id == 0;
    net_receive_size = static_cast<std::uint16_t>(std::min<std::size_t>(size - 3, net_message_max));
    std::memcpy(net_receive_buffer.data(), data + 3, net_receive_size);
    if (net_system_flag) {
        net_system_message();
    } else if (net_phase == NetPhase::level_sync && (data[1] & 2)) {
        NetSyncState x;
        net_sync_take_message(x);
    } else {
        net_dispatch_message();
    }
    if (net_player_count > 4 || net_local_player > 3 || level_number > 199) std::abort();
    // Checked after the handling: with turn_awaited at 5, a slot may hold only 0, 5 or 6.
    for (std::uint32_t r : turn_last_received)
        if (r != 0 && r != turn_awaited && r != turn_awaited + 1) std::abort();
    return 0;
}
