// The front end's level order for network play, "WNETCONV", and the levels
// it names.
#include "tools/pogdata/disc_front.h"

#include "tools/pogdata/disc_level.h"

namespace {

// The network levels 150..179, six to a world, and one extra level.
constexpr int net_first = 150, net_count = 30;
constexpr int extra_level = 120;

}  // namespace

Bytes disc_net_level_order() {
    Bytes order(125, 200);
    for (int w = 0; w < 5; ++w) {
        Bytes::value_type* row = &order[static_cast<std::size_t>(w * 25)];
        int s = 0;
        for (int i = 0; i < 6; ++i) {
            if (w == 0 && i == 2) row[s++] = 255;          // an empty place
            if (w == 1 && i == 3) row[s++] = extra_level;  // reached once the levels before it are won
            row[s++] = static_cast<Bytes::value_type>(net_first + w * 6 + i);
        }
        // Slot 24 always ends the world: it has no level picture.
        row[24] = 200;
    }
    return order;
}

std::vector<int> disc_net_levels() {
    std::vector<int> levels;
    for (int i = 0; i < net_count; ++i) levels.push_back(net_first + i);
    levels.push_back(extra_level);
    return levels;
}

void disc_write_front(const Disc& disc) {
    disc.write("WNETCONV", disc_net_level_order());
    disc_write_front_art(disc);
    disc_write_solo_front(disc);
    for (const int level : disc_net_levels()) {
        const int set = 1 + level % 5;
        const int players = 2 + level % 3;
        disc_write_level_files(disc, disc_make_level(level + 1, set, players, 64 + 8 * (level % 3), 48 + 8 * (level % 2)));
    }
}
