// pog_drive DISC_ROOT LEVEL SEED FRAMES [OPTIONS]: runs a level of the disc
// headless and prints the frame it ended on, why, and the world hash.
// Options (what one machine alone sees, which must not change the world):
//   --shown P        this machine shows player P's row and view (0..3)
//   --view DX DY     the local view starts moved by DX, DY map pixels
//   --restart K      the level runs K frames, ends and starts again first
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/drive.h"
#include "host/host.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: pog_drive DISC_ROOT LEVEL SEED FRAMES [--shown P] [--view DX DY] [--restart K]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return usage();
    int local = 0, view_dx = 0, view_dy = 0;
    std::uint32_t restart_after = 0;
    for (int i = 5; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shown") == 0 && i + 1 < argc) {
            local = std::atoi(argv[++i]);
            if (local < 0 || local > 3) return usage();
        } else if (std::strcmp(argv[i], "--view") == 0 && i + 2 < argc) {
            view_dx = std::atoi(argv[++i]);
            view_dy = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--restart") == 0 && i + 1 < argc) {
            restart_after = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            return usage();
        }
    }
    const int level = std::atoi(argv[2]);
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    host_set_backend(HostBackend::headless);
    drive_open(argv[1]);
    if (restart_after) {
        drive_level_begin(level, seed, local);
        drive_level_run(restart_after);
        drive_level_end();
    }
    drive_level_begin(level, seed, local);
    if (view_dx || view_dy) drive_move_view(view_dx, view_dy);
    const DriveResult r = drive_level_run(static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)));
    std::printf("frame %u end %s hash %016" PRIx64 "\n", r.frames, drive_end_name(r.end), r.hash);
    drive_level_end();
    drive_close();
    return 0;
}
