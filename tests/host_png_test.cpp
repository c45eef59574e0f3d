/*
 * Encodes 8-bit indexed images with host_png_indexed and reads them back through libpng, so the
 * result is judged by a decoder of its own. The read callback feeds libpng from the byte vector,
 * and decode gathers header, palette and pixels for comparison with what went in. A second test
 * covers input that must give no output at all.
 */
#include "host/host_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace {

struct Decoded {
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, colour_type = 0;
    std::vector<png_color> palette;
    std::vector<std::uint8_t> pixels;  // width x height indices
};

struct Source {
    const std::vector<std::uint8_t>* bytes;
    std::size_t pos;
};

void take(png_structp png, png_bytep data, png_size_t length) {
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    // png_error does not return: it jumps back to the setjmp in decode. The copy below is then not
    // reached, and a file cut short makes decode return false.
    if (s->pos + length > s->bytes->size()) png_error(png, "read past the end");
    std::memcpy(data, s->bytes->data() + s->pos, length);
    s->pos += length;
}

// Reads the file back with libpng, without transformations.
bool decode(const std::vector<std::uint8_t>& bytes, Decoded* d) {
    // libpng keeps only the address of src, so src has to live until the last read.
    Source src{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 when first called and a nonzero value when libpng jumps back with an error,
    // so this branch cleans up for every read below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, take);
    png_read_info(png, info);
    d->width = png_get_image_width(png, info);
    d->height = png_get_image_height(png, info);
    d->bit_depth = png_get_bit_depth(png, info);
    d->colour_type = png_get_color_type(png, info);
    png_colorp plte = nullptr;
    int entries = 0;
    // The palette memory belongs to info, so it is copied before info is destroyed.
    if (png_get_PLTE(png, info, &plte, &entries)) d->palette.assign(plte, plte + entries);
    // One byte a pixel matches libpng's row size only for 8-bit indexed data.
    d->pixels.resize(static_cast<std::size_t>(d->width) * d->height);
    for (png_uint_32 y = 0; y < d->height; ++y) png_read_row(png, d->pixels.data() + y * d->width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

TEST(HostPng, IndexedImageRoundTripsCompressed) {
    const int w = 300, h = 250, pitch = 304;
    std::uint8_t palette[256][4];
    for (int i = 0; i < 256; ++i) {
        // The three ramps differ, so swapped channels would show: entry 1 is 254, 1, 3. The third
        // wraps at 256: entry 100 holds 300 - 256 = 44.
        palette[i][0] = static_cast<std::uint8_t>(255 - i);
        palette[i][1] = static_cast<std::uint8_t>(i);
        palette[i][2] = static_cast<std::uint8_t>(i * 3);
        palette[i][3] = 0;
    }
    struct Case {
        const char* what;
        std::uint8_t (*pixel)(std::size_t x, std::size_t y);
        double at_most;  // of the raw size
    };
    // The raw image is 300 x 250 = 75000 bytes, so the limits are 82500 and 7500 bytes. The second
    // pattern uses only the indices 10 to 13, in blocks of 16 x 16.
    const Case cases[] = {
        {"every index", [](std::size_t x, std::size_t y) { return static_cast<std::uint8_t>(x * 7 + y * 13); }, 1.1},
        {"a game-like frame of few colours",
         [](std::size_t x, std::size_t y) { return static_cast<std::uint8_t>(10 + (x / 16 + y / 16) % 4); }, 0.1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> pixels(std::size_t(pitch) * h, 0xEE);  // the pitch padding is not written
        for (std::size_t y = 0; y < std::size_t(h); ++y)
            for (std::size_t x = 0; x < std::size_t(w); ++x) pixels[y * pitch + x] = c.pixel(x, y);
        const std::vector<std::uint8_t> png = host_png_indexed(pixels.data(), w, h, pitch, palette);
        ASSERT_GT(png.size(), 8u) << c.what;
        EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_LE(double(png.size()), c.at_most * w * h) << c.what;

        Decoded d;
        ASSERT_TRUE(decode(png, &d)) << c.what;
        EXPECT_EQ(d.width, png_uint_32(w));
        EXPECT_EQ(d.height, png_uint_32(h));
        EXPECT_EQ(d.bit_depth, 8);
        EXPECT_EQ(d.colour_type, PNG_COLOR_TYPE_PALETTE);
        ASSERT_EQ(d.palette.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(d.palette[i].red, palette[i][0]) << i;
            EXPECT_EQ(d.palette[i].green, palette[i][1]) << i;
            EXPECT_EQ(d.palette[i].blue, palette[i][2]) << i;
        }
        // Compared row by row because the strides differ: row 1 starts at 300 in the decoded
        // pixels and at 304 in the source.
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(std::memcmp(&d.pixels[std::size_t(y) * w], &pixels[std::size_t(y) * pitch], w), 0)
                << c.what << " row " << y;
    }
}

TEST(HostPng, NothingIsWrittenForAnEmptyImageOrAShortPitch) {
    std::vector<std::uint8_t> pixels(200);
    std::uint8_t palette[256][4] = {};
    EXPECT_TRUE(host_png_indexed(pixels.data(), 0, 10, 10, palette).empty());
    EXPECT_TRUE(host_png_indexed(pixels.data(), 20, 10, 10, palette).empty());
    // The image itself is valid here, so the failure comes from the path.
    EXPECT_FALSE(host_png_write_indexed("/nonexistent-folder/x.png", pixels.data(), 10, 10, 10, palette));
}
