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
// step due, when u is a breeder, builder or scientist in its class state, of
// the team being updated, with the index calm, and its class has nothing
// but the walk to do this tick (a builder with no work at its flag, a
// scientist not earning its point) and the walk is quiet (its foot not where
// it may level, unit_walk_quiet): the tick done, and true. Else false, with
// nothing written.
[[gnu::always_inline]] inline bool unit_step_quiet(UnitRecord& u, const UnitWalkPass& w) {
    const unsigned s = u.state;
    // States 0, 1 and 3.
    if (s > 3 || s == 2 || u.team != unit_team_updating || !unit_index_calm) return false;
    if (s == 1 && !unit_builder_flag_idle(u.team)) return false;
    const auto research = static_cast<std::int16_t>(u.anim_step + 1);
    if (s == 3 && research >= 50) return false;
    if (unit_walk_levelling_foot(u)) [[unlikely]]
        return false;
    // The index's step as unit_step_inline begins and ends it: a step that
    // leaves the unit in its place leaves the index as it was.
    const std::uint32_t place = unit_index_place(u);
    if (!unit_walk_quiet(u, w)) return false;
    if (s == 3) u.anim_step = research;
    unit_dying = 0;
    if (unit_index_place(u) == place) {
        unit_index_step = {nullptr, place, false};
    } else {
        unit_index_step = {&u, place, true};
        unit_index_step_end();
    }
    return true;
}
