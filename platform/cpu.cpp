/*
 * Probes the processor once for AVX2, POPCNT and BMI2 and publishes the answer for the inline test
 * in the header.
 */
#include "platform/cpu.h"

bool cpu_vector_forms = true;

namespace {

bool avx2_found() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

}  // namespace

signed char cpu_avx2_present = -1;

bool cpu_avx2_look() {
    // Initialising a local static is thread-safe, so simultaneous first callers share one probe.
    static const bool found = avx2_found();
    __atomic_store_n(&cpu_avx2_present, static_cast<signed char>(found ? 1 : 0), __ATOMIC_RELAXED);
    return found;
}
