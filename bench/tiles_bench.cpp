// The tile cells of a full 640 x 480 play view as the frame draws them: the
// disc's largest level on the headless display, the view set by the frame's
// own clip (40 x 28 visible cells and the partial row and column, play field
// 640 x 448), the view origin half a cell off the grid so that every edge cell
// is clipped, and the lock around every blit that the game keeps on. Against a
// memcpy of the 640 x 448 bytes the cells write. Target: x_memcpy >= 0.5.
#include <benchmark/benchmark.h>

#include "bench_disc.h"
#include "bench_support.h"
#include "interface/control.h"
#include "platform/gfx.h"
#include "world/frame.h"

namespace {

void tile_cells(benchmark::State& state, std::uint8_t banded) {
    gfx_tile_cells_banded = banded;
    bench::Disc disc;
    bench::level_begin(bench::disc_largest_level());
    PlayerControl& view = *control_current;
    view.view_x = static_cast<std::int16_t>(view.view_x / 16 * 16 + 8);
    view.view_y = static_cast<std::int16_t>(view.view_y / 16 * 16 + 8);
    gfx_lock_per_blit = 1;
    gfx_blit.destination = gfx_screen;
    game_view_clip();
    const std::size_t bytes = static_cast<std::size_t>(gfx_blit.clip_right - gfx_blit.clip_left) *
                              static_cast<std::size_t>(gfx_blit.clip_bottom - gfx_blit.clip_top);
    bench::MemcpyReference reference(bytes);
    bench::against_memcpy(state, reference, [] { gfx_draw_tile_cells(0, 0); });
    state.counters["cells"] = static_cast<double>((gfx_view_cols + 1) * (gfx_view_rows + 1));
    bench::level_end();
    gfx_tile_cells_banded = 1;
}

void BM_tile_cells_full_view(benchmark::State& state) { tile_cells(state, 1); }
// The same cells one blit each through the opaque blitter: what the bands
// gain.
void BM_tile_cells_full_view_by_cell(benchmark::State& state) { tile_cells(state, 0); }
BENCHMARK(BM_tile_cells_full_view)->UseManualTime();
BENCHMARK(BM_tile_cells_full_view_by_cell)->UseManualTime();

}  // namespace
