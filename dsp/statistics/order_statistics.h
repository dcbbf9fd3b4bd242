#pragma once

// Stable ordering and quantiles of double keys. NaN keys count as greater
// than every number in both directions, so they always come last, and keep
// their input order among themselves.

// order receives the indices 0..n-1 arranged so that keys[order[0]],
// keys[order[1]], ... ascend (or descend); equal keys keep their input order.
// -0.0 equals 0.0. For large n one bucket pass over the keys' range, then
// small sorts within the buckets.
void StableOrder(const double* keys, int n, bool descending, int* order);

// The quantiles q[0..count-1] (each in 0..1) of the n values, interpolated
// linearly between neighbours of the ascending order: with p = q (n - 1),
// i = floor(p), s(i) + (s(i + 1) - s(i)) (p - i). work (n doubles) holds the
// values and is rearranged. n must be at least 1.
void Quantiles(double* work, int n, const double* q, int count, double* out);
