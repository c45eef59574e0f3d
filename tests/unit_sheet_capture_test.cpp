// The creature sheets of every graphics set drawn through the draw list's
// team blits: the local tribe in its four class colours, the other tribes in
// their four team colours, one state's frame sequence per row. The captures
// are written as PNG files for viewing; the pixels must tell the colours and
// the local tribe apart.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "creatures/unit.h"
#include "creatures/unit_frames.h"
#include "host/host_png.h"
#include "interface/control.h"
#include "platform/cfg.h"
#include "platform/drawlist.h"
#include "platform/gfx.h"
#include "tools/pogdata/disc_colours.h"
#include "tools/pogdata/disc_level.h"
#include "tools/pogdata/disc_units.h"
#include "world/level.h"

namespace {

constexpr int columns = 12;   // frames shown per sequence
// Twelve 16-pixel frames and an 8-pixel gap make a group 200 pixels wide, so group g starts at x =
// 200 * g and four groups make an 800-pixel image.
constexpr int group_w = columns * 16 + 8;
constexpr int rows = 51 + 4;  // the states, then the four walking facings

// The frame list of row r: a state's first sequence, or a walking facing.
std::vector<std::pair<std::uint8_t, std::uint8_t>> row_frames(int r) {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> out;  // (facing, frame)
    // Rows 51 to 54 stand for facings 0 to 3 with frames 0 to 7, so row 53 gives facing 2. Lower
    // rows are state numbers and use facing 0.
    if (r >= 51) {
        for (int f = 0; f < 8; ++f) out.emplace_back(static_cast<std::uint8_t>(r - 51), static_cast<std::uint8_t>(f));
        return out;
    }
    const auto s = static_cast<std::uint8_t>(r);
    // A longer sequence is cut at the column count so that it cannot run into the next group:
    // state 4 has 24 frames and shows its first 12.
    for (int i = 0; i < unit_frame_sequence_length(s, 0) && static_cast<int>(out.size()) < columns; ++i)
        out.emplace_back(0, unit_frame_at(s, 0, i));
    return out;
}

struct Capture {
    std::vector<std::uint8_t> pixels;
    Image image{};
    int width = 4 * group_w, height = rows * 16;
    // The size is written out from the constants because pixels is initialised before width and
    // height. The image points into this vector's buffer, so a copied Capture would still draw
    // into the buffer of the one it was copied from.
    Capture(std::uint8_t ground) : pixels(static_cast<std::size_t>(4 * group_w) * rows * 16, ground) {
        image = {pixels.data(), static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 8};
    }
};

// Draws the four groups of one tribe kind through the draw list: the local
// tribe's team 0 by class 0..3, or teams 0..3 with nobody local.
void draw_groups(Capture& cap, Bytes& sheet_bytes, bool local, std::vector<DrawEntry>& entries,
                 std::array<std::vector<UnitRecord>, 4>& units) {
    Image sheet{sheet_bytes.data(), 16, static_cast<std::uint16_t>(level_team_sheet_height), 8};
    // With -1 no team from 0 to 3 matches the local player, so all four are drawn as other tribes.
    control_local_player = local ? 0 : -1;
    std::uint16_t serial = 0;
    for (int g = 0; g < 4; ++g) {
        auto& team = units[static_cast<std::size_t>(local ? 0 : g)];
        // The local groups all go into team 0's array, so each one looks for the end marker and
        // appends there. The caller must have put a marker in the array first, or the scan would
        // run past its end.
        std::size_t n = 0;
        while (team[n].x != level_free_marker) ++n;
        for (int r = 0; r < rows; ++r) {
            int c = 0;
            for (const auto& [facing, frame] : row_frames(r)) {
                UnitRecord& u = team[n++];
                // The slot may still hold a unit from an earlier capture, so it is cleared before
                // the fields are set.
                u = UnitRecord{};
                u.x = static_cast<std::int16_t>(g * group_w + c * 16);
                u.y = static_cast<std::int16_t>(r * 16);
                u.facing = facing;
                u.frame = frame;
                u.team = static_cast<std::uint8_t>(local ? 0 : g);
                u.class_byte = static_cast<std::uint8_t>(0x40 | (local ? g : 0));
                u.serial = serial++;
                u.altitude = 16;
                ++c;
            }
        }
        // The first unit of the group overwrote the old marker. A new one closes the array and is
        // where the next local group starts.
        team[n].x = level_free_marker;
    }
    gfx_blit = {};
    gfx_blit.destination = &cap.image;
    gfx_blit.clip_right = static_cast<std::int16_t>(cap.width);
    gfx_blit.clip_bottom = static_cast<std::int16_t>(cap.height);
    // The draw list borrows the caller's buffer, which must outlive its use. Every team is added
    // before the one sort and render.
    drawlist_base = entries.data();
    drawlist_capacity = static_cast<std::uint32_t>(entries.size());
    drawlist_reset();
    for (int t = 0; t < 4; ++t) drawlist_add_units(t, &sheet);
    drawlist_sort();
    drawlist_render();
}

}  // namespace

TEST(UnitSheetCapture, EverySetsSheetsShowClassesTeamsAndTheLocalTribeApart) {
    const std::filesystem::path out = std::filesystem::path(POG_BINARY_DIR) / "captures";
    std::filesystem::create_directories(out);
    const PlayerControl saved_row = control_table[0];
    PlayerControl* saved_current = control_current;
    const std::int8_t saved_local = control_local_player;
    control_table[0] = PlayerControl{};
    control_current = &control_table[0];
    gfx_lock_per_blit = 0;
    view_double = 0;
    const std::uint16_t saved_capacity = unit_capacity;
    // Room for 4 groups of 55 rows of 12 units and an end marker, 2641 in all, because in the
    // local case team 0 holds every group.
    unit_capacity = 4 * rows * columns + 1;
    std::array<std::vector<UnitRecord>, 4> units;
    for (int t = 0; t < 4; ++t) {
        UnitRecord end{};
        end.x = level_free_marker;
        units[static_cast<std::size_t>(t)].assign(unit_capacity + 1u, end);
        unit_arrays[static_cast<std::size_t>(t)] = units[static_cast<std::size_t>(t)].data();
    }
    std::vector<DrawEntry> entries(16u * unit_capacity);

    for (int g = 1; g <= 5; ++g) {
        SCOPED_TRACE(g);
        const Bytes pal = disc_palette(g, false);
        std::uint8_t rgba[256][4];
        for (int i = 0; i < 256; ++i) {
            for (int ch = 0; ch < 3; ++ch) rgba[i][ch] = pal[static_cast<std::size_t>(3 * i + ch)];
            rgba[i][3] = 255;
        }
        Bytes local_sheet = disc_unit_sheet(g, true, 1);
        Bytes other_sheet = disc_unit_sheet(g, false, 1);
        for (int kind = 0; kind < 2; ++kind) {
            const bool local = kind == 0;
            Capture cap(12);  // a ground colour
            // A marker in the first slot empties each array. Without it the scan in draw_groups
            // would append behind the last capture's units, and teams 1 to 3 would show up in the
            // local picture.
            for (auto& team : units) team[0].x = level_free_marker;
            draw_groups(cap, local ? local_sheet : other_sheet, local, entries, units);
            char name[64];
            std::snprintf(name, sizeof name, "unit_sheet_set%d_%s.png", g, local ? "classes" : "teams");
            EXPECT_TRUE(host_png_write_indexed((out / name).string().c_str(), cap.pixels.data(), cap.width,
                                               cap.height, cap.width, rgba));
            // Each group shows its own pair of colours and nobody else's; the
            // local tribe's white bodies outnumber the others' white eyes.
            int white = 0;
            for (int gr = 0; gr < 4; ++gr) {
                std::array<int, 8> seen{};
                for (int y = 0; y < cap.height; ++y)
                    for (int x = gr * group_w; x < (gr + 1) * group_w; ++x) {
                        const std::uint8_t p = cap.pixels[static_cast<std::size_t>(y) * cap.width + x];
                        // Values 234 to 241 are four pairs, one per colour: 237 counts in seen[3],
                        // the second shade of colour 1. The ground value 12 lies outside this
                        // range and is not 89, so bare ground adds to neither count.
                        if (p >= 234 && p <= 241) ++seen[static_cast<std::size_t>(p - 234)];
                        white += p == 89;
                    }
                for (int k = 0; k < 4; ++k) {
                    const bool own = k == gr;
                    // The comparison works both ways. Group 2 must show value 238 and must show
                    // none of 234, 236 and 240; the second shade of each pair is counted but not
                    // tested.
                    EXPECT_EQ(seen[static_cast<std::size_t>(2 * k)] > 0, own) << "group " << gr << " colour " << k;
                }
            }
            // The white count runs over all four groups together, and the gap between the two
            // limits keeps the two kinds of sheet clearly apart.
            if (local) {
                EXPECT_GT(white, 20000);
            } else {
                EXPECT_LT(white, 12000);
            }
        }
    }
    // These globals point into vectors local to the test, so they are cleared before the vectors
    // are destroyed.
    for (auto& a : unit_arrays) a = nullptr;
    unit_capacity = saved_capacity;
    drawlist_base = drawlist_write = nullptr;
    drawlist_count = 0;
    drawlist_capacity = 0;
    gfx_blit = {};
    control_table[0] = saved_row;
    control_current = saved_current;
    control_local_player = saved_local;
}

TEST(UnitSheetCapture, TheTeamColoursAreApartFromEachOtherAndFromEverySetsTerrain) {
    auto distance = [](const Bytes& p, int a, int b) {
        // The distance is the sum of the absolute differences of the three channels, from 0 to
        // 765: (200, 40, 10) and (180, 70, 10) are 20 + 30 + 0 = 50 apart.
        int d = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const int v = p[static_cast<std::size_t>(3 * a + ch)] - p[static_cast<std::size_t>(3 * b + ch)];
            d += v < 0 ? -v : v;
        }
        return d;
    };
    for (int g = 1; g <= 5; ++g)
        for (bool night : {false, true}) {
            // The trace number joins set and time of day: 31 is set 3 at night.
            SCOPED_TRACE(g * 10 + night);
            const Bytes p = disc_palette(g, night);
            for (int k = 0; k < 4; ++k) {
                const int light = 234 + 2 * k;
                for (int j = 0; j < 4; ++j) {
                    if (j == k) continue;
                    EXPECT_GE(distance(p, light, 234 + 2 * j), 150) << k << " " << j;
                }
                // Ground, sand, water and rock, and the black outline.
                std::vector<int> terrain(disc_ground_ramp.begin(), disc_ground_ramp.end());
                for (int t : {18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35, 36, 37, 43, 44, 45, 46, 47, 48,
                              49, 50})
                    terrain.push_back(t);
                for (int t : terrain)
                    EXPECT_GE(distance(p, light, t), 90) << "team " << k << " tile colour " << t;
                EXPECT_GE(distance(p, light, 90), 150);
                // The dark shade stays apart from the other teams' light shade.
                for (int j = 0; j < 4; ++j) {
                    if (j == k) continue;
                    // Only other teams' light shades are compared here. A team's own two shades
                    // may lie closer together.
                    EXPECT_GE(distance(p, light + 1, 234 + 2 * j), 90) << k << " dark vs " << j;
                }
            }
        }
}
