// One whole frame of a running level at each display mode: the frame step
// (tick, drawing, the pointer, presentation to the headless display) on the
// largest level of the disc, with pixel doubling off.
#include <benchmark/benchmark.h>

#include <string>

#include "driver/drive.h"
#include "host/host.h"
#include "platform/cfg.h"
#include "platform/dd.h"

namespace {

constexpr int largest_level = 4;

void BM_WholeFrame(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    host_set_backend(HostBackend::headless);
    const std::string disc = std::string(POG_TEST_DATA_DIR) + "/disc";
    drive_open(disc.c_str());
    drive_level_begin(largest_level, 1);
    view_double = 0;
    if (dd_display_mode != mode) dd_toggle_resolution();
    view_set_geometry();
    for (auto _ : state) benchmark::DoNotOptimize(drive_frame());
    state.SetLabel(mode == 2 ? "640x480" : "320x240");
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (dd_display_mode != 2) dd_toggle_resolution();
    drive_level_end();
    drive_close();
}
BENCHMARK(BM_WholeFrame)->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
