#pragma once

#include <cstdint>

// IEEE 754 binary16 numbers as spectrum swap files keep them. A double is
// first saturated to the binary32 range, then rounded to nearest (ties to
// even): beyond the binary16 range it becomes an infinity, NaN stays NaN.
uint16_t ToHalf(double value);
float FromHalf(uint16_t half);

#include <cstddef>

// Widens n binary16 values (little-endian bytes) to doubles; uses the
// processor's conversion instructions where it has them.
void HalvesToDoubles(const std::byte* in, size_t n, double* out);
