#pragma once

// Real FFT of any length n >= 1, in place, in the half-complex layout, with
// X(k) = sum over j of x[j] e^(-2 pi i j k / n):
//   r[0] = X(0); r[2k-1], r[2k] = Re X(k), Im X(k) for k = 1 .. (n-1)/2;
//   r[n-1] = X(n/2) (real) when n is even.
// Neither direction divides: forward then backward multiplies by n.
//
// The caller owns a work array of RealFftWorkSize(n) doubles, prepared once
// per length by RealFftInit and then only read, apart from its scratch area,
// by any number of transforms. An even length runs as a complex FFT of half
// the length, an odd one as a complex FFT of the whole, each mixed-radix for
// small prime factors and by Bluestein's convolution otherwise, so every
// length costs O(n log n). The complex transforms' set-ups are kept per
// length in a small per-thread cache that RealFftInit fills for the calling
// thread: transforms there allocate nothing and call no trigonometric
// function (the first transform of a length on another thread sets it up
// there). Lengths below 1 are ignored; n = 1 leaves everything as it is.

inline constexpr int RealFftWorkSize(int n) { return 2 * n + 15; }

void RealFftInit(int n, double* work);
void RealFftForward(int n, double* data, double* work);
void RealFftBackward(int n, double* data, double* work);

// No 32-bit length has more factors.
inline constexpr int kRealFftMaxFactors = 19;

// The factor list RealFftInit recorded (trial divisors 4, 2, 3, 5, 7, 9, ...,
// a factor 2 leading the list): returns the number of factors and
// copies them, in stage order, to factors[0 .. count-1].
int RealFftFactors(int n, const double* work, int* factors);

// Sum of a[i] b[i] over n doubles; 0 for n below 1.
double DotProduct(const double* a, const double* b, int n);
