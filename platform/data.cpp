#include "platform/data.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host_box.h"
#include "host/host.h"
#include "host/host_file.h"
#include "platform/file.h"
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

constexpr std::uint32_t data_chunk = 8192;
// The longest folder suffix ("\PGLS\") and the longest file name with ".PGL".
constexpr std::size_t data_suffix_room = 6 + data_name_max + 4;

// Copies a text into a folder-sized buffer; a text that does not fit is fatal
// (the data root was checked to leave room for every name).
void copy_text(char* dest, const std::string& src) {
    if (src.size() >= static_cast<std::size_t>(data_folder_capacity))
        win_fatal_exitf("Path too long: %.200s...", src.c_str());
    std::memcpy(dest, src.c_str(), src.size() + 1);
}

}  // namespace

void data_locate() {
    std::memset(data_main_folder, 0, sizeof data_main_folder);
    std::FILE* f = file_open("pogglets.pgl", "rb");
    char root[data_folder_capacity + 1] = {};
    const std::size_t got = std::fread(root, 1, data_folder_capacity, f);
    file_close(&f);
    root[got] = '\0';
    // The root is bare text: it ends at a terminator if there is one, and a
    // line end left by an editor is not part of it.
    std::size_t len = std::strlen(root);
    while (len > 0 && (root[len - 1] == '\r' || root[len - 1] == '\n')) root[--len] = '\0';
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
        if (!(std::isalnum(c) || c == '_') || c >= 128) return false;
    }
    return true;
}

const char* data_folder_for(const char* name) {
    if (std::strncmp(name, "level", 5) == 0 || std::strncmp(name, "LEVEL", 5) == 0 ||
        std::strncmp(name, "lsd", 3) == 0 || std::strncmp(name, "LSD", 3) == 0 ||
        std::strncmp(name, "map", 3) == 0 || std::strncmp(name, "MAP", 3) == 0)
        return data_level_folder;
    return data_main_folder;
}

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
    if (!data_name_valid(name)) return false;
    return host_file_exists(data_build_path(data_folder_for(name), name));
}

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
    if (size && std::fwrite(data, 1, size, f) != size) {
        std::fclose(f);
        win_fatal_exitf("Could not write file: %s", path);
    }
    file_close(&f);
    return size;
}

void data_load_briefing_text() {
    pool_free(&data_briefing_text);
    data_briefing_text = data_load_file("LEV1WIBL", &data_briefing_size, 0);
}

void data_loading_progress() {
    // Nothing is drawn, and nothing waits, unless the loading screen is shown.
    if (!data_loading.active) return;
}

std::uint8_t data_screen_graphics_mode = 2;

void data_load_screen_graphics(int mode) { data_screen_graphics_mode = mode == 1 ? 1 : 2; }
