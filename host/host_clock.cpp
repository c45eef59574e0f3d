/*
 * Answers the time in several units from one microsecond count, chosen on each call by whether the
 * host is headless: a counter moved forward by host_clock_advance, or the steady clock. Hundredths
 * and timer periods are divisions of that same count, so they cannot drift apart. The listener
 * runs inside the advance, after the counter has moved.
 */
#include "host/host_clock.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "host/host.h"

namespace {

std::uint64_t virtual_micros = 0;
void (*clock_listener)() = nullptr;

std::chrono::steady_clock::time_point start_time() {
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

std::int64_t headless_epoch() {
    static const std::int64_t epoch = [] {
        const char* v = host_setting("EPOCH");
        if (v && *v) {
            char* end = nullptr;
            const long long e = std::strtoll(v, &end, 10);
            // Accepts the setting only if the whole text is a non-negative decimal number; "12x"
            // or "-5" gives the default.
            if (end && *end == '\0' && e >= 0) return static_cast<std::int64_t>(e);
        }
        return static_cast<std::int64_t>(852076800);  // 1997-01-01
    }();
    return epoch;
}

}  // namespace

std::uint64_t host_clock_micros() {
    if (host_headless()) return virtual_micros;
    const auto d = std::chrono::steady_clock::now() - start_time();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

std::int64_t host_time_seconds() {
    if (host_headless()) return headless_epoch() + static_cast<std::int64_t>(virtual_micros / 1000000);
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::uint32_t host_clock_hundredths() { return static_cast<std::uint32_t>(host_clock_micros() / 10000); }

// At 40000 us this gives 2 periods where host_clock_hundredths gives 4; both round down.
std::uint32_t host_timer_periods() { return static_cast<std::uint32_t>(host_clock_micros() / 16000); }

void host_clock_advance(std::uint64_t micros) {
    if (host_headless()) {
        virtual_micros += micros;
        if (clock_listener) clock_listener();
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

void host_clock_reset() { virtual_micros = 0; }

void host_clock_set_listener(void (*listener)()) { clock_listener = listener; }
