#pragma once

#include <cstddef>
#include <string_view>

// Reads a decimal number in the C floating-point syntax (optional sign,
// digits, a point, an exponent) at pos, independent of the process locale.
// On success pos moves behind the number.
bool ReadDecimalNumber(std::wstring_view text, size_t& pos, double& value);
