/*
 * Loads and frees the pictures, palettes and fonts used between levels, shows the outcome and
 * results screens, and runs the network edition's loop over front_state. A screen hands control on
 * by storing the next state before it returns, and the loop ends when that state is play or quit.
 * The screens share the main font, the gfx_blit parameters and the pal_fade buffers, so one that
 * swaps the font picture puts FRNTFONT back before the level map is shown again. Their own loops
 * have one pattern: read the mouse, advance the fade, redraw, present, and stop on a button.
 */
#include "interface/front.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "interface/control.h"
#include "interface/front_map.h"
#include "interface/msg_text.h"
#include "interface/profile.h"
#include "interface/progress.h"
#include "media/flc.h"
#include "media/music.h"
#include "media/music_play.h"
#include "platform/data.h"
#include "platform/dd.h"
#include "platform/font.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/pal.h"
#include "platform/pool.h"
#include "platform/win.h"
#include "world/level.h"
#include "world/session.h"
#if !POG_EDITION_SOLO
#include "network/cmd_exec.h"
#include "network/net.h"
#include "network/sync.h"
#endif

std::uint8_t front_loaded = 0;
std::uint8_t front_state = 0;

namespace {

constexpr int screen_w = 640, screen_h = 480;

// Reads a data file that must have exactly `size` bytes into buffer; any
// other size is a damaged disc.
void load_exact(const char* name, std::uint8_t* buffer, std::uint32_t size) {
    std::uint32_t got = 0;
    data_load_file_into(name, &got, buffer, size);
    if (got != size)
        win_fatal_exitf("The data file %s.PGL is damaged: it has %u bytes where %u were expected.", name, got, size);
}

// The image belongs to the caller, who gives it back with gfx_image_free. At one byte a pixel the
// file must hold exactly w * h bytes, so a 640 x 480 picture needs 307200.
Image* load_image(std::uint16_t w, std::uint16_t h, const char* name) {
    Image* image = gfx_image_create(w, h, 8, nullptr);
    load_exact(name, image->pixels, static_cast<std::uint32_t>(w) * h);
    return image;
}

}  // namespace

// The main font's glyph image replaced by a picture of the same layout; its
// glyph table is FSIZE640 with 40-pixel lines.
void front_load_main_font(const char* picture) {
    // Image and glyph table are created on first use and refilled afterwards, so a font swap
    // overwrites the previous picture. front_free_resources leaves both in place.
    Font& f = session_font_main;
    if (!f.image) f.image = gfx_image_create(640, 160, 8, nullptr);
    if (!f.glyphs) f.glyphs = pool_alloc_array<GlyphEntry>(font_glyph_count);
    load_exact(picture, f.image->pixels, static_cast<std::uint32_t>(f.image->width) * f.image->height);
    font_load_glyphs("FSIZE640", f.glyphs, f.image->width, f.image->height, 40);
    f.line_height = 40;
}

void front_load_level_order(const char* name) {
    // Read into a local buffer so that front_level_order_read can replace unknown values before
    // they reach the shared table.
    std::uint8_t bytes[front_level_order_size];
    load_exact(name, bytes, sizeof bytes);
    front_level_order_read(bytes);
}

void front_load_map_picture(int world, const char* name) {
    if (world < 0 || world >= front_worlds) return;
    Image*& image = front_map_images[static_cast<std::size_t>(world)];
    // The slot's old strip is released before the pointer is overwritten, which lets a world's
    // pictures be loaded again.
    gfx_image_free(&image);
    image = load_image(144, 3456, name);
}

namespace {

// The message texts the end-of-level screen shows.
const char* front_message(int id) { return msg_text_of(id); }

// A graphics set outside 1 to 5 falls back to set 1, so set 0 still names an existing pattern such
// as LEV1WIN.
int clamp_set(int set) { return set >= 1 && set <= 5 ? set : 1; }

// Fades from black towards `to` by `step` per call while the fade is at most
// 100 per cent.
struct StartFade {
    const std::uint8_t* to;
    int percent = 0;
    int step;
    void frame() {
        static const std::uint8_t black[768] = {};
        // With step 4 the calls blend 0, 4 and so on up to 100, 26 calls in all; percent then
        // stays at 104 and the palette is left alone. The bound also keeps the value within
        // int8_t.
        if (percent > 100) return;
        pal_blend(to, black, static_cast<std::int8_t>(percent));
        percent += step;
    }
};

// A rectangle that is not wholly inside the source is dropped, not trimmed, so a wrong source
// position draws nothing. The destination is not checked here.
void blit(Image* src, int sx, int sy, int w, int h, int dx, int dy, bool masked) {
    if (!src || !gfx_screen || w <= 0 || h <= 0) return;
    if (sx < 0 || sy < 0 || sx + w > src->width || sy + h > src->height) return;
    BlitParams& p = gfx_blit;
    p.source = src;
    p.destination = gfx_screen;
    p.source_stride = src->width;
    p.destination_stride = gfx_screen->width;
    p.source_x = static_cast<std::int16_t>(sx);
    p.source_y = static_cast<std::int16_t>(sy);
    p.destination_x = static_cast<std::int16_t>(dx);
    p.destination_y = static_cast<std::int16_t>(dy);
    p.width = static_cast<std::uint16_t>(w);
    p.height = static_cast<std::uint16_t>(h);
    if (masked)
        gfx_blit_masked();
    else
        gfx_blit_opaque();
}

// Outcome 0: the congratulation animation in the 320 x 240 display mode.
void congratulations() {
    // The old display mode is left before the size variables change, and the new one is entered
    // after they are set.
    dd_leave_display_mode(0);
    dd_display_mode = 1;
    dd_screen_width = 320;
    dd_screen_height = 240;
    dd_enter_display_mode(0);
    music_play_tune("MDWIN.PGL", 0);
    // If the animation cannot be opened it is skipped, but the way back to the 640 x 480 mode
    // below still runs.
    if (flc_open("CONGRATS.PGL", 0)) {
        for (;;) {
            const int more = flc_next_frame(nullptr, pal_current);
            flc_show_frame();
            dd_present();
            win_read_mouse(0);
            // Tested after the frame is shown, so the last frame is also presented.
            if (!more || front_button_down()) break;
        }
        flc_close();
    }
    dd_leave_display_mode(0);
    dd_display_mode = 2;
    // Sets the screen size back to 640 x 480, so it has to run between leaving the small mode and
    // entering the large one.
    front_screen_geometry();
    dd_enter_display_mode(0);
    data_loading_screen_end();
}

// Outcomes 1 (won) and 2 (lost): the level's picture faded in under two lines
// of text until a button is pressed.
void outcome_picture(bool won) {
    char name[16], palette_name[24];
    std::snprintf(name, sizeof name, "LEV%d%s", clamp_set(level_graphics_set), won ? "WIN" : "LOS");
    // The palette's name is the picture's with a P added: set 3 won gives LEV3WIN and LEV3WINP.
    std::snprintf(palette_name, sizeof palette_name, "%sP", name);
    Image* picture = load_image(screen_w, screen_h, name);
    std::array<std::uint8_t, 768> palette{};
    load_exact(palette_name, palette.data(), palette.size());
    music_play_tune(won ? "MDWIN.PGL" : "MDLOSE.PGL", 0);
    const char* first = front_message(won ? 477 : 493);
    const char* second = front_message(won ? 485 : 501);

    // StartFade reads its target through a pointer to pal_fade_to, so the buffer is filled before
    // the first frame.
    std::memcpy(pal_fade_to, palette.data(), sizeof pal_fade_to);
    std::memset(pal_fade_from, 0, sizeof pal_fade_from);
    // A button still held from the level would otherwise end the picture on its first frame.
    front_wait_buttons_up();
    StartFade fade{pal_fade_to, 0, 4};
    for (;;) {
        win_read_mouse(0);
        fade.frame();
        // The whole picture is drawn again each frame because the text is masked and would
        // otherwise lie over what was there before.
        blit(picture, 0, 0, screen_w, screen_h, 0, 0, false);
        front_draw_text(0, 380, first, screen_w);
        front_draw_text(0, 430, second, screen_w);
        dd_present();
        if (front_button_down()) break;
    }
    // A press can end the loop in the middle of the fade, so the complete palette is put back
    // before the fade out.
    if (pal_current) {
        std::memcpy(pal_current, palette.data(), palette.size());
        pal_upload();
    }
    pal_fade_out(10);
    gfx_image_free(&picture);
}

}  // namespace

// ---------------------------------------------------------------- shared pieces

void front_screen_geometry() {
    dd_screen_width = screen_w;
    dd_screen_height = screen_h;
    view_width = screen_w;
    view_height = screen_h;
    // The mask keeps the index within the four control entries. The view origin is then zeroed so
    // that the front end works in screen coordinates, not from where the level was scrolled.
    control_current = &control_table[control_local_player & 3];
    control_current->view_x = 0;
    control_current->view_y = 0;
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = screen_w;
    gfx_blit.clip_bottom = screen_h;
    gfx_blit.destination = gfx_screen;
}

bool front_button_down(bool any_button) {
    // Bit 0 is the left button and bit 1 the right. With any_button false, both held together give
    // 3 and do not count.
    const std::uint16_t b = control_table[control_local_player & 3].buttons & 3;
    return any_button ? b != 0 : b == 1;
}

void front_wait_buttons_up() {
    for (;;) {
        // front_button_down looks at stored bits, so without this read the loop would never see
        // the release.
        win_read_mouse(0);
        if (!front_button_down()) return;
        dd_wait_vblank();
    }
}

void front_clear_twice() {
    gfx_blit.colour = 0;
    gfx_blit.destination = gfx_screen;
    // Two passes, so that with two alternating screen pages neither keeps old pixels.
    for (int i = 0; i < 2; ++i) {
        dd_fill_rect(0, 0, screen_w, screen_h);
        dd_present();
    }
}

int front_text_width(const char* text) {
    if (!text || !session_font_main.glyphs) return 0;
    std::int16_t w = 0, h = 0;
    font_text_size(text, session_font_main, &w, &h, 0);
    return w;
}

void front_draw_text(int x, int y, const char* text, int w) {
    const Font& f = session_font_main;
    if (!text || !*text || !f.image || !f.glyphs) return;
    // Half the spare width goes to the left: a text 30 wide in a width of 88 moves 29 to the
    // right. A text wider than w gets a negative shift and sticks out on both sides.
    if (w > 0) x += (w - front_text_width(text)) / 2;
    // Resets the clip rectangle and destination on each call, so text does not depend on what the
    // last drawing left in gfx_blit.
    front_screen_geometry();
    font_draw_text(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), text, f.image, f.glyphs,
                   f.line_height, 0, gfx_blit_masked);
}

// ---------------------------------------------------------------- the machine

void front_load_files(const char* level_order, const char* const map_pictures[5]) {
    front_loaded = 1;
    data_loading_screen_begin();
    front_screen_geometry();

    front_page_image = load_image(640, 1208, "FRNTPAGE");
    front_sprite_image = load_image(128, 1536, "FRNTPOGG");
    front_load_main_font("FRNTFONT");
    // Must be loaded before the loop below, which copies its first 480 bytes, 160 colours of three
    // bytes, into each world's palette.
    load_exact("FENDP", front_palette, sizeof front_palette);
    for (int w = 0; w < front_worlds; ++w) {
        // Files are named by graphics set but stored by world: world 2 has set 5, so LV5GLOBS goes
        // into slot 2.
        const int set = front_world_sets[w];
        char name[16];
        front_load_map_picture(w, map_pictures[w]);
        std::snprintf(name, sizeof name, "LV%dGLOBS", set);
        front_globe_images[static_cast<std::size_t>(w)] = load_image(96, 3456, name);
        std::snprintf(name, sizeof name, "LV%dFENDP", set);
        load_exact(name, front_world_palettes[w], sizeof front_world_palettes[w]);
        // Colours 0..159 are the front end's own on every world.
        std::memcpy(front_world_palettes[w], front_palette, 480);
    }
    front_load_level_order(level_order);

    profile_load_players();

    front_pointer_x = 320;
    front_pointer_y = 240;
    // The front end reads the mouse whatever state the level left the input in.
    game_input_enabled = 1;
    data_loading_screen_end();
    win_set_menu_item(106, 2);
    win_set_menu_item(103, 2);
    host_log("front: loaded");
}

void front_free_resources() {
    front_loaded = 0;
    gfx_image_free(&front_page_image);
    gfx_image_free(&front_sprite_image);
    for (int w = 0; w < front_worlds; ++w) {
        gfx_image_free(&front_map_images[static_cast<std::size_t>(w)]);
        gfx_image_free(&front_globe_images[static_cast<std::size_t>(w)]);
        std::memset(front_world_palettes[w], 0, sizeof front_world_palettes[w]);
    }
    std::memset(front_palette, 0, sizeof front_palette);
    // The rows in memory go back to their defaults here, so the players file has to be read again
    // before they are used.
    for (int s = 0; s < profile_slots; ++s) profile_table[static_cast<std::size_t>(s)] = profile_default_row(s);
}

// The level for test runs: POGGLETS_LEVEL (0..199) is taken as a level
// request, so the player selection and the level map close at once with it.
void front_setting_level_request() {
    const char* v = host_setting("LEVEL");
    if (!v || !*v) return;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // The whole string must be a number in range: "12" is taken, while "12x", "-1" and "200" are
    // logged and leave the request as it was.
    if (end && *end == '\0' && n >= 0 && n < progress_levels)
        session_level_request = static_cast<std::int16_t>(n);
    else
        host_log("front: setting LEVEL=\"%s\" is not a level number", v);
}

#if !POG_EDITION_SOLO

// The network edition's forms of the machine; the single-player edition's
// are in solo/front.cpp.

void front_load() {
    // pictures points into names, so both arrays must live until front_load_files returns.
    char names[front_worlds][16];
    const char* pictures[front_worlds];
    for (int w = 0; w < front_worlds; ++w) {
        std::snprintf(names[w], sizeof names[w], "LV%dNETMP", front_world_sets[w]);
        pictures[w] = names[w];
    }
    front_load_files("WNETCONV", pictures);
}

void front_free() { front_free_resources(); }

void front_run(std::uint8_t start) {
    // Stored before the early return, so front_state takes the start value even when no screen
    // runs.
    front_state = start;
    if (start == 0 || start == front_state_play || start > front_state_quit) return;
    front_load();
    for (;;) {
        switch (front_state) {
        case front_state_start: front_state = front_state_choose; break;
        case front_state_choose:
            if (net_is_host) {
                // The request is made just before the level map and cleared after it, so it does
                // not carry over to the next choice.
                front_setting_level_request();
                front_level_select();
                session_level_request = -1;
            } else {
                // The level comes from the host in the synchronisation.
                progress_load_net();
                front_state = front_state_play;
            }
            break;
        case front_state_end_picture: front_end_of_level(); break;
        case front_state_results: front_results(); break;
        case front_state_play:
            // The front end's pictures are released before synchronisation starts, and front_run
            // returns once that call is done.
            front_free();
            host_log("front: level %u chosen", static_cast<unsigned>(level_number));
            net_start_sync();
            return;
        case front_state_quit:
            front_free();
            host_log("front: quit");
            win_fatal_quit(0);
        default: return;
        }
    }
}

#endif

// ---------------------------------------------------------------- screens

void front_end_picture() {
    host_log("front: end-of-level picture, outcome %u", static_cast<unsigned>(front_level_outcome));
    // Replaces the shared glyph picture and does not restore it; front_end_of_level loads FRNTFONT
    // again afterwards.
    front_load_main_font("WINLOSFT");
    // An outcome other than 0 or 1 shows the lost picture.
    if (front_level_outcome == 0)
        congratulations();
    else
        outcome_picture(front_level_outcome == 1);
    music_stop();
}

#if !POG_EDITION_SOLO

void front_end_of_level() {
    front_end_picture();
    // The machines synchronise after the picture is dismissed and before the state returns to the
    // level choice.
    net_start_sync();
    front_load_main_font("FRNTFONT");
    front_state = front_state_choose;
}

#endif

void front_results() {
#if POG_EDITION_SOLO
    // This edition has no results table.
    front_state = front_state_end_picture;
#else
    // The sheet is 544 rows high: 480 rows of background, then 64 rows holding the portraits and
    // column headings.
    Image* back = load_image(640, 544, "BACKEND");
    std::array<std::uint8_t, 768> palette{};
    load_exact("BACKENDP", palette.data(), palette.size());
    front_load_main_font("BACKFONT");
    front_screen_geometry();
    front_clear_twice();
    front_wait_buttons_up();

    std::memcpy(pal_fade_to, palette.data(), sizeof pal_fade_to);
    std::memset(pal_fade_from, 0, sizeof pal_fade_from);
    StartFade fade{pal_fade_to, 0, 4};
    // Four rows are the most that fit: the last portrait starts at 176 + 72 * 3 = 392 and ends at
    // 456.
    const int players = net_player_count < 4 ? net_player_count : 4;
    host_log("front: results of %d players", players);
    for (;;) {
        win_read_mouse(0);
        fade.frame();
        blit(back, 0, 0, screen_w, screen_h, 0, 0, false);
        for (int r = 0; r < players; ++r) {
            const bool survived = session_player_results[static_cast<std::size_t>(r)] == 1;
            // Portraits of lost players start at x 0 in the strip and those of survivors at x 256.
            // Player 2 is taken from 384 if he survived and from 128 if not.
            blit(back, survived ? 256 + 64 * r : 64 * r, 480, 64, 64, 32, 176 + 72 * r, false);
            for (int c = 0; c < players; ++c) {
                // The headings belong to the columns, so they are drawn during the first row
                // alone. Column 2 comes from row 512 of the sheet and goes to x 392.
                if (r == 0) blit(back, 512, 480 + 16 * c, 88, 16, 136 + 128 * c, 136, false);
                char cell[8];
                std::snprintf(cell, sizeof cell, "%d",
                              cmd_results_table[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
                // Uses the same x and width as the heading, which centres the number under it; row
                // 1 is written at y 264.
                front_draw_text(136 + 128 * c, 184 + 72 * r + 8, cell, 88);
            }
        }
        dd_present();
        if (front_button_down()) break;
    }
    pal_fade_out(10);
    gfx_image_free(&back);
    front_load_main_font("FRNTFONT");
    // A request of 1 skips the outcome picture and goes straight to the level choice.
    front_state = session_frontend_request == 1 ? front_state_choose : front_state_end_picture;
#endif
}
