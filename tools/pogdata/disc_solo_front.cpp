// The single-player front end's data: its level orders, the level pictures
// of each world and the levels they name.
#include <algorithm>
#include <cstdio>

#include "tools/pogdata/disc_front.h"
#include "tools/pogdata/disc_level.h"

namespace {

constexpr int sets[5] = {1, 2, 5, 3, 4};
// The extra level of world 1 (reached once the levels before it are won).
constexpr int extra_level = 120;
// The levels the extended order adds to world 0.
constexpr int extended_first = 20, extended_count = 4;
// The hidden levels some player names lead to.
constexpr int hidden_first = 100, hidden_count = 5;
// A player counts the levels from 1.
constexpr int shown_from = 1;
// Levels the rest of the disc already writes (level numbers 0..9).
constexpr int levels_on_disc = 10;

}  // namespace

Bytes disc_solo_level_order(bool extended) {
    Bytes order(125, 200);
    int next = 0;
    for (int w = 0; w < 5; ++w) {
        Bytes::value_type* row = &order[static_cast<std::size_t>(w * 25)];
        int s = 0;
        for (int i = 0; i < 4; ++i) {
            if (w == 0 && i == 2) row[s++] = 255;          // an empty place
            if (w == 1 && i == 2) row[s++] = extra_level;
            row[s++] = static_cast<Bytes::value_type>(next++);
        }
        if (w == 0 && extended)
            for (int i = 0; i < extended_count; ++i) row[s++] = static_cast<Bytes::value_type>(extended_first + i);
        // Slot 24 always ends the world: it has no level picture.
        row[24] = 200;
    }
    return order;
}

std::vector<int> disc_solo_levels() {
    std::vector<int> levels;
    for (const bool extended : {false, true})
        for (const auto e : disc_solo_level_order(extended))
            if (e < 200 && std::find(levels.begin(), levels.end(), e) == levels.end()) levels.push_back(e);
    for (int i = 0; i < hidden_count; ++i) levels.push_back(hidden_first + i);
    std::sort(levels.begin(), levels.end());
    return levels;
}

void disc_write_solo_front(const Disc& disc) {
    disc.write("WINCONV", disc_solo_level_order(false));
    const Bytes extended = disc_solo_level_order(true);
    disc.write("EXTCONV", extended);
    const Bytes order = disc_solo_level_order(false);
    for (int w = 0; w < 5; ++w) {
        char name[16];
        std::snprintf(name, sizeof name, "LV%dMINIS", sets[w]);
        disc.write(name, disc_level_pictures(w, sets[w], order, shown_from));
    }
    // Set 1 is world 0's.
    disc.write("LVEMINIS", disc_level_pictures(0, 1, extended, shown_from));
    // The levels not written with the rest of the disc (the extra level is
    // network play's too).
    for (const int level : disc_solo_levels()) {
        if (level < levels_on_disc || level == extra_level) continue;
        const int set = 1 + level % 5;
        disc_write_level_files(disc, disc_make_level(level + 1, set, 2, 64 + 8 * (level % 3), 48 + 8 * (level % 2)));
    }
}
