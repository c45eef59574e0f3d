// Draws a test picture with every blitter and presents it: a palette grid, a
// tile field, sprites drawn by each blitter and their doubled forms, shadows
// and rectangles. Headless, the frame is written to POGGLETS_CAPTURE; with the
// sdl backend it shows in the window for POGGLETS_DEMO_SECONDS (default 3).
// POGGLETS_DEMO_MODE=1 draws it in the 320 x 240 display mode instead.
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/host_window.h"
#include "interface/control.h"
#include "platform/dd.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "platform/win.h"
#include "world/level.h"

namespace {

// Sets up a window, a palette and an 8-bit screen image, draws one still picture and tears the
// set-up down. The blitters take no arguments: blit_at and rect_at fill the shared gfx_blit record
// and then call one, tile drawing goes by the view, map and clip globals, and the shadows use
// gfx_tile_blit. That state stays set between calls, so main puts view and clip back after the
// tile field. The pool comes first and goes last, since the palette is allocated from it.
std::intptr_t demo_proc(HostWindow* w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
    return host_window_default_proc(w, m, wp, lp);
}

// The game palette: a colour cube over 10..245 with its shaded upper half.
void make_palette(std::uint8_t* p) {
    // Both 37 and 91 are odd, so red and green take 256 different values; entry 10 becomes (114,
    // 142, 245).
    for (int i = 0; i < 256; ++i) {
        p[3 * i] = static_cast<std::uint8_t>((i * 37) & 0xFF);
        p[3 * i + 1] = static_cast<std::uint8_t>((i * 91) & 0xFF);
        p[3 * i + 2] = static_cast<std::uint8_t>(255 - i);
    }
    // Team colours 1..11 and their shifts: bright distinct hues.
    const std::uint8_t team[12][3] = {{0, 0, 0},     {255, 0, 0},   {160, 0, 0},  {0, 200, 0},
                                      {0, 110, 0},   {0, 80, 255},  {0, 40, 150}, {255, 220, 0},
                                      {150, 120, 0}, {255, 0, 255}, {120, 0, 120}, {0, 255, 255}};
    // Starts at 1, so entry 0 keeps (0, 0, 255). The shading comes after, so that it works on the
    // final team colours.
    for (int i = 1; i < 12; ++i) std::memcpy(p + 3 * i, team[i], 3);
    pal_make_shade_half(p);
}

// Positions are world coordinates; gfx_clip_blit runs on the filled record first, and the blitter
// is skipped when it returns false.
void blit_at(void (*blit)(), Image* src, int x, int y, std::uint8_t colour) {
    gfx_blit.source = src;
    gfx_blit.source_stride = src->width;
    gfx_blit.destination = gfx_screen;
    gfx_blit.destination_stride = gfx_screen->width;
    gfx_blit.source_x = 0;
    gfx_blit.source_y = 0;
    gfx_blit.world_x = static_cast<std::int16_t>(x);
    gfx_blit.world_y = static_cast<std::int16_t>(y);
    gfx_blit.width = src->width;
    gfx_blit.height = src->height;
    gfx_blit.colour = colour;
    if (gfx_clip_blit()) blit();
}

// Unlike blit_at, sets the destination position itself and does not call gfx_clip_blit; the source
// fields keep what the last blit left.
void rect_at(void (*blit)(), int x, int y, int w, int h, std::uint8_t colour) {
    gfx_blit.destination = gfx_screen;
    gfx_blit.destination_stride = gfx_screen->width;
    gfx_blit.destination_x = static_cast<std::int16_t>(x);
    gfx_blit.destination_y = static_cast<std::int16_t>(y);
    gfx_blit.width = static_cast<std::uint16_t>(w);
    gfx_blit.height = static_cast<std::uint16_t>(h);
    gfx_blit.colour = colour;
    blit();
}

}  // namespace

int main() {
    pool_init(1 << 22, 256);
    win_main_window = host_window_create("Pogglets display test", demo_proc, 0, 0, 640, 480);
    host_window_show(win_main_window, HostShow::normal);
    pal_save_system_palette();
    pal_current = pool_alloc(768, 1);
    make_palette(pal_current);
    dd_object_create();
    gfx_screen = gfx_image_create(640, 480, 8, nullptr);
    gfx_screen_own_pixels = gfx_screen->pixels;
    gfx_blit.destination = gfx_screen;
    dd_display_mode = 2;
    dd_enter_display_mode(0);
    if (const char* m = host_setting("DEMO_MODE"); m && std::strcmp(m, "1") == 0) dd_toggle_resolution();
    const int screen_w = dd_screen_width, screen_h = dd_screen_height;
    control_current = &control_table[0];
    control_table[0].view_x = 0;
    control_table[0].view_y = 0;

    // Palette grid: 16 x 16 cells of 12 x 12 pixels at (8, 8).
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = static_cast<std::int16_t>(screen_w);
    gfx_blit.clip_bottom = static_cast<std::int16_t>(screen_h);
    // Filling 11 of 12 pixels leaves a gap between cells; colour 37 is column 5, row 2, at (68,
    // 32).
    for (int c = 0; c < 256; ++c) rect_at(gfx_fill_rect, 8 + (c % 16) * 12, 8 + (c / 16) * 12, 11, 11, static_cast<std::uint8_t>(c));

    // Tile field: an 8-tile sheet of stripes, a 12 x 8 map drawn at (208, 8)
    // through the view origin.
    Image* sheet = gfx_image_create(16, 16 * 8, 8, nullptr);
    for (int t = 0; t < 8; ++t)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                sheet->pixels[(t * 16 + y) * 16 + x] =
                    static_cast<std::uint8_t>((x == 0 || y == 0) ? 250 : 20 + t * 20 + ((x / 4 + y / 4) & 1) * 8);
    // Holds 21 zeroed rows past the map's eight, and rows has offsets for all 29, so a lookup
    // below the map finds tile 0 and stays inside the array.
    std::uint16_t cells[12 * (8 + 21)] = {};
    std::int32_t rows[8 + 21];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) cells[y * 12 + x] = static_cast<std::uint16_t>((x + y) % 8);
    for (int y = 0; y < 29; ++y) rows[y] = y * 12;
    level_tile_sheet = sheet;
    map_cells = cells;
    map_row_offsets = rows;
    map_width = 12;
    map_height = 8;
    map_width_px = 192;
    map_height_px = 128;
    // The negative origin moves the map right: map pixel 0 lands at 0 - (-208) = 208. The clip box
    // is the map's own 192 x 128 pixels there.
    control_table[0].view_x = -208;
    control_table[0].view_y = -8;
    gfx_blit.clip_left = 208;
    gfx_blit.clip_top = 8;
    gfx_blit.clip_right = 208 + 192;
    gfx_blit.clip_bottom = 8 + 128;
    gfx_draw_tile_cells(0, 0);
    control_table[0].view_x = 0;
    control_table[0].view_y = 0;
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = static_cast<std::int16_t>(screen_w);
    gfx_blit.clip_bottom = static_cast<std::int16_t>(screen_h);

    // A 16 x 16 sprite: a ring of team colours 1..11 around a 12..127 body on
    // a transparent background.
    Image* sprite = gfx_image_create(16, 16, 8, nullptr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Doubled coordinates put the centre between pixels 7 and 8 without fractions. Pixel
            // (7, 7) has r2 = 2 and gets 60, (2, 7) has 122 and gets ring colour 3, and the corner
            // (0, 0) has 450 and stays transparent.
            const int dx = 2 * x - 15, dy = 2 * y - 15, r2 = dx * dx + dy * dy;
            std::uint8_t v = 0;
            if (r2 < 90) v = 60;
            else if (r2 < 200) v = static_cast<std::uint8_t>(1 + (x + y) % 2 * 2);
            sprite->pixels[y * 16 + x] = v;
        }

    // Row of one-to-one blitters at y 216, and their doubled forms at y 250.
    struct Entry {
        void (*blit)();
        std::uint8_t colour;
    };
    const Entry singles[] = {{gfx_blit_masked, 0}, {gfx_blit_opaque, 0}, {gfx_fill_masked, 249},
                             {gfx_or_masked, 0x80}, {gfx_blit_team, 0},  {gfx_blit_team, 1},
                             {gfx_blit_team, 2},   {gfx_blit_team, 3}};
    for (int i = 0; i < 8; ++i) blit_at(singles[i].blit, sprite, 8 + i * 24, 216, singles[i].colour);
    const Entry doubles[] = {{gfx_blit_masked_2x, 0}, {gfx_blit_opaque_2x, 0}, {gfx_or_masked_2x, 0x80},
                             {gfx_blit_team_2x, 2}};
    // The doubled blitters scale the position too, so it is passed halved: y 125 shows at 250, and
    // x 28 at 56.
    for (int i = 0; i < 4; ++i) blit_at(doubles[i].blit, sprite, 4 + i * 24, 125, doubles[i].colour);

    // Rectangles: fill, OR (odd start rounds down), AND.
    rect_at(gfx_fill_rect, 200, 296, 222, 48, 93);
    rect_at(gfx_fill_rect, 208, 300, 60, 40, 40);
    // This and the next one work on the panel drawn before them in 93 (0x5D): OR with 0x80 gives
    // 221, AND with 0x0F gives 13.
    rect_at(gfx_or_rect, 281, 300, 60, 40, 0x80);
    rect_at(gfx_and_rect, 354, 300, 60, 40, 0x0F);

    // Small team blit into an Image of its own, then shown opaque.
    Image* overview = gfx_image_create(64, 32, 8, nullptr);
    std::memset(overview->pixels, 250, 64 * 32);
    Image* marker = gfx_image_create(8, 8, 8, nullptr);
    for (int i = 0; i < 64; ++i) marker->pixels[i] = static_cast<std::uint8_t>((i % 8 + i / 8) % 8);
    for (int team = 0; team < 4; ++team) {
        gfx_blit.destination = overview;
        gfx_blit.source = marker;
        gfx_blit.source_stride = 0;
        // Works out as row 12 of the 64-wide image plus column 4 + team * 15: 802 for team 2. The
        // last marker covers columns 49 to 56, so it fits.
        gfx_blit.destination_stride = static_cast<std::uint32_t>(12 * 64 + 4 + team * 15);
        gfx_blit.width = 8;
        gfx_blit.height = 8;
        gfx_blit.colour = static_cast<std::uint8_t>(137 + 2 * team);
        gfx_blit_team_small();
    }
    blit_at(gfx_blit_opaque, overview, 430, 300, 0);

    // Shadows under the sprite, plain and doubled.
    for (int doubled = 0; doubled < 2; ++doubled) {
        gfx_blit.destination = gfx_screen;
        dd_lock_surface();
        // Pitch and pixels are read while the surface is locked. The skip is 0 because the sprite
        // is exactly as wide as the 16 pixels drawn.
        gfx_tile_blit.pitch = gfx_screen->width;
        gfx_tile_blit.clip_right = static_cast<std::int16_t>(screen_w);
        gfx_tile_blit.clip_bottom = static_cast<std::int16_t>(screen_h);
        gfx_tile_blit.dest = gfx_screen->pixels;
        gfx_tile_blit.source = sprite->pixels;
        gfx_tile_blit.source_skip = 0;
        gfx_tile_blit.width = 16;
        gfx_tile_blit.height = 16;
        gfx_tile_blit.destination_x = static_cast<std::int16_t>(doubled ? 260 : 510);
        gfx_tile_blit.destination_y = static_cast<std::int16_t>(doubled ? 180 : 216);
        dd_unlock_surface();
        if (doubled) gfx_shadow_masked_2x();
        else gfx_shadow_masked();
    }

    pal_upload();
    dd_present();

    if (!host_headless()) {
        const char* s = host_setting("DEMO_SECONDS");
        // Counts 60 blanks to the second, so the default 3 makes 180 waits; text that does not
        // start with a number gives 0 and no wait.
        const int frames = (s ? std::atoi(s) : 3) * 60;
        for (int i = 0; i < frames; ++i) dd_wait_vblank();
    }
    gfx_image_free(&marker);
    gfx_image_free(&overview);
    gfx_image_free(&sprite);
    // Cleared first so that the global does not point at a freed image.
    level_tile_sheet = nullptr;
    gfx_image_free(&sheet);
    dd_object_release();
    host_window_destroy(win_main_window);
    win_main_window = nullptr;
    pool_destroy();
    return 0;
}
