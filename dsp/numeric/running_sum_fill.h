#pragma once

#include <cstdint>

// The sequence x[0] = start, x[i] = x[i - 1] + step, each addition rounded
// as it comes, of count elements. When no partial sum can round (start and
// step on one binary grid and every sum within 2^53 of its steps, as for
// whole numbers), x[i] is start + i step, which vectorises and gives the
// same bits; else the additions run one after another.
bool RunningSumsAreExact(int32_t count, double start, double step);
// Writes x[i] to out[i] for i from first to end - 1 of a sequence of count
// elements (end <= count); for first > 0, out[first - 1] holds x[first - 1]
// already, so that a long sequence can be written a block at a time.
void RunningSumFill(double* out, int32_t first, int32_t end, int32_t count, double start, double step);
