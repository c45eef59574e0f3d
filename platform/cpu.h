// The processor's vector instructions, looked for once. A routine with a
// vector form keeps a plain one giving the same results on every machine
// (lockstep play mixes machines with and without them); the vector forms can
// be turned off, so that the two can be run side by side.
#pragma once

// AVX2, with the bit instructions that come with it (POPCNT, BMI2), and the
// vector forms not turned off.
bool cpu_avx2();

// True unless the plain forms alone are wanted.
extern bool cpu_vector_forms;
