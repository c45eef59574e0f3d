// An Image over a vector of exactly its size, so that the address sanitizer
// catches any access outside it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx.h"

struct Pixels {
    std::vector<std::uint8_t> bytes;
    Image image{};
    Pixels(std::uint16_t w, std::uint16_t h, std::uint8_t fill = 0) : bytes(std::size_t(w) * h, fill) {
        image = {bytes.data(), w, h, 8};
    }
    std::uint8_t at(int x, int y) const { return bytes[std::size_t(y) * image.width + x]; }
};
