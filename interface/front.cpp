#include "interface/front.h"

#include "host/host.h"
#include "world/level.h"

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
    front_state = 5;
    front_free();
    host_log("front: level %u chosen", static_cast<unsigned>(level_number));
}

void front_load() { front_loaded = 1; }

void front_free() { front_loaded = 0; }
