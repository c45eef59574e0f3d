/*
 * Serves blocks out of one heap allocation by keeping a table of rows sorted by offset, in which a
 * free row carries the pool size as its offset and so sorts behind the rows in use. An allocation
 * walks the rows in use to find the gaps after them, picks one, writes the first free row and
 * sorts again; a free marks its row and sorts again. pool_gaps is scratch space that holds nothing
 * of use between calls.
 */
#include "platform/pool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win.h"

std::uint8_t* pool_base = nullptr;
std::uint32_t pool_size = 0;
std::int16_t pool_row_count = 0;
PoolBlock* pool_rows = nullptr;
PoolGap* pool_gaps = nullptr;

namespace {

void mark_free(PoolBlock& row) { row = {pool_size, 0, nullptr}; }

void sort_rows() {
    std::sort(pool_rows, pool_rows + pool_row_count,
              [](const PoolBlock& a, const PoolBlock& b) { return a.offset < b.offset; });
}

bool row_in_use(const PoolBlock& row) { return row.offset != pool_size; }

}  // namespace

int pool_init(std::uint32_t size, std::uint16_t rows) {
    // An earlier pool is released first, so pointers into it are dead after a second pool_init.
    pool_destroy();
    // The row count is kept in a signed 16-bit field.
    if (rows > 32767) rows = 32767;
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up and one more unit
    // added: 100 bytes become 112 + 16 = 128.
    pool_base = static_cast<std::uint8_t*>(std::aligned_alloc(pool_align, (size + pool_align - 1) / pool_align * pool_align + pool_align));
    if (!pool_base) win_fatal_quit(0);
    pool_rows = static_cast<PoolBlock*>(std::malloc(sizeof(PoolBlock) * rows));
    pool_gaps = static_cast<PoolGap*>(std::malloc(sizeof(PoolGap) * rows));
    if (!pool_rows || !pool_gaps) {
        std::printf("Insufficient memory!\n");
        std::fprintf(stderr, "Insufficient memory!\n");
        win_fatal_quit(0);
    }
    // Set before the rows are marked, because mark_free writes this value as the offset that tells
    // a free row.
    pool_size = size;
    pool_row_count = static_cast<std::int16_t>(rows);
    for (int i = 0; i < pool_row_count; ++i) mark_free(pool_rows[i]);
    return 1;
}

void pool_destroy() {
    std::free(pool_base);
    std::free(pool_rows);
    std::free(pool_gaps);
    pool_base = nullptr;
    pool_rows = nullptr;
    pool_gaps = nullptr;
    pool_size = 0;
    pool_row_count = 0;
}

std::uint8_t* pool_alloc(std::uint32_t count, std::uint32_t size) {
    if (!pool_base) win_fatal_exitf("Memory pool: request of %u x %u bytes with no pool", count, size);
    // The product is taken without wrapping, and an empty request takes one
    // byte, so that no block ever shares its address with another.
    std::uint64_t need = static_cast<std::uint64_t>(count) * size;
    if (need == 0) need = 1;
    // Rounding keeps the next block's offset a multiple of 16 too: 3 x 10 bytes take 32.
    need = (need + pool_align - 1) / pool_align * pool_align;
    if (need > pool_size)
        win_fatal_exitf("Memory pool: request of %u x %u bytes is larger than the pool (%u bytes)", count,
                        size, pool_size);

    // Gaps: the whole pool when nothing is in use, else the free stretch after
    // each block in use, in address order.
    int gaps = 1;
    pool_gaps[0] = {0, pool_size};
    int first_free = 0;
    while (first_free < pool_row_count && row_in_use(pool_rows[first_free])) {
        if (first_free == 0) gaps = 0;
        const PoolBlock& row = pool_rows[first_free];
        const std::uint32_t end = row.offset + row.size;
        // A free row's offset is the pool size, so the stretch after the last block in use runs to
        // the end of the pool. In a pool of 256, blocks of 32 at 0 and of 16 at 64 give the gaps
        // {32, 32} and {80, 176}.
        const std::uint32_t next = first_free + 1 < pool_row_count ? pool_rows[first_free + 1].offset : pool_size;
        if (end < next) pool_gaps[gaps++] = {end, next - end};
        ++first_free;
    }
    if (first_free >= pool_row_count)
        win_fatal_exitf("Memory pool: no free block row for a request of %u x %u bytes (%d rows in use)", count,
                        size, pool_row_count);

    // An exact fit first, else the smallest gap that is large enough; the
    // lowest address wins a tie.
    int chosen = -1;
    for (int i = 0; i < gaps; ++i) {
        if (pool_gaps[i].size == need) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0) {
        for (int i = 0; i < gaps; ++i) {
            if (pool_gaps[i].size >= need && (chosen < 0 || pool_gaps[i].size < pool_gaps[chosen].size))
                chosen = i;
        }
    }
    if (chosen < 0)
        win_fatal_exitf("Memory pool: no room for a request of %u x %u bytes (%u of %u bytes in use)", count,
                        size, pool_bytes_in_use(), pool_size);

    const std::uint32_t offset = pool_gaps[chosen].offset;
    std::uint8_t* address = pool_base + offset;
    // The new row stands behind the others even when its gap lies between them, so the table is
    // sorted before it is walked again.
    pool_rows[first_free] = {offset, static_cast<std::uint32_t>(need), address};
    sort_rows();
    std::memset(address, 0, static_cast<std::size_t>(need));
    return address;
}

// Matches the start of a block only; an address inside one frees nothing. Null is turned away
// because every free row holds it.
void pool_free_address(const void* address) {
    if (!pool_rows || !address) return;
    for (int i = 0; i < pool_row_count; ++i) {
        if (pool_rows[i].address == address) {
            mark_free(pool_rows[i]);
            break;
        }
    }
    sort_rows();
}

// A size of 0 asks for one byte, so the result does not hang on what malloc does with 0. Unlike a
// pool block, the memory is not cleared.
void* pool_sys_alloc(std::size_t size) { return std::malloc(size ? size : 1); }

int pool_sys_free(void* p) {
    std::free(p);
    return 1;
}

std::uint32_t pool_blocks_in_use() {
    std::uint32_t n = 0;
    for (int i = 0; i < pool_row_count; ++i)
        if (row_in_use(pool_rows[i])) ++n;
    return n;
}

std::uint32_t pool_bytes_in_use() {
    std::uint32_t n = 0;
    for (int i = 0; i < pool_row_count; ++i)
        if (row_in_use(pool_rows[i])) n += pool_rows[i].size;
    return n;
}
