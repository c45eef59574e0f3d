// Platform files of the disc.
#include "tools/pogdata/disc.h"

void disc_write_platform(const Disc& disc) {
    // The marker file the programs look for is the invention table; its
    // records are written by the inventions' own writer once it exists, and
    // until then the table holds 51 empty 32-byte records.
    disc.write("INVDET", Bytes(51 * 32, 0));
}
