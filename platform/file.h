// File services: every file the game programs open goes through file_open and
// file_close, which end the program when a file cannot be opened or closed.
#pragma once

#include <cstdint>
#include <cstdio>

// Opens a file (a Windows-style name, translated by the host); when it cannot
// be opened, writes "Could not open file: %s\n" and ends the program. Never
// returns null.
std::FILE* file_open(const char* name, const char* mode);
// Closes *var and clears it; a failed close writes "Failed to close file." and
// ends the program. Returns 0.
int file_close(std::FILE** var);
// Reads count x element_size bytes into dest, at most chunk bytes at a time
// through a temporary pool block, calling progress after every chunk. Returns
// the number of bytes read.
std::uint32_t file_read_chunked(std::uint8_t* dest, std::uint32_t element_size, std::uint32_t count,
                                std::FILE* file, std::uint32_t chunk, void (*progress)());
