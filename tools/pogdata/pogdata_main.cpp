// pogdata: writes the free data disc into a folder.
#include <cstdio>
#include <filesystem>

#include "tools/pogdata/disc.h"

// Takes exactly one argument, the target folder; any other count ends with status 2 before
// anything is written. The Disc that comes back supplies the file count and root for the report.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pogdata <folder>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const Disc disc = disc_write_all(out);
    std::printf("pogdata: wrote %zu files to %s\n", disc.written().size(), disc.root().c_str());
    std::printf("pogdata: play folder %s (pogglets.pgl -> %s)\n", (out / "play").c_str(),
                disc_windows_root(disc.root()).c_str());
    return 0;
}
