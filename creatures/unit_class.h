// The work of the four class states: breeders walk, builders raise a
// building at their team's lure flag, scientists earn research points and
// soldiers chase, shoot, punch, throw and besiege.
#pragma once

#include <cstddef>
#include <cstdint>

#include "creatures/lure.h"
#include "creatures/unit.h"
#include "things/thing.h"
#include "world/level.h"
#include "world/session.h"
#include "world/stats.h"

void unit_breeder_tick();
void unit_builder_tick();
void unit_soldier_tick();
void unit_scientist_tick();

// Value B a building costs (the maximum health of type 0).
constexpr std::int32_t unit_building_price = 2000;

// Whether a builder of team t (0..3) has nothing to do at its team's flag:
// in a challenge, with no flag set or without the price. Its tick is then its
// walk alone.
inline bool unit_builder_flag_idle(std::size_t t) {
    return !map_lure_flags[t].set || level_settings.challenge() == 1 || stats_value_b[t] < unit_building_price;
}

// The soldier's melee search: the first unit in a class state beside it, from
// a random first team over every other team; it stops and the soldier starts
// punching towards it.
void unit_soldier_find_melee();
// The soldier's throw at the point 64 pixels ahead (a bomb thing in flight).
void unit_soldier_throw();

// The soldier's turn-period test with margin m: passes outside the last m
// ticks of each turn period, and always while the period is below m.
bool unit_period_test(int margin);

// What a soldier's tick does once it has counted its animation step and its
// cooldown (anim_step and cooldown as the tick leaves them, the rest of u as
// the tick began): chase the nearest enemy, shoot, walk and search for a
// melee, walk and throw, walk, or besiege the building its team's marker
// names. period(m) is unit_period_test(m), asked only where the tick asks it.
enum class SoldierChoice : std::uint8_t { chase, shoot, melee, throw_bomb, walk, siege };
template <class Period>
[[gnu::always_inline]] inline SoldierChoice unit_soldier_choice(const UnitRecord& u, int anim_step, int cooldown,
                                                                Period period) {
    const int countdown = u.walk_countdown;
    // The turn-period tests divide: the soldier's own cheaper tests come
    // first (none of them has an effect).
    if (anim_step >= 100 || (u.facing == 0 && countdown <= -16)) return SoldierChoice::chase;
    if (anim_step % 10 == 0 && countdown > 2 && period(40)) return SoldierChoice::shoot;
    if (anim_step % 4 == 0 && period(20)) return SoldierChoice::melee;
    if (cooldown == 0 && countdown > 5 && period(18)) return SoldierChoice::throw_bomb;
    // The siege tests the soldier's own countdown first: the marker's tests
    // have no effect.
    if (countdown < 1 || countdown > 19) return SoldierChoice::walk;
    return SoldierChoice::siege;
}

// The team's marker thing when it is in its building mode (the one a siege
// heads for); null when none. Inline: the unit pass asks it for soldiers that
// would besiege.
inline const Thing* unit_marker_in_building_mode(std::uint8_t team) {
    if (team >= 4 || !thing_pool) return nullptr;
    const std::int32_t i = level_team_marker_things[team];
    if (i < 0 || i >= static_cast<std::int32_t>(thing_capacity)) return nullptr;
    const Thing& t = thing_pool[i];
    return t.active && t.count == 3 ? &t : nullptr;
}
