// The control panel's layout files: the general layout (first 12 bytes), the
// panel layout (first 666) and the exit panel's (first 128), each checked
// against both screen sizes. With the first byte even the input is the file
// itself; with it odd the input is laid over the disc's own tables (XOR), so
// that most tables pass the checks and get drawn. A taken layout keeps its promises (a segment
// width above 0, pictures inside their sheets), and the panel, its bars at
// full length and the exit panel's pictures are drawn from it without leaving
// the screen or the sheets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "interface/control.h"
#include "interface/exitpanel.h"
#include "interface/panel.h"
#include "interface/panel_counters.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/screen.h"
#include "tools/pogdata/disc_screens.h"
#include "world/level.h"
#include "world/stats.h"

namespace {

struct Sheet {
    std::vector<std::uint8_t> pixels;
    Image image{};
    Sheet(int w, int h) : pixels(static_cast<std::size_t>(w) * h, 7) {
        image = Image{pixels.data(), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 8};
    }
};

bool inside(int x, int y, int w, int h, int sheet_w, int sheet_h) {
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= sheet_w && y + h <= sheet_h;
}

// The table the readers are given: the input, or the input over the disc's.
std::vector<std::uint8_t> table_from(const std::uint8_t* data, std::size_t size, LayoutTable t, int big) {
    if (size == 0 || (data[0] & 1) == 0) return std::vector<std::uint8_t>(data, data + size);
    std::vector<std::uint8_t> table = disc_layout_table(t, big ? 2 : 1);
    for (std::size_t i = 1; i < size && i < table.size(); ++i) table[i] ^= data[i];
    if (size > table.size()) table.insert(table.end(), data + table.size(), data + size);
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Sheet screen(640, 480);
    static Sheet pieces[2] = {Sheet(160, 152), Sheet(320, 304)};
    static Sheet pages[2] = {Sheet(160, 80), Sheet(320, 160)};
    gfx_screen = &screen.image;
    gfx_lock_per_blit = 0;
    control_table[0] = PlayerControl{};
    control_current = &control_table[0];
    control_local_player = 0;
    control_cur_player = 0;
    for (auto& row : panel_tool_available) row.fill(1);
    for (int big = 0; big < 2; ++big) {
        dd_screen_width = big ? 640 : 320;
        dd_screen_height = big ? 480 : 240;
        const PanelSheetSize sheet = panel_pieces_sheet[big];
        const auto gen = table_from(data, size, LayoutTable::gen, big);
        const auto psize = table_from(data, size, LayoutTable::psize, big);
        const auto tsize = table_from(data, size, LayoutTable::tsize, big);
        if (gen.size() >= panel_general_layout_size &&
            !panel_parse_general_layout(gen.data(), panel_general_layout_size, big)) {
            const PanelGeneralLayout& g = panel_general_layout;
            if (g.cursor_w <= 0 || g.cursor_h <= 0) std::abort();
        }
        if (psize.size() >= panel_layout_size && !panel_parse_layout(psize.data(), panel_layout_size, big)) {
            const PanelLayout& l = panel_layout;
            if (l.bar.segment_w <= 0) std::abort();
            for (const PanelImage& m : l.tool_normal)
                if (!inside(m.src_x, m.src_y, m.w, m.h, sheet.width, sheet.height)) std::abort();
            panel_cursor_sheet = &pieces[big].image;
            for (int side = 0; side < 4; ++side) {
                control_table[0].panel_side = static_cast<std::uint8_t>(side);
                control_table[0].tool = static_cast<std::uint8_t>(side);
                panel_place();
                for (std::size_t bar = 0; bar < 4; ++bar) panel_counters_shown[bar] = 2000;
                panel_draw();
            }
            panel_cursor_sheet = nullptr;
        }
        if (tsize.size() >= exitpanel_layout_size &&
            !exitpanel_parse_layout(tsize.data(), exitpanel_layout_size, big)) {
            const ExitPanelLayout& l = exitpanel_layout;
            if (l.button_w <= 0 || l.button_h <= 0) std::abort();
            Image* page = &pages[big].image;
            panel_blit(page, l.src_x, l.src_y, l.w, l.h, l.x, l.y, false);
            for (std::size_t f = 0; f < 5; ++f)
                for (std::size_t k = 0; k < 4; ++k) {
                    if (!inside(l.frame_src_x[f][k], l.frame_src_y[f][k], l.button_w, l.button_h, page->width,
                                page->height))
                        std::abort();
                    panel_blit(page, l.frame_src_x[f][k], l.frame_src_y[f][k], l.button_w, l.button_h,
                               l.x + l.button_dx[k], l.y + l.button_dy[k], false);
                }
            std::int16_t rx = 0, ry = 0;
            for (std::size_t i = exitpanel_layout_size; i + 4 <= tsize.size(); i += 4) {
                const int x = static_cast<std::int16_t>(tsize[i] | tsize[i + 1] << 8);
                const int y = static_cast<std::int16_t>(tsize[i + 2] | tsize[i + 3] << 8);
                if (exitpanel_hit(x, y, &rx, &ry) && (rx < 0 || ry < 0 || rx >= l.w || ry >= l.h)) std::abort();
                const int k = exitpanel_button_at(rx, ry);
                if (k < -1 || k > 3) std::abort();
            }
        }
    }
    return 0;
}
