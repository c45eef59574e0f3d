#include "interface/front.h"

#include "host/host.h"
#include "world/level.h"
#if !POG_EDITION_SOLO
#include <cstdlib>

#include "network/net.h"
#include "network/sync.h"
#endif

std::uint8_t front_loaded = 0;
std::uint8_t front_state = 0;

namespace {

// The level the minimal front end plays.
constexpr std::uint16_t front_first_level = 1;

}  // namespace

// Minimal form until the front end's screens are built: no resources are
// loaded, and one local player goes straight to the first level, at the first
// entry and again after every level.
void front_run(std::uint8_t start) {
    front_state = start;
    if (start == 0 || start >= 5) return;
    front_load();
    level_number = front_first_level;
#if !POG_EDITION_SOLO
    // The host's choice while the front end has no level screen: the
    // setting POGGLETS_LEVEL (0..109); the others take it in the exchange.
    if (const char* v = host_setting("LEVEL"); v && *v && net_is_host) {
        char* end = nullptr;
        const long n = std::strtol(v, &end, 10);
        if (end && *end == '\0' && n >= 0 && n <= 109) level_number = static_cast<std::uint16_t>(n);
        else host_log("front: setting LEVEL=\"%s\" is not a level number", v);
    }
    if (net_directplay) net_start_sync();
#endif
    front_state = 5;
    front_free();
    host_log("front: level %u chosen", static_cast<unsigned>(level_number));
}

void front_load() { front_loaded = 1; }

void front_free() { front_loaded = 0; }
