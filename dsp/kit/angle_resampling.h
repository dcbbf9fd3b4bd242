#pragma once

// Signals in the angle domain: a shaft angle in revolutions per sample
// (never decreasing) and a signal of the same length.

// The angle at a sample index, continued linearly from the first two or the
// last two values outside the array.
double AngleAt(const double* angle, int n, double s);

// Fills the L values of a block at equal angle steps from theta on: 0 before
// the first angle and after the last, the signal interpolated linearly
// between the two samples whose angles enclose each step inside. The first
// enclosing sample is found by binary search, so a block costs O(L + log n).
void ResampleByAngle(const double* angle, const double* x, int n, double theta, double step, double* block, int L);
