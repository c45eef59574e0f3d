// The message texts: the table of every help text, refusal, hint and screen
// line, loaded from "NEWMSG" at start-up, and the scratch row texts are
// copied into when a number is written into them.
//
// "NEWMSG" holds rows of 80 bytes, indexed by text id: byte 0 the number of
// lines, byte 1 the column (an offset into the text) at which a number may be
// written, bytes 2.. the text, ended by a zero (lines split by line feeds).
// The file is stored with every byte but its last inverted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr std::size_t msg_row_size = 80;
// Longest text of a row, without its terminator.
constexpr std::size_t msg_text_max = msg_row_size - 3;

// The restored rows (session_text_rows of them), or null before the load.
extern std::uint8_t* session_text_table;
extern std::uint32_t session_text_rows;

// The row a text is copied into before a number is written into it; what is
// written there never passes msg_text_max characters.
extern char msg_scratch_text[msg_row_size];

// Restores a stored message file in place: inverts every byte but the last
// and puts a terminator at the end of every row, so no text runs past its
// row. Returns null, or why the file is refused (empty, or not whole rows).
const char* msg_text_table_restore(std::span<std::uint8_t> file, std::uint32_t* rows);
// The stored form of rows (whole rows of msg_row_size bytes).
std::vector<std::uint8_t> msg_text_table_store(std::span<const std::uint8_t> rows);

// Start-up: reads "NEWMSG" into session_text_table; a bad file is fatal with
// the reason. session_free_texts frees it.
void session_load_texts();
void session_free_texts();

// The text of an id, "" for an id outside the table (or before the load).
const char* msg_text_of(int id);
// Its line count and number column (0 outside the table).
int msg_text_lines(int id);
int msg_text_column(int id);

// Copies text id into msg_scratch_text and writes value with "%2d" at its
// number column; the text after the number follows it (the character the
// number's end overwrote becomes a blank). Returns msg_scratch_text.
const char* msg_text_number_inside(int id, int value);
// Copies text id and writes the time "%2d:%02d" (minutes, seconds) at its
// number column, which ends the text there.
const char* msg_text_time(int id, int seconds);
// Copies text id and appends value with "%d".
const char* msg_text_number_after(int id, int value);
