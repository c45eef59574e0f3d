/*
 * Finds the game's data folders, reads and writes whole files by checked names, and animates a
 * loading screen while reads run. data_locate must come first, since paths are built on the
 * folders it fills in. Reads go in chunks, and the progress callback after a chunk waits for the
 * display and moves the animation on, but only between the loading screen's begin and end. Drawing
 * goes through the shared parameters in gfx_blit, so the helpers that change its colour put it
 * back.
 */
#include "platform/data.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host_box.h"
#include "host/host.h"
#include "host/host_file.h"
#include "platform/dd.h"
#include "platform/file.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/pal.h"
#include "platform/rng.h"
#include "platform/pool.h"
#include "platform/win.h"

char data_main_folder[data_folder_capacity];
char data_level_folder[data_folder_capacity];
char data_save_folder[data_folder_capacity];
char data_path[data_folder_capacity];
DataLoadingScreen data_loading;
std::uint8_t* data_briefing_text = nullptr;
std::uint32_t data_briefing_size = 0;

namespace {

// Bytes read between two calls of data_loading_progress, so this also sets the pace of the loading
// animation.
constexpr std::uint32_t data_chunk = 8192;
// The longest folder suffix ("\PGLS\") and the longest file name with ".PGL".
constexpr std::size_t data_suffix_room = 6 + data_name_max + 4;

// Copies a text into a folder-sized buffer; a text that does not fit is fatal
// (the data root was checked to leave room for every name).
void copy_text(char* dest, const std::string& src) {
    // A text of exactly the capacity is refused too, because the terminator needs the last byte:
    // 258 characters is the longest that fits.
    if (src.size() >= static_cast<std::size_t>(data_folder_capacity))
        win_fatal_exitf("Path too long: %.200s...", src.c_str());
    std::memcpy(dest, src.c_str(), src.size() + 1);
}

}  // namespace

void data_locate() {
    std::memset(data_main_folder, 0, sizeof data_main_folder);
    std::FILE* f = file_open("pogglets.pgl", "rb");
    // One byte longer than the most that is read, so root[got] stays inside the array even after a
    // full read.
    char root[data_folder_capacity + 1] = {};
    const std::size_t got = std::fread(root, 1, data_folder_capacity, f);
    file_close(&f);
    root[got] = '\0';
    // The root is bare text: it ends at a terminator if there is one, and a
    // line end left by an editor is not part of it.
    std::size_t len = std::strlen(root);
    while (len > 0 && (root[len - 1] == '\r' || root[len - 1] == '\n')) root[--len] = '\0';
    // A full read may have cut the text short, so it is refused whatever its length. Otherwise the
    // suffix room is 6 + 11 + 4 = 21, which leaves 258 - 21 = 237 characters for the root.
    if (got == static_cast<std::size_t>(data_folder_capacity) || len + data_suffix_room > data_folder_capacity - 1)
        win_fatal_exitf("The data path in pogglets.pgl is too long (%zu characters; at most %zu fit).", len,
                        static_cast<std::size_t>(data_folder_capacity - 1) - data_suffix_room);

    copy_text(data_main_folder, std::string(root) + "\\PGLS\\");
    copy_text(data_level_folder, std::string(root) + "\\LVL\\");
    copy_text(data_save_folder, ".\\");
    host_log("data: main folder %s, level folder %s", data_main_folder, data_level_folder);

    char marker[data_folder_capacity + 16];
    std::snprintf(marker, sizeof marker, "%sinvdet.pgl", data_main_folder);
    while (!host_file_exists(marker)) {
        const int answer = host_message_box(
            "The Pogglets data disc was not found.\n\nPut the disc in its drive and choose Retry, or choose "
            "Cancel to quit.",
            "ERROR", host_box_retry_cancel | host_box_icon_exclamation);
        if (answer == host_answer_cancel) host_exit(1);
    }
}

bool data_name_valid(const char* name) {
    if (!name) return false;
    const std::size_t n = std::strlen(name);
    if (n == 0 || n > static_cast<std::size_t>(data_name_max)) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The test for 128 and above is needed because isalnum may accept such bytes in some
        // locales. Separators, dots and colons fail, so a name cannot lead out of its folder.
        if (!(std::isalnum(c) || c == '_') || c >= 128) return false;
    }
    return true;
}

// Only the opening letters count, all in lower or all in upper case. "LEV1WIBL" does not begin
// with "LEVEL", so it is read from the main folder.
const char* data_folder_for(const char* name) {
    if (std::strncmp(name, "level", 5) == 0 || std::strncmp(name, "LEVEL", 5) == 0 ||
        std::strncmp(name, "lsd", 3) == 0 || std::strncmp(name, "LSD", 3) == 0 ||
        std::strncmp(name, "map", 3) == 0 || std::strncmp(name, "MAP", 3) == 0)
        return data_level_folder;
    return data_main_folder;
}

// The result points at the shared data_path, so the next call overwrites it; callers that need the
// path longer copy it.
const char* data_build_path(const char* folder, const char* name) {
    if (!data_name_valid(name)) {
        char shown[24];
        std::snprintf(shown, sizeof shown, "%s", name ? name : "(none)");
        win_fatal_exitf("Bad data file name: \"%s\"", shown);
    }
    copy_text(data_path, std::string(folder) + name + ".PGL");
    return data_path;
}

bool data_file_exists(const char* name) {
    // Tested here first because data_build_path ends the program on a bad name, while this
    // question should just answer false.
    if (!data_name_valid(name)) return false;
    return host_file_exists(data_build_path(data_folder_for(name), name));
}

// The caller owns the returned block and gives it back with pool_free. For a 1000-byte file, bytes
// = 4096 gives a 4096-byte block with 1000 bytes read, and bytes = 300 reads only the first 300.
std::uint8_t* data_load_file(const char* name, std::uint32_t* size, std::uint32_t bytes) {
    const char* path = data_build_path(data_folder_for(name), name);
    const std::int64_t file_size = host_file_size(path);
    if (file_size < 0) win_fatal_exitf("Could not find data file: %s", path);
    if (file_size > 0x7FFFFFFF) win_fatal_exitf("Data file is too large: %s", path);
    const std::uint32_t n = bytes ? bytes : static_cast<std::uint32_t>(file_size);
    std::uint8_t* block = pool_alloc(1, n);
    char opened[data_folder_capacity];
    copy_text(opened, path);
    std::FILE* f = file_open(opened, "rb");
    const std::uint32_t want = n < file_size ? n : static_cast<std::uint32_t>(file_size);
    const std::uint32_t got = file_read_chunked(block, 1, want, f, data_chunk, data_loading_progress);
    if (size) *size = got;
    file_close(&f);
    return block;
}

void data_load_file_into(const char* name, std::uint32_t* size, void* buffer, std::uint32_t capacity) {
    const char* path = data_build_path(data_folder_for(name), name);
    const std::int64_t file_size = host_file_size(path);
    if (file_size < 0) win_fatal_exitf("Could not find data file: %s", path);
    // Refused before anything is read, so the buffer is never overrun or filled with part of a
    // file.
    if (file_size > capacity)
        win_fatal_exitf("Data file %s is larger than its buffer (%lld > %u bytes)", path,
                        static_cast<long long>(file_size), capacity);
    char opened[data_folder_capacity];
    copy_text(opened, path);
    std::FILE* f = file_open(opened, "rb");
    const std::uint32_t got = file_read_chunked(static_cast<std::uint8_t*>(buffer), 1,
                                                static_cast<std::uint32_t>(file_size), f, data_chunk,
                                                data_loading_progress);
    if (size) *size = got;
    file_close(&f);
}

std::uint32_t data_write_file(const char* name, const void* data, std::uint32_t size) {
    char path[data_folder_capacity];
    copy_text(path, data_build_path(data_save_folder, name));
    std::FILE* f = file_open(path, "wb");
    // A size of 0 skips the write, leaving an empty file, and data is then not looked at.
    if (size && std::fwrite(data, 1, size, f) != size) {
        std::fclose(f);
        win_fatal_exitf("Could not write file: %s", path);
    }
    file_close(&f);
    return size;
}

void data_load_briefing_text() {
    // The earlier block goes first; otherwise loading again would lose the only pointer to it.
    pool_free(&data_briefing_text);
    data_briefing_text = data_load_file("LEV1WIBL", &data_briefing_size, 0);
}

Image* data_loading_image = nullptr;
std::uint8_t* data_loading_palette = nullptr;

namespace {

// One piece of the loading picture, masked, at a screen position. Pieces lie
// on the 640 x 480 screen; on a smaller one the blitter draws nothing.
void loading_piece(int sx, int sy, int w, int h, int dx, int dy) {
    if (!data_loading_image || !gfx_screen) return;
    BlitParams& b = gfx_blit;
    b.source = data_loading_image;
    b.destination = gfx_screen;
    b.source_stride = data_loading_image->width;
    // The screen Image's width holds the locked buffer's row pitch, which is why it serves as the
    // stride.
    b.destination_stride = gfx_screen->width;
    b.source_x = static_cast<std::int16_t>(sx);
    b.source_y = static_cast<std::int16_t>(sy);
    b.destination_x = static_cast<std::int16_t>(dx);
    b.destination_y = static_cast<std::int16_t>(dy);
    b.width = static_cast<std::uint16_t>(w);
    b.height = static_cast<std::uint16_t>(h);
    gfx_blit_masked();
}

void loading_picture() {
    loading_piece(0, 0, data_loading_picture_size, data_loading_picture_size, data_loading_picture_x,
                  data_loading_picture_y);
}

// Fills the whole screen Image with colour 0 through the blitter.
void loading_clear() {
    if (!gfx_screen) return;
    BlitParams& b = gfx_blit;
    const std::uint8_t colour = b.colour;
    b.destination = gfx_screen;
    b.destination_stride = gfx_screen->width;
    b.destination_x = 0;
    b.destination_y = 0;
    // The width may be a pitch wider than the visible row, so it is capped at 640.
    b.width = std::min<std::uint16_t>(640, gfx_screen->width);
    b.height = std::min<std::uint16_t>(480, gfx_screen->height);
    b.colour = 0;
    gfx_fill_rect();
    b.colour = colour;
}

// dd_fill_rect takes its colour from gfx_blit, so the colour is lent for the call and then put
// back for later drawing.
void loading_fill_back_buffer(std::uint8_t colour) {
    const std::uint8_t saved = gfx_blit.colour;
    gfx_blit.colour = colour;
    dd_fill_rect(0, 0, 640, 480);
    gfx_blit.colour = saved;
}

void loading_reset_animation() {
    // A trigger of -1 makes the next chunk draw a new random delay.
    data_loading.frame = 0;
    data_loading.trigger = -1;
    data_loading.chunk_counter = 0;
    data_loading.animating = 0;
}

}  // namespace

void gfx_blit_icon64() {
    loading_piece(0, data_loading_icon_src_y, data_loading_icon_size, data_loading_icon_size, data_loading_icon_x,
                  data_loading_icon_y);
}

void gfx_clear_and_set_palette() {
    // The buffers are cleared before the palette changes, so the old picture is not shown in the
    // new colours.
    dd_present();
    gfx_clear_both_buffers();
    if (pal_current && data_loading_palette) std::memcpy(pal_current, data_loading_palette, 768);
    pal_upload();
}

void data_loading_screen_begin() {
    loading_reset_animation();
    gfx_blit.clip_left = 0;
    gfx_blit.clip_top = 0;
    gfx_blit.clip_right = 640;
    gfx_blit.clip_bottom = 480;
    gfx_blit.destination = gfx_screen;
    // Each drawing step here is done twice with a present after it, because with flipping the
    // second pass lands on the other buffer.
    for (int i = 0; i < 2; ++i) {
        dd_fill_rect(0, 0, 640, 480);  // in the current blit colour
        dd_present();
    }
    if (gfx_screen) {
        dd_present();
        for (int i = 0; i < 2; ++i) {
            loading_clear();
            dd_present();
        }
        if (pal_current && data_loading_palette) std::memcpy(pal_current, data_loading_palette, 768);
        pal_upload();
        for (int i = 0; i < 2; ++i) {
            loading_picture();
            gfx_blit_icon64();
            dd_present();
        }
    }
    // Set last, so the progress callback draws nothing until the picture and palette are in place.
    data_loading.active = 1;
}

void data_loading_screen_end() {
    if (gfx_screen) {
        for (int i = 0; i < 2; ++i) {
            loading_clear();
            dd_present();
        }
    }
    data_loading.active = 0;
}

void data_loading_progress() {
    // Nothing is drawn, and nothing waits, unless the loading screen is shown.
    if (!data_loading.active) return;
    // This also pumps window messages, so the window keeps responding during a long load.
    dd_wait_vblank();
    // Gives 64 to 127 chunks before the animation starts; 64 chunks of 8192 bytes are 512 KiB.
    if (data_loading.trigger == -1) data_loading.trigger = static_cast<std::int16_t>(64 + (rng_next(&game_fx_seed) & 63));
    ++data_loading.chunk_counter;
    if (data_loading.chunk_counter == data_loading.trigger) {
        data_loading.animating = 1;
        data_loading.frame = 1;
    }
    if (!data_loading.animating) return;
    loading_fill_back_buffer(0);
    loading_picture();
    // A frame lasts four chunks, except that the first may be shorter. With a trigger of 70, frame
    // 1 shows from chunk 70, frame 2 from 72 and frame 11 from 108; chunk 112 reaches 12, which
    // resets everything and leaves the still picture.
    if (data_loading.chunk_counter % 4 == 0) ++data_loading.frame;
    if (data_loading.frame >= 12) {
        loading_reset_animation();
    } else {
        const auto& f = data_loading_frames[data_loading.frame];
        loading_piece(f[0], f[1], data_loading_frame_w, data_loading_frame_h, data_loading_frame_x,
                      data_loading_frame_y);
    }
    gfx_blit_icon64();
    dd_present();
}

