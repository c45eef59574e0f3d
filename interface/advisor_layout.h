// Where the advisor's pictures lie: the layout tables "ASIZE320"/"ASIZE640"
// (214 bytes: 29 values, 7 body frames, 5 face frames, 12 prop frames).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

struct AdvisorProp {
    std::uint8_t w, h;
    std::int8_t dx, dy;
    std::int16_t src_x, src_y;
    std::uint8_t clip_extra;
};

struct AdvisorLayout {
    std::int16_t width, height;
    std::int16_t face_x, face_y, face_w, face_h;
    // The bubble's pieces: top-left, top, top-right, left, middle, right,
    // bottom-left, bottom, bottom-right.
    std::array<std::array<std::int16_t, 2>, 9> bubble;
    std::int16_t piece_w, piece_h;
    std::int16_t bubble_dx;
    std::int16_t text_y_high, text_y_low;
    std::array<std::array<std::int16_t, 2>, 7> body;
    std::array<std::array<std::int16_t, 2>, 5> face;
    std::array<AdvisorProp, 12> props;
};

constexpr std::size_t advisor_layout_size = 58 + 28 + 20 + 108;  // 214

// The layout of the current screen size.
extern AdvisorLayout advisor_layout;

// Reads and checks a layout for an advisor picture of image_w x image_h:
// exactly 214 bytes, positive sizes (the piece sizes divide), every picture
// inside the image. On failure the layout is unchanged and *error says why.
bool advisor_read_layout(std::span<const std::uint8_t> bytes, int image_w, int image_h, AdvisorLayout& out,
                         std::string* error);

// Layout reader of "ASIZE320"/"ASIZE640" for the screen-size load: keeps the
// table's bytes with the other layout tables and reads advisor_layout from
// them against the advisor picture of that size; a bad table is fatal.
void advisor_read_asize(std::FILE* file);
