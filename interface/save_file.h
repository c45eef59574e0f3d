// Whole-file writes of the files the front end keeps in the save folder.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Writes name.PGL in the save folder: the bytes go to name.PGL.tmp first,
// which is then renamed over the old file, so a write cut short leaves the
// old file as it was. A failure to write is fatal, naming the file.
void save_file_replace(const char* name, std::span<const std::uint8_t> bytes);
// Reads name.PGL from the save folder whole; false when it does not exist or
// cannot be read.
bool save_file_read(const char* name, std::vector<std::uint8_t>& out);

// Called after the temporary file is written and closed, before the rename
// (tests stop the program there).
extern void (*save_file_before_rename)();

// A message about a damaged file of the save folder: to standard error and
// the host log.
void save_file_report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
