/*
 * Holds the message table as one block of 80-byte rows and gives out texts by id, either as
 * pointers into that block or as copies with a number written in. Loading decodes the bytes in
 * place, so a lookup is only a range check and an offset. The three number functions share one
 * scratch row, so a text they return lasts until the next of them runs.
 */
#include "interface/msg_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/data.h"
#include "platform/pool.h"
#include "platform/win.h"

std::uint8_t* session_text_table = nullptr;
std::uint32_t session_text_rows = 0;
char msg_scratch_text[msg_row_size] = {};

const char* msg_text_table_restore(std::span<std::uint8_t> file, std::uint32_t* rows) {
    if (rows) *rows = 0;
    if (file.empty()) return "it is empty";
    if (file.size() % msg_row_size != 0) return "its size is not a whole number of 80-byte rows";
    for (std::size_t i = 0; i + 1 < file.size(); ++i) file[i] ^= 0xFF;
    // Must follow the inversion: a zero written before it would come out as 0xFF. The file's last
    // byte, which is stored plain, is set to zero here too.
    for (std::size_t r = 0; r < file.size(); r += msg_row_size) file[r + msg_row_size - 1] = 0;
    if (rows) *rows = static_cast<std::uint32_t>(file.size() / msg_row_size);
    return nullptr;
}

std::vector<std::uint8_t> msg_text_table_store(std::span<const std::uint8_t> rows) {
    std::vector<std::uint8_t> out(rows.begin(), rows.end());
    // Inverting twice gives the first value back, so this is the same loop as in the restore.
    // Testing i + 1 against the size keeps an empty table from wrapping below zero.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) out[i] ^= 0xFF;
    return out;
}

void session_load_texts() {
    session_free_texts();
    std::uint32_t size = 0;
    std::uint8_t* bytes = data_load_file("NEWMSG", &size, 0);
    std::uint32_t rows = 0;
    // The reason is a string literal, so it can still be printed after the bytes are freed.
    if (const char* why = msg_text_table_restore(std::span<std::uint8_t>(bytes, size), &rows)) {
        pool_free(&bytes);
        win_fatal_exitf("The message file NEWMSG is damaged: %s", why);
    }
    session_text_table = bytes;
    session_text_rows = rows;
}

void session_free_texts() {
    pool_free(&session_text_table);
    session_text_rows = 0;
}

namespace {

const std::uint8_t* row_of(int id) {
    if (!session_text_table || id < 0 || static_cast<std::uint32_t>(id) >= session_text_rows) return nullptr;
    return session_text_table + static_cast<std::size_t>(id) * msg_row_size;
}

// Copies the text into the scratch row; returns its length.
std::size_t copy_text(int id) {
    const char* text = msg_text_of(id);
    std::snprintf(msg_scratch_text, msg_text_max + 1, "%s", text);
    return std::strlen(msg_scratch_text);
}

// The number column, kept inside the copied text (a column past its end
// writes at the end).
std::size_t column_in(int id, std::size_t length) {
    // The stored column can be as high as 255. Column 12 in a text of 8 characters gives 8.
    return std::min<std::size_t>(static_cast<std::size_t>(msg_text_column(id)), std::min(length, msg_text_max));
}

}  // namespace

const char* msg_text_of(int id) {
    const std::uint8_t* row = row_of(id);
    return row ? reinterpret_cast<const char*>(row + 2) : "";
}

int msg_text_lines(int id) {
    const std::uint8_t* row = row_of(id);
    return row ? row[0] : 0;
}

int msg_text_column(int id) {
    const std::uint8_t* row = row_of(id);
    return row ? row[1] : 0;
}

const char* msg_text_number_inside(int id, int value) {
    const std::size_t length = copy_text(id);
    const std::size_t at = column_in(id, length);
    const int n = std::snprintf(msg_scratch_text + at, msg_text_max + 1 - at, "%2d", value);
    // With "Cost    gold", column 5 and value 42, the number fills 5 and 6 and its terminator
    // lands on 7. As 7 is below the length 12, a blank replaces it: "Cost 42 gold".
    const std::size_t end = at + static_cast<std::size_t>(std::max(n, 0));
    // The rest of the text follows the number when the number ended inside it.
    if (end < length) msg_scratch_text[end] = ' ';
    return msg_scratch_text;
}

const char* msg_text_time(int id, int seconds) {
    const std::size_t at = column_in(id, copy_text(id));
    if (seconds < 0) seconds = 0;
    std::snprintf(msg_scratch_text + at, msg_text_max + 1 - at, "%2d:%02d", seconds / 60, seconds % 60);
    return msg_scratch_text;
}

const char* msg_text_number_after(int id, int value) {
    const std::size_t length = copy_text(id);
    std::snprintf(msg_scratch_text + length, msg_text_max + 1 - length, "%d", value);
    return msg_scratch_text;
}
