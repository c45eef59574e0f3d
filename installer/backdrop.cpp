/*
 * Turns a packed 8-bit bitmap resource into top-down palette indices and a colour table.
 * LoadResourceBitmap fetches the bytes; setup_decode_bitmap then takes header, palette and rows
 * from one ByteReader, so the reads must keep the order of the format. The picture is built in a
 * local and handed over only once every row has been read.
 */
#include "installer/backdrop.h"

#include "host/host_resource.h"

int CreateDIBPalette(ByteReader& r, int bit_count, std::uint32_t used, std::uint8_t (*palette)[4]) {
    if (bit_count > 8) return 0;
    int count = 1 << bit_count;
    // A count of 0 or beyond the table keeps the full size: at 8 bits, 16 gives 16 entries, while
    // 0 or 300 gives 256.
    if (used > 0 && used < static_cast<std::uint32_t>(count)) count = static_cast<int>(used);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t b = r.u8(), g = r.u8(), red = r.u8();
        r.u8();
        palette[i][0] = red;
        palette[i][1] = g;
        palette[i][2] = b;
        palette[i][3] = 0;
    }
    return r.ok() ? count : 0;
}

bool setup_decode_bitmap(const std::uint8_t* data, std::size_t size, SetupBitmap& out) {
    ByteReader r(data, size);
    const std::uint32_t header = r.u32();
    const std::int32_t width = r.i32();
    const std::int32_t height = r.i32();
    r.u16();  // planes
    const int bits = r.u16();
    const std::uint32_t compression = r.u32();
    r.skip(12);  // image size, resolution
    const std::uint32_t used = r.u32();
    r.u32();  // important colours
    // Bounding height here also keeps the negation below from overflowing.
    if (!r.ok() || header < 40 || bits != 8 || compression != 0 || width <= 0 || width > 4096 || height == 0 ||
        height > 4096 || height < -4096)
        return false;
    // The header states its own length, so a longer one is skipped whole before the palette.
    r.seek(header);
    SetupBitmap b;
    b.width = width;
    b.height = height < 0 ? -height : height;
    b.colours = CreateDIBPalette(r, bits, used, b.palette);
    if (!b.colours) return false;
    // Width 5 takes 8 bytes a row.
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    b.pixels.resize(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
    for (int row = 0; row < b.height; ++row) {
        const auto line = r.view(stride);
        if (line.empty()) return false;
        // A negative height means the rows are stored top first; otherwise row 0 of 3 lands on y
        // 2.
        const int y = height < 0 ? row : b.height - 1 - row;
        std::copy(line.begin(), line.begin() + width, b.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    out = std::move(b);
    return true;
}

bool LoadResourceBitmap(const char* name, SetupBitmap& out) {
    const auto bytes = host_resource_bytes("BITMAP", name);
    if (bytes.empty()) return false;
    return setup_decode_bitmap(bytes.data(), bytes.size(), out);
}
