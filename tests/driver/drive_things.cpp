// pog_drive_things DISC_ROOT OUT_DIR FRAMES: runs level 1 of the disc headless
// with things placed through their spawners in the first player's view (shots,
// puffs, a ring blast, walkers, critters of both variants, a player's mine in
// a crowd, bonuses and leapers on water), writes captures of the presented
// frames into OUT_DIR and prints the world hash.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/drive.h"
#include "host/host.h"
#include "host/host_display.h"
#include "host/host_png.h"
#include "platform/dd.h"
#include "interface/control.h"
#include "things/thing.h"
#include "things/thing_critter.h"
#include "things/thing_effect.h"
#include "things/thing_spawn.h"
#include "things/thing_spawners.h"
#include "world/frame.h"
#include "world/hash.h"
#include "world/level.h"
#include "world/map.h"

namespace {

struct Spot {
    int x, y;
    bool found;
};

// The first cell in the view whose tile the test accepts, scanning from the
// view's centre outward by rows.
template <typename F>
Spot find_cell(F accept) {
    const PlayerControl& row = control_table[0];
    const int cx0 = row.view_x / 16, cy0 = row.view_y / 16;
    const int cols = view_width / 16, rows = view_height / 16;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int x = cx0 + c, y = cy0 + r;
            if (x < 1 || y < 1 || x >= map_width - 1 || y >= map_height - 1) continue;
            if (accept(map_cells[map_row_offsets[y] + x], x, y)) return {x * 16, y * 16, true};
        }
    return {0, 0, false};
}

void place_things(int wave) {
    const PlayerControl& row = control_table[0];
    const int vx = row.view_x, vy = row.view_y;
    const auto ground = [](std::uint16_t t, int x, int y) {
        return t <= 39 && map_cells[map_row_offsets[y] + x + 1] <= 39 && map_cells[map_row_offsets[y + 1] + x] <= 39;
    };
    if (wave == 0) {
        // Shots of the four directions, puffs and splashes.
        for (int d = 0; d < 4; ++d)
            thing_spawn(0, vx + 120 + 20 * d, vy + 60, 0, d, 0, 0, 0, 16, 0, 0);
        for (int i = 0; i < 4; ++i) thing_spawn(31, vx + 40 + 20 * i, vy + 40, 250, 0, 0, 4, 1, 16, 0, 0);
        // Critters of both variants, walkers on open ground.
        int placed = 0;
        for (int v = 0; v < 2; ++v)
            for (int k = 0; k < 3; ++k) {
                const Spot s = find_cell([&](std::uint16_t t, int x, int y) {
                    return ground(t, x, y) && (x * 7 + y * 3 + placed) % 11 == 0;
                });
                if (s.found) thing_critter_spawn(v, s.x / 16, s.y / 16, (k + v) % 4 == 0 ? 1 : 3);
                ++placed;
            }
        for (int k = 0; k < 2; ++k) {
            const Spot s = find_cell([&](std::uint16_t t, int x, int y) { return ground(t, x, y) && (x + 2 * y + k) % 9 == 0; });
            if (!s.found) continue;
            thing_blast_x = static_cast<std::int16_t>(s.x);
            thing_blast_y = static_cast<std::int16_t>(s.y);
            thing_spawn_walker();
        }
        // Bonuses and leapers on water.
        int v = 0;
        for (int k = 0; k < 6; ++k) {
            const Spot s = find_cell([&](std::uint16_t t, int x, int y) { return tile_is_water(t) && (x + y + k) % 5 == 0; });
            if (!s.found) continue;
            if (k < 4) {
                thing_spawn(22, s.x, s.y, thing_bonus_variants[static_cast<std::size_t>(v)].float_list[0], v, 0, 4, 1,
                            -16, 0, 0);
                ++v;
            } else {
                thing_spawn(88, s.x, s.y, 399, 0, 0, 4, 1, 16, 0, 0);
            }
        }
    } else if (wave == 1) {
        // A ring blast in the open.
        const int right_half = (control_table[0].view_x + view_width / 2) / 16;
        const Spot s = find_cell([&](std::uint16_t t, int x, int y) {
            return ground(t, x, y) && x > right_half + 2 && x % 7 == 3 && y % 4 == 1;
        });
        if (s.found) thing_explode_ring(s.x, s.y, 4);
    } else if (wave == 2) {
        // A player's mine among the first team's pogglets, gathered round it.
        UnitRecord* u = unit_arrays[0];
        if (u && u[0].x != level_free_marker && u[1].x != level_free_marker) {
            thing_blast_x = u[1].x;
            thing_blast_y = u[1].y;
            for (int i = 0; i < 10 && u[i].x != level_free_marker; ++i) {
                u[i].x = static_cast<std::int16_t>(thing_blast_x - 24 + (i % 5) * 16);
                u[i].y = static_cast<std::int16_t>(thing_blast_y - 8 + (i / 5) * 20);
            }
            thing_spawn_team = 0;
            thing_spawn_by_player = 1;
            thing_spawn_mine_pair();
            thing_spawn_by_player = 0;
            thing_spawn_team = 4;
        }
    }
}

void capture(const std::filesystem::path& dir, int frame) {
    int w = 0, h = 0, pitch = 0;
    const std::uint8_t* pixels = host_display_frame(w, h, pitch);
    if (!pixels) return;
    char name[32];
    std::snprintf(name, sizeof name, "things%04d.png", frame);
    host_png_write_indexed((dir / name).c_str(), pixels, w, h, pitch, host_display_frame_palette());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pog_drive_things DISC_ROOT OUT_DIR FRAMES\n");
        return 2;
    }
    host_set_backend(HostBackend::headless);
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    const int frames = std::atoi(argv[3]);
    drive_open(argv[1]);
    drive_level_begin(0, 1);
    int live_max = 0;
    for (int f = 0; f < frames; ++f) {
        if (f == 2) place_things(0);
        if (f == 10) place_things(2);
        if (f == 150) place_things(1);
        if (drive_frame()) break;
        int live = 0;
        for (int i = 0; thing_pool && i < thing_capacity && thing_pool[i].x != level_free_marker; ++i)
            live += thing_pool[i].active;
        if (live > live_max) live_max = live;
        if ((f < 20 && f % 3 == 0) || (f % 20 == 0 && f <= 360)) capture(out, f);
    }
    std::printf("most things %d hash %016" PRIx64 "\n", live_max, world_hash());
    drive_level_end();
    drive_close();
    return 0;
}
