// Platform files of the disc.
#include "tools/pogdata/disc.h"
#include "tools/pogdata/disc_level.h"

void disc_write_platform(const Disc& disc) {
    // The marker file the programs look for is the invention table.
    disc.write("INVDET", disc_invention_table());
}
