/*
 * Places groups of things in the pool around thing_blast_x and thing_blast_y, which callers set
 * beforehand, except that the ring sets them from its arguments. Blasts find four slots at once
 * through thing_alloc_many and fill the records by hand. The other spawners call thing_spawn for
 * one record at a time and pick it up from thing_spawned, freeing the earlier ones when a group
 * cannot be completed. Each spawner writes thing_group_spawned, so its result must be read before
 * the next one runs.
 */
#include "things/thing_spawners.h"

#include "creatures/lure.h"
#include "things/missile.h"
#include "things/thing.h"
#include "things/thing_edition.h"
#include "things/thing_effect.h"
#include "things/thing_spawn.h"
#include "things/thing_update.h"
#include "world/level.h"
#include "world/rand.h"

std::int16_t thing_blast_x = 0;
std::int16_t thing_blast_y = 0;
std::uint8_t thing_blast_kind = 1;
// Owner 4 means no team; real teams are 0 to 3.
std::uint8_t thing_blast_owner = 4;
std::uint8_t thing_spawn_team = 4;
std::uint8_t thing_spawn_by_player = 0;
std::int8_t thing_outward_altitude = 16;
std::uint8_t thing_group_spawned = 0;

namespace {

// Goes with frame_index 1 in the spawn calls: entry 0 is already showing, so the first list step
// reads entry 1.
std::int16_t first_frame(int type) { return thing_list_of(type).data[0]; }

// A slot a group spawner marks live itself: no hand holds it and it carries
// no serial a command could name.
void mark_group_slot(Thing& t) {
    t.active = 1;
#if !POG_EDITION_SOLO
    t.taken = 0;
    t.serial = 0xFFFFFFFFu;
#endif
}

void free_all(Thing* const* made, int n) {
    for (int i = 0; i < n; ++i) made[i]->active = 0;
}

}  // namespace

void thing_burst_pieces(int delay, int chain, int count, int heading) {
    Thing* slots[4] = {};
    thing_group_spawned = 0;
    // thing_alloc_many leaves the slots free, so giving up here needs no clean-up; they are
    // claimed one by one in the loop below.
    if (!thing_alloc_many(slots, 4)) return;
    const bool chained = thing_blast_kind == 2;
    for (int i = 0; i < 4; ++i) {
        Thing& t = *slots[i];
        const std::size_t k = static_cast<std::size_t>(i);
        mark_group_slot(t);
        t.x = static_cast<std::int16_t>(thing_blast_x + thing_blast_dx[k]);
        t.y = static_cast<std::int16_t>(thing_blast_y + thing_blast_dy[k]);
        t.type = chained ? thing_blast_chain_types[k] : thing_blast_plain_types[k];
        const std::int16_t start = chained ? thing_blast_chain_rows[k][0] : thing_blast_plain_rows[k][0];
        if (delay > 0) {
            t.frame = 108;
            t.frame_index = static_cast<std::uint8_t>(chained ? 2 : 0);
        } else {
            t.frame = start;
            t.frame_index = 1;
        }
        // The delay goes into count and the count argument into var. Delay, chain and count are
        // each cut to a byte, so they must stay within 0 to 255.
        t.count = static_cast<std::uint8_t>(delay);
        t.altitude = thing_blast_altitudes[k];
        t.param = static_cast<std::uint8_t>(chain);
        t.var = static_cast<std::uint8_t>(count);
        t.heading = static_cast<std::int16_t>(heading);
    }
    thing_group_spawned = 1;
}

void thing_explode(int delay) {
    // Has to be set before the call, since thing_burst_pieces reads it to choose between the plain
    // and chain tables. The sound plays even when no slots were found.
    thing_blast_kind = 1;
    thing_burst_pieces(delay, 0, 0, 0);
    thing_sound(179, thing_blast_x, thing_blast_y);
}

void thing_explode_chain(int delay, int chain, int count, int heading) {
    thing_blast_kind = 2;
    thing_burst_pieces(delay, chain, count, heading);
    thing_sound(179, thing_blast_x, thing_blast_y);
}

void thing_explode_ring(int x, int y, int owner) {
    thing_blast_owner = static_cast<std::uint8_t>(owner);
    // One random turn shared by the whole ring: with o = 7 the headings are 7, 37, 67 and so on up
    // to 337.
    const int o = sim_rand() % 30;
    for (int a = 0; a < 360; a += 30) {
        thing_blast_x = static_cast<std::int16_t>(x);
        thing_blast_y = static_cast<std::int16_t>(y);
        // Each chain asks for its own four slots, 48 for a full ring, so a crowded pool can give a
        // partial ring, and thing_group_spawned then tells of the last chain alone.
        thing_explode_chain(0, 1, 24, (a + o) % 360);
    }
}

void thing_spawn_feature_pair() {
    thing_group_spawned = 0;
    const int bx = thing_blast_x, by = thing_blast_y;
    if (!thing_spawn(14, bx + 8, by + 8, first_frame(14), 0, 0, 4, 1, 16, 0, 0)) return;
    // Kept because the next thing_spawn overwrites thing_spawned, and this half must be freed if
    // the other finds no slot.
    Thing* upper = thing_spawned;
    if (!thing_spawn(15, bx + 8, by + thing_feature_pair_lower_dy, first_frame(15), 0, 0, 4, 1, 16, 0, 0)) {
        upper->active = 0;
        return;
    }
    thing_group_spawned = 1;
}

namespace {

// Index k ties these four tables together and also picks type 18 + k, so their order must match.
constexpr int scatter_dx[4] = {1, 15, 2, 14};
constexpr int scatter_dy[4] = {5, 6, 13, 13};
constexpr int scatter_range[4] = {64, 64, 48, 48};
constexpr int scatter_arc[4] = {48, 48, 32, 32};

bool scatter_piece(int k, Thing** made) {
    if (!thing_spawn(18 + k, thing_blast_x + scatter_dx[k], thing_blast_y + scatter_dy[k], first_frame(18 + k), 0, 0,
                     thing_spawn_team, 1, 0, 0, 0))
        return false;
    *made = thing_spawned;
    return true;
}

}  // namespace

void thing_scatter_four() {
    thing_group_spawned = 0;
    Thing* made[4] = {};
    for (int k = 0; k < 4; ++k) {
        if (!scatter_piece(k, &made[k])) {
            // k is the number already made: if the third piece fails, k is 2 and made[0] and
            // made[1] are freed.
            free_all(made, k);
            return;
        }
    }
    // Launching waits until all four exist, so a failed group never has a piece in flight.
    for (int k = 0; k < 4; ++k) missile_launch(made[k], scatter_range[k], scatter_arc[k], 0, 0, 1);
    thing_group_spawned = 1;
}

void thing_scatter_four_random() {
    const int k = sim_rand() % 4;
    Thing* made = nullptr;
    thing_group_spawned = 0;
    if (!scatter_piece(k, &made)) return;
    missile_launch(made, scatter_range[k], scatter_arc[k], 0, 0, 1);
    thing_group_spawned = 1;
}

void thing_spawn_walker() {
    const bool left = sim_rand() % 2 == 0;
    const int type = left ? 24 : 27;
    thing_group_spawned = static_cast<std::uint8_t>(
        thing_spawn(type, thing_blast_x, thing_blast_y, first_frame(type), left ? 3 : 1, 0, 4, 1, -16, 0, 0));
}

void thing_spawn_outward() {
    // The order of these two draws matters: swapping them changes the type and heading that a
    // given random sequence yields.
    const int k = sim_rand() % 5;
    const int heading = sim_rand() % 360;
    thing_group_spawned = static_cast<std::uint8_t>(thing_spawn(40 + k, thing_blast_x, thing_blast_y,
                                                                first_frame(40 + k), 0, 0, 4, 1,
                                                                thing_outward_altitude, 0, heading));
}

void thing_spawn_mine_pair() {
    thing_group_spawned = 0;
    if (!thing_spawn(45, thing_blast_x, thing_blast_y, 325, thing_spawn_by_player, 0, thing_spawn_team, 0, 16, 0, 0))
        return;
    Thing* a = thing_spawned;
    if (!thing_spawn(46, thing_blast_x + 16, thing_blast_y, first_frame(46), thing_spawn_by_player, 20,
                     thing_spawn_team, 1, 16, 0, 0)) {
        a->active = 0;
        return;
    }
    Thing* b = thing_spawned;
    // Each half keeps the other's pool index in heading: halves in slots 10 and 14 store 14 and
    // 10.
    a->heading = static_cast<std::int16_t>(b - thing_pool);
    b->heading = static_cast<std::int16_t>(a - thing_pool);
    thing_group_spawned = 1;
}

void thing_spawn_team_marker() {
    const bool hidden = thing_blast_x == level_free_marker;
    // The free marker must not become a live thing's x, because thing_update_all stops at the
    // first record holding it and would skip everything behind.
    const int x = hidden ? 0 : thing_blast_x;
    const int y = hidden ? 0 : thing_blast_y;
    thing_group_spawned =
        static_cast<std::uint8_t>(thing_spawn(57, x, y, hidden ? 108 : 344, 0, 0, thing_spawn_team, 0, -56, 0, 0));
    if (!hidden) lure_add(3, x, y, thing_spawn_team, thing_spawn_team);
}

int thing_mine_release_lure(const Thing& t) {
    if (t.var != 1) return 0;
    if (t.type == 45) return lure_remove(1, t.x, t.y, 4, t.owner);
    // This half stands 16 to the right of the first, so 16 is taken off to reach the same lure
    // point: 116 gives 100.
    if (t.type == 46) return lure_remove(1, t.x - 16, t.y, 4, t.owner);
    return 0;
}
