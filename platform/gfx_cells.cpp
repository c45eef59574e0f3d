#include "platform/gfx_cells.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "platform/gfx_blit.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define POG_CELLS_ALIGNR 1
#else
#define POG_CELLS_ALIGNR 0
#endif

namespace {

// Columns x0 .. x1 - 1 of every row, one cell's piece of each row at a time.
void copy_span(std::uint8_t* dest, std::size_t pitch, int first_x, int x0, int x1, const std::uint8_t* const* tiles,
               int rows) {
    while (x0 < x1) {
        const int i = (x0 - first_x) >> 4;
        const int o = (x0 - first_x) & 15;
        const int n = std::min(16 - o, x1 - x0);
        const std::uint8_t* s = tiles[i] + o;
        std::uint8_t* d = dest + x0;
        for (int r = 0; r < rows; ++r)
            gfx_move_short(d + static_cast<std::size_t>(r) * pitch, s + static_cast<std::size_t>(r) * 16,
                           static_cast<std::size_t>(n));
        x0 += n;
    }
}

#if POG_CELLS_ALIGNR

// The 16 destination bytes that start Q bytes into a cell: the cell's bytes
// Q .. 15, then the next cell's first Q.
template <int Q>
__attribute__((target("avx"))) inline __m128i join(__m128i cell, __m128i next) {
    if constexpr (Q == 0) {
        (void)next;
        return cell;
    } else {
        return _mm_alignr_epi8(next, cell, Q);
    }
}

// One row of a strip (below).
template <int Q, int M>
__attribute__((target("avx"))) inline void strip_row(std::uint8_t* d, const std::uint8_t* const* s, std::size_t o) {
    constexpr int loads = M + (Q != 0 ? 1 : 0);
    __m128i v[loads];
    for (int k = 0; k < loads; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s[k] + o));
    for (int k = 0; k < M; ++k) {
        if constexpr (Q == 0) _mm_store_si128(reinterpret_cast<__m128i*>(d + 16 * k), v[k]);
        else _mm_store_si128(reinterpret_cast<__m128i*>(d + 16 * k), join<Q>(v[k], v[k + 1]));
    }
}

// M aligned 16-byte stores side by side in each row, the k-th from cells k
// and k + 1 of tiles (cell k alone when Q is 0). The rows of one strip of at
// most a cache line are written before the next strip, so every line of the
// destination is filled by stores that follow each other. Two rows a turn.
template <int Q, int M>
__attribute__((target("avx"), always_inline)) inline void strip(std::uint8_t* dest, std::size_t pitch, const std::uint8_t* const* tiles,
                                            int rows) {
    constexpr int loads = M + (Q != 0 ? 1 : 0);
    const std::uint8_t* s[loads];
    for (int k = 0; k < loads; ++k) s[k] = tiles[k];
    int r = 0;
    for (; r + 2 <= rows; r += 2) {
        std::uint8_t* d = dest + static_cast<std::size_t>(r) * pitch;
        const std::size_t o = static_cast<std::size_t>(r) * 16;
        strip_row<Q, M>(d, s, o);
        strip_row<Q, M>(d + pitch, s, o + 16);
    }
    if (r < rows) strip_row<Q, M>(dest + static_cast<std::size_t>(r) * pitch, s, static_cast<std::size_t>(r) * 16);
}

template <int Q>
__attribute__((target("avx"), always_inline)) inline void strip_of(int m, std::uint8_t* dest, std::size_t pitch,
                                               const std::uint8_t* const* tiles, int rows) {
    switch (m) {
    case 1: strip<Q, 1>(dest, pitch, tiles, rows); break;
    case 2: strip<Q, 2>(dest, pitch, tiles, rows); break;
    case 3: strip<Q, 3>(dest, pitch, tiles, rows); break;
    case 4: strip<Q, 4>(dest, pitch, tiles, rows); break;
    default: break;
    }
}

// n aligned 16-byte stores a row from dest on (16-byte aligned), Q bytes
// into the cells: up to the next cache line, then a line at a time.
template <int Q>
__attribute__((target("avx"))) void aligned_chunks(std::uint8_t* dest, std::size_t pitch,
                                                     const std::uint8_t* const* tiles, int n, int rows) {
    const auto line_offset = static_cast<int>(reinterpret_cast<std::uintptr_t>(dest) & 63);
    int k = std::min(n, ((64 - line_offset) & 63) / 16);
    strip_of<Q>(k, dest, pitch, tiles, rows);
    for (; k + 4 <= n; k += 4) strip<Q, 4>(dest + 16 * k, pitch, tiles + k, rows);
    strip_of<Q>(n - k, dest + 16 * k, pitch, tiles + k, rows);
}

using ChunksFn = void (*)(std::uint8_t*, std::size_t, const std::uint8_t* const*, int, int);

template <std::size_t... Q>
constexpr std::array<ChunksFn, sizeof...(Q)> chunk_table(std::index_sequence<Q...>) {
    return {aligned_chunks<static_cast<int>(Q)>...};
}

constexpr std::array<ChunksFn, 16> chunks_at = chunk_table(std::make_index_sequence<16>{});

bool have_alignr() {
    static const bool have = __builtin_cpu_supports("avx");
    return have;
}

#endif

}  // namespace

void gfx_cells_copy_row_plain(std::uint8_t* dest, std::size_t pitch, int first_x, int left, int right,
                              const std::uint8_t* const* tiles, int count, int rows) {
    (void)count;
    if (left >= right || rows <= 0) return;
    copy_span(dest, pitch, first_x, left, right, tiles, rows);
}

void gfx_cells_copy_row(std::uint8_t* dest, std::size_t pitch, int first_x, int left, int right,
                        const std::uint8_t* const* tiles, int count, int rows) {
    if (left >= right || rows <= 0) return;
#if POG_CELLS_ALIGNR
    // Every row's stores are aligned when the pitch keeps them aligned.
    if (pitch % 16 == 0 && have_alignr()) {
        // The first 16-byte aligned column at or right of left; the columns
        // before it and after the last whole aligned store go piece by piece.
        const auto base = reinterpret_cast<std::uintptr_t>(dest) + static_cast<std::uintptr_t>(left);
        const int first = left + static_cast<int>((16 - (base & 15)) & 15);
        const int n = right - first >= 16 ? (right - first) / 16 : 0;
        if (n > 0) {
            const int end = first + 16 * n;
            copy_span(dest, pitch, first_x, left, first, tiles, rows);
            const int cell = (first - first_x) >> 4;
            chunks_at[static_cast<std::size_t>((first - first_x) & 15)](dest + first, pitch, tiles + cell, n, rows);
            copy_span(dest, pitch, first_x, end, right, tiles, rows);
            return;
        }
    }
#endif
    gfx_cells_copy_row_plain(dest, pitch, first_x, left, right, tiles, count, rows);
}
