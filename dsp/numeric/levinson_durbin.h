#pragma once

// Linear prediction of order p from n samples by the autocorrelation method.
// Fills a[0 .. p] with the prediction-error filter 1 + a(1) z^-1 + ... and
// k[0 .. p-1] with the reflection coefficients (same sign convention), and
// returns the final prediction error. When the error reaches 0 (a silent
// signal, or one predicted exactly) the remaining coefficients are 0.
double LevinsonDurbin(const double* x, double* a, double* k, int n, int p);
// The same with the caller's room r[0 .. p] for the autocorrelation, so
// that a call per frame allocates nothing.
double LevinsonDurbin(const double* x, double* a, double* k, int n, int p, double* r);
