// The network edition's overview picture: the shown part of the level drawn
// into the overview surface, with the views of every player in the game.
#include "interface/minimap.h"

#if !POG_EDITION_SOLO

#include <algorithm>
#include <cstring>
#include <vector>

#include "creatures/building.h"
#include "creatures/unit.h"
#include "interface/control.h"
#include "network/net.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "things/object.h"
#include "things/thing.h"
#include "world/level.h"
#include "world/session.h"

namespace {

// The surface and what part of the map it shows this frame.
struct Render {
    std::uint8_t* surface;
    const std::uint8_t* atlas;
    int z;          // pixels per cell
    int cell_x, cell_y;
    int cols, rows;  // shown cells, the last ones possibly cut
};

constexpr int surface_w = minimap_surface_w, surface_h = minimap_surface_h;

bool code_drawn(int code) { return code >= 0 && code < minimap_codes; }

const std::uint8_t* block(const Render& r, int code) {
    return r.atlas + static_cast<std::size_t>(code) * static_cast<std::size_t>(r.z * r.z);
}

// The block of a code at (x, y) of the surface, opaque, cut at the surface's
// right and bottom edges.
void put_opaque(const Render& r, int code, int x, int y) {
    const std::uint8_t* s = block(r, code);
    std::uint8_t* d = r.surface + static_cast<std::size_t>(y) * surface_w + x;
    const int w = std::min(r.z, surface_w - x), h = std::min(r.z, surface_h - y);
    for (int j = 0; j < h; ++j, d += surface_w, s += r.z) std::memcpy(d, s, static_cast<std::size_t>(w));
}

// The block of a code at (x, y), its colours 1..7 moved by colour (the small
// team blitter's rule), cut at the surface's edges.
inline void put_team(const Render& r, int code, int x, int y, std::uint8_t colour) {
    if (!code_drawn(code)) return;
    const int z = r.z;
    if (z == 1) {
        if (x < 0 || y < 0 || x >= surface_w || y >= surface_h) return;
        const std::uint8_t v = r.atlas[code];
        if (v != 0) r.surface[y * surface_w + x] = (v & ~7u) == 0 ? static_cast<std::uint8_t>(v + colour) : v;
        return;
    }
    if (x >= surface_w || y >= surface_h || x + z <= 0 || y + z <= 0) return;
    const std::uint8_t* s = block(r, code);
    if (x >= 0 && y >= 0 && x + z <= surface_w && y + z <= surface_h) {
        // Wholly on the surface: the small team blitter's rule, in place.
        std::uint8_t* d = r.surface + static_cast<std::size_t>(y) * surface_w + x;
        for (int j = 0; j < z; ++j, d += surface_w, s += z)
            for (int i = 0; i < z; ++i) {
                const std::uint8_t v = s[i];
                if (v != 0) d[i] = (v & ~7u) == 0 ? static_cast<std::uint8_t>(v + colour) : v;
            }
        return;
    }
    for (int j = 0; j < z; ++j)
        for (int i = 0; i < z; ++i) {
            const int dx = x + i, dy = y + j;
            const std::uint8_t v = s[j * z + i];
            if (v == 0 || dx < 0 || dy < 0 || dx >= surface_w || dy >= surface_h) continue;
            r.surface[dy * surface_w + dx] = (v & ~7u) == 0 ? static_cast<std::uint8_t>(v + colour) : v;
        }
}

std::uint8_t team_colour(int team) { return static_cast<std::uint8_t>(2 * team + 137); }

// The surface position of a map pixel position inside the shown part; false
// outside it.
bool place(const Render& r, int x, int y, int& sx, int& sy) {
    if (x < 0 || y < 0) return false;
    const int cx = x / 16 - r.cell_x, cy = y / 16 - r.cell_y;
    if (cx < 0 || cy < 0 || cx >= r.cols || cy >= r.rows) return false;
    sx = cx * r.z + (x % 16) * r.z / 16;
    sy = cy * r.z + (y % 16) * r.z / 16;
    return true;
}

// The terrain of the shown part: the empty-window colour under it, then each
// cell's block. It changes only with the map codes, the zoom's atlas or the
// part shown, so it is kept between frames in a layer of its own together with
// the codes it was drawn from; a frame compares the codes and draws again only
// the cells whose code changed, then copies the layer under the moving marks.
struct TerrainLayer {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(surface_w * surface_h));
    std::vector<std::uint16_t> codes;  // rows x cols, as drawn
    const Image* atlas = nullptr;
    const std::uint8_t* atlas_pixels = nullptr;
    std::uint32_t atlas_serial = 0;
    int z = 0, cell_x = 0, cell_y = 0, cols = 0, rows = 0;
    bool valid = false;
};

TerrainLayer& terrain_layer() {
    static TerrainLayer layer;
    return layer;
}

bool terrain_drawn(int code) {
    return !(code >= minimap_building_first && code <= minimap_building_last) && code < minimap_codes;
}

// One cell of the layer: the fill, then its block when its code has one; both
// cut at the surface's right and bottom edges.
void terrain_cell(const Render& r, std::uint8_t* layer, int code, int col, int row, std::uint8_t fill) {
    const int z = r.z, x = col * z, y = row * z;
    const int w = std::min(z, surface_w - x), h = std::min(z, surface_h - y);
    std::uint8_t* d = layer + static_cast<std::size_t>(y) * surface_w + x;
    if (!terrain_drawn(code)) {
        for (int j = 0; j < h; ++j, d += surface_w) std::memset(d, fill, static_cast<std::size_t>(w));
        return;
    }
    const std::uint8_t* s = block(r, code);
    for (int j = 0; j < h; ++j, d += surface_w, s += z) std::memcpy(d, s, static_cast<std::size_t>(w));
}

// A row of n bytes between two buffers: 32 at a time, the last 32 ending at
// the row's end.
inline void copy_row(std::uint8_t* __restrict d, const std::uint8_t* __restrict s, int n) {
    if (n < 32) {
        std::memcpy(d, s, static_cast<std::size_t>(n));
        return;
    }
    int x = 0;
    for (; x + 32 <= n; x += 32) std::memcpy(d + x, s + x, 32);
    if (x < n) std::memcpy(d + n - 32, s + n - 32, 32);
}

// The whole layer, as the first frame of a shown part draws it.
void terrain_draw_all(const Render& r, TerrainLayer& t, std::uint8_t fill) {
    const int z = r.z;
    std::uint8_t* layer = t.pixels.data();
    const int fill_w = std::min(r.cols * z, surface_w), fill_h = std::min(r.rows * z, surface_h);
    for (int y = 0; y < fill_h; ++y)
        std::memset(layer + static_cast<std::size_t>(y) * surface_w, fill, static_cast<std::size_t>(fill_w));
    for (int row = 0; row < r.rows; ++row) {
        const std::uint16_t* cells = map_cells + map_row_offsets[r.cell_y + row] + r.cell_x;
        std::uint16_t* seen = t.codes.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(r.cols);
        std::memcpy(seen, cells, static_cast<std::size_t>(r.cols) * sizeof *cells);
        std::uint8_t* d = layer + static_cast<std::size_t>(row * z) * surface_w;
        if (z == 1) {
            for (int col = 0; col < r.cols; ++col)
                if (terrain_drawn(cells[col])) d[col] = r.atlas[cells[col]];
            continue;
        }
        for (int col = 0; col < r.cols; ++col)
            if (terrain_drawn(cells[col])) put_opaque(r, cells[col], col * z, row * z);
    }
}

void draw_terrain(const Render& r) {
    TerrainLayer& t = terrain_layer();
    const std::uint8_t fill = r.atlas[static_cast<std::size_t>(minimap_code_fill * r.z * r.z)];
    const bool same = t.valid && t.atlas == minimap_atlas && t.atlas_pixels == r.atlas && t.atlas_serial == minimap_atlas_serial && t.z == r.z &&
                      t.cell_x == r.cell_x && t.cell_y == r.cell_y && t.cols == r.cols && t.rows == r.rows;
    if (!same) {
        t.valid = false;
        t.codes.resize(static_cast<std::size_t>(r.cols) * static_cast<std::size_t>(r.rows));
        Render onto = r;
        onto.surface = t.pixels.data();
        terrain_draw_all(onto, t, fill);
        t.atlas = minimap_atlas;
        t.atlas_pixels = r.atlas;
        t.atlas_serial = minimap_atlas_serial;
        t.z = r.z;
        t.cell_x = r.cell_x;
        t.cell_y = r.cell_y;
        t.cols = r.cols;
        t.rows = r.rows;
        t.valid = true;
    } else {
        // A row that differs is looked at four codes at a time, and a group
        // that differs is drawn again cell by cell.
        const std::size_t row_bytes = static_cast<std::size_t>(r.cols) * sizeof(std::uint16_t);
        for (int row = 0; row < r.rows; ++row) {
            const std::uint16_t* cells = map_cells + map_row_offsets[r.cell_y + row] + r.cell_x;
            std::uint16_t* seen = t.codes.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(r.cols);
            if (std::memcmp(seen, cells, row_bytes) == 0) continue;
            for (int col = 0; col < r.cols; col += 4) {
                const int n = std::min(4, r.cols - col);
                if (n == 4) {
                    std::uint64_t a, b;
                    std::memcpy(&a, seen + col, sizeof a);
                    std::memcpy(&b, cells + col, sizeof b);
                    if (a == b) continue;
                }
                for (int k = col; k < col + n; ++k) {
                    if (seen[k] == cells[k]) continue;
                    seen[k] = cells[k];
                    terrain_cell(r, t.pixels.data(), cells[k], k, row, fill);
                }
            }
        }
    }
    // The layer under this frame's marks.
    const int fill_w = std::min(r.cols * r.z, surface_w), fill_h = std::min(r.rows * r.z, surface_h);
    for (int y = 0; y < fill_h; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * surface_w;
        copy_row(r.surface + at, t.pixels.data() + at, fill_w);
    }
}

void draw_buildings(const Render& r) {
    if (!building_array) return;
    const Building* end = building_array + level_building_capacity + 1;
    for (const Building* b = building_array; b != end && b->cell_x != level_free_marker; ++b) {
        if (b->state != building_state_building || b->type >= building_type_count) continue;
        const int first = building_type_first_tile[b->type];
        for (int dy = 0; dy < b->height; ++dy)
            for (int dx = 0; dx < b->width; ++dx) {
                const int cx = b->cell_x + dx - r.cell_x, cy = b->cell_y + dy - r.cell_y;
                if (cx < 0 || cy < 0 || cx >= r.cols || cy >= r.rows) continue;
                put_team(r, first + dy * 20 + dx, cx * r.z, cy * r.z, team_colour(b->owner));
            }
    }
}

void draw_creatures(const Render& r) {
    for (int t = 0; t < unit_team_count; ++t) {
        const UnitRecord* u = unit_arrays[static_cast<std::size_t>(t)];
        if (!u) continue;
        const int base = t == 0 ? minimap_code_team0 : minimap_code_teams;
        for (const UnitRecord* end = u + unit_capacity + 1; u != end && u->x != level_free_marker; ++u) {
            int sx, sy;
            if (!place(r, u->x, u->y, sx, sy)) continue;
            put_team(r, base + u->frame + 20 * u->facing, sx, sy, team_colour(t));
        }
    }
}

void draw_things(const Render& r) {
    if (!thing_pool) return;
    const Thing* end = thing_pool + thing_capacity + 1;
    for (const Thing* t = thing_pool; t != end && t->x != level_free_marker; ++t) {
        if (t->active != 1) continue;
        int sx, sy;
        if (!place(r, t->x, t->y, sx, sy)) continue;
        if (t->type == 57 || t->type == 58) {
            // A team's marker: a frame of the marker strip over its cell.
            if (t->owner >= 4 || !level_player_present[t->owner] || !minimap_markers) continue;
            const int cx = (t->x / 16 - r.cell_x) * r.z - (8 - r.z) / 2;
            const int cy = (t->y / 16 - r.cell_y) * r.z - (8 - r.z) / 2;
            gfx_blit.source = minimap_markers;
            gfx_blit.source_stride = minimap_markers->width;
            gfx_blit.destination_stride = surface_w;
            gfx_blit.source_x = static_cast<std::int16_t>((game_frame_counter % 8) * 8);
            gfx_blit.source_y = 0;
            gfx_blit.width = 8;
            gfx_blit.height = 8;
            gfx_blit.world_x = static_cast<std::int16_t>(control_current->view_x + cx);
            gfx_blit.world_y = static_cast<std::int16_t>(control_current->view_y + cy);
            gfx_blit.colour = t->owner;
            if (gfx_clip_blit()) gfx_blit_team();
            gfx_blit.source = minimap_atlas;
            continue;
        }
        put_team(r, minimap_code_things + t->frame, sx, sy, team_colour(t->owner));
    }
}

void draw_objects(const Render& r) {
    if (!object_pool) return;
    const SpecialObject* end = object_pool + object_max + 1;
    for (const SpecialObject* o = object_pool; o != end && o->x != level_free_marker; ++o) {
        if (o->active == 0 || o->frame < 0) continue;
        int sx, sy;
        if (!place(r, o->x, o->y, sx, sy)) continue;
        const int code = minimap_code_objects + (o->frame % 10) * 2 + (o->frame / 10) * 40;
        const std::uint8_t k = team_colour(o->owner);
        put_team(r, code, sx, sy, k);
        put_team(r, code + 1, sx + r.z, sy, k);
        put_team(r, code + 20, sx, sy + r.z, k);
        put_team(r, code + 21, sx + r.z, sy + r.z, k);
    }
}

// The areas the players' views cover lose bit 7.
void draw_views(const Render& r) {
    const PlayerControl& local = *control_current;
    const int win_w = std::min<int>(local.overview_w, surface_w), win_h = std::min<int>(local.overview_h, surface_h);
    for (int p = 0; p < 4; ++p) {
        if (net_player_active[static_cast<std::size_t>(p)] != 1) continue;
        const PlayerControl& v = control_table[p];
        int x0 = (v.view_x / 16 - r.cell_x) * r.z, y0 = (v.view_y / 16 - r.cell_y) * r.z;
        int x1 = x0 + (v.view_w / 16) * r.z, y1 = y0 + (v.view_h / 16) * r.z;
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, win_w);
        y1 = std::min(y1, win_h);
        if (x1 <= x0 || y1 <= y0) continue;
        gfx_blit.destination_x = static_cast<std::int16_t>(x0);
        gfx_blit.destination_y = static_cast<std::int16_t>(y0);
        gfx_blit.width = static_cast<std::uint16_t>(x1 - x0);
        gfx_blit.height = static_cast<std::uint16_t>(y1 - y0);
        gfx_blit.destination_stride = surface_w;
        gfx_blit.colour = 127;
        gfx_and_rect();
    }
}

}  // namespace

void minimap_render() {
    Image* surface = minimap_surface;
    const int z = minimap_zoom;
    if (!surface || !minimap_atlas || z < 1 || z > 5 || !map_cells || !map_row_offsets) return;
    const PlayerControl& c = *control_current;
    Render r{};
    r.surface = surface->pixels;
    r.atlas = minimap_atlas->pixels;
    r.z = z;
    r.cell_x = c.overview_cell_x;
    r.cell_y = c.overview_cell_y;
    // The shown cells; a cell cut by the window's edge is drawn whole.
    r.cols = std::min((minimap_shown_w + z - 1) / z, map_width - r.cell_x);
    r.rows = std::min((minimap_shown_h + z - 1) / z, map_height - r.cell_y);
    if (r.cell_x < 0 || r.cell_y < 0 || r.cols <= 0 || r.rows <= 0) return;
    // The cells must start on the surface.
    r.cols = std::min(r.cols, (surface_w + z - 1) / z);
    r.rows = std::min(r.rows, (surface_h + z - 1) / z);

    gfx_blit.destination = surface;
    gfx_blit.source = minimap_atlas;
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = surface_w;
    gfx_blit.clip_bottom = surface_h;
    draw_terrain(r);
    draw_buildings(r);
    draw_creatures(r);
    draw_things(r);
    draw_objects(r);
    draw_views(r);
}

#endif
