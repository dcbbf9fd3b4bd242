#pragma once

// Elementary functions over arrays: y[i] = f(x[i]) for i < n (x and y may
// be the same array). On processors with AVX2 the work goes four elements
// at a time through the C library's vector math (within a few units in the
// last place of the scalar functions); elsewhere through the scalar ones.
void VectorSin(const double* x, double* y, int n);
void VectorCos(const double* x, double* y, int n);
void VectorTan(const double* x, double* y, int n);
void VectorAsin(const double* x, double* y, int n);
void VectorAcos(const double* x, double* y, int n);
void VectorAtan(const double* x, double* y, int n);
void VectorExp(const double* x, double* y, int n);
// log10 of every element; the caller keeps the arguments above 0.
void VectorLog10(const double* x, double* y, int n);
// The square root of every element; the caller keeps the arguments >= 0.
void VectorSqrt(const double* x, double* y, int n);
void VectorFloor(const double* x, double* y, int n);
// Half up through the floor, as RoundHalfUp.
void VectorRoundHalfUp(const double* x, double* y, int n);
