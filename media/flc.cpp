/*
 * Plays a FLIC animation by decoding a frame per call over the pixels of the frame before.
 * flc_open_file checks the header, allocates the buffers and sets file_pos to the first frame
 * header. From there flc_next_frame goes from frame to frame, reads each chunk into chunk_buffer
 * and lets flc_decode_chunk change the picture or the palette. The state is held in file-scope
 * variables, so one animation is open at a time. Once damaged is set, flc_next_frame returns 0
 * until the next open or close.
 */
#include "media/flc.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/host.h"
#include "host/host_file.h"
#include "interface/control.h"
#include "platform/bytes.h"
#include "platform/data.h"
#include "platform/file.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "platform/pal.h"
#include "platform/pool.h"

std::uint8_t* flc_frame_buffer = nullptr;
std::uint16_t flc_width = 0;
std::uint16_t flc_height = 0;
std::uint32_t flc_frame_counter = 0;

namespace {

std::FILE* flc_file = nullptr;
// Holds the data of one chunk at a time, without the chunk's header.
std::uint8_t* chunk_buffer = nullptr;
std::uint32_t chunk_buffer_size = 0;
std::uint16_t frame_count = 0;
std::uint16_t frames_left = 0;
std::uint32_t file_end = 0;   // the header's size, within the file
std::uint32_t file_pos = 0;   // offset of the next frame header
bool damaged = false;
// Takes the colours when the caller gives no palette and none is current.
std::uint8_t own_palette[768];

// ---------------------------------------------------------------- chunks

struct Frame {
    std::uint8_t* pixels;
    int width, height;
};

// Each packet skips some entries and then sets a run of them. The index carries on between
// packets: skip 10, count 3 sets entries 10 to 12, and the next skip counts from 13. A shift of 2
// widens 6-bit colour values to 8 bits, so 63 becomes 252; the limit of 255 catches values above
// 63.
bool color_chunk(ByteReader& r, std::uint8_t* palette, int shift) {
    const std::uint16_t packets = r.u16();
    int index = 0;
    for (std::uint16_t p = 0; p < packets && r.ok(); ++p) {
        index += r.u8();
        int count = r.u8();
        if (count == 0) count = 256;
        // Tested before the run is written, so index 250 with count 10 is refused. A stored count
        // of 0 means 256 and fits only at index 0.
        if (!r.ok() || index + count > 256) return false;
        for (int i = 0; i < count; ++i, ++index)
            for (int c = 0; c < 3; ++c)
                palette[3 * index + c] = static_cast<std::uint8_t>(std::min(255, r.u8() << shift));
    }
    return r.ok();
}

// Fills the whole picture, row by row. A row ends when its width is reached, whatever its packet
// count says. A negative count copies that many bytes and a positive one repeats a single byte,
// the reverse of the two delta decoders.
bool byte_run(ByteReader& r, Frame f) {
    for (int y = 0; y < f.height; ++y) {
        std::uint8_t* row = f.pixels + static_cast<std::size_t>(y) * f.width;
        r.u8();  // the row's packet count (not used)
        int x = 0;
        while (x < f.width) {
            const int count = r.i8();
            // A count of 0 would not move x, so it is taken as damage.
            if (!r.ok() || count == 0) return false;
            if (count < 0) {
                const int n = -count;
                const auto src = r.view(static_cast<std::size_t>(n));
                // n is at least 1 here, so an empty view means that the data ran short.
                if (src.empty() || x + n > f.width) return false;
                std::memcpy(row + x, src.data(), static_cast<std::size_t>(n));
                x += n;
            } else {
                const std::uint8_t v = r.u8();
                if (!r.ok() || x + count > f.width) return false;
                std::memset(row + x, v, static_cast<std::size_t>(count));
                x += count;
            }
        }
    }
    return r.ok();
}

// Changes the rows from first to first + rows - 1 and leaves the others as the previous frame had
// them. Within a row the skipped pixels stay too, so the frame buffer must still hold the previous
// picture.
bool delta_fli(ByteReader& r, Frame f) {
    const int first = r.u16();
    const int rows = r.u16();
    if (!r.ok() || first + rows > f.height) return false;
    for (int y = first; y < first + rows; ++y) {
        std::uint8_t* row = f.pixels + static_cast<std::size_t>(y) * f.width;
        const int packets = r.u8();
        int x = 0;
        for (int p = 0; p < packets; ++p) {
            x += r.u8();
            const int size = r.i8();
            if (!r.ok()) return false;
            if (size > 0) {
                const auto src = r.view(static_cast<std::size_t>(size));
                if (src.empty() || x + size > f.width) return false;
                std::memcpy(row + x, src.data(), static_cast<std::size_t>(size));
                x += size;
            } else if (size < 0) {
                const std::uint8_t v = r.u8();
                // size is negative here: with x = 10 and size = -5 the run ends at column 15.
                if (!r.ok() || x - size > f.width) return false;
                std::memset(row + x, v, static_cast<std::size_t>(-size));
                x -= size;
            }
        }
        if (!r.ok()) return false;
    }
    return true;
}

// Works in 16-bit words whose top two bits choose the meaning: skip rows, set a row's last pixel,
// or give a row's packet count. Only rows with a packet count add to done, so the skips and
// last-pixel words between them are not part of lines.
bool delta_flc(ByteReader& r, Frame f) {
    const int lines = r.u16();
    int y = 0;
    for (int done = 0; done < lines;) {
        const std::uint16_t word = r.u16();
        if (!r.ok()) return false;
        switch (word & 0xC000) {
            case 0xC000:
                // 0xFFFE gives 0x10000 - 0xFFFE = 2 rows down. The new y is not tested here but in
                // the cases that write.
                y += 0x10000 - word;  // a row skip, as a negative count
                break;
            case 0x8000:
                if (y >= f.height) return false;
                // Packets write pixels in pairs, so a row of odd width needs its last pixel set
                // apart. y stays, because the packets of the same row may follow.
                f.pixels[static_cast<std::size_t>(y) * f.width + f.width - 1] = static_cast<std::uint8_t>(word & 0xFF);
                break;
            case 0x4000: return false;
            default: {
                if (y >= f.height) return false;
                std::uint8_t* row = f.pixels + static_cast<std::size_t>(y) * f.width;
                int x = 0;
                // The top two bits are clear here, so the word itself is the packet count. A count
                // of 0 still uses up a row.
                for (int p = 0; p < word; ++p) {
                    x += r.u8();
                    const int count = r.i8();
                    if (!r.ok()) return false;
                    if (count > 0) {
                        // Counts are in pairs of pixels: 3 stands for 6 bytes.
                        const std::size_t n = 2 * static_cast<std::size_t>(count);
                        const auto src = r.view(n);
                        if (src.empty() || x + static_cast<int>(n) > f.width) return false;
                        std::memcpy(row + x, src.data(), n);
                        x += static_cast<int>(n);
                    } else if (count < 0) {
                        const std::uint8_t a = r.u8(), b = r.u8();
                        if (!r.ok() || x - 2 * count > f.width) return false;
                        for (int i = 0; i < -count; ++i) {
                            row[x++] = a;
                            row[x++] = b;
                        }
                    }
                }
                ++y;
                ++done;
                break;
            }
        }
    }
    return true;
}

// Setting damaged makes further calls of flc_next_frame return 0, since later deltas would build
// on a broken picture.
void report_damage(const char* what) {
    host_log("flc: damaged animation: %s", what);
    std::printf("FLC animation damaged: %s\n", what);
    damaged = true;
}

}  // namespace

bool flc_read_header(ByteReader& r, FlcHeader& h) {
    const std::size_t start = r.pos();
    h.size = r.u32();
    h.type = r.u16();
    h.frames = r.u16();
    h.width = r.u16();
    h.height = r.u16();
    h.depth = r.u16();
    h.flags = r.u16();
    h.speed = r.u32();
    // Positions are taken from start, so the header need not lie at the reader's beginning.
    r.seek(start + 80);
    h.frame1_offset = r.u32();
    h.frame2_offset = r.u32();
    r.seek(start + flc_header_size);
    // The size limits also bound the buffers allocated from them: 640 x 480 is 307200 pixels,
    // which gives a chunk buffer of 614400 bytes.
    return r.ok() && h.width >= 1 && h.width <= flc_max_width && h.height >= 1 && h.height <= flc_max_height &&
           h.frames >= 1;
}

FlcChunk flc_decode_chunk(std::uint16_t type, std::span<const std::uint8_t> data, std::uint8_t* frame,
                          std::uint16_t width, std::uint16_t height, std::uint8_t* palette) {
    ByteReader r(data);
    const Frame f{frame, width, height};
    const std::size_t area = static_cast<std::size_t>(width) * height;
    switch (type) {
        case flc_chunk_color_256: return color_chunk(r, palette, 0) ? FlcChunk::palette : FlcChunk::damaged;
        case flc_chunk_color_64: return color_chunk(r, palette, 2) ? FlcChunk::palette : FlcChunk::damaged;
        case flc_chunk_byte_run: return byte_run(r, f) ? FlcChunk::picture : FlcChunk::damaged;
        case flc_chunk_delta_fli: return delta_fli(r, f) ? FlcChunk::picture : FlcChunk::damaged;
        case flc_chunk_delta_flc: return delta_flc(r, f) ? FlcChunk::picture : FlcChunk::damaged;
        case flc_chunk_black: std::memset(frame, 0, area); return FlcChunk::picture;
        case flc_chunk_copy:
            // Data longer than the picture is accepted and the rest is ignored; shorter data would
            // leave the copy reading past its end.
            if (data.size() < area) return FlcChunk::damaged;
            std::memcpy(frame, data.data(), area);
            return FlcChunk::picture;
        case flc_chunk_stamp: return FlcChunk::ignored;
        default: return FlcChunk::unknown;
    }
}

int flc_open(const char* name, int) {
    const std::string path = std::string(data_main_folder) + name;
    // A missing file returns before flc_open_file is reached, so an animation that is already open
    // stays open.
    if (!host_file_exists(path)) return 0;
    return flc_open_file(file_open(path.c_str(), "rb"));
}

int flc_open_file(std::FILE* file) {
    // The old animation goes first, even when the new file turns out to be null or bad.
    flc_close();
    if (!file) return 0;
    std::uint8_t head[flc_header_size];
    FlcHeader h;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    const bool read = size >= static_cast<long>(flc_header_size) && std::fseek(file, 0, SEEK_SET) == 0 &&
                      std::fread(head, 1, sizeof head, file) == sizeof head;
    ByteReader r(head, sizeof head);
    if (!read || !flc_read_header(r, h)) {
        report_damage("bad header");
        // The player owns the file from the call on, so it is closed on failure too.
        std::fclose(file);
        return 0;
    }
    flc_file = file;
    flc_width = h.width;
    flc_height = h.height;
    frame_count = h.frames;
    frames_left = h.frames;
    flc_frame_counter = 0;
    const auto actual = static_cast<std::uint32_t>(std::min<long>(size, 0x7FFFFFFF));
    // The header's size counts only when it is at least a header long and less than the real size:
    // with 4000 in the header of a 5000-byte file, reading stops at 4000, while a 0 gives 5000.
    file_end = h.size >= flc_header_size && h.size < actual ? h.size : actual;
    file_pos = flc_header_size;
    damaged = false;
    const std::uint32_t area = static_cast<std::uint32_t>(h.width) * h.height;
    // Twice the picture is the most a chunk may hold: for 320 x 200 that is 128000 bytes, and
    // flc_next_frame reports a bigger chunk as damage.
    chunk_buffer_size = 2 * area;
    chunk_buffer = pool_alloc(chunk_buffer_size, 1);
    flc_frame_buffer = pool_alloc(area + h.width, 1);
    return 1;
}

int flc_next_frame(std::uint8_t*, std::uint8_t* palette) {
    if (!flc_file || damaged) return 0;
    if (!palette) palette = pal_current ? pal_current : own_palette;
    // 1.
    ++flc_frame_counter;
    std::uint8_t fh[flc_frame_header_size];
    std::uint32_t size = 0;
    std::uint16_t chunks = 0;
    for (;;) {
        // The first test keeps the unsigned subtraction from wrapping. Too few bytes for another
        // frame header is the end of the animation, not damage.
        if (file_pos >= file_end || file_end - file_pos < flc_frame_header_size ||
            std::fseek(flc_file, static_cast<long>(file_pos), SEEK_SET) != 0 ||
            std::fread(fh, 1, sizeof fh, flc_file) != sizeof fh) {
            frames_left = frame_count;
            return 0;
        }
        ByteReader r(fh, sizeof fh);
        size = r.u32();
        const std::uint16_t type = r.u16();
        chunks = r.u16();
        // The size includes the frame header. The lower limit makes file_pos grow on each pass, so
        // skipping other blocks comes to an end.
        if (size < flc_frame_header_size || size > file_end - file_pos) {
            report_damage("frame size out of range");
            frames_left = frame_count;
            return 0;
        }
        // 2. A prefix chunk before the first frame.
        if (type == flc_frame_type) break;
        file_pos += size;
    }
    const std::uint32_t frame_end = file_pos + size;
    std::uint32_t pos = file_pos + flc_frame_header_size;
    // 3, 4.
    for (std::uint16_t c = 0; c < chunks; ++c) {
        std::uint8_t ch[flc_chunk_header_size];
        // pos stays at or below frame_end, so the subtraction cannot wrap. The chunks are read one
        // after another without seeking; pos only tracks how far the reading has come.
        if (frame_end - pos < flc_chunk_header_size || std::fread(ch, 1, sizeof ch, flc_file) != sizeof ch) {
            report_damage("chunk outside its frame");
            frames_left = frame_count;
            return 0;
        }
        ByteReader r(ch, sizeof ch);
        const std::uint32_t csize = r.u32();
        const std::uint16_t type = r.u16();
        // csize includes its own 6 bytes: 6 means a chunk without data, and less would make n
        // wrap.
        if (csize < flc_chunk_header_size || csize > frame_end - pos ||
            csize - flc_chunk_header_size > chunk_buffer_size) {
            report_damage("chunk size out of range");
            frames_left = frame_count;
            return 0;
        }
        const std::uint32_t n = csize - static_cast<std::uint32_t>(flc_chunk_header_size);
        if (std::fread(chunk_buffer, 1, n, flc_file) != n) {
            report_damage("file ends inside a chunk");
            frames_left = frame_count;
            return 0;
        }
        pos += csize;
        switch (flc_decode_chunk(type, {chunk_buffer, n}, flc_frame_buffer, flc_width, flc_height, palette)) {
            case FlcChunk::palette:
                // The pointer itself is kept, so the caller's palette must outlive its use as the
                // current one.
                pal_current = palette;
                pal_upload();
                break;
            case FlcChunk::unknown: std::printf("Error in type ! - %d\n", type); break;
            case FlcChunk::damaged:
                report_damage("chunk data");
                frames_left = frame_count;
                return 0;
            default: break;
        }
    }
    // The next frame starts where this one's size says, so bytes left after its last chunk are
    // skipped.
    file_pos = frame_end;
    // 5.
    if (--frames_left == 0) {
        frames_left = frame_count;
        return 0;
    }
    return 1;
}

void flc_show_frame() {
    if (!flc_frame_buffer || !gfx_screen) return;
    Image source{flc_frame_buffer, flc_width, flc_height, 8};
    gfx_blit.source = &source;
    gfx_blit.destination = gfx_screen;
    gfx_blit.source_stride = flc_width;
    gfx_blit.destination_stride = gfx_screen->width;
    // Placing the picture at the view's own corner makes it land at the top left of the screen,
    // wherever the view has scrolled.
    gfx_blit.world_x = control_current ? control_current->view_x : 0;
    gfx_blit.world_y = control_current ? control_current->view_y : 0;
    gfx_blit.source_x = 0;
    gfx_blit.source_y = 0;
    gfx_blit.width = flc_width;
    gfx_blit.height = flc_height;
    if (gfx_clip_blit()) gfx_blit_opaque();
    // source is a local variable, so the shared blit state must not keep its address.
    gfx_blit.source = nullptr;
}

// Also runs with nothing open, as flc_open_file calls it before the first animation.
void flc_close() {
    if (flc_file) std::fclose(flc_file);
    flc_file = nullptr;
    pool_free(&chunk_buffer);
    pool_free(&flc_frame_buffer);
    chunk_buffer_size = 0;
    damaged = false;
}
