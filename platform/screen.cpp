/*
 * Turns a display mode and a graphics set into an ordered list of load steps, then carries the
 * list out on the images, font and layout readers it is given. screen_load_steps only works out
 * names and sizes, screen_load_into does the reading, and data_load_screen_graphics supplies the
 * running level's targets. The order counts, since the pages of the open screens share one image
 * and the last one read stays in it. Apart from loading, the code places boxes beside the docked
 * panel and repaints the black border round the view, both from the local player's panel state.
 */
#include "platform/screen.h"

#include <algorithm>
#include <cstring>

#include "creatures/invention_bar.h"
#include "interface/advisor_layout.h"
#include "interface/bscreen.h"
#include "interface/control.h"
#include "interface/exitpanel.h"
#include "interface/options.h"
#include "interface/panel.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/cfg.h"
#include "world/level.h"
#include "world/session.h"
#include "platform/file.h"
#include "platform/win.h"

std::array<std::array<std::uint8_t, layout_table_max>, layout_table_count> layout_table_bytes;

namespace {

template <LayoutTable T>
void read_whole(std::FILE* file) {
    layout_read_exact(file, T, layout_table_bytes[static_cast<int>(T)].data());
}

}  // namespace

// Indexed by LayoutTable, so the entries must keep the order of that enum: moving one would hand
// its file to another table's reader.
std::array<LayoutReader, layout_table_count> layout_readers = {
    panel_read_general_layout, panel_read_layout,     invention_read_isize,
    bscreen_read_layout,       exitpanel_read_layout, advisor_read_asize,
    options_read_layout,
};

// The bytes go through a local buffer, so dest is written only once the length has proved right.
void layout_read_exact(std::FILE* file, LayoutTable table, std::uint8_t* dest) {
    const LayoutTableInfo& info = layout_tables[static_cast<int>(table)];
    std::uint8_t buffer[layout_table_max];
    const std::size_t got = std::fread(buffer, 1, info.size, file);
    // A full read alone does not show whether bytes remain, so one more is asked for; after a
    // short read the question does not arise.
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

// Fourteen steps are always taken and the three pages can add one each, which makes the 17 of
// screen_load_steps_max. The index is not checked against that, so a new step needs the constant
// raised with it.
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
        // The stem is itself the format string; one without "%d" ignores the number. "LEV%dI" with
        // set 3 in mode 2 becomes "LEV3I" here and "LEV3I640" on the next line.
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
    // Follows the large font's picture because the glyph loader is given that image's width and
    // height, which the picture step sets.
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

// The caller's *x and *y are the origin of the free area, and docking replaces only the one across
// the panel, so a caller who means the whole screen passes 0 in both. With a panel 64 wide at x 0
// on side 3 of a 320-wide screen, 256 columns are free from 64 on, and mode 1 puts a box 100 wide
// at 64 + 78 = 142.
int view_place_box(std::int16_t* x, std::int16_t* y, std::int16_t width, std::int16_t height, std::uint8_t mode) {
    int px = *x, py = *y;
    int free_w = dd_screen_width, free_h = view_area_height;
    const PlayerControl& local = control_table[control_local_player];
    // Only panel mode 2 takes room from the free area; in any other mode the whole width and
    // height count.
    if (local.panel_mode == 2) {
        const PanelDock& d = panel_dock_rects[local.panel_side & 3];
        // Side 3 is the left edge, 1 the right, 0 the top and 2 the bottom; gfx_refresh_border
        // reads the sides the same way.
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
    // The position has been stored even when the box does not fit: one 10 pixels too wide is
    // centred 5 pixels before the free area, and only the 0 tells the caller.
    return width <= free_w && height <= free_h ? 1 : 0;
}

void screen_load_into(int mode, int graphics_set, ScreenPagesOpen open, const ScreenTargets& targets) {
    std::array<ScreenLoadStep, screen_load_steps_max> steps{};
    const int n = screen_load_steps(mode, graphics_set, open, steps);
    for (int i = 0; i < n; ++i) {
        const ScreenLoadStep& s = steps[i];
        switch (s.kind) {
            case ScreenStepKind::picture: {
                Image* image = targets.pictures[static_cast<int>(s.picture)];
                // A target that is null or has no pixel block drops just this step; the steps
                // after it still run.
                if (!image || !image->pixels) break;
                if (s.width) {
                    image->width = s.width;
                    image->height = s.height;
                }
                std::uint32_t size = 0;
                data_load_file_into(s.name, &size, image->pixels, screen_picture_capacity[static_cast<int>(s.picture)]);
                break;
            }
            case ScreenStepKind::glyph_table: {
                Font* font = targets.large_font;
                if (!font || !font->glyphs) break;
                // The height follows the mode and is handed on with the image's size. A font
                // without an image passes 0 x 0.
                font->line_height = static_cast<std::uint8_t>(mode == 2 ? 40 : 20);
                const Image* image = font->image;
                font_load_glyphs(s.name, font->glyphs, image ? image->width : 0, image ? image->height : 0,
                                 font->line_height);
                break;
            }
            case ScreenStepKind::layout:
                data_read_layout(s.name, layout_readers[static_cast<int>(s.table)]);
                break;
        }
    }
}

std::uint8_t data_screen_graphics_mode = 2;

void data_load_screen_graphics(int mode) {
    // Any value but 1 counts as 2. The mode is stored before the test below, so it is kept even
    // when there is nothing to load.
    data_screen_graphics_mode = static_cast<std::uint8_t>(mode == 1 ? 1 : 2);
    // The cursor image alone is tested for the whole set; another image that is null is passed
    // over by screen_load_into.
    if (!level_cursor_image) return;  // no level's images to fill
    ScreenTargets t{};
    t.pictures[static_cast<int>(ScreenPicture::cursor)] = level_cursor_image;
    t.pictures[static_cast<int>(ScreenPicture::panel_pieces)] = panel_cursor_sheet;
    t.pictures[static_cast<int>(ScreenPicture::icons)] = level_icon_image;
    t.pictures[static_cast<int>(ScreenPicture::border)] = level_border_image;
    t.pictures[static_cast<int>(ScreenPicture::large_font)] = session_font_main.image;
    t.pictures[static_cast<int>(ScreenPicture::panel_sheet)] = panel_sheet;
    t.pictures[static_cast<int>(ScreenPicture::advisor)] = level_advisor_image;
    t.large_font = &session_font_main;
    const PlayerControl& local = control_table[control_local_player & 3];
    // The flags are taken once and serve both the load and panel_sheet_kind below, so that the
    // kind names the page that was read.
    const ScreenPagesOpen open{local.bscreen_active != 0, local.exit_active != 0, local.options_active != 0};
    screen_load_into(data_screen_graphics_mode, level_graphics_set, open, t);
    // The page now in panel_sheet is the open screen's of this size (the load
    // takes the building page first, then the exit panel's, then the options').
    const std::uint8_t big = data_screen_graphics_mode == 2 ? 1 : 0;
    // The tests run against the load order, so the page read last wins. The kinds come in pairs,
    // small size first: 1 and 2 for the building page, 3 and 4 for the options, 5 and 6 for the
    // exit panel, and 0 when none is open.
    panel_sheet_kind = open.options ? 3 + big : open.exit_panel ? 5 + big : open.building ? 1 + big : 0;
}

std::array<PointerRect, 2> gfx_pointer_rects{};
std::array<PointerRect, 2> gfx_pointer_rects_saved{};

namespace {

// A black fill of (left, top)..(right, bottom), exclusive, kept on the screen;
// an empty or inverted rectangle fills nothing.
void border_fill(int left, int top, int right, int bottom) {
    // Clamped as int before the narrowing to 16 bits; a left of -8 would otherwise turn into
    // 65528.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min<int>(right, dd_screen_width);
    bottom = std::min<int>(bottom, dd_screen_height);
    if (left >= right || top >= bottom) return;
    dd_fill_rect(static_cast<std::uint16_t>(left), static_cast<std::uint16_t>(top), static_cast<std::uint16_t>(right),
                 static_cast<std::uint16_t>(bottom));
}

// Both edges of a rectangle go through the same clamp, so one that lies wholly under the panel
// collapses: 10..42 against a panel edge of 64 becomes 64..64, which border_fill leaves out.
std::uint16_t at_least(std::uint16_t v, int edge) { return static_cast<std::uint16_t>(std::max<int>(v, edge)); }
std::uint16_t at_most(std::uint16_t v, int edge) { return static_cast<std::uint16_t>(std::min<int>(v, edge)); }

}  // namespace

// Cuts the saved pointer rectangles to the area beside the panel, fills the border strips when
// they are due, then fills the places where the pointer was. The shared blit colour is set to 0
// for these fills and put back at the end, so a new early return would have to restore it as well.
void gfx_refresh_border() {
    const std::uint8_t colour = gfx_blit.colour;
    gfx_blit.colour = 0;
    int ix = view_inset.x, iy = view_inset.y;
    // The inset is held in pixels of the large screen, so mode 1 takes half: 32 becomes 16.
    if (dd_display_mode == 1) {
        ix >>= 1;
        iy >>= 1;
    }
    int left = 0, top = 0, right = dd_screen_width, bottom = view_area_height;
    const PlayerControl& local = control_table[control_local_player & 3];
    // The panel's inner edge becomes one bound of the area. The saved pointer rectangles are cut
    // to it too, or erasing them would paint black over the panel.
    switch (local.panel_side & 3) {
        case 3:
            left = panel_rect.x1;
            for (PointerRect& r : gfx_pointer_rects_saved) {
                r.left = at_least(r.left, left);
                r.right = at_least(r.right, left);
            }
            break;
        case 0:
            top = panel_rect.y1;
            for (PointerRect& r : gfx_pointer_rects_saved) {
                r.top = at_least(r.top, top);
                r.bottom = at_least(r.bottom, top);
            }
            break;
        case 1:
            right = panel_rect.x0;
            for (PointerRect& r : gfx_pointer_rects_saved) {
                r.left = at_most(r.left, right);
                r.right = at_most(r.right, right);
            }
            break;
        case 2:
            bottom = panel_rect.y0;
            for (PointerRect& r : gfx_pointer_rects_saved) {
                r.top = at_most(r.top, bottom);
                r.bottom = at_most(r.bottom, bottom);
            }
            break;
    }
    // The side strips start below whichever reaches further down, the inset or a top panel. With
    // the panel down to 40 and an inset of 16 they start at 40, and the top strip, from 40 to 16,
    // is empty.
    const int strip_top = std::max(iy, top);
    if (panel_full_redraw > 0 || local.bscreen_active || local.bscreen_guard) {
        border_fill(left, top, right, iy);                                 // top
        border_fill(left, strip_top, ix, bottom - iy);                     // left
        border_fill(left, bottom - iy, right, bottom);                     // bottom
        border_fill(right - ix, strip_top, right, bottom - iy);            // right
        // A pending full redraw uses up one count per call. The building screen's flags keep the
        // strips coming without touching the count.
        if (panel_full_redraw > 0) --panel_full_redraw;
    }
    for (const PointerRect& r : gfx_pointer_rects_saved)
        border_fill(r.left, r.top, std::min<int>(r.right, right), std::min<int>(r.bottom, bottom));
    // The same four strips as above are asked about. Only when one of them is dirty are the
    // current pointer places filled and taken over as the saved ones; until then the old copy
    // stays and is filled again on each call.
    if (panel_rect_dirty(left, top, right, bottom) || panel_rect_dirty(left, strip_top, ix, bottom - iy) ||
        panel_rect_dirty(left, bottom - iy, right, bottom) || panel_rect_dirty(right - ix, strip_top, right, bottom - iy)) {
        for (const PointerRect& r : gfx_pointer_rects) border_fill(r.left, r.top, r.right, r.bottom);
        gfx_pointer_rects_saved = gfx_pointer_rects;
    }
    gfx_blit.colour = colour;
}
