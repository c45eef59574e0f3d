/*
 * Converts between 8-bit uncompressed bitmap files and Dib records, whose pixels run top row first
 * without padding. Both directions use the same header sizes and row_stride, so they agree on
 * where colours and rows lie. Reading builds a local record and hands it over only if the reader
 * is still good after the last row; writing produces one fixed layout with a full colour table.
 */
#include "platform/dib.h"

namespace {

constexpr std::uint32_t file_header_size = 14;
constexpr std::uint32_t info_header_size = 40;
constexpr std::uint32_t colour_table_size = 256 * 4;

// Rounds up to a multiple of four: width 5 gives 8 & ~3 = 8, and width 8 gives 11 & ~3 = 8.
std::uint32_t row_stride(std::int32_t width) { return (static_cast<std::uint32_t>(width) + 3u) & ~3u; }

}  // namespace

bool dib_read(ByteReader& r, Dib& out) {
    if (r.u8() != 'B' || r.u8() != 'M') return false;
    r.u32();  // file size
    r.u32();  // reserved
    const std::uint32_t bits_offset = r.u32();
    const std::uint32_t header = r.u32();
    const std::int32_t width = r.i32();
    const std::int32_t height = r.i32();
    const std::uint16_t planes = r.u16();
    const std::uint16_t bits = r.u16();
    const std::uint32_t compression = r.u32();
    r.skip(12);  // image size, resolution
    const std::uint32_t used = r.u32();
    r.u32();  // important colours
    if (!r.ok() || header < info_header_size || planes != 1 || bits != 8 || compression != 0) return false;
    // Rows are stored bottom-up; a negative height is not accepted.
    if (width <= 0 || height <= 0 || width > dib_max_side || height > dib_max_side) return false;
    // Zero stands for a full table of 256; a larger count would run past the end of palette.
    const std::uint32_t colours = used == 0 ? 256 : used;
    if (colours > 256) return false;
    Dib d;
    d.width = width;
    d.height = height;
    // The colour table follows the information header, whose stated size may be more than 40
    // bytes.
    r.seek(std::size_t{file_header_size} + header);
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::uint8_t b = r.u8(), g = r.u8(), red = r.u8();
        r.u8();
        d.palette[i][0] = red;
        d.palette[i][1] = g;
        d.palette[i][2] = b;
        d.palette[i][3] = 0;
    }
    const std::uint32_t stride = row_stride(width);
    d.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (std::int32_t y = 0; y < height; ++y) {
        // Seeking for each row skips the padding and reverses the order: with height 3, y = 0
        // reads stored row 2.
        r.seek(std::size_t{bits_offset} + static_cast<std::size_t>(height - 1 - y) * stride);
        r.bytes(d.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                static_cast<std::size_t>(width));
    }
    if (!r.ok()) return false;
    out = std::move(d);
    return true;
}

void dib_write(ByteWriter& w, const Dib& dib) {
    const std::uint32_t stride = row_stride(dib.width);
    const std::uint32_t bits_offset = file_header_size + info_header_size + colour_table_size;
    const std::uint32_t image_size = stride * static_cast<std::uint32_t>(dib.height);
    w.u8('B');
    w.u8('M');
    // A 5 x 3 picture has offset 14 + 40 + 1024 = 1078, stride 8, image size 24 and file size
    // 1102.
    w.u32(bits_offset + image_size);
    w.u32(0);
    w.u32(bits_offset);
    w.u32(info_header_size);
    w.i32(dib.width);
    w.i32(dib.height);
    w.u16(1);
    w.u16(8);
    w.u32(0);
    w.u32(image_size);
    w.i32(2835);
    w.i32(2835);
    w.u32(256);
    w.u32(0);
    for (const auto& c : dib.palette) {
        w.u8(c[2]);
        w.u8(c[1]);
        w.u8(c[0]);
        w.u8(0);
    }
    for (std::int32_t y = dib.height - 1; y >= 0; --y) {
        w.bytes(dib.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(dib.width),
                static_cast<std::size_t>(dib.width));
        w.zeros(stride - static_cast<std::uint32_t>(dib.width));
    }
}
