/*
 * Holds the players' hand state and the helpers for its cool-down, for bursting a thing and for
 * placing a held thing by the pointer. The helpers take no player argument: they work on
 * control_current and thing_current, which the caller must have set, and do nothing when the one
 * they need is null. The burst asks the carrier search for leave unless its flag is 1.
 */
#include "interface/hand.h"

#include "interface/control.h"
#include "platform/sfx.h"
#include "things/object.h"
#include "things/thing.h"
#include "things/thing_critter.h"
#include "things/thing_effect.h"
#include "world/level.h"
#include "things/thing_spawn.h"
#include "world/tick.h"

HandHeld hand_held[4];
const std::array<std::uint8_t, hand_kind_count> hand_hold_costs{0, 0, 0, 20, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
std::array<std::uint8_t, 4> hand_press_frames{};
// Starts at 1, unlike the id 0 of an empty HandHeld; hand_reset leaves it alone, so keys go on
// counting.
std::uint32_t hand_ground_key = 1;

void hand_reset() {
    for (HandHeld& h : hand_held) h = HandHeld{};
    hand_press_frames.fill(0);
}

// A cool-down of 3 ends on the third simulation step, and one already at 0 ends on the first.
void hand_cooldown_tick() {
    if (!control_current || !sim_step_due || !control_current->hand_cooling) return;
    if (control_current->hand_cooldown > 0) --control_current->hand_cooldown;
    if (control_current->hand_cooldown <= 0) control_current->hand_cooling = 0;
}

namespace {
constexpr int burst_dx[8] = {0, -8, -16, 8, -4, -12, 4, 12};
constexpr int burst_dy[8] = {4, 0, -4, 0, 4, 0, -4, 0};
}  // namespace

// The scan stops at the first free marker, so entries in use must lie together at the front of the
// pool.
int hand_find_own_object() {
    if (!object_pool || !control_current) return 0;
    const PlayerControl& c = *control_current;
    for (std::int32_t i = 0; i < object_max && object_pool[i].x != level_free_marker; ++i) {
        const SpecialObject& o = object_pool[i];
        if (!o.active || o.kind != object_kind_carrier) continue;
        // The box is 32 by 32 with its far edges outside: x 64 holds 64 to 95.
        if (!(o.x <= c.map_x && c.map_x < o.x + 32 && o.y <= c.map_y && c.map_y < o.y + 32)) continue;
        // A carrier keeps its machine's pool index; the machine must be off
        // the ground.
        const std::int32_t m = o.countdown;
        if (m >= 0 && m < object_max && object_pool[m].active && object_pool[m].state != object_state_ground) return 1;
    }
    return 0;
}

// A count of 3 uses the first three offset pairs. With 0 or less nothing is spawned, yet the thing
// still goes, the sound plays and the result is 1.
int hand_drop_burst(int count, int flag) {
    Thing* t = thing_current;
    if (!t || (flag != 1 && !hand_find_own_object())) return 0;
    t->active = 0;
    const int n = count < 8 ? count : 8;
    for (int i = 0; i < n; ++i) thing_spawn(56, t->x + burst_dx[i], t->y + burst_dy[i], 262, 0, 0, 4, 1, -64, 0, 0);
    sfx_play(159, 0, t->x, t->y, 4, nullptr);
    return 1;
}

int hand_hold_offset(const Thing& t, int& dx, int& dy) {
    auto put = [&dx, &dy](int x, int y) {
        dx = x;
        dy = y;
        return 1;
    };
    switch (t.type) {
    case 45:
    case 46: return put(hand_hold_offset_mine.dx, hand_hold_offset_mine.dy);
    case 22:
    case 53: {
        // The mask keeps the index within 0 to 3, so a var of 5 takes variant 1.
        const ThingBonusVariant& v = thing_bonus_variants[t.var & 3];
        return put(v.hold_dx, v.hold_dy);
    }
    case 57: return put(hand_hold_offset_team_marker.dx, hand_hold_offset_team_marker.dy);
    case 60: return put(hand_hold_offset_lure.dx, hand_hold_offset_lure.dy);
    case 65:
    case 66:
    case 67:
    case 68: return put(hand_hold_offset_spreader.dx, hand_hold_offset_spreader.dy);
    case 73:
    case 74:
    case 75:
    case 77:
    case 78:
    case 79:
    case 80: {
        // A critter's variant record keeps the pair as the first step of its
        // carried state.
        const ThingCritterState& carried = thing_critter_variants[static_cast<std::size_t>(t.param & 1)].states[3];
        return put(carried.dx[0][0], carried.dy[0][0]);
    }
    default:
        put(0, 0);
        return 0;
    }
}
