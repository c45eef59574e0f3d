#include "things/thing_spawners.h"

#include "creatures/lure.h"
#include "things/thing.h"
#include "things/thing_spawn.h"
#include "world/level.h"

std::int16_t thing_blast_x = 0;
std::int16_t thing_blast_y = 0;
std::uint8_t thing_spawn_team = 4;
std::uint8_t thing_spawn_by_player = 0;
std::uint8_t thing_group_spawned = 0;

void thing_spawn_team_marker() {
    const bool hidden = thing_blast_x == level_free_marker;
    const int x = hidden ? 0 : thing_blast_x;
    const int y = hidden ? 0 : thing_blast_y;
    thing_group_spawned = static_cast<std::uint8_t>(thing_spawn(57, x, y, hidden ? 108 : 344, 0, 0, thing_spawn_team, 0, -56, 0, 0));
    if (!hidden) lure_add(3, x, y, thing_spawn_team, thing_spawn_team);
}

// Not built yet: the mines' frame lists and the ambient placement come with
// the thing types.
void thing_spawn_mine_pair() {}
void thing_explode_chain(int, int, int, int) {}
void thing_spawn_ambient() {}

int thing_mine_release_lure(const Thing& t) {
    if (t.var != 1) return 0;
    if (t.type == 45) return lure_remove(1, t.x, t.y, 4, t.owner);
    if (t.type == 46) return lure_remove(1, t.x - 16, t.y, 4, t.owner);
    return 0;
}
