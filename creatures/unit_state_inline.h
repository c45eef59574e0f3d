// The unit pass's straight path: the whole tick of a breeder, builder or
// scientist in its class state whose tick is one quiet step of its walk.
#pragma once

#include <cstdint>

#include "creatures/unit.h"
#include "creatures/unit_class.h"
#include "creatures/unit_index.h"
#include "creatures/unit_state.h"
#include "creatures/unit_walk_inline.h"
#include "world/map.h"

// unit_step_inline for u (= unit_current) on a frame with the simulation's
// step due, u in the class state (0..3) given: its handler's work, called
// straight.
void unit_step_class(UnitRecord& u, unsigned state);

// What the unit pass takes once for its quiet ticks: the walk's, and the
// soldier's three turn-period tests (unit_period_test with margins 40, 20 and
// 18), which nothing in the pass changes.
struct UnitQuietPass {
    UnitWalkPass walk;
    bool period_shoot;
    bool period_melee;
    bool period_throw;
};
inline UnitQuietPass unit_quiet_pass() {
    return {unit_walk_pass(), unit_period_test(40), unit_period_test(20), unit_period_test(18)};
}

// Whether soldier u's tick this time is its walk alone: unit_soldier_tick's
// choice (with the counts it makes first) is a walk, or a siege with no
// marker to head for. Reads only.
inline bool unit_soldier_walks_only(const UnitRecord& u, const UnitQuietPass& pass) {
    const auto anim_step = static_cast<std::int16_t>(u.anim_step + 1);
    const auto cooldown = static_cast<std::int16_t>(u.cooldown > 0 ? u.cooldown - 1 : u.cooldown);
    const SoldierChoice choice = unit_soldier_choice(u, anim_step, cooldown, [&pass](int margin) {
        return margin == 40 ? pass.period_shoot : margin == 20 ? pass.period_melee : pass.period_throw;
    });
    if (choice == SoldierChoice::walk) return true;
    return choice == SoldierChoice::siege && unit_marker_in_building_mode(u.team) == nullptr;
}

// unit_step_inline for u (= unit_current) on a frame with the simulation's
// step due, when u is in its class state, of the team being updated (team),
// with the index calm, and its class has nothing but the walk to do this tick
// (a builder with no work at its flag, a scientist not earning its point, a
// soldier whose tick is its walk alone) and the walk is quiet (no levelling
// at its foot, unit_walk_quiet): the tick done, and 1. A walk worked out onto
// another tile that is no shore step or turn at water: the class state's
// handler called straight (unit_step_class), and 2. Else 0, with nothing
// written.
[[gnu::always_inline]] inline int unit_step_quiet(UnitRecord& u, std::uint8_t team, const UnitQuietPass& pass) {
    const UnitWalkPass& w = pass.walk;
    const unsigned s = u.state;
    if (s > 3 || u.team != team || !unit_index_calm) return 0;
    if (s == 1) {
        if (!unit_builder_flag_idle(team)) return 0;
    } else if (s == 3) {
        if (u.anim_step + 1 >= 50) return 0;
    } else if (s == 2) [[unlikely]] {
        if (!unit_soldier_walks_only(u, pass)) return 0;
    }
    const std::uint32_t xy = unit_walk_corner(u);
    // (The foot is tested across first: that fails for most units.)
    if (((xy + 3) & 15) <= 2) [[unlikely]] {
        if (unit_walk_levelling_foot(u) && !unit_walk_levelling_passes(u, w.bounds)) return 0;
    }
    // A scientist counts its research, a soldier its animation step and
    // cooldown (the walk reads neither).
    const auto count = [&u, s] {
        if (s >= 2) {
            u.anim_step = static_cast<std::int16_t>(u.anim_step + 1);
            if (s == 2 && u.cooldown > 0) u.cooldown = static_cast<std::int16_t>(u.cooldown - 1);
        }
    };
    UnitWalkPlan p;
    const UnitWalkQuiet walked = unit_walk_quiet(u, xy, w, p, count);
    if (walked != UnitWalkQuiet::done) [[unlikely]] {
        if (walked == UnitWalkQuiet::no) return 0;
        // A shore step or a turn at water leaves the class nothing more to
        // do either.
        if (!unit_walk_step_off_open(u, p.at, p.tile, p.shift_steps)) {
            unit_step_class(u, s);
            return 2;
        }
        count();
    }
    unit_dying = 0;
    // The index's step as unit_step_inline begins and ends it. A unit that
    // stays in its place leaves the index as it was: the step's record stays
    // as the last step ended it, with no unit and not quiet (its coordinates
    // are read only while quiet).
    if (!unit_index_same_place(xy, unit_index_xy(u))) [[unlikely]] {
        unit_index_step = {&u, xy, true};
        unit_index_step_end();
    }
    return 1;
}
