// Blitters against memcpy of the same bytes, in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "interface/control.h"
#include "platform/gfx.h"
#include "platform/gfx_blit.h"
#include "world/level.h"

namespace {

struct Buffers {
    std::vector<std::uint8_t> src_bytes, dst_bytes;
    Image src{}, dst{};
    Buffers(std::uint16_t sw, std::uint16_t sh, std::uint16_t dw, std::uint16_t dh)
        : src_bytes(std::size_t(sw) * sh), dst_bytes(std::size_t(dw) * dh) {
        for (std::size_t i = 0; i < src_bytes.size(); ++i)
            src_bytes[i] = static_cast<std::uint8_t>((i * 7) % 13 == 0 ? 0 : (i * 31) & 0xFF);
        src = {src_bytes.data(), sw, sh, 8};
        dst = {dst_bytes.data(), dw, dh, 8};
    }
    void params(int w, int h, int dx, int dy, std::uint8_t colour) {
        gfx_blit = {};
        gfx_blit.destination = &dst;
        gfx_blit.source = &src;
        gfx_blit.destination_stride = dst.width;
        gfx_blit.source_stride = src.width;
        gfx_blit.destination_x = static_cast<std::int16_t>(dx);
        gfx_blit.destination_y = static_cast<std::int16_t>(dy);
        gfx_blit.width = static_cast<std::uint16_t>(w);
        gfx_blit.height = static_cast<std::uint16_t>(h);
        gfx_blit.colour = colour;
    }
};

void BM_memcpy_640x480(benchmark::State& state) {
    Buffers b(640, 480, 640, 480);
    for (auto _ : state) {
        std::memcpy(b.dst_bytes.data(), b.src_bytes.data(), 640 * 480);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_memcpy_640x480);

void BM_blit_opaque_640x480(benchmark::State& state) {
    Buffers b(640, 480, 640, 480);
    for (auto _ : state) {
        b.params(640, 480, 0, 0, 0);
        gfx_blit_opaque();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_blit_opaque_640x480);

// Sprite blits: 200 sprites of 16 x 16 (or 32 x 32) from a sheet onto the screen.
template <void (*Blit)(), int Size>
void sprite_run(benchmark::State& state, std::uint8_t colour) {
    Buffers b(Size, Size * 64, 640, 480);
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            b.params(Size, Size, (i * 37) % (640 - Size), (i * 53) % (480 - Size), colour);
            gfx_blit.source_y = static_cast<std::int16_t>((i % 64) * Size);
            Blit();
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 200 * Size * Size);
}

void BM_memcpy_sprites16(benchmark::State& state) {
    Buffers b(16, 16 * 64, 640, 480);
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            const int x = (i * 37) % 624, y = (i * 53) % 464;
            const std::uint8_t* s = b.src_bytes.data() + (i % 64) * 256;
            std::uint8_t* d = b.dst_bytes.data() + y * 640 + x;
            for (int r = 0; r < 16; ++r) std::memcpy(d + r * 640, s + r * 16, 16);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 200 * 256);
}
BENCHMARK(BM_memcpy_sprites16);

void BM_blit_masked16(benchmark::State& state) { sprite_run<gfx_blit_masked, 16>(state, 0); }
BENCHMARK(BM_blit_masked16);
void BM_blit_team16(benchmark::State& state) { sprite_run<gfx_blit_team, 16>(state, 2); }
BENCHMARK(BM_blit_team16);
void BM_blit_masked32(benchmark::State& state) { sprite_run<gfx_blit_masked, 32>(state, 0); }
BENCHMARK(BM_blit_masked32);
void BM_blit_team_2x16(benchmark::State& state) { sprite_run<gfx_blit_team_2x, 16>(state, 2); }
BENCHMARK(BM_blit_team_2x16);

// A whole play view of tile cells (41 x 29 cells of 16 x 16) from a tile sheet.
void BM_tile_cells_640x448(benchmark::State& state) {
    Buffers b(16, 16 * 1280, 640, 480);
    const int w = 64, h = 64;
    std::vector<std::uint16_t> cells(std::size_t(w) * (h + 21));
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<std::uint16_t>((i * 17) % 1280);
    std::vector<std::int32_t> rows(h + 21);
    for (int y = 0; y < h + 21; ++y) rows[std::size_t(y)] = y * w;
    level_tile_sheet = &b.src;
    map_cells = cells.data();
    map_row_offsets = rows.data();
    map_width = w;
    map_height = h;
    gfx_screen = &b.dst;
    gfx_lock_per_blit = 0;
    control_current = &control_table[0];
    control_table[0].view_x = 40;
    control_table[0].view_y = 24;
    for (auto _ : state) {
        gfx_blit.clip_left = 0;
        gfx_blit.clip_top = 0;
        gfx_blit.clip_right = 640;
        gfx_blit.clip_bottom = 448;
        gfx_draw_tile_cells(0, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 640 * 448);
    level_tile_sheet = nullptr;
    map_cells = nullptr;
    map_row_offsets = nullptr;
    gfx_screen = nullptr;
    gfx_lock_per_blit = 1;
}
BENCHMARK(BM_tile_cells_640x448);

void BM_memcpy_640x448(benchmark::State& state) {
    Buffers b(640, 448, 640, 448);
    for (auto _ : state) {
        std::memcpy(b.dst_bytes.data(), b.src_bytes.data(), 640 * 448);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 640 * 448);
}
BENCHMARK(BM_memcpy_640x448);

void BM_fill_rect_640x480(benchmark::State& state) {
    Buffers b(1, 1, 640, 480);
    for (auto _ : state) {
        b.params(640, 480, 0, 0, 7);
        gfx_fill_rect();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_fill_rect_640x480);

}  // namespace
