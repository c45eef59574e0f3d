// Graphics sets by screen size: the interface pictures and the layout tables
// that exist once for 320 x 240 and once for 640 x 480, loaded for the current
// display mode; the border round an inset play view; boxes placed beside the
// docked panel.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

// The layout tables, in the order the screen-size load reads them.
enum class LayoutTable : std::uint8_t { gen, psize, isize, hsize, tsize, asize, osize };
constexpr int layout_table_count = 7;

struct LayoutTableInfo {
    const char* stem;     // the file is stem + "320" or stem + "640"
    std::uint32_t size;   // bytes in the file
};
constexpr std::array<LayoutTableInfo, layout_table_count> layout_tables = {{
    {"GEN", 12},
    {"PSIZE", 666},
    {"ISIZE", 90},
    {"HSIZE", 5012},
    {"TSIZE", 128},
    {"ASIZE", 214},
    {"OSIZE", 414},
}};
constexpr std::uint32_t layout_table_max = 5012;

// The reader a layout table is handed to: it receives the open file and reads
// its table from it.
using LayoutReader = void (*)(std::FILE* file);

// The reader of each table, by LayoutTable. Each starts as a reader that takes
// the table whole into layout_table_bytes after checking its size; the screens
// that own a table read it from there.
extern std::array<LayoutReader, layout_table_count> layout_readers;
// The stored bytes of each table for the current screen size.
extern std::array<std::array<std::uint8_t, layout_table_max>, layout_table_count> layout_table_bytes;

// Reads exactly the table's size from the file; a shorter or longer file is
// fatal, naming the file.
void layout_read_exact(std::FILE* file, LayoutTable table, std::uint8_t* dest);

// Opens main folder + name + ".PGL" (fatal when missing), hands the open file
// to reader and closes it.
void data_read_layout(const char* name, LayoutReader reader);

// "320X240" for 0, "640X480" for 1, "ERROR" for anything else.
const char* data_resolution_name(std::int32_t value);
extern const char* const data_resolution_names[2];

// What the screen-size load reads, step by step.
enum class ScreenPicture : std::uint8_t {
    cursor,        // level_cursor_image
    panel_pieces,  // panel_cursor_sheet
    icons,         // level_icon_image
    border,        // level_border_image (its size stays as made)
    large_font,    // the large font's glyph image
    panel_sheet,   // panel_sheet (the open screen's page)
    advisor,       // level_advisor_image
};
enum class ScreenStepKind : std::uint8_t { picture, glyph_table, layout };

struct ScreenLoadStep {
    ScreenStepKind kind;
    char name[16];
    ScreenPicture picture;  // pictures
    std::uint16_t width;    // pictures: the size the header is given (0 = unchanged)
    std::uint16_t height;
    LayoutTable table;      // layouts
};
constexpr int screen_load_steps_max = 17;

// Which pages are open for the local player (each page is loaded only while
// its screen is open).
struct ScreenPagesOpen {
    bool building;
    bool exit_panel;
    bool options;
};

// The steps of the load for display mode 1 (320 x 240) or 2 (640 x 480) and
// graphics set 1..5, in the order they are taken. Returns the step count.
int screen_load_steps(int mode, int graphics_set, ScreenPagesOpen open,
                      std::array<ScreenLoadStep, screen_load_steps_max>& steps);

// Sizes of the pages the load puts into panel_sheet, by display mode 1 or 2;
// the options page is 160 x 64 or 320 x 128, the size its screen draws from.
struct PageSize {
    std::uint16_t width, height;
};
constexpr PageSize screen_building_page[2] = {{160, 416}, {320, 832}};
constexpr PageSize screen_exit_page[2] = {{160, 80}, {320, 160}};
constexpr PageSize screen_options_page[2] = {{160, 64}, {320, 128}};

// Places a box of width x height in the part of the screen the docked panel
// leaves free: mode 0 stores the free area's corner in *x, *y, mode 1 the box
// centred in it, any other mode nothing. Returns 1 when the box fits.
int view_place_box(std::int16_t* x, std::int16_t* y, std::int16_t width, std::int16_t height, std::uint8_t mode);

struct Image;
struct Font;

// The images a screen-size load fills, by ScreenPicture, and the font whose
// glyph image is the large-font picture.
struct ScreenTargets {
    std::array<Image*, 7> pictures;
    Font* large_font;
};
// The pixel block each picture was made with (its 640 x 480 size): no file may
// be larger.
constexpr std::array<std::uint32_t, 7> screen_picture_capacity = {
    32 * 576, 320 * 304, 48 * 2304, 320 * 48, 640 * 160, 640 * 480, 640 * 224,
};

// Takes the steps of a load into the given targets: each picture's header gets
// its size and its file is read into its block, the glyph table is read and
// checked against the font's image, each layout table goes to its reader.
void screen_load_into(int mode, int graphics_set, ScreenPagesOpen open, const ScreenTargets& targets);

// data_load_screen_graphics (declared with the data files) loads the set of a
// display mode for the running level: its interface images, the main font, the
// pages of the local player's open screens, and the layout tables. Without a
// level's images it only records the mode.

// Where the pointer was drawn in each of the two display buffers, and the copy
// taken when they were last erased.
struct PointerRect {
    std::uint16_t left, top, right, bottom;
};
extern std::array<PointerRect, 2> gfx_pointer_rects;
extern std::array<PointerRect, 2> gfx_pointer_rects_saved;

// Keeps the black border round an inset play view clean: the border strips
// while the panel is redrawn in full or the building screen is up, and the
// places the pointer was drawn over. Called only while the horizontal inset is
// above 0.
void gfx_refresh_border();
