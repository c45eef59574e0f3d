/*
 * Writes and reads whole files of the save folder, by way of a path built from a bare name. A
 * write goes to a temporary file that replaces the real one once closed; a read hands back raw
 * bytes and leaves checking them to the caller.
 */
#include "interface/save_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "host/host_file.h"
#include "platform/data.h"
#include "platform/file.h"
#include "platform/win.h"

void (*save_file_before_rename)() = nullptr;

void save_file_replace(const char* name, std::span<const std::uint8_t> bytes) {
    char path[data_folder_capacity];
    std::snprintf(path, sizeof path, "%s", data_build_path(data_save_folder, name));
    // Four more bytes make room for ".tmp" after the longest path.
    char temp[data_folder_capacity + 4];
    std::snprintf(temp, sizeof temp, "%s.tmp", path);
    std::FILE* f = file_open(temp, "wb");
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fclose(f);
        win_fatal_exitf("Could not write file: %s", temp);
    }
    // Closing flushes buffered bytes, so it must come before the rename.
    file_close(&f);
    if (save_file_before_rename) save_file_before_rename();
    if (!host_replace_file(temp, path)) win_fatal_exitf("Could not replace file: %s", path);
}

bool save_file_read(const char* name, std::vector<std::uint8_t>& out) {
    char path[data_folder_capacity];
    std::snprintf(path, sizeof path, "%s", data_build_path(data_save_folder, name));
    out.clear();
    const std::int64_t size = host_file_size(path);
    if (size < 0) return false;
    // Anything much larger than the files kept here is damaged: read a little
    // more than the largest so the size check still fails.
    const std::size_t want = static_cast<std::size_t>(size < 65536 ? size : 65536);
    std::FILE* f = host_fopen(path, "rb");
    if (!f) return false;
    out.resize(want);
    const std::size_t got = want ? std::fread(out.data(), 1, want, f) : 0;
    std::fclose(f);
    // A short read gives a shorter vector, which then fails the parsers' exact size check. An
    // empty file gives true with no bytes.
    out.resize(got);
    return true;
}

void save_file_report(const char* fmt, ...) {
    char text[400];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", text);
    host_log("%s", text);
}
