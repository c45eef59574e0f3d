// FLC animations: an encoder, and the animations of the free data disc.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/pogdata/disc.h"

using FlcPalette = std::array<std::uint8_t, 768>;

// An animation: frames of width x height colour indices, each with the
// palette it is shown in. The width must be even.
struct FlcMovie {
    std::uint16_t width = 320;
    std::uint16_t height = 240;
    std::vector<Bytes> frames;
    std::vector<FlcPalette> palettes;
};

// The file: the standard header, a first frame of a full colour chunk and a
// byte-run chunk, then for each further frame the colours that changed and a
// delta (word-oriented, or line-compressed on every fifth frame; none when
// nothing changed), and the ring frame back to the first frame.
Bytes flc_encode(const FlcMovie& movie);

// The disc's animations: "PUBLISH.PGL" and "ZQLOGO.PGL" (the logo screens)
// and "CONGRATS.PGL" (the end of the game). Every colour index they use lies
// within 10..245.
FlcMovie disc_movie_publish();
FlcMovie disc_movie_zqlogo();
FlcMovie disc_movie_congrats();
void disc_write_animations(const Disc& disc);
