// The blitters alone (no clipping, no lock), each against a memcpy of the bytes
// it writes in the same run (x_memcpy: 1.0 is as fast as that memcpy). Sources
// and destinations live in mappings of their own, like the references. The
// game's own drawing, lock included, is timed by tiles_bench.cpp (the tile
// cells) and drawlist_bench.cpp (the draw list).
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"

namespace {

using bench::against_memcpy;
using bench::MappedBytes;
using bench::MemcpyReference;

// A source sheet and a 640 x 480 destination, both mapped.
struct Surfaces {
    MappedBytes src_bytes, dst_bytes;
    Image src{}, dst{};
    Surfaces(std::uint16_t sw, std::uint16_t sh)
        : src_bytes(std::size_t(sw) * sh), dst_bytes(std::size_t(640) * 480, 0x30) {
        // Sprite-like: one pixel in thirteen transparent, team colours among the rest.
        for (std::size_t i = 0; i < src_bytes.size(); ++i)
            src_bytes.data()[i] = static_cast<std::uint8_t>((i * 7) % 13 == 0 ? 0 : (i * 31) & 0xFF);
        src = {src_bytes.data(), sw, sh, 8};
        dst = {dst_bytes.data(), 640, 480, 8};
        gfx_lock_per_blit = 0;
    }
    ~Surfaces() { gfx_lock_per_blit = 1; }
    void params(int w, int h, int dx, int dy, int sy, std::uint8_t colour) {
        gfx_blit = {};
        gfx_blit.destination = &dst;
        gfx_blit.source = &src;
        gfx_blit.destination_stride = dst.width;
        gfx_blit.source_stride = src.width;
        gfx_blit.destination_x = static_cast<std::int16_t>(dx);
        gfx_blit.destination_y = static_cast<std::int16_t>(dy);
        gfx_blit.source_y = static_cast<std::int16_t>(sy);
        gfx_blit.width = static_cast<std::uint16_t>(w);
        gfx_blit.height = static_cast<std::uint16_t>(h);
        gfx_blit.colour = colour;
    }
};

// The opaque blitter on one whole 640 x 480 image onto another: its block
// case, at full speed. (The game's opaque blits are the tile cells below.)
// Target: x_memcpy >= 0.9.
void BM_blit_opaque_640x480(benchmark::State& state) {
    Surfaces s(640, 480);
    MemcpyReference reference(640 * 480);
    against_memcpy(state, reference, [&] {
        s.params(640, 480, 0, 0, 0, 0);
        gfx_blit_opaque();
    });
}
BENCHMARK(BM_blit_opaque_640x480)->UseManualTime();

// The opaque blitter as the tile cells use it: 40 x 28 blits of 16 x 16 from a
// sheet of 1280 tiles, unclipped, covering 640 x 448 of a 640 x 480 screen.
void BM_blit_opaque_16x16_cells(benchmark::State& state) {
    Surfaces s(16, 16 * 1280);
    MemcpyReference reference(640 * 448);
    against_memcpy(state, reference, [&] {
        for (int r = 0; r < 28; ++r)
            for (int c = 0; c < 40; ++c) {
                s.params(16, 16, c * 16, r * 16, ((r * 40 + c) * 17 % 1280) * 16, 0);
                gfx_blit_opaque();
            }
    });
}
BENCHMARK(BM_blit_opaque_16x16_cells)->UseManualTime();

// Sprite blits: 200 sprites of Size x Size from a sheet of 64 frames onto the
// screen; the doubled forms write 2 Size x 2 Size each, and that is what their
// reference copies.
template <void (*Blit)(), int Size, int Scale>
void sprites(benchmark::State& state, std::uint8_t colour) {
    constexpr int out = Size * Scale;
    Surfaces s(Size, Size * 64);
    MemcpyReference reference(std::size_t(200) * out * out);
    against_memcpy(state, reference, [&] {
        for (int i = 0; i < 200; ++i) {
            s.params(Size, Size, (i * 37) % (640 - out) / Scale, (i * 53) % (480 - out) / Scale, (i % 64) * Size,
                     colour);
            Blit();
        }
    });
}

void BM_blit_masked16(benchmark::State& state) { sprites<gfx_blit_masked, 16, 1>(state, 0); }
BENCHMARK(BM_blit_masked16)->UseManualTime();
void BM_blit_team16(benchmark::State& state) { sprites<gfx_blit_team, 16, 1>(state, 2); }
BENCHMARK(BM_blit_team16)->UseManualTime();
void BM_blit_masked32(benchmark::State& state) { sprites<gfx_blit_masked, 32, 1>(state, 0); }
BENCHMARK(BM_blit_masked32)->UseManualTime();
void BM_blit_masked_2x16(benchmark::State& state) { sprites<gfx_blit_masked_2x, 16, 2>(state, 0); }
BENCHMARK(BM_blit_masked_2x16)->UseManualTime();
void BM_blit_team_2x16(benchmark::State& state) { sprites<gfx_blit_team_2x, 16, 2>(state, 2); }
BENCHMARK(BM_blit_team_2x16)->UseManualTime();

// A fill of the whole screen against a memcpy of as many bytes.
void BM_fill_rect_640x480(benchmark::State& state) {
    Surfaces s(1, 1);
    MemcpyReference reference(640 * 480);
    against_memcpy(state, reference, [&] {
        s.params(640, 480, 0, 0, 0, 7);
        gfx_fill_rect();
    });
}
BENCHMARK(BM_fill_rect_640x480)->UseManualTime();

}  // namespace
