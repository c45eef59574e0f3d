#include "network/lobby.h"

#include "host/host.h"
#include "network/net.h"

const std::array<std::uint8_t, 16> net_application_id = {0x50, 0x6f, 0x67, 0x67, 0x6c, 0x65, 0x74, 0x73,
                                                          0x39, 0x35, 0x2d, 0x4c, 0x69, 0x6e, 0x75, 0x78};

// Minimal form until the set-up dialogs are built: a session of one, the local
// player 0, so that the game starts on this machine alone.
int lobby_run(const std::array<std::uint8_t, 16>&, const char* long_name, const char*) {
    net_local_player = 0;
    net_player_count = 1;
    net_player_active = {1, 0, 0, 0};
    host_log("lobby: %s alone, as player 0", long_name);
    return 1;
}
