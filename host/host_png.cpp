/*
 * Encodes an 8-bit indexed image as PNG in memory and, on request, writes those bytes to a file.
 * host_png_indexed checks the arguments and owns the output vector, while encode drives libpng,
 * which hands over its output piece by piece through append. An empty vector means failure, so no
 * file is opened unless encoding succeeded.
 */
#include "host/host_png.h"

#include <png.h>

#include <cstdio>

namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed because a null flush function makes libpng use its default, which would treat the vector
// pointer as a FILE.
void no_flush(png_structp) {}

// libpng reports errors by a long jump back to the setjmp below, so this
// frame holds nothing that needs destroying; the output vector is the caller's.
bool encode(std::vector<std::uint8_t>* out, const std::uint8_t* pixels, int width, int height, int pitch,
            const std::uint8_t (*palette)[4]) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in the libpng calls below lands here; png and info were assigned before the jump
    // point, so both can be destroyed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, append, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = png_color{palette[i][0], palette[i][1], palette[i][2]};
    png_set_PLTE(png, info, colours, 256);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> host_png_indexed(const std::uint8_t* pixels, int width, int height, int pitch,
                                           const std::uint8_t (*palette)[4]) {
    std::vector<std::uint8_t> out;
    if (!pixels || !palette || width <= 0 || height <= 0 || pitch < width) return out;
    // Only a starting capacity: 640 x 480 reserves 77824 bytes, and append grows it when needed.
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 4 + 1024);
    // A failed encode may already have appended some bytes, which must not pass for a PNG.
    if (!encode(&out, pixels, width, height, pitch, palette)) out.clear();
    return out;
}

bool host_png_write_indexed(const char* path, const std::uint8_t* pixels, int width, int height, int pitch,
                            const std::uint8_t (*palette)[4]) {
    const std::vector<std::uint8_t> png = host_png_indexed(pixels, width, height, pitch, palette);
    if (png.empty()) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Closing comes first so that it happens even after a short write; its result counts because
    // buffered bytes may fail only then.
    return std::fclose(f) == 0 && ok;
}
