/*
 * Opens, closes and reads files, sending failures to open or close down the program's fatal path
 * instead of returning an error code. Reads go through a temporary pool block one chunk at a time,
 * so that a callback can report progress between chunks.
 */
#include "platform/file.h"

#include <algorithm>
#include <cstring>

#include "host/host_file.h"
#include "platform/pool.h"
#include "platform/win.h"

namespace {

// The file services' messages go to standard output; the programs have no
// console there, so they go to standard error as well.
void file_report(const char* text) {
    std::fputs(text, stdout);
    std::fputs(text, stderr);
    std::fflush(stdout);
}

}  // namespace

std::FILE* file_open(const char* name, const char* mode) {
    std::FILE* f = host_fopen(name, mode);
    if (!f) {
        char msg[600];
        std::snprintf(msg, sizeof msg, "Could not open file: %s\n", name);
        win_hook_fatal();
        file_report(msg);
        win_fatal_quit(0);
    }
    return f;
}

int file_close(std::FILE** var) {
    // A null handle counts as closed, and clearing the caller's variable makes a second call
    // harmless.
    if (*var && std::fclose(*var) != 0) {
        *var = nullptr;
        win_hook_fatal();
        file_report("Failed to close file.");
        win_fatal_quit(0);
    }
    *var = nullptr;
    return 0;
}

std::uint32_t file_read_chunked(std::uint8_t* dest, std::uint32_t element_size, std::uint32_t count,
                                std::FILE* file, std::uint32_t chunk, void (*progress)()) {
    // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 and pass the check below.
    const std::uint64_t total64 = static_cast<std::uint64_t>(element_size) * count;
    if (total64 > 0xFFFFFFFFu) win_fatal_exitf("File read of %u x %u bytes is too large", count, element_size);
    const auto total = static_cast<std::uint32_t>(total64);
    // With a chunk of 0 the loop would request nothing and stop at once.
    if (chunk == 0) chunk = 1;
    std::uint8_t* temp = pool_alloc(1, std::min(total, chunk));
    std::uint32_t done = 0;
    while (done < total && !std::feof(file)) {
        const std::uint32_t want = std::min(total - done, chunk);
        const std::size_t got = std::fread(temp, 1, want, file);
        // A read error does not set end of file, so without this break the loop would never end.
        if (got == 0) break;
        std::memcpy(dest + done, temp, got);
        done += static_cast<std::uint32_t>(got);
        if (progress) progress();
    }
    pool_free(&temp);
    // Counts bytes, not elements, and is below the total when the file ends early.
    return done;
}
