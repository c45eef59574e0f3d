// Clocks: the wall clock in seconds, the runtime clock in hundredths of a
// second, and the count of 16 ms timer periods.
//
// With the sdl backend these follow real time. With the headless backend time
// is virtual and deterministic: it starts at zero (the wall clock at
// POGGLETS_EPOCH seconds, default 852076800) and moves only when the host
// advances it, by one sixtieth of a second for every vertical-blank wait and by
// host_clock_advance for waits of its own.
#pragma once

#include <cstdint>

// Seconds since 1970 (the runtime library's time()).
std::int64_t host_time_seconds();
// Hundredths of a second since the program started.
std::uint32_t host_clock_hundredths();
// Microseconds since the program started (monotonic).
std::uint64_t host_clock_micros();
// 16 ms periods since the program started.
std::uint32_t host_timer_periods();

// Headless: moves virtual time forward. Sdl: sleeps that long.
void host_clock_advance(std::uint64_t micros);
// Headless: sets the virtual clock back to its start (tests).
void host_clock_reset();
// Headless: a function run after every move of the virtual clock (the MIDI
// sequencer follows the clock with it). One at a time; null removes it.
void host_clock_set_listener(void (*listener)());
