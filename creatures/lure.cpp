#include "creatures/lure.h"

#include "platform/pool.h"
#include "world/level.h"

LurePoint* lure_points = nullptr;

void lure_init_all() {
    lure_points = pool_alloc_array<LurePoint>(lure_point_rows);
    for (int i = 0; i < lure_point_rows; ++i) {
        lure_points[i].x = level_free_marker;
        lure_points[i].active = 0;
    }
}

void lure_free_all() { pool_free(&lure_points); }

// Not built yet: the lure rules land with the lure module.
void lure_validate_all() {}
void lure_add(int, int, int, int, int) {}
int lure_remove(int, int, int, int, int) { return 0; }

MapLureFlag map_lure_flags[4] = {};
