// The unit pass's straight path: the whole tick of a breeder, builder or
// scientist in its class state whose tick is one quiet step of its walk.
#pragma once

#include <cstdint>

#include "creatures/unit.h"
#include "creatures/unit_class.h"
#include "creatures/unit_index.h"
#include "creatures/unit_state.h"
#include "creatures/unit_walk_inline.h"

// unit_step_inline for u (= unit_current) on a frame with the simulation's
// step due, u in the class state (0, 1 or 3) given: its handler's work,
// called straight.
void unit_step_class(UnitRecord& u, unsigned state);

// unit_step_inline for u (= unit_current) on a frame with the simulation's
// step due, when u is a breeder, builder or scientist in its class state, of
// the team being updated (team), with the index calm, and its class has nothing
// but the walk to do this tick (a builder with no work at its flag, a
// scientist not earning its point) and the walk is quiet (no levelling at
// its foot, unit_walk_quiet): the tick done, and true. Else false, with
// nothing written.
[[gnu::always_inline]] inline int unit_step_quiet(UnitRecord& u, std::uint8_t team, UnitWalkPass w) {
    const unsigned s = u.state;
    // States 0, 1 and 3.
    if (s > 3 || s == 2 || u.team != team || !unit_index_calm) return 0;
    if (s == 1 && !unit_builder_flag_idle(team)) return 0;
    const auto research = static_cast<std::int16_t>(u.anim_step + 1);
    if (s == 3 && research >= 50) return 0;
    // (The foot is tested across first: that fails for most units.)
    if (((u.x + 3) & 15) <= 2) [[unlikely]] {
        if (unit_walk_levelling_foot(u) && !unit_walk_levelling_passes(u, w.bounds)) return 0;
    }
    const std::uint32_t xy = unit_index_xy(u);
    UnitWalkPlan p;
    const UnitWalkQuiet walked = unit_walk_quiet(u, w, p);
    if (walked != UnitWalkQuiet::done) [[unlikely]] {
        if (walked == UnitWalkQuiet::no) return 0;
        // A shore step or a turn at water leaves the class nothing more to
        // do either.
        if (!unit_walk_step_off_open(u, p.px, p.py, p.tile, p.shift_steps)) {
            unit_step_class(u, s);
            return 2;
        }
    }
    if (s == 3) u.anim_step = research;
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
