// The memory pool: one block from the system heap, carved into at most a fixed
// number of blocks by a best-fit allocator whose block table is kept sorted by
// offset. All game data lives here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct PoolBlock {
    std::uint32_t offset;   // from the pool base; the pool size in a free row
    std::uint32_t size;     // 0 in a free row
    std::uint8_t* address;  // base + offset; null in a free row
};

struct PoolGap {
    std::uint32_t offset;
    std::uint32_t size;
};

// Blocks start on this boundary so that records in them are aligned: each
// request is rounded up to a multiple of it.
constexpr std::uint32_t pool_align = 16;

extern std::uint8_t* pool_base;
extern std::uint32_t pool_size;
extern std::int16_t pool_row_count;
extern PoolBlock* pool_rows;
extern PoolGap* pool_gaps;

// The session's pool.
constexpr std::uint32_t pool_session_size = 6486356;
constexpr std::uint16_t pool_session_rows = 256;

int pool_init(std::uint32_t size, std::uint16_t rows);
void pool_destroy();
// A zero-filled block of count x size bytes. A request that does not fit (no
// free row, no gap large enough, a product larger than the pool) ends the
// program through the fatal path with a message naming it.
std::uint8_t* pool_alloc(std::uint32_t count, std::uint32_t size);
// Frees the block at address (nothing when no row holds it).
void pool_free_address(const void* address);
// Frees the block whose address *var holds and clears *var.
template <class T>
void pool_free(T** var) {
    if (!var) return;
    pool_free_address(*var);
    *var = nullptr;
}

// A zero-filled array of count records of a plain type.
template <class T>
T* pool_alloc_array(std::uint32_t count) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
    static_assert(alignof(T) <= pool_align);
    return reinterpret_cast<T*>(pool_alloc(count, static_cast<std::uint32_t>(sizeof(T))));
}

// Plain system-heap allocation outside the pool.
void* pool_sys_alloc(std::size_t size);
int pool_sys_free(void* p);

// Inspection for tests and diagnostics.
std::uint32_t pool_blocks_in_use();
std::uint32_t pool_bytes_in_use();
