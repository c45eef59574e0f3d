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

// The bytes of a cache line that starts Q bytes into a cell: 64 from the
// four cells a, then the first Q of the fifth, b.
template <int Q>
struct LinePick {
    std::uint8_t index[64];
};
template <int Q>
constexpr LinePick<Q> make_line_pick() {
    LinePick<Q> p{};
    for (int i = 0; i < 64; ++i) p.index[i] = static_cast<std::uint8_t>(Q + i);
    return p;
}
template <int Q>
constexpr LinePick<Q> line_pick = make_line_pick<Q>();

// lines cache lines side by side from dest on (64-byte aligned, the pitch a
// multiple of 64): each row of each line one store, from the four cells of
// tiles for that line and the fifth.
template <int Q>
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) void line_strips(std::uint8_t* dest, std::size_t pitch,
                                                                                const std::uint8_t* const* tiles,
                                                                                int lines, int rows) {
    const __m512i pick = _mm512_loadu_si512(line_pick<Q>.index);
    for (int l = 0; l < lines; ++l) {
        const std::uint8_t* const s0 = tiles[4 * l];
        const std::uint8_t* const s1 = tiles[4 * l + 1];
        const std::uint8_t* const s2 = tiles[4 * l + 2];
        const std::uint8_t* const s3 = tiles[4 * l + 3];
        const std::uint8_t* const s4 = Q != 0 ? tiles[4 * l + 4] : s3;
        std::uint8_t* d = dest + 64 * static_cast<std::size_t>(l);
        for (int r = 0; r < rows; ++r, d += pitch) {
            const std::size_t o = static_cast<std::size_t>(r) * 16;
            __m512i a = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s0 + o)));
            a = _mm512_inserti32x4(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + o)), 1);
            a = _mm512_inserti32x4(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s2 + o)), 2);
            a = _mm512_inserti32x4(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s3 + o)), 3);
            if constexpr (Q == 0) {
                (void)pick;
                _mm512_store_si512(d, a);
            } else {
                const __m512i b = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s4 + o)));
                _mm512_store_si512(d, _mm512_permutex2var_epi8(a, pick, b));
            }
        }
    }
}

// n aligned 16-byte stores a row from dest on (16-byte aligned), Q bytes
// into the cells: up to the next cache line, then a line at a time (in one
// store a row when lines is set).
template <int Q>
__attribute__((target("avx"))) void aligned_chunks(std::uint8_t* dest, std::size_t pitch,
                                                     const std::uint8_t* const* tiles, int n, int rows, bool lines) {
    const auto line_offset = static_cast<int>(reinterpret_cast<std::uintptr_t>(dest) & 63);
    int k = std::min(n, ((64 - line_offset) & 63) / 16);
    strip_of<Q>(k, dest, pitch, tiles, rows);
    if (lines && n - k >= 4) {
        const int whole = (n - k) / 4;
        line_strips<Q>(dest + 16 * k, pitch, tiles + k, whole, rows);
        k += 4 * whole;
    }
    for (; k + 4 <= n; k += 4) strip<Q, 4>(dest + 16 * k, pitch, tiles + k, rows);
    strip_of<Q>(n - k, dest + 16 * k, pitch, tiles + k, rows);
}

using ChunksFn = void (*)(std::uint8_t*, std::size_t, const std::uint8_t* const*, int, int, bool);

template <std::size_t... Q>
constexpr std::array<ChunksFn, sizeof...(Q)> chunk_table(std::index_sequence<Q...>) {
    return {aligned_chunks<static_cast<int>(Q)>...};
}

constexpr std::array<ChunksFn, 16> chunks_at = chunk_table(std::make_index_sequence<16>{});

#endif

int widest_stores() {
#if POG_CELLS_ALIGNR
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi"))
        return 64;
    if (__builtin_cpu_supports("avx")) return 16;
#endif
    return 0;
}

const int widest = widest_stores();

}  // namespace

int gfx_cells_store_width = widest;

int gfx_cells_widest_stores() { return widest; }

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
    if (pitch % 16 == 0 && gfx_cells_store_width >= 16 && widest >= 16) {
        // The first 16-byte aligned column at or right of left; the columns
        // before it and after the last whole aligned store go piece by piece.
        const auto base = reinterpret_cast<std::uintptr_t>(dest) + static_cast<std::uintptr_t>(left);
        const int first = left + static_cast<int>((16 - (base & 15)) & 15);
        const int n = right - first >= 16 ? (right - first) / 16 : 0;
        if (n > 0) {
            const int end = first + 16 * n;
            copy_span(dest, pitch, first_x, left, first, tiles, rows);
            const int cell = (first - first_x) >> 4;
            const bool lines = pitch % 64 == 0 && gfx_cells_store_width >= 64 && widest >= 64;
            chunks_at[static_cast<std::size_t>((first - first_x) & 15)](dest + first, pitch, tiles + cell, n, rows,
                                                                       lines);
            copy_span(dest, pitch, first_x, end, right, tiles, rows);
            return;
        }
    }
#endif
    gfx_cells_copy_row_plain(dest, pitch, first_x, left, right, tiles, count, rows);
}
