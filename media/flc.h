// The FLC animation player: decodes an animation of the FLC (FLIC) format one
// frame per call into an 8-bit frame buffer, and applies its colour chunks to
// the caller's palette. It has no clock: the caller shows each frame and
// paces the playback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

class ByteReader;

// The file header (128 bytes; the player uses the size, frame count, width
// and height).
struct FlcHeader {
    std::uint32_t size = 0;
    std::uint16_t type = 0;  // 0xAF12 for FLC
    std::uint16_t frames = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t depth = 0;
    std::uint16_t flags = 0;
    std::uint32_t speed = 0;  // milliseconds a frame (not used)
    std::uint32_t frame1_offset = 0;
    std::uint32_t frame2_offset = 0;
};
constexpr std::size_t flc_header_size = 128;
constexpr std::size_t flc_frame_header_size = 16;
constexpr std::size_t flc_chunk_header_size = 6;
constexpr std::uint16_t flc_type_flc = 0xAF12;
constexpr std::uint16_t flc_frame_type = 0xF1FA;
// The largest animation accepted.
constexpr std::uint16_t flc_max_width = 640;
constexpr std::uint16_t flc_max_height = 480;

// Chunk types.
constexpr std::uint16_t flc_chunk_color_256 = 4;
constexpr std::uint16_t flc_chunk_delta_flc = 7;  // word-oriented delta
constexpr std::uint16_t flc_chunk_color_64 = 11;
constexpr std::uint16_t flc_chunk_delta_fli = 12;  // line-compressed delta
constexpr std::uint16_t flc_chunk_black = 13;
constexpr std::uint16_t flc_chunk_byte_run = 15;
constexpr std::uint16_t flc_chunk_copy = 16;
constexpr std::uint16_t flc_chunk_stamp = 18;

// The decoded frame: width x height bytes, rows without a gap (a pool block
// while an animation is open).
extern std::uint8_t* flc_frame_buffer;
extern std::uint16_t flc_width;
extern std::uint16_t flc_height;
// Frames decoded since the animation was opened.
extern std::uint32_t flc_frame_counter;

// Reads the header; false when it is short or its sizes are out of range.
bool flc_read_header(ByteReader& r, FlcHeader& h);

enum class FlcChunk { picture, palette, ignored, unknown, damaged };
// Decodes one chunk's data into the frame (width x height) and the palette
// (256 x R, G, B). Every write stays inside the frame and the palette; data
// that runs short or points outside them is damaged.
FlcChunk flc_decode_chunk(std::uint16_t type, std::span<const std::uint8_t> data, std::uint8_t* frame,
                          std::uint16_t width, std::uint16_t height, std::uint8_t* palette);

// Opens an animation of the main data folder (name with its extension); 0
// when the file does not exist or is not an animation that can be played. The
// mode is not used.
int flc_open(const char* name, int mode);
// The same on an open file, which the player then owns.
int flc_open_file(std::FILE* file);
// Decodes the next frame into flc_frame_buffer (the first argument is not
// used) and its colours into palette, which then becomes the current palette
// and is uploaded. 1 while frames remain; 0 when the last frame has been
// decoded (ready for another pass) or the file is damaged.
int flc_next_frame(std::uint8_t* frame, std::uint8_t* palette);
// Copies the frame to the screen at (0, 0), opaque.
void flc_show_frame();
void flc_close();
