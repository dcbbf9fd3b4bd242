#pragma once

// The process-wide linear congruential generator shared by RAND, LRAN and
// SETLRAN: s' = (25173 s + 13849) mod 65536, starting at s = 0. Each call
// makes exactly one step, whichever thread calls.

// The next number as s / 65536, in 0 .. 1.
double NextUniformRandom();
// The next number as 2 (s / 65536 - 0.5), in -1 .. 1.
double NextSignedRandom();
// Seeds with the fraction of |x| times 65536 (the current time for x = 0)
// and returns the first number as NextUniformRandom does.
double SeedUniformRandom(double x);
