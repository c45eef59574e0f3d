/*
 * Works out which invention kinds a team can ever reach and holds that against a fixed list of
 * kinds that must stay out of reach. It also checks the range of each definition's placement
 * class, charge and research target.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "creatures/building.h"
#include "creatures/research.h"
#include "tools/pogdata/disc_level.h"

namespace {

// The kinds a team can come to list: the building types' grants and, from
// them, the follow-ups of completed research.
std::set<int> reachable(const std::array<Invention, invention_kind_count>& defs) {
    std::set<int> seen;
    std::vector<int> todo;
    for (const auto& row : building_type_inventions)
        for (std::uint8_t k : row)
            if (k < invention_kind_count) todo.push_back(k);
    while (!todo.empty()) {
        const int k = todo.back();
        todo.pop_back();
        // A kind already seen is not expanded again, so shared follow-ups cost nothing and a cycle
        // still ends.
        if (!seen.insert(k).second) continue;
        const int next = defs[static_cast<std::size_t>(k)].follow_up;
        if (next < invention_kind_count) todo.push_back(next);
    }
    return seen;
}

TEST(DiscInventions, EveryKindWithAnEffectCanBeResearchedAndNoneWithout) {
    const auto defs = disc_inventions();
    const std::set<int> without{9, 21, 39, 40, 42, 43, 44};
    const std::set<int> seen = reachable(defs);
    for (int k = 0; k < invention_kind_count; ++k) {
        // Checked both ways: a listed kind that becomes reachable fails just like an unlisted one
        // that cannot be reached.
        EXPECT_EQ(seen.count(k) == 1, without.count(k) == 0) << "kind " << k;
        if (invention_effects[static_cast<std::size_t>(k)]) {
            EXPECT_EQ(seen.count(k), 1u) << "kind " << k;
        }
        const Invention& d = defs[static_cast<std::size_t>(k)];
        EXPECT_LT(d.placement_class, invention_placement_class_count);
        EXPECT_LE(d.charge_per_use, 16);
        EXPECT_GE(d.charge_per_use, 1);
        EXPECT_GE(d.research_target, 1);
        // The upper limit is only for researchable kinds; the listed ones may exceed 200.
        if (!without.count(k)) {
            EXPECT_LE(d.research_target, 200) << "kind " << k;
        }
    }
    EXPECT_EQ(defs[35].placement_class, 3);  // a muster acts on a structure
}

}  // namespace
