#pragma once

#include <cstdint>

// IEEE 754 binary16 numbers as spectrum swap files keep them. A double is
// first saturated to the binary32 range, then rounded to nearest (ties to
// even): beyond the binary16 range it becomes an infinity, NaN stays NaN.
uint16_t ToHalf(double value);
float FromHalf(uint16_t half);
