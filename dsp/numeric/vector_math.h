#pragma once

// Elementary functions over arrays: y[i] = f(x[i]) for i < n (x and y may
// be the same array). On processors with AVX-512 or AVX2 the work goes
// eight or four elements at a time through the C library's vector math
// (within a few units in the last place of the scalar functions); elsewhere
// through the scalar ones.
// The widest instruction set the functions below may use; the processor's
// best by default. Lowering it lets tests reach every path on one machine.
enum class EVectorLevel { kScalar, kAvx2, kAvx512 };
void LimitVectorLevel(EVectorLevel level);

void VectorSin(const double* x, double* y, int n);
void VectorCos(const double* x, double* y, int n);
void VectorTan(const double* x, double* y, int n);
void VectorAsin(const double* x, double* y, int n);
void VectorAcos(const double* x, double* y, int n);
void VectorAtan(const double* x, double* y, int n);
// out[i] = atan2(y[i], x[i]); out may be either input.
void VectorAtan2(const double* y, const double* x, double* out, int n);
void VectorExp(const double* x, double* y, int n);
// Natural logarithm of every element; the caller keeps the arguments above 0.
void VectorLog(const double* x, double* y, int n);
// log10 of every element; the caller keeps the arguments above 0.
void VectorLog10(const double* x, double* y, int n);
// The square root of every element; the caller keeps the arguments >= 0.
void VectorSqrt(const double* x, double* y, int n);
void VectorFloor(const double* x, double* y, int n);
// Half up through the floor, as RoundHalfUp.
void VectorRoundHalfUp(const double* x, double* y, int n);
