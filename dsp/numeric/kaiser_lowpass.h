#pragma once

// Linear-phase lowpass FIR design with a Kaiser window from the linear ripple,
// the sampling rate, the pass-band edge f1 and the stop-band edge f2 (in the
// units of the rate). The filter has 2N + 1 symmetric taps c[N] .. c[0] .. c[N].

// Designs are refused above this half length rather than exhausting memory.
inline constexpr int kMaxKaiserHalfLength = 1 << 20;

// The half length N, or -1 when the parameters describe no filter: a rate or
// ripple that is not positive, f2 not above f1, or N below 1 or above
// kMaxKaiserHalfLength (a ripple above about 0.4 or a very narrow band).
int KaiserHalfLength(double ripple, double rate, double f1, double f2);

// Fills the window values, the ideal lowpass taps and their products, the
// coefficients, for k = 0 .. halfLength (each array holds halfLength + 1).
void DesignKaiserLowpass(double ripple, double rate, double f1, double f2, int halfLength, double* window,
                         double* ideal, double* coefficients);
