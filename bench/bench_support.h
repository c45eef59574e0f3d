// What the benchmarks share: buffers in mappings of their own, memcpy
// references that their placement cannot slow, and the three ways a figure is
// printed: as a multiple of a memcpy of the same bytes (x_memcpy), as a share
// of a 60 Hz frame (pct_60hz) and as a multiple of real time (x_real_time).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// One 60 Hz frame, in seconds.
constexpr double frame_60hz = 1.0 / 60.0;

// Bytes in an anonymous mapping of their own: page aligned, every page touched,
// so that no allocator's placement decides how fast they are copied.
class MappedBytes {
public:
    explicit MappedBytes(std::size_t size, std::uint8_t fill = 0);
    ~MappedBytes();
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    std::uint8_t* data() { return bytes_; }
    const std::uint8_t* data() const { return bytes_; }
    std::size_t size() const { return size_; }

private:
    std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;
};

// A memcpy of a number of bytes between two separately mapped buffers. Made
// once per benchmark; check() is how fast it copies against a pair of buffers
// mapped fresh at that moment (1.0 = as fast; well below 1 = its placement
// slows it and the figures that use it do not hold).
class MemcpyReference {
public:
    explicit MemcpyReference(std::size_t bytes);
    void copy();
    std::size_t bytes() const { return source_.size(); }
    double check() const { return check_; }

private:
    MappedBytes source_, destination_;
    double check_ = 0;
};

using Clock = std::chrono::steady_clock;

inline double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The median of the times (reorders them).
double median(std::vector<double>& times);

// Times work() in every iteration (register with UseManualTime), then, each
// warmed in its turn, as many copies of the reference (at most 2000); prints
// x_memcpy = median reference time / median work time (1.0: as fast as a
// memcpy of the bytes the work writes) and the reference's check.
template <class Work>
void against_memcpy(benchmark::State& state, MemcpyReference& reference, Work&& work) {
    std::vector<double> work_times, reference_times;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        work();
        benchmark::ClobberMemory();
        const double s = seconds_between(t0, Clock::now());
        state.SetIterationTime(s);
        work_times.push_back(s);
    }
    const std::size_t n = std::min<std::size_t>(std::max<std::size_t>(work_times.size(), 1), 2000);
    for (int i = 0; i < 3; ++i) reference.copy();
    for (std::size_t i = 0; i < n; ++i) {
        const Clock::time_point t0 = Clock::now();
        reference.copy();
        reference_times.push_back(seconds_between(t0, Clock::now()));
    }
    const double w = median(work_times);
    if (w > 0) state.counters["x_memcpy"] = median(reference_times) / w;
    state.counters["ref_check"] = reference.check();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(reference.bytes()));
}

inline void nothing_between() {}

// Times work() in every iteration (register with UseManualTime) and prints
// the mean as a share of a 60 Hz frame, in percent. between() runs before each
// work() and is not timed.
template <class Work, class Between = void (*)()>
double per_frame(benchmark::State& state, Work&& work, Between&& between = nothing_between) {
    double total = 0;
    for (auto _ : state) {
        between();
        const Clock::time_point t0 = Clock::now();
        work();
        benchmark::ClobberMemory();
        const double s = seconds_between(t0, Clock::now());
        state.SetIterationTime(s);
        total += s;
    }
    const double mean = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
    state.counters["pct_60hz"] = 100.0 * mean / frame_60hz;
    return mean;
}

// As per_frame, where one call of work() stands for one 60 Hz frame of play:
// prints how many times faster than real time it runs.
template <class Work, class Between = void (*)()>
void against_real_time(benchmark::State& state, Work&& work, Between&& between = nothing_between) {
    const double mean = per_frame(state, work, between);
    if (mean > 0) state.counters["x_real_time"] = frame_60hz / mean;
}

}  // namespace bench
