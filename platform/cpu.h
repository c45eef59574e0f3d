// The processor's vector instructions, looked for once. A routine with a
// vector form keeps a plain one giving the same results on every machine
// (lockstep play mixes machines with and without them); the vector forms can
// be turned off, so that the two can be run side by side.
#pragma once

// True unless the plain forms alone are wanted.
extern bool cpu_vector_forms;

// Whether the processor has AVX2 with the bit instructions that come with it
// (POPCNT, BMI2): -1 until first looked for, then 0 or 1.
extern signed char cpu_avx2_present;
// Looks for them (once), keeps the answer in cpu_avx2_present and returns it.
bool cpu_avx2_look();

// AVX2, with the bit instructions that come with it, and the vector forms
// not turned off. Inline: the passes ask on every call.
inline bool cpu_avx2() {
    // Read and written as relaxed atomics: threads may ask at once.
    const signed char known = __atomic_load_n(&cpu_avx2_present, __ATOMIC_RELAXED);
    const bool present = known < 0 ? cpu_avx2_look() : known != 0;
    return cpu_vector_forms && present;
}

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Bit k set: lane k of v (a compare's result) is true.
__attribute__((target("avx2"))) inline unsigned cpu_lanes8(__m256i v) {
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(v)));
}
#endif
