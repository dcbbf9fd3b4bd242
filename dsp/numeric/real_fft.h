#pragma once

// Real FFT of any length n >= 1, in place, in the half-complex layout, with
// X(k) = sum over j of x[j] e^(-2 pi i j k / n):
//   r[0] = X(0); r[2k-1], r[2k] = Re X(k), Im X(k) for k = 1 .. (n-1)/2;
//   r[n-1] = X(n/2) (real) when n is even.
// Neither direction divides: forward then backward multiplies by n.
//
// The caller owns a work array of RealFftWorkSize(n) doubles, prepared once
// per length by RealFftInit and then only read, apart from its scratch area,
// by any number of transforms. Nothing is allocated and no trigonometric
// function is called during a transform. The length is factored with the
// trial divisors 4, 2, 3, 5, 7, 9, ... (a factor 2 leading the list); a stage
// of factor p costs about n p / 2 complex multiplications, so long prime
// lengths are slow. Lengths below 1 are ignored; n = 1 leaves everything as it is.

inline constexpr int RealFftWorkSize(int n) { return 2 * n + 15; }

void RealFftInit(int n, double* work);
void RealFftForward(int n, double* data, double* work);
void RealFftBackward(int n, double* data, double* work);

// No 32-bit length has more factors.
inline constexpr int kRealFftMaxFactors = 19;

// The factor list RealFftInit recorded: returns the number of factors and
// copies them, in stage order, to factors[0 .. count-1].
int RealFftFactors(int n, const double* work, int* factors);

// Sum of a[i] b[i] over n doubles; 0 for n below 1.
double DotProduct(const double* a, const double* b, int n);
