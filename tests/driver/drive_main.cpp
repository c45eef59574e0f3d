// pog_drive DISC_ROOT LEVEL SEED FRAMES: runs a level of the disc headless and
// prints the frame it ended on, why, and the world hash.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "driver/drive.h"
#include "host/host.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: pog_drive DISC_ROOT LEVEL SEED FRAMES\n");
        return 2;
    }
    host_set_backend(HostBackend::headless);
    drive_open(argv[1]);
    drive_level_begin(std::atoi(argv[2]), static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    const DriveResult r = drive_level_run(static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)));
    std::printf("frame %u end %s hash %016" PRIx64 "\n", r.frames, drive_end_name(r.end), r.hash);
    drive_level_end();
    drive_close();
    return 0;
}
