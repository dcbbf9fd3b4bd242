#include "dsp/numeric/running_sum_fill.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The exponent of the lowest set bit of a finite non-zero x.
int LowestBitExponent(double x) {
  int exponent = 0;
  const double mantissa = std::frexp(std::fabs(x), &exponent);  // in [0.5, 1)
  const auto bits = static_cast<uint64_t>(std::ldexp(mantissa, 53));
  return exponent - 53 + std::countr_zero(bits);
}

}  // namespace

bool RunningSumsAreExact(int32_t count, double start, double step) {
  if (!std::isfinite(start) || !std::isfinite(step)) return false;
  if (start == 0.0 && step == 0.0) return true;
  // Both are whole multiples of the grid 2^grid; a multiple below 2^53 of it
  // is a double, so sums of such multiples are exact while they stay below.
  int grid = 0;
  if (start == 0.0)
    grid = LowestBitExponent(step);
  else if (step == 0.0)
    grid = LowestBitExponent(start);
  else
    grid = std::min(LowestBitExponent(start), LowestBitExponent(step));
  const double first = std::ldexp(std::fabs(start), -grid), each = std::ldexp(std::fabs(step), -grid);
  // Rounding is monotonic: a bound computed below 2^53 is below it in truth.
  return first + static_cast<double>(std::max(count - 1, 0)) * each < 0x1p53;
}

void RunningSumFill(double* out, int32_t first, int32_t end, int32_t count, double start, double step) {
  if (first >= end) return;
  if (first == 0) out[first++] = start;
  if (RunningSumsAreExact(count, start, step)) {
    // From 1: start may be -0.0, which start + 0 step would make +0.0 as the
    // running addition does from the second element on.
    for (int32_t i = first; i < end; ++i) out[i] = start + static_cast<double>(i) * step;
    return;
  }
  double value = out[first - 1];
  for (int32_t i = first; i < end; ++i) {
    value += step;
    out[i] = value;
  }
}
