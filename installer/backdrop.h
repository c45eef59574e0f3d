// The backdrop picture the installer carries ("IDB_PICTURE"): a bitmap
// resource in its packed form (a 40-byte information header, the colour
// table, then the rows bottom-up, each padded to four bytes).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/bytes.h"

struct SetupBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;         // width x height, top row first
    std::uint8_t palette[256][4] = {};        // red, green, blue, flags (0)
    int colours = 0;                          // palette entries in use
};

// Builds the palette from the header's colour table: 2 to the power of the
// bit count entries for 8 bits or fewer, else none. Returns the entry count;
// the reader is left after the table.
int CreateDIBPalette(ByteReader& r, int bit_count, std::uint32_t used, std::uint8_t (*palette)[4]);

// Decodes a packed 8-bit uncompressed bitmap; false for anything else or a
// resource too short for its rows.
bool setup_decode_bitmap(const std::uint8_t* data, std::size_t size, SetupBitmap& out);

// The named bitmap resource of the program; false (out untouched) when it
// carries none or it cannot be decoded.
bool LoadResourceBitmap(const char* name, SetupBitmap& out);
