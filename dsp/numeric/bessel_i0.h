#pragma once

// Modified Bessel function of the first kind and order zero, by its power
// series. Both return NaN for NaN and +infinity for an infinite argument or
// when the sum overflows, instead of summing for ever.

// Sums up to and including the first term not above the smallest normal
// float (1.1754943508222875e-38).
double BesselI0(double x);

// Sums until a term no longer changes the sum.
double BesselI0Converged(double x);
