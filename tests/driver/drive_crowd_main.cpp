// pog_drive_crowd DISC_ROOT LEVEL SEED FRAMES MODE: runs a level of the disc
// headless with every team's unit array full (filled again every 64 frames,
// as walkers leave into buildings and water) and prints the world hash
// every 100 frames. MODE is "index" (the soldiers' and shots' searches ask
// the unit index), "scan" (they scan every unit) or "check" (the index's
// every answer is compared with the scan's; the differences are printed).
// The three must give the same world.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "creatures/unit_index.h"
#include "driver/drive.h"
#include "driver/drive_units.h"
#include "host/host.h"
#include "world/hash.h"

int main(int argc, char** argv) {
    const std::string mode = argc == 6 ? argv[5] : "";
    if (mode != "index" && mode != "scan" && mode != "check") {
        std::fprintf(stderr, "usage: pog_drive_crowd DISC_ROOT LEVEL SEED FRAMES index|scan|check\n");
        return 2;
    }
    unit_index_enabled = mode != "scan";
    unit_index_checking = mode == "check";
    host_set_backend(HostBackend::headless);
    drive_open(argv[1]);
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    drive_units_level_begin(std::atoi(argv[2]), seed);
    const std::uint32_t frames = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10));
    std::uint32_t f = 0;
    for (; f < frames; ++f) {
        if (f % 64 == 0) drive_units_fill_arrays(seed + f);
        const bool ended = drive_frame();
        if ((f + 1) % 100 == 0) std::printf("hash %u %016" PRIx64 "\n", f + 1, world_hash());
        if (ended) {
            ++f;
            break;
        }
    }
    std::printf("frames %u hash %016" PRIx64 "\n", f, world_hash());
    std::printf("answers %u\n", unit_index_answers);
    std::printf("mismatches %u\n", unit_index_mismatches);
    drive_level_end();
    drive_close();
    return 0;
}
