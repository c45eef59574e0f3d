// The flags of the 91 thing types.
#pragma once

#include <array>
#include <cstdint>

constexpr std::uint8_t thing_flag_area_hit = 0x01;   // hit by the map's rectangle tests
constexpr std::uint8_t thing_flag_reusable = 0x08;   // may be overwritten when the pool is full

namespace thing_types_detail {
constexpr std::array<std::uint8_t, 91> make_flags() {
    std::array<std::uint8_t, 91> f{};
    for (int t : {22, 24, 25, 26, 27, 28, 29, 45, 50, 53, 65, 66, 67, 68, 73, 74, 75, 77, 78, 79, 80, 86, 88})
        f[static_cast<std::size_t>(t)] |= thing_flag_area_hit;
    for (int t : {63, 70, 71}) f[static_cast<std::size_t>(t)] |= thing_flag_reusable;
    return f;
}
}  // namespace thing_types_detail

constexpr std::array<std::uint8_t, 91> thing_type_flags = thing_types_detail::make_flags();
