#include "platform/screen.h"

#include <cstring>

#include "interface/control.h"
#include "interface/panel.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/file.h"
#include "platform/win.h"

std::array<std::array<std::uint8_t, layout_table_max>, layout_table_count> layout_table_bytes;

namespace {

template <LayoutTable T>
void read_whole(std::FILE* file) {
    layout_read_exact(file, T, layout_table_bytes[static_cast<int>(T)].data());
}

}  // namespace

std::array<LayoutReader, layout_table_count> layout_readers = {
    read_whole<LayoutTable::gen>,   panel_read_layout, read_whole<LayoutTable::isize>,
    read_whole<LayoutTable::hsize>, read_whole<LayoutTable::tsize>, read_whole<LayoutTable::asize>,
    read_whole<LayoutTable::osize>,
};

void layout_read_exact(std::FILE* file, LayoutTable table, std::uint8_t* dest) {
    const LayoutTableInfo& info = layout_tables[static_cast<int>(table)];
    std::uint8_t buffer[layout_table_max];
    const std::size_t got = std::fread(buffer, 1, info.size, file);
    const bool longer = got == info.size && std::fgetc(file) != EOF;
    if (got != info.size || longer)
        win_fatal_exitf("Layout file %s: %s than the %u bytes of its table", data_path,
                        longer ? "longer" : "shorter", info.size);
    std::memcpy(dest, buffer, info.size);
}

void data_read_layout(const char* name, LayoutReader reader) {
    char path[data_folder_capacity];
    std::snprintf(path, sizeof path, "%s", data_build_path(data_main_folder, name));
    std::FILE* file = file_open(path, "rb");
    reader(file);
    file_close(&file);
}

const char* const data_resolution_names[2] = {"320X240", "640X480"};

const char* data_resolution_name(std::int32_t value) {
    if (value == 0 || value == 1) return data_resolution_names[value];
    return "ERROR";
}

int screen_load_steps(int mode, int graphics_set, ScreenPagesOpen open,
                      std::array<ScreenLoadStep, screen_load_steps_max>& steps) {
    const bool big = mode == 2;
    const char* size = big ? "640" : "320";
    const int m = big ? 1 : 0;
    int n = 0;
    // Names are the stem, the graphics set where the stem has "%d", and the size.
    auto picture = [&](const char* stem, ScreenPicture p, int w, int h) {
        ScreenLoadStep& s = steps[n++];
        s = ScreenLoadStep{};
        s.kind = ScreenStepKind::picture;
        char named[12];
        std::snprintf(named, sizeof named, stem, graphics_set);
        std::snprintf(s.name, sizeof s.name, "%s%s", named, size);
        s.picture = p;
        s.width = static_cast<std::uint16_t>(w);
        s.height = static_cast<std::uint16_t>(h);
    };
    auto glyphs = [&]() {
        ScreenLoadStep& s = steps[n++];
        s = ScreenLoadStep{};
        s.kind = ScreenStepKind::glyph_table;
        std::snprintf(s.name, sizeof s.name, "FSIZE%s", size);
    };
    auto layout = [&](LayoutTable t) {
        ScreenLoadStep& s = steps[n++];
        s = ScreenLoadStep{};
        s.kind = ScreenStepKind::layout;
        std::snprintf(s.name, sizeof s.name, "%s%s", layout_tables[static_cast<int>(t)].stem, size);
        s.table = t;
    };
    picture("CURS", ScreenPicture::cursor, big ? 32 : 16, big ? 416 : 208);
    picture("PAN", ScreenPicture::panel_pieces, big ? 320 : 160, big ? 304 : 152);
    picture("LEV%dI", ScreenPicture::icons, big ? 48 : 24, big ? 2304 : 1152);
    picture("BOR", ScreenPicture::border, 0, 0);
    picture("LEV%dF", ScreenPicture::large_font, big ? 640 : 320, big ? 160 : 80);
    glyphs();
    layout(LayoutTable::gen);
    layout(LayoutTable::psize);
    layout(LayoutTable::isize);
    layout(LayoutTable::hsize);
    if (open.building)
        picture("HPAN", ScreenPicture::panel_sheet, screen_building_page[m].width,
                screen_building_page[m].height);
    layout(LayoutTable::tsize);
    if (open.exit_panel)
        picture("LEV%dT", ScreenPicture::panel_sheet, screen_exit_page[m].width, screen_exit_page[m].height);
    picture("ADV", ScreenPicture::advisor, big ? 640 : 320, big ? 224 : 112);
    layout(LayoutTable::asize);
    layout(LayoutTable::osize);
    if (open.options)
        picture("OPT", ScreenPicture::panel_sheet, screen_options_page[m].width,
                screen_options_page[m].height);
    return n;
}

int view_place_box(std::int16_t* x, std::int16_t* y, std::int16_t width, std::int16_t height, std::uint8_t mode) {
    int px = *x, py = *y;
    int free_w = dd_screen_width, free_h = view_area_height;
    const PlayerControl& local = control_table[control_local_player];
    if (local.panel_mode == 2) {
        const PanelDock& d = panel_dock_rects[local.panel_side & 3];
        switch (local.panel_side & 3) {
            case 3: px = d.x + d.w; free_w -= d.w; break;
            case 1: px = 0; free_w -= d.w; break;
            case 0: py = d.y + d.h; free_h -= d.h; break;
            case 2: py = 0; free_h -= d.h; break;
        }
    }
    if (mode == 0) {
        *x = static_cast<std::int16_t>(px);
        *y = static_cast<std::int16_t>(py);
    } else if (mode == 1) {
        *x = static_cast<std::int16_t>(px + ((free_w - width) >> 1));
        *y = static_cast<std::int16_t>(py + ((free_h - height) >> 1));
    }
    return width <= free_w && height <= free_h ? 1 : 0;
}
