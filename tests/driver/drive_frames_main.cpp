// pog_drive_frames DISC_ROOT FRAMES EVERY [LEVEL [PNG_FOLDER]]: plays every level of the disc
// (or one) headless in several set-ups of the local screen and prints a hash of
// every EVERY-th presented frame (its pixels and palette) and the world hash at
// the end of each run (and, given a folder, writes those frames there as PNG
// files to look at). Two builds that draw the same print the same lines, so
// diffing their output compares every frame without storing pictures.
//
// Set-ups: 640 x 480 with the panel at each of its four sides, the doubled
// view, and 320 x 240. In each run the overview window is open and goes
// through zooms 1, 3, 5 and 2, grows to its largest size, shrinks and moves,
// while the main view moves on and back (so the part the window shows moves).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/drive.h"
#include "host/host.h"
#include "host/host_display.h"
#include "host/host_png.h"
#include "interface/control.h"
#include "interface/minimap.h"
#include "interface/panel.h"
#include "platform/cfg.h"
#include "platform/dd.h"
#include "world/frame.h"
#include "world/hash.h"
#include "world/level.h"

namespace {

struct Setup {
    const char* name;
    int panel_side;
    bool doubled;
    bool small;
};

constexpr Setup setups[] = {
    {"640-bottom", 2, false, false}, {"640-top", 0, false, false},     {"640-right", 1, false, false},
    {"640-left", 3, false, false},   {"640-doubled", 2, true, false}, {"320", 2, false, true},
};

std::uint64_t frame_hash() {
    int w = 0, h = 0, pitch = 0;
    const std::uint8_t* pixels = host_display_frame(w, h, pitch);
    std::uint64_t hash = 1469598103934665603ull;
    const auto add = [&hash](std::uint8_t b) {
        hash ^= b;
        hash *= 1099511628211ull;
    };
    if (!pixels) return 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) add(pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + x]);
    const std::uint8_t(*palette)[4] = host_display_frame_palette();
    for (int i = 0; palette && i < 256; ++i)
        for (int k = 0; k < 3; ++k) add(palette[i][k]);
    return hash;
}

// The levels numbered from 1 without a gap.
int level_count(const char* root) {
    int n = 0;
    std::error_code ec;
    for (;;) {
        char name[32];
        std::snprintf(name, sizeof name, "LEVEL%03d.PGL", (n + 1) % 1000);
        if (!std::filesystem::exists(std::filesystem::path(root) / "LVL" / name, ec)) return n;
        ++n;
    }
}

void write_png(const char* folder, int level, const char* setup, std::uint32_t frame) {
    int w = 0, h = 0, pitch = 0;
    const std::uint8_t* pixels = host_display_frame(w, h, pitch);
    if (!pixels) return;
    char name[96];
    std::snprintf(name, sizeof name, "level%d_%s_%04u.png", level, setup, frame);
    const std::string path = (std::filesystem::path(folder) / name).string();
    if (!host_png_write_indexed(path.c_str(), pixels, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                                pitch, host_display_frame_palette()))
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

void local_changed() {
    minimap_clamp();
    panel_place();
    panel_full_redraw = 2;
}

// What the local player does to the window and the view at frame f of n.
void script(std::uint32_t f, std::uint32_t n) {
    PlayerControl& c = control_table[static_cast<std::size_t>(control_local_player & 3)];
    const int scale = dd_display_mode == 1 ? 1 : 2;
    if (f == n / 4) minimap_set_zoom(3);
    if (f == n / 2) {
        minimap_set_zoom(5);
        minimap_resize(320, 240);
        local_changed();
    }
    if (f == 3 * n / 4) {
        minimap_set_zoom(2);
        minimap_resize(30 * scale, 20 * scale);
        c.overview_x = static_cast<std::int16_t>(c.overview_x + 100 * scale);
        c.overview_y = static_cast<std::int16_t>(c.overview_y + 40 * scale);
        local_changed();
    }
    if (f % 40 == 20) drive_move_view(48, 32);
    if (f % 40 == 0 && f) drive_move_view(-48, -32);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: pog_drive_frames DISC_ROOT FRAMES EVERY [LEVEL [PNG_FOLDER]]\n");
        return 2;
    }
    const auto frames = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const auto every = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    if (every == 0) return 2;
    host_set_backend(HostBackend::headless);
    drive_open(argv[1]);
    const int levels = level_count(argv[1]);
    for (int level = 0; level < levels; ++level) {
        if (argc >= 5 && level != std::atoi(argv[4])) continue;
        for (const Setup& s : setups) {
            drive_level_begin(level, 1234);
            if (s.small) dd_toggle_resolution();
            view_double = s.doubled ? 1 : 0;
            view_set_geometry();
            control_table[static_cast<std::size_t>(control_local_player & 3)].panel_side =
                static_cast<std::uint8_t>(s.panel_side);
            local_changed();
            std::uint32_t f = 0;
            for (; f < frames; ++f) {
                script(f, frames);
                const bool ended = drive_frame();
                if (f % every == 0) {
                    std::printf("level %d %s frame %u %016" PRIx64 "\n", level, s.name, f, frame_hash());
                    if (argc == 6) write_png(argv[5], level, s.name, f);
                }
                if (ended) break;
            }
            std::printf("level %d %s end %u world %016" PRIx64 "\n", level, s.name, f, world_hash());
            if (s.small) dd_toggle_resolution();
            view_double = 0;
            drive_level_end();
        }
    }
    drive_close();
    return 0;
}
