// The shore step's two halves, inline: the shore steps make them on every
// step along a shore, and the walk's own step onto a shore cell makes them
// straight from what its probe found.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "creatures/unit.h"
#include "creatures/unit_walk.h"
#include "world/level.h"
#include "world/map.h"
#include "world/terrain.h"

namespace terrain_detail {
constexpr std::array<int, 4> facing_dx{0, 1, 0, -1};
constexpr std::array<int, 4> facing_dy{-1, 0, 1, 0};
}  // namespace terrain_detail

// Whether the shore cell code (40..93) lets a unit in state state, facing
// facing, step on from sub-cell (sub_x, sub_y) without the shore step test
// turning it: the point inside the cell's walkable rectangle (a stranded
// unit, state 10, never counts as inside), or an exit in its facing (a
// facing of 4, no direction, has none).
inline bool terrain_shore_lets_on(std::uint16_t code, int sub_x, int sub_y, std::uint8_t state, std::uint8_t facing) {
    const TerrainShoreRow& row = terrain_shore_rows[static_cast<std::size_t>(code - tile_shore_first)];
    const bool inside = sub_x >= row.left && sub_x <= row.right && sub_y >= row.top && sub_y <= row.bottom;
    return (inside && state != 10) || (facing < 4 && row.exits[facing]);
}

// The same for a sub-cell of the cell (sub_x and sub_y 0..15).
inline bool terrain_shore_lets_on_cell(std::uint16_t code, int sub_x, int sub_y, std::uint8_t state,
                                       std::uint8_t facing) {
    const auto c = static_cast<std::size_t>(code - tile_shore_first);
    const bool inside = (terrain_shore_inside[c][static_cast<std::size_t>(sub_y)] >> sub_x) & 1;
    return (inside && state != 10) || (facing < 4 && terrain_shore_rows[c].exits[facing]);
}

// The turn back at the map's edges of a shore step in facing just made.
inline void terrain_step_edge_turn(UnitRecord* u, int facing) {
    switch (facing) {
        case 0:
            if (u->y <= 16) u->facing = 2;
            break;
        case 1:
            if (u->x >= map_width * 16 - 16) u->facing = 3;
            break;
        case 2:
            if (u->y >= map_height * 16 - 16) u->facing = 0;
            break;
        default:
            if (u->x <= 16) u->facing = 1;
            break;
    }
}

// The shore step of u (= unit_current) in facing after its test let it on:
// the point its step reaches from its foot is probed; onto ground or shore it
// moves there and turns back at the map's edges, onto anything else (or off
// the map) it turns right.
[[gnu::always_inline]] inline void terrain_step_ahead(UnitRecord* u, int facing) {
    using namespace terrain_detail;
    int len = unit_step_dx[static_cast<std::size_t>(facing)][u->frame & 7];
    if (u->gait != unit_gait_walking) len *= 2;
    const int dx = facing_dx[static_cast<std::size_t>(facing)] * len;
    const int dy = facing_dy[static_cast<std::size_t>(facing)] * len;
    map_probe_x = static_cast<std::int16_t>(u->x + 8 + dx);
    map_probe_y = static_cast<std::int16_t>(u->y + 15 + dy);
    // A point off the map counts as blocked.
    const bool on_map = map_probe();
    const std::uint16_t code = map_probe_tile;
    const bool passable = on_map && (code <= 39 || (code >= 94 && code <= 179));
    if (!passable && !(on_map && tile_is_shore(code))) {
        u->facing = static_cast<std::uint8_t>((u->facing + 1) % 4);
        return;
    }
    u->x = static_cast<std::int16_t>(u->x + dx);
    u->y = static_cast<std::int16_t>(u->y + dy);
    terrain_step_edge_turn(u, facing);
}
