// A hash of the shared world: everything the simulation keeps equal on every
// machine. Tests compare two runs by it, and machines can compare their worlds
// turn by turn. Cosmetic state (the tile families that only the local view
// animates, clouds, particles, the interface) is left out.
#pragma once

#include <cstdint>

// FNV-1a over 64 bits.
struct WorldHash {
    std::uint64_t value = 0xcbf29ce484222325ull;
    void bytes(const void* data, std::size_t size);
    void u8(std::uint8_t v) { bytes(&v, 1); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
};

// The tile code as the hash sees it: each family of codes that cosmetic code
// rewrites in the local view only counts as one code.
std::uint16_t world_hash_tile(std::uint16_t code);

std::uint64_t world_hash();
