// Captured frames as PNG files, written with libpng: 8-bit palette images,
// deflate-compressed, every row unfiltered, so the pixel indices and the
// palette come back exactly.
#pragma once

#include <cstdint>
#include <vector>

// The PNG file of an indexed image, rows of width bytes taken pitch bytes
// apart, with a 256-entry palette of red, green, blue, flags. Empty when the
// image has no pixels, the pitch is shorter than a row, or libpng fails.
std::vector<std::uint8_t> host_png_indexed(const std::uint8_t* pixels, int width, int height, int pitch,
                                           const std::uint8_t (*palette)[4]);
// Writes it to a file; false when the file cannot be written.
bool host_png_write_indexed(const char* path, const std::uint8_t* pixels, int width, int height, int pitch,
                            const std::uint8_t (*palette)[4]);
