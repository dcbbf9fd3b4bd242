#pragma once

// Adds to counts[j] the number of the n values x with lower[j] <= x < upper[j],
// for each of the k intervals (upper[j] > lower[j]); a value inside several
// overlapping intervals counts in each. NaN counts nowhere.
void CountInIntervals(const double* x, int n, const double* lower, const double* upper, int k, double* counts);
