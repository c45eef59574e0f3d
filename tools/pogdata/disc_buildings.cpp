// Buildings and structures of the free data disc.
#include "tools/pogdata/disc_buildings.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "creatures/building_screen.h"
#include "tools/pogdata/disc_colours.h"
#include "tools/pogdata/disc_units.h"

namespace {

// Colour indices of the sets' palettes (tools/pogdata/disc_level.cpp).
namespace col {
constexpr int water = 30;
constexpr int rock = 43;    // 8 shades
constexpr int wall = 51;    // one per building type
constexpr int dark = 66;    // 8 shades of soot
constexpr int device = 76;  // magenta, orange, cyan, pale yellow
constexpr int roof = 85;    // 4 shades
constexpr int white = 89;
constexpr int black = 90;
constexpr int shaded = 128;  // + index: the same colour a fifth darker
}  // namespace col

// The lights of each set (window colours, lit at night).
int light(int g, int i) {
    static const int sets[5][4] = {{26, 27, 28, 29}, {26, 27, 28, 29}, {26, 27, 28, 29}, {26, 27, 28, 29},
                                   {42, 65, 75, 80}};
    return sets[(g - 1) % 5][i & 3];
}

// A deterministic scatter for the art (not the game's generator).
struct Scatter {
    std::uint32_t s;
    int below(int n) {
        s = s * 1664525u + 1013904223u;
        return n > 0 ? static_cast<int>((s >> 8) % static_cast<std::uint32_t>(n)) : 0;
    }
};

struct Cell16 {
    Bytes* sheet;
    int code;
    void put(int x, int y, int c) {
        if (x < 0 || y < 0 || x >= 16 || y >= 16 || code < 0 || code >= level_tile_count) return;
        (*sheet)[static_cast<std::size_t>(code * 256 + y * 16 + x)] = static_cast<std::uint8_t>(c);
    }
    void fill(int x0, int y0, int x1, int y1, int c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) put(x, y, c);
    }
};

// ------------------------------------------------------------------ buildings

// Rows of roof by type: the tall types carry a double roof.
int roof_rows(int type) { return building_type_height[static_cast<std::size_t>(type)] >= 6 ? 2 : 1; }

// Cell (dx, dy) of a type's footprint. The wall colour is the type's own; the
// roof pattern, the windows and the chimneys vary by type; the door sits in
// the bottom row under the type's door point; the type's number shows as pips
// on the roof.
void paint_building_cell(Cell16& t, Scatter& rng, int g, int type, int dx, int dy, bool damaged) {
    const int w = building_type_width[static_cast<std::size_t>(type)];
    const int h = building_type_height[static_cast<std::size_t>(type)];
    const int wall = col::wall + type;
    const int rr = roof_rows(type);
    const bool roof = dy < rr;
    const int door_cell = w / 2;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int c = wall;
            if (roof) {
                const int gy = dy * 16 + y;
                bool line = false;
                switch (type % 4) {
                    case 0: line = gy % 4 == 3; break;                    // shingles
                    case 1: line = (x + gy) % 6 == 0; break;              // diagonal
                    case 2: line = ((x / 4) + (gy / 4)) % 2 == 0; break;  // tiles
                    default: line = x % 5 == 0; break;                    // ribs
                }
                c = col::roof + (type / 4) % 3;
                if (line) c = col::roof + 3;
                if (dy == rr - 1 && y >= 14) c = col::black;  // the eaves
            } else {
                // Bricks: a darker joint every fourth row, staggered.
                if (y % 4 == 3 || (x + (y / 4 % 2) * 4) % 8 == 0) c = col::shaded + wall;
            }
            t.put(x, y, c);
        }
    // A chimney on the larger types.
    if (type >= 4 && dy == 0 && dx == 1) {
        t.fill(4, 0, 9, 7, col::rock + 2);
        t.fill(4, 0, 9, 1, col::black);
    }
    // The type as pips on the top-left cell: type + 1 dots.
    if (dx == 0 && dy == 0)
        for (int i = 0; i <= type; ++i) t.put(3 + (i % 5) * 2, 3 + (i / 5) * 3, col::white);
    if (!roof) {
        const bool door = dy == h - 1 && dx == door_cell;
        if (door) {
            t.fill(3, 3, 13, 16, col::black);
            t.fill(4, 4, 12, 16, col::dark + 2);
            t.put(10, 10, col::device + 3);
        } else {
            const int lit = light(g, type);
            // Window shapes by type: one wide, two narrow, a tall pair, round.
            switch (type % 4) {
                case 0:
                    t.fill(3, 4, 13, 10, col::black);
                    t.fill(4, 5, 12, 9, lit);
                    t.fill(7, 5, 9, 9, col::black);
                    break;
                case 1:
                    t.fill(2, 4, 7, 10, col::black);
                    t.fill(9, 4, 14, 10, col::black);
                    t.fill(3, 5, 6, 9, lit);
                    t.fill(10, 5, 13, 9, lit);
                    break;
                case 2:
                    t.fill(3, 2, 7, 13, col::black);
                    t.fill(9, 2, 13, 13, col::black);
                    t.fill(4, 3, 6, 12, lit);
                    t.fill(10, 3, 12, 12, lit);
                    break;
                default:
                    for (int y = 0; y < 16; ++y)
                        for (int x = 0; x < 16; ++x) {
                            const int d = (x - 8) * (x - 8) + (y - 7) * (y - 7);
                            if (d <= 16) t.put(x, y, d >= 10 ? col::black : lit);
                        }
                    break;
            }
        }
    }
    // The footprint's outline.
    for (int i = 0; i < 16; ++i) {
        if (dx == 0) t.put(0, i, col::black);
        if (dx == w - 1) t.put(15, i, col::black);
        if (dy == 0) t.put(i, 0, col::black);
        if (dy == h - 1) t.put(i, 15, col::black);
    }
    if (!damaged) return;
    // Damaged: soot, a crack across the cell, holes in the roof and embers,
    // rubble along the bottom.
    for (int i = 0; i < 60; ++i) {
        const int x = rng.below(16), y = rng.below(16);
        t.put(x, y, col::dark + rng.below(3));
    }
    int y = rng.below(8) + 4;
    for (int x = 0; x < 16; ++x) {
        t.put(x, y, col::black);
        if (rng.below(3) == 0) y = std::clamp(y + rng.below(3) - 1, 1, 14);
    }
    if (roof) {
        const int hx = rng.below(9) + 2, hy = rng.below(7) + 3;
        t.fill(hx, hy, hx + 5, hy + 4, col::black);
        t.put(hx + 2, hy + 1, col::device + 1);
        t.put(hx + 1, hy + 2, col::device + 1);
        t.put(hx + 3, hy + 2, col::device + 3);
    }
    if (dy == h - 1)
        for (int x = 0; x < 16; x += 2) t.fill(x, 13 + rng.below(2), x + 2, 16, col::rock + rng.below(3));
}

// The unused codes of the building range that hold the overlays.
const std::vector<int>& overlay_codes() {
    static const std::vector<int> codes = [] {
        std::vector<bool> used(level_tile_count, false);
        for (int type = 0; type < building_type_count; ++type)
            for (int damaged = 0; damaged < 2; ++damaged)
                for (int dy = 0; dy < building_type_height[static_cast<std::size_t>(type)]; ++dy)
                    for (int dx = 0; dx < building_type_width[static_cast<std::size_t>(type)]; ++dx) {
                        const int first = damaged ? building_type_first_damaged_tile[static_cast<std::size_t>(type)]
                                                  : building_type_first_tile[static_cast<std::size_t>(type)];
                        used[static_cast<std::size_t>(first + dx + 20 * dy)] = true;
                    }
        std::vector<int> out;
        for (int c = 360; c < 940; ++c)
            if (!used[static_cast<std::size_t>(c)]) out.push_back(c);
        return out;
    }();
    return codes;
}

// An overlay cell: a small yard object beside the building, one kind per type
// (woodpile, well, garden, barrels, signpost), on ground.
void paint_overlay_cell(Cell16& t, Scatter& rng, int type, int row, bool damaged) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) t.put(x, y, disc_ground(3 + rng.below(2)));
    const int tint = col::wall + type;
    switch (type % 5) {
        case 0:  // a woodpile
            for (int i = 0; i < 3; ++i) {
                const int y0 = row == 0 ? 8 + i * 2 : i * 4;
                t.fill(2, y0, 14, y0 + 3, col::roof + 2);
                t.put(2, y0 + 1, tint);
                t.put(13, y0 + 1, tint);
            }
            break;
        case 1:  // a well
            if (row == 0) {
                t.fill(3, 2, 5, 16, col::roof + 3);
                t.fill(11, 2, 13, 16, col::roof + 3);
                t.fill(2, 1, 14, 4, tint);
            } else {
                t.fill(2, 0, 14, 10, col::rock + 4);
                t.fill(4, 1, 12, 7, col::water + 3);
            }
            break;
        case 2:  // a fenced garden
            for (int x = 1; x < 16; x += 3) t.fill(x, row == 0 ? 6 : 0, x + 1, 16, col::roof + 2);
            for (int i = 0; i < 6; ++i) t.put(2 + rng.below(12), 8 + rng.below(7), tint);
            break;
        case 3:  // barrels
            for (int i = 0; i < 2; ++i) {
                const int x0 = 2 + i * 7, y0 = row == 0 ? 6 : 1;
                t.fill(x0, y0, x0 + 5, y0 + 9, col::roof + 1);
                t.fill(x0, y0 + 2, x0 + 5, y0 + 3, tint);
                t.fill(x0, y0 + 6, x0 + 5, y0 + 7, tint);
            }
            break;
        default:  // a signpost showing the type
            if (row == 0) {
                t.fill(2, 3, 14, 10, tint);
                for (int i = 0; i <= type; ++i) t.put(3 + i, 6, col::black);
            }
            t.fill(7, row == 0 ? 10 : 0, 9, row == 0 ? 16 : 12, col::roof + 3);
            break;
    }
    if (!damaged) return;
    for (int i = 0; i < 70; ++i) t.put(rng.below(16), rng.below(16), col::dark + rng.below(3));
    t.put(rng.below(16), rng.below(16), col::device + 1);
}

// ------------------------------------------------------------------ structures

// Structure kinds as 3 x 2 cells: a stone hall with a roof of the kind's
// colour and three doorways in the bottom row (left, front, right).
void paint_structure_cell(Cell16& t, Scatter& rng, int kind, int dx, int dy) {
    static const int roofs[3] = {col::rock + 6, col::roof + 1, col::device + 0};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int c = col::rock + 4 + ((x / 4 + y / 4) % 2) - rng.below(2);
            if (dy == 0 && y < 9) c = ((x + y) % 5 == 0) ? col::shaded + roofs[kind] : roofs[kind];
            if (dy == 0 && y == 9) c = col::black;
            t.put(x, y, c);
        }
    if (dy == 1) {
        // The doors of sides 3, 2 and 1 at 8, 24 and 40 pixels.
        const int door_left[3] = {8 - 0, 24 - 16, 40 - 32};
        const int x0 = door_left[dx] - (dx == 1 ? 0 : 4);
        t.fill(x0, 3, x0 + 8, 16, col::black);
        t.fill(x0 + 1, 4, x0 + 7, 16, col::dark + 1);
    }
    if (dy == 0 && dx == 1)
        for (int i = 0; i <= kind; ++i) t.put(6 + i * 2, 4, col::white);
    for (int i = 0; i < 16; ++i) {
        if (dx == 0) t.put(0, i, col::black);
        if (dx == 2) t.put(15, i, col::black);
        if (dy == 0) t.put(i, 0, col::black);
        if (dy == 1) t.put(i, 15, col::black);
    }
}

}  // namespace

int disc_overlay_code(int type, int row, bool damaged) {
    const std::vector<int>& codes = overlay_codes();
    const std::size_t i = static_cast<std::size_t>((damaged ? building_type_count * disc_overlay_rows : 0) +
                                                   type * disc_overlay_rows + row);
    return i < codes.size() ? codes[i] : 0;
}

void disc_paint_building_tiles(Bytes& sheet, int g) {
    if (sheet.size() < static_cast<std::size_t>(level_tile_count) * 256) return;
    Scatter rng{static_cast<std::uint32_t>(0xB111D000u + static_cast<std::uint32_t>(g))};
    for (int type = 0; type < building_type_count; ++type)
        for (int damaged = 0; damaged < 2; ++damaged)
            for (int dy = 0; dy < building_type_height[static_cast<std::size_t>(type)]; ++dy)
                for (int dx = 0; dx < building_type_width[static_cast<std::size_t>(type)]; ++dx) {
                    const int first = damaged ? building_type_first_damaged_tile[static_cast<std::size_t>(type)]
                                              : building_type_first_tile[static_cast<std::size_t>(type)];
                    Cell16 t{&sheet, first + dx + 20 * dy};
                    paint_building_cell(t, rng, g, type, dx, dy, damaged != 0);
                }
    for (int type = 0; type < building_type_count; ++type)
        for (int row = 0; row < disc_overlay_rows; ++row)
            for (int damaged = 0; damaged < 2; ++damaged) {
                Cell16 t{&sheet, disc_overlay_code(type, row, damaged != 0)};
                paint_overlay_cell(t, rng, type, row, damaged != 0);
            }
    for (int kind = 0; kind < building_structure_kind_count; ++kind)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 3; ++dx) {
                Cell16 t{&sheet, disc_structure_code(kind, dx, dy)};
                paint_structure_cell(t, rng, kind, dx, dy);
            }
}

void disc_fill_building_index(LevelGraphicsIndex& x) {
    for (int t = 0; t < building_type_count; ++t) {
        const int w = building_type_width[static_cast<std::size_t>(t)];
        const int h = building_type_height[static_cast<std::size_t>(t)];
        // The door point: the unit box in front of the door cell.
        x.door_x[t] = static_cast<std::int16_t>(w * 8 - 8);
        x.door_y[t] = static_cast<std::int16_t>(h * 16);
        // The overlay: one column left of the bottom two rows.
        x.overlay_dx[t] = -1;
        x.overlay_dy[t] = static_cast<std::int8_t>(h - disc_overlay_rows);
        x.overlay_w[t] = 1;
        x.overlay_h[t] = disc_overlay_rows;
        x.overlay_pattern[t] = static_cast<std::int16_t>(t * disc_overlay_rows);
        for (int r = 0; r < disc_overlay_rows; ++r) {
            x.overlay_normal[static_cast<std::size_t>(t * disc_overlay_rows + r)] =
                static_cast<std::int16_t>(disc_overlay_code(t, r, false));
            x.overlay_damaged[static_cast<std::size_t>(t * disc_overlay_rows + r)] =
                static_cast<std::int16_t>(disc_overlay_code(t, r, true));
        }
        x.building_marker_dx[t] = static_cast<std::int16_t>(w * 8 - 8);
        x.building_marker_dy[t] = -12;
    }
}

void disc_paint_building_markers(Bytes& sheet) {
    // A pennant on a pole that waves through four frames, in the tribes'
    // colours the team blit turns into the owner's (as the creature sheets).
    constexpr int body = disc_unit_team_light, edge = disc_unit_team_dark;
    for (int f = 0; f < 4; ++f) {
        const std::size_t base = static_cast<std::size_t>((building_marker_first_frame + f) * 256);
        if (sheet.size() < base + 256) return;
        auto put = [&](int x, int y, int c) {
            if (x >= 0 && y >= 0 && x < 16 && y < 16) sheet[base + static_cast<std::size_t>(y * 16 + x)] = static_cast<std::uint8_t>(c);
        };
        for (int i = 0; i < 256; ++i) sheet[base + static_cast<std::size_t>(i)] = 0;
        for (int y = 1; y < 16; ++y) put(3, y, col::black);
        const int wave[4] = {0, 1, 0, -1};
        for (int x = 4; x < 14; ++x) {
            const int sway = (x - 4) * wave[f] / 4;
            const int top = 1 + sway + (x - 4) / 3, bottom = 9 + sway - (x - 4) / 3;
            for (int y = top; y <= bottom; ++y) put(x, y, y == top || y == bottom || x == 13 ? edge : body);
        }
        put(3, 0, col::white);
    }
}

// ------------------------------------------------------------------ levels

namespace {

bool ground_code(std::uint16_t c) { return c < 40 || (c >= 94 && c <= 119); }

std::uint16_t& cell(DiscLevel& L, int x, int y) { return L.cells[static_cast<std::size_t>(y * L.width + x)]; }

bool unit_in(const DiscLevel& L, int x0, int y0, int x1, int y1) {
    for (const auto& team : L.units)
        for (const UnitRecord& u : team) {
            const int cx = (u.x + 8) / 16, cy = (u.y + 15) / 16;
            if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1) return true;
        }
    return false;
}

// Plain ground on every cell of the rectangle, inside the map, no start unit.
bool area_free(DiscLevel& L, int x0, int y0, int x1, int y1) {
    if (x0 < 1 || y0 < 1 || x1 >= L.width - 1 || y1 >= L.height - 1) return false;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!ground_code(cell(L, x, y))) return false;
    return !unit_in(L, x0, y0, x1, y1);
}

struct Margins {
    int left, top, right, bottom;
};

// The top-left cell nearest (nx, ny) where a w x h footprint with the margins
// around it is free; false when there is none.
bool find_site(DiscLevel& L, int w, int h, int nx, int ny, Margins m, int& out_x, int& out_y) {
    const int reach = std::max(L.width, L.height);
    for (int r = 0; r < reach; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                const int x = nx + dx, y = ny + dy;
                if (area_free(L, x - m.left, y - m.top, x + w - 1 + m.right, y + h - 1 + m.bottom)) {
                    out_x = x;
                    out_y = y;
                    return true;
                }
            }
    return false;
}

Building make_record(std::uint8_t state, int type, int cx, int cy, int owner, std::array<std::uint8_t, 4> inside) {
    Building b{};
    b.cell_x = static_cast<std::int16_t>(cx);
    b.cell_y = static_cast<std::int16_t>(cy);
    b.state = state;
    b.type = static_cast<std::uint8_t>(type);
    b.owner = static_cast<std::uint8_t>(owner);
    b.inside = inside;
    b.total = static_cast<std::uint8_t>(inside[0] + inside[1] + inside[2] + inside[3]);
    b.bob_step = 1;
    b.invention = 0xFF;
    b.output_period = 4;
    b.causer = 4;
    b.planned_type = building_type_none;
    if (state == building_state_building) {
        b.width = building_type_width[static_cast<std::size_t>(type)];
        b.height = building_type_height[static_cast<std::size_t>(type)];
        b.target_type = building_type_grows_into[static_cast<std::size_t>(type)][0];
        b.capacity = building_type_capacity[static_cast<std::size_t>(type)];
        b.health = building_start_health;
    } else {
        b.width = 3;
        b.height = 2;
        b.target_type = building_type_none;
        b.capacity = 15;
    }
    return b;
}

void stamp_overlay(DiscLevel& L, const Building& b) {
    if (b.state != building_state_building) return;
    for (int r = 0; r < disc_overlay_rows; ++r) {
        const int x = b.cell_x - 1, y = b.cell_y + b.height - disc_overlay_rows + r;
        if (x < 0 || y < 0 || x >= L.width || y >= L.height || !ground_code(cell(L, x, y))) continue;
        cell(L, x, y) = static_cast<std::uint16_t>(disc_overlay_code(b.type, r, false));
    }
}

void stamp_record(DiscLevel& L, const Building& b) {
    for (int dy = 0; dy < b.height; ++dy)
        for (int dx = 0; dx < b.width; ++dx)
            cell(L, b.cell_x + dx, b.cell_y + dy) = static_cast<std::uint16_t>(
                b.state == building_state_building
                    ? building_type_first_tile[b.type] + dx + 20 * dy
                    : disc_structure_code(b.type, dx, dy));
    stamp_overlay(L, b);
}

// Places a record of the type near (nx, ny); false when no site is free.
bool place(DiscLevel& L, std::uint8_t state, int type, int owner, int nx, int ny, std::array<std::uint8_t, 4> inside,
           Margins m = {3, 1, 1, 2}) {
    const int w = state == building_state_building ? building_type_width[static_cast<std::size_t>(type)] : 3;
    const int h = state == building_state_building ? building_type_height[static_cast<std::size_t>(type)] : 2;
    int x = 0, y = 0;
    if (!find_site(L, w, h, nx, ny, m, x, y)) return false;
    const Building b = make_record(state, type, x, y, owner, inside);
    stamp_record(L, b);
    L.buildings.push_back(b);
    return true;
}

std::array<std::pair<int, int>, 4> bases(const DiscLevel& L) {
    return {{{9, 9}, {L.width - 10, L.height - 10}, {L.width - 10, 9}, {9, L.height - 10}}};
}

// Occupants that keep a building standing: its decay in builders.
std::array<std::uint8_t, 4> crew(int type) {
    return {2, building_type_decay[static_cast<std::size_t>(type)], 1, 1};
}

}  // namespace

void disc_add_level_buildings(DiscLevel& L) {
    for (const Building& b : L.buildings) stamp_overlay(L, b);
    struct Extra {
        std::uint8_t state;
        int type, owner;
    };
    std::vector<Extra> extra;
    constexpr std::uint8_t B = building_state_building, S = building_state_structure;
    switch (L.number) {
        case 1: extra = {{B, 2, 0}, {B, 5, 1}, {S, 0, 4}, {S, 1, 0}}; break;
        case 2: extra = {{B, 4, 0}, {B, 6, 1}, {B, 8, 2}, {S, 2, 4}, {S, 0, 2}}; break;
        case 3: extra = {{B, 7, 0}, {B, 8, 1}, {B, 9, 2}, {B, 5, 3}, {S, 1, 4}, {S, 2, 3}}; break;
        case 4: extra = {{B, 6, 0}, {B, 4, 1}, {B, 9, 1}, {S, 0, 4}}; break;
        case 5: extra = {{B, 2, 0}, {B, 4, 1}, {B, 6, 2}, {B, 8, 3}, {B, 7, 1}, {B, 9, 3}, {S, 0, 0}, {S, 1, 1}, {S, 2, 4}}; break;
        default: break;
    }
    const auto b = bases(L);
    for (const Extra& e : extra) {
        const bool neutral = e.owner == 4;
        const auto [bx, by] = neutral ? std::pair{L.width / 2, L.height / 4} : b[static_cast<std::size_t>(e.owner)];
        // The first level's own structure holds every class, so that its exit
        // panel shows all four buttons at the start.
        const std::array<std::uint8_t, 4> own_structure =
            L.number == 1 ? std::array<std::uint8_t, 4>{2, 1, 2, 1} : std::array<std::uint8_t, 4>{1, 0, 1, 0};
        const std::array<std::uint8_t, 4> inside =
            e.state == S ? (neutral ? std::array<std::uint8_t, 4>{} : own_structure) : crew(e.type);
        place(L, e.state, e.type, e.owner, bx, by, inside);
    }
}

DiscLevel disc_yard_level(int number) {
    DiscLevel L = disc_make_level(number, 1, 2, 56, 44);
    L.title = "Builders' Yard";
    // Clear the bases' own buildings: the yard brings its own.
    for (const Building& b : L.buildings)
        for (int dy = 0; dy < b.height; ++dy)
            for (int dx = -1; dx < b.width; ++dx) {
                std::uint16_t& c = cell(L, b.cell_x + dx, b.cell_y + dy);
                if (dx >= 0 || c >= 360) c = static_cast<std::uint16_t>((b.cell_x + dx * 7 + dy * 3 + 20) % 20);
            }
    L.buildings.clear();
    const auto b = bases(L);
    constexpr std::uint8_t B = building_state_building, S = building_state_structure;
    // The yard: ten builders in a type-0 building with room on every side for
    // types 1, 5, 7 and 9 and their overlays.
    place(L, B, 0, 0, b[0].first + 2, b[0].second, {0, 10, 0, 0}, {5, 7, 4, 3});
    // An empty building, which decays, shows its damage and collapses.
    place(L, B, 0, 1, b[1].first, b[1].second, {});
    place(L, B, 2, 1, b[1].first - 8, b[1].second, crew(2));
    place(L, S, 0, 0, L.width / 2 - 6, L.height / 4, {1, 0, 0, 0});
    place(L, S, 1, 4, L.width / 2 + 6, L.height / 4, {});
    place(L, S, 2, 1, L.width / 2, L.height * 3 / 4, {0, 0, 1, 0});
    return L;
}
