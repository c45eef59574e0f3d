#include "creatures/unit_index.h"

#include <algorithm>
#include <array>
#include <vector>

#include "creatures/unit.h"
#include "world/level.h"

std::uint32_t unit_slots_generation = 0;
bool unit_index_enabled = true;

namespace {

constexpr int cell_shift = 6;

bool active = false;
bool valid = false;
std::uint32_t built_generation = 0;
std::uint32_t build_id = 0;  // 0: never built
int grid_w = 0, grid_h = 0;
std::array<std::vector<std::uint16_t>, unit_team_count> counts;

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

int cell_of(int x, int y) {
    const int cx = clamp(x >> cell_shift, 0, grid_w - 1);
    const int cy = clamp(y >> cell_shift, 0, grid_h - 1);
    return cy * grid_w + cx;
}

int teams() { return level_player_count < unit_team_count ? level_player_count : unit_team_count; }

void rebuild() {
    grid_w = (map_width_px + (1 << cell_shift) - 1) >> cell_shift;
    grid_h = (map_height_px + (1 << cell_shift) - 1) >> cell_shift;
    if (grid_w < 1) grid_w = 1;
    if (grid_h < 1) grid_h = 1;
    for (int t = 0; t < unit_team_count; ++t) {
        auto& c = counts[static_cast<std::size_t>(t)];
        const std::size_t cells = static_cast<std::size_t>(grid_w) * static_cast<std::size_t>(grid_h);
        if (c.size() != cells)
            c.assign(cells, 0);
        else
            std::fill(c.begin(), c.end(), 0);
        const UnitRecord* units = t < teams() ? unit_arrays[static_cast<std::size_t>(t)] : nullptr;
        for (std::uint32_t i = 0; units && i <= unit_capacity && units[i].x != level_free_marker; ++i)
            ++c[static_cast<std::size_t>(cell_of(units[i].x, units[i].y))];
    }
    valid = true;
    built_generation = unit_slots_generation;
    ++build_id;
    if (build_id == 0) build_id = 1;
}

bool current() { return active && valid && built_generation == unit_slots_generation; }

}  // namespace

void unit_index_pass_begin() {
    active = unit_index_enabled;
    valid = false;
}

void unit_index_pass_end() {
    active = false;
    valid = false;
}

UnitIndexMark unit_index_mark(const UnitRecord& u) {
    return {current() ? build_id : 0u, u.team, u.x, u.y};
}

void unit_index_moved(const UnitIndexMark& before, const UnitRecord& u) {
    // Only counts built before the step and still current follow the unit.
    if (before.build == 0 || before.build != build_id || !current()) return;
    if (before.team >= teams() || u.team >= teams()) {
        valid = false;
        return;
    }
    const int from = cell_of(before.x, before.y), to = cell_of(u.x, u.y);
    if (from == to && before.team == u.team) return;
    auto& out = counts[before.team][static_cast<std::size_t>(from)];
    if (out == 0) {
        valid = false;
        return;
    }
    --out;
    ++counts[u.team][static_cast<std::size_t>(to)];
}

void unit_index_removed(const UnitRecord& u) {
    if (!current()) return;
    if (u.team >= teams()) {
        valid = false;
        return;
    }
    auto& n = counts[u.team][static_cast<std::size_t>(cell_of(u.x, u.y))];
    if (n == 0) {
        valid = false;
        return;
    }
    --n;
}

bool unit_index_maybe_other(int team, int x0, int y0, int x1, int y1) {
    if (!active) return true;
    if (!current()) rebuild();
    const int cx0 = clamp(x0 >> cell_shift, 0, grid_w - 1), cx1 = clamp(x1 >> cell_shift, 0, grid_w - 1);
    const int cy0 = clamp(y0 >> cell_shift, 0, grid_h - 1), cy1 = clamp(y1 >> cell_shift, 0, grid_h - 1);
    for (int t = 0; t < teams(); ++t) {
        if (t == team) continue;
        const auto& c = counts[static_cast<std::size_t>(t)];
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                if (c[static_cast<std::size_t>(cy * grid_w + cx)]) return true;
    }
    return false;
}
