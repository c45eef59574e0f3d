// Device-independent bitmaps of 256 colours: the picture resources the
// programs carry (the splash picture "SPLASH", the icon "APPLICON"), in the
// Windows bitmap file layout (file header, 40-byte information header, a
// 256-entry colour table, rows bottom-up padded to four bytes).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bytes.h"

struct Dib {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint8_t palette[256][4] = {};  // red, green, blue, 0 (in that order here)
    std::vector<std::uint8_t> pixels;   // width x height, top row first
};

// The largest picture accepted.
constexpr std::int32_t dib_max_side = 1024;

// Reads an 8-bit uncompressed bitmap; false (and the record untouched) for
// anything else, a size above dib_max_side or a file too short for its rows.
bool dib_read(ByteReader& r, Dib& out);
void dib_write(ByteWriter& w, const Dib& dib);
