// The map items in a rectangle: removed by a weather strike, crushed by a
// ground mover.
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "things/thing_spawners.h"
#include "things/thing_types.h"
#include "world/level.h"
#include "world/map.h"
#include "world/stats.h"

std::uint8_t map_item_in_rect(const Thing& t) {
    if (t.type >= thing_type_flags.size() || !(thing_type_flags[t.type] & thing_flag_area_hit)) return 0;
    const int fx = t.x + 8, fy = t.y + 15;
    const MapQueryRect& r = map_query_rect;
    return fx >= r.x0 && fx <= r.x1 && fy >= r.y0 && fy <= r.y1 ? 1 : 0;
}

int map_remove_items_in_rect() {
    int n = 0;
    for (std::uint32_t i = 0; thing_pool && i < thing_capacity && thing_pool[i].x != level_free_marker; ++i) {
        Thing& t = thing_pool[i];
        if (!t.active || !map_item_in_rect(t)) continue;
        thing_mine_release_lure(t);
        t.active = 0;
        ++n;
    }
    return n;
}

namespace {

int crush_frame(const Thing& t) {
    const int type = t.type;
    if ((type >= 24 && type <= 29) || type == 50 || type == 53) return 393;
    if (type >= 65 && type <= 68) return 368;
    if (type == 45) return 359;
    if (type == 86) return 356;
    // A critter's variant is its param (its var is the direction it faces).
    if (type >= 73 && type <= 80) return t.param == level_settings.critter_variant(0) ? 356 : 357;
    return 108;
}

}  // namespace

int map_object_crush_items() {
    int n = 0;
    for (std::uint32_t i = 0; thing_pool && i < thing_capacity && thing_pool[i].x != level_free_marker; ++i) {
        Thing& t = thing_pool[i];
        if (!t.active || !map_item_in_rect(t)) continue;
        if (t.type == 45) thing_mine_release_lure(t);
        const Thing crushed = t;
        t.active = 0;
        // The crushed thing's slot is free again, so the effect may take it.
        thing_spawn(70, crushed.x, crushed.y, crush_frame(crushed), 0, 0, 4, 0, 16, 0, 0);
        ++n;
    }
    return n;
}
