// The network edition's own picture: "NETWAIT", the cells of the
// start-of-level synchronisation. 64 x 192 raw 8-bit pixels, no header, index
// 0 transparent: rows 0..63 a player still waited for (an hourglass on grey),
// rows 64..127 a player who is ready (a tick on green), rows 128..191 the ring
// that marks this machine.
#include "tools/pogdata/disc.h"
#include "tools/pogdata/disc_art.h"

namespace {

constexpr int cell = 64;

bool in_disc(int x, int y, int cx, int cy, int r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }

void round_badge(Canvas& c, int top, std::uint8_t face) {
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            if (in_disc(x, y, 32, 32, 28)) c.set(x, top + y, face);
            if (in_disc(x, y, 32, 32, 28) && !in_disc(x, y, 32, 32, 26)) c.set(x, top + y, art::black);
        }
}

}  // namespace

Bytes disc_sync_picture() {
    Canvas c(cell, 3 * cell);
    // Waiting: an hourglass.
    round_badge(c, 0, art::grey);
    for (int y = 14; y < 50; ++y) {
        const int half = y < 32 ? (32 - y) * 14 / 18 : (y - 32) * 14 / 18;
        for (int x = 32 - half; x <= 32 + half; ++x) c.set(x, y, y < 32 ? art::light : art::yellow);
        c.set(32 - half, y, art::black);
        c.set(32 + half, y, art::black);
    }
    c.fill(16, 12, 33, 3, art::black);
    c.fill(16, 49, 33, 3, art::black);
    // Ready: a tick.
    round_badge(c, cell, art::green);
    for (int i = 0; i < 12; ++i) c.fill(16 + i, cell + 30 + i, 5, 5, art::white);
    for (int i = 0; i < 22; ++i) c.fill(28 + i, cell + 41 - i, 5, 5, art::white);
    // This machine: a ring.
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x)
            if (in_disc(x, y, 32, 32, 31) && !in_disc(x, y, 32, 32, 27)) c.set(x, 2 * cell + y, art::yellow);
    return c.pixels();
}

void disc_write_network(const Disc& disc) { disc.write("NETWAIT", disc_sync_picture()); }
