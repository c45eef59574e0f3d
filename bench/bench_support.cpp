/*
 * Supplies the memory and the yardsticks for timing: privately mapped buffers, a repeatable memcpy
 * between two of them, and a median. Constructing a MemcpyReference also rates its own buffers
 * against fresh ones, so check() is settled before the first copy().
 */
#include "bench_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

MappedBytes::MappedBytes(std::size_t size, std::uint8_t fill) : size_(size) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: 5000 bytes with 4096-byte pages map 8192. Size 0 still maps one
    // page, since mmap refuses a zero length.
    mapped_ = (std::max<std::size_t>(size, 1) + page - 1) / page * page;
    void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        std::perror("bench: mmap");
        std::abort();
    }
    bytes_ = static_cast<std::uint8_t*>(p);
    // Writing even a zero fill brings the pages in now, not as page faults inside a timed copy.
    std::memset(bytes_, fill, mapped_);
}

MappedBytes::~MappedBytes() {
    if (bytes_) munmap(bytes_, mapped_);
}

namespace {

// The median time of one copy from source to destination over a few copies,
// after a first one that warms the caches.
double median_copy_seconds(std::uint8_t* destination, const std::uint8_t* source, std::size_t bytes) {
    std::memcpy(destination, source, bytes);
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        const Clock::time_point t0 = Clock::now();
        std::memcpy(destination, source, bytes);
        benchmark::ClobberMemory();
        times.push_back(seconds_between(t0, Clock::now()));
    }
    // Index 4 of nine is the middle; only that element needs its sorted place.
    std::nth_element(times.begin(), times.begin() + 4, times.end());
    return times[4];
}

}  // namespace

MemcpyReference::MemcpyReference(std::size_t bytes) : source_(bytes, 0x5a), destination_(bytes) {
    // Against three pairs mapped fresh, each measured between two measures of
    // this pair; the check is the median of the three ratios.
    std::vector<double> ratios;
    for (int i = 0; i < 3; ++i) {
        const double own_before = median_copy_seconds(destination_.data(), source_.data(), bytes);
        MappedBytes fresh_source(bytes, 0x5a), fresh_destination(bytes);
        const double fresh = median_copy_seconds(fresh_destination.data(), fresh_source.data(), bytes);
        const double own_after = median_copy_seconds(destination_.data(), source_.data(), bytes);
        // Averaging the measures on either side evens out a steady drift in machine speed. Own 2
        // ms against fresh 1 ms gives a ratio of 0.5.
        const double own = (own_before + own_after) / 2;
        ratios.push_back(own > 0 ? fresh / own : 0);
    }
    std::sort(ratios.begin(), ratios.end());
    check_ = ratios[1];
}

double median(std::vector<double>& times) {
    if (times.empty()) return 0;
    // An even count takes the upper middle: index 2 of four. An empty list gives 0, which
    // against_memcpy tests for before dividing.
    const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    return *middle;
}

void MemcpyReference::copy() {
    std::memcpy(destination_.data(), source_.data(), source_.size());
    benchmark::DoNotOptimize(destination_.data());
    benchmark::ClobberMemory();
}

}  // namespace bench
